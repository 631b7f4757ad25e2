#!/usr/bin/env python3
"""Builds pagebreaks.ods and pagebreaks.xlsx, a book of three sheets with
manual page breaks and page numbers that restart, and pagebreaks.pdf and
pagebreaks-xlsx.pdf, the reference spreadsheet's own printouts of the two
files, so that the tests compare the pages page for page.

Every cell holds its sheet's initial, its column and its row ("FA001"), so
each page shows which cells it holds. Each sheet would fit on one page.
 - "First": A1:F30, row breaks before rows 11 and 21, a column break before
   column D: six pages, numbered on from the first.
 - "Second": A1:C20, a row break before row 9; its page numbers start again
   at 1.
 - "Third": A1:B5; its page numbers run on from the sheet before.
The header reads "Page n of m", the footer the file's name on the left and
the sheet's name on the right.

manybreaks.xlsx and manybreaks.ods are those files as the spreadsheet saved
them, changed to ask too much: in the .xlsx, 5000 row breaks on "First"; in
the .ods, a break before every row of the row style most rows of "First"
take, and a million empty rows of that style after its cells; in both, the
first page number of "Second" far past any count of pages.

Run from this folder:  python3 make_page_breaks.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import re
import shutil
import sys
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402


def text(ref, value):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, escape(value))


def breaks(element, ids, last):
    if not ids:
        return ""
    return '<%s count="%d" manualBreakCount="%d">%s</%s>' % (
        element, len(ids), len(ids),
        "".join('<brk id="%d" max="%d" man="1"/>' % (i, last) for i in ids), element)


def sheet(name, rows, cols, row_breaks=(), col_breaks=(), first_page=None):
    """row_breaks, col_breaks: the last row (column) before each break."""
    data = "".join(
        '<row r="%d">%s</row>' % (r, "".join(text("%s%d" % (c, r), "%s%s%03d" % (name[0], c, r))
                                             for c in cols))
        for r in range(1, rows + 1))
    numbering = (' useFirstPageNumber="1" firstPageNumber="%d"' % first_page
                 if first_page else "")
    return ('<sheetData>%s</sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="1" orientation="portrait"%s/>'
            '<headerFooter><oddHeader>&amp;CPage &amp;P of &amp;N</oddHeader>'
            '<oddFooter>&amp;L&amp;F&amp;R&amp;A</oddFooter></headerFooter>%s%s'
            % (data, numbering, breaks("rowBreaks", row_breaks, 16383),
               breaks("colBreaks", col_breaks, 1048575)))


def main():
    sheets = [("First", sheet("First", 30, "ABCDEF", row_breaks=(10, 20), col_breaks=(3,))),
              ("Second", sheet("Second", 20, "ABC", row_breaks=(8,), first_page=1)),
              ("Third", sheet("Third", 5, "AB"))]
    minixlsx.write_printed_reference(HERE, "pagebreaks", sheets, minixlsx.styles([], []), [],
                                     print_xlsx=True)
    write_too_many_breaks()
    return 0


def part(path, name):
    with zipfile.ZipFile(path) as z:
        return z.read(name).decode("utf-8")


def write_too_many_breaks():
    xlsx = os.path.join(HERE, "manybreaks.xlsx")
    shutil.copy(os.path.join(HERE, "pagebreaks.xlsx"), xlsx)
    first = part(xlsx, "xl/worksheets/sheet1.xml")
    row_breaks = re.search(r"<rowBreaks.*?</rowBreaks>", first).group(0)
    minixlsx.replace_text(xlsx, "xl/worksheets/sheet1.xml", row_breaks,
                          breaks("rowBreaks", range(1, 5001), 16383))
    minixlsx.replace_text(xlsx, "xl/worksheets/sheet2.xml", 'firstPageNumber="1"',
                          'firstPageNumber="4000000000"')

    ods = os.path.join(HERE, "manybreaks.ods")
    shutil.copy(os.path.join(HERE, "pagebreaks.ods"), ods)
    content = part(ods, "content.xml")
    row_style = re.search(r'<style:style style:name="ro1" style:family="table-row">.*?'
                          r'</style:style>', content).group(0)
    minixlsx.replace_text(ods, "content.xml", row_style,
                          row_style.replace('fo:break-before="auto"', 'fo:break-before="page"'))
    minixlsx.replace_text(ods, "content.xml", "</table:table>",
                          '<table:table-row table:style-name="ro1" table:number-rows-repeated='
                          '"1000000"><table:table-cell table:number-columns-repeated="6"/>'
                          '</table:table-row></table:table>')
    minixlsx.replace_text(ods, "styles.xml", 'style:first-page-number="1"',
                          'style:first-page-number="99999999"')


if __name__ == "__main__":
    sys.exit(main())
