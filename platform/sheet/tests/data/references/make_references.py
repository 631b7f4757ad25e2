#!/usr/bin/env python3
"""Builds the references books: references across sheets (Jul:Sep!B2),
the union and intersection of ranges, and the small points where the
reference spreadsheet's results differ from a naive reading: ROUND and
its kin with one argument, which error a sum of several errors gives,
FLOOR and CEILING with a significance of 0 as each format names them, and
this format's own FLOOR and CEILING with their mode. The reference
spreadsheet reads the book (written here as flat XML), saves it as
references.ods and that as references.xlsx; expected.tsv holds one line per
case: the formula (as the .xlsx writes it), what the .ods shows and what
the reference spreadsheet computes for the .xlsx.

The sheets: Report (the cases, case k's formula in F(k)), then Jul, Aug
and Sep, each with figures in B2:B4 (and a text in C2), then Other,
outside the span. Report holds D2:D9 the figures of a budget column, E1
=1/0, E2 =NA(), E3 =NA(), E4 =1/0.

Run from this folder:  python3 make_references.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import csv
import os
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

MONTHS = {"Jul": [100.5, 10, 7], "Aug": [200, 20, 8], "Sep": [301, 30, 9], "Other": [1000, 1000, 1000]}
BUDGET = [1250.5, 16250, 1250, 42000.125, 9000, 11, 225000, 24000]  # D2:D9
ERRORS = ["1/0", "NA()", "NA()", "1/0"]  # E1:E4

# (the formula in the .ods's own syntax, the result's column letter is F)
CASES = [
    # Across sheets.
    "SUM([$Jul.B2:$Sep.B2])",
    "COUNTA([$Jul.B2:$Sep.B4])",
    "AVERAGE([$Jul.B3:$Sep.B3])",
    "SUM([$Jul.B2:$Sep.B4])",
    "COUNTA([$Jul.B2:$Sep.C4])",
    "COUNT([$Jul.B2:$Sep.C4])",
    "MAX([$Jul.B2:$Aug.B4])",
    "MIN([$Aug.B2:$Sep.B4])",
    "SUM([$Jul.B2:$Sep.B2])+[$Jul.B2]",
    "[$Jul.B2:$Sep.B2]",
    "[$Jul.B2:$Sep.B2]+1",
    "SUM([$Jul.B2:$Jul.B4])",
    "SUM([$Aug.B2:$Aug.B2])",
    "SUMPRODUCT([$Jul.B2:$Sep.B2])",
    # Union and intersection.
    "SUM(([.D2:.D5]~[.D8:.D9]))",
    "SUM([.D2:.D5]![.D4:.D8])",
    "COUNT(([.D2:.D5]~[.D8:.D9]))",
    "MAX(([.D2:.D3]~[.D8:.D9]))",
    "[.D2:.D5]![.D4:.D4]",
    "SUM([.D2:.D9]![.D4:.D8]![.D6:.D9])",
    "([.D2:.D5]~[.D8:.D9])",
    "SUM([.D2:.D3]![.D8:.D9])",
    "[.D2:.D3]![.D8:.D9]",
    "ISERROR([.D2]![.D3])",
    # One argument.
    "ROUND(-2.5)",
    "ROUND(2.5)",
    "ROUNDUP(2.1)",
    "ROUNDDOWN(-2.9)",
    # Several errors.
    "SUM([.E1:.E2])",
    "SUM([.E3:.E4])",
    "SUM([.E1];[.E2])",
    "SUM([.E2];[.E1])",
    "SUM([.E1:.E2];[.E2])",
    "SUM([.E2];[.E1:.E2])",
    "SUM([.E1:.E2];[.E3:.E4])",
    "SUM([.E2];[.D2];[.E1])",
    "SUM(1/0;[.E2])",
    "SUM([.E2];1/0)",
    "SUM(NA();[.E1:.E2])",
    "AVERAGE([.E1:.E2];[.E2])",
    "MAX([.E1:.E2];[.E2])",
    "MIN([.E2];[.E1:.E2])",
    "MIN([.E1];[.E2])",
    "PRODUCT([.E2];[.E1:.E2])",
    "AVERAGE([.E2];[.E1:.E2])",
    "COUNT([.E1:.E2];[.D2])",
    # A significance of 0.
    "FLOOR(2.5;0)",
    "COM.MICROSOFT.FLOOR(2.5;0)",
    "CEILING(2.5;0)",
    "COM.MICROSOFT.CEILING(2.5;0)",
    "COM.MICROSOFT.FLOOR(2.5;1)",
    "COM.MICROSOFT.FLOOR(-2.5;-1)",
    "COM.MICROSOFT.FLOOR(-2.5;1)",
    "COM.MICROSOFT.FLOOR(2.5;-1)",
    "COM.MICROSOFT.CEILING(-2.5;1)",
    "COM.MICROSOFT.CEILING(2.5;-1)",
    "COM.MICROSOFT.FLOOR(-2.5)",
    "COM.MICROSOFT.CEILING(-2.5)",
    "COM.MICROSOFT.FLOOR(-2.5;)",
    "COM.MICROSOFT.CEILING(-2.5;)",
    # This format's own FLOOR and CEILING, with a mode.
    "FLOOR(-2.5;1)",
    "FLOOR(2.5;-1)",
    "FLOOR(-2.5;-1)",
    "FLOOR(-2.5;-1;1)",
    "FLOOR(2.5;1;1)",
    "FLOOR(-2.5)",
    "FLOOR(2.5)",
    "FLOOR(-2.5;;1)",
    "FLOOR(-2.5;0)",
    "FLOOR(-2.5;-1;-1)",
    "FLOOR(0;-1)",
    "FLOOR(-7.5;-2.5)",
    "CEILING(-2.5;1)",
    "CEILING(2.5;-1)",
    "CEILING(-2.5;-1)",
    "CEILING(-2.5;-1;1)",
    "CEILING(2.5;1;1)",
    "CEILING(-2.5)",
    "CEILING(2.5)",
    "CEILING(-2.5;;1)",
    "CEILING(-2.5;0)",
    "CEILING(-2.5;-1;-1)",
    "CEILING(0;-1)",
    "CEILING(-7.5;-2.5)",
]


def cell(kind, value):
    if kind == "n":
        return '<table:table-cell office:value-type="float" office:value="%s"/>' % value
    if kind == "s":
        return ('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                '</table:table-cell>' % escape(value))
    if kind == "f":
        return '<table:table-cell table:formula="%s"/>' % escape("of:=" + value, {'"': "&quot;"})
    return "<table:table-cell/>"


def report_row(k):
    cells = cell("e", "") * 3
    cells += cell("n", BUDGET[k - 1]) if 1 <= k <= len(BUDGET) else cell("e", "")
    cells += cell("f", ERRORS[k]) if k < len(ERRORS) else cell("e", "")
    cells += cell("f", CASES[k])
    return "<table:table-row>%s</table:table-row>" % cells


def month_table(name, figures):
    rows = ["<table:table-row>%s</table:table-row>" % cell("s", name)]
    for k, figure in enumerate(figures):
        rows.append("<table:table-row>%s%s%s</table:table-row>" % (
            cell("e", ""), cell("n", figure), cell("s", "note") if k == 0 else ""))
    return '<table:table table:name="%s">%s</table:table>' % (name, "".join(rows))


def flat_document():
    report = ('<table:table table:name="Report">%s</table:table>'
              % "".join(report_row(k) for k in range(len(CASES))))
    months = "".join(month_table(name, figures) for name, figures in MONTHS.items())
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document'
            ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
            ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
            ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
            ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2"'
            ' office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            '<office:body><office:spreadsheet>%s%s</office:spreadsheet></office:body>'
            '</office:document>' % (report, months))


def xlsx_formulas(xlsx, column, count):
    """The formulas of one column of the .xlsx's first sheet, as written."""
    import re
    import zipfile
    with zipfile.ZipFile(xlsx) as z:
        sheet = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
    found = {}
    for m in re.finditer(r'<c r="%s(\d+)"[^>]*?>(.*?)</c>' % column, sheet):
        f = re.search(r"<f[^>]*>(.*?)</f>", m.group(2))
        if f:
            found[int(m.group(1)) - 1] = f.group(1).replace("&lt;", "<").replace(
                "&gt;", ">").replace("&quot;", '"').replace("&amp;", "&")
    return [found.get(k, "") for k in range(count)]


def recomputed_column(xlsx, column, work):
    """What the reference spreadsheet computes for one column of the .xlsx
    it saved, read again without the results it cached (and saved again,
    so that its errors read as that format names them): it saves this
    format's FLOOR and CEILING as FLOOR.MATH and CEILING.MATH, with the
    results of the former, which differ where the significance's sign is
    not the number's."""
    import re
    import shutil
    import zipfile
    folder = os.path.join(work, "recomputed")
    os.makedirs(folder)
    bare = os.path.join(folder, "references.xlsx")
    shutil.copy(xlsx, bare)
    with zipfile.ZipFile(xlsx) as z:
        sheet = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
    sheet = re.sub(r'(<c [^>]*?)(?: t="\w+")?(>(?:(?!</c>).)*?</f>)<v>[^<]*</v>',
                   r"\1\2", sheet)
    minixlsx.replace_whole(bare, "xl/worksheets/sheet1.xml", sheet)
    saved = os.path.join(folder, "saved")
    minixlsx.soffice_convert(bare, "xlsx:Calc MS Excel 2007 XML", saved, work)
    return minixlsx.cached_column(os.path.join(saved, "references.xlsx"), column, len(CASES))


def main():
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "references.fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(flat_document())
        minixlsx.soffice_convert(source, "ods", HERE, work)
        ods = os.path.join(HERE, "references.ods")
        minixlsx.soffice_convert(ods, "xlsx:Calc MS Excel 2007 XML", HERE, work)
        minixlsx.soffice_convert(ods, "csv:Text - txt - csv (StarCalc):9,34,76", work, work)
        with open(os.path.join(work, "references.csv"), encoding="utf-8") as f:
            shown = [row[5] if len(row) > 5 else "" for row in csv.reader(f, delimiter="\t")]
        xlsx = os.path.join(HERE, "references.xlsx")
        recomputed = recomputed_column(xlsx, "F", work)
    cached = minixlsx.cached_column(xlsx, "F", len(CASES))
    for k in range(len(CASES)):
        if cached[k] != recomputed[k]:
            print("%s: cached %s, recomputed %s" % (CASES[k], cached[k], recomputed[k]))
    formulas = xlsx_formulas(xlsx, "F", len(CASES))
    with open(os.path.join(HERE, "expected.tsv"), "w", encoding="utf-8") as out:
        for k in range(len(CASES)):
            out.write("\t".join([formulas[k], shown[k], recomputed[k]]) + "\n")


if __name__ == "__main__":
    main()
