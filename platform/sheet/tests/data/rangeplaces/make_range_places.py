#!/usr/bin/env python3
"""Builds the range places books: ISBLANK at each place of a range inside
an array expression (beside ISREF, CELL and the IS functions of values),
PERCENTRANK's significant digits, RANK of a value outside the numbers,
which error a range or array of several columns gives (down the columns,
the first column first; NPV row by row; SUM by its runs of formulas), and
errors that stay errors where a function makes a text (FIXED and DOLLAR
take at most 15 decimals). The
reference spreadsheet reads the book (written here as flat XML) and saves
it as .ods and as .xlsx; expected.tsv holds, one line per case, the
formula, its shown result in the .ods and the cached value of the .xlsx
once the reference spreadsheet has opened it and computed it again.

The sheet: A1:A10 3, (empty), "t", (empty), 5, ="" , (empty), TRUE, =A1*2,
(empty); B1:B48 the numbers 1 to 48; C1:D3 (columns read down first) 1,
2, ="x"+1 and =1/0, 4, 5; E1:F2 =NA(), 1 and 2, =1/0; case k's formula in
G(k), shown with 15 decimals (one in braces is an array formula).

Run from this folder:  python3 make_range_places.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "rangeends"))
import make_range_ends as shared  # noqa: E402

shared.LONG_NAMES = shared.LONG_NAMES + (
    "RANK.EQ", "RANK.AVG", "PERCENTRANK.EXC")

DATA = {
    "A": [("n", 3), ("e", ""), ("s", "t"), ("e", ""), ("n", 5), ("f", '""'), ("e", ""),
          ("b", "true"), ("f", "A1*2"), ("e", "")],
    "B": [("n", v) for v in range(1, 49)],
    "C": [("n", 1), ("n", 2), ("f", '"x"+1')],
    "D": [("f", "1/0"), ("n", 4), ("n", 5)],
    "E": [("n", 5), ("f", "NA()"), ("n", 6), ("f", "1/0")],
    "F": [("f", "1/0"), ("n", 1)],
}

PLACES = [
    "SUMPRODUCT(--ISBLANK(A1:A10))", "SUMPRODUCT(NOT(ISBLANK(A1:A10))*1)",
    "{=SUM(IF(ISBLANK(A1:A10),1,0))}", "SUMPRODUCT(ISBLANK(OFFSET(A1,0,0,10,1))*1)",
    "COUNTBLANK(A1:A10)", "ISBLANK(A4)", "SUMPRODUCT(ISBLANK(A1:A12)*1)",
    "SUMPRODUCT(ISBLANK(A1:B10)*1)", "{=SUM(ISBLANK(A1:A10)*ROW(A1:A10))}",
    "SUMPRODUCT(ISBLANK(A1:A10)*(ROW(A1:A10)>5))", "{=SUM(1-ISBLANK(A1:A10))}",
    "SUMPRODUCT(ISBLANK(A1:A10)+ISBLANK(A1:A10))", "{=INDEX(ISBLANK(A1:A10),4)}",
    "{=INDEX(ISBLANK(A1:A10),10)}", "{=INDEX(ISBLANK(A1:A10),6)}",
    "SUMPRODUCT(ISBLANK(INDEX(A1:A10,0))*1)", "SUMPRODUCT(ISBLANK(A1:A10*1)*1)",
    "SUMPRODUCT(ISBLANK({1,2})*1)", "{=SUM(ISBLANK(IF(A1:A10>4,A1:A10))*1)}",
    "{=SUM(ISREF(A1:A10)*1)}", "{=SUM(ISTEXT(A1:A10)*1)}", "{=SUM(ISNONTEXT(A1:A10)*1)}",
    "SUMPRODUCT(N(A1:A10))", "{=SUM(LEN(T(A1:A10)))}",
    "{=SUM(LEN(CELL(\"contents\",A1:A10)))}", "{=SUM(ISBLANK(A1:A10)*1)}",
    "{=SUM(ISERROR(A1:A10)*1)}", "SUMPRODUCT(ISBLANK(B1:B48)*1)",
    "{=SUM(ISBLANK(A1:A10:A3)*1)}",
]
PERCENTRANKS = [f + "(B1:B48,%s)" % x for f in ("PERCENTRANK", "PERCENTRANK.INC")
                for x in (1, 2, 4, 5.5, 17, 33, 47, 48)] + [
    "PERCENTRANK.EXC(B1:B48,%s)" % x for x in (1, 2, 4, 5.5, 17, 33, 47, 48)] + [
    "PERCENTRANK(B1:B48,4,5)", "PERCENTRANK.INC(B1:B48,4,2)", "PERCENTRANK.EXC(B1:B48,4,6)",
    "PERCENTRANK(B1:B48,4,1)", "PERCENTRANK.EXC(B1:B48,2,1)", "PERCENTRANK(B1:B30,7)",
    "PERCENTRANK.INC(B1:B30,7.5)", "PERCENTRANK.EXC(B1:B30,7)", "PERCENTRANK(B1:B7,2)",
    "PERCENTRANK.EXC(B1:B7,3)", "{=SUM(PERCENTRANK(B1:B48,B1:B3))}",
]
RANKS = [f + "(%s,B1:B48%s)" % (x, o) for f in ("RANK", "RANK.EQ", "RANK.AVG")
         for x in (100, 0.5, 48, 1, 48.5) for o in ("", ",1")] + [
    "RANK(4.5,B1:B48)", "RANK.EQ(4.5,B1:B48)",
    "RANK(0,B1:B48)", "RANK(-1,B1:B48,1)", "RANK(49,{1,2,3})", "{=SUM(RANK(B1:B3+0.5,B1:B48))}",
    "RANK(100,C1:C2)", "ISERROR(RANK(100,B1:B48))",
]
ORDERS = [f.replace("%s", "C1:D3") for f in (
    "ERROR.TYPE(SUM(%s))", "ERROR.TYPE(AVERAGE(%s))", "ERROR.TYPE(PRODUCT(%s))",
    "ERROR.TYPE(MAX(%s))", "ERROR.TYPE(MIN(%s))", "ERROR.TYPE(HARMEAN(%s))",
    "ERROR.TYPE(SUMPRODUCT(%s))", "ERROR.TYPE(SUBTOTAL(9,%s))", "ERROR.TYPE(SUBTOTAL(1,%s))",
    "ERROR.TYPE(SUBTOTAL(4,%s))", "ERROR.TYPE(COUNT(%s))", "ERROR.TYPE(MEDIAN(%s))",
    "ERROR.TYPE(STDEV(%s))", "ERROR.TYPE(VAR(%s))", "ERROR.TYPE(GEOMEAN(%s))",
    "ERROR.TYPE(AVEDEV(%s))", "ERROR.TYPE(DEVSQ(%s))", "ERROR.TYPE(LARGE(%s,1))",
    "ERROR.TYPE(SMALL(%s,1))", "ERROR.TYPE(SUMSQ(%s))", "ERROR.TYPE(MAXA(%s))",
    "ERROR.TYPE(AVERAGEA(%s))", "ERROR.TYPE(STDEVP(%s))", "ERROR.TYPE(MODE(%s))",
    "ERROR.TYPE(PERCENTILE(%s,0.5))", "ERROR.TYPE(QUARTILE(%s,1))", "ERROR.TYPE(RANK(1,%s))",
    "ERROR.TYPE(TRIMMEAN(%s,0.2))", "ERROR.TYPE(SUMPRODUCT(%s,%s))", "ERROR.TYPE(SUM(%s*1))",
    "ERROR.TYPE(COUNTIF(%s,1))", "ERROR.TYPE(SUMIF(%s,\">0\"))", "ERROR.TYPE(VLOOKUP(9,%s,2))",
    "ERROR.TYPE(AND(%s))", "ERROR.TYPE(CONCAT(%s))", "ERROR.TYPE(TEXTJOIN(\",\",1,%s))",
    "ERROR.TYPE(AGGREGATE(1,4,%s))", "ERROR.TYPE(NPV(0.1,%s))", "{=ERROR.TYPE(MAX(%s+0))}",
    "{=ERROR.TYPE(SUM(%s*1))}", "ERROR.TYPE(SUMPRODUCT(%s*1))", "{=ERROR.TYPE(SUBTOTAL(9,%s))}",
    "ERROR.TYPE(AGGREGATE(14,4,%s,1))", "ERROR.TYPE(IRR(%s))")] + [
    f.replace("%s", "E1:F2") for f in ("ERROR.TYPE(SUM(%s))", "ERROR.TYPE(AVERAGE(%s))",
                                      "ERROR.TYPE(MAX(%s))", "ERROR.TYPE(SUMPRODUCT(%s))",
                                      "ERROR.TYPE(PRODUCT(%s))", "ERROR.TYPE(SUBTOTAL(9,%s))",
                                      "ERROR.TYPE(STDEV(%s))", "ERROR.TYPE(MEDIAN(%s))",
                                      "ERROR.TYPE(SUMSQ(%s))", "ERROR.TYPE(LARGE(%s,1))",
                                      "ERROR.TYPE(MAXA(%s))", "ERROR.TYPE(AVERAGEA(%s))",
                                      "ERROR.TYPE(AND(%s))", "ERROR.TYPE(SUM(%s*1))",
                                      "ERROR.TYPE(CONCAT(%s))", "ERROR.TYPE(NPV(0.1,%s))",
                                      "ERROR.TYPE(AGGREGATE(9,4,%s))", "ERROR.TYPE(SUBTOTAL(109,%s))",
                                      "ERROR.TYPE(HARMEAN(%s))", "ERROR.TYPE(COUNTIF(%s,1))")] + [
    f.replace("%s", "E1:E4") for f in ("ERROR.TYPE(SUM(%s))", "ERROR.TYPE(AVERAGE(%s))",
                                      "ERROR.TYPE(MAX(%s))", "ERROR.TYPE(PRODUCT(%s))",
                                      "ERROR.TYPE(SUMPRODUCT(%s))", "ERROR.TYPE(SUBTOTAL(9,%s))",
                                      "ERROR.TYPE(STDEV(%s))", "ERROR.TYPE(HARMEAN(%s))",
                                      "ERROR.TYPE(SUM(E1:F4))", "ERROR.TYPE(AVERAGE(E1:F4))")] + [
    "ERROR.TYPE(PRODUCT(D1:D3,C1:C3))", "{=ERROR.TYPE(AVERAGE(IF(1,E1:F2)))}",
    "{=ERROR.TYPE(SUM(E1:F2*1))}", "ERROR.TYPE(SUMPRODUCT(E1:F2,E1:F2))",
]
TEXTS = [
    "FIXED(1E+300,127)", "ISERROR(FIXED(1E+300,127))", "ISTEXT(FIXED(1E+300,127))",
    "DOLLAR(1E+300,127)", "FIXED(1E+300,100)", "DOLLAR(1E+300,100)", "TEXT(1E+300,REPT(\"0\",300))",
    "FIXED(1E+300,127)&\"x\"", "T(FIXED(1E+300,127))", "LEN(FIXED(1E+300,127))",
    "CONCATENATE(FIXED(1E+300,127))", "TEXTJOIN(\",\",1,FIXED(1E+300,127))",
    "CONCAT(1/0,\"x\")", "\"a\"&1/0", "T(1/0)", "T(D1)", "TEXT(1/0,\"0\")", "FIXED(1/0)",
    "DOLLAR(NA())", "VALUE(FIXED(1E+300,127))", "LEFT(FIXED(1E+300,127),2)", "UPPER(1/0)",
    "REPT(1/0,2)", "TRIM(D1)", "FIXED(1E+300,127,TRUE)", "FIXED(1E+300)", "FIXED(1E+307,20)",
    "FIXED(-1E+300,127)", "FIXED(1E+100,127)", "FIXED(1E+200,99)", "FIXED(1E+300,1)",
    "TEXT(1E+300,\"0.000\")", "TEXT(1E+307,\"#,##0.00\")",
    "FIXED(123.456,-400)", "FIXED(1E+300,-400)", "FIXED(123.5,-15)", "FIXED(123.5,-16)",
    "FIXED(1,15)", "FIXED(1,16)", "DOLLAR(1,15)", "DOLLAR(1,16)", "FIXED(1/0,127)",
    "FIXED(D1,127)", "DOLLAR(NA(),-16)", "DOLLAR(E2,-16)", "FIXED(D1,2,1/0)",
    "SUBSTITUTE(1/0,\"#\",\"\")", "FIND(\"#\",1/0)", "FIXED(1,127)", "FIXED(1E+15,127)",
    "FIXED(1,100)", "FIXED(1E+50,127)", "FIXED(1E+20,127)", "FIXED(1E+100,50)", "LEN(FIXED(1,127))",
    "FIXED(1E+300,5)", "FIXED(1E+300,8)", "DOLLAR(1E+300,8)", "TEXT(1E+300,\"0.00000000\")",
]
CASES = PLACES + PERCENTRANKS + RANKS + ORDERS + TEXTS


def flat_document(settings):
    rows = max(len(CASES), max(len(v) for v in DATA.values()))

    def row(k):
        formula = shared.case_cell(CASES[k]) if k < len(CASES) else ""
        return "<table:table-row>%s%s</table:table-row>" % (
            shared.data_cells(DATA, "ABCDEF", k), formula)

    return shared.minixlsx.flat_spreadsheet(shared.books.STYLES, settings, "Functions",
                                            "".join(row(k) for k in range(rows)))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    shared.write(out, "rangeplaces", CASES, flat_document)
