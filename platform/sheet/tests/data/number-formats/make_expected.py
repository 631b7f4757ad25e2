#!/usr/bin/env python3
"""Builds expected.tsv: the text a reference spreadsheet shows for each case
of cases.tsv. Each case becomes one cell of a small .xlsx carrying the format
code; the reference spreadsheet converts that book to CSV "as shown".

Run from this folder:  python3 make_expected.py
Needs soffice (libreoffice-calc-nogui). The output is committed; the tests
read it and never start soffice.
"""
import csv
import os
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))


def read_cases():
    cases = []
    with open(os.path.join(HERE, "cases.tsv"), encoding="utf-8") as f:
        for line in f.readlines()[1:]:
            line = line.rstrip("\n")
            if not line:
                continue
            code, value = line.split("\t")
            cases.append((code, value))
    return cases


def cell_xml(row, style, value):
    ref = "A%d" % row
    if value.startswith('"'):
        text = escape(value.strip('"'))
        return '<c r="%s" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (ref, style, text)
    return '<c r="%s" s="%d"><v>%s</v></c>' % (ref, style, value)


def build_xlsx(path, cases):
    codes = []
    for code, _ in cases:
        if code not in codes:
            codes.append(code)
    num_fmts = "".join(
        '<numFmt numFmtId="%d" formatCode="%s"/>' % (164 + i, escape(c, {'"': "&quot;"}))
        for i, c in enumerate(codes))
    xfs = "".join(
        '<xf numFmtId="%d" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>'
        % (164 + i) for i in range(len(codes)))
    styles = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<numFmts count="%d">%s</numFmts>'
        '<fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts>'
        '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
        '<borders count="1"><border/></borders>'
        '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
        '<cellXfs count="%d"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>%s</cellXfs>'
        '</styleSheet>' % (len(codes), num_fmts, len(codes) + 1, xfs))
    rows = "".join(
        '<row r="%d">%s</row>' % (i + 1, cell_xml(i + 1, codes.index(code) + 1, value))
        for i, (code, value) in enumerate(cases))
    sheet = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<cols><col min="1" max="1" width="60" customWidth="1"/></cols>'
        '<sheetData>%s</sheetData></worksheet>' % rows)
    workbook = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="Cases" sheetId="1" r:id="rId1"/></sheets></workbook>')
    rels = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>')
    book_rels = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
        '</Relationships>')
    types = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
        '</Types>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels)
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", book_rels)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        z.writestr("xl/styles.xml", styles)


def main():
    cases = read_cases()
    with tempfile.TemporaryDirectory() as work:
        book = os.path.join(work, "cases.xlsx")
        build_xlsx(book, cases)
        profile = "file://" + os.path.join(work, "profile")
        # Field separator tab, no text quote, UTF-8, cells as shown.
        subprocess.run(
            ["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
             "csv:Text - txt - csv (StarCalc):9,,76,1,,1033,false,false,true",
             "--outdir", work, book],
            check=True, timeout=180, stdout=subprocess.DEVNULL)
        with open(os.path.join(work, "cases.csv"), encoding="utf-8") as f:
            shown = [line.rstrip("\n") for line in f]
    shown += [""] * (len(cases) - len(shown))
    with open(os.path.join(HERE, "expected.tsv"), "w", encoding="utf-8", newline="") as out:
        out.write("format code\tvalue\tshown text (generated by make_expected.py)\n")
        for (code, value), text in zip(cases, shown):
            out.write("%s\t%s\t%s\n" % (code, value, text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
