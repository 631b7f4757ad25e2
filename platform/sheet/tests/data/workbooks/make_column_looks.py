#!/usr/bin/python3
"""Builds the books whose formatted columns and rows give their looks to
places that hold no cell, and what the reference spreadsheet shows once
values are set into those places:
 - columnlooks.ods and columnlooks.xlsx: a form "Form", written here as a
   package with whole columns formatted (<col style=...>) and no cell for
   an empty place, as spreadsheet programs write one, and saved by the
   reference spreadsheet in both formats (default cell styles in the .ods,
   formatted columns in the .xlsx): B a currency, C a percentage, D a date,
   E a yellow fill, F and G none; row 6 formatted across the sheet (a green
   fill and "0.0": its places in B to E take the row's look over their
   column's), D6 a cell of its own ("0.000", no fill), and in row 8 two
   cells of their own in formatted columns (B8 bold "#,##0", E8 "0.000").
   The book's default format (the style Normal, "Default" in the .ods)
   shows two decimals. Column H holds a read directive for each empty
   place, [R,<row>.<column>,USEL,LOOK.<place>,2003,BB], so that a template
   load fills the places from the elements LOOK.B4 ... ;
 - columnlooks-values.tsv: those places and the values given them
   (FILLED), one a line;
 - columnlooks-filled.tsv, columnlooks-filled.pdf (from the .ods) and
   columnlooks-filled-xlsx.tsv, columnlooks-filled-xlsx.pdf (from the
   .xlsx): what the reference spreadsheet shows (tab separated, row by row)
   and prints once each value is set into its place;
 - looksorder.xlsx, written here as a package, and looksorder-values.tsv,
   looksorder-filled.tsv as above: which format a place and a cell take
   where several are given: column B a currency, C a percentage, D a date
   and E a yellow fill; row 6 "0.0" on green with customFormat, row 7 the
   same format without customFormat (which names no format), rows 8 and 9
   as row 6, row 11 as row 6 and empty; in rows 3 to 9 cells that name no
   format (no s attribute), that name the default (s="0") or a format of
   their own; values set into places that hold no cell (row 5 under the
   columns alone, row 11 where the row's format meets the columns').

Run from this folder:  /usr/bin/python3 make_column_looks.py   (needs soffice
and its Python bridge, python3-uno)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

# The places the template fills, and the values the reference spreadsheet
# is given there (the tests give the elements LOOK.<place> these values).
FILLED = {"B4": 250, "C4": 0.1, "D4": 45700, "E4": 7, "F4": 3.5, "B6": 612, "C6": 0.2,
          "D6": 45701, "F6": 8.5, "B8": 1250, "E8": 9}

# The cell formats of both books after the default one: 1 a currency,
# 2 a percentage, 3 a date, 4 a yellow fill, 5 "0.0" on green (the row's),
# 6 "0.000" (a cell's own), 7 bold "#,##0" (a cell's own).
FILLS = ('<fill><patternFill patternType="none"/></fill>',
         '<fill><patternFill patternType="gray125"/></fill>',
         '<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF99"/></patternFill></fill>',
         '<fill><patternFill patternType="solid"><fgColor rgb="FFCCFFCC"/></patternFill></fill>')
FONTS = ('<font><sz val="10"/><name val="Arial"/></font>',
         '<font><b/><sz val="10"/><name val="Arial"/></font>')
XFS = ['<xf numFmtId="164" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>',
       '<xf numFmtId="10" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>',
       '<xf numFmtId="14" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>',
       '<xf numFmtId="0" fontId="0" fillId="2" borderId="0" applyFill="1"/>',
       '<xf numFmtId="165" fontId="0" fillId="3" borderId="0" applyFill="1" applyNumberFormat="1"/>',
       '<xf numFmtId="166" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>',
       '<xf numFmtId="3" fontId="1" fillId="0" borderId="0" applyFont="1" applyNumberFormat="1"/>']
STYLES = minixlsx.styles([(164, '"$"#,##0.00'), (165, "0.0"), (166, "0.000")], XFS, fonts=FONTS,
                         fills=FILLS)
# The form's default format (the first) shows two decimals: a place no
# column, row or cell formats shows a figure so.
FORM_STYLES = minixlsx.styles(
    [(164, '"$"#,##0.00'), (165, "0.0"), (166, "0.000")], XFS, fonts=FONTS, fills=FILLS,
    default_xf='<xf numFmtId="2" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>')
ROW_FORMAT = 5
OWN = 6
BOLD = 7
COLUMNS = ('<cols><col min="1" max="1" width="14.3" customWidth="1"/>'
           '<col min="2" max="2" width="14.3" style="1" customWidth="1"/>'
           '<col min="3" max="3" width="14.3" style="2" customWidth="1"/>'
           '<col min="4" max="4" width="14.3" style="3" customWidth="1"/>'
           '<col min="5" max="5" width="14.3" style="4" customWidth="1"/>'
           '<col min="6" max="7" width="14.3" customWidth="1"/>'
           '<col min="8" max="8" width="37.6" customWidth="1"/></cols>')


def directive(row):
    """The directive of column H in row (2 to 12): the read of the place of
    FILLED in that order."""
    places = list(FILLED)
    if not 0 <= row - 2 < len(places):
        return ""
    place = places[row - 2]
    column = ord(place[0]) - ord("A") + 1
    return "[R,%s.%d,USEL,LOOK.%s,2003,BB]" % (place[1:], column, place)


def row_xml(row):
    """A row of the form as a spreadsheet program writes it: a cell for each
    place that holds something or a format of its own, none for the empty
    places of the formatted columns."""
    cells = []
    if row == 1:
        cells = [minixlsx.inline_text("%s1" % c, t)
                 for c, t in zip("BCDEF", ("Amount", "Rate", "Date", "Count", "Plain"))]
    labels = {4: "Columns", 6: "Row", 8: "Own"}
    if row in labels:
        cells.append(minixlsx.inline_text("A%d" % row, labels[row],
                                          ROW_FORMAT if row == 6 else 0))
    if row == 6:
        cells.append('<c r="D6" s="%d"/>' % OWN)
    if row == 8:
        cells.append('<c r="B8" s="%d"/>' % BOLD)
        cells.append('<c r="E8" s="%d"/>' % OWN)
    if directive(row):
        cells.append(minixlsx.inline_text("H%d" % row, directive(row),
                                          ROW_FORMAT if row == 6 else 0))
    formatted = ' s="%d" customFormat="1"' % ROW_FORMAT if row == 6 else ""
    return '<row r="%d"%s>%s</row>' % (row, formatted, "".join(cells))


def column_looks_sheet():
    return COLUMNS + "<sheetData>%s</sheetData>" % "".join(row_xml(r) for r in range(1, 13))


# The places of looksorder.xlsx set after it is read, as FILLED above.
LOOKS_FILLED = {"B5": 250, "C5": 0.1, "D5": 45700, "E5": 7, "F5": 3.25, "B11": 612, "C11": 0.2,
                "E11": 9, "G11": 8.5}


def looks_order_book(path):
    def cell(reference, value, style=None):
        named = "" if style is None else ' s="%d"' % style
        return '<c r="%s"%s><v>%s</v></c>' % (reference, named, value)

    def cells(row, style=None, columns="ABCDEF"):
        values = {"A": row, "B": 250, "C": 0.1, "D": 45700, "E": 7, "F": 3.25}
        return "".join(cell("%s%d" % (c, row), values[c], style) for c in columns)

    rows = ['<row r="1">%s</row>' % "".join(
                minixlsx.inline_text("%s1" % c, c) for c in "ABCDEF"),
            '<row r="3">%s</row>' % cells(3),
            '<row r="4">%s</row>' % cells(4, 0),
            '<row r="6" s="5" customFormat="1">%s</row>' % cells(6),
            '<row r="7" s="5">%s</row>' % cells(7, None, "ABF"),
            '<row r="8" s="5" customFormat="1">%s</row>' % cells(8, 0, "ABEF"),
            '<row r="9" s="5" customFormat="1">%s%s</row>' % (cell("A9", 9), cell("B9", 250, 1)
                                                              + cell("E9", 7, 2)),
            '<row r="11" s="5" customFormat="1"></row>']
    body = ('<cols><col min="2" max="2" width="14" style="1" customWidth="1"/>'
            '<col min="3" max="3" width="12" style="2"/><col min="4" max="4" width="12" style="3"/>'
            '<col min="5" max="5" width="12" style="4"/></cols><sheetData>%s</sheetData>'
            % "".join(rows))
    minixlsx.write_book(path, [("Order", body)], STYLES)


def main():
    with tempfile.TemporaryDirectory() as work:
        minixlsx.write_saved_books(HERE, "columnlooks", [("Form", column_looks_sheet())],
                                   FORM_STYLES, work)
        ods = os.path.join(HERE, "columnlooks.ods")
        minixlsx.write_filled_reference(ods, FILLED, HERE, "columnlooks-filled", work)
        minixlsx.write_filled_reference(os.path.join(HERE, "columnlooks.xlsx"), FILLED, HERE,
                                        "columnlooks-filled-xlsx", work)
        order = os.path.join(HERE, "looksorder.xlsx")
        looks_order_book(order)
        minixlsx.write_filled_reference(order, LOOKS_FILLED, work, "looksorder-filled", work)
        os.replace(os.path.join(work, "looksorder-filled.tsv"),
                   os.path.join(HERE, "looksorder-filled.tsv"))
    for name, values in (("columnlooks", FILLED), ("looksorder", LOOKS_FILLED)):
        with open(os.path.join(HERE, name + "-values.tsv"), "w", encoding="utf-8") as out:
            out.writelines("%s\t%s\n" % place for place in values.items())
    return 0


if __name__ == "__main__":
    sys.exit(main())
