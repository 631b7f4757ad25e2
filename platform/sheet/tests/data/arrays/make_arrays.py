#!/usr/bin/env python3
"""Builds the book of array formulas and array arguments, as a form author
writes it:
 - arrays.ods and arrays.xlsx: the reference spreadsheet reads the flat
   document written here, saves it as .ods and the .ods again as .xlsx.
   Column A holds one array formula (entered with Ctrl+Shift+Enter) in
   each row; column B one ordinary formula in each row whose arguments are
   array expressions; J1:J3, J5:J8 and K1:L2 array formulas over several
   cells. The data: D1:D5 1,3,5,3,9; E1:E5 x,y,x,x,y; F1:F5 3,1,4,1,5;
   G1:G20 numbers and texts.
 - arrays-whole-sheet.xlsx and arrays-inside-out.xlsx: arrays.xlsx with the
   range of J1:J3's array formula rewritten to the whole sheet from J1 and
   to J1:A1, as no spreadsheet writes it but a hostile file holds it;
   arrays-many.xlsx and arrays-many.ods with J1:J3's and K1:L2's arrays
   grown to 200,000 rows each, each a size an array may be, together more
   than a file's arrays may fill.
 - expected.tsv: one line per cell: its address, its formula, what the
   reference spreadsheet shows there in the .ods (computed on load) and
   the .xlsx's cached value.

 - budget.ods, budget.xlsx and budget.pdf: a form author's book of array
   formulas over ranges (conditional sums, maxima, counts by category, and
   an array over a range of cells), saved by the reference spreadsheet in
   both formats and printed by it.

Run from this folder:  python3 make_arrays.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import csv
import os
import shutil
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

ARRAY_FORMULAS = [
    "SUM(IF(D1:D5>2,D1:D5))", 'MAX(IF(E1:E5="x",D1:D5))', 'SUM(D1:D5*(E1:E5="x"))',
    "COUNT(IF(D1:D5>2,D1:D5))", "MAX(IF(ISNUMBER(G1:G20),G1:G20*1.03))", "SUM(A1:A3*2)",
    'SUM(IF(E1:E5="x",1,0))', 'AVERAGE(IF(E1:E5="y",D1:D5))', "MIN(IF(D1:D5>2,D1:D5))",
    'SUM(LEN(E1:E5))', 'INDEX(D1:D5,MATCH(1,(D1:D5=3)*(E1:E5="x"),0))',
    "SUMPRODUCT(D1:D5,F1:F5)", "D1*2", "SUM(ROUND(D1:D5/4,0))", "SUM(D1:D5*2)",
    "MAX(D1:D5-F1:F5)", "SUM(IF(ISNUMBER(E1:F5),1))",
]
PLAIN_FORMULAS = [
    "SUM(ROUND({1.25,2.35},1))", "AVERAGE(ROUND({1.25,2.35},1))", "SUM(ABS({-1,-2}))",
    'SUM(LEN({"a","bb"}))', "SUM(IFERROR(1/{0,1},10))", "SUBTOTAL(9,{1,2})",
    'LOOKUP(2.5,{1,2,3},{"a","b","c"})', 'COUNTIF({1,2,3},">1")',
    'INDEX(D1:D5,MATCH(1,(D1:D5=3)*(E1:E5="x"),0))', "SUM(D1:D5*2)",
    "SUMPRODUCT(SMALL(ABS(F1:F5-3),1))", "SUMPRODUCT(LARGE(IF(F1:F5>1,F1:F5,0),1))",
    "SUMPRODUCT(SMALL(N(F1:F5),1))", "SUMPRODUCT(RANK(F1:F5,ABS(F1:F5)))",
    "SUMPRODUCT(LARGE(OFFSET(F1,0,0,ROW(F1:F5)),1))", "SUMPRODUCT(LARGE(F1:F5*1,1))",
    "SUMPRODUCT(LARGE(ROUND(F1:F5,0),2))", "SUMPRODUCT(LARGE(ROW(F1:F5),1))",
    "SUMPRODUCT(SUBTOTAL(9,OFFSET(F1,ROW(F1:F5)-1,0)))", "SUM(OFFSET(F1,0,0,3))",
    "MAX(D1:D5-F1:F5)", "ROUND(D1:D5,0)",
    'SUMPRODUCT(COUNTIF(OFFSET(F1,0,0,ROW(F1:F5)),">2"))', "SUMPRODUCT(QUOTIENT(D1:D5,2))",
]
# Array formulas over several cells: the range and the formula.
BLOCKS = [("J", 1, "J", 3, "D1:D3*2"), ("J", 5, "J", 8, "D1:D3"),
          ("K", 1, "L", 2, "D1:D2*{1,10}")]
D = [1, 3, 5, 3, 9]
E = ["x", "y", "x", "x", "y"]
F = [3, 1, 4, 1, 5]
G = [12, "n/a", 99000, 5, "", 70, 98000.5, "text", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]
ROWS = max(len(ARRAY_FORMULAS), len(PLAIN_FORMULAS), len(G))


def array_cell(formula, rows, cols):
    return ('<table:table-cell table:number-matrix-columns-spanned="%d"'
            ' table:number-matrix-rows-spanned="%d" table:formula="%s"/>'
            % (cols, rows, escape(minixlsx.open_formula(formula), {'"': "&quot;"})))


def value_cell(values, r):
    if r >= len(values) or values[r] == "":
        return minixlsx.flat_cell("e", "")
    v = values[r]
    return minixlsx.flat_cell("s" if isinstance(v, str) else "n", v)


def block_at(col, r):
    for c1, r1, c2, r2, formula in BLOCKS:
        if c1 == col and r1 == r + 1:
            return array_cell(formula, r2 - r1 + 1, ord(c2) - ord(c1) + 1)
    return minixlsx.flat_cell("e", "")


def row(r):
    cells = (array_cell(ARRAY_FORMULAS[r], 1, 1) if r < len(ARRAY_FORMULAS)
             else minixlsx.flat_cell("e", ""))
    cells += (minixlsx.flat_cell("f", PLAIN_FORMULAS[r]) if r < len(PLAIN_FORMULAS)
              else minixlsx.flat_cell("e", ""))
    cells += minixlsx.flat_cell("e", "")
    cells += value_cell(D, r) + value_cell(E, r) + value_cell(F, r) + value_cell(G, r)
    cells += minixlsx.flat_cell("e", "") * 2
    cells += block_at("J", r) + block_at("K", r)
    return "<table:table-row>%s</table:table-row>" % cells


def expected_cells():
    """Each formula cell: its address and formula."""
    out = [("A%d" % (r + 1), "{=%s}" % f) for r, f in enumerate(ARRAY_FORMULAS)]
    out += [("B%d" % (r + 1), f) for r, f in enumerate(PLAIN_FORMULAS)]
    for c1, r1, c2, r2, formula in BLOCKS:
        for r in range(r1, r2 + 1):
            for c in range(ord(c1), ord(c2) + 1):
                out.append(("%s%d" % (chr(c), r), "{=%s}" % formula))
    return out


def main():
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "arrays.fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(minixlsx.flat_spreadsheet("", "", "Arrays",
                                              "".join(row(r) for r in range(ROWS))))
        minixlsx.soffice_convert(source, "ods", HERE, work)
        ods = os.path.join(HERE, "arrays.ods")
        minixlsx.soffice_convert(ods, "xlsx:Calc MS Excel 2007 XML", HERE, work)
        minixlsx.soffice_convert(source, "csv:Text - txt - csv (StarCalc):9,34,76", work, work)
        with open(os.path.join(work, "arrays.csv"), encoding="utf-8") as f:
            shown = list(csv.reader(f, delimiter="\t"))
        xlsx = os.path.join(HERE, "arrays.xlsx")
        cached = {col: minixlsx.cached_column(xlsx, col, ROWS) for col in "ABJKL"}
    for name, ref in (("arrays-whole-sheet.xlsx", "J1:XFD1048576"),
                      ("arrays-inside-out.xlsx", "J1:A1")):
        hostile = os.path.join(HERE, name)
        shutil.copyfile(xlsx, hostile)
        minixlsx.replace_text(hostile, "xl/worksheets/sheet1.xml", 'ref="J1:J3"', 'ref="%s"' % ref)
    many = os.path.join(HERE, "arrays-many.xlsx")
    shutil.copyfile(xlsx, many)
    minixlsx.replace_text(many, "xl/worksheets/sheet1.xml", 'ref="J1:J3"', 'ref="J1:J200000"')
    minixlsx.replace_text(many, "xl/worksheets/sheet1.xml", 'ref="K1:L2"', 'ref="K1:K200000"')
    many = os.path.join(HERE, "arrays-many.ods")
    shutil.copyfile(ods, many)
    for spans in ('table:number-matrix-columns-spanned="1" table:number-matrix-rows-spanned="3"',
                  'table:number-matrix-columns-spanned="2" table:number-matrix-rows-spanned="2"'):
        minixlsx.replace_text(many, "content.xml", spans, spans.split(" ")[0] +
                              ' table:number-matrix-rows-spanned="200000"')
    with open(os.path.join(HERE, "expected.tsv"), "w", encoding="utf-8") as out:
        for address, formula in expected_cells():
            col = ord(address[0]) - ord("A")
            r = int(address[1:]) - 1
            out.write("\t".join([address, formula, shown[r][col],
                                 cached[address[0]][r]]) + "\n")


# The form author's book: twelve lines of spending by school and category.
LINES = [("North", "Books", 1250.5), ("North", "Supplies", 310.25), ("South", "Books", 980),
         ("South", "Travel", 455.75), ("East", "Books", 1500), ("East", "Supplies", 95.5),
         ("West", "Travel", 720), ("West", "Books", 610.4), ("North", "Travel", 88),
         ("South", "Supplies", 402.1), ("East", "Travel", 1310), ("West", "Supplies", 57.25)]
CATEGORIES = ["Books", "Supplies", "Travel"]
MONEY = ('<number:number-style style:name="N"><number:number number:decimal-places="2"'
         ' number:min-integer-digits="1" number:grouping="true"/></number:number-style>'
         '<style:style style:name="money" style:family="table-cell" style:data-style-name="N"/>')


def budget_rows():
    text = minixlsx.flat_cell
    rows = ["<table:table-row>%s</table:table-row>" % "".join(
        text("s", h) for h in ["School", "Category", "Amount", "With 5%", "", "Category",
                               "Total", "Largest", "Lines over 500"])]
    for r, (school, category, amount) in enumerate(LINES):
        n = r + 2
        cells = text("s", school) + text("s", category)
        cells += ('<table:table-cell table:style-name="money" office:value-type="float"'
                  ' office:value="%s"/>' % amount)
        cells += (array_cell("C2:C13*1.05", len(LINES), 1).replace(
            "<table:table-cell ", '<table:table-cell table:style-name="money" ')
            if r == 0 else "<table:table-cell/>")
        cells += "<table:table-cell/>"
        if r < len(CATEGORIES):
            c = CATEGORIES[r]
            cells += text("s", c)
            for formula in ['SUM(IF(B2:B13=F%d,C2:C13))' % n, 'MAX(IF(B2:B13=F%d,C2:C13))' % n,
                            'COUNT(IF((B2:B13=F%d)*(C2:C13>500),C2:C13))' % n]:
                cells += array_cell(formula, 1, 1).replace(
                    "<table:table-cell ", '<table:table-cell table:style-name="money" ')
        elif r == len(CATEGORIES):
            cells += text("s", "All")
            for formula in ["SUM(C2:C13*(C2:C13>0))", "MAX(C2:C13-0)",
                            "SUM(IF(C2:C13>500,1,0))"]:
                cells += array_cell(formula, 1, 1).replace(
                    "<table:table-cell ", '<table:table-cell table:style-name="money" ')
        rows.append("<table:table-row>%s</table:table-row>" % cells)
    return "".join(rows)


def write_budget():
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "budget.fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(minixlsx.flat_spreadsheet(MONEY, "", "Budget", budget_rows()))
        minixlsx.soffice_convert(source, "ods", HERE, work)
        ods = os.path.join(HERE, "budget.ods")
        minixlsx.soffice_convert(ods, "xlsx:Calc MS Excel 2007 XML", HERE, work)
        minixlsx.soffice_convert(ods, "pdf", HERE, work)


if __name__ == "__main__":
    main()
    write_budget()
