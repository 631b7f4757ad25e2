#!/usr/bin/env python3
"""Computes expected.tsv, the values LibreOffice gives for the formulas of
cases.txt, so that the engine's tests compare with a reference spreadsheet
without running one.

The book: fixture.tsv (sheet, cell, typed content: n: number, s: text,
b: truth value, f: formula) and names.tsv (name, definition, sheet of a
sheet-level name or empty); each formula of cases.txt stands in column H of
Sheet1, case k in row k, since ROW() and COLUMN() depend on where a formula
stands. The script writes that book as .xlsx (newer functions under the
prefix .xlsx files give them), lets soffice convert it to CSV
(the first sheet, as shown) and writes one line per case: the formula, a tab
and the shown result.

Run: python3 make_expected.py   (needs soffice on the PATH)
"""
import csv
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402
from xml.sax.saxutils import escape  # noqa: E402

STYLES = ('<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="%s">'
          '<fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts>'
          '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
          '<borders count="1"><border/></borders>'
          '<cellStyleXfs count="1"><xf/></cellStyleXfs>'
          '<cellXfs count="1"><xf xfId="0"/></cellXfs></styleSheet>' % minixlsx.MAIN)


def read_tsv(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip()]


def cell_key(ref):
    m = re.match(r"([A-Z]+)(\d+)$", ref)
    col = 0
    for ch in m.group(1):
        col = col * 26 + ord(ch) - 64
    return int(m.group(2)), col


def cell_xml(ref, content):
    kind, value = content[0], content[2:]
    if kind == "n":
        return '<c r="%s"><v>%s</v></c>' % (ref, value)
    if kind == "b":
        return '<c r="%s" t="b"><v>%d</v></c>' % (ref, value == "TRUE")
    if kind == "f":
        return '<c r="%s"><f>%s</f></c>' % (ref, escape(value))
    return '<c r="%s" t="inlineStr"><is><t xml:space="preserve">%s</t></is></c>' % (
        ref, escape(value))


# Functions that .xlsx files store under the _xlfn. prefix; a case may name
# them bare, as an author types them.
PREFIXED = re.compile(r"(?<![\w.])(MAXIFS|MINIFS)\(")


def stored(formula):
    return PREFIXED.sub(r"_xlfn.\1(", formula)


def sheet_xml(cells):
    rows = {}
    for ref, content in cells:
        rows.setdefault(cell_key(ref)[0], []).append((cell_key(ref)[1], cell_xml(ref, content)))
    body = "".join('<row r="%d">%s</row>' % (r, "".join(x for _, x in sorted(rows[r])))
                   for r in sorted(rows))
    return "<sheetData>%s</sheetData>" % body


def main():
    fixture = read_tsv("fixture.tsv")
    names = read_tsv("names.tsv")
    with open(os.path.join(HERE, "cases.txt"), encoding="utf-8") as f:
        cases = [line.rstrip("\n") for line in f if line.strip()]

    sheet_names = []
    cells = {}
    for sheet, ref, content in fixture:
        if sheet not in cells:
            sheet_names.append(sheet)
            cells[sheet] = []
        cells[sheet].append((ref, content))
    for k, formula in enumerate(cases, start=1):
        cells["Sheet1"].append(("H%d" % k, "f:" + stored(formula)))

    defined = [(n[0], n[1], sheet_names.index(n[2]) if len(n) > 2 and n[2] else None)
               for n in names]
    with tempfile.TemporaryDirectory() as tmp:
        book = os.path.join(tmp, "formulas.xlsx")
        minixlsx.write_book(book, [(s, sheet_xml(cells[s])) for s in sheet_names], STYLES,
                            defined)
        subprocess.run(["soffice", "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):9,34,76",
                        "--outdir", tmp, book], check=True, capture_output=True)
        with open(os.path.join(tmp, "formulas.csv"), encoding="utf-8") as f:
            rows = list(csv.reader(f, delimiter="\t"))
    with open(os.path.join(HERE, "expected.tsv"), "w", encoding="utf-8") as out:
        for k, formula in enumerate(cases):
            row = rows[k] if k < len(rows) else []
            out.write("%s\t%s\n" % (formula, row[7] if len(row) > 7 else ""))


if __name__ == "__main__":
    main()
