#!/usr/bin/env python3
"""Builds wrappedheading.xlsx and wrappedheading.ods, a form whose heading
row holds texts set to wrap in a row of automatic height that the file gives
one line (as a book first written as .xlsx keeps it), and
wrappedheading-xlsx.pdf and wrappedheading.pdf, the reference spreadsheet's
own printouts of the two files, so that the tests compare how the heading
prints.

The reference spreadsheet reads the .xlsx and saves it again as .xlsx and
as .ods, each straight from that reading: the .xlsx keeps the heading row
one line high without a height of its own (customHeight "false"), the .ods
marks it of optimal height.
 - Row 2, the heading: "Variance Favorable (Unfavorable)" and "Percent of
   Budget", each taking two lines in its column; the title row of every
   page.
 - A3:A80: "x003" .. "x080", so the form takes two pages.
 - D1: "Budget Report".
Printed from the .xlsx, the row keeps its one line and the heading's first
lines stand above it; from the .ods, the row grows to its two lines.

Run from this folder:  python3 make_wrapped_heading.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402
from minixlsx import inline_text as text  # noqa: E402

NAME = "wrappedheading"


def sheet():
    rows = ['<row r="1">%s</row>' % text("D1", "Budget Report"),
            '<row r="2">%s%s</row>' % (text("A2", "Variance Favorable (Unfavorable)", 1),
                                       text("B2", "Percent of Budget", 1))]
    rows += ['<row r="%d">%s</row>' % (r, text("A%d" % r, "x%03d" % r)) for r in range(3, 81)]
    return ('<cols><col min="1" max="1" width="20" customWidth="1"/>'
            '<col min="2" max="2" width="10" customWidth="1"/></cols>'
            '<sheetData>%s</sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" orientation="portrait"/>' % "".join(rows))


def main():
    styles = minixlsx.styles([], ['<xf numFmtId="0" fontId="0" fillId="0" borderId="0"'
                                  ' applyAlignment="1"><alignment wrapText="1"/></xf>'])
    minixlsx.write_saved_reference(HERE, NAME, [("Form", sheet())], styles, [("_xlnm.Print_Titles", "Form!$2:$2", 0)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
