#!/usr/bin/env python3
"""Builds pagenumbers.ods and pagenumbers.xlsx, a book of three sheets on
one page style that gives no first page number, and pagenumbers.pdf, the
reference spreadsheet's own printout, so that the tests compare the page
numbers of a whole book's printout.

A page style without a first page number numbers its sheet on from the
sheet before, as a new book of the spreadsheet has it: the printout reads
"Page 1 of 4" to "Page 4 of 4", not "Page 1" again on every sheet.
 - "Cover": A1:B5, one page;
 - "Lines": A1:B40, two pages (a manual break before row 21);
 - "Funds": A1:B5, one page.
Every cell holds its sheet's initial, its column and its row ("LA001").
The header reads "Page n of m".

The document is written as a flat .ods; the spreadsheet saves it as
pagenumbers.ods, that again as pagenumbers.xlsx, and prints it.

Run from this folder:  python3 make_page_numbers.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

SHEETS = [("Cover", 5, None), ("Lines", 40, 21), ("Funds", 5, None)]


def row(name, r, style):
    cells = "".join('<table:table-cell office:value-type="string"><text:p>%s%s%03d</text:p>'
                    '</table:table-cell>' % (name[0], c, r) for c in "AB")
    return '<table:table-row table:style-name="%s">%s</table:table-row>' % (style, cells)


def table(name, rows, break_before):
    return ('<table:table table:name="%s" table:style-name="ta1">%s</table:table>'
            % (name, "".join(row(name, r, "broken" if r == break_before else "ro1")
                             for r in range(1, rows + 1))))


def document():
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document %s office:version="1.2"'
            ' office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            '<office:automatic-styles>'
            '<style:style style:name="ta1" style:family="table" style:master-page-name="Default">'
            '<style:table-properties table:display="true"/></style:style>'
            '<style:style style:name="ro1" style:family="table-row"><style:table-row-properties'
            ' style:row-height="0.178in" fo:break-before="auto"/></style:style>'
            '<style:style style:name="broken" style:family="table-row"><style:table-row-properties'
            ' style:row-height="0.178in" fo:break-before="page"/></style:style>'
            '<style:page-layout style:name="pm1"><style:page-layout-properties'
            ' fo:page-width="8.5in" fo:page-height="11in" style:print-orientation="portrait"/>'
            '<style:header-style><style:header-footer-properties fo:min-height="0.3in"'
            ' fo:margin-bottom="0.1in"/></style:header-style></style:page-layout>'
            '</office:automatic-styles>'
            '<office:master-styles><style:master-page style:name="Default"'
            ' style:page-layout-name="pm1"><style:header><text:p>Page <text:page-number/> of'
            ' <text:page-count/></text:p></style:header><style:footer style:display="false"/>'
            '</style:master-page></office:master-styles>'
            '<office:body><office:spreadsheet>%s</office:spreadsheet></office:body>'
            '</office:document>'
            % (minixlsx.FLAT_NAMESPACES, "".join(table(*sheet) for sheet in SHEETS)))


def main():
    minixlsx.write_printed_flat(HERE, "pagenumbers", document())
    return 0


if __name__ == "__main__":
    sys.exit(main())
