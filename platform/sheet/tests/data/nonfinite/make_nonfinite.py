#!/usr/bin/env python3
"""Builds the books of numbers that are no numbers, as a hostile author
writes them:
 - nonfinite-ods.ods and nonfinite.xlsx: formulas whose values, or their
   arguments' values, lie past the range of a number (DAYS(1E308,-1E308),
   a product of 1E308 and 10, sums of 1E308 and 1E308) or far past what a
   count, index, code, day or month can be (1E300), handed on to the
   functions that convert them; formulas no spreadsheet reads ("1+",
   "Table1[Amount]") and the cells that use them; errors handed on to
   dependents. The reference spreadsheet reads the book (written here as
   flat XML), saves it as .ods and as .xlsx; expected.tsv holds, one line
   per case, the formula, its shown result in the .ods and the .xlsx's
   cached value.
 - constants.ods and constants.xlsx: the book of constants.fods, saved by
   the reference spreadsheet, then each constant of column A (a
   percentage, a currency amount, a plain number) rewritten to "nan",
   "inf", "1e999", "NaN" or "-1e999", as no spreadsheet writes it but a
   hostile file holds it; the columns after it use the constant. constants.tsv
   holds, one line per row, what the reference spreadsheet shows in
   column A and the columns that use it, in each rewritten book, read with recalculation on load.

The sheet of the first book: A1 = A2 = 1E308, A3:A6 the numbers 10 0 5 3,
A7 8E307; B1 =DAYS(1E308,-1E308), B2 =SUBTOTAL(6,A1:A4), B3 to B5 formulas
no spreadsheet reads; case k's formula in G(k).

Run from this folder:  python3 make_nonfinite.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import csv
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

cell = minixlsx.flat_cell

# The formulas no spreadsheet reads, in the flat document's syntax.
UNREADABLE = ["of:=1+", "of:=Table1[Amount]", "of:=1++*2"]


def raw_formula(text):
    return '<table:table-cell table:formula="%s"/>' % minixlsx.attr(text)


DATA = {
    "A": [("n", "1E+308"), ("n", "1E+308"), ("n", 10), ("n", 0), ("n", 5), ("n", 3),
          ("n", "8E+307")],
    "B": [("f", "DAYS(1E308,-1E308)"), ("f", "SUBTOTAL(6,A1:A4)")]
         + [("raw", text) for text in UNREADABLE],
}

# Values past the range of a number, handed on to the functions that take
# a count, index, code, day or month.
HANDED_ON = [
    'DAYS(1E308,-1E308)', 'SUBTOTAL(6,A1:A4)', 'LARGE(A3:A6,B1)', 'SMALL(A3:A6,B2)',
    'LARGE(A3:A6,DAYS(1E308,-1E308))', 'SMALL(A3:A6,SUBTOTAL(6,A1:A4))', 'EDATE(1,B1)',
    'EOMONTH(1,B2)', 'WEEKDAY(B1)', 'WEEKDAY(1,B2)', 'YEARFRAC(1,2,B1)', 'YEARFRAC(B2,2)',
    'PERCENTILE(A3:A6,B2)', 'QUARTILE(A3:A6,B1)', 'OFFSET(A3,B1,0)', 'OFFSET(A3,0,0,B2)',
    'VLOOKUP(10,A3:A6,B1)', 'HLOOKUP(10,A3:A6,B2)', 'INDEX(A3:A6,B1)', 'CHOOSE(B2,1,2)',
    'ADDRESS(B1,1)', 'ADDRESS(1,B2)', 'ROUND(1,B1)', 'TRUNC(1,B2)', 'FIXED(1,B1)',
    'DATE(B1,1,1)', 'DATE(2020,B2,1)', 'DAY(B1)', 'MONTH(B2)', 'MID("abc",B1,1)',
    'FIND("a","abc",B2)', 'SUBSTITUTE("aaa","a","b",B1)', 'REPT("a",B2)', 'CHAR(B1)',
    'SUBTOTAL(B1,A3:A6)', 'HOUR(B2)', 'TIME(B1,0,0)', 'RANK(B1,A3:A6)', 'MATCH(B2,A3:A6)',
    'DAYS360(B1,1)', 'NETWORKDAYS(1,B2)', 'WORKDAY(1,B1)', 'DATEDIF(1,B2,"d")',
    'WEEKNUM(B1)', 'ABS(B1)', 'INT(B2)', 'MOD(B1,2)', 'B1+1', 'B2*0', '-B1', 'B1%',
    'ISERROR(B1)', 'ISNUMBER(B2)', 'IFERROR(B1,7)', 'COUNT(B1:B2)', 'MAX(B1,A3)',
    'SUM(B1,1)', 'AVERAGE(B1:B2)', 'EXP(1000)', 'LARGE(A3:A6,EXP(1000))',
    'POWER(10,400)', 'EDATE(1,10^400)', 'FACT(200)', 'WEEKDAY(FACT(200))',
]

# The same values handed on straight from the function that yields them,
# not through a cell: infinity (DAYS) and no number (SUBTOTAL's product of
# infinity and 0).
INF = "DAYS(1E308,-1E308)"
NAN = "SUBTOTAL(6,A1:A4)"
NESTED = [
    'WEEKDAY(%s)' % INF, 'WEEKDAY(1,%s)' % NAN, 'EDATE(1,%s)' % NAN, 'EOMONTH(%s,1)' % INF,
    'YEARFRAC(1,2,%s)' % NAN, 'YEARFRAC(%s,2)' % INF, 'PERCENTILE(A3:A6,%s)' % NAN,
    'QUARTILE(A3:A6,%s)' % INF, 'OFFSET(A3,%s,0)' % NAN, 'OFFSET(A3,0,%s)' % INF,
    'OFFSET(A3,0,0,%s)' % NAN, 'VLOOKUP(10,A3:A6,%s)' % NAN, 'HLOOKUP(10,A3:A6,%s)' % INF,
    'INDEX(A3:A6,%s)' % NAN, 'CHOOSE(%s,1,2)' % NAN, 'ADDRESS(%s,1)' % NAN,
    'ADDRESS(1,%s)' % INF, 'ADDRESS(1,1,%s)' % NAN, 'ROUND(1,%s)' % NAN, 'TRUNC(1,%s)' % NAN,
    'FIXED(1,%s)' % NAN, 'DATE(%s,1,1)' % NAN, 'DATE(2020,%s,1)' % INF, 'DATE(2020,1,%s)' % NAN,
    'DAY(%s)' % INF, 'YEAR(%s)' % NAN, 'MID("abc",%s,1)' % NAN, 'LEFT("abc",%s)' % INF,
    'FIND("a","abc",%s)' % NAN, 'SEARCH("a","abc",%s)' % INF,
    'SUBSTITUTE("aaa","a","b",%s)' % NAN, 'REPT("a",%s)' % NAN, 'CHAR(%s)' % NAN,
    'SUBTOTAL(%s,A3:A6)' % NAN, 'SUBTOTAL(%s,A3:A6)' % INF, 'HOUR(%s)' % NAN,
    'TIME(%s,0,0)' % INF, 'MATCH(%s,A3:A6)' % NAN, 'MATCH(1,A3:A6,%s)' % NAN,
    'DAYS360(%s,1)' % NAN, 'NETWORKDAYS(1,%s)' % INF, 'WORKDAY(1,%s)' % NAN,
    'DATEDIF(1,%s,"d")' % INF, 'WEEKNUM(%s)' % NAN, 'WEEKNUM(1,%s)' % INF,
    'RANK(%s,A3:A6)' % NAN, 'ISODD(%s)' % NAN, 'FACT(%s)' % INF, 'SUM(%s,1)' % NAN,
]

# Numbers inside the range, far past what a count, index, code, day or
# month can be.
FAR = [
    'SUBTOTAL(1E300,A3:A6)', 'SUBTOTAL(-1E300,A3:A6)', 'SUBTOTAL(1E10,A3:A6)',
    'SUBSTITUTE("aaa","a","b",1E300)', 'SUBSTITUTE("aaa","a","b",4294967297)',
    'LARGE(A3:A6,1E300)', 'SMALL(A3:A6,-1E300)', 'EDATE(1,1E300)', 'EOMONTH(1,-1E300)',
    'WEEKDAY(1E300)', 'WEEKDAY(1,1E300)', 'DAY(1E300)', 'MONTH(-1E300)', 'YEAR(1E300)',
    'YEARFRAC(1,1E300)', 'YEARFRAC(1,2,1E300)', 'DATE(1E300,1,1)', 'DATE(2020,1E300,1)',
    'DATE(2020,1,1E300)', 'OFFSET(A3,1E300,0)', 'OFFSET(A3,0,-1E300)', 'OFFSET(A3,0,0,1E300)',
    'INDEX(A3:A6,1E300)', 'INDEX(A3:A6,1,-1E300)', 'ADDRESS(1E300,1)', 'ADDRESS(1,1,1E300)',
    'MID("abc",1E300,1)', 'MID("abc",1,1E300)', 'LEFT("abc",1E300)', 'RIGHT("abc",1E300)',
    'FIND("a","abc",1E300)', 'SEARCH("a","abc",-1E300)', 'REPLACE("abc",1E300,1,"x")',
    'CHAR(1E300)', 'CHAR(-1E300)', 'REPT("a",1E300)', 'ROUND(1,1E300)', 'ROUND(1,-1E300)',
    'TRUNC(1,-1E300)', 'FIXED(1,-1E300)', 'FIXED(1,1E300)', 'HOUR(1E300)', 'SECOND(-1E300)',
    'TIME(1E300,0,0)', 'NETWORKDAYS(1,1E300)', 'WORKDAY(1,1E300)', 'WORKDAY(1E300,1)',
    'CHOOSE(1E300,1)', 'CHOOSE(-1E300,1)', 'DATEDIF(1,1E300,"d")', 'DAYS360(1,1E300)',
    'WEEKNUM(1E300)', 'WEEKNUM(1,1E300)', 'VLOOKUP(10,A3:A6,1E300)', 'HLOOKUP(10,A3:A6,-1E300)',
    'MATCH(1,A3:A6,1E300)', 'DAYS(1E300,1)', 'ODD(1E308)', 'EVEN(-1E308)', 'FACT(1E300)',
    'MROUND(1E308,1E-300)', 'QUOTIENT(1E308,1E-300)', 'CEILING(1E308,1E-300)',
    'FLOOR(-1E308,1E-300)', 'ROUNDUP(1E308,1E300)',
    'ROUNDDOWN(1E308,-1E300)', 'TEXT(1E300,"0")', 'VALUE("1e999")', '"1e999"+0',
    'DATEVALUE("1e999")', 'ISODD(1E300)', 'ISEVEN(-1E300)', 'COLUMNS(OFFSET(A3,0,0,1,1E300))',
    'ROWS(INDEX(A3:A6,1E300))', 'CODE(REPT("a",1E300))', 'LEN(REPT("ab",1E300))',
]

# Sums past the range of a number.
SUMS = [
    'SUM(A1:A2)', 'AVERAGE(A1:A2)', 'SUBTOTAL(9,A1:A2)', 'SUBTOTAL(109,A1:A2)',
    'SUBTOTAL(1,A1:A2)', 'SUBTOTAL(101,A1:A2)', 'SUM(A1:A2)=0', 'ISERROR(SUM(A1:A2))',
    'SUM(8E307,8E307,8E307)', 'SUM(A7,A7,A7)', 'SUM(A1:A2)-SUM(A1:A2)', 'SUM(A1,A2,-A1)',
    'SUM(A1,-A2)', 'AVERAGE(A7,A7,A7)', 'AVERAGEA(A1:A2)', 'SUMPRODUCT(A1:A2,A3:A4)',
    'SUMPRODUCT(A1:A2)', 'PRODUCT(A1:A3)', 'SUMSQ(A1)', 'STDEV(A1,-A2)', 'VAR(A1:A2)',
    'SUBTOTAL(7,A1:A2)', 'SUBTOTAL(10,A1,-A2)', 'SUMIF(A1:A7,">1")', 'AVERAGEIF(A1:A7,">1")',
    'SUMIFS(A1:A7,A1:A7,">1")', 'NPV(0,A1:A2)', 'MAX(A1:A2)*10', 'A1+A2', 'A1*A3',
    'A1-(-A2)', 'COUNT(A1:A2)', 'MIN(A1:A2)',
]

# Formulas no spreadsheet reads, and their dependents.
DEPENDENTS = [
    'B3*2', 'B4+1', 'B5', 'SUM(B3:B5)', 'SUM(A3,B3)', 'B3/A3', 'AVERAGE(B3:B4)',
    'SUBTOTAL(9,B3:B5)', 'ISERROR(B3)', 'IF(ISERROR(B4),1,2)', 'COUNT(B3:B5)', 'COUNTA(B3:B5)',
    'B4&"x"', 'IFERROR(B5,0)', 'ROUND(B3,2)', 'MAX(B3:B5)', 'TEXT(B3,"0.00%")',
]

CASES = HANDED_ON + NESTED + FAR + SUMS + DEPENDENTS


def row(k):
    cells = ""
    for column in "AB":
        data = DATA[column]
        kind, value = data[k] if k < len(data) else ("e", "")
        cells += raw_formula(value) if kind == "raw" else cell(kind, value)
    cells += cell("e", "") * 4
    cells += cell("f", CASES[k])
    return '<table:table-row>%s</table:table-row>' % cells


def flat_document(settings):
    return minixlsx.flat_spreadsheet("", settings, "Numbers",
                                     "".join(row(k) for k in range(len(CASES))))


# The constants book: in each row a constant in column A (a percentage, a
# currency amount, a plain number), each written first as a number of its
# own, later rewritten; the formulas of B to G use it.
HOSTILE = ["nan", "inf", "1e999", "NaN", "-1e999"]
KINDS = ["percentage", "currency", "float"]
USES = ['A{r}+1', 'SUM(A{r},1)', 'LARGE({d},A{r})', 'EDATE(1,A{r})', 'ISERROR(A{r})',
        'A{r}*0', 'WEEKDAY(A{r})', 'OFFSET({d1},A{r},0)', 'VLOOKUP(1,{d},A{r})',
        'ROUND(1,A{r})', 'MID("abc",A{r},1)', 'SUBTOTAL(A{r},{d})', 'DATE(2020,A{r},1)',
        'ADDRESS(A{r},1)', 'PERCENTILE({d},A{r})']
# The numbers 1 to 3 the uses look up, in the column after them.
LOOKED_UP = "${0}$1:${0}$3".format(chr(ord("B") + len(USES)))
CONSTANT_STYLES = (
    '<number:percentage-style style:name="P"><number:number number:decimal-places="2"'
    ' number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>'
    '<number:currency-style style:name="C"><number:currency-symbol>$</number:currency-symbol>'
    '<number:number number:decimal-places="2" number:min-integer-digits="1"'
    ' number:grouping="true"/></number:currency-style>'
    '<style:style style:name="percent" style:family="table-cell" style:data-style-name="P"/>'
    '<style:style style:name="money" style:family="table-cell" style:data-style-name="C"/>')


def seed(r):
    """The number row r's constant holds until it is rewritten: one no
    formula of the book yields, so that the rewrite finds the constant."""
    return "%d.125" % (1000 * r)


def constant_rows():
    rows = ""
    r = 0
    for kind in KINDS:
        for _ in HOSTILE:
            r += 1
            style = {"percentage": ' table:style-name="percent"',
                     "currency": ' table:style-name="money"'}.get(kind, "")
            extra = ' office:currency="USD"' if kind == "currency" else ""
            cells = '<table:table-cell%s office:value-type="%s"%s office:value="%s"/>' % (
                style, kind, extra, seed(r))
            cells += "".join(cell("f", use.format(r=r, d=LOOKED_UP, d1=LOOKED_UP.split(":")[0]))
                             for use in USES)
            cells += cell("n", r) if r <= 3 else cell("e", "")
            rows += '<table:table-row>%s</table:table-row>' % cells
    return rows


def hostile_text(r):
    return HOSTILE[(r - 1) % len(HOSTILE)]


def shown_rows(book, work):
    """What the reference spreadsheet shows of the book's first sheet,
    computed again on load."""
    out = os.path.join(work, "csv-" + os.path.basename(book))
    subprocess.run(["soffice", "-env:UserInstallation=" + minixlsx.recalculating_profile(work),
                    "--headless",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):9,34,76,1,,1033,false,false,true",
                    "--outdir", out, book], check=True, timeout=900, stdout=subprocess.DEVNULL)
    name = os.path.splitext(os.path.basename(book))[0] + ".csv"
    with open(os.path.join(out, name), encoding="utf-8", newline="") as f:
        return list(csv.reader(f, delimiter="\t"))


def write_constants():
    count = len(KINDS) * len(HOSTILE)
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "constants.fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(minixlsx.flat_spreadsheet(CONSTANT_STYLES, "", "Constants", constant_rows()))
        minixlsx.soffice_convert(source, "ods", HERE, work)
        ods = os.path.join(HERE, "constants.ods")
        minixlsx.soffice_convert(ods, "xlsx:Calc MS Excel 2007 XML", HERE, work)
        xlsx = os.path.join(HERE, "constants.xlsx")
        for r in range(1, count + 1):
            minixlsx.replace_text(ods, "content.xml", 'office:value="%s"' % seed(r),
                                  'office:value="%s"' % hostile_text(r))
            minixlsx.replace_text(xlsx, "xl/worksheets/sheet1.xml", "<v>%s</v>" % seed(r),
                                  "<v>%s</v>" % hostile_text(r))
        shown = {name: shown_rows(os.path.join(HERE, name), work)
                 for name in ("constants.ods", "constants.xlsx")}
    with open(os.path.join(HERE, "constants.tsv"), "w", encoding="utf-8") as out:
        for r in range(count):
            for name in ("constants.ods", "constants.xlsx"):
                out.write("\t".join([name, str(r + 1)] + shown[name][r][:1 + len(USES)]) + "\n")


def main():
    minixlsx.write_recomputed_books(HERE, "nonfinite", {"ods": ""}, flat_document, "G", "ods",
                                    CASES)
    write_constants()


if __name__ == "__main__":
    main()
