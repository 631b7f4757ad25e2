#!/usr/bin/env python3
"""Builds generalwidths.ods and generalwidths.xlsx, very small and very
large figures under the General format in columns of five widths, and
generalwidths.pdf, the reference spreadsheet's own printout, so that the
tests compare where General turns to scientific form, in a column wide
enough for the whole figure and in narrower ones.

The sheet "General": row k holds one figure (a formula) in columns A to E,
which are 0.7, 0.889 (the default), 1.2, 1.6 and 3 inches wide, and its
label "Rk" in column F. The figures, in order:
  1/3*1E-5, 1234567890123456, -1/3*1E-5, 1/3*1E-4, 1.23456789012E-5,
  1.234567890123E-5, 1.2345678E-9, 1.23456789E-9, 1E-9, 1.5E-10,
  0.000123456789012345, 2^53-1, 2^53, 999999999999999.5, 1E15+0.5,
  1/7*1E15, 12345678901234.5, 1E15
(A wide column shows 3.33333333333333E-06 for the first and
1234567890123456 for the second.)

The document is written as a flat .ods; the spreadsheet saves it as
generalwidths.ods, that again as generalwidths.xlsx, and prints it.

Run from this folder:  python3 make_general_widths.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

FIGURES = ["1/3*1E-5", "1234567890123456", "-1/3*1E-5", "1/3*1E-4", "1.23456789012E-5",
           "1.234567890123E-5", "1.2345678E-9", "1.23456789E-9", "1E-9", "1.5E-10",
           "0.000123456789012345", "2^53-1", "2^53", "999999999999999.5", "1E15+0.5",
           "1/7*1E15", "12345678901234.5", "1E15"]
WIDTHS = ["0.7in", "0.889in", "1.2in", "1.6in", "3in"]


def document():
    columns = "".join(
        '<style:style style:name="co%d" style:family="table-column"><style:table-column-properties'
        ' style:column-width="%s"/></style:style>' % (i, width) for i, width in enumerate(WIDTHS))
    rows = "".join(
        '<table:table-row>%s<table:table-cell office:value-type="string"><text:p>R%02d</text:p>'
        '</table:table-cell></table:table-row>'
        % ("".join('<table:table-cell table:formula="%s" office:value-type="float"'
                   ' office:value="0"/>' % escape("of:=" + figure) for _ in WIDTHS), k)
        for k, figure in enumerate(FIGURES, start=1))
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document %s office:version="1.2"'
            ' office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            '<office:automatic-styles>%s<style:page-layout style:name="pm1">'
            '<style:page-layout-properties fo:page-width="11in" fo:page-height="8.5in"'
            ' style:print-orientation="landscape"/></style:page-layout></office:automatic-styles>'
            '<office:master-styles><style:master-page style:name="Default"'
            ' style:page-layout-name="pm1"><style:header style:display="false"/>'
            '<style:footer style:display="false"/></style:master-page></office:master-styles>'
            '<office:body><office:spreadsheet><table:table table:name="General">%s%s'
            '</table:table></office:spreadsheet></office:body></office:document>'
            % (minixlsx.FLAT_NAMESPACES, columns,
               "".join('<table:table-column table:style-name="co%d"/>' % i
                       for i in range(len(WIDTHS))), rows))


def main():
    minixlsx.write_printed_flat(HERE, "generalwidths", document())
    return 0


if __name__ == "__main__":
    sys.exit(main())
