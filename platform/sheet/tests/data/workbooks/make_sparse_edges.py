#!/usr/bin/env python3
"""Builds sparse-edges.ods: a sheet of four cells, A1 the number 2 and an
array formula in each other corner of the sheet (XFD1 =A1*3, A1048576 =A1+1
and XFD1048576 =SUM(A1,XFD1)), as the reference spreadsheet saves it from
a flat document. Its last row and column are the sheet's own, so that a
reader walking every place up to them walks seventeen billion; the book
holds four cells.

Run from this folder:  python3 make_sparse_edges.py   (needs soffice)
The output is committed; the tests never start soffice.
"""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

ROWS = 1048576
COLS = 16384


def array_cell(formula):
    return ('<table:table-cell table:formula="%s" table:number-matrix-columns-spanned="1"'
            ' table:number-matrix-rows-spanned="1"/>' % minixlsx.open_formula(formula))


def gap(columns):
    return '<table:table-cell table:number-columns-repeated="%d"/>' % columns


def main():
    rows = ('<table:table-row>%s%s%s</table:table-row>'
            % (minixlsx.flat_cell("n", "2"), gap(COLS - 2), array_cell("A1*3")))
    rows += ('<table:table-row table:number-rows-repeated="%d">%s</table:table-row>'
             % (ROWS - 2, gap(COLS)))
    rows += ('<table:table-row>%s%s%s</table:table-row>'
             % (array_cell("A1+1"), gap(COLS - 2), array_cell("SUM(A1,XFD1)")))
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "sparse-edges.fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(minixlsx.flat_spreadsheet("", "", "Edges", rows))
        minixlsx.soffice_convert(source, "ods", HERE, work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
