#!/usr/bin/env python3
"""Builds rowheights.ods and rowheights.xlsx, rows whose height follows
what they hold, and rowheights.pdf, the reference spreadsheet's own
printout, so that the tests compare where its pages break.

The sheet "Heights": column A (8 characters wide) holds a label in each of
rows 1 to 70 ("H001" ...), column B (12 characters) texts set to wrap in
every third row ("Words wrapped over lines"), and B10 "Big" in 20-point
Arial. Row 20 has a set height of 12.8 points though its text wraps.

The .ods the spreadsheet saved is then changed as an .ods written elsewhere
(or before its texts changed) may come: every row style of automatic
height gives 0.178in. The spreadsheet recomputes those rows as it opens
the file: the printout, and the .xlsx it saves from that .ods, have the
heights their texts take, the row of set height as set.

Run from this folder:  python3 make_row_heights.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import re
import sys
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

WRAP, BIG = 1, 2


def text(ref, value, style=0):
    return '<c r="%s" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (ref, style, escape(value))


def heights_sheet():
    rows = []
    for r in range(1, 71):
        cells = text("A%d" % r, "H%03d" % r)
        if r == 10:
            cells += text("B10", "Big", BIG)
        elif r % 3 == 0 or r == 20:
            cells += text("B%d" % r, "Words wrapped over lines", WRAP)
        height = ' ht="12.8" customHeight="1"' if r == 20 else ""
        rows.append('<row r="%d"%s>%s</row>' % (r, height, cells))
    return ('<cols><col min="1" max="1" width="8" customWidth="1"/>'
            '<col min="2" max="2" width="12" customWidth="1"/></cols>'
            '<sheetData>%s</sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" orientation="portrait"/>' % "".join(rows))


def stale_heights(ods):
    """Every row style of automatic height gives 0.178in."""
    def stale(match):
        style = match.group(0)
        if 'style:use-optimal-row-height="true"' not in style:
            return style
        return re.sub(r'style:row-height="[^"]*"', 'style:row-height="0.178in"', style)
    with zipfile.ZipFile(ods) as z:
        content = z.read("content.xml").decode("utf-8")
    minixlsx.replace_text(ods, "content.xml", content,
                          re.sub(r"<style:table-row-properties[^>]*/>", stale, content))


def main():
    styles = minixlsx.styles(
        [],
        ['<xf numFmtId="0" fontId="0" fillId="0" borderId="0" applyAlignment="1">'
         '<alignment wrapText="1"/></xf>',
         '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" applyFont="1"/>'],
        fonts=('<font><sz val="10"/><name val="Arial"/></font>',
               '<font><sz val="20"/><name val="Arial"/></font>'))
    minixlsx.write_printed_reference(HERE, "rowheights", [("Heights", heights_sheet())], styles, [],
                                     edit_ods=stale_heights)
    return 0


if __name__ == "__main__":
    sys.exit(main())
