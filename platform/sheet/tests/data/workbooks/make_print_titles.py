#!/usr/bin/env python3
"""Builds titles.ods and titles.xlsx, a sheet whose title rows lie inside
its print area, and titles.pdf, the reference spreadsheet's own printout of
it, so that the tests compare the order in which rows print.

The sheet "Titles": rows 1 to 100 hold "Rnnn" (the row's number) in column
B, a line text in C and its number in D; A and H hold "Outside". The print
area is B2:G94 and the title rows are 4:5, so page 1 prints R002, R003,
R004, R005, R006 ... in sheet order and every later page begins with R004
and R005 again.

Run from this folder:  python3 make_print_titles.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402


def text(ref, value):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, escape(value))


def titles_sheet():
    rows = []
    for r in range(1, 101):
        rows.append('<row r="%d">%s%s%s<c r="D%d"><v>%d</v></c>%s</row>' % (
            r, text("A%d" % r, "Outside"), text("B%d" % r, "R%03d" % r),
            text("C%d" % r, "Line %d" % r), r, r, text("H%d" % r, "Outside")))
    return ('<sheetData>%s</sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" orientation="portrait"/>' % "".join(rows))


def main():
    minixlsx.write_printed_reference(HERE, "titles", [("Titles", titles_sheet())], minixlsx.styles([], []),
                                     [("_xlnm.Print_Area", "Titles!$B$2:$G$94", 0),
                                      ("_xlnm.Print_Titles", "Titles!$4:$5", 0)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
