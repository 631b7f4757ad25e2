#!/usr/bin/env python3
"""Builds cuttext.ods and cuttext.xlsx, texts longer than their cells beside
filled neighbours, and cuttext.pdf and cuttext-xlsx.pdf, the reference
spreadsheet's own printouts of the two files, so that the tests compare
what a printout holds of a text cut off at its neighbour: the words shown,
and none of those hidden.

Columns A to C are 12 characters wide.
 - A1 "Administration expenses hidden words" beside B1 "Next": cut at B.
 - A2 "Overflowing text runs on freely": runs on over the empty B2 and C2.
 - A3 "Cutoffnumber neighbourword" beside the figure 5 in B3: cut at B.
 - C4 "Right aligned long cut text", aligned right, beside B4 "Left": cut
   at C's left edge.

Run from this folder:  python3 make_cut_text.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402


def text(ref, value, style=0):
    return '<c r="%s" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (ref, style, escape(value))


def sheet():
    return ('<cols><col min="1" max="3" width="12" customWidth="1"/></cols><sheetData>'
            '<row r="1">%s%s</row><row r="2">%s</row><row r="3">%s<c r="B3"><v>5</v></c></row>'
            '<row r="4">%s%s</row></sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" orientation="portrait"/>'
            % (text("A1", "Administration expenses hidden words"), text("B1", "Next"),
               text("A2", "Overflowing text runs on freely"),
               text("A3", "Cutoffnumber neighbourword"),
               text("B4", "Left"), text("C4", "Right aligned long cut text", 1)))


def main():
    styles = minixlsx.styles([], ['<xf numFmtId="0" fontId="0" fillId="0" borderId="0"'
                                  ' applyAlignment="1"><alignment horizontal="right"/></xf>'])
    minixlsx.write_printed_reference(HERE, "cuttext", [("Cut", sheet())], styles, [],
                                     print_xlsx=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
