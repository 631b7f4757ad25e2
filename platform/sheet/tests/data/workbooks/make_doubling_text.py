#!/usr/bin/env python3
"""Builds doubling.xlsx and doubling.ods: a hostile book of 2 KB whose
formulas would build a text of 8 * 2^44 characters if nothing bounded
them. Sheet "Doubling": C1 "Doubling", C2 the text "xxxxxxxx", and each of
C3 to C46 joins the cell above with itself (=C2&C2, =C3&C3, ...). The
files are written as an attacker would, by hand and without cached
results: no spreadsheet program could save the book computed.

Run from this folder:  python3 make_doubling_text.py
"""
import os
import sys
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

LAST = 46


def xlsx_rows():
    rows = ['<row r="1"><c r="C1" t="inlineStr"><is><t>Doubling</t></is></c></row>',
            '<row r="2"><c r="C2" t="inlineStr"><is><t>xxxxxxxx</t></is></c></row>']
    rows += ['<row r="%d"><c r="C%d"><f>C%d&amp;C%d</f></c></row>' % (r, r, r - 1, r - 1)
             for r in range(3, LAST + 1)]
    return "<sheetData>%s</sheetData>" % "".join(rows)


def ods_content():
    def row(cell):
        return "<table:table-row><table:table-cell table:number-columns-repeated=\"2\"/>%s" \
               "</table:table-row>" % cell
    rows = [row('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                '</table:table-cell>' % text) for text in ("Doubling", "xxxxxxxx")]
    rows += [row('<table:table-cell table:formula="%s"/>'
                 % escape("of:=[.C%d]&[.C%d]" % (r - 1, r - 1)))
             for r in range(3, LAST + 1)]
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-content'
            ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
            ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
            ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
            '<office:body><office:spreadsheet><table:table table:name="Doubling">%s'
            '</table:table></office:spreadsheet></office:body></office:document-content>'
            % "".join(rows))


def write_ods(path):
    manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest'
                ' xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"'
                ' manifest:version="1.2"><manifest:file-entry manifest:full-path="/"'
                ' manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                '<manifest:file-entry manifest:full-path="content.xml"'
                ' manifest:media-type="text/xml"/></manifest:manifest>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                   compress_type=zipfile.ZIP_STORED)
        z.writestr("META-INF/manifest.xml", manifest)
        z.writestr("content.xml", ods_content())


def main():
    minixlsx.write_book(os.path.join(HERE, "doubling.xlsx"), [("Doubling", xlsx_rows())],
                        minixlsx.styles([], []))
    write_ods(os.path.join(HERE, "doubling.ods"))


if __name__ == "__main__":
    main()
