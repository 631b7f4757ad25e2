#!/usr/bin/env python3
"""Builds fitwidthbreak.ods and fitwidthbreak.xlsx, a sheet fitted to one
page across and any number down with a manual row break, and
fitwidthbreak.pdf and fitwidthbreak-xlsx.pdf, the reference spreadsheet's
own printouts of the two files, so that the tests compare where its pages
end.

"Wide" holds "A001" .. "F080" in A1:F80 (each cell its column and row) in
columns too wide for the page, so the fit shrinks it, with a row break
after row 35 and a column break before column D. A fit across keeps the
row break, which then ends the first page though more rows would fit, and
leaves the column break out; the header reads "Page n of m".

Run from this folder:  python3 make_fit_width_break.py   (needs soffice)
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


def sheet():
    rows = "".join('<row r="%d">%s</row>' % (r, "".join(
        text("%s%d" % (c, r), "%s%03d" % (c, r)) for c in "ABCDEF")) for r in range(1, 81))
    return ('<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>'
            '<cols><col min="1" max="6" width="30" customWidth="1"/></cols>'
            '<sheetData>%s</sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" fitToWidth="1" fitToHeight="0"'
            ' orientation="portrait"/>'
            '<headerFooter><oddHeader>&amp;CPage &amp;P of &amp;N</oddHeader></headerFooter>'
            '<rowBreaks count="1" manualBreakCount="1"><brk id="35" max="16383" man="1"/>'
            '</rowBreaks><colBreaks count="1" manualBreakCount="1">'
            '<brk id="3" max="1048575" man="1"/></colBreaks>' % rows)


def main():
    minixlsx.write_printed_reference(HERE, "fitwidthbreak", [("Wide", sheet())],
                                     minixlsx.styles([], []), [], print_xlsx=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
