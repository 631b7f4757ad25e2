#!/usr/bin/env python3
"""Builds fitscale.ods and fitscale.xlsx, sheets fitted to one page, and
fitscale.pdf and fitscale-xlsx.pdf, the reference spreadsheet's own
printouts of the two files, so that the tests compare the scale a fit
prints at.

Every cell holds its column and row ("A001"), so each page shows where its
cells stand and how large they print.
 - "Tall": A1:F59 in columns of 12 characters, with a header and a footer:
   the rows decide the fit.
 - "Wide": A1:P20 in columns of 14 characters, without header or footer:
   the columns decide it.
 - "Both": A1:H120 in columns of 16 characters, fitted to one page across
   and two down.
 - "Titled": as "Tall", its first two rows the title rows, which the one
   page shows once, in their place.

Run from this folder:  python3 make_fit_scale.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

COLUMNS = "ABCDEFGHIJKLMNOP"


def text(ref, value):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, escape(value))


def sheet(rows, cols, width, titles, pages_down=1):
    data = "".join('<row r="%d">%s</row>' % (r, "".join(
        text("%s%d" % (c, r), "%s%03d" % (c, r)) for c in COLUMNS[:cols]))
        for r in range(1, rows + 1))
    header = ('<headerFooter><oddHeader>&amp;CPage &amp;P</oddHeader>'
              '<oddFooter>&amp;L&amp;A</oddFooter></headerFooter>' if titles else "")
    return ('<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>'
            '<cols><col min="1" max="%d" width="%d" customWidth="1"/></cols>'
            '<sheetData>%s</sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" fitToWidth="1" fitToHeight="%d"'
            ' orientation="portrait"/>%s' % (cols, width, data, pages_down, header))


def main():
    sheets = [("Tall", sheet(59, 6, 12, True)), ("Wide", sheet(20, 16, 14, False)),
              ("Both", sheet(120, 8, 16, True, 2)), ("Titled", sheet(59, 6, 12, True))]
    titles = [("_xlnm.Print_Titles", "Titled!$1:$2", 3)]
    minixlsx.write_printed_reference(HERE, "fitscale", sheets, minixlsx.styles([], []), titles,
                                     print_xlsx=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
