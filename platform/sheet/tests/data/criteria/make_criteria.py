#!/usr/bin/env python3
"""Builds the criteria books: the conditional aggregates (COUNTIF, SUMIF,
AVERAGEIF and their several-criteria kin) and the lookups (MATCH, VLOOKUP,
HLOOKUP, LOOKUP) on one column of mixed cells, in documents that differ
only in their calculation settings: how criteria and lookups match texts
(wildcards * ? ~, regular expressions, or neither) and whether texts
compare with regard to case. The reference spreadsheet reads each book
(written here as flat XML), saves it as .ods and computes the results; the
wildcards book that ignores case, as an .xlsx book does, is also saved as
.xlsx, whose own cached results (with the error codes of that format) are
the expected values of the .xlsx. expected.tsv holds them, one line per
case: the formula, then its result in each book (wildcards, plain, regular
expressions, wildcards ignoring case, .xlsx).

The sheet: A1:A15 the cells matched (texts "01" twice, 13, 1, an empty
cell, ="", "apple", "Apple pie", text "1", 0, -5, TRUE, "a*b", "ab",
text "1.0"); A16:A20 error values and texts that read like them; A21:A32
7 shown as "7.00", dates shown as year-month-day, 0.5, text "5" before
the number 5, and texts with wildcards or the operators of regular
expressions; B the
powers of two from 1, so that every sum names the cells that matched; C a
second column to match ("x", "y", empty in turn); D the row numbers, with
errors in D8 and D21, to sum; case k's formula in E(k); F1:F4 a sorted
column and G1:K2 a table across, to look up.

Run from this folder:  python3 make_criteria.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

CELLS = [("s", "01"), ("s", "01"), ("n", "13"), ("n", "1"), ("e", ""), ("f", '""'),
         ("s", "apple"), ("s", "Apple pie"), ("s", "1"), ("n", "0"), ("n", "-5"),
         ("b", "true"), ("s", "a*b"), ("s", "ab"), ("s", "1.0"),
         ("f", "1/0"), ("f", "NA()"), ("s", "#DIV/0!"), ("f", "SQRT(-1)"), ("s", "#N/A"),
         ("m", "7"), ("d", "2024-02-01"), ("d", "2024-02-29"), ("d", "2024-03-01T12:00:00"),
         ("n", "0.5"), ("s", "5"), ("n", "5"), ("s", "a~b"), ("s", "~"), ("s", "a.b"),
         ("s", "(x)"), ("s", "[x")]
ROWS = 32
SECOND = (["x", "y", ""] * ROWS)[:ROWS]
SUMMED = [("f", "NA()") if k == 8 else ("f", "1/0") if k == 21 else ("n", str(k))
          for k in range(1, ROWS + 1)]
# A sorted column (F) and a table across (G1:K2) to look up.
SORTED = [("s", "apple"), ("s", "banana"), ("s", "cherry"), ("s", "date")]
ACROSS = [[("s", "apple"), ("s", "a*b"), ("s", "5"), ("n", "5"), ("s", "~")],
          [("n", str(k)) for k in range(1, 6)]]

# Criteria as an author writes them in a formula.
CRITERIA = [
    '"01"', '"=01"', '1', '"1"', '"13"', '">1"', '">=1"', '"<13"', '"<=01"', '"<>1"',
    '"<>01"', '"<>13"', '"=1"', '"1.0"', '"1e0"', '" 1"', '"$1"', '"1%"', '"-5"', '">-10"',
    '0', '"0"', '"=0"', '"<0"', 'TRUE()', '"TRUE"', '"true"', '"=TRUE"',
    '""', '"="', '"<>"', '">"', '"<"', '">="', '"="""""', '"<>"""""',
    '"apple"', '"APPLE"', '"=apple"', '"<>apple"', '" apple"', '">a"', '"<b"',
    '"app*"', '"a?ple"', '"*"', '"=*"', '"?"', '"1*"', '"T*"', '"a~*b"', '"a*b"', '"<>a*"',
    '"<>*"', '"a.*"', '"app.*"', '"ap+le"',
    'A4', 'A1', 'A5', 'A6',
]

OTHERS = [
    'AVERAGEIF(A1:A15,"01",B1:B15)', 'AVERAGEIF(A1:A15,"<>1",B1:B15)',
    'AVERAGEIF(A1:A15,"app*",B1:B15)', 'AVERAGEIF(A1:A15,"",B1:B15)',
    'AVERAGEIF(B1:B15,">1000")', 'AVERAGEIF(A1:A15,">100",B1:B15)',
    'SUMIFS(B1:B15,A1:A15,"01",C1:C15,"x")', 'SUMIFS(B1:B15,A1:A15,"<>",C1:C15,"y")',
    'SUMIFS(B1:B15,A1:A15,"a*",C1:C15,"<>")',
    'COUNTIFS(A1:A15,"1",C1:C15,"<>")', 'COUNTIFS(A1:A15,"",C1:C15,"")',
    'COUNTIFS(A1:A15,"<>01",C1:C15,"=")',
    'AVERAGEIFS(B1:B15,A1:A15,">=0",C1:C15,"x")', 'AVERAGEIFS(B1:B15,A1:A15,"?",C1:C15,"<>")',
    'AVERAGEIFS(B1:B15,A1:A15,"zzz")',
    'MAXIFS(B1:B15,A1:A15,"01")', 'MAXIFS(B1:B15,A1:A15,"app*",C1:C15,"x")',
    'MINIFS(B1:B15,A1:A15,"<>1",C1:C15,"y")', 'MINIFS(B1:B15,A1:A15,"1")',
    'MINIFS(B1:B15,A1:A15,"nothing")',
]

# Error values in the cells matched and in the cells summed: a criterion
# that names an error counts the cells holding it (and texts written the
# same); a value to sum, average or compare that is an error makes the
# result that error.
ERRORS = [
    'COUNTIF(A1:A20,"#DIV/0!")', 'COUNTIF(A1:A20,"#N/A")', 'COUNTIF(A1:A20,"=#DIV/0!")',
    'COUNTIF(A1:A20,"<>#DIV/0!")', 'COUNTIF(A1:A20,"<>#N/A")', 'COUNTIF(A1:A20,"#div/0!")',
    'COUNTIF(A1:A20,"#D*")', 'COUNTIF(A1:A20,"#N.A")', 'COUNTIF(A1:A20,">#A")',
    'COUNTIF(A1:A20,"<>")', 'COUNTIF(A1:A20,"<>1")', 'COUNTIF(A16:A20,1)',
    'SUMIF(A1:A20,"#DIV/0!",B1:B20)', 'SUMIF(A1:A20,"#N/A",B1:B20)',
    'COUNTIFS(A1:A20,"#N/A",C1:C20,"y")', 'SUMIFS(B1:B20,A1:A20,"#N/A",C1:C20,"<>")',
    'SUMIF(C1:C30,"x",D1:D30)', 'SUMIF(C1:C30,"y",D1:D30)', 'SUMIF(C1:C30,"",D1:D30)',
    'SUMIF(D1:D30,">20")', 'SUMIF(D1:D30,"<5")', 'SUMIF(A1:A20,"#N/A",D1:D20)',
    'SUMIFS(D1:D30,C1:C30,"<>y")', 'SUMIFS(D1:D30,C1:C30,"x",D1:D30,">3")',
    'AVERAGEIF(C1:C30,"x",D1:D30)', 'AVERAGEIF(C1:C30,"y",D1:D30)',
    'AVERAGEIFS(D1:D30,C1:C30,"x")', 'AVERAGEIFS(D1:D30,C1:C30,"")',
    'MAXIFS(D1:D30,C1:C30,"x")', 'MAXIFS(D1:D30,C1:C30,"y")', 'MINIFS(D1:D30,C1:C30,"")',
    'COUNTIFS(C1:C30,"y",D1:D30,"<>0")', 'COUNTIF(D1:D30,"<>7")',
]

# Arguments out of a function's range: the error each format writes for it.
ERROR_KINDS = [
    'SQRT(-1)', 'VLOOKUP(13,A1:B15,3,0)', 'VLOOKUP(13,A1:B15,0,0)', 'VLOOKUP(99,A1:B15,3,0)',
    'HLOOKUP(1,A1:B15,16,0)', 'INDEX(A1:A15,16)', 'INDEX(A1:B3,2,3)', 'INDEX(A1:A15,-1)',
    'INDEX(A1:B3,4,1)', 'ISERR(SQRT(-1))', 'IFERROR(SQRT(-1),7)', 'A19', 'A19&"x"',
]

# Lookups match texts as the criteria do, under the same settings; a text
# matches the text numbers show; a sorted lookup of a pattern finds the
# first value it matches, else the last value not above it.
LOOKUPS = [
    'MATCH("app*",A1:A32,0)', 'MATCH("a?ple",A1:A32,0)', 'MATCH("a.*",A1:A32,0)',
    'MATCH("ap+le",A1:A32,0)', 'MATCH("APPLE",A1:A32,0)', 'MATCH("a~*b",A1:A32,0)',
    'MATCH("a*b",A1:A32,0)', 'MATCH("a~b",A1:A32,0)', 'MATCH("a~~b",A1:A32,0)',
    'MATCH("~",A1:A32,0)', 'MATCH("~~",A1:A32,0)', 'MATCH("a~.b",A1:A32,0)',
    'MATCH("a.b",A1:A32,0)', 'MATCH("(x)",A1:A32,0)', 'MATCH("[x",A1:A32,0)',
    'MATCH("=apple",A1:A32,0)', 'MATCH("5",A1:A32,0)', 'MATCH("5",A27:A32,0)',
    'MATCH(5,A21:A32,0)', 'MATCH("13",A1:A32,0)', 'MATCH("1",A1:A32,0)', 'MATCH("01",A1:A32,0)',
    'MATCH("7",A1:A32,0)', 'MATCH("7.00",A1:A32,0)', 'MATCH("1*",A1:A32,0)',
    'MATCH("2024-02-01",A1:A32,0)', 'MATCH("2024-03*",A1:A32,0)', 'MATCH(TRUE(),A5:A32,0)',
    'MATCH(1,A5:A32,0)', 'MATCH(-5,A1:A32,0)', 'MATCH("#N/A",A1:A32,0)',
    'VLOOKUP("app*",A1:B32,2,0)', 'VLOOKUP("7.00",A1:B32,2,0)', 'VLOOKUP("5",A27:B32,2,0)',
    'VLOOKUP("a.b",A1:B32,2,0)', 'VLOOKUP("?",A1:B32,2,0)',
    'HLOOKUP("app*",G1:K2,2,0)', 'HLOOKUP("5",G1:K2,2,0)', 'HLOOKUP(5,G1:K2,2,0)',
    'HLOOKUP("~",G1:K2,2,0)', 'HLOOKUP("a.b",G1:K2,2,0)',
    'MATCH("b*",F1:F4,1)', 'MATCH("bz*",F1:F4,1)', 'MATCH("b.*",F1:F4,1)',
    'MATCH("c?erry",F1:F4,1)', 'MATCH("banana",F1:F4)', 'MATCH("c",F1:F4,1)',
    'LOOKUP("b*",F1:F4)', 'LOOKUP("ch*",F1:F4,G2:J2)', 'VLOOKUP("d*",F1:F4,1)',
]

# Criteria that read as dates or times compare with the day numbers of the
# cells as numbers do.
DATES = [
    'COUNTIF(A1:A32,">=2024-02-01")', 'SUMIF(A1:A32,">=2024-02-01",B1:B32)',
    'COUNTIF(A1:A32,"2/29/2024")', 'COUNTIF(A1:A32,"<2/29/2024")', 'COUNTIF(A1:A32,"<>2/29/2024")',
    'COUNTIF(A1:A32,"=2024-02-29")', 'COUNTIF(A1:A32,"2024-2-1")', 'COUNTIF(A1:A32,"Feb 1, 2024")',
    'COUNTIF(A1:A32,"February 1, 2024")', 'COUNTIF(A1:A32,"1-Feb-2024")',
    'COUNTIF(A1:A32,"2/29/24")', 'COUNTIF(A1:A32,"2/30/2024")', 'COUNTIF(A1:A32,"Feb 30, 2024")',
    'COUNTIF(A1:A32,"13/1/2024")', 'COUNTIF(A1:A32,"2024/02/01")', 'COUNTIF(A1:A32,"29.2.2024")',
    'COUNTIF(A1:A32,"3/1/2024 12:00")', 'COUNTIF(A1:A32,"2024-03-01 12:00:00")',
    'COUNTIF(A1:A32,">3/1/2024")', 'COUNTIF(A1:A32,"12:00")', 'COUNTIF(A1:A32,"<=12:00")',
    'COUNTIF(A1:A32,"12:00 PM")', 'COUNTIF(A1:A32,"<1:30 pm")', 'COUNTIF(A1:A32,"25:00")',
    'COUNTIF(A1:A32,"2024-02-29*")', 'COUNTIF(A1:A32," 2024-02-01 ")', 'COUNTIF(A1:A32,"7.00")',
    'COUNTIF(A1:A32,"7.0*")', 'COUNTIF(A1:A32,"<>7.0*")',
    'AVERAGEIFS(B1:B32,A1:A32,">=1/1/2024",A1:A32,"<3/1/2024")',
    'SUMIFS(B1:B32,A1:A32,">2024-02-01",A1:A32,"<=2024-03-01 12:00")',
]

# Comparisons of texts tell upper from lower case when the book says so (a
# before A, both before b); criteria, lookups and SWITCH ignore case.
CASE = [
    '"a"="A"', '"a"<>"A"', '"a"<"A"', '"A"<"a"', '"a"<"B"', '"B"<"a"', '"ab"<"Aa"', '"Ab"<"ab"',
    '"x"<"X"', '"abc"<"ABD"', '"A1"="a1"', 'A7="APPLE"', 'A7="apple"', 'A8>"apple PIE"',
    'A8>="Apple pie"', 'IF("x"="X",1,0)', 'EXACT("a","A")', 'SWITCH("b","B",1,"b",2)',
    'COUNTIF(A1:A32,"APPLE PIE")', 'MATCH("APPLE PIE",A1:A32,0)', 'MATCH("Apple pie",F1:F4,1)',
]

CASES = (["COUNTIF(A1:A15,%s)" % c for c in CRITERIA] +
         ["SUMIF(A1:A15,%s,B1:B15)" % c for c in CRITERIA] + OTHERS + ERRORS + ERROR_KINDS + LOOKUPS + DATES + CASE)

# The books, by the name of their results' column.
SETTINGS = {
    "wildcards": 'table:use-regular-expressions="false" table:use-wildcards="true"',
    "plain": 'table:use-regular-expressions="false" table:use-wildcards="false"',
    "regex": 'table:use-regular-expressions="true" table:use-wildcards="false"',
    "insensitive": 'table:case-sensitive="false" table:use-regular-expressions="false"'
                   ' table:use-wildcards="true"',
}
XLSX_SOURCE = "insensitive"

# Numbers with two decimals ("m" cells) and dates as year-month-day ("d").
STYLES = (
    '<number:number-style style:name="N2"><number:number number:decimal-places="2"'
    ' number:min-decimal-places="2" number:min-integer-digits="1"/></number:number-style>'
    '<number:date-style style:name="N3"><number:year number:style="long"/>'
    '<number:text>-</number:text><number:month number:style="long"/>'
    '<number:text>-</number:text><number:day number:style="long"/></number:date-style>'
    '<style:style style:name="decimals" style:family="table-cell" style:data-style-name="N2"/>'
    '<style:style style:name="day" style:family="table-cell" style:data-style-name="N3"/>')


def open_formula(formula):
    # The newer functions go by their long names there.
    return minixlsx.open_formula(formula, ("MAXIFS", "MINIFS", "SWITCH"))


def cell(kind, value):
    if kind == "s":
        return ('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                '</table:table-cell>' % escape(value))
    if kind == "n":
        return '<table:table-cell office:value-type="float" office:value="%s"/>' % value
    if kind == "m":
        return ('<table:table-cell table:style-name="decimals" office:value-type="float"'
                ' office:value="%s"/>' % value)
    if kind == "d":
        return ('<table:table-cell table:style-name="day" office:value-type="date"'
                ' office:date-value="%s"/>' % value)
    if kind == "b":
        return ('<table:table-cell office:value-type="boolean" office:boolean-value="%s"/>'
                % value)
    if kind == "f":
        return '<table:table-cell table:formula="%s"/>' % escape(open_formula(value),
                                                                {'"': "&quot;"})
    return "<table:table-cell/>"


def flat_document(settings):
    rows = []
    for k in range(max(ROWS, len(CASES))):
        cells = cell(*CELLS[k]) if k < len(CELLS) else cell("e", "")
        cells += cell("n", str(2 ** k)) if k < ROWS else cell("e", "")
        cells += cell("s", SECOND[k]) if k < ROWS and SECOND[k] else cell("e", "")
        cells += cell(*SUMMED[k]) if k < ROWS else cell("e", "")
        cells += cell("f", CASES[k]) if k < len(CASES) else cell("e", "")
        cells += cell(*SORTED[k]) if k < len(SORTED) else cell("e", "")
        cells += "".join(cell(*c) for c in ACROSS[k]) if k < len(ACROSS) else ""
        rows.append("<table:table-row>%s</table:table-row>" % cells)
    return minixlsx.flat_spreadsheet(STYLES, settings, "Criteria", "".join(rows))


def main():
    minixlsx.write_recomputed_books(HERE, "criteria", SETTINGS, flat_document, "E", XLSX_SOURCE,
                                    CASES)


if __name__ == "__main__":
    main()
