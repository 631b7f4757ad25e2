#!/usr/bin/env python3
"""Builds the text-cut books: LEFT, RIGHT, MID, LEN, REPLACE,
SUBSTITUTE, CODE and the like, and the positions FIND and SEARCH give, on texts that hold characters past the 16-bit range
(U+10000 and U+10001, each a surrogate pair in UTF-16). The reference
spreadsheet counts such a character as one and never cuts one in half.
It reads the book (written here as flat XML), saves it as .ods and
computes the results, and saves it again as .xlsx with those results
cached. expected.tsv holds them, one line per case: the formula, then its
shown result in the .ods and the .xlsx.

The sheet: A1 "<U+10000>x", A2 "a<U+10000>b<U+10001>", A3 "<U+10000>",
A4 "x<U+10000>"; case k's formula in C(k). Texts of more than 16,383
such characters are built, within the 32,767 characters a formula may
build.

Run from this folder:  python3 make_textcuts.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

WIDE = "\U00010000"
WIDER = "\U00010001"
TEXTS = [WIDE + "x", "a" + WIDE + "b" + WIDER, WIDE, "x" + WIDE]

CASES = [
    'LEN(A1)', 'LEFT(A1,1)', 'LEFT(A1)', 'LEFT(A1,2)', 'LEFT(A1,0)', 'RIGHT(A1,1)',
    'RIGHT(A1,2)', 'RIGHT(A1,3)', 'MID(A1,1,1)', 'MID(A1,2,1)', 'MID(A1,2,5)', 'MID(A1,3,1)',
    'LEN(LEFT(A1,1))', '"["&LEFT(A1,1)&"]"', 'LEN(A2)', 'LEFT(A2,2)', 'MID(A2,2,2)',
    'MID(A2,3,1)', 'MID(A2,4,1)', 'MID(A2,3,9)', 'RIGHT(A2,1)', 'RIGHT(A2,3)', 'LEN(A3)',
    'LEFT(A3,1)', 'RIGHT(A3,1)', 'MID(A3,1,1)', 'MID(A3,2,1)', 'LEN(A4)', 'RIGHT(A4,1)',
    'LEFT(A4,1)', 'LEN(MID(A2,2,3))', 'FIND("x",A1)', 'SEARCH("B",A2)',
    'FIND("' + WIDER + '",A2)', 'MID(A1,FIND("x",A1),1)', 'LEFT(A2,FIND("b",A2))',
    'REPLACE(A1,2,1,"y")', 'REPLACE(A1,1,1,"y")', 'REPLACE(A4,2,1,"y")', 'REPLACE(A2,3,1,"-")',
    'REPLACE(A2,4,9,"")', 'LEN(REPLACE(A2,2,1,""))', 'REPLACE(A3,2,0,"z")', 'REPLACE(A3,5,0,"z")',
    'SUBSTITUTE(A2,"' + WIDE + '","-")', 'SUBSTITUTE(A1&A1,"' + WIDE + '","y",2)', 'CODE(A1)',
    'CODE(A4)', 'UPPER(A2)', 'TRIM(" "&A3&"  "&A3&" ")', 'CLEAN(A1&CHAR(7))',
    'LEN(REPT(A3,20000))', 'LEN(REPT(A3,16384)&A3)', 'LEN(SUBSTITUTE(REPT("a",20000),"a",A3))',
    'LEN(CONCATENATE(REPT(A3,16000),REPT(A3,16000)))', 'LEN(REPLACE(REPT(A3,20000),1,1,A4))',
    'LEN(TEXT(REPT(A3,16000),"@@"))',
    'PROPER("\U00010428\U00010428 \U00010428x")', 'PROPER(A2)',
]


def document(attributes):
    rows = []
    for k in range(max(len(TEXTS), len(CASES))):
        cells = ('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                 '</table:table-cell>' % escape(TEXTS[k]) if k < len(TEXTS)
                 else '<table:table-cell/>')
        cells += '<table:table-cell/>'
        if k < len(CASES):
            cells += '<table:table-cell table:formula="%s"/>' % minixlsx.attr(
                minixlsx.open_formula(CASES[k]))
        rows.append('<table:table-row>%s</table:table-row>' % cells)
    return minixlsx.flat_spreadsheet("", attributes, "Cuts", "".join(rows))


if __name__ == "__main__":
    minixlsx.write_recomputed_books(HERE, "textcuts", {"plain": ""}, document, "C", "plain",
                                    CASES)
