#!/usr/bin/env python3
"""Builds the form functions books: the functions report forms use beyond
the basic ones (SUBTOTAL; times and dates: TIME, DATEVALUE, TIMEVALUE, HOUR,
MINUTE, SECOND, EDATE, EOMONTH, WEEKDAY, WEEKNUM, DAYS, DAYS360, DATEDIF,
YEARFRAC, NETWORKDAYS, WORKDAY; finance: PMT, NPV, IRR, PV, FV, RATE, NPER,
SLN; statistics: LARGE, SMALL, RANK, STDEV, VAR, PERCENTILE, QUARTILE, MODE,
AVERAGEA; numbers and logic: MROUND, QUOTIENT, EXP, LN, LOG, LOG10, PI, ODD,
EVEN, ISEVEN, ISODD, FACT, SUMSQ, XOR, TYPE; texts: REPLACE, CLEAN, CODE, T)
with their argument rules, errors and edge cases, and texts that formulas
build up to the length the program allows. The reference spreadsheet reads
the book (written here as flat XML) and saves it as .ods and as .xlsx;
expected.tsv holds, one line per case, the formula, its shown result in
the .ods and the .xlsx's cached value.

The sheet: A1:A10 the numbers 3 1 4 1 5 9 2 6 5 3; B1:B5 the cash flows
-1000 300 400 500 200, B6 the text "x", B7 TRUE; C1 "x", C2 TRUE, C3 5, C4
empty, C5 10, C6 =1/0; D1:D3 the days 1 January, 25 December and 4 July
2024, D4 the text "text"; E1:E6 10 to 60, E7 =SUBTOTAL(9,E1:E6), E8 the
text "t", E9 =2*SUBTOTAL(109,E1:E2), E11 the heading "Amount" and E12:E17
1 2 4 8 16 32 under a standard filter that hides rows 13 and 15; rows 3
and 5 hidden by hand; case k's formula in G(k), shown with 15 decimals
where it yields a day. The .xlsx keeps the filter as an autoFilter over
E11:E17 with rows 13 and 15 hidden.

Run from this folder:  python3 make_form_functions.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

cell = minixlsx.flat_cell

HIDDEN_ROWS = {3, 5}
FILTERED_ROWS = {13, 15}
DATA = {
    "A": [("n", v) for v in (3, 1, 4, 1, 5, 9, 2, 6, 5, 3)],
    "B": [("n", v) for v in (-1000, 300, 400, 500, 200)] + [("s", "x"), ("b", "true")],
    "C": [("s", "x"), ("b", "true"), ("n", 5), ("e", ""), ("n", 10), ("f", "1/0")],
    "D": [("n", 45292), ("n", 45651), ("n", 45477), ("s", "text")],
    "E": [("n", 10 * k) for k in range(1, 7)] + [("f", "SUBTOTAL(9,E1:E6)"), ("s", "t"),
                                                 ("f", "2*SUBTOTAL(109,E1:E2)"), ("e", ""),
                                                 ("s", "Amount")]
         + [("n", 2 ** k) for k in range(6)],
}

SUBTOTALS = (['SUBTOTAL(%d,E1:E9)' % code for code in list(range(1, 12)) + list(range(101, 112))]
             + ['SUBTOTAL(9,E1:E3,A1:A2)', 'SUBTOTAL(0,E1:E6)', 'SUBTOTAL(12,E1:E6)',
                'SUBTOTAL(9.7,E1:E6)', 'SUBTOTAL(109.2,E1:E6)', 'SUBTOTAL(9,C1:C6)',
                'SUBTOTAL(2,C1:C5)', 'SUBTOTAL(3,C1:C5)', 'SUBTOTAL(1,E8)', 'SUBTOTAL(4,E8)',
                'SUBTOTAL(9,A1:A10)', 'SUBTOTAL(109,A1:A10)', 'SUBTOTAL(103,A1:E10)',
                'SUBTOTAL("9",E1:E6)', 'SUBTOTAL(9,E1:E6)+1', 'SUBTOTAL(7,E1)',
                'SUBTOTAL(8,E1)', 'SUBTOTAL(6,E1:E2)', 'SUBTOTAL(106,E1:E4)', 'SUBTOTAL(9,5)',
                'SUBTOTAL(2,C1:C6)', 'SUBTOTAL(3,C1:C6)',
                # Rows a filter hides are left out with every code.
                'SUBTOTAL(9,E12:E17)', 'SUBTOTAL(109,E12:E17)', 'SUBTOTAL(2,E11:E17)',
                'SUBTOTAL(3,E11:E17)', 'SUBTOTAL(103,E11:E17)', 'SUBTOTAL(1,E12:E17)',
                'SUBTOTAL(5,E12:E17)', 'SUBTOTAL(9,E1:E17)', 'SUBTOTAL(109,E1:E17)',
                'SUM(E12:E17)'])

DATES = [
    'TIME(10,30,15)', 'TIME(25,0,0)', 'TIME(0,-1,0)', 'TIME(0,0,-1)', 'TIME(1.9,0,0)',
    'TIME(12,90,0)', 'TIME("1",2,3)', 'TIME(0,0,86400)', 'TIME(-1,0,0)', 'TIME(0,0,0.5)*86400',
    'TIME(32767,0,0)', 'TIME(32768,0,0)', 'TIME("x",0,0)',
    'DATEVALUE("2024-03-15")', 'DATEVALUE("3/15/2024")', 'DATEVALUE("15-Mar-2024")',
    'DATEVALUE("x")', 'DATEVALUE(45000)', 'DATEVALUE("2024-03-15 10:30")', 'DATEVALUE("10:30")',
    'DATEVALUE(C6)', 'DATEVALUE(D4)', 'DATEVALUE("")',
    'TIMEVALUE("10:30")', 'TIMEVALUE("10:30 PM")', 'TIMEVALUE("2024-03-15 06:00")',
    'TIMEVALUE("x")', 'TIMEVALUE("25:00")', 'TIMEVALUE("10:30:45")', 'TIMEVALUE(0.5)',
    'HOUR(0.75)', 'HOUR(45292.999999)', 'MINUTE(0.5104166)', 'SECOND(0.51041666)',
    'HOUR("10:30")', 'HOUR(-0.25)', 'MINUTE(1.999999999)', 'SECOND(TIME(1,2,3))',
    'HOUR(TIME(23,59,59.6))', 'SECOND(0.9999999)', 'MINUTE("x")', 'HOUR(C2)', 'SECOND(1/86400*0.5)',
    'MINUTE(TIME(1,2,3)+1E-12)', 'HOUR(2.5)',
    'EDATE(DATE(2024,1,31),1)', 'EDATE(D1,-13)', 'EDATE(D1,1.9)', 'EDATE("x",1)',
    'EDATE(D1,-1.9)', 'EDATE("2024-03-31",-1)', 'EDATE(45292.7,0)',
    'EOMONTH(D1,0)', 'EOMONTH(DATE(2024,1,15),1)', 'EOMONTH(D1,-1)', 'EOMONTH(D1,2.7)',
    'EOMONTH(D1,-2.7)', 'EOMONTH(45292.7,0)',
    'WEEKDAY(D1)', 'WEEKDAY(D1,2)', 'WEEKDAY(D1,3)', 'WEEKDAY(D1,11)', 'WEEKDAY(D1,17)',
    'WEEKDAY(D1,4)', 'WEEKDAY(-1)', 'WEEKDAY(0)', 'WEEKDAY(D2,1)', 'WEEKDAY(D2,12)',
    'WEEKDAY(D2,16)', 'WEEKDAY(D1,1.5)', 'WEEKDAY("x")',
    'WEEKNUM(D1)', 'WEEKNUM(D1,2)', 'WEEKNUM(DATE(2024,12,31))', 'WEEKNUM(DATE(2024,12,31),21)',
    'WEEKNUM(D1,11)', 'WEEKNUM(DATE(2023,1,1),2)', 'WEEKNUM(D1,3)', 'WEEKNUM(DATE(2021,1,1),21)',
    'WEEKNUM(DATE(2026,12,31),21)', 'WEEKNUM(DATE(2023,1,7),17)', 'WEEKNUM(DATE(2023,1,1),1)',
    'WEEKNUM(D3,15)', 'WEEKNUM(DATE(2024,12,31),1)', 'WEEKNUM(DATE(2024,12,31),2)',
    'WEEKNUM(DATE(2022,1,1))', 'WEEKNUM(DATE(2024,6,15))', 'WEEKNUM(DATE(2027,1,1),2)',
    'DAYS(D2,D1)', 'DAYS(D1,D2)', 'DAYS("2024-03-01","2024-02-01")', 'DAYS(D4,D1)',
    'DAYS(D1+0.9,D1)', 'DAYS(C6,D1)',
    'DAYS360(D1,D2)', 'DAYS360(DATE(2024,1,31),DATE(2024,2,29))',
    'DAYS360(DATE(2024,2,29),DATE(2024,3,31))', 'DAYS360(DATE(2024,2,29),DATE(2024,3,31),TRUE)',
    'DAYS360(D2,D1)', 'DAYS360(DATE(2023,2,28),DATE(2023,3,31))',
    'DAYS360(DATE(2024,1,30),DATE(2024,3,31))', 'DAYS360(DATE(2024,3,31),DATE(2024,1,30),TRUE)',
    'DAYS360(DATE(2023,2,28),DATE(2024,2,29))',
    'DATEDIF(D1,D2,"d")', 'DATEDIF(D1,D2,"m")', 'DATEDIF(D1,D2,"y")', 'DATEDIF(D1,D2,"md")',
    'DATEDIF(D1,D2,"ym")', 'DATEDIF(D1,D2,"yd")', 'DATEDIF(D2,D1,"d")', 'DATEDIF(D1,D2,"x")',
    'DATEDIF(DATE(2024,1,31),DATE(2024,3,1),"md")', 'DATEDIF(DATE(2023,5,20),DATE(2024,3,10),"yd")',
    'DATEDIF(DATE(2023,5,20),DATE(2024,3,10),"MD")', 'DATEDIF(DATE(2020,2,29),DATE(2024,2,28),"y")',
    'DATEDIF(DATE(2020,2,29),DATE(2024,2,28),"yd")', 'DATEDIF(DATE(2023,1,31),DATE(2023,2,28),"m")',
    'DATEDIF(D1,D1,"d")', 'DATEDIF(DATE(2023,12,15),DATE(2024,1,10),"ym")',
    'YEARFRAC(D1,D2)', 'YEARFRAC(D1,D2,1)', 'YEARFRAC(D1,D2,2)', 'YEARFRAC(D1,D2,3)',
    'YEARFRAC(D1,D2,4)', 'YEARFRAC(D2,D1)', 'YEARFRAC(D1,D2,5)',
    'YEARFRAC(DATE(2023,2,28),DATE(2024,2,29),1)', 'YEARFRAC(DATE(2024,1,31),DATE(2024,3,31),0)',
    'YEARFRAC(DATE(2023,6,1),DATE(2025,6,1),1)', 'YEARFRAC(DATE(2023,1,1),DATE(2023,7,1),1)',
    'YEARFRAC(DATE(2024,2,29),DATE(2025,2,28),0)', 'YEARFRAC(DATE(2024,2,29),DATE(2024,3,31),4)',
    'YEARFRAC(D1,D1)', 'YEARFRAC(D1,D2,-1)', 'YEARFRAC(DATE(2021,3,1),DATE(2024,2,1),1)',
    'NETWORKDAYS(D1,D2)', 'NETWORKDAYS(D1,D2,D1:D3)', 'NETWORKDAYS(D2,D1)', 'NETWORKDAYS(D1,D1)',
    'NETWORKDAYS(DATE(2024,1,6),DATE(2024,1,7))', 'NETWORKDAYS(D1,D2,D4)',
    'NETWORKDAYS(D2,D1,D1:D3)', 'NETWORKDAYS(D1+0.5,D2)', 'NETWORKDAYS(D1,D2,C4)',
    'WORKDAY(D1,10)', 'WORKDAY(D1,-10)', 'WORKDAY(D1,0)', 'WORKDAY(DATE(2024,1,6),0)',
    'WORKDAY(D1,5,D1:D3)', 'WORKDAY(D2,1,D2)', 'WORKDAY(D1,2.7)', 'WORKDAY(D1,-2.7)',
    'WORKDAY(DATE(2024,1,6),1)', 'WORKDAY(DATE(2024,1,6),-1)', 'WORKDAY(D1,260,D1:D3)',
    'WORKDAY(D1,1,D4)', 'WORKDAY(DATE(2024,1,6),5)', 'WORKDAY(DATE(2024,1,6),6)',
    'WORKDAY(DATE(2024,1,7),-5)', 'WORKDAY(D1,40,D1:D3)', 'WORKDAY(D2,-250,D1:D3)',
]


FINANCE = [
    'PMT(0.05/12,360,200000)', 'PMT(0,12,1200)', 'PMT(0.05/12,360,200000,0,1)',
    'PMT(0.05/12,360,200000,10000)', 'PMT(0.05,0,100)', 'PMT(-0.05,10,100)', 'PMT(0.05,10,100,0,2)',
    'PMT(0.05,10,100,0,-1)', 'PMT("x",10,100)', 'PMT(0,0,100)', 'PMT(-1,10,100)',
    'NPV(0.1,B1:B5)', 'NPV(0.1,300,400,500)', 'NPV(-1,100)', 'NPV(0.1,B1:B7)', 'NPV(0.1,"100",TRUE)',
    'NPV(0.1,C1:C6)', 'NPV(0.1,"x")', 'NPV(0,B1:B5)', 'NPV(0.1,C4)',
    'IRR(B1:B5)', 'IRR(B1:B5,0.5)', 'IRR(A1:A3)', 'IRR(B1:B7)', 'IRR(B1:B2)', 'IRR(C1:C6)',
    'IRR(B1:B5,-0.99)', 'IRR(B1:B3)',
    'PV(0.05/12,60,-500)', 'PV(0,10,-100)', 'PV(0.05,10,-100,1000,1)', 'PV(0.08,5,0,-1000)',
    'PV(0.05,10,-100,0,2)', 'PV(-1,10,100)',
    'FV(0.06/12,120,-200)', 'FV(0,10,-100,-1000)', 'FV(0.05,10,-100,0,1)', 'FV(0.05,10,-100,0,2)',
    'FV(0.05,10.5,-100)', 'FV(-1,10,100)',
    'RATE(60,-500,25000)', 'ROUND(RATE(10,-100,1000,0,0,0.1),8)', 'RATE(12,-100,1000)', 'RATE(10,100,1000)',
    'ROUND(RATE(360,-1073.64,200000),12)', 'RATE(10,0,-100,200)', 'ROUND(RATE(10,-100,1000,0,1),8)', 'RATE(0,-100,1000)',
    'RATE(10,-200,1000,0,0,-0.5)', 'RATE(5,-10,100)',
    'NPER(0.05/12,-500,25000)', 'NPER(0,-100,1000)', 'NPER(0.05,-100,1000,0,1)', 'NPER(0.05,100,1000)',
    'NPER(0,0,1000)', 'NPER(0.05,-100,1000,-100)', 'NPER(-0.05,-100,1000)', 'NPER(0.1,-50,1000)',
    'SLN(10000,1000,5)', 'SLN(10000,1000,0)', 'SLN(1000,100,-3)', 'SLN("x",1,1)',
]

STATISTICS = [
    'LARGE(A1:A10,1)', 'LARGE(A1:A10,3)', 'LARGE(A1:A10,11)', 'LARGE(A1:A10,0)', 'LARGE(A1:A10,2.5)',
    'SMALL(A1:A10,1)', 'SMALL(A1:A10,10)', 'SMALL(C1:C5,1)', 'LARGE(C1:C6,1)', 'LARGE(5,1)',
    'SMALL(A1:A10,2.1)', 'SMALL(C4,1)', 'LARGE(B1:B7,7)', 'LARGE(A1:A10,"2")', 'SMALL(A1:A10,-1)',
    'RANK(5,A1:A10)', 'RANK(5,A1:A10,1)', 'RANK(7,A1:A10)', 'RANK(1,A1:A10)', 'RANK(A1,A1:A10,0)',
    'RANK(9,A1:A10,5)', 'RANK("5",A1:A10)', 'RANK(5,C1:C5)', 'RANK(C6,A1:A10)', 'RANK(5,5)',
    'RANK(TRUE,C1:C5)', 'RANK(3,A1:A10,1)',
    'STDEV(A1:A10)', 'STDEV(5)', 'STDEV(A1:A10,C1:C5)', 'STDEV(1,2,"3")', 'STDEV(1,"x")',
    'STDEV(C1:C6)', 'STDEV(1,TRUE)', 'VAR(A1:A10)', 'VAR(1,TRUE)', 'VAR(C1:C6)', 'VAR(C1:C5)',
    'VAR(7)', 'VAR(1E+15+1,1E+15+2,1E+15+3)',
    'PERCENTILE(A1:A10,0.25)', 'PERCENTILE(A1:A10,0)', 'PERCENTILE(A1:A10,1)',
    'PERCENTILE(A1:A10,1.1)', 'PERCENTILE(A1:A10,0.33)', 'PERCENTILE(C1:C5,0.5)',
    'PERCENTILE(C4,0.5)', 'PERCENTILE(7,0.5)', 'PERCENTILE(A1:A10,-0.1)',
    'QUARTILE(A1:A10,0)', 'QUARTILE(A1:A10,1)', 'QUARTILE(A1:A10,2)', 'QUARTILE(A1:A10,3)',
    'QUARTILE(A1:A10,4)', 'QUARTILE(A1:A10,5)', 'QUARTILE(A1:A10,1.9)', 'QUARTILE(A1:A10,-1)',
    'MODE(A1:A10)', 'MODE(1,2,3)', 'MODE(C1:C5)', 'MODE(2,1,1,2)', 'MODE(C1:C6)', 'MODE(B1:B7)',
    'MODE(A1:A10,9,9)', 'MODE("1",1)',
    'AVERAGEA(C1:C5)', 'AVERAGEA(A1:A3,"x")', 'AVERAGEA(TRUE,1)', 'AVERAGEA(C1:C6)',
    'AVERAGEA(D4)', 'AVERAGEA(F1:F3)', 'AVERAGEA(B1:B7)', 'AVERAGEA("2",4)', 'AVERAGEA(E1:E9)',
]

NUMBERS = [
    'MROUND(10,3)', 'MROUND(-10,-3)', 'MROUND(10,-3)', 'MROUND(1.3,0.2)', 'MROUND(5,0)',
    'MROUND(2.5,1)', 'MROUND(-2.5,-1)', 'MROUND(0.35,0.1)', 'MROUND(-10,3)', 'MROUND(6.05,0.1)',
    'QUOTIENT(10,3)', 'QUOTIENT(-10,3)', 'QUOTIENT(10,0)', 'QUOTIENT(5.9,1.1)', 'QUOTIENT(-7,-2)',
    'QUOTIENT(1,3)*3', 'QUOTIENT(0.3,0.1)',
    'EXP(1)', 'EXP(710)', 'EXP(-800)', 'LN(EXP(2))', 'LN(0)', 'LN(-1)', 'LOG(100)', 'LOG(8,2)',
    'LOG(10,1)', 'LOG(-1)', 'LOG(10,0)', 'LOG(10,-2)', 'LOG(1000,10)', 'LOG10(1000)', 'LOG10(0)',
    'LOG10(1E-300)', 'LN("x")', 'LOG(0.5,0.25)',
    'PI()', 'PI()*2',
    'ODD(1.5)', 'ODD(2)', 'ODD(-1.5)', 'ODD(0)', 'ODD(1)', 'ODD(-2)', 'ODD(3.0000000000001)',
    'EVEN(1.5)', 'EVEN(-1.5)', 'EVEN(0)', 'EVEN(3)', 'EVEN(2)', 'EVEN(-0.1)', 'EVEN(1E-20)',
    'ISEVEN(2)', 'ISEVEN(2.9)', 'ISEVEN(-3)', 'ISODD(3)', 'ISODD("4")', 'ISEVEN(C1)', 'ISEVEN(F1)',
    'ISODD(TRUE)', 'ISODD(-2.5)', 'ISEVEN(C6)', 'ISODD(F1)',
    'FACT(5)', 'FACT(0)', 'FACT(-1)', 'FACT(5.9)', 'FACT(170)', 'FACT(171)', 'FACT(20)', 'FACT(-0.5)',
    'SUMSQ(A1:A3)', 'SUMSQ(3,4)', 'SUMSQ(C1:C5)', 'SUMSQ("3")', 'SUMSQ(C1:C6)', 'SUMSQ("x")',
    'SUMSQ(TRUE,2)', 'SUMSQ(F1:F3)', 'SUMSQ(B1:B7)',
    'XOR(TRUE,FALSE)', 'XOR(TRUE,TRUE)', 'XOR(A1:A3)', 'XOR(C1:C5)', 'XOR("x")', 'XOR(0)',
    'XOR(F1:F3)', 'XOR(C1:C6)', 'XOR(1,1,1)', 'XOR(D4)', 'XOR("TRUE")',
    'TYPE(1)', 'TYPE("a")', 'TYPE(TRUE)', 'TYPE(1/0)', 'TYPE(A1:A3)', 'TYPE(F1)', 'TYPE(C1)',
    'TYPE(C2)', 'TYPE(C6)', 'TYPE(A1)', 'TYPE(NA())', 'TYPE(TRUE())', 'TYPE(1=1)', 'TYPE(ISEVEN(2))',
]

TEXTS = [
    'REPLACE("abcdef",2,3,"X")', 'REPLACE("abc",5,1,"X")', 'REPLACE("abc",0,1,"X")',
    'REPLACE("abc",2,-1,"X")', 'REPLACE("abc",1,0,"X")', 'REPLACE(12345,2,2,"-")',
    'REPLACE("abc",2,10,"")', 'REPLACE("abc",4,0,"d")', 'REPLACE("abc",1.9,1,"X")',
    'REPLACE(C6,1,1,"X")', 'REPLACE("abc",1,1,TRUE)',
    'CLEAN("a"&CHAR(7)&"b")', 'CLEAN(CHAR(10)&"x"&CHAR(31))', 'CLEAN(5)', 'CLEAN(" a ")',
    'CLEAN(CHAR(127)&"z")', 'LEN(CLEAN(CHAR(160)))', 'CLEAN(C2)',
    'CODE("A")', 'CODE("abc")', 'CODE("")', 'CODE(1)', 'CODE(C2)', 'CODE(" ")',
    'CODE(C4)', 'CODE(C6)', 'CODE("é")', 'CODE("€")', 'CODE("ÿ")', 'CODE(CHAR(233))',
    'CHAR(128)', 'CHAR(160)', 'CHAR(255)', 'LEN(CHAR(200))', 'CODE(CHAR(127))',
    'T("abc")', 'T(5)', 'T(TRUE)', 'T(C1)', 'T(A1)', 'T(C6)', 'T(C4)', 'T(A1:A3)', 'T(C1:C3)',
]

# Texts that formulas build, up to the length the program allows.
BOUNDS = [
    'LEN(REPT("a",32767)&"")', 'LEN(REPT("ab",16000)&REPT("c",767))',
    'LEN(CONCATENATE(REPT("a",16000),REPT("b",16767)))', 'LEN(SUBSTITUTE(REPT("a",16000),"a","bb"))',
    'LEN(REPLACE(REPT("a",32766),1,0,"b"))', 'LEN(TEXT(REPT("a",16000),"@@"))',
    'LEN(CONCAT(REPT("a",16000),REPT("b",16000)))', 'LEN(TEXTJOIN(",",1,REPT("a",16000),"b"))',
    'LEN(REPT("a",32767))',
]

CASES = SUBTOTALS + DATES + FINANCE + STATISTICS + NUMBERS + TEXTS + BOUNDS
# Cases the reference spreadsheet would show as days, times, amounts or
# percentages: shown as plain numbers.
NUMBERED = set(FINANCE) | {c for c in DATES if c.split("(")[0] in (
    "TIME", "DATEVALUE", "TIMEVALUE", "EDATE", "EOMONTH", "WORKDAY")}

STYLES = (
    '<number:number-style style:name="N1"><number:number number:decimal-places="15"'
    ' number:min-decimal-places="0" number:min-integer-digits="1"/></number:number-style>'
    '<number:boolean-style style:name="N2"><number:boolean/></number:boolean-style>'
    '<style:style style:name="plain" style:family="table-cell" style:data-style-name="N1"/>'
    '<style:style style:name="truth" style:family="table-cell" style:data-style-name="N2"/>'
    '<style:style style:name="hidden" style:family="table-row">'
    '<style:table-row-properties style:row-height="0.45cm"/></style:style>')


def row(k):
    cells = ""
    for column in "ABCDE":
        data = DATA[column]
        cells += cell(*data[k]) if k < len(data) else cell("e", "")
    cells += cell("e", "")
    cells += cell("f", CASES[k], "plain" if CASES[k] in NUMBERED else None, ("CONCAT", "TEXTJOIN"))
    hidden = (' table:visibility="collapse"' if k + 1 in HIDDEN_ROWS
              else ' table:visibility="filter"' if k + 1 in FILTERED_ROWS else "")
    return '<table:table-row table:style-name="hidden"%s>%s</table:table-row>' % (hidden, cells)


# The standard filter over E11:E17 that hides 2 and 8.
FILTER = ('<table:database-ranges><table:database-range table:name="__Anonymous_Sheet_DB__0"'
          ' table:target-range-address="Functions.E11:Functions.E17"'
          ' table:display-filter-buttons="true"><table:filter><table:filter-and>'
          '<table:filter-condition table:field-number="0" table:value="2" table:operator="!="/>'
          '<table:filter-condition table:field-number="0" table:value="8" table:operator="!="/>'
          '</table:filter-and></table:filter></table:database-range></table:database-ranges>')


def flat_document(settings):
    document = minixlsx.flat_spreadsheet(STYLES, settings, "Functions",
                                         "".join(row(k) for k in range(len(CASES))))
    return document.replace("</table:table></office:spreadsheet>",
                            "</table:table>%s</office:spreadsheet>" % FILTER)


def main():
    minixlsx.write_recomputed_books(
        HERE, "formfunctions",
        {"ods": 'table:use-regular-expressions="false" table:use-wildcards="true"'},
        flat_document, "G", "ods", CASES)


if __name__ == "__main__":
    main()
