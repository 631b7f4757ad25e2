#!/usr/bin/env python3
"""Builds the book of defined names whose text also reads as a cell address,
as the reference spreadsheet reads and writes them:
 - names-like-cells.ods and names-like-cells.xlsx: the package written here
   (names arr2, ab2, xfd1, d9, aa1, Quarters and the sheet's own amk3; cells
   that use them bare, in capitals, absolute, with a sheet, as a range) is
   read by the reference spreadsheet, saved as .ods, and the .ods again as
   .xlsx. A bare word the book defines is the name even where it reads as
   a cell ("ab2", "XFD1"); with "$", a sheet or ":" it is the reference.
   The cells AB2, D9 and ARR2 hold values a reference would read instead.
 - names-like-cells.tsv: one line per formula cell: its address, its
   formula, what the reference spreadsheet shows there in the .ods
   (computed on load) and the .xlsx's cached value.

Run from this folder:  python3 make_names_like_cells.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import csv
import os
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

NAME = "names-like-cells"
SHEET = "Names"
# (name, definition, local to the sheet)
NAMES = [("arr2", "{1;2;3;4}", False), ("ab2", "{1;2;3}", False), ("xfd1", "{10;20}", False),
         ("d9", "Names!$D$1:$D$3", False), ("aa1", "arr2*10", False),
         ("Quarters", "{1;2;3;4}", False), ("amk3", "{5;6;7}", True)]
FORMULAS = ["ROWS(arr2)", "ROWS(ARR2)", "SUM(arr2)", "INDEX(arr2,3)", "ROWS(ab2)", "SUM(ab2)",
            "ab2", "ROWS(xfd1)", "SUM(XFD1)", "SUM(d9)", "ROWS(d9)", "SUM(aa1)", "ROWS(Quarters)",
            "ROWS(amk3)", "ROWS($ARR$2)", "ARR$2", "Names!arr2", "ROWS(arr2:arr3)", "AB3",
            "SUM(D1:D3)+D9", "ROWS(arr2)+ab2"]
# Cells a reference would read instead of the name: (address, value).
VALUES = [("D1", 1), ("D2", 2), ("D3", 3), ("D9", 100), ("AB2", 7), ("AB3", 8), ("ARR2", 9)]


def column_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - ord("A") + 1
    return n


def split(address):
    letters = address.rstrip("0123456789")
    return letters, int(address[len(letters):])


def sheet_xml():
    cells = {}
    for r, formula in enumerate(FORMULAS, start=1):
        cells.setdefault(r, []).append(("A", '<c r="A%d"><f>%s</f></c>' % (r, escape(formula))))
    for address, value in VALUES:
        letters, r = split(address)
        cells.setdefault(r, []).append((letters, '<c r="%s"><v>%s</v></c>' % (address, value)))
    rows = "".join('<row r="%d">%s</row>' % (r, "".join(
        xml for _, xml in sorted(cells[r], key=lambda c: column_number(c[0]))))
        for r in sorted(cells))
    return "<sheetData>%s</sheetData>" % rows


def main():
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, NAME + ".xlsx")
        minixlsx.write_book(source, [(SHEET, sheet_xml())], minixlsx.styles([], []),
                            [(n, d, 0 if local else None) for n, d, local in NAMES])
        minixlsx.soffice_convert(source, "ods", HERE, work)
        ods = os.path.join(HERE, NAME + ".ods")
        minixlsx.soffice_convert(ods, "xlsx:Calc MS Excel 2007 XML", HERE, work)
        # What the .ods shows, each formula computed again on load.
        shown_dir = os.path.join(work, "shown")
        subprocess.run(["soffice", "-env:UserInstallation=" + minixlsx.recalculating_profile(work),
                        "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):9,34,76",
                        "--outdir", shown_dir, ods],
                       check=True, timeout=900, stdout=subprocess.DEVNULL)
        with open(os.path.join(shown_dir, NAME + ".csv"), encoding="utf-8") as f:
            shown = list(csv.reader(f, delimiter="\t"))
        cached = minixlsx.cached_column(os.path.join(HERE, NAME + ".xlsx"), "A", len(FORMULAS))
    with open(os.path.join(HERE, NAME + ".tsv"), "w", encoding="utf-8") as out:
        for r, formula in enumerate(FORMULAS):
            out.write("\t".join(["A%d" % (r + 1), formula, shown[r][0], cached[r]]) + "\n")


if __name__ == "__main__":
    main()
