#!/usr/bin/env python3
"""Builds the aggregates books: AGGREGATE with each function (1 to 19) and
each option (0 to 7) over a column that holds errors, a hidden row, a row a
filter hides, a SUBTOTAL and an AGGREGATE; its argument rules; ERROR.TYPE
of each error; TRANSPOSE in ordinary formulas, in array formulas of one
cell and in array formulas over a row or a block of cells. The reference
spreadsheet reads the book (written here as flat XML) and saves it as .ods
and as .xlsx; expected.tsv holds, one line per case, the formula, its shown
result in the .ods and the cached value of the .xlsx once the reference
spreadsheet has opened it and computed it again; blocks.tsv, one line per
cell of the array formulas over several cells, the cell, its formula, what
the .ods shows and what the .xlsx caches.

The sheet: B3:B10 1 "two" 3 4 =1/0 6 TRUE 8; C1 the heading
"Amount" and C2:C13 10 =NA() 20 =1/0 30 40 =SUBTOTAL(9,C6:C7)
=AGGREGATE(9,4,C2) "text" TRUE 5 15, under a standard filter that hides
15 (row 13); row 7 hidden by hand; E1:E5 3 1 4 1 5; case k's formula in
G(k), shown with 15 decimals; I1:P1 {=TRANSPOSE(B3:B10)}, I3:M3
{=TRANSPOSE(E1:E5*2)}, I5:L6 {=TRANSPOSE(E1:E2)}.

Run from this folder:  python3 make_aggregates.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import csv
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "rangeends"))
sys.path.insert(0, os.path.dirname(HERE))
import make_range_ends as shared  # noqa: E402
import minixlsx  # noqa: E402

HIDDEN_ROWS = {7}
FILTERED_ROWS = {13}
DATA = {
    "B": [("e", ""), ("e", ""), ("n", 1), ("s", "two"), ("n", 3), ("n", 4), ("f", "1/0"),
          ("n", 6), ("b", "true"), ("n", 8)],
    "C": [("s", "Amount"), ("n", 10), ("f", "NA()"), ("n", 20), ("f", "1/0"), ("n", 30),
          ("n", 40), ("f", "SUBTOTAL(9,C6:C7)"), ("f", "AGGREGATE(9,4,C2)", None, shared.LONG_NAMES), ("s", "text"),
          ("b", "true"), ("n", 5), ("n", 15)],
    "E": [("n", v) for v in (3, 1, 4, 1, 5)],
}
# Array formulas over several cells: first column, row, columns, rows, formula.
BLOCKS = [("I", 1, 8, 1, "TRANSPOSE(B3:B10)"), ("I", 3, 5, 1, "TRANSPOSE(E1:E5*2)"),
          ("I", 5, 4, 2, "TRANSPOSE(E1:E2)")]

AGGREGATES = (
    ["AGGREGATE(%d,%d,C2:C13)" % (f, o) for f in range(1, 14) for o in range(8)]
    + ["AGGREGATE(%d,%d,C2:C13,2)" % (f, o) for f in (14, 15) for o in range(8)]
    + ["AGGREGATE(%d,%d,C2:C13,%s)" % (f, o, k) for f, k in ((16, "0.4"), (17, "1"),
                                                            (18, "0.4"), (19, "3"))
       for o in (0, 3, 4, 6)]
    + ["AGGREGATE(9,6,C2:C5,C6:C13)", "AGGREGATE(9,6,C2:C6,C6)", "AGGREGATE(4,6,C2:C13,E1:E5)",
       "AGGREGATE(9,4,E1:E5)", "AGGREGATE(9.9,6.5,C2:C13)", 'AGGREGATE("9","6",C2:C13)',
       "AGGREGATE(0,6,C2:C13)", "AGGREGATE(20,6,C2:C13)", "AGGREGATE(9,8,C2:C13)",
       "AGGREGATE(9,-1,C2:C13)", "AGGREGATE(9,6)", "AGGREGATE(9,,C2:C13)", "AGGREGATE(,6,C2:C13)",
       "AGGREGATE(14,6,C2:C13)", "AGGREGATE(14,6,C2:C13,0)", "AGGREGATE(14,6,C2:C13,99)",
       "AGGREGATE(15,6,C2:C13,1.5)", "AGGREGATE(16,6,C2:C13,2)", "AGGREGATE(9,6,5)",
       "AGGREGATE(9,6,{1,2,3})", "AGGREGATE(14,6,{1,5,3},2)", "AGGREGATE(14,6,E1:E5*2,1)",
       "{=AGGREGATE(14,6,E1:E5/(E1:E5>2),3)}", "{=AGGREGATE(9,6,E1:E5*2)}",
       "AGGREGATE(14,4,C2:C13,1)", "AGGREGATE(12,3,C2:C13)", "AGGREGATE(13,6,E1:E5)",
       "AGGREGATE(3,4,C1:C13)", "AGGREGATE(2,0,B3:B10)", "AGGREGATE(9,1,C6:C13)",
       "AGGREGATE(9,5,C6:C13)", "SUBTOTAL(9,C8:C9)", "AGGREGATE(9,4,C8:C9)",
       "AGGREGATE(9,0,C8:C9)", "AGGREGATE(9,6,NA())"])
ERROR_TYPES = [
    "ERROR.TYPE(1/0)", "ERROR.TYPE(#NULL!)", 'ERROR.TYPE("a"+1)', "ERROR.TYPE(#REF!)",
    "ERROR.TYPE(#NAME?)", "ERROR.TYPE(1E308*10)", "ERROR.TYPE(NA())", "ERROR.TYPE(SQRT(-1))",
    "ERROR.TYPE(C3)", "ERROR.TYPE(C5)", "ERROR.TYPE(5)", 'ERROR.TYPE("x")', "ERROR.TYPE(C20)",
    "ERROR.TYPE(ROW(1))", "ERROR.TYPE(B7)", "ERROR.TYPE(IRR({1,2}))", "ERROR.TYPE()",
    "IF(ISERROR(C5),ERROR.TYPE(C5),0)", "ERROR.TYPE(ERROR.TYPE(1))",
]
TRANSPOSES = [
    "SUMPRODUCT(TRANSPOSE(E1:E2),{1,2})", "{=SUM(TRANSPOSE(E1:E3)*{1,1,1})}",
    "ROWS(TRANSPOSE(E1:E5))", "COLUMNS(TRANSPOSE(E1:E5))", "INDEX(TRANSPOSE(E1:E5),1,3)",
    "SUM(TRANSPOSE(E1:E5))", "{=SUM(TRANSPOSE(E1:E5)*E1:E5)}",
    "SUMPRODUCT(TRANSPOSE(E1:E5)*E1:E5)", "{=TRANSPOSE({1,2;3,4})}",
    "INDEX(TRANSPOSE({1,2;3,4}),1,2)", "TRANSPOSE(7)", 'TRANSPOSE("a")', "TRANSPOSE(E3)",
    "COUNTA(TRANSPOSE(B3:B10))", "MAX(TRANSPOSE(E1:E5))", "{=MAX(TRANSPOSE(E1:E5)-1)}",
    "SUMPRODUCT(TRANSPOSE(B3:B6)*1)", "{=SUM(IFERROR(TRANSPOSE(B3:B10)*1,0))}",
    "TRANSPOSE()", "TRANSPOSE(E1:E2,E3)", "MATCH(4,TRANSPOSE(E1:E5),0)",
]
CASES = AGGREGATES + ERROR_TYPES + TRANSPOSES
ROWS = max(len(CASES), 13)


def block_cell(column, r):
    for first, row, cols, rows, formula in BLOCKS:
        if first == column and row == r + 1:
            return ('<table:table-cell table:number-matrix-columns-spanned="%d"'
                    ' table:number-matrix-rows-spanned="%d" table:formula="%s"/>'
                    % (cols, rows, minixlsx.attr(minixlsx.open_formula(formula))))
    return "<table:table-cell/>"


def row(k):
    cells = shared.data_cells(DATA, "ABCDEF", k) + shared.case_cell(CASES[k])
    cells += "<table:table-cell/>" + block_cell("I", k)
    hidden = (' table:visibility="collapse"' if k + 1 in HIDDEN_ROWS
              else ' table:visibility="filter"' if k + 1 in FILTERED_ROWS else "")
    return '<table:table-row%s>%s</table:table-row>' % (hidden, cells)


# The standard filter over C1:C13 that hides 15.
FILTER = ('<table:database-ranges><table:database-range table:name="__Anonymous_Sheet_DB__0"'
          ' table:target-range-address="Functions.C1:Functions.C13"'
          ' table:display-filter-buttons="true"><table:filter>'
          '<table:filter-condition table:field-number="0" table:value="15" table:operator="!="/>'
          '</table:filter></table:database-range></table:database-ranges>')


def flat_document(settings):
    document = minixlsx.flat_spreadsheet(shared.books.STYLES, settings, "Functions",
                                         "".join(row(k) for k in range(len(CASES))))
    return document.replace("</table:table></office:spreadsheet>",
                            "</table:table>%s</office:spreadsheet>" % FILTER)


def block_addresses():
    for first, row, cols, rows, formula in BLOCKS:
        for r in range(row, row + rows):
            for c in range(cols):
                yield "%s%d" % (chr(ord(first) + c), r), "{=%s}" % formula


def write_blocks():
    """blocks.tsv: each cell of the arrays over several cells."""
    ods = os.path.join(HERE, "aggregates-ods.ods")
    xlsx = os.path.join(HERE, "aggregates.xlsx")
    with tempfile.TemporaryDirectory() as work:
        minixlsx.soffice_convert(ods, "csv:Text - txt - csv (StarCalc):9,34,76", work, work)
        with open(os.path.join(work, "aggregates-ods.csv"), encoding="utf-8") as f:
            shown = list(csv.reader(f, delimiter="\t"))
    cached = {c: minixlsx.cached_column(xlsx, c, 6) for c in "IJKLMNOP"}
    with open(os.path.join(HERE, "blocks.tsv"), "w", encoding="utf-8") as out:
        for address, formula in block_addresses():
            col = ord(address[0]) - ord("A")
            r = int(address[1:]) - 1
            out.write("\t".join([address, formula, shown[r][col], cached[address[0]][r]]) + "\n")


if __name__ == "__main__":
    shared.write(HERE, "aggregates", CASES, flat_document)
    write_blocks()
