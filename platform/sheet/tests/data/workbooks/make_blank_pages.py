#!/usr/bin/env python3
"""Builds blankpages.ods and blankpages.xlsx, a sheet whose print area runs
over pages that hold nothing but the repeated titles, and blankpages.pdf,
the reference spreadsheet's own printout of it, so that the tests compare
which pages print and how they are numbered.

The sheet "Pages": the print area is A1:G400, row 1 (the title row) names
each column ("CB" .. "CG") and column A (the title column) each row
("R003" .. "R400"), so every page shows which rows and columns it holds.
Columns B to G are wide: a page takes column A and two of them. Of the
rest, only these cells have anything: B3:B60 "Line n", D110 a border and
nothing else, E210 a fill and nothing else, D320 a formula whose result is
an empty text, F390 "Far Corner". Column A and row 1 stand in their place
on the first pages down and across; the pages past them that hold none of
these cells have nothing of their own. The header numbers the pages "Page n of m".

Run from this folder:  python3 make_blank_pages.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

BORDERED, FILLED = 1, 2


def text(ref, value, style=0):
    return '<c r="%s" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (ref, style, escape(value))


def cells_of(row):
    cells = []
    if row == 1:
        cells.append(text("A1", "Corner"))
        cells += [text("%s1" % col, "C" + col) for col in "BCDEFG"]
    else:
        cells.append(text("A%d" % row, "R%03d" % row))
    if 3 <= row <= 60:
        cells.append(text("B%d" % row, "Line %d" % row))
    if row == 110:
        cells.append('<c r="D110" s="%d"/>' % BORDERED)
    if row == 210:
        cells.append('<c r="E210" s="%d"/>' % FILLED)
    if row == 320:
        cells.append('<c r="D320" t="str"><f>""</f><v></v></c>')
    if row == 390:
        cells.append(text("F390", "Far Corner"))
    return "".join(cells)


def pages_sheet():
    rows = "".join('<row r="%d">%s</row>' % (r, cells_of(r)) for r in range(1, 401))
    return ('<cols><col min="1" max="1" width="10" customWidth="1"/>'
            '<col min="2" max="7" width="40" customWidth="1"/></cols>'
            '<sheetData>%s</sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" orientation="portrait"/>'
            '<headerFooter><oddHeader>&amp;CPage &amp;P of &amp;N</oddHeader></headerFooter>'
            % rows)


def main():
    styles = minixlsx.styles(
        [], ['<xf numFmtId="0" fontId="0" fillId="0" borderId="1" applyBorder="1"/>',
             '<xf numFmtId="0" fontId="0" fillId="2" borderId="0" applyFill="1"/>'],
        fills=('<fill><patternFill patternType="none"/></fill>',
               '<fill><patternFill patternType="gray125"/></fill>',
               '<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/></patternFill></fill>'),
        borders=('<border/>',
                 '<border><left style="thin"/><right style="thin"/><top style="thin"/>'
                 '<bottom style="thin"/></border>'))
    minixlsx.write_printed_reference(HERE, "blankpages", [("Pages", pages_sheet())], styles,
                                     [("_xlnm.Print_Area", "Pages!$A$1:$G$400", 0),
                                      ("_xlnm.Print_Titles", "Pages!$A:$A,Pages!$1:$1", 0)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
