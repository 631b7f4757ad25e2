#!/usr/bin/env python3
"""Builds the circle book: A1:A20000 each add its row to the sum of the
whole column ("=ROW()+SUM($A$1:$A$20000)"), a circle through a range. The
reference spreadsheet reads the book (written here as flat XML), computes
it and saves it as circles.ods and circles.xlsx; this script prints what it
shows in the first, middle and last cells.

Run from this folder:  python3 make_circles.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

LENGTH = 20000
FORMULA = "of:=ROW()+SUM([.$A$1:.$A$%d])" % LENGTH


def rows():
    row = ('<table:table-row><table:table-cell table:formula="%s"/></table:table-row>'
           % minixlsx.attr(FORMULA))
    return row * LENGTH


def main():
    document = minixlsx.flat_spreadsheet("", "", "Circle", rows())
    shown = [row[0] for row in minixlsx.write_saved_flat(HERE, "circles", document)]
    cached = minixlsx.cached_column(os.path.join(HERE, "circles.xlsx"), "A", LENGTH)
    print(len(shown), "rows; shown", shown[0], shown[LENGTH // 2], shown[-1],
          "; cached in the .xlsx", cached[0], cached[LENGTH // 2], cached[-1])


if __name__ == "__main__":
    main()
