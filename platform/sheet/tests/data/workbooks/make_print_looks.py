#!/usr/bin/env python3
"""Builds printlooks.ods and printlooks.xlsx, a book of three sheets whose
printout shows what the page setup and the sheet's sizes make of it, and
printlooks.pdf and printlooks-xlsx.pdf, the reference spreadsheet's own
printouts of the two files, so that the tests compare them.
 - "Overflow": no print area; A1 holds a text that runs on far past column
   B, the last column that holds anything ("... END"); A2:B10 hold "OA002"
   .. "OB010".
 - "Scaled": printed at 50 %; A1:B60 hold "SA001" .. "SB060".
 - "Widths": columns A to D are 5, 10, 20 and 30 characters wide, E and F
   keep the default width; row 1 holds "WA" .. "WF".
Every sheet's header reads "Page n of m", its footer "Footer" and the
sheet's name; the margins are 0.5" left and right, 0.75" top and bottom,
the header and footer 0.3" from the paper's edge.

Run from this folder:  python3 make_print_looks.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

PAGE = ('<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
        '<pageSetup paperSize="1" orientation="portrait"%s/>'
        '<headerFooter><oddHeader>&amp;CPage &amp;P of &amp;N</oddHeader>'
        '<oddFooter>&amp;CFooter &amp;A</oddFooter></headerFooter>')


def text(ref, value):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, escape(value))


def rows(first, last, columns, prefix):
    return "".join('<row r="%d">%s</row>' % (r, "".join(
        text("%s%d" % (c, r), "%s%s%03d" % (prefix, c, r)) for c in columns))
        for r in range(first, last + 1))


def overflow_sheet():
    title = text("A1", "Overflowing title text that runs far past column B into the empty"
                       " columns beyond it END")
    return ('<sheetData><row r="1">%s</row>%s</sheetData>' % (title, rows(2, 10, "AB", "O"))
            + PAGE % "")


def scaled_sheet():
    return '<sheetData>%s</sheetData>' % rows(1, 60, "AB", "S") + PAGE % ' scale="50"'


def widths_sheet():
    cols = "".join('<col min="%d" max="%d" width="%d" customWidth="1"/>' % (i, i, w)
                   for i, w in enumerate((5, 10, 20, 30), start=1))
    cells = "".join(text("%s1" % c, "W" + c) for c in "ABCDEF")
    return '<cols>%s</cols><sheetData><row r="1">%s</row></sheetData>' % (cols, cells) + PAGE % ""


def main():
    minixlsx.write_printed_reference(
        HERE, "printlooks",
        [("Overflow", overflow_sheet()), ("Scaled", scaled_sheet()), ("Widths", widths_sheet())],
        minixlsx.styles([], []), [], print_xlsx=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
