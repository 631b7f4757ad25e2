#!/usr/bin/env python3
"""Builds numberfit.ods and numberfit.xlsx, figures in columns barely wider
than they are, and numberfit.pdf, the reference spreadsheet's own printout
of them, so that the tests compare whether a figure shows or gives way to
"#" signs.

The sheet "Figures": column A (9.73 characters, 54 points) holds dates
shown as YYYY-MM-DD (2024-01-15 in A1, 2024-02-29 in A2); column B (11
characters, 61 points) holds 1234567.89 shown as #,##0.00 in B1 and
-2345.5 in B2; each is between one and two points narrower than its
column on either side. Column C (5 characters) holds 123456789 in C1,
which does not fit and shows as "#" signs.

Run from this folder:  python3 make_number_fit.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

DATE, AMOUNT = 1, 2


def figures_sheet():
    cols = ('<cols><col min="1" max="1" width="9.73" customWidth="1"/>'
            '<col min="2" max="2" width="11" customWidth="1"/>'
            '<col min="3" max="3" width="5" customWidth="1"/></cols>')
    rows = ('<row r="1"><c r="A1" s="%d"><v>45306</v></c><c r="B1" s="%d"><v>1234567.89</v></c>'
            '<c r="C1"><v>123456789</v></c></row>'
            '<row r="2"><c r="A2" s="%d"><v>45351</v></c><c r="B2" s="%d"><v>-2345.5</v></c></row>'
            % (DATE, AMOUNT, DATE, AMOUNT))
    return ('%s<sheetData>%s</sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" orientation="portrait"/>' % (cols, rows))


def main():
    styles = minixlsx.styles([(164, "YYYY-MM-DD"), (165, "#,##0.00")],
                             ['<xf numFmtId="164" fontId="0" fillId="0" borderId="0"'
                              ' applyNumberFormat="1"/>',
                              '<xf numFmtId="165" fontId="0" fillId="0" borderId="0"'
                              ' applyNumberFormat="1"/>'])
    minixlsx.write_printed_reference(HERE, "numberfit", [("Figures", figures_sheet())], styles,
                                     [])
    return 0


if __name__ == "__main__":
    sys.exit(main())
