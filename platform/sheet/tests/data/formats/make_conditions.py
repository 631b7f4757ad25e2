#!/usr/bin/env python3
"""Builds conditions.ods and conditions.xlsx, a book of number formats
whose sections are chosen by conditions ("[<0]", "[>=1000]" ...) and of
fractions whose numerator rounds up to the denominator or stands at a
half, as the reference spreadsheet saved them, and conditions.tsv, what
that spreadsheet shows and prints for each cell of each file (columns as
in expected.tsv).

The sheet "Formats": one case per row in column A, as CASES of
make_formats.py gives them; the book takes the same road as formats.ods and
formats.xlsx (written as an .xlsx, saved by the spreadsheet as .ods, and
that again as .xlsx).

Run from this folder:  python3 make_conditions.py   (needs soffice,
pdftoppm and pdftotext). The outputs are committed; the tests never start
soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_formats  # noqa: E402

CONDITIONS = [
    ('[<0]"neg "0.0;0.0', ["1234.5", "-1234.5", "0"]),
    ('[<0][Red]-#,##0;[>=1000]#,##0;0.0', ["1234.5", "0.5", "-1234.5", "0"]),
    ('[<=-1000]"big loss";[<0]"loss";0', ["1234.5", "-5", "-2000", "0"]),
    ('[<0]-0.0;0.0', ["-0.5", "0.5"]),
    ('[Red][<0]0.0;[Blue]0.0', ["-1234.5", "1234.5"]),
    ('[>=0]0.0;"neg "0.0', ["-3", "3"]),
    ('[>0]0.0;[<0]"minus "0.0;"zero"', ["-3", "3", "0"]),
    ('[>0]0.0;[=0]"zero";"neg "0.0', ["-3", "3", "0"]),
    ('[=0]"nil";0.0', ["0", "-2", "2"]),
    ('[>=1000]#,##0,"K";[Red]0', ["1234.5", "-5", "999"]),
    ('[>=1000][Blue]#,##0,"K";[<=-1000][Red]#,##0,"K";0', ["1234.5", "-1234.5", "-5", "5"]),
    ('[Red][<-1000]#,##0,"K";[Red][<0]#,##0;#,##0', ["-1234567", "-12", "12"]),
    ('[<-1]"under "0.0;0.0', ["-0.5", "-3", "3"]),
    ('#,##0;[Red]#,##0', ["-1234.5", "1234.5"]),
    ('#,##0;[Red]-#,##0;"zero"', ["-1234.5", "0", "5"]),
    ('0.0;(0.0);"-"', ["-1.5", "0", "1.5"]),
    ('[>100]"high";[>50]"mid";"low"', ["150", "75", "10", "-10"]),
    ('General', ['=TEXT(-1234.5,"[<0]""neg ""0.0;0.0")']),
    ('General', ['=TEXT(1234.5,"[<0]""neg ""0.0;0.0")']),
    ('General', ['=TEXT(-0.5,"[<0]-0.0;0.0")']),
]

FRACTIONS = [
    ("# ?/4", ["2.999", "-1.999", "0.375", "0.0625", "0.625", "0.125", "3", "-3", "-0.375"]),
    ("# ??/100", ["1.9999", "0.005", "0.015", "2"]),
    ("# ?/8", ["999.999", "0.0625", "0.1875", "5"]),
    ("# ?/?", ["0.97", "-2.99", "3"]),
    ("# ??/??", ["1.9999", "7"]),
    ("?/4", ["2.999", "0.375"]),
    ("0 ?/4", ["2.999", "3"]),
    ("#,##0 ?/8", ["999.9999", "1234"]),
    ("General", ['=TEXT(2.999,"# ?/4")', '=TEXT(0.375,"# ?/4")&"|"', '=TEXT(3,"# ?/4")&"|"']),
]

CASES = [(code, value) for code, values in CONDITIONS + FRACTIONS for value in values]


def main():
    make_formats.CASES = CASES
    make_formats.generate("conditions", "conditions.tsv")
    return 0


if __name__ == "__main__":
    sys.exit(main())
