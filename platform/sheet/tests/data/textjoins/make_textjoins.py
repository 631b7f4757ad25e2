#!/usr/bin/env python3
"""Builds the textjoins books: TEXTJOIN and CONCAT over arrays (array
constants, array expressions in array formulas, ROW of a range, IF of a
condition) joining every value, and the functions that take a range or
array whole (sums, counts, statistics, logic) given the same arrays, in
ordinary formulas and in array formulas. The reference spreadsheet reads
the book (written here as flat XML) and saves it as .ods and as .xlsx;
expected.tsv holds, one line per case, the formula, its shown result in the
.ods and the cached value of the .xlsx once the reference spreadsheet has
opened it and computed it again.

The sheet: D1:D5 "x" (empty) "y" "x" "z"; E1:E5 3 1 4 1 5; case k's
formula in G(k), shown with 15 decimals (one in braces is an array
formula).

Run from this folder:  python3 make_textjoins.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "rangeends"))
import make_range_ends as shared  # noqa: E402

DATA = {
    "D": [("s", "x"), ("e", ""), ("s", "y"), ("s", "x"), ("s", "z")],
    "E": [("n", v) for v in (3, 1, 4, 1, 5)],
}

JOINS = [
    '{=TEXTJOIN(",",1,IF(E1:E5>2,E1:E5,""))}', 'TEXTJOIN(",",0,{1,2,3})',
    '{=TEXTJOIN(",",0,E1:E3*2)}', '{=TEXTJOIN(",",FALSE,ROW(1:5))}',
    'TEXTJOIN("-",1,{"a","","c"})', 'TEXTJOIN("-",0,{"a","","c"})',
    '{=TEXTJOIN(",",1,IF(D1:D5="x",E1:E5,""))}', '{=TEXTJOIN(",",1,IF(E1:E5>2,E1:E5))}',
    'TEXTJOIN(",",1,E1:E3,{7,8})', 'TEXTJOIN({"-","+"},1,{1,2,3})',
    'TEXTJOIN(",",1,IFERROR(1/{0,1,2},"x"))', '{=TEXTJOIN(",",0,ROW(1:3)*{1,10})}',
    'TEXTJOIN(",",1,{1,2;3,4})', '{=TEXTJOIN(",",1,D1:D5&E1:E5)}',
    '{=TEXTJOIN(",",1,IF(E1:E5>9,E1:E5,""))}',
    '{=TEXTJOIN(",",1,1/(E1:E5-1))}', 'SUMPRODUCT(LEN(TEXTJOIN(",",0,E1:E5*2)))',
    '{=CONCAT(E1:E3*2)}', 'CONCAT({1,2;3,4})', 'CONCAT({"a","b"},E1:E2,"c")',
    '{=CONCAT(IF(E1:E5>2,D1:D5,"-"))}', '{=CONCAT(ROW(1:3))}', 'CONCAT(E1:E3*2)',
    '{=LEN(TEXTJOIN(",",1,E1:E5))}',
]

# The functions that take a range or array whole, given an array constant
# in an ordinary formula and array expressions in array formulas.
WHOLE = ["SUM", "SUMSQ", "AVERAGE", "AVERAGEA", "COUNT", "COUNTA", "MAX", "MIN", "PRODUCT",
         "MEDIAN", "MODE", "MODE.SNGL", "STDEV", "STDEV.S", "STDEVP", "VAR", "VARP", "AND",
         "OR", "XOR"]
STATISTICS = []
for f in WHOLE:
    STATISTICS += ["%s({3,1,4,1,5})" % f, "{=%s(E1:E5*2)}" % f,
                   '{=%s(IF(E1:E5>1,E1:E5,""))}' % f, "{=%s(IF(E1:E5>1,E1:E5))}" % f]
STATISTICS += [
    "COUNTBLANK({1,\"\",3})", '{=COUNTBLANK(IF(E1:E5>1,E1:E5,""))}', "LARGE({3,1,4,1,5},2)",
    "{=LARGE(E1:E5*2,2)}", "SMALL({3,1,4,1,5},2)", "{=SMALL(IF(E1:E5>1,E1:E5),1)}",
    "PERCENTILE({3,1,4,1,5},0.5)", "{=QUARTILE(E1:E5*2,1)}", "RANK(4,{3,1,4,1,5})",
    "{=RANK(8,E1:E5*2)}", "PERCENTRANK({3,1,4,1,5},4)", "{=PERCENTRANK.INC(E1:E5*2,8)}",
    'COUNTIF({3,1,4,1,5},">2")', '{=COUNTIF(E1:E5*2,">2")}', "SUBTOTAL(9,{3,1,4})",
    "{=SUBTOTAL(9,E1:E5*2)}", "NPV(0.1,{100,200})", "{=NPV(0.1,E1:E2*100)}",
    "IRR({-100,60,60})", "{=IRR(IF(E1:E3>2,E1:E3*-10,E1:E3*10))}", "ROWS({1;2;3})",
    "COLUMNS({1,2,3})", "{=ROWS(E1:E5*2)}", "TYPE({1,2})", "{=SUM(E1:E5*2)}",
    "{=AND(E1:E5>0)}", "{=OR(E1:E5>4)}", "{=XOR(E1:E5>3)}", "{=MAX(IF(D1:D5=\"x\",E1:E5))}",
]
CASES = JOINS + STATISTICS


if __name__ == "__main__":
    shared.write_cases(HERE, "textjoins", DATA, CASES)
