#!/usr/bin/env python3
"""Builds optionaldecimals.ods and optionaldecimals.xlsx, a book of number
formats with decimals shown only when the number has them ("#"), beside
decimals that blanks stand in for ("?"), as the reference spreadsheet saved
them, and optionaldecimals.tsv, what that spreadsheet shows and prints for
each cell of each file (columns as in expected.tsv).

The sheet "Formats": one case per row in column A, as CASES of
make_formats.py gives them; the book takes the same road as formats.ods and
formats.xlsx (written as an .xlsx, saved by the spreadsheet as .ods, and
that again as .xlsx).

Run from this folder:  python3 make_optional_decimals.py   (needs soffice,
pdftoppm and pdftotext). The outputs are committed; the tests never start
soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_formats  # noqa: E402

CASES = [
    ("#,##0.00##", "31"),
    ("#,##0.00##", "31.5"),
    ("#,##0.00##", "1234.56789"),
    ("#,##0.00##", "-31"),
    ("0.0#", "2"),
    ("0.0#", "2.345"),
    ("0.0#", "0"),
    ("#,##0.###", "1234.5"),
    ("#,##0.###", "1234"),
    ("#,##0.###", "0.0004"),
    ("0.0#%", "0.5"),
    ("#,##0.00##;[Red]-#,##0.00##", "-31"),
    ("0.00??", "31"),
    ("0.00??", "31.125"),
    ("#,##0.0?", "2"),
    ("General", '=TEXT(31,"#,##0.00##")'),
    ("General", '=TEXT(2,"0.0#")'),
    ("General", '=TEXT(1234.5,"#,##0.###")'),
    ("General", '=TEXT(31,"0.00??")&"|"'),
]


def main():
    make_formats.CASES = CASES
    make_formats.generate("optionaldecimals", "optionaldecimals.tsv")
    return 0


if __name__ == "__main__":
    sys.exit(main())
