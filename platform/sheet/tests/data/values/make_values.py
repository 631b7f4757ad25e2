#!/usr/bin/env python3
"""Builds the values books: cells that a reader easily loses or
misreads (an empty text beside other texts, booleans, a percentage whose
negative section is bracketed, a time, a text of two paragraphs, a text
with a note) and the formulas that see them. The
reference spreadsheet reads the book (written here as flat XML), saves it
as values.ods and values.xlsx and exports what each cell shows to
expected.tsv, one line per row, the cells of A to D separated by tabs
(a line break within a cell written as \\n).
values-nocase.ods is the same book whose texts compare without regard to
case.

The sheet: A1:A4 the texts "abc", "" and "x" and an empty cell, B1:B4
the powers of two from 1, so that every sum names the cells that
matched; A5:A6 TRUE and FALSE; A7:A8 -0.0456 and 0.0456 in the
percentage format 0.0%;(0.0%); A9 the time 13:30; A10 a text of two
paragraphs (two lines); A11 a text with a note; C2 a formula that gives an empty text,
which counts as blank where the constant A2 does not; column D the
formulas.

Run from this folder:  python3 make_values.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import csv
import os
import re
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from minixlsx import soffice_convert  # noqa: E402

# (kind, value) per row of column A.
CELLS = [("s", "abc"), ("s", ""), ("s", "x"), ("e", ""), ("b", "true"), ("b", "false"),
         ("p", "-0.0456"), ("p", "0.0456"), ("t", "PT13H30M00S"), ("s", "two\nlines"),
         ("c", "noted")]

FORMULAS = [
    'COUNTIF(A1:A4;"=")', 'COUNTIF(A1:A4;"<>")', 'COUNTIF(A1:A4;"")',
    'SUMIF(A1:A4;"<>";B1:B4)', 'SUMIF(A1:A4;"=";B1:B4)', 'COUNTA(A1:A4)', 'COUNTBLANK(A1:A4)',
    'LEN(A2)', 'ISTEXT(A2)', 'ISBLANK(A2)', 'A2=""', 'A1&"|"&A2&"|"&A3', 'COUNTIF(A1:A4;"abc")',
    'A5+1', 'A6+1', 'COUNTA(A5:A6)', 'IF(A5;"yes";"no")', 'IF(A6;"yes";"no")',
    'ISLOGICAL(A5)', 'SUM(A5:A6)', 'COUNTIF(A5:A6;TRUE())', 'AND(A5;NOT(A6))',
    'A7*100', 'TEXT(A7;"0.0%;(0.0%)")', 'COUNTBLANK(C1:C4)', 'COUNTA(C1:C4)',
    'A9*24', 'LEN(A10)', 'LEN(A11)',
]

STYLES = (
    '<office:automatic-styles>'
    '<number:boolean-style style:name="NB"><number:boolean/></number:boolean-style>'
    '<number:percentage-style style:name="NP0"><number:number number:decimal-places="1"'
    ' number:min-decimal-places="1" number:min-integer-digits="1"/>'
    '<number:text>%</number:text></number:percentage-style>'
    '<number:percentage-style style:name="NP"><number:text>(</number:text>'
    '<number:number number:decimal-places="1" number:min-decimal-places="1"'
    ' number:min-integer-digits="1"/><number:text>%)</number:text>'
    '<style:map style:condition="value()&gt;=0" style:apply-style-name="NP0"/>'
    '</number:percentage-style>'
    '<number:time-style style:name="NT"><number:hours number:style="long"/>'
    '<number:text>:</number:text><number:minutes number:style="long"/></number:time-style>'
    '<style:style style:name="ceb" style:family="table-cell" style:data-style-name="NB"/>'
    '<style:style style:name="cet" style:family="table-cell" style:data-style-name="NT"/>'
    '<style:style style:name="cep" style:family="table-cell" style:data-style-name="NP"/>'
    '</office:automatic-styles>')


def open_formula(formula):
    """The formula in the flat document's syntax: cells in brackets."""
    parts = re.split(r'("(?:[^"]|"")*")', formula)
    for i in range(0, len(parts), 2):
        parts[i] = re.sub(r"\b([A-Z]+\d+)(?::([A-Z]+\d+))?",
                          lambda m: "[.%s%s]" % (m.group(1), ":." + m.group(2) if m.group(2) else ""),
                          parts[i])
    return "of:=" + "".join(parts)


def cell(kind, value):
    if kind in ("s", "c"):
        text = "".join("<text:p>%s</text:p>" % escape(line) for line in value.split("\n"))
        if kind == "c":
            text = "<office:annotation><text:p>a note</text:p></office:annotation>" + text
        return ('<table:table-cell office:value-type="string">%s</table:table-cell>'
                % (text or "<text:p/>"))
    if kind == "t":
        return ('<table:table-cell table:style-name="cet" office:value-type="time"'
                ' office:time-value="%s"/>' % value)
    if kind == "n":
        return '<table:table-cell office:value-type="float" office:value="%s"/>' % value
    if kind == "b":
        return ('<table:table-cell table:style-name="ceb" office:value-type="boolean"'
                ' office:boolean-value="%s"/>' % value)
    if kind == "p":
        return ('<table:table-cell table:style-name="cep" office:value-type="percentage"'
                ' office:value="%s"/>' % value)
    if kind == "f":
        return '<table:table-cell table:formula="%s"/>' % escape(open_formula(value),
                                                                {'"': "&quot;"})
    return "<table:table-cell/>"


def flat_document(settings):
    rows = []
    for k in range(max(len(CELLS), len(FORMULAS))):
        kind, value = CELLS[k] if k < len(CELLS) else ("e", "")
        cells = cell(kind, value)
        cells += cell("n", str(2 ** k)) if k < 4 else cell("e", "")
        cells += cell("f", '""') if k == 1 else cell("e", "")
        cells += cell("f", FORMULAS[k]) if k < len(FORMULAS) else ""
        rows.append("<table:table-row>%s</table:table-row>" % cells)
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document'
            ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
            ' xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"'
            ' xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"'
            ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
            ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
            ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"'
            ' xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.2"'
            ' office:mimetype="application/vnd.oasis.opendocument.spreadsheet">%s'
            '<office:body><office:spreadsheet>%s'
            '<table:table table:name="Values">%s</table:table>'
            '</office:spreadsheet></office:body></office:document>'
            % (STYLES, settings, "".join(rows)))


def main():
    with tempfile.TemporaryDirectory() as work:
        books = {"values": "", "values-nocase":
                 '<table:calculation-settings table:case-sensitive="false"/>'}
        for name, settings in books.items():
            source = os.path.join(work, name + ".fods")
            with open(source, "w", encoding="utf-8") as f:
                f.write(flat_document(settings))
            soffice_convert(source, "ods", HERE, work)
        values = os.path.join(HERE, "values.ods")
        soffice_convert(values, "xlsx:Calc MS Excel 2007 XML", HERE, work)
        soffice_convert(values, "csv:Text - txt - csv (StarCalc):9,34,76", work, work)
        with open(os.path.join(work, "values.csv"), encoding="utf-8", newline="") as f:
            rows = list(csv.reader(f, delimiter="\t"))
    with open(os.path.join(HERE, "expected.tsv"), "w", encoding="utf-8") as out:
        for row in rows:
            out.write("\t".join(cell.replace("\n", "\\n") for cell in row) + "\n")


if __name__ == "__main__":
    main()
