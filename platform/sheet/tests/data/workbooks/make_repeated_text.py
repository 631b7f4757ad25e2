#!/usr/bin/env python3
"""Builds repeatedtext.xlsx: a hostile book of a few kilobytes whose number
formats repeat a cell's text ("@@@"), so that a text as long as a cell
holds would show as a text of millions of characters if nothing bounded
what a cell shows. Sheet "Texts", every cell of its rows 1 to 60 of
automatic height:
  A1   a text of 32,767 characters, lines of words, format "@" 20,000 times
  B1   =A1, format "@" 255 times
  C1   "ab", format "@@@" (shows "ababab")
  D1   a text of 16,383 characters, format "@@" (shows 32,766 characters)
  E1   a text of 16,384 characters, format "@@" (32,768: past the bound)
  F1   "x", format "@" then a quoted literal of 40,000 characters
  A2:A60  =$A$1, format "@" 255 times, set to wrap
The file is written as an attacker would, by hand.

Run from this folder:  python3 make_repeated_text.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402
from minixlsx import inline_text  # noqa: E402

LONG = ("Contact Ann Lee at 12 Main St " * 1100)[:32767]


def main():
    formats = [(164, "@" * 20000), (165, "@" * 255), (166, "@@@"), (167, "@@"),
               (168, '@"%s"' % ("y" * 40000))]
    xfs = ['<xf numFmtId="%d" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>' % i
           for i, _ in formats]
    xfs.append('<xf numFmtId="165" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"'
               ' applyAlignment="1"><alignment wrapText="1"/></xf>')
    first = (inline_text("A1", LONG, 1) + '<c r="B1" s="2"><f>A1</f></c>'
             + inline_text("C1", "ab", 3) + inline_text("D1", "d" * 16383, 4)
             + inline_text("E1", "e" * 16384, 4) + inline_text("F1", "x", 5))
    rows = ['<row r="1">%s</row>' % first]
    rows += ['<row r="%d"><c r="A%d" s="6"><f>$A$1</f></c></row>' % (r, r) for r in range(2, 61)]
    sheet = "<sheetData>%s</sheetData>" % "".join(rows)
    minixlsx.write_book(os.path.join(HERE, "repeatedtext.xlsx"), [("Texts", sheet)],
                        minixlsx.styles(formats, xfs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
