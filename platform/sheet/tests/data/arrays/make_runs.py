#!/usr/bin/env python3
"""Builds the runs book: array formulas over whole columns of a sheet D that
holds four numbers (D!A:IV, 268,435,456 places, the largest array the
reference spreadsheet makes) and over the whole of D (past it, where that
spreadsheet gives Err:538), taken by SUM, COUNT, COUNTA, AVERAGE, MIN, MAX,
PRODUCT and SUMPRODUCT. The reference spreadsheet reads the book (written
here as flat XML), computes it and saves it as runs.ods; runs.tsv holds,
per formula, its cell and what that spreadsheet shows. (Its .xlsx of the
book caches #N/A for most of them: saving, it computes the arrays again
and runs out of the memory it allows them; so does PRODUCT(D!A:IV*0+1),
two arrays of that size at once, which is left out.)

Run from this folder:  python3 make_runs.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

CASES = [
    "SUM(D!A:IV*1)",
    "SUM(D!A:IV+1)",
    "COUNT(D!A:IV*1)",
    "COUNTA(D!A:IV*1)",
    "AVERAGE(D!A:IV+1)",
    "MIN(D!A:IV-5)",
    "MAX(D!A:IV-5)",
    "PRODUCT(D!A1:E1*0+2)",
    "SUMPRODUCT(D!A:IV*1)",
    "SUM(E!A:IV*1)",
    "SUM(D!A:XFD*1)",
    "COUNT(D!A:XFD*1)",
    "COUNTA(D!A:XFD*1)",
]

NUMBERS = {(1, 1): 2, (1, 3): 5, (2, 2): 3, (3, 3): 4}


def open_formula(formula):
    """The formula in a flat .ods document's syntax."""
    text = re.sub(r"([DE])!([A-Z]+\d*):([A-Z]+\d*)", r"[$\1.\2:.\3]", formula)
    return "of:=" + text.replace(",", ";")


def document():
    cases = "".join(
        '<table:table-row><table:table-cell table:formula="%s"'
        ' table:number-matrix-columns-spanned="1" table:number-matrix-rows-spanned="1"/>'
        '</table:table-row>' % minixlsx.attr(open_formula(f)) for f in CASES)
    numbers = ""
    for row in range(1, 4):
        cells = "".join(
            '<table:table-cell office:value-type="float" office:value="%d"/>' % NUMBERS[(row, col)]
            if (row, col) in NUMBERS else "<table:table-cell/>" for col in range(1, 4))
        numbers += "<table:table-row>%s</table:table-row>" % cells
    flat = minixlsx.flat_spreadsheet("", "", "S", cases)
    return flat.replace(
        "</table:table></office:spreadsheet>",
        '</table:table><table:table table:name="D">%s</table:table><table:table table:name="E">'
        "<table:table-row><table:table-cell/></table:table-row></table:table>"
        "</office:spreadsheet>" % numbers)


def main():
    shown = [row[0] for row in minixlsx.write_saved_flat(HERE, "runs", document(), xlsx=False)]
    with open(os.path.join(HERE, "runs.tsv"), "w", encoding="utf-8") as out:
        for k, formula in enumerate(CASES):
            out.write("\t".join(["A%d" % (k + 1), formula, shown[k]]) + "\n")


if __name__ == "__main__":
    main()
