#!/usr/bin/env python3
"""Builds talltext.xlsx and talltext.ods, a form whose title (20-point
bold) stands in a row of automatic height that the file gives one 10-point
line (as a book first written as .xlsx keeps it), and talltext-xlsx.pdf
and talltext.pdf, the reference spreadsheet's own printouts of the two
files, so that the tests compare how much of the title prints.

The reference spreadsheet reads the .xlsx and saves it again as .xlsx and
as .ods, each straight from that reading: the .xlsx keeps the title row one
line high without a height of its own, the .ods marks it of optimal height.
 - A1: "Form 7", A2: the title "Budget Report", B2: "Fund 01";
 - A3:A20: "x003" .. "x020"; H3: "Remarks", after six columns of the
   sheet's default width (the .xlsx saved names it in characters).
Printed from the .xlsx, the row keeps its height and the title prints whole
past its top; from the .ods, the row grows to hold the title.

Run from this folder:  python3 make_tall_text.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402
from minixlsx import inline_text as text  # noqa: E402

NAME = "talltext"


def sheet():
    rows = ['<row r="1">%s</row>' % text("A1", "Form 7"),
            '<row r="2">%s%s</row>' % (text("A2", "Budget Report", 1), text("B2", "Fund 01"))]
    rows += ['<row r="3">%s%s</row>' % (text("A3", "x003"), text("H3", "Remarks"))]
    rows += ['<row r="%d">%s</row>' % (r, text("A%d" % r, "x%03d" % r)) for r in range(4, 21)]
    return ('<cols><col min="1" max="1" width="30" customWidth="1"/></cols>'
            '<sheetData>%s</sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" orientation="portrait"/>' % "".join(rows))


def main():
    fonts = ('<font><sz val="10"/><name val="Arial"/></font>',
             '<font><b/><sz val="20"/><name val="Arial"/></font>')
    styles = minixlsx.styles([], ['<xf numFmtId="0" fontId="1" fillId="0" borderId="0"'
                                  ' applyFont="1"/>'], fonts=fonts)
    minixlsx.write_saved_reference(HERE, NAME, [("Form", sheet())], styles)
    return 0


if __name__ == "__main__":
    sys.exit(main())
