#!/usr/bin/env python3
"""Builds wrapfit.ods and wrapfit.xlsx, a heading set to wrap and figures
under the General format in columns too narrow for them, and wrapfit.pdf,
the reference spreadsheet's own printout, so that the tests compare where
the heading's words stand and what each figure shows.

The sheet "Fit": A1 (a column of 12 characters) holds "Estimated Actuals
Budget Year", set to wrap, in a row 38 points high that holds its three
lines. Row 2 holds General figures, each in its own column:
B2 1/3 (6 characters wide), C2 1/3 (10), D2 123456 (5), E2 1234567890123
(9), F2 -1/7 (6), G2 12345678901234567890 (13) and H2 1E+15 (20, wide
enough to show it whole). A3 holds "Done".

Run from this folder:  python3 make_wrap_fit.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

WRAP = 1
FIGURES = [("B", 6, "0.333333333333333"), ("C", 10, "0.333333333333333"), ("D", 5, "123456"),
           ("E", 9, "1234567890123"), ("F", 6, "-0.142857142857143"),
           ("G", 13, "12345678901234567890"), ("H", 20, "1E+15")]


def fit_sheet():
    cols = '<col min="1" max="1" width="12" customWidth="1"/>' + "".join(
        '<col min="%d" max="%d" width="%d" customWidth="1"/>' % (i, i, width)
        for i, (_, width, _) in enumerate(FIGURES, start=2))
    heading = ('<c r="A1" s="%d" t="inlineStr"><is><t>%s</t></is></c>'
               % (WRAP, escape("Estimated Actuals Budget Year")))
    figures = "".join('<c r="%s2"><v>%s</v></c>' % (col, value) for col, _, value in FIGURES)
    done = '<c r="A3" t="inlineStr"><is><t>Done</t></is></c>'
    return ('<cols>%s</cols><sheetData><row r="1" ht="38" customHeight="1">%s</row><row r="2">%s</row>'
            '<row r="3">%s</row></sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" orientation="portrait"/>'
            % (cols, heading, figures, done))


def main():
    styles = minixlsx.styles([], ['<xf numFmtId="0" fontId="0" fillId="0" borderId="0"'
                                  ' applyAlignment="1"><alignment wrapText="1"/></xf>'])
    minixlsx.write_printed_reference(HERE, "wrapfit", [("Fit", fit_sheet())], styles, [])
    return 0


if __name__ == "__main__":
    sys.exit(main())
