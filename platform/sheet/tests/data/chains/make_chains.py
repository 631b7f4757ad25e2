#!/usr/bin/env python3
"""Builds the chain book: A1:A3000 each add one to the cell below, read
through a range whose ends are OFFSET ("=SUM(OFFSET(A1,1,0):OFFSET(A1,1,0))+1"),
and A3001 holds 1, so A1 is 3001 once every cell of the chain is computed
from the bottom up. The reference spreadsheet reads the book (written here
as flat XML), computes it and saves it as chains.ods and chains.xlsx; this
script checks that it computed A1 as 3001.

Run from this folder:  python3 make_chains.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import csv
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

LENGTH = 3000
FORMULA = "of:=SUM(OFFSET([.A%d];1;0):OFFSET([.A%d];1;0))+1"


def rows():
    cells = ['<table:table-row><table:table-cell table:formula="%s"/></table:table-row>'
             % minixlsx.attr(FORMULA % (r, r)) for r in range(1, LENGTH + 1)]
    cells.append('<table:table-row><table:table-cell office:value-type="float"'
                 ' office:value="1"/></table:table-row>')
    return "".join(cells)


def main():
    document = minixlsx.flat_spreadsheet("", "", "Chain", rows())
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "chains.fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(document)
        minixlsx.soffice_convert(source, "ods", HERE, work)
        minixlsx.soffice_convert(source, "csv:Text - txt - csv (StarCalc):9,34,76", work, work)
        with open(os.path.join(work, "chains.csv"), encoding="utf-8") as f:
            first = next(csv.reader(f, delimiter="\t"))[0]
        minixlsx.soffice_convert(os.path.join(HERE, "chains.ods"), "xlsx:Calc MS Excel 2007 XML",
                                 HERE, work)
    if first != str(LENGTH + 1):
        sys.exit("the reference spreadsheet computed A1 as %s" % first)
    print(os.path.join(HERE, "chains.xlsx"), "A1 =", first)


if __name__ == "__main__":
    main()
