#!/usr/bin/env python3
"""Builds the lookups books: approximate LOOKUP, MATCH (types 1 and -1),
VLOOKUP and HLOOKUP over keys that are sorted, that are not (a form
author's missing fourth argument), that hold errors, texts and empty cells,
and the "last match" idiom LOOKUP(2,1/(condition),results), over ranges and
arrays, in ordinary formulas and in array formulas. The reference
spreadsheet reads the book (written here as flat XML) and saves it as .ods
and as .xlsx; expected.tsv holds, one line per case, the formula, its shown
result in the .ods and the cached value of the .xlsx once the reference
spreadsheet has opened it and computed it again.

The sheet: A1:A6 the names Lincoln Adams Lincoln Jefferson Adams Lincoln;
B1:B6 the codes 7 3 9 1 8 2; C1:C6 100 200 300 400 450 500; D1:D5 100 300
200 400 150; E1:E8 1 2 =1/0 "x" 4 5 (empty) 7; F1:F6 60 50 40 30 20 10;
case k's formula in G(k), shown with 15 decimals (one in braces is an array
formula).

Run from this folder:  python3 make_lookups.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "rangeends"))
import make_range_ends as shared  # noqa: E402

NAMES = ["Lincoln", "Adams", "Lincoln", "Jefferson", "Adams", "Lincoln"]
DATA = {
    "A": [("s", n) for n in NAMES],
    "B": [("n", v) for v in (7, 3, 9, 1, 8, 2)],
    "C": [("n", v) for v in (100, 200, 300, 400, 450, 500)],
    "D": [("n", v) for v in (100, 300, 200, 400, 150)],
    "E": [("n", 1), ("n", 2), ("f", "1/0"), ("s", "x"), ("n", 4), ("n", 5), ("e", ""),
          ("n", 7)],
    "F": [("n", v) for v in (60, 50, 40, 30, 20, 10)],
}

ISSUE = [
    'LOOKUP(2,1/(A1:A6="Lincoln"),C1:C6)', 'MATCH(2,1/(A1:A6="Lincoln"))',
    'VLOOKUP("Jefferson",A1:C5,3)', "MATCH(250,D1:D5)", "MATCH(250,D1:D5,1)",
    "LOOKUP(250,D1:D5,C1:C5)",
]
LAST_MATCH = [
    'LOOKUP(2,1/(A1:A6="Adams"),C1:C6)', 'LOOKUP(2,1/(A1:A6="Nobody"),C1:C6)',
    'MATCH(2,1/(A1:A6="Adams"))', '{=MATCH(2,1/(A1:A6="Lincoln"))}',
    '{=INDEX(C1:C6,MATCH(2,1/(A1:A6="Lincoln")))}', 'LOOKUP(2,1/(B1:B6>5),A1:A6)',
    'LOOKUP(2,1/(C1:C6<300),B1:B6)', 'LOOKUP(1E+100,C1:C6)', 'LOOKUP(2,1/(A1:A6<>""),C1:C6)',
]
UNSORTED = (
    ["MATCH(%s,D1:D5)" % x for x in (50, 100, 120, 150, 200, 300, 350, 400, 500)]
    + ["LOOKUP(%s,D1:D5)" % x for x in (120, 275, 450)]
    + ["VLOOKUP(%s,D1:D5,1)" % x for x in (99, 160, 310)]
    + ["MATCH(%s,B1:B6)" % x for x in (0, 1, 2, 3, 5, 7, 8, 9, 10)]
    + ["LOOKUP(%s,B1:B6,C1:C6)" % x for x in (2, 4, 8, 12)]
    + ['MATCH("%s",A1:A6)' % x for x in ("Adams", "B", "Jefferson", "Lincoln", "Z")]
    + ['VLOOKUP("%s",A1:C6,3)' % x for x in ("Adams", "Jefferson", "Lincoln", "Madison")]
    + ['LOOKUP("%s",A1:A6,C1:C6)' % x for x in ("Adams", "Zed")]
    + ["MATCH(%s,B1:B6,-1)" % x for x in (0, 7, 10)]
)
ARRAYS = (
    ["MATCH(%s,{100,300,200,400,150})" % x for x in (50, 150, 250, 350, 450)]
    + ["LOOKUP(%s,{100,300,200,400,150},{1,2,3,4,5})" % x for x in (150, 250, 450)]
    + ["HLOOKUP(%s,{100,300,200,400,150;1,2,3,4,5},2)" % x for x in (120, 250, 401)]
    + ["VLOOKUP(%s,{7,1;3,2;9,3;1,4;8,5;2,6},2)" % x for x in (2, 5, 8, 10)]
    + ['MATCH(3,{1,"t",2,4})', 'MATCH(5,{1,"t",4})', 'MATCH(2.5,{1,2,1,3,1,2})',
       'MATCH(1.5,{2,1,2,1,1})', "{=MATCH(6,B1:B6*1)}", "{=MATCH(4,IF(B1:B6>2,B1:B6))}",
       "MATCH(2,{3,2,1},-1)", "MATCH(0,{3,2,1},-1)",
       "MATCH(2,1/({88,92,75,92,60,88,71,99,88,54,80,75}=88))", 'MATCH(6,{3,4,4,"t",4,4})']
)
SORTED = (
    ["MATCH(%s,E1:E8)" % x for x in (0.5, 1, 1.5, 2, 3, 4.5, 6, 9)]
    + ["LOOKUP(%s,E1:E8)" % x for x in (2, 4.5)]
    + ["MATCH(%s,F1:F6,-1)" % x for x in (5, 10, 35, 60, 70)]
    + ["MATCH(%s,C1:C6)" % x for x in (99, 100, 420, 450, 999)]
    + ["VLOOKUP(%s,C1:C6,1,TRUE)" % x for x in (250, 460)]
    + ["HLOOKUP(%s,{1,2,3;10,20,30},2)" % x for x in (0, 2.5, 9)]
)
CASES = ISSUE + LAST_MATCH + UNSORTED + ARRAYS + SORTED


if __name__ == "__main__":
    shared.write_cases(HERE, "lookups", DATA, CASES)
