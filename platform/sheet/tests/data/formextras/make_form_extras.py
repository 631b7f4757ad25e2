#!/usr/bin/env python3
"""Builds the form extras books: RANK.AVG of an empty cell, which error the
conditional functions, MEDIAN, SUBTOTAL and their kin give of several, and
the functions a finance form may use beyond the others (depreciation,
rates, fractional prices, database functions, sums of squares of pairs,
GCD, LCM, COMBIN, PERMUT, the inverse trigonometric functions, CONVERT,
ROMAN, ARABIC, BASE, DECIMAL and the base conversions, NUMBERVALUE,
UNICHAR, HYPERLINK and CELL("format")) with their argument rules, errors,
empty cells, texts and numbers out of range, at a cell and at each place
of an array. The reference spreadsheet reads the book (written here as
flat XML) and saves it as .ods and as .xlsx; expected.tsv holds, one line
per case, the formula, its shown result in the .ods and the cached value
of the .xlsx once the reference spreadsheet has opened it and computed it
again.

The sheet: A1:A9 30, 0, 10, (empty), 20, 0, 10, (empty), "x"; B1:B4 1,
=1/0, 3, =NA() and C1:C4 =NA(), 2, ="x"+1, 4; D1:D8 the funds A B B A B C
B A and E1:E8 their amounts 100, =1/0, 50, =NA(), =NA(), 7, 25,
=SQRT(-1); F1:F23 numbers in formats (currency, percent, date, fixed,
thousands, scientific, red negatives, parentheses, time, text, general,
dates and times) and values of every kind; case k's formula in G(k), shown with 15
decimals (one in braces is an array formula); H1:K7 a database (Fund,
Year, Amount, Other: Other holds errors) and L1:N6 criteria for it.

Run from this folder:  python3 make_form_extras.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "rangeends"))
import make_range_ends as shared  # noqa: E402

minixlsx = shared.minixlsx
shared.LONG_NAMES = shared.LONG_NAMES + ("RANK.EQ", "RANK.AVG", "MAXIFS", "MINIFS")

FORMATS = (
    '<number:currency-style style:name="N3P0" style:volatile="true">'
    '<number:currency-symbol>$</number:currency-symbol><number:number number:decimal-places="2"'
    ' number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>'
    '</number:currency-style><number:currency-style style:name="N3"><number:text>-</number:text>'
    '<number:currency-symbol>$</number:currency-symbol><number:number number:decimal-places="2"'
    ' number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>'
    '<style:map style:condition="value()&gt;=0" style:apply-style-name="N3P0"/>'
    '</number:currency-style>'
    '<number:percentage-style style:name="N4"><number:number number:decimal-places="1"'
    ' number:min-decimal-places="1" number:min-integer-digits="1"/><number:text>%</number:text>'
    '</number:percentage-style>'
    '<number:date-style style:name="N5"><number:month/><number:text>/</number:text><number:day/>'
    '<number:text>/</number:text><number:year/></number:date-style>'
    '<number:number-style style:name="N6"><number:number number:decimal-places="0"'
    ' number:min-decimal-places="0" number:min-integer-digits="1"/></number:number-style>'
    '<number:number-style style:name="N7"><number:number number:decimal-places="2"'
    ' number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>'
    '</number:number-style>'
    '<number:number-style style:name="N8"><number:scientific-number number:decimal-places="2"'
    ' number:min-decimal-places="2" number:min-integer-digits="1" number:min-exponent-digits="2"/>'
    '</number:number-style>'
    '<number:number-style style:name="N9P0" style:volatile="true"><number:number'
    ' number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/>'
    '</number:number-style><number:number-style style:name="N9">'
    '<style:text-properties fo:color="#ff0000"/><number:text>-</number:text><number:number'
    ' number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/>'
    '<style:map style:condition="value()&gt;=0" style:apply-style-name="N9P0"/>'
    '</number:number-style>'
    '<number:number-style style:name="N10P0" style:volatile="true"><number:number'
    ' number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"'
    ' number:grouping="true"/></number:number-style><number:number-style style:name="N10">'
    '<number:text>(</number:text><number:number number:decimal-places="2"'
    ' number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>'
    '<number:text>)</number:text>'
    '<style:map style:condition="value()&gt;=0" style:apply-style-name="N10P0"/>'
    '</number:number-style>'
    '<number:time-style style:name="N11"><number:hours number:style="long"/><number:text>:</number:text>'
    '<number:minutes number:style="long"/></number:time-style>'
    '<number:text-style style:name="N12"><number:text-content/></number:text-style>'
    '<number:percentage-style style:name="N13"><number:number number:decimal-places="0"'
    ' number:min-decimal-places="0" number:min-integer-digits="1"/><number:text>%</number:text>'
    '</number:percentage-style>'
    '<number:date-style style:name="N14"><number:month number:style="long" number:textual="true"/>'
    '<number:text> </number:text><number:day/><number:text>, </number:text>'
    '<number:year number:style="long"/></number:date-style>'
    '<number:date-style style:name="N15"><number:day/><number:text>-</number:text>'
    '<number:month number:textual="true"/></number:date-style>'
    '<number:date-style style:name="N16"><number:month number:textual="true"/>'
    '<number:text>-</number:text><number:year/></number:date-style>'
    '<number:date-style style:name="N17"><number:month/><number:text>/</number:text><number:day/>'
    '<number:text>/</number:text><number:year/><number:text> </number:text><number:hours/>'
    '<number:text>:</number:text><number:minutes number:style="long"/></number:date-style>'
    '<number:time-style style:name="N18"><number:hours/><number:text>:</number:text>'
    '<number:minutes number:style="long"/><number:text>:</number:text>'
    '<number:seconds number:style="long"/><number:text> </number:text><number:am-pm/>'
    '</number:time-style>'
    '<number:time-style style:name="N19"><number:hours/><number:text>:</number:text>'
    '<number:minutes number:style="long"/><number:text> </number:text><number:am-pm/>'
    '</number:time-style>'
    '<number:time-style style:name="N20"><number:hours number:style="long"/>'
    '<number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text>'
    '<number:seconds number:style="long"/></number:time-style>')
STYLE_NAMES = {"cur": "N3", "pct": "N4", "date": "N5", "fixed": "N6", "thou": "N7", "sci": "N8",
               "red": "N9", "paren": "N10", "time": "N11", "text": "N12", "pct0": "N13",
               "longdate": "N14", "daymonth": "N15", "monthyear": "N16", "datetime": "N17",
               "ampmseconds": "N18", "ampm": "N19", "seconds": "N20"}
STYLES = shared.books.STYLES + FORMATS + "".join(
    '<style:style style:name="%s" style:family="table-cell" style:data-style-name="%s"/>'
    % (name, data) for name, data in STYLE_NAMES.items())

DATA = {
    "A": [("n", 30), ("n", 0), ("n", 10), ("e", ""), ("n", 20), ("n", 0), ("n", 10), ("e", ""),
          ("s", "x")],
    "B": [("n", 1), ("f", "1/0"), ("n", 3), ("f", "NA()")],
    "C": [("f", "NA()"), ("n", 2), ("f", '"x"+1'), ("n", 4)],
    "D": [("s", "Fund " + f) for f in "ABBABCBA"],
    "E": [("n", 100), ("f", "1/0"), ("n", 50), ("f", "NA()"), ("f", "NA()"), ("n", 7), ("n", 25),
          ("f", "SQRT(-1)")],
    # (kind, value, style)
    "F": [("n", 1234.5, "cur"), ("n", 0.125, "pct"), ("n", 45700, "date"), ("n", 7, "fixed"),
          ("n", 1234.5, "thou"), ("n", 12345, "sci"), ("n", -3, "red"), ("n", -4, "paren"),
          ("n", 0.5, "time"), ("s", "12", "text"), ("n", 2.5, None), ("e", "", None),
          ("n", 0.25, "pct0"), ("s", "FF", None), ("b", "true", None), ("f", "1/0", None),
          ("n", 45700, "longdate"), ("n", 45700, "daymonth"), ("n", 45700, "monthyear"),
          ("n", 45700.5, "datetime"), ("n", 0.5, "ampmseconds"), ("n", 0.5, "ampm"),
          ("n", 0.5, "seconds")],
    "H": [("s", "Fund"), ("s", "A"), ("s", "B"), ("s", "A"), ("s", "B"), ("s", "C"), ("s", "A")],
    "I": [("s", "Year")] + [("n", y) for y in (2023, 2023, 2024, 2024, 2024, 2025)],
    "J": [("s", "Amount"), ("n", 100), ("n", 250), ("n", 300), ("n", 50), ("s", "x"), ("n", 75)],
    "K": [("s", "Other"), ("n", 1), ("f", "1/0"), ("n", 3), ("f", "NA()"), ("n", 5), ("n", 6)],
    "L": [("s", "Fund"), ("s", "A"), ("e", ""), ("s", "Fund"), ("s", "A"), ("s", "B")],
    "M": [("s", "Fund"), ("s", "B"), ("e", ""), ("s", "Year"), ("s", ">2023"), ("e", "")],
    "N": [("s", "Year"), ("s", ">2023"), ("e", ""), ("s", "Amount"), ("s", "<100"), ("e", "")],
}

RANKS = [
    "RANK.AVG(A4,A1:A7)", "RANK.AVG(A4,A1:A7,1)", "RANK(A4,A1:A7)", "RANK.EQ(A4,A1:A7,1)",
    "RANK.AVG(A8,A1:A7)", "RANK.AVG(A9,A1:A7)", "RANK.AVG(A4,A1:A3)", "RANK.AVG(A4,B1:B1)",
    "RANK.AVG(,A1:A7)", "RANK.AVG(\"\",A1:A7)", "RANK.AVG(A4,A1:A7,A4)",
    "{=SUM(RANK.AVG(A1:A7,A1:A7))}", "SUMPRODUCT(RANK.AVG(A1:A7,A1:A7))",
    "{=INDEX(RANK.AVG(A1:A7,A1:A7),4)}", "{=INDEX(RANK.AVG(A1:A7,A1:A7,1),4)}",
    "{=INDEX(RANK.EQ(A1:A7,A1:A7),4)}",
]
CONDITIONAL = [
    'SUMIF(D1:D8,"Fund B",E1:E8)', 'SUMIFS(E1:E8,D1:D8,"Fund B")', 'MAXIFS(E1:E8,D1:D8,"Fund B")',
    'MINIFS(E1:E8,D1:D8,"Fund B")', 'AVERAGEIF(D1:D8,"Fund B",E1:E8)',
    'AVERAGEIFS(E1:E8,D1:D8,"Fund B")', 'SUMIF(D1:D8,"Fund A",E1:E8)', 'SUMIF(E1:E8,">0")',
    'SUMIF(B1:C4,"<>0")', 'SUMIF(D1:D4,"<>",B1:C4)', 'SUMIFS(B1:C4,D1:E4,"<>z")',
    'AVERAGEIF(B1:C4,"<>0")', 'MAXIFS(B1:C4,D1:E4,"<>z")', 'MINIFS(B1:C4,D1:E4,"<>z")',
    'SUMIF(B1:F4,"<>0")', 'SUMIFS(B1:B4,D1:D4,"<>",E1:E4,"<>")', 'COUNTIF(E1:E8,"Fund B")',
    'COUNTIFS(D1:D8,"Fund B",E1:E8,"<>")', 'SUMIF(D1:D8,"Fund C",E1:E8)',
    'SUMPRODUCT((D1:D8="Fund B")*E1:E8)',
]
# Which error of several arguments: B2 #DIV/0!, C1 #N/A, C3 #VALUE!.
ORDERS = ["ERROR.TYPE(%s(%s))" % (f, a) for f in (
    "MEDIAN", "STDEV", "VAR", "DEVSQ", "AVEDEV", "GEOMEAN", "HARMEAN", "AND", "OR", "XOR", "MAXA",
    "MINA", "AVERAGEA", "STDEVA", "VARPA", "MODE", "AVERAGE", "PRODUCT")
          for a in ("B1:B4,C1:C4", "C1:C4,B1:B4", "B2,C1", "C1,B1:B4", "B2,C1:C4")] + [
    "ERROR.TYPE(%s%s))" % (f, a) for f in (
        "SUBTOTAL(1,", "SUBTOTAL(101,", "SUBTOTAL(9,", "SUBTOTAL(109,", "SUBTOTAL(4,",
        "SUBTOTAL(7,", "SUBTOTAL(10,", "AGGREGATE(1,4,", "AGGREGATE(7,4,", "AGGREGATE(12,4,",
        "NPV(0.1,")
    for a in ("B1:B4,C1:C4", "C1:C4,B1:B4", "B2,C1", "C1,B1:B4", "B2,C1:C4")] + [
    "ERROR.TYPE(STDEV(B1:B4,NA()))", "ERROR.TYPE(STDEV(C1,1/0))", 'STDEV("x",C1)',
    'STDEV(C1,"x")', 'MEDIAN("x",C1)', 'MEDIAN(C1,"x")', 'MEDIAN(B1:B4,"x")', 'MEDIAN("3",1)',
    'AND("x",C1)', 'AND(C1,"x")', 'AVEDEV(C1,"x")', 'NPV(0.1,"x",C1)', 'NPV(0.1,C1,"x")',
    "MEDIAN(B1:C4,F16)", "{=ERROR.TYPE(STDEV(B1:B4*1,C1:C4*1))}",
    "{=ERROR.TYPE(MEDIAN(B1:B4*1,C1:C4*1))}", "ERROR.TYPE(MEDIAN(E1:E8))",
]
DEPRECIATION = [
    "DB(10000,1000,5,1)", "DB(10000,1000,5,2)", "DB(10000,1000,5,5)", "DB(10000,1000,5,6,7)",
    "DB(10000,1000,5,1,7)", "DB(10000,1000,5,2,7)", "DB(10000,1000,5,7)", "DB(10000,1000,5,6)",
    "DB(10000,1000,5,1,13)", "DB(10000,1000,5,1,0)", "DB(10000,1000,1201,1)", "DB(10000,1000,1200,1200)",
    "DB(10000,0,5,1)", "DB(0,0,5,1)", "DB(10000,1000,5,0.5)", "DB(10000,1000,5,1.5)",
    "DB(10000,1000,5.5,6.5)", "DB(10000,11000,5,1)", "DB(10000,-1,5,1)", "DB(10000,1000,0,1)",
    "DB(10000,1000,5,0)", "DB(10000,1000,5,1,6.9)", "DB(A9,1000,5,1)", "DB(E2,1000,5,1)",
    "DB(10000,1000,5,A4)", "DB(10000,1000,5,1E+300)", "DB(1E+300,1E+299,5,2)",
    "DB(10000,1000,5,1,12.5)",
    "DDB(10000,1000,5,1)", "DDB(10000,1000,5,5)", "DDB(10000,1000,5,2,1.5)", "DDB(10000,1000,5,6)",
    "DDB(10000,1000,5,0.5)", "DDB(10000,1000,1,1,3)", "DDB(10000,1000,5,2.5)",
    "DDB(10000,1000,5,1,0)", "DDB(10000,11000,5,1)", "DDB(-1,0,5,1)", "DDB(10000,1000,0,1)",
    "DDB(10000,1000,1E+300,1)", "DDB(10000,1000,5,1,1E+300)", "DDB(10000,0,5,5)",
    "DDB(10000,1000,5,A9)", "DDB(10000,1000,5,E4)",
    "SYD(10000,1000,5,1)", "SYD(10000,1000,5,5)", "SYD(10000,1000,0,1)", "SYD(10000,1000,5,7)",
    "SYD(10000,1000,-1,1)", "SYD(10000,1000,5,0)", "SYD(10000,1000,5,2.5)", "SYD(A9,1,2,1)",
    "SYD(1E+300,0,1E+300,1)", "SYD(10000,1000,5,A4)",
    "VDB(10000,1000,5,0,1)", "VDB(10000,1000,5,0,5)", "VDB(10000,1000,5,1.5,3.5)",
    "VDB(10000,1000,5,0,5,1.5,TRUE)", "VDB(10000,1000,5,0.5,1)", "VDB(10000,1000,5,3,2)",
    "VDB(10000,1000,5,0,6)", "VDB(10000,1000,5,-1,2)", "VDB(10000,1000,5,0,5,0)",
    "VDB(10000,1000,5,0,5,3)", "VDB(10000,1000,5,4,5)", "VDB(10000,1000,5,4,5,2,TRUE)",
    "VDB(10000,1000,5,1.5,3.5,2,TRUE)", "VDB(10000,1000,10,0,0.5)", "VDB(2400,300,120,6,18)",
    "VDB(2400,300,120,0,0.875,1.5)", "VDB(10000,1000,5,0,5,2,\"x\")", "VDB(10000,11000,5,0,1)",
    "VDB(10000,1000,5,2,2)", "VDB(10000,1000,5,A4,A4)",
    "{=SUM(DDB(10000,1000,5,{1,2,3,4,5}))}", "SUMPRODUCT(SYD(10000,1000,5,ROW(1:5)))",
    "SUMPRODUCT(DB(10000,1000,5,ROW(1:5)))", "{=SUM(VDB(10000,1000,5,ROW(1:5)-1,ROW(1:5)))}",
]
RATES = [
    "EFFECT(0.05,12)", "EFFECT(0.05,12.9)", "EFFECT(0.05,0.5)", "EFFECT(-0.05,12)",
    "EFFECT(0,12)", "EFFECT(0.05,1)", "EFFECT(\"x\",12)", "EFFECT(0.05,1E+300)", "EFFECT(1E+300,12)",
    "NOMINAL(0.05,12)", "NOMINAL(0.05,0.9)", "NOMINAL(0,4)", "NOMINAL(0.05,4.5)",
    "NOMINAL(0.05,1E+300)", "NOMINAL(A4,12)",
    "TBILLYIELD(45292,45383,98.5)", "TBILLYIELD(45292,45292,98.5)", "TBILLYIELD(45292,45700,98.5)",
    "TBILLYIELD(45292,45383,0)", "TBILLYIELD(45292,45657,98.5)", "TBILLYIELD(45292,45658,98.5)",
    "TBILLYIELD(45292.7,45383.2,98.5)", "TBILLYIELD(45383,45292,98.5)", "TBILLYIELD(-1,45383,98.5)",
    "TBILLYIELD(45292,45383,\"x\")", "TBILLYIELD(45292,1E+300,98.5)", "TBILLYIELD(45292,45383,100)",
    "TBILLYIELD(45292,45383,101)",
    "DOLLARDE(1.02,16)", "DOLLARDE(1.1,32)", "DOLLARDE(-1.02,16)", "DOLLARDE(1.02,0)",
    "DOLLARDE(1.02,0.5)", "DOLLARDE(1.02,16.9)", "DOLLARDE(1.5,1)", "DOLLARDE(1.125,100)",
    "DOLLARDE(1E+300,16)", "DOLLARDE(1.02,1E+300)", "DOLLARDE(A4,16)", "DOLLARDE(1.02,-16)",
    "DOLLARFR(1.125,16)", "DOLLARFR(1.125,32)", "DOLLARFR(1.125,-1)", "DOLLARFR(-1.125,8)",
    "DOLLARFR(1.125,0)", "DOLLARFR(1.125,10)", "DOLLARFR(1.1,3)", "DOLLARFR(1E+300,16)",
    "DOLLARFR(1.125,1E+300)", "DOLLARFR(\"x\",8)",
]
DATABASES = [
    'DSUM(H1:K7,"Amount",L1:L2)', 'DSUM(H1:K7,3,L1:L2)', 'DSUM(H1:K7,"amount",L1:L2)',
    'DSUM(H1:K7,"Amount",M1:N2)', 'DSUM(H1:K7,"Amount",L4:L6)', 'DSUM(H1:K7,"Amount",M4:N5)',
    'DSUM(H1:K7,"Amount",H1:H2)', 'DSUM(H1:K7,"Nothing",L1:L2)', 'DSUM(H1:K7,0,L1:L2)',
    'DSUM(H1:K7,5,L1:L2)', 'DSUM(H1:K7,"Other",L1:L2)', 'DSUM(H1:K7,"Other",M1:M2)',
    'DSUM(H1:K7,"Other",L4:L6)', 'DSUM(H1:K7,"Amount",L1:L3)', 'DSUM(H1:K7,"Fund",L1:L2)',
    'DSUM(H1:K7,C1,L1:L2)', 'DSUM(H1:K7,2.7,L1:L2)', 'DSUM(H1:K7,"Amount",A1:A2)',
    'DSUM(H1:K7,1E+300,L1:L2)', 'DSUM(H1:K7,"Amount",L2:L3)',
    'DAVERAGE(H1:K7,"Amount",L1:L2)', 'DAVERAGE(H1:K7,"Amount",M1:N2)',
    'DAVERAGE(H1:K7,"Amount",M4:N5)', 'DAVERAGE(H1:K7,"Other",L1:L2)',
    'DCOUNT(H1:K7,"Amount",L1:L2)', 'DCOUNT(H1:K7,"Amount",L4:L6)', 'DCOUNT(H1:K7,,L4:L6)',
    'DCOUNT(H1:K7,"Fund",L4:L6)', 'DCOUNT(H1:K7,"Other",L4:L6)', 'DCOUNT(H1:K7,"Amount",M4:N5)',
    'DMAX(H1:K7,"Amount",L1:L2)', 'DMAX(H1:K7,"Amount",M4:N5)', 'DMAX(H1:K7,"Other",L1:L2)',
    'DMAX(H1:K7,"Other",M1:M2)', 'DMIN(H1:K7,"Amount",L1:L2)', 'DMIN(H1:K7,"Year",L4:L6)',
    'DMIN(H1:K7,"Other",M1:N2)', 'DSUM(H1:K7,"Amount",L1:M2)', 'DSUM(H1:J7,"Amount",H1:J1)',
    'DSUM(5,"Amount",L1:L2)', 'DSUM(H1:K7,"Amount",5)', 'DSUM(H1:K7,NA(),L1:L2)',
    'DSUM(H1:K7,"Year",M1:N2)', 'DAVERAGE(H1:K7,"Amount",M1:M1)',
]
PAIRS = [
    "SUMX2MY2({1,2},{3,4})", "SUMX2PY2({1,2},{3,4})", "SUMXMY2({1,2},{3,4})",
    "SUMX2MY2(B1:B4,C1:C4)", "SUMXMY2(A1:A3,A5:A7)", "SUMX2PY2(A1:A9,A1:A9)",
    "SUMXMY2(A1:A7,F1:F7)", "SUMX2MY2({1,2},{3,4,5})", "SUMX2MY2({1;2},{3,4})",
    "SUMX2PY2(1,2)", "SUMXMY2(A1:A2,A1:B1)", "SUMX2PY2({1,\"x\"},{2,3})",
    "SUMXMY2({1E+200,1},{0,0})", "SUMX2MY2(E1:E4,A1:A4)", "SUMX2PY2(A1:A4,E1:E4)",
    "{=SUMXMY2(A1:A3*2,A5:A7)}", "SUMX2MY2({TRUE,2},{1,1})",
]
INTEGERS = [
    "GCD(12,18)", "GCD(12.5,18)", "GCD(-1,2)", "GCD(0,0)", "GCD(2^53,6)", "GCD(1E+300,6)",
    "GCD(A1:A7)", "GCD(A1:A9)", "GCD(B1:B4)", "GCD(24,36,\"12\")", "GCD(24,\"x\")", "GCD(TRUE,4)",
    "GCD({12,18,24})", "GCD(0,7)", "GCD(1E+308,1E+307)", "GCD(A4,6)", "GCD(1.9,3.9)",
    "LCM(4,6)", "LCM(0,6)", "LCM(1E+300,7)", "LCM(A1:A3)", "LCM(3,4,5)", "LCM(-2,4)",
    "LCM(2.5,4)", "LCM(1E+200,1E+200+1)", "LCM(1E+300,1E+300,3)", "LCM({2,3},4)", "LCM(A1:A7)",
    "COMBIN(10,3)", "COMBIN(3,10)", "COMBIN(1000,500)", "COMBIN(1E+300,2)", "COMBIN(10.9,3.9)",
    "COMBIN(10,0)", "COMBIN(0,0)", "COMBIN(-1,0)", "COMBIN(60,30)",
    "COMBIN(\"x\",2)", "COMBIN(A4,A4)", "COMBIN(1030,515)",
    "PERMUT(10,3)", "PERMUT(3,10)", "PERMUT(1000,500)", "PERMUT(10,0)", "PERMUT(10.9,2.9)",
    "PERMUT(-1,1)", "PERMUT(170,170)",
    "PERMUT(171,171)", "PERMUT(5,A4)",
    "SUMPRODUCT(COMBIN(5,ROW(1:5)))", "{=SUM(PERMUT(5,{1,2}))}", "{=GCD(A1:A3*2)}",
    "{=SUM(LCM(A1:A3,4))}",
]
TRIGONOMETRY = [
    "ASIN(0.5)", "ASIN(2)", "ASIN(-1)", "ASIN(A4)", "ASIN(\"x\")", "ACOS(0.5)", "ACOS(-1.1)",
    "ACOS(1)", "ATAN(1)", "ATAN(1E+300)", "ATAN(TRUE)", "ATAN2(1,1)", "ATAN2(0,0)",
    "ATAN2(-1,0)", "ATAN2(0,-1)", "ATAN2(1E+300,1E-300)", "ATAN2(A4,1)", "RADIANS(180)",
    "RADIANS(1E+308)", "RADIANS(-90)", "DEGREES(PI())", "DEGREES(1E+307)", "DEGREES(E2)",
    "SUMPRODUCT(ASIN({0,0.5,1}))", "{=SUM(DEGREES(ATAN2({1,1},{1,-1})))}",
]
CONVERSIONS = [
    'CONVERT(1,"mi","km")', 'CONVERT(100,"C","F")', 'CONVERT(1,"lbm","kg")',
    'CONVERT(1,"gal","l")', 'CONVERT(1,"xyz","m")', 'CONVERT(1,"m","kg")', 'CONVERT(1,"km","m")',
    'CONVERT(1,"hr","mn")', 'CONVERT(1,"yr","day")', 'CONVERT(1,"ft2","m2")',
    'CONVERT(1,"J","cal")', 'CONVERT(32,"F","C")', 'CONVERT(0,"C","K")', 'CONVERT(0,"K","F")',
    'CONVERT(1,"in","cm")', 'CONVERT(1,"ft","m")', 'CONVERT(1,"yd","ft")', 'CONVERT(1,"Nmi","m")',
    'CONVERT(1,"ozm","g")', 'CONVERT(1,"ton","kg")', 'CONVERT(1,"stone","lbm")',
    'CONVERT(1,"kg","g")', 'CONVERT(1,"mg","g")', 'CONVERT(1,"day","sec")', 'CONVERT(1,"s","ms")',
    'CONVERT(1,"wk","day")', 'CONVERT(1,"qt","pt")', 'CONVERT(1,"tsp","ml")',
    'CONVERT(1,"tbs","tsp")', 'CONVERT(1,"cup","oz")', 'CONVERT(1,"m3","l")', 'CONVERT(1,"ft3","l")',
    'CONVERT(1,"uk_gal","l")', 'CONVERT(1,"acre","m2")', 'CONVERT(1,"ha","m2")',
    'CONVERT(1,"mi2","km2")', 'CONVERT(1,"in2","cm2")', 'CONVERT(1,"kWh","J")',
    'CONVERT(1,"BTU","J")', 'CONVERT(1,"Wh","kJ")', 'CONVERT(1E+20,"eV","J")', 'CONVERT(1,"HP","W")',
    'CONVERT(1,"kW","HP")', 'CONVERT(1,"MJ","kWh")', 'CONVERT(1,"Gm","km")', 'CONVERT(1,"um","m")',
    'CONVERT(1,"nm","pm")', 'CONVERT(1,"dam","m")', 'CONVERT(1,"hm","m")', 'CONVERT(1,"cl","ml")',
    'CONVERT(1,"dl","l")', 'CONVERT(1,"kmi","km")', 'CONVERT(1,"MC","C")', 'CONVERT(1,"kmn","hr")',
    'CONVERT(1,"mC","C")', 'CONVERT(1,"kin","m")', 'CONVERT(1,"Km","m")', 'CONVERT(1,"KM","m")',
    'CONVERT(1,"M","m")', 'CONVERT(1,"","m")', 'CONVERT(1,"m","m")', 'CONVERT("x","m","m")',
    'CONVERT(A4,"m","km")', 'CONVERT(1E+308,"km","mm")', 'CONVERT(-40,"C","F")',
    'CONVERT(1,"kibyte","byte")', 'CONVERT(1,"Mibyte","kibyte")', 'CONVERT(1,"kbyte","byte")',
    'CONVERT(1,"bit","byte")', 'CONVERT(1,"cel","fah")', 'CONVERT(1,"kel","cel")',
    'CONVERT(1,"Rank","K")', 'CONVERT(1,"Reau","C")', 'CONVERT(1,"mph","m/s")',
    'CONVERT(1,"m/h","m/s")', 'CONVERT(1,"kn","m/h")', 'CONVERT(1,"lbf","N")',
    'CONVERT(1,"atm","Pa")', 'CONVERT(1,"mmHg","Pa")', 'CONVERT(1,"psi","Pa")',
    'CONVERT(1,"ang","m")', 'CONVERT(1,"ly","m")', 'CONVERT(1,"pica","in")',
    'CONVERT(1,"Pica","pt")', 'CONVERT(1,"gal","qt")', 'CONVERT(1,"l","L")', 'CONVERT(1,"lt","l")',
    'CONVERT(1,"min","sec")', 'CONVERT(1,"sec","ms")', 'CONVERT(1,"d","hr")',
    'CONVERT(1,"Mg","kg")', 'CONVERT(1,"g","u")', 'CONVERT(1,"sg","kg")', 'CONVERT(1,"grain","g")',
    'CONVERT(1,"cwt","lbm")', 'CONVERT(1,"uk_cwt","lbm")', 'CONVERT(1,"uk_ton","kg")',
    'CONVERT(1,"brton","kg")', 'CONVERT(1,"ft^2","m^2")', 'CONVERT(1,"m^3","l")',
    'CONVERT(1,"km2","ha")', 'CONVERT(1,"ar","m2")', 'CONVERT(1,"Morgen","m2")',
    'CONVERT(1,"cal","J")', 'CONVERT(1,"c","J")', 'CONVERT(1,"e","J")', 'CONVERT(1,"Wh","J")',
    'CONVERT(1,"W","kW")', 'CONVERT(1,"PS","W")', 'CONVERT(1,"N","dyn")', 'CONVERT(1,"T","ga")',
    'SUMPRODUCT(CONVERT({1,2},"km","m"))', '{=SUM(CONVERT(A1:A3,"m","cm"))}',
]
NUMERALS = [
    "ROMAN(1999)", "ROMAN(1999,1)", "ROMAN(1999,2)", "ROMAN(1999,3)", "ROMAN(1999,4)",
    "ROMAN(1999,TRUE)", "ROMAN(1999,FALSE)", "ROMAN(499,1)", "ROMAN(3999)", "ROMAN(4000)",
    "ROMAN(0)", "ROMAN(-1)", "ROMAN(1999,5)", "ROMAN(1999.9)", "ROMAN(\"12\")", "ROMAN(A4)",
    "ROMAN(1E+300)", "ROMAN(1999,-1)",
    'ARABIC("MCMXCIX")', 'ARABIC("x")', 'ARABIC("")', 'ARABIC("MIM")', 'ARABIC("IIII")',
    'ARABIC("IM")', 'ARABIC("-XII")', 'ARABIC(" XII ")', 'ARABIC("ABC")', 'ARABIC(12)',
    'ARABIC(A4)', 'ARABIC(REPT("M",300))',
    "BASE(255,16)", "BASE(255,16,4)", "BASE(-1,16)", "BASE(255,37)", "BASE(255,1)", "BASE(0,2)",
    "BASE(255.9,2)", "BASE(2^53,36)", "BASE(2^53+2,2)", "BASE(1E+300,2)", "BASE(255,16,300)",
    "BASE(255,16,-1)", "BASE(255,16,2)", "BASE(\"x\",2)", "BASE(A4,2)", "BASE(35,36)",
    'DECIMAL("FF",16)', 'DECIMAL("zz",36)', 'DECIMAL("0xFF",16)', 'DECIMAL("FFh",16)',
    'DECIMAL("101b",2)', 'DECIMAL("12",2)', 'DECIMAL("",10)', 'DECIMAL(" 12",10)',
    'DECIMAL("12",1)', 'DECIMAL("12",37)', 'DECIMAL(REPT("Z",20),36)', 'DECIMAL(REPT("1",60),2)',
    'DECIMAL(12,10)', 'DECIMAL(A4,10)', 'DECIMAL("-1",10)',
    "DEC2HEX(255)", "DEC2HEX(-1)", "DEC2HEX(255,4)", "DEC2HEX(255,1)", "DEC2HEX(255,11)",
    "DEC2HEX(-1,4)", "DEC2HEX(549755813887)", "DEC2HEX(549755813888)", "DEC2HEX(-549755813888)",
    "DEC2HEX(-549755813889)", "DEC2HEX(255.9)", "DEC2HEX(\"255\")", "DEC2HEX(A4)", "DEC2HEX(1E+300)",
    "DEC2HEX(255,0)", "DEC2HEX(255,\"x\")",
    "DEC2BIN(5)", "DEC2BIN(511)", "DEC2BIN(512)", "DEC2BIN(-512)", "DEC2BIN(-513)", "DEC2BIN(-1)",
    "DEC2BIN(5,8)", "DEC2OCT(8)", "DEC2OCT(-1)", "DEC2OCT(536870911)", "DEC2OCT(536870912)",
    'HEX2DEC("FF")', 'HEX2DEC("FFFFFFFFFF")', 'HEX2DEC("8000000000")', 'HEX2DEC("ff")',
    'HEX2DEC("FFFFFFFFFFF")', 'HEX2DEC("G")', 'HEX2DEC("")', 'HEX2DEC(255)', 'HEX2DEC(A4)',
    'BIN2DEC("101")', 'BIN2DEC("1111111111")', 'BIN2DEC("11111111111")', 'BIN2DEC("2")',
    'BIN2DEC(101)', 'OCT2DEC("777")', 'OCT2DEC("7777777777")', 'OCT2DEC("8")',
    'HEX2BIN("F")', 'HEX2BIN("1FF")', 'HEX2BIN("200")', 'HEX2BIN("FFFFFFFE00")',
    'HEX2BIN("FFFFFFFFFF")', 'HEX2BIN("F",8)', 'HEX2OCT("F")', 'HEX2OCT("FFFFFFFFFF")',
    'HEX2OCT("FFE0000000")', 'HEX2OCT("F",3)', 'BIN2HEX("1111")', 'BIN2HEX("1111111111")',
    'BIN2HEX("1111",4)', 'BIN2OCT("1111")', 'BIN2OCT("1111111111")', 'OCT2BIN("7")',
    'OCT2BIN("7777777000")', 'OCT2BIN("1000")', 'OCT2HEX("7")', 'OCT2HEX("7777777777")',
    'OCT2HEX("7",4)', 'DEC2HEX(F14)', 'HEX2DEC(F14)',
    'SUMPRODUCT(HEX2DEC({"A","B"}))', '{=SUM(LEN(DEC2BIN(A1:A3)))}',
]
TEXTS = [
    'NUMBERVALUE("1,234.5")', 'NUMBERVALUE("1.234,5",",",".")', 'NUMBERVALUE("12%")',
    'NUMBERVALUE("x")', 'NUMBERVALUE("1234.5")', 'NUMBERVALUE(" 1 234 . 5 ")',
    'NUMBERVALUE("1.234,5",",")', 'NUMBERVALUE("1,234.5",".",",")', 'NUMBERVALUE("12%%")',
    'NUMBERVALUE("")', 'NUMBERVALUE(12)', 'NUMBERVALUE(A4)', 'NUMBERVALUE("1e3")',
    'NUMBERVALUE("-1.5")', 'NUMBERVALUE("(1.5)")', 'NUMBERVALUE("1.5",",",",")',
    'NUMBERVALUE("1.5","")', 'NUMBERVALUE("1.5","ab")', 'NUMBERVALUE("$12")',
    'NUMBERVALUE("1,,234.5",".",",")', 'NUMBERVALUE("1.2.3")', 'NUMBERVALUE("1E+400")',
    'NUMBERVALUE(TRUE)', 'NUMBERVALUE("12:30")', 'NUMBERVALUE(E2)',
    "UNICHAR(65)", "UNICHAR(1114112)", "UNICHAR(1114111)", "UNICHAR(128512)", "UNICHAR(-1)",
    "UNICHAR(65.9)", "UNICHAR(\"66\")", "UNICHAR(A4)", "UNICHAR(1E+300)", "LEN(UNICHAR(128512))",
    "UNICHAR(55296)", "CODE(UNICHAR(233))", "UNICHAR(960)",
    'HYPERLINK("http://x.org","Site")', 'HYPERLINK("http://x.org")', 'HYPERLINK("#A1",12)',
    'HYPERLINK("http://x.org",A4)', 'HYPERLINK("http://x.org",E2)', 'HYPERLINK(E4,"x")',
    'HYPERLINK("a")&"b"', 'HYPERLINK("http://x.org",TRUE)',
    'CELL("format",F1)', 'CELL("format",F2)', 'CELL("format",F3)', 'CELL("format",F4)',
    'CELL("format",F5)', 'CELL("format",F6)', 'CELL("format",F7)', 'CELL("format",F8)',
    'CELL("format",F9)', 'CELL("format",F10)', 'CELL("format",F11)', 'CELL("format",F12)',
    'CELL("format",F13)', 'CELL("format",F17)', 'CELL("format",F18)', 'CELL("format",F19)',
    'CELL("format",F20)', 'CELL("format",F21)', 'CELL("format",F22)', 'CELL("format",F23)',
    'CELL("format",A1)', 'CELL("format",F1:F3)', 'CELL("FORMAT",F2)',
    'CELL("format",B2)', 'CELL("format",G1)',
]
CASES = (RANKS + CONDITIONAL + ORDERS + DEPRECIATION + RATES + DATABASES + PAIRS + INTEGERS
         + TRIGONOMETRY + CONVERSIONS + NUMERALS + TEXTS)


def styled_cell(kind, value, style):
    """A data cell of column F: its value in the format of the style."""
    cell = minixlsx.flat_cell(kind, value)
    if style and kind != "f":
        cell = cell.replace("<table:table-cell", '<table:table-cell table:style-name="%s"' % style, 1)
    return cell


def row(k):
    cells = shared.data_cells(DATA, "ABCDE", k)
    column = DATA["F"]
    cells += styled_cell(*column[k]) if k < len(column) else minixlsx.flat_cell("e", "")
    cells += shared.case_cell(CASES[k]) if k < len(CASES) else minixlsx.flat_cell("e", "")
    cells += shared.data_cells(DATA, "HIJKLMN", k)
    return "<table:table-row>%s</table:table-row>" % cells


def flat_document(settings):
    document = minixlsx.flat_spreadsheet(STYLES, settings, "Functions",
                                         "".join(row(k) for k in range(len(CASES))))
    # The red of negative numbers is a text property of the format.
    return document.replace("<office:document", "<office:document xmlns:fo="
                            '"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"', 1)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    shared.write(out, "formextras", CASES, flat_document)
