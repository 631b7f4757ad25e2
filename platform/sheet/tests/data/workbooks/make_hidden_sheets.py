#!/usr/bin/env python3
"""Builds hiddensheets.ods and hiddensheets.xlsx, a book whose month sheets
are hidden and some of whose sheets have nothing to print, and
hiddensheets.pdf, the reference spreadsheet's own printout of it, so that
the tests compare which pages print and how they are numbered.

Every sheet numbers its pages "Page n of m" in its header and names itself
in its footer. Sheets, in order:
 - "Summary": the title "Year Summary" and, for each month sheet, its name
   and its amount, read from the month sheet (=Jul!B2 ...).
 - "Jul" .. "Jun", "Adj1", "Adj2": 14 hidden sheets, each with its title
   "Month Jul" ... in A1 and an amount in B2.
 - "Notes": a print area A1:D20 holding no value (B3 only filled), and a
   text outside it, in F30.
 - "Blank": nothing at all.
 - "Totals": the title "Year Totals" and the sum of the summary's amounts.

Run from this folder:  python3 make_hidden_sheets.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

MONTHS = ["Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
          "Adj1", "Adj2"]
FILLED = 1
PAGE = ('<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
        '<pageSetup paperSize="1" orientation="portrait"/>'
        '<headerFooter><oddHeader>&amp;CPage &amp;P of &amp;N</oddHeader>'
        '<oddFooter>&amp;C&amp;A</oddFooter></headerFooter>')
COLS = '<cols><col min="1" max="1" width="20" customWidth="1"/></cols>'
text = minixlsx.inline_text


def sheet(rows):
    return "%s<sheetData>%s</sheetData>%s" % (COLS, "".join(rows), PAGE)


def summary_sheet():
    rows = ['<row r="1">%s</row>' % text("A1", "Year Summary")]
    for i, month in enumerate(MONTHS):
        r = i + 3
        rows.append('<row r="%d">%s<c r="B%d"><f>%s!B2</f></c></row>'
                    % (r, text("A%d" % r, month), r, month))
    return sheet(rows)


def month_sheet(index, month):
    return sheet(['<row r="1">%s</row>' % text("A1", "Month " + month),
                  '<row r="2"><c r="B2"><v>%d</v></c></row>' % (100 * (index + 1))])


def notes_sheet():
    return sheet(['<row r="3"><c r="B3" s="%d"/></row>' % FILLED,
                  '<row r="30">%s</row>' % text("F30", "Outside the print area")])


def totals_sheet():
    last = len(MONTHS) + 2
    return sheet(['<row r="1">%s</row>' % text("A1", "Year Totals"),
                  '<row r="2"><c r="B2"><f>SUM(Summary!B3:B%d)</f></c></row>' % last])


def main():
    sheets = [("Summary", summary_sheet())]
    sheets += [(month, month_sheet(i, month)) for i, month in enumerate(MONTHS)]
    notes = len(sheets)
    sheets += [("Notes", notes_sheet()), ("Blank", sheet([])), ("Totals", totals_sheet())]
    styles = minixlsx.styles(
        [], ['<xf numFmtId="0" fontId="0" fillId="2" borderId="0" applyFill="1"/>'],
        fills=('<fill><patternFill patternType="none"/></fill>',
               '<fill><patternFill patternType="gray125"/></fill>',
               '<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/></patternFill></fill>'))
    minixlsx.write_printed_reference(HERE, "hiddensheets", sheets, styles,
                                     [("_xlnm.Print_Area", "Notes!$A$1:$D$20", notes)],
                                     hidden=MONTHS)
    return 0


if __name__ == "__main__":
    sys.exit(main())
