#!/usr/bin/env python3
"""Builds printcells.ods and printcells.xlsx, a sheet of cells whose print
depends on more than their text, and printcells.pdf and printcells-xlsx.pdf,
the reference spreadsheet's own printouts of the two files, so that the
tests compare them.

The sheet "Cells" prints its grid lines (printOptions gridLines) and its
header reads "Printed &T" (the time of printing). Columns A to G are 10
characters wide, H 5.
 - B2:D3 are merged and hold "Merged"; every cell of the area has a thin
   border on each side, as .xlsx files keep the outline of a merged area.
 - C5 holds "Centred heading spreading both ways", centred, wider than its
   column; B5 and D5 are empty.
 - H7 holds the date 2024-01-15 shown as m/d/yyyy, too wide for column H.
 - B9 holds 1234.5 under the accounting format
   _($* #,##0.00_);_($* (#,##0.00);_($* "-"??_);_(@_).
 - H14 holds "End".
The sheet "Merges" prints without grid lines: B2:D3 are merged as on
"Cells", their outline kept on every cell of the area, and hold "Merged".

Run from this folder:  python3 make_print_cells.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

BOXED, CENTRED, DATE, ACCOUNTING = 1, 2, 3, 4
ACCOUNTING_CODE = '_($* #,##0.00_);_($* (#,##0.00);_($* "-"??_);_(@_)'


def text(ref, value, style=0):
    return '<c r="%s" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (ref, style, escape(value))


def boxed(ref):
    return '<c r="%s" s="%d"/>' % (ref, BOXED)


MERGE = ('<row r="2">%s%s%s</row>' % (text("B2", "Merged", BOXED), boxed("C2"), boxed("D2"))
         + '<row r="3">%s%s%s</row>' % (boxed("B3"), boxed("C3"), boxed("D3")))
PAGE = ('<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
        '<pageSetup paperSize="1" orientation="portrait"/>')


def merges_sheet():
    return ('<cols><col min="1" max="7" width="10" customWidth="1"/></cols>'
            '<sheetData>%s</sheetData><mergeCells count="1"><mergeCell ref="B2:D3"/></mergeCells>'
            % MERGE + PAGE)


def cells_sheet():
    cols = ('<col min="1" max="7" width="10" customWidth="1"/>'
            '<col min="8" max="8" width="5" customWidth="1"/>')
    rows = [
        MERGE,
        '<row r="5">%s</row>' % text("C5", "Centred heading spreading both ways", CENTRED),
        '<row r="7"><c r="H7" s="%d"><v>45306</v></c></row>' % DATE,
        '<row r="9"><c r="B9" s="%d"><v>1234.5</v></c></row>' % ACCOUNTING,
        '<row r="14">%s</row>' % text("H14", "End"),
    ]
    return ('<cols>%s</cols><sheetData>%s</sheetData><mergeCells count="1">'
            '<mergeCell ref="B2:D3"/></mergeCells><printOptions gridLines="1"/>%s'
            '<headerFooter><oddHeader>&amp;CPrinted &amp;T</oddHeader></headerFooter>'
            % (cols, "".join(rows), PAGE))


def main():
    thin = '<%s style="thin"><color rgb="FF000000"/></%s>'
    border = "<border>%s</border>" % "".join(thin % (side, side)
                                             for side in ("left", "right", "top", "bottom"))
    styles = minixlsx.styles(
        [(164, "m/d/yyyy"), (165, ACCOUNTING_CODE)],
        ['<xf numFmtId="0" fontId="0" fillId="0" borderId="1" applyBorder="1"/>',
         '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" applyAlignment="1">'
         '<alignment horizontal="center"/></xf>',
         '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>',
         '<xf numFmtId="165" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>'],
        borders=('<border/>', border))
    minixlsx.write_printed_reference(HERE, "printcells", [("Cells", cells_sheet()), ("Merges", merges_sheet())], styles, [],
                                     print_xlsx=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
