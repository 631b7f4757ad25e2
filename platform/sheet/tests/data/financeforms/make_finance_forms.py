#!/usr/bin/env python3
"""Builds the finance forms books: the functions a finance form uses beyond
the form functions (ISOWEEKNUM; CUMIPMT, CUMPRINC, XNPV, XIRR, MIRR;
PERCENTRANK, PERCENTRANK.INC, STDEV.S, STDEVP, VARP, MODE.SNGL and
FREQUENCY) with their argument rules, errors and edge cases. The reference
spreadsheet reads the book (written here as flat XML) and saves it as .ods
and as .xlsx; expected.tsv holds, one line per case, the formula, its shown
result in the .ods and the cached value of the .xlsx once the reference
spreadsheet has opened it and computed it again.

The sheet: A1:A10 the numbers 3 1 4 1 5 9 2 6 5 3; B1:B5 the cash flows
-1000 300 400 500 200, B6 the text "x", B7 TRUE; C1 "x", C2 TRUE, C3 5, C4
empty, C5 10, C6 =1/0; D1:D5 the days 1 January, 1 March and 30 October
2024, 15 February and 1 June 2025, D6 the text "text"; E1:E5 days of which
the second comes before the first; F1:F3 the bins 2 4 6, F4 the text "x";
case k's formula in G(k), shown with 15 decimals; H1:H4 the cash flows
-100 50 =1/0 60 and I1:I4 their days 1 and 9 January 2024, the text "t"
and 18 April 2024.

Run from this folder:  python3 make_finance_forms.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

LONG_NAMES = ("STDEV.S", "MODE.SNGL", "PERCENTRANK.INC")

DATA = {
    "A": [("n", v) for v in (3, 1, 4, 1, 5, 9, 2, 6, 5, 3)],
    "B": [("n", v) for v in (-1000, 300, 400, 500, 200)] + [("s", "x"), ("b", "true")],
    "C": [("s", "x"), ("b", "true"), ("n", 5), ("e", ""), ("n", 10), ("f", "1/0")],
    "D": [("n", v) for v in (45292, 45352, 45595, 45703, 45809)] + [("s", "text")],
    "E": [("n", v) for v in (45400, 45292, 45500, 45600, 45700)],
    "F": [("n", 2), ("n", 4), ("n", 6), ("s", "x")],
    "H": [("n", -100), ("n", 50), ("f", "1/0"), ("n", 60)],
    "I": [("n", 45292), ("n", 45300), ("s", "t"), ("n", 45400)],
}

ISOWEEKNUM = [
    'ISOWEEKNUM(D1)', 'ISOWEEKNUM(DATE(2021,1,1))', 'ISOWEEKNUM(DATE(2026,12,31))',
    'ISOWEEKNUM(DATE(2027,1,3))', 'ISOWEEKNUM(DATE(2027,1,4))', 'ISOWEEKNUM(DATE(2024,12,30))',
    'ISOWEEKNUM(DATE(2020,12,31))', 'ISOWEEKNUM(DATE(2010,1,3))', 'ISOWEEKNUM(0)', 'ISOWEEKNUM(1)',
    'ISOWEEKNUM(-1)', 'ISOWEEKNUM(45292.9)', 'ISOWEEKNUM("2024-03-15")', 'ISOWEEKNUM("x")',
    'ISOWEEKNUM(C2)', 'ISOWEEKNUM(C4)', 'ISOWEEKNUM(C6)', 'ISOWEEKNUM(D6)', 'ISOWEEKNUM(2958465)',
    'ISOWEEKNUM(1E+20)', 'ISOWEEKNUM(-1E+20)', 'ISOWEEKNUM(D1,2)', 'ISOWEEKNUM(-700000)',
    'ISOWEEKNUM(DATE(2024,1,7))', 'ISOWEEKNUM(DATE(2023,1,1))', 'ISOWEEKNUM(DATE(1582,10,4))',
    'ISOWEEKNUM(DATE(1582,10,15))', 'ISOWEEKNUM(DATE(1000,6,15))',
]

CUMULATIVE = [f + args for f in ('CUMIPMT', 'CUMPRINC') for args in (
    '(0.09/12,360,125000,13,24,0)', '(0.09/12,360,125000,1,1,0)', '(0.09/12,360,125000,1,1,1)',
    '(0.09/12,360,125000,13,24,1)', '(0.05/12,60,10000,1,60,0)', '(0,360,125000,1,12,0)',
    '(-0.01,12,1000,1,12,0)', '(0.01,12,-1000,1,12,0)', '(0.01,12,1000,0,12,0)',
    '(0.01,12,1000,5,4,0)', '(0.01,12,1000,1,13,0)', '(0.01,12,1000,1,12,2)',
    '(0.01,12,1000,1.5,12.7,0)', '(0.01,12.5,1000,1,12,0)', '(0.01,12,1000,1,12)',
    '("x",12,1000,1,12,0)', '(0.01,12,1000,1,12,C2)', '(0.01,0,1000,1,1,0)',
    '(0.01,12,1000,12,12,1)', '(0.01,12,1000,1,12,0.5)', '(0.01,12,1000,2,2,1)',
    '(0.01,12.5,1000,12,12.5,0)', '(0.01,1E+20,1000,1,1,0)', '(0.01,12,1000,1,1E+20,0)',
    '(1E+300,12,1000,1,12,0)', '(0.001,20000,100000,1,20000,0)',
    '(0.001,20000,100000,5000,20000,1)', '(0.0005,9000,5000,1,9000,1)',
    '(0.01,1E+18,1000,2^53,2^53+2,0)',
    '(0.01,1E+18,1000,2^53,2^53+2,1)')]

XNPV = [
    'XNPV(0.09,B1:B5,D1:D5)', 'XNPV(0,B1:B5,D1:D5)', 'XNPV(-0.5,B1:B5,D1:D5)',
    'XNPV(-1,B1:B5,D1:D5)', 'XNPV(-2,B1:B5,D1:D5)', 'XNPV(0.09,B1:B4,D1:D5)',
    'XNPV(0.09,B1:B6,D1:D6)', 'XNPV(0.09,B1,D1)', 'XNPV(0.09,B1:B5,E1:E5)',
    'XNPV(0.09,{-100,50,60},{45292,45300,45400})', 'XNPV("x",B1:B5,D1:D5)',
    'XNPV(0.09,C1:C5,D1:D5)', 'XNPV(0.09,B1:B5,A1:A5)', 'XNPV(0.09,B1:B2,D1:D2)',
    'XNPV(0.09,B1:B5,D1:D5+0.5)', 'XNPV(0.09,B1:B7,D1:D7)', 'XNPV(1E+300,B1:B5,D1:D5)',
    'XNPV(0.09,H1:H4,D1:D4)', 'XNPV(0.09,B1:B4,I1:I4)',
    'XNPV(0.09,{-100,50,60},{45292.5,45300.9,45400})', 'XNPV(0.09,B1:B3,{45292,45300,45400})',
    'XNPV(0.09,{-100,50,60},{45292,45300})', 'XNPV(0.09,{-100;50},{45292,45300})',
    'XNPV(0.09,B1:B7,D1:D7)',
]

XIRR = [
    'XIRR(B1:B5,D1:D5)', 'XIRR(B1:B5,D1:D5,0.5)', 'XIRR(B1:B5,D1:D5,-0.5)', 'XIRR(B2:B5,D2:D5)',
    'XIRR(B1:B4,D1:D5)', 'XIRR(B1:B5,E1:E5)', 'XIRR({-100,110},{45292,45658})',
    'XIRR(B1:B6,D1:D6)', 'XIRR(B1,D1)', 'XIRR(B1:B5,D1:D5,"x")', 'XIRR({-1000,10},{45292,45658})',
    'XIRR({-100,300},{45292,45293})', 'XIRR({100,-110},{45292,45658})', 'XIRR(B1:B2,D1:D2)',
    'XIRR(B1:B5,D1:D5,-1)', 'XIRR(B1:B5,D1:D5,5)', 'XIRR(C1:C5,D1:D5)',
    'XIRR({-100,0,110},{45292,45300,45658})', 'XIRR(H1:H4,D1:D4)', 'XIRR(B1:B4,I1:I4)',
    'XIRR({-100,50,60},{45292.5,45300.9,45400})', 'XIRR({-100,50,60},{45292,45300,45400},C4)',
    'XIRR({-100,150},{45292,45292})', 'XIRR({-100,50,70},{45400,45292,45300})',
]

MIRR = [
    'MIRR(B1:B5,0.1,0.12)', 'MIRR(B1:B5,0,0)', 'MIRR(B1:B7,0.1,0.12)', 'MIRR(B2:B5,0.1,0.12)',
    'MIRR(A1:A3,0.1,0.12)', 'MIRR({-100,-50,200},0.1,0.12)', 'MIRR(B1:B5,-1,0.1)',
    'MIRR(B1:B5,0.1,-1)', 'MIRR(B1:B5,"x",0.1)', 'MIRR(C1:C6,0.1,0.1)', 'MIRR(B1,0.1,0.1)',
    'MIRR({-100,200},0.1,0.1)', 'MIRR({-100,0,0},0.1,0.1)', 'MIRR(B1:B5,-2,0.1)',
    'MIRR(B1:B5,0.1,-2)', 'MIRR(C1:C5,0.1,0.1)', 'MIRR(H1:H4,0.1,0.1)', 'MIRR(B1:B6,0.1,0.12)',
    'MIRR({-100,"x",50,60},0.1,0.12)', 'MIRR({-100,TRUE,50,60},0.1,0.12)',
    'MIRR({-100,50,-20,60},0.1,0.12)', 'MIRR({-100,50;-20,60},0.1,0.12)',
]

PERCENTRANKS = [f + args for f in ('PERCENTRANK', 'PERCENTRANK.INC') for args in (
    '(A1:A10,4)', '(A1:A10,3.5)', '(A1:A10,9)', '(A1:A10,1)', '(A1:A10,0)', '(A1:A10,10)',
    '(A1:A10,4,2)', '(A1:A10,4,1)', '(A1:A10,4,0)', '(A1:A10,2.5,5)', '(A1:A10,4,1.9)',
    '(C1:C6,5)', '(C1:C5,5)', '(A1:A10,"4")', '(A1:A10,"x")', '(5,5)', '(A1:A10,6.5)',
    '(A1:A10,4,20)', '(A1:A10,5.5,1)', '(C4,1)', '(A1:A10,C6)', '(A1:A10,1.0000001)',
    '(A1:A10,8.99999,3)')]

SPREADS = [f + args for f in ('STDEV.S', 'STDEVP', 'VARP') for args in (
    '(A1:A10)', '(5)', '(1,TRUE)', '(C1:C5)', '(C1:C6)', '(1,"x")', '(1,2,"3")', '(C4)',
    '(1E+15+1,1E+15+2,1E+15+3)', '(B1:B7)', '(A1:A10,C1:C5)', '(1E+200,-1E+200)')]

MODES = [
    'MODE.SNGL(A1:A10)', 'MODE.SNGL(1,2,3)', 'MODE.SNGL(C1:C5)', 'MODE.SNGL(2,1,1,2)',
    'MODE.SNGL(C1:C6)', 'MODE.SNGL("1",1)', 'MODE.SNGL(B1:B7)', 'MODE.SNGL(A1:A10,9,9)',
    'MODE.SNGL(C4)',
]

FREQUENCIES = [
    'FREQUENCY(A1:A10,F1:F3)', 'INDEX(FREQUENCY(A1:A10,F1:F3),2)',
    'INDEX(FREQUENCY(A1:A10,F1:F3),3)', 'INDEX(FREQUENCY(A1:A10,F1:F3),4)',
    'ROWS(FREQUENCY(A1:A10,F1:F3))', 'COLUMNS(FREQUENCY(A1:A10,F1:F3))',
    'SUMPRODUCT(FREQUENCY(A1:A10,F1:F3))', 'INDEX(FREQUENCY(A1:A10,{5,2}),1)',
    'INDEX(FREQUENCY(A1:A10,{5,2}),2)', 'INDEX(FREQUENCY(A1:A10,{5,2}),3)',
    'INDEX(FREQUENCY(C1:C5,F1:F4),1)', 'INDEX(FREQUENCY(C1:C5,F1:F4),3)',
    'ROWS(FREQUENCY(C1:C5,F1:F4))', 'FREQUENCY(C1:C6,F1:F3)', 'ROWS(FREQUENCY(A1:A10,C4))',
    'INDEX(FREQUENCY(A1:A10,C4),1)', 'INDEX(FREQUENCY(A1:A10,4),2)', 'FREQUENCY(5,4)',
    'INDEX(FREQUENCY(A1:A10,{4,4}),2)', 'INDEX(FREQUENCY(A1:A10,{4;2}),1)',
    'FREQUENCY(A1:A10,F4)', 'INDEX(FREQUENCY(A1:A10,F1:F3),1,1)',
]

CASES = ISOWEEKNUM + CUMULATIVE + XNPV + XIRR + MIRR + PERCENTRANKS + SPREADS + MODES + FREQUENCIES

STYLES = (
    '<number:number-style style:name="N1"><number:number number:decimal-places="15"'
    ' number:min-decimal-places="0" number:min-integer-digits="1"/></number:number-style>'
    '<number:boolean-style style:name="N2"><number:boolean/></number:boolean-style>'
    '<style:style style:name="plain" style:family="table-cell" style:data-style-name="N1"/>'
    '<style:style style:name="truth" style:family="table-cell" style:data-style-name="N2"/>')


def row(k):
    cells = ""
    for column in "ABCDEF":
        data = DATA[column]
        cells += minixlsx.flat_cell(*data[k]) if k < len(data) else minixlsx.flat_cell("e", "")
    cells += minixlsx.flat_cell("f", CASES[k], "plain", LONG_NAMES)
    for column in "HI":
        data = DATA[column]
        cells += minixlsx.flat_cell(*data[k]) if k < len(data) else minixlsx.flat_cell("e", "")
    return "<table:table-row>%s</table:table-row>" % cells


def flat_document(settings):
    return minixlsx.flat_spreadsheet(STYLES, settings, "Functions",
                                     "".join(row(k) for k in range(len(CASES))))


def recompute_xlsx_column(prefix):
    """The .xlsx's cached values once the reference spreadsheet has opened
    it and computed every formula again, as it computes them in that
    format, in place of those it saved from the .ods."""
    xlsx = os.path.join(HERE, prefix + ".xlsx")
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(["soffice", "-env:UserInstallation=" + minixlsx.recalculating_profile(work),
                        "--headless", "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir",
                        work, xlsx], check=True, timeout=900, stdout=subprocess.DEVNULL)
        return minixlsx.cached_column(os.path.join(work, prefix + ".xlsx"), "G", len(CASES))


def write_books(prefix, cases):
    minixlsx.write_recomputed_books(
        HERE, prefix,
        {"ods": 'table:use-regular-expressions="false" table:use-wildcards="true"'},
        flat_document, "G", "ods", cases)
    xlsx = recompute_xlsx_column(prefix)
    path = os.path.join(HERE, "expected.tsv")
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n").split("\t") for line in f]
    with open(path, "w", encoding="utf-8") as out:
        for line, value in zip(lines, (v.replace("&apos;", "'") for v in xlsx)):
            out.write("\t".join(line[:-1] + [value]) + "\n")


if __name__ == "__main__":
    write_books("financeforms", CASES)
