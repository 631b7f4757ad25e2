#!/usr/bin/env python3
"""Builds the books whose looks cover far more places than they hold cells:
 - zebra.ods and zebra.xlsx: a sheet shaded every other row across its
   whole width for 2,000 rows (a light fill given to the cells of the rows
   from the first column to the last), a heading in A1 and a number in A3,
   as the reference spreadsheet saves it (it keeps the look as its
   columns' default and the rows between as runs of plain cells; the
   benchmark writes a longer one of the same shape);
 - zebrarows.ods and zebrarows.xlsx: a sheet of 201 rows, every even one
   shaded across the 1,024 columns of the reference spreadsheet's sheet,
   given to the cells of each shaded row (not to the columns): a text in A
   and a number in B of each row, as that spreadsheet saves it (in the .ods
   each shaded row its two cells and one shaded cell repeated 1,022 times,
   in the .xlsx a cell for each shaded place; the benchmark and the tests
   write longer ones of the same shape);
 - farcolumns.ods: sixteen sheets whose columns carry default cell styles
   (a bold number format, a fill) and whose one far cell, XFD1048576 of the
   last sheet, holds a number: about 1 KB, as that spreadsheet saves it
   from a flat document.

Run from this folder:  python3 make_zebra.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

ZEBRA_ROWS = 2000
SHEETS = 16


ZEBRA_STYLES = (
    '<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default">'
    '<style:table-cell-properties fo:background-color="#ddeeff"/></style:style>')


def flat_document(styles, tables):
    """A flat .ods document of the tables given as XML, with the cell styles
    given."""
    document = minixlsx.flat_spreadsheet(styles, "", "S0", "")
    start = document.index("<table:table ")
    end = document.index("</table:table>") + len("</table:table>")
    document = document[:start] + tables + document[end:]
    return document.replace(" office:version=", ' xmlns:fo="urn:oasis:names:tc:opendocument'
                            ':xmlns:xsl-fo-compatible:1.0" office:version=', 1)


def save(work, name, document, *filters):
    source = os.path.join(work, name + ".fods")
    with open(source, "w", encoding="utf-8") as f:
        f.write(document)
    for target in filters:
        minixlsx.soffice_convert(source, target, HERE, work)


def zebra(work):
    rows = []
    for r in range(1, ZEBRA_ROWS + 1):
        cells = ""
        if r == 1:
            cells = minixlsx.flat_cell("s", "Zebra")
        elif r == 3:
            cells = minixlsx.flat_cell("n", "42")
        used = 1 if r == 1 else 2 if r == 3 else 0
        if r % 2 == 1:
            rows.append('<table:table-row>%s<table:table-cell table:style-name="ce1"'
                        ' table:number-columns-repeated="%d"/></table:table-row>'
                        % (cells, 16384 - used))
        else:
            rows.append('<table:table-row>%s</table:table-row>' % (cells or "<table:table-cell/>"))
    table = '<table:table table:name="Zebra">%s</table:table>' % "".join(rows)
    save(work, "zebra", flat_document(ZEBRA_STYLES, table), "ods",
         "xlsx:Calc MS Excel 2007 XML")


ZEBRA_ROWS_ROWS = 201


def zebra_rows(work):
    rows = []
    for r in range(1, ZEBRA_ROWS_ROWS + 1):
        shade = ' table:style-name="ce1"' if r % 2 == 0 else ""
        cells = ('<table:table-cell%s office:value-type="string"><text:p>Line %d</text:p>'
                 '</table:table-cell><table:table-cell%s office:value-type="float"'
                 ' office:value="%d"><text:p>%d</text:p></table:table-cell>'
                 % (shade, r, shade, r, r))
        if shade:
            cells += ('<table:table-cell table:style-name="ce1"'
                      ' table:number-columns-repeated="1022"/>')
        rows.append('<table:table-row>%s</table:table-row>' % cells)
    table = '<table:table table:name="Rows">%s</table:table>' % "".join(rows)
    save(work, "zebrarows", flat_document(ZEBRA_STYLES, table), "ods",
         "xlsx:Calc MS Excel 2007 XML")


FAR_STYLES = (
    '<number:number-style style:name="N1"><number:number number:decimal-places="2"'
    ' number:min-integer-digits="1" number:grouping="true"/></number:number-style>'
    '<style:style style:name="co1" style:family="table-column"><style:table-column-properties'
    ' style:column-width="0.889in"/></style:style>'
    '<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default"'
    ' style:data-style-name="N1"><style:table-cell-properties fo:background-color="#ddeeff"/>'
    '<style:text-properties fo:font-weight="bold"/></style:style>')


def far_columns(work):
    tables = ""
    for i in range(1, SHEETS + 1):
        last = i == SHEETS
        rows = '<table:table-row><table:table-cell table:number-columns-repeated="16384"/></table:table-row>'
        if last:
            rows = ('<table:table-row table:number-rows-repeated="1048575"><table:table-cell'
                    ' table:number-columns-repeated="16384"/></table:table-row>'
                    '<table:table-row><table:table-cell table:number-columns-repeated="16383"/>'
                    '%s</table:table-row>' % minixlsx.flat_cell("n", "7"))
        tables += ('<table:table table:name="S%d"><table:table-column table:style-name="co1"'
                   ' table:number-columns-repeated="16384" table:default-cell-style-name="ce1"/>'
                   '%s</table:table>' % (i, rows))
    save(work, "farcolumns", flat_document(FAR_STYLES, tables), "ods")


def main():
    with tempfile.TemporaryDirectory() as work:
        zebra(work)
        zebra_rows(work)
        far_columns(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
