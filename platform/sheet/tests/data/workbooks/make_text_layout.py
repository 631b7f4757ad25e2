#!/usr/bin/env python3
"""Builds textlayout.ods and textlayout.xlsx, texts turned, stacked, shrunk
to fit and indented within their cells, and textlayout.pdf, the reference
spreadsheet's own printout (the same from either file), so that the tests
compare where each text stands and how large it prints.

The sheet "Layout": column A is 12 characters wide, B to H 10; row 2 is
80 points high and holds turned texts:
 B2 "Upward" turned 90 degrees (alignment as the value gives it, bottom);
 C2 "Rising" turned 90 degrees, centred both ways;
 D2 "Falling" turned 180 (.xlsx; 90 degrees clockwise);
 E2 "Slanted" turned 45 degrees;
 F2 "Tower" stacked, letter under letter;
 G2 the number 2024 turned 90 degrees;
 H2 "Topmost" turned 90 degrees, right-aligned at the top.
Row 4 shrinks to fit: A4 "Shrunken heading over its width" and C4
1234567.5 under #,##0.00, each wider than its column.
Rows 6 to 8 are indented: A6 "Indented" one level, A7 "Deeper" three,
A8 "Rightward" two levels right-aligned. A10 holds "End".

It also writes turnedgeneral.xlsx as other spreadsheets write turned cells,
without a horizontal alignment of their own, and turnedgeneral.pdf, the
reference spreadsheet's printout of that very file: on its sheet "Turned"
(columns 10 characters wide, row 2 80 points high) B2 "Ninety" is turned
90 degrees, C2 "Clockwise" 120 (30 clockwise), D2 "Pile" stacked and E2
the number 2025 45 degrees.

Run from this folder:  python3 make_text_layout.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

# Cell formats after the default one, by index from 1.
ALIGNMENTS = [
    'textRotation="90"',
    'textRotation="90" horizontal="center" vertical="center"',
    'textRotation="180"',
    'textRotation="45"',
    'textRotation="255"',
    'shrinkToFit="1"',
    'indent="1" horizontal="left"',
    'indent="3" horizontal="left"',
    'indent="2" horizontal="right"',
    'textRotation="90" horizontal="right" vertical="top"',
]
UP, RISING, FALLING, SLANTED, TOWER, SHRUNK, INDENT1, INDENT3, RIGHT2, TOPMOST = range(1, 11)
AMOUNT = 11


def text(ref, value, style):
    return '<c r="%s" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (ref, style, escape(value))


def layout_sheet():
    cols = ('<col min="1" max="1" width="12" customWidth="1"/>'
            '<col min="2" max="8" width="10" customWidth="1"/>')
    rows = [
        '<row r="2" ht="80" customHeight="1">%s</row>' % "".join([
            text("B2", "Upward", UP), text("C2", "Rising", RISING),
            text("D2", "Falling", FALLING), text("E2", "Slanted", SLANTED),
            text("F2", "Tower", TOWER), '<c r="G2" s="%d"><v>2024</v></c>' % UP,
            text("H2", "Topmost", TOPMOST)]),
        '<row r="4">%s<c r="C4" s="%d"><v>1234567.5</v></c></row>'
        % (text("A4", "Shrunken heading over its width", SHRUNK), AMOUNT),
        '<row r="6">%s</row>' % text("A6", "Indented", INDENT1),
        '<row r="7">%s</row>' % text("A7", "Deeper", INDENT3),
        '<row r="8">%s</row>' % text("A8", "Rightward", RIGHT2),
        '<row r="10">%s</row>' % text("A10", "End", 0),
    ]
    return ('<cols>%s</cols><sheetData>%s</sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" orientation="portrait"/>'
            % (cols, "".join(rows)))


def turned_general_book():
    """The book of turned cells under the General alignment: the reference
    spreadsheet aligns them by their turn, not by their values."""
    import tempfile
    xfs = ['<xf numFmtId="0" fontId="0" fillId="0" borderId="0" applyAlignment="1">'
           '<alignment textRotation="%d"/></xf>' % turn for turn in (90, 120, 255, 45)]
    cells = [text("B2", "Ninety", 1), text("C2", "Clockwise", 2), text("D2", "Pile", 3),
             '<c r="E2" s="4"><v>2025</v></c>']
    sheet = ('<cols><col min="1" max="6" width="10" customWidth="1"/></cols><sheetData>'
             '<row r="2" ht="80" customHeight="1">%s</row></sheetData>'
             '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
             ' footer="0.3"/><pageSetup paperSize="1" orientation="portrait"/>' % "".join(cells))
    book = os.path.join(HERE, "turnedgeneral.xlsx")
    minixlsx.write_book(book, [("Turned", sheet)], minixlsx.styles([], xfs))
    with tempfile.TemporaryDirectory() as work:
        minixlsx.soffice_convert(book, "pdf", HERE, work)


def main():
    xfs = ['<xf numFmtId="0" fontId="0" fillId="0" borderId="0" applyAlignment="1">'
           '<alignment %s/></xf>' % alignment for alignment in ALIGNMENTS]
    xfs.append('<xf numFmtId="4" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"'
               ' applyAlignment="1"><alignment shrinkToFit="1"/></xf>')
    styles = minixlsx.styles([], xfs)
    minixlsx.write_printed_reference(HERE, "textlayout", [("Layout", layout_sheet())], styles, [])
    turned_general_book()
    return 0


if __name__ == "__main__":
    sys.exit(main())
