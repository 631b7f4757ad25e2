#!/usr/bin/env python3
"""Builds the range ends books: ranges whose ends are functions that give a
reference (INDEX, OFFSET, INDIRECT, CHOOSE and IF of references) or defined
names, as form authors write "from here to the row a MATCH found", and what
the range operator gives for ends that are no reference. The reference
spreadsheet reads the book (written here as flat XML) and saves it as .ods
and as .xlsx; expected.tsv holds, one line per case, the formula, its shown
result in the .ods and the cached value of the .xlsx once the reference
spreadsheet has opened it and computed it again.

The first sheet: A2:A7 the months Jan to Jun under the heading "Month" in
A1, B2:B7 their amounts under "Amount" in B1; E1:E5 3 1 4 1 5; the names
FirstCell ($E$1) and LastCell ($E$5); case k's formula in G(k), shown with
15 decimals (one in braces is an array formula). The sheet Other holds
B1:B3 10 20 30.

This file also holds what the books of the other folders that test array
functions share (the aggregates and textjoins books).

Run from this folder:  python3 make_range_ends.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA_DIR = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(DATA_DIR, "financeforms"))
sys.path.insert(0, DATA_DIR)
import make_finance_forms as books  # noqa: E402
import minixlsx  # noqa: E402

LONG_NAMES = ("AGGREGATE", "TEXTJOIN", "CONCAT", "STDEV.S", "MODE.SNGL", "PERCENTRANK.INC")

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun"]
AMOUNTS = [1200.5, 980, 1430.25, 1105, 1610.75, 870]
DATA = {
    "A": [("s", "Month")] + [("s", m) for m in MONTHS],
    "B": [("s", "Amount")] + [("n", a) for a in AMOUNTS],
    "E": [("n", v) for v in (3, 1, 4, 1, 5)],
}

ISSUE = [
    "SUM(E1:INDEX(E1:E5,3))", "SUM(INDEX(E1:E5,2):INDEX(E1:E5,4))",
    "AVERAGE(INDEX(E1:E5,1):INDEX(E1:E5,MATCH(4,E1:E5,0)))", "COUNTA(E1:INDEX(E:E,5))",
    "SUM(OFFSET(E1,1,0):OFFSET(E1,3,0))", 'SUM(INDIRECT("E1"):INDIRECT("E3"))',
]
ENDS = [
    "SUM(E1:IF(1,E3,E4))", "SUM(E1:IF(0,E3,E4))", "SUM(E1:CHOOSE(2,E2,E4))",
    "SUM(CHOOSE(2,E2,E4):E1)", "SUM(FirstCell:INDEX(E1:E5,3))", "SUM(E2:LastCell)",
    "SUM(FirstCell:LastCell)", "SUM(INDEX(E1:E5,4):E2)", "SUM(E1:INDEX(E1:E5,0))",
    "SUM(OFFSET(E1,0,0,2,1):E4)", "SUM(E1:OFFSET(E1,2,0))", 'SUM(INDIRECT("E1:E2"):E4)',
    "SUM(E1:INDEX(E:E,MATCH(4,E:E,0)))", "SUM($B$2:INDEX(B:B,MATCH(\"Mar\",A:A,0)))",
    "AVERAGE(B2:INDEX(B2:B7,COUNTA(A2:A7)))", "MAX(OFFSET(B2,2,0):B7)",
    "of:=SUM([$Other.B1]:INDEX([$Other.B1:.B3];2))", "ROWS(E1:INDEX(E1:E5,4))",
    "COLUMNS(A1:INDEX(A1:E1,3))", "ROWS(INDEX(E1:E5,2):INDEX(E1:E5,4):E1)",
    "COUNTIF(E1:INDEX(E1:E5,5),1)", 'SUMIF(E1:INDEX(E1:E5,5),">2")',
    "INDEX(E1:INDEX(E1:E5,5),3)", "MATCH(4,E1:INDEX(E1:E5,5),0)",
    "VLOOKUP(4,E1:INDEX(E1:E5,5),1,0)", "SUMPRODUCT((E1:INDEX(E1:E5,4)>1)*1)",
    "{=SUM(E1:INDEX(E1:E5,3)*2)}", "{=SUM(IF(E1:INDEX(E1:E5,5)>2,1))}",
    "E1:INDEX(E1:E5,1)", "E2:INDEX(E1:E5,4)", "ISREF(E1:INDEX(E1:E5,2))",
    "SUM(E1:INDEX(E1:E5,9))", "SUM(E1:NA())", "SUM(1:E3)", "SUM(E1:1)", 'SUM(E1:"E3")',
    "SUM(OFFSET(E1,0,0):OFFSET(E1,-1,0))", 'SUM(INDIRECT("E9"):INDIRECT("E7"))',
    "SUM(E1:INDEX(E1:E5,2)+1)",
]
# Ends on two sheets: the range stays on the first end's sheet.
SHEETS = [
    "of:=SUM([$Other.B1]:INDEX([.B1:.B7];3))", "of:=COUNT([$Other.B1]:INDEX([.E1:.E5];3))",
    "of:=MAX([$Other.B1]:INDEX([.B1:.B7];2))", "of:=ROWS([$Other.B1]:INDEX([.B1:.B7];2))",
    "of:=SUM(INDEX([.B1:.B7];2):[$Other.B3])",
]
# Ranges and arrays a function takes whole in any formula.
WHOLE = [
    'LEN(TEXTJOIN(",",0,ROW(1:6000)))', "AREAS((E1:E2,E4,B1))", "AREAS(E1:E5)",
    "AREAS(FirstCell:LastCell)", "{=SUM(OFFSET(E1,0,0):OFFSET(E1,ROW(1:3),0))}",
]
CASES = ISSUE + ENDS + SHEETS + WHOLE

NAMES = ('<table:named-expressions>'
         '<table:named-range table:name="FirstCell" table:base-cell-address="$Functions.$A$1"'
         ' table:cell-range-address="$Functions.$E$1"/>'
         '<table:named-range table:name="LastCell" table:base-cell-address="$Functions.$A$1"'
         ' table:cell-range-address="$Functions.$E$5"/>'
         '</table:named-expressions>')


def case_cell(formula):
    """A case's cell: an array formula of one cell when in braces; a case
    written in the flat document's own syntax ("of:=") as it stands."""
    if formula.startswith("of:="):
        return ('<table:table-cell table:style-name="plain" table:formula="%s"/>'
                % minixlsx.attr(formula))
    if formula.startswith("{="):
        return ('<table:table-cell table:style-name="plain"'
                ' table:number-matrix-columns-spanned="1" table:number-matrix-rows-spanned="1"'
                ' table:formula="%s"/>'
                % minixlsx.attr(minixlsx.open_formula(formula[2:-1], LONG_NAMES)))
    return minixlsx.flat_cell("f", formula, "plain", LONG_NAMES)


def data_cells(data, columns, k):
    cells = ""
    for column in columns:
        values = data.get(column, [])
        cells += minixlsx.flat_cell(*values[k]) if k < len(values) else minixlsx.flat_cell("e", "")
    return cells


def table(name, rows):
    return '<table:table table:name="%s">%s</table:table>' % (
        name, "".join("<table:table-row>%s</table:table-row>"
                      % "".join(minixlsx.flat_cell(*c) for c in r) for r in rows))


def row(k):
    return "<table:table-row>%s%s</table:table-row>" % (
        data_cells(DATA, "ABCDEF", k), case_cell(CASES[k]))


def flat_document(settings):
    document = minixlsx.flat_spreadsheet(books.STYLES, settings, "Functions",
                                         "".join(row(k) for k in range(len(CASES))))
    other = table("Other", [[("e", ""), ("n", 10 * k)] for k in (1, 2, 3)])
    return document.replace("</table:table></office:spreadsheet>",
                            "</table:table>%s%s</office:spreadsheet>" % (other, NAMES))


def write(here, prefix, cases, document):
    """Writes the books of a folder from its cases and its flat document."""
    books.HERE = here
    books.CASES = cases
    books.flat_document = document
    books.write_books(prefix, cases)


def write_cases(here, prefix, data, cases):
    """Writes the books of a folder whose sheet "Functions" holds the data
    (columns A to F) beside case k's formula in G(k)."""
    def row(k):
        return "<table:table-row>%s%s</table:table-row>" % (
            data_cells(data, "ABCDEF", k), case_cell(cases[k]))

    def flat_document(settings):
        return minixlsx.flat_spreadsheet(books.STYLES, settings, "Functions",
                                         "".join(row(k) for k in range(len(cases))))

    write(here, prefix, cases, flat_document)


if __name__ == "__main__":
    write(HERE, "rangeends", CASES, flat_document)
