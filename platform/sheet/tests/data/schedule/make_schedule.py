#!/usr/bin/env python3
"""Builds the schedule books: the functions of a lease or loan schedule
(IPMT and PPMT) with their argument rules; functions of single values
over arrays inside SUMPRODUCT (LARGE, SMALL and RANK of a range at each
place of an array, SUBTOTAL over the references OFFSET gives at each
place, and the functions of one number); array constants in each
format's syntax; times in texts with fractions of a second; YEARFRAC on
the 30/360 basis around the end of February; TEXT with nine decimals of
a second; and which error a sum gives over a column that holds several.
The reference spreadsheet reads the book (written here as flat XML) and
saves it as .ods and as .xlsx; expected.tsv holds, one line per case,
the formula, its shown result in the .ods and the .xlsx's cached value.

The sheet: A1:A5 the numbers 3 1 4 1 5; B2:B13 the figures 10 to 120,
except B7 =1/0 and B9 =NA(); C1 =1/0, C2 =NA(), C3 =2, C4 5; D1 =NA(),
D2 4, D3 =1/0; E1 =1/0, E2 =1+1, E3 =NA(); F1:F3 the texts a, bc, d;
case k's formula in H(k), shown with 15 decimals where it yields a day
or an amount.

Run from this folder:  python3 make_schedule.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

cell = minixlsx.flat_cell

FIGURES = [("n", 10 * k) for k in range(1, 13)]
FIGURES[5] = ("f", "1/0")
FIGURES[7] = ("f", "NA()")
DATA = {
    "A": [("n", v) for v in (3, 1, 4, 1, 5)],
    "B": [("e", "")] + FIGURES,
    "C": [("f", "1/0"), ("f", "NA()"), ("f", "2"), ("n", 5)],
    "D": [("f", "NA()"), ("n", 4), ("f", "1/0")],
    "E": [("f", "1/0"), ("f", "1+1"), ("f", "NA()")],
    "F": [("s", "a"), ("s", "bc"), ("s", "d")],
}

SCHEDULE = [
    'IPMT(0.05/12,1,60,20000)', 'IPMT(0.05/12,60,60,20000)', 'IPMT(0.05/12,30,60,20000)',
    'IPMT(0.05/12,1,60,20000,0,1)', 'IPMT(0.05/12,2,60,20000,0,1)', 'IPMT(0.05/12,0,60,20000)',
    'IPMT(0.05/12,61,60,20000)', 'IPMT(0,5,12,1200)', 'IPMT(0.05,3,10,1000,500)',
    'IPMT(0.05,3,10,1000,500,1)', 'IPMT(0.05/12,1.5,60,20000)', 'IPMT("x",1,60,20000)',
    'IPMT(0.05,1,10,1000,0,2)', 'IPMT(0.05,3,10)', 'IPMT(-0.05,3,10,1000)',
    'IPMT(0.05,3,10,-1000)', 'IPMT(0.05,2.5,10,1000,0,1)', 'IPMT(0.05,10,10.5,1000)',
    'PPMT(0.05/12,1,60,20000)', 'PPMT(0.05/12,60,60,20000)', 'PPMT(0.05/12,30,60,20000)',
    'PPMT(0.05/12,1,60,20000,0,1)', 'PPMT(0.05/12,2,60,20000,0,1)', 'PPMT(0.05/12,0,60,20000)',
    'PPMT(0.05/12,61,60,20000)', 'PPMT(0,5,12,1200)', 'PPMT(0.05,3,10,1000,500)',
    'PPMT(0.05,3,10,1000,500,1)', 'PPMT(0.05/12,1.5,60,20000)', 'PPMT("x",1,60,20000)',
    'PPMT(0.05,3,10)', 'PPMT(0.05,1,0,1000)', 'IPMT(0.05,1,0,1000)',
    'IPMT(0.05/12,1,60,20000)+PPMT(0.05/12,1,60,20000)-PMT(0.05/12,60,20000)',
]

ARRAYS = [
    'SUMPRODUCT(LARGE(A1:A5,ROW(A1:A5)))', 'SUMPRODUCT(SMALL(A1:A5,ROW(A1:A3)))',
    'SUMPRODUCT(RANK(A1:A5,A1:A5))', 'SUMPRODUCT(RANK(A1:A5,A1:A5,1))',
    'SUMPRODUCT(WEEKDAY(A1:A5))', 'SUMPRODUCT(WEEKDAY(A1:A5,2))',
    'SUMPRODUCT(SUBTOTAL(9,OFFSET(A1,ROW(A1:A5)-1,0)))',
    'SUMPRODUCT(SUBTOTAL(4,OFFSET(A1,0,0,ROW(A1:A5))))',
    'SUMPRODUCT(--ISODD(A1:A5))', 'SUMPRODUCT(--ISEVEN(A1:A5))', 'SUMPRODUCT(FACT(A1:A5))',
    'SUMPRODUCT(CODE(F1:F3))', 'SUMPRODUCT(CODE(A1:A5))', 'SUMPRODUCT(HOUR(A1:A5/24))',
    'SUMPRODUCT(MINUTE(A1:A5/1440))', 'SUMPRODUCT(SECOND(A1:A5/86400))', 'SUMPRODUCT(LN(A1:A5))',
    'SUMPRODUCT(LOG10(A1:A5*10))', 'SUMPRODUCT(EXP(-A1:A5))', 'SUMPRODUCT(ODD(A1:A5))',
    'SUMPRODUCT(EVEN(A1:A5))', 'SUMPRODUCT(LOG(A1:A5,2))', 'SUMPRODUCT(LEN(CHAR(64+A1:A5)))',
    'SUMPRODUCT(ROW(A1:A5))', 'SUMPRODUCT(COLUMN(A1:C1))', 'SUMPRODUCT(LARGE(A1:A5,{1,2}))',
    'SUMPRODUCT(LN(A1:A5-3))', 'SUMPRODUCT(FACT(A1:A5-4))', 'SUMPRODUCT(QUOTIENT(A1:A5,2))',
    'SUMPRODUCT(MROUND(A1:A5,2))',
]

CONSTANTS = [
    'SUM({1,2,3})', 'INDEX({10,20,30},2)', 'MATCH(2,{1,2,3},0)', 'VLOOKUP(2,{1,"a";2,"b"},2,FALSE)',
    'TYPE({1,2})', 'SUM({1;2;3})', 'INDEX({1,2;3,4},2,1)', 'INDEX({1,2;3,4},1,2)',
    'INDEX({10;20;30},3)', 'COUNT({1,"a",TRUE})', 'COUNTA({1,"a",TRUE})', 'AVERAGE({1,2,3,4})',
    'MAX({1,5,3})', 'MIN({4,-2.5E+2,3})', 'MATCH("b",{"a","b"},0)', 'MATCH(2.5,{1,2,3})',
    'HLOOKUP(2,{1,2;"x","y"},2,FALSE)', 'VLOOKUP(3,{1,"a";2,"b"},2,TRUE)',
    'VLOOKUP(5,{1,"a";2,"b"},2,FALSE)', 'INDEX({"a""b","c"},1)',
    'SUMPRODUCT({1,2,3},{4,5,6})', 'SUMPRODUCT({1,2,3}*A1:C1)', 'SUMPRODUCT(A1:A3*{1;2;3})',
    'SUM({1,2}*{3,4})', '{1,2,3}', '{7;8}+1', 'ROWS({1,2;3,4;5,6})', 'COLUMNS({1,2;3,4;5,6})',
    'INDEX({10,20,30},5)', 'SUM({TRUE,1})', 'PRODUCT({2,3,4})', 'SUM(A1:A5,{10,20})',
    'CHOOSE(2,{1,2},{3,4})', 'MEDIAN({5,1,3})', 'LARGE({5,1,3},1)', 'SMALL({5,1,3},3)',
    'SUMPRODUCT(({1,2,3}>1)*{10,20,30})',
]

TIMES = [
    'SECOND("10:20:30.5")', 'MINUTE("10:20:30.5")', 'HOUR("10:20:30.5")',
    'TIMEVALUE("10:20:30.5")', 'VALUE("10:20:30.5")', 'TIMEVALUE("8:30:15.25 AM")',
    'TIMEVALUE("8:30:15.25 PM")', 'SECOND("10:20:30.4")', 'SECOND("10:20:59.5")',
    'TIMEVALUE("10:20:30.123456")', 'TIMEVALUE("0:0:0.5")*86400', '"10:20:30.5"*86400',
    'TIMEVALUE("10:20:30.")', 'TIMEVALUE("10:20.5")', 'TIMEVALUE("10:20:30.5.5")',
    'TIMEVALUE("2024-03-15 10:20:30.5")', 'VALUE("3/15/2024 10:20:30.75")',
    'TIMEVALUE("25:20:30.5")', 'TIMEVALUE("10:20:30.5 XM")',
    'SECOND("0:0:59.9999")', 'TIMEVALUE("10:20:.5")',
]

YEARFRACS = [
    'YEARFRAC(DATE(2020,2,29),DATE(2020,3,31),0)', 'YEARFRAC(DATE(2020,3,31),DATE(2020,2,29),0)',
    'YEARFRAC(DATE(2021,2,28),DATE(2021,3,31),0)', 'YEARFRAC(DATE(2021,3,31),DATE(2021,2,28),0)',
    'YEARFRAC(DATE(2020,2,29),DATE(2021,2,28),0)', 'YEARFRAC(DATE(2020,1,31),DATE(2020,2,29),0)',
    'YEARFRAC(DATE(2021,1,31),DATE(2021,2,28),0)', 'YEARFRAC(DATE(2020,2,28),DATE(2020,3,31),0)',
    'YEARFRAC(DATE(2020,3,31),DATE(2020,4,30),0)', 'YEARFRAC(DATE(2021,2,28),DATE(2022,2,28),0)',
    'YEARFRAC(DATE(2020,2,29),DATE(2020,3,30),0)', 'YEARFRAC(DATE(2020,1,30),DATE(2020,3,31),0)',
    'YEARFRAC(DATE(2019,2,28),DATE(2020,2,29),0)', 'YEARFRAC(DATE(2020,2,29),DATE(2024,2,29),0)',
    'YEARFRAC(DATE(2021,2,28),DATE(2021,3,30),0)', 'YEARFRAC(DATE(2020,5,31),DATE(2020,2,29),0)',
]

TEXTS = [
    'TEXT(0.5+1/86400/3,"hh:mm:ss.000000000")', 'TEXT(0.5+1/86400/3,"hh:mm:ss.000")',
    'TEXT(1/3,"hh:mm:ss.000000")', 'TEXT(0.75+0.123456789/86400,"hh:mm:ss.000000000")',
    'TEXT(0.5+1/86400/3,"hh:mm:ss.0000000")', 'TEXT(2/3,"[hh]:mm:ss.00000000")',
    'TEXT(0.5+0.987654321/86400,"mm:ss.000000000")',
]

ERRORS = [
    'SUM(B2:B13)', 'SUM(C1:C4)', 'SUM(D1:D3)', 'SUM(E1:E3)', 'SUM(D1:E3)', 'SUM(C1:D4)',
    'SUM(E1:E3,D1:D3)', 'SUM(B1:B13,1)', 'AVERAGE(B2:B13)', 'SUBTOTAL(9,B2:B13)',
    'SUBTOTAL(109,B2:B13)', 'MAX(B2:B13)', 'MIN(D1:D3)', 'PRODUCT(B2:B13)', 'SUM(B9:B13)',
    'SUM(B2:B8)', 'SUMSQ(D1:D3)', 'COUNT(B2:B13)', 'SUM(B2:D13)', 'AVERAGE(D1:D3)',
]

CASES = SCHEDULE + ARRAYS + CONSTANTS + TIMES + YEARFRACS + TEXTS + ERRORS
# Cases the reference spreadsheet would show as amounts, days or times:
# shown as plain numbers.
NUMBERED = set(SCHEDULE) | {c for c in TIMES if c.startswith(("TIMEVALUE", "VALUE"))}

STYLES = (
    '<number:number-style style:name="N1"><number:number number:decimal-places="15"'
    ' number:min-decimal-places="0" number:min-integer-digits="1"/></number:number-style>'
    '<number:boolean-style style:name="N2"><number:boolean/></number:boolean-style>'
    '<style:style style:name="plain" style:family="table-cell" style:data-style-name="N1"/>'
    '<style:style style:name="truth" style:family="table-cell" style:data-style-name="N2"/>')

COLUMNS = "ABCDEF"


def row(k):
    cells = ""
    for column in COLUMNS:
        data = DATA[column]
        cells += cell(*data[k]) if k < len(data) else cell("e", "")
    cells += cell("e", "")
    cells += cell("f", CASES[k], "plain" if CASES[k] in NUMBERED else None)
    return "<table:table-row>%s</table:table-row>" % cells


def flat_document(settings):
    return minixlsx.flat_spreadsheet(STYLES, settings, "Schedule",
                                     "".join(row(k) for k in range(len(CASES))))


def main():
    minixlsx.write_recomputed_books(
        HERE, "schedule",
        {"ods": 'table:use-regular-expressions="false" table:use-wildcards="true"'},
        flat_document, "H", "ods", CASES)


if __name__ == "__main__":
    main()
