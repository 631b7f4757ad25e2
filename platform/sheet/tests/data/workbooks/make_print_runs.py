#!/usr/bin/env python3
"""Builds printruns.ods and printruns.xlsx, texts that run on over the grid
lines and merged areas that a page break cuts, and printruns.pdf and
printruns-xlsx.pdf, the reference spreadsheet's own printouts of the two
files, so that the tests compare them.

The sheet "Runs" prints its grid lines (printOptions gridLines); columns A
to H are 10 characters wide.
 - B2 holds "Left text running over three columns", C2:F2 empty.
 - G4 holds "Right text running over two", aligned right; E4 and F4 empty.
 - D6 holds "Centred text spreading both ways", centred; C6 and E6 empty.
 - B8 holds "Stopped by the next cell" and C8 holds "Next".
 - H10 holds "End".
The sheet "Cut" prints without grid lines and breaks its pages after row
5. B4:C7 is merged and holds "CutLow" (aligned at the bottom, as by
default), E4:F7 holds "CutHigh" aligned at the top; every cell of both
areas has a thin border on each side. A1 holds "Top" and A10 "Below".

Run from this folder:  python3 make_print_runs.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

RIGHT, CENTRED, BOXED, BOXED_TOP = 1, 2, 3, 4
PAGE = ('<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
        '<pageSetup paperSize="1" orientation="portrait"/>')
COLS = '<cols><col min="1" max="8" width="10" customWidth="1"/></cols>'


def text(ref, value, style=0):
    return '<c r="%s" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (ref, style, escape(value))


def runs_sheet():
    rows = [
        '<row r="2">%s</row>' % text("B2", "Left text running over three columns"),
        '<row r="4">%s</row>' % text("G4", "Right text running over two", RIGHT),
        '<row r="6">%s</row>' % text("D6", "Centred text spreading both ways", CENTRED),
        '<row r="8">%s%s</row>' % (text("B8", "Stopped by the next cell"), text("C8", "Next")),
        '<row r="10">%s</row>' % text("H10", "End"),
    ]
    return ('%s<sheetData>%s</sheetData><printOptions gridLines="1"/>%s'
            % (COLS, "".join(rows), PAGE))


def cut_sheet():
    def boxed_row(r, first=None):
        cells = []
        for col, label, style in (("B", "CutLow", BOXED), ("C", None, BOXED),
                                  ("E", "CutHigh", BOXED_TOP), ("F", None, BOXED_TOP)):
            ref = "%s%d" % (col, r)
            if first and label:
                cells.append(text(ref, label, style))
            else:
                cells.append('<c r="%s" s="%d"/>' % (ref, style))
        return '<row r="%d">%s</row>' % (r, "".join(cells))

    rows = ['<row r="1">%s</row>' % text("A1", "Top")]
    rows += [boxed_row(r, r == 4) for r in range(4, 8)]
    rows.append('<row r="10">%s</row>' % text("A10", "Below"))
    return ('%s<sheetData>%s</sheetData><mergeCells count="2"><mergeCell ref="B4:C7"/>'
            '<mergeCell ref="E4:F7"/></mergeCells>%s'
            '<rowBreaks count="1" manualBreakCount="1"><brk id="5" max="16383" man="1"/></rowBreaks>'
            % (COLS, "".join(rows), PAGE))


def main():
    thin = '<%s style="thin"><color rgb="FF000000"/></%s>'
    border = "<border>%s</border>" % "".join(thin % (side, side)
                                             for side in ("left", "right", "top", "bottom"))
    styles = minixlsx.styles(
        [],
        ['<xf numFmtId="0" fontId="0" fillId="0" borderId="0" applyAlignment="1">'
         '<alignment horizontal="right"/></xf>',
         '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" applyAlignment="1">'
         '<alignment horizontal="center"/></xf>',
         '<xf numFmtId="0" fontId="0" fillId="0" borderId="1" applyBorder="1"/>',
         '<xf numFmtId="0" fontId="0" fillId="0" borderId="1" applyBorder="1" applyAlignment="1">'
         '<alignment vertical="top"/></xf>'],
        borders=('<border/>', border))
    minixlsx.write_printed_reference(HERE, "printruns", [("Runs", runs_sheet()), ("Cut", cut_sheet())],
                                     styles, [], print_xlsx=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
