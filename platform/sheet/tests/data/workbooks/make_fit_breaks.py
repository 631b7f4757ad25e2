#!/usr/bin/env python3
"""Builds fitbreaks.ods and fitbreaks.xlsx, two sheets with the same manual
page breaks, one fitted to a page and one at a fixed scale, and
fitbreaks.pdf, the reference spreadsheet's own printout of them, so that
the tests compare which breaks a printout keeps.

Both sheets hold "A001" .. "F030" in A1:F30 (each cell its column and row),
with a row break before row 11 and a column break before column D.
 - "Fit" is fitted to one page across and one down: the fit leaves the
   manual breaks out, and the sheet prints on one page.
 - "Scaled" prints at 50 %: its breaks make four pages.
The header reads "Page n of m".

Run from this folder:  python3 make_fit_breaks.py   (needs soffice)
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


def sheet(fitted):
    rows = "".join('<row r="%d">%s</row>' % (r, "".join(
        text("%s%d" % (c, r), "%s%03d" % (c, r)) for c in "ABCDEF")) for r in range(1, 31))
    setup = 'fitToWidth="1" fitToHeight="1"' if fitted else 'scale="50"'
    return ('%s<sheetData>%s</sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" %s orientation="portrait"/>'
            '<headerFooter><oddHeader>&amp;CPage &amp;P of &amp;N</oddHeader></headerFooter>'
            '<rowBreaks count="1" manualBreakCount="1"><brk id="10" max="16383" man="1"/>'
            '</rowBreaks><colBreaks count="1" manualBreakCount="1">'
            '<brk id="3" max="1048575" man="1"/></colBreaks>'
            % ('<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>' if fitted else "", rows, setup))


def main():
    minixlsx.write_printed_reference(HERE, "fitbreaks",
                                     [("Fit", sheet(True)), ("Scaled", sheet(False))],
                                     minixlsx.styles([], []), [])
    return 0


if __name__ == "__main__":
    sys.exit(main())
