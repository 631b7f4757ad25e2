#!/usr/bin/env python3
"""Builds the syntaxes books: what formulas take in the reference
spreadsheet's own ways of writing them and its readings of edge values:
INDIRECT of its references ("Probe.B1", "$Probe.$C$1"), ADDRESS with a
sheet, TEXTJOIN with several delimiters, VALUE of truth values, times of
day past 24 hours and with long fractions of a second, and approximate
MATCH, VLOOKUP, LOOKUP and HLOOKUP over ranges that hold error cells. The
reference spreadsheet reads the book (written here as flat XML) and saves
it as .ods and as .xlsx; expected.tsv holds, one line per case, the
formula, its shown result in the .ods and the cached value of the .xlsx
once the reference spreadsheet has opened it and computed it again.

The first sheet: C2 TRUE; J1:J6 1, =1E308*10, 3, 4, =SQRT(-1), 6 and
K1:K6 10 to 60; L1:L6 1 2 =1/0 4 5 6; M1:M6 =NA() 2 3 4 5 6; N1:N6 1 2 3
4 5 =1/0; O1:O6 1 2 "x" 4 5 6; P1:P5 the delimiters "-", "/", empty, =1/0
and 5; Q1:Q4 "a" to "d"; R1:W1 as J1:J6 and R2:W2 100 to 600; case k's
formula in G(k), shown with 15 decimals. The sheet Probe holds B1 11, C1
22, B2 33 and C2 44; "My Sheet" A1 7; Data A1 1.

Run from this folder:  python3 make_syntaxes.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "financeforms"))
sys.path.insert(0, os.path.dirname(HERE))
import make_finance_forms as books  # noqa: E402
import minixlsx  # noqa: E402

cell = minixlsx.flat_cell

WITH_ERRORS = [("n", 1), ("f", "1E308*10"), ("n", 3), ("n", 4), ("f", "SQRT(-1)"), ("n", 6)]
DATA = {
    "C": [("e", ""), ("b", "true")],
    "J": WITH_ERRORS,
    "K": [("n", 10 * k) for k in range(1, 7)],
    "L": [("n", 1), ("n", 2), ("f", "1/0"), ("n", 4), ("n", 5), ("n", 6)],
    "M": [("f", "NA()"), ("n", 2), ("n", 3), ("n", 4), ("n", 5), ("n", 6)],
    "N": [("n", 1), ("n", 2), ("n", 3), ("n", 4), ("n", 5), ("f", "1/0")],
    "O": [("n", 1), ("n", 2), ("s", "x"), ("n", 4), ("n", 5), ("n", 6)],
    "P": [("s", "-"), ("s", "/"), ("e", ""), ("f", "1/0"), ("n", 5)],
    "Q": [("s", c) for c in "abcd"],
}
# R1:W1 as J1:J6, R2:W2 100 to 600, for HLOOKUP.
for k, column in enumerate("RSTUVW"):
    DATA[column] = [WITH_ERRORS[k], ("n", 100 * (k + 1))]

INDIRECTS = [
    'INDIRECT("Probe.B1")', 'INDIRECT("$Probe.$C$1")', 'INDIRECT("Probe!B1")',
    'SUM(INDIRECT("Probe.B1:C2"))', 'SUM(INDIRECT("Probe.B1:Probe.C2"))',
    'SUM(INDIRECT("$Probe.$B$1:$Probe.$C$1"))', 'INDIRECT("\'My Sheet\'.A1")',
    'INDIRECT("$\'My Sheet\'.$A$1")', 'INDIRECT("\'My Sheet\'!A1")', 'INDIRECT("Nosheet.A1")',
    'INDIRECT("Probe.")', 'INDIRECT("probe.b2")', 'INDIRECT("Probe.B1",TRUE)',
    'INDIRECT(ADDRESS(1,2,1,TRUE,"Probe"))', 'ROWS(INDIRECT("Probe.B1:C3"))',
    'INDIRECT("Probe . B1")', 'INDIRECT("Probe.B1:C1")', 'INDIRECT("Probe.$B$2")',
    'INDIRECT("Probe.ZZZZ1")', 'INDIRECT(".B1")', 'INDIRECT("Probe.B1.C1")',
]

ADDRESSES = [
    'ADDRESS(2,3,1,TRUE,"Data")', 'ADDRESS(2,3,4,TRUE,"Data")', 'ADDRESS(2,3,1,FALSE,"Data")',
    'ADDRESS(2,3,1,TRUE,"My Sheet")', 'ADDRESS(2,3,1,TRUE,"It\'s")', 'ADDRESS(2,3)',
    'ADDRESS(2,3,1,TRUE,"")', 'ADDRESS(2,3,2,1,"Data")', 'ADDRESS(2,3,1,FALSE)',
    'ADDRESS(2,3,3,FALSE,"Data")', 'ADDRESS(2,3,1,TRUE,"Nosheet")', 'ADDRESS(2,3,1,TRUE,"a.b")',
    'ADDRESS(2,3,1,TRUE,"1st")',
]

TEXTJOINS = [
    'TEXTJOIN({"-","/"},TRUE,"a","b","c","d")', 'TEXTJOIN(P1:P2,TRUE,"a","b","c","d")',
    'TEXTJOIN(P1:P3,TRUE,"a","b","c","d")', 'TEXTJOIN(P1:P3,FALSE,"a","b","c","d","e")',
    'TEXTJOIN(P1:P4,TRUE,"a","b","c")', 'TEXTJOIN(P5,TRUE,"a","b")', 'TEXTJOIN(P3,TRUE,"a","b")',
    'TEXTJOIN({"-","/"},TRUE,"a")', 'TEXTJOIN({"-","/"},FALSE,"a","","c","d")',
    'TEXTJOIN({"-","/"},TRUE,"a","","c","d")', 'TEXTJOIN({"-";"/"},TRUE,Q1:Q4)',
    'TEXTJOIN({"-","/";"+","*"},TRUE,Q1:Q4,Q1:Q4)', 'TEXTJOIN(P1:P5,TRUE,Q1:Q4,Q1:Q4)',
    'TEXTJOIN({1,2},TRUE,"a","b","c")',
]

VALUES = [
    'VALUE(TRUE)', 'VALUE("TRUE")', 'VALUE(FALSE)', 'VALUE("false")', 'VALUE(C2)', 'VALUE(1=1)',
    'VALUE("TRUE")+1', 'VALUE(TRUE)+1', 'ISLOGICAL(VALUE(TRUE))', 'ISNUMBER(VALUE(TRUE))',
    'TYPE(VALUE(TRUE))', 'VALUE("True ")', 'VALUE("yes")',
]

TIMES = [
    '"25:00:00"+0', 'HOUR("25:00:00.5")', 'MINUTE("25:30:00")', '"48:00"+0', '"100:30:15"+0',
    'TIMEVALUE("25:00:00")', 'VALUE("25:00")', '"24:00"+0', '"23:60"+0', '"10:75"+0',
    '"10:20:75"+0', '"-1:00"+0', '"1000000:00"+0', '"99999999999:00"+0',
    'TIMEVALUE("10:20:30."&REPT("9",300))', 'TIMEVALUE("10:20:30."&REPT("9",20))',
    'TIMEVALUE("10:20:30.123456789012")', '("10:20:30."&REPT("9",300))+0', 'HOUR("25:00")',
    '"2024-01-01 25:00"+0', 'SECOND("25:00:00.5")', 'TIMEVALUE("30:15")', '"25:00 PM"+0',
    '"12:99:00"+0', 'TIMEVALUE("1:2:3.5")', '"0:1500"+0', '"25:70:00"+0', '"00:75"+0',
    '"0:59:60"+0', '"0:0:75"+0', '"1500:30.5"+0', '"-1:30"+0', 'TIMEVALUE("-1:00")',
    'TIMEVALUE("10:20:30."&REPT("0",290))', 'TIMEVALUE("10:20:30."&REPT("9",299))',
    '"1:1500"+0', 'TIMEVALUE("0010:20")', '"0:90:00"+0',
]

LOOKUPS = (['MATCH(%s,%s1:%s6)' % (v, c, c) for c in "JLMNO"
            for v in ("0.5", "1", "2", "3.5", "5.5", "6.5")]
           + ['VLOOKUP(%s,J1:K6,2)' % v for v in ("0.5", "1", "3.5", "4", "6.5")]
           + ['LOOKUP(%s,J1:J6,K1:K6)' % v for v in ("0.5", "1", "3.5", "4", "6.5")]
           + ['HLOOKUP(%s,R1:W2,2)' % v for v in ("0.5", "1", "3.5", "4", "6.5")]
           + ['VLOOKUP(3.5,L1:L6,1)', 'VLOOKUP(5.5,N1:N6,1)', 'LOOKUP(3.5,O1:O6)',
              'MATCH(3.5,J1:J6,1)', 'MATCH(3.5,J1:J6,-1)', 'MATCH(4,J1:J6,0)'])

CASES = INDIRECTS + ADDRESSES + TEXTJOINS + VALUES + TIMES + LOOKUPS


def row(k):
    cells = ""
    for column in "ABCDEF":
        data = DATA.get(column, [])
        cells += cell(*data[k]) if k < len(data) else cell("e", "")
    cells += cell("f", CASES[k], "plain", ("TEXTJOIN",))
    for column in "HIJKLMNOPQRSTUVW":
        data = DATA.get(column, [])
        cells += cell(*data[k]) if k < len(data) else cell("e", "")
    return "<table:table-row>%s</table:table-row>" % cells


def table(name, rows):
    return '<table:table table:name="%s">%s</table:table>' % (
        name, "".join("<table:table-row>%s</table:table-row>" % "".join(cell(*c) for c in r)
                      for r in rows))


def flat_document(settings):
    document = minixlsx.flat_spreadsheet(books.STYLES, settings, "Functions",
                                         "".join(row(k) for k in range(len(CASES))))
    more = (table("Probe", [[("e", ""), ("n", 11), ("n", 22)], [("e", ""), ("n", 33), ("n", 44)]])
            + table("My Sheet", [[("n", 7)]])
            + table("Data", [[("n", 1)]]))
    return document.replace("</table:table></office:spreadsheet>",
                            "</table:table>%s</office:spreadsheet>" % more)


if __name__ == "__main__":
    books.HERE = HERE
    books.CASES = CASES
    books.flat_document = flat_document
    books.write_books("syntaxes", CASES)
