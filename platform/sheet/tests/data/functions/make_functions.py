#!/usr/bin/env python3
"""Builds the functions books: formulas whose results depend on how the
reference spreadsheet reads its arguments, not on a number format.
SUMPRODUCT over array expressions (comparisons, arithmetic, unary minus,
ABS, LEN and ROUND of ranges), SEARCH with wildcards and tildes, dates of
two-digit years, years before 1900 and after 9999, texts that hold dates, times and
fractions, a truth value in text contexts, and edge cases of rounding,
powers, empty texts, MEDIAN, AND and the order of errors. The reference
spreadsheet reads each book (written here as flat XML) and saves it as
.ods; the books differ only in how SEARCH matches (wildcards, regular
expressions, neither). The wildcards book is also saved as .xlsx, whose
own cached results (with the error codes of that format) are the
expected values of the .xlsx. expected.tsv holds them, one line per
case: the formula, then its shown result in each book (wildcards, plain,
regular expressions, .xlsx).

The sheet: A1:A5 the numbers 1 to 5, B1:B5 10 to 50, C1:C5 the texts
a, b, a, b, c; D1 "Hello world wide", D2 "a*b?c", D3 "a~b", D4 empty,
D5 TRUE, D6 =1/0; E1:E3 empty; case k's formula in F(k), those of
DATED shown as month/day/year.

Run from this folder:  python3 make_functions.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

cell = minixlsx.flat_cell

TEXTS = ["a", "b", "a", "b", "c"]
OTHERS = [("s", "Hello world wide"), ("s", "a*b?c"), ("s", "a~b"), ("e", ""), ("b", "true"),
          ("f", "1/0")]

# Functions that take arrays without array entry: SUMPRODUCT and the
# expressions of its arguments.
ARRAYS = [
    'SUMPRODUCT((A1:A5>2)*A1:A5)', 'SUMPRODUCT(--(A1:A5>2))', 'SUMPRODUCT((C1:C5="b")*B1:B5)',
    'SUMPRODUCT(A1:A5*B1:B5)', 'SUMPRODUCT(ABS(A1:A5-3))', 'SUMPRODUCT(LEN(C1:C5))',
    'SUMPRODUCT(LEN(D1:D3))', 'SUMPRODUCT(ROUND(A1:A5/3,1))', 'SUMPRODUCT(ROUND(B1:B5/7,A1:A5))',
    'SUMPRODUCT((A1:A5>2)*(C1:C5="a"),B1:B5)', 'SUMPRODUCT(A1:A5,B1:B5)', 'SUMPRODUCT(-A1:A5)',
    'SUMPRODUCT(A1:A5+1)', 'SUMPRODUCT(A1:A5^2)', 'SUMPRODUCT(A1:A5>2)',
    'SUMPRODUCT(A1:A5/(A1:A5-3))', 'SUMPRODUCT((A1:A6>2)*A1:A5)', 'SUMPRODUCT(A1:A5*2)',
    'SUMPRODUCT(2*A1:A5,B1:B5)', 'SUMPRODUCT(A1:A5&"")', 'SUMPRODUCT(A1:A5*C1:C5)',
    'SUMPRODUCT((A1:A5>=2)*(A1:A5<=4))', 'SUMPRODUCT(--(C1:C5<>"a"))',
    'SUMPRODUCT((A1:A5>2)+(C1:C5="c"))', 'SUMPRODUCT(A1:A5*D6)', 'SUMPRODUCT(A1:A5*E1:E5)',
    'SUMPRODUCT((A1:A5>2)*1,(B1:B5<40)*1)', 'SUMPRODUCT(A1:B5*2)',
    'SUMPRODUCT(A1:A5*(B1:B5>=F1))', 'SUMPRODUCT(A1:A5*A1:A5>4)', 'SUMPRODUCT(-(-A1:A5))',
    'SUMPRODUCT(A1:A5%)',
]

SEARCHES = [
    'SEARCH("w?r",D1)', 'SEARCH("*d",D1)', 'SEARCH("w*d",D1)', 'SEARCH("~*",D2)',
    'SEARCH("~?",D2)', 'SEARCH("?",D1)', 'SEARCH("W?R",D1)', 'SEARCH("w?r",D1,9)',
    'SEARCH("o",D1,6)', 'SEARCH("~",D3)', 'SEARCH("a~b",D3)', 'SEARCH("b?c",D2)',
    'SEARCH("r.d",D1)', 'SEARCH("l+",D1)', 'SEARCH("*",D1)', 'SEARCH("d*",D1)',
    'SEARCH("x?",D1)', 'SEARCH("~w",D1)', 'FIND("w?r",D1)', 'FIND("?",D2)',
]

YEARS = [
    'DATE(29,1,1)', 'DATE(30,1,1)', 'DATE(99,12,31)', 'DATE(2,1,1)', 'DATE(0,1,1)',
    'YEAR(DATE(29,1,1))', 'YEAR(DATE(2,1,1))', 'TEXT(DATE(2,1,1),"yyyy")',
    'DATE(1899,12,31)', 'DATE(1899,12,30)', 'DATE(1900,1,1)', 'DATE(1850,6,15)',
    'YEAR(DATE(1850,6,15))', 'MONTH(DATE(1850,6,15))', 'DAY(DATE(1850,6,15))',
    'DATE(100,1,1)', 'DATE(1899,12,29)', 'YEAR(-1)', 'DAY(-1)', 'DATE(1582,10,15)',
    'DATE(1582,10,14)', 'DATE(-1,1,1)', 'DATE(1,1,1)',
    # Past the year 9999.
    'DATE(9999,12,31)', 'DATE(10000,1,1)', 'DATE(10000,1,1)-DATE(9999,12,31)',
    'DATE(9999,13,1)', 'DATE(9999,12,32)', 'DATE(32767,12,31)', 'DATE(32768,1,1)',
    'DATE(99999,1,1)', 'DATE(10000,-1,1)', 'YEAR(2958466)', 'MONTH(2958466)', 'DAY(2958466)',
    'YEAR(DATE(20000,6,15))', 'MONTH(DATE(20000,6,15))', 'YEAR(11000000)', 'YEAR(1E+10)',
    'YEAR(-1E+10)', 'TEXT(DATE(10000,1,1),"yyyy-mm-dd")', 'TEXT(2958466,"mm/dd/yyyy")',
    'TEXT(DATE(12345,6,7),"dddd d mmmm yyyy")', 'TEXT(DATE(10000,1,1),"yy")',
    'TEXT(DATE(10000,1,1)+0.75,"yyyy-mm-dd hh:mm")', 'TEXT(1E+10,"yyyy-mm-dd")',
    'VALUE("10000-01-01")', 'VALUE("1/1/10000")',
    'YEAR(11274306)', 'YEAR(11274307)', 'MONTH(11274307)', 'DAY(11274307)',
    'YEAR(2147483648)', 'DATE(32767,12,32)', 'DATE(32767,13,1)',
    'TEXT(11274306,"yyyy-mm-dd")', 'TEXT(11274307,"yyyy-mm-dd")',
    'TEXT(11274307.5,"yyyy-mm-dd hh:mm")', 'TEXT(11274308,"yyyy-mm-dd")',
    'TEXT(2147483647,"yyyy-mm-dd")', 'TEXT(2147483648,"yyyy-mm-dd")',
    'TEXT(2000000000,"yyyy-mm-dd")', 'TEXT(1000000000,"d mmm yyyy")',
    'TEXT(100000000,"yyyy-mm-dd")', 'TEXT(99999999,"yyyy")',
]

# Cases shown as month/day/year.
DATED = ['DATE(1850,6,15)', 'DATE(1899,12,31)', 'DATE(29,1,1)', 'DATE(2,1,1)',
         'DATE(10000,1,1)', 'DATE(9999,12,31)', 'DATE(32767,12,31)', 'DATE(12345,6,7)+0.5',
         '1E+10']

DATE_TEXTS = [
    'VALUE("12/31/2020")', 'VALUE("2020-12-31")', 'VALUE("10:30")', 'VALUE("1 1/2")',
    'YEAR("2020-05-17")', 'MONTH("May 17, 2020")', 'DAY("5/17/2020")', '"10:30"*24',
    '"1 1/2"+1', '"2020-12-31"+0', 'VALUE("-1 1/2")', 'VALUE("12/31/2020 10:30")',
    'VALUE("10:30 PM")', 'VALUE("May 17, 2020")', 'VALUE("17-May-2020")', 'VALUE("0 1/2")',
    'VALUE("1 1/0")', 'VALUE("2/30/2020")', 'YEAR("12/31/20")', 'VALUE("9:30:15")',
    'MONTH("2020-12-31 10:30")', '"12/31/2020"-"12/1/2020"',
]

TRUTHS = [
    '"x"&D5', 'LEN(D5)', 'TEXT(D5,"0.00")', 'EXACT(D5,"TRUE")', 'TRUE>1', 'TRUE=1', 'D5=1',
    'D5&""', 'CONCATENATE("a",D5)', 'D5>1', 'D5="TRUE"', 'D5+1', 'LEFT(D5)', 'TRUE<2',
    'FALSE<0', 'EXACT(D5,1)', '"a"&TRUE()', 'D5<"a"',
]

EDGES = [
    'ROUNDUP(3.0000000000001,0)', 'ROUNDDOWN(2.9999999999999,0)', 'ROUNDUP(-3.0000000000001,0)',
    'ROUNDUP(3.001,0)', 'ROUNDUP(3.000000000001,0)', 'ROUNDUP(3.00000000001,0)',
    'ROUNDDOWN(2.99999999999,0)', 'ROUNDUP(1234.000000001,0)', 'ROUNDUP(1234.00000001,0)',
    'ROUND(2.4999999999999,0)', 'ROUNDUP(3E-20,0)', 'FLOOR(2.5,0)', 'CEILING(2.5,0)', 'FLOOR(0,0)', 'POWER(-8,1/3)',
    'POWER(-8,1/2)', 'POWER(0,-1)', '(-8)^(1/3)', '0^-1', 'POWER(-27,1/3)', 'POWER(-8,2/3)',
    'FIND("",D1)', 'FIND("",D4)', 'FIND("","")', 'SEARCH("",D1)', 'FIND("",D1,3)',
    'MEDIAN(E1:E3)', 'MEDIAN(A1:A5)', 'MEDIAN(C1:C5)', 'AND(TRUE,"TRUE")', 'OR(FALSE,"TRUE")',
    'AND("TRUE")', 'AND(TRUE,C1)', 'D6+NA()', 'NA()+D6', 'D6*NA()', 'SUM(D6,NA())',
    'SUM(NA(),D6)', 'SUM(A1:A5,D6,"x")', 'SUM(1/0,NA())', 'MAX(D6,NA())', 'D6&NA()',
    '(1/0)+NA()', 'D6+D6/0',
]

CASES = ARRAYS + SEARCHES + YEARS + DATED + DATE_TEXTS + TRUTHS + EDGES
FIRST_DATED = len(ARRAYS + SEARCHES + YEARS)

# The books, by the name of their results' column.
SETTINGS = {
    "wildcards": 'table:use-regular-expressions="false" table:use-wildcards="true"',
    "plain": 'table:use-regular-expressions="false" table:use-wildcards="false"',
    "regex": 'table:use-regular-expressions="true" table:use-wildcards="false"',
}
XLSX_SOURCE = "wildcards"

STYLES = (
    '<number:date-style style:name="N1"><number:month/><number:text>/</number:text>'
    '<number:day/><number:text>/</number:text><number:year number:style="long"/>'
    '</number:date-style>'
    '<number:boolean-style style:name="N2"><number:boolean/></number:boolean-style>'
    '<style:style style:name="day" style:family="table-cell" style:data-style-name="N1"/>'
    '<style:style style:name="truth" style:family="table-cell" style:data-style-name="N2"/>')


def row(k):
    cells = cell("n", str(k + 1)) + cell("n", str(10 * (k + 1))) if k < 5 else cell("e", "") * 2
    cells += cell("s", TEXTS[k]) if k < len(TEXTS) else cell("e", "")
    cells += cell(*OTHERS[k]) if k < len(OTHERS) else cell("e", "")
    cells += cell("e", "")
    dated = FIRST_DATED <= k < FIRST_DATED + len(DATED)
    cells += cell("f", CASES[k], "day" if dated else None)
    return "<table:table-row>%s</table:table-row>" % cells


def flat_document(settings):
    return minixlsx.flat_spreadsheet(STYLES, settings, "Functions",
                                     "".join(row(k) for k in range(len(CASES))))


def main():
    minixlsx.write_recomputed_books(HERE, "functions", SETTINGS, flat_document, "F", XLSX_SOURCE,
                                    CASES)


if __name__ == "__main__":
    main()
