#!/usr/bin/env python3
"""Builds pagestyles.ods, a book whose sheets print with several page
styles, and pagestyles.pdf, the reference spreadsheet's own printout of the
whole book, so that the tests compare the page numbers where a sheet's page
style changes.

Each sheet prints one page whose header reads "Page n of m" and whose cells
hold the sheet's name. The sheets and their page styles:
 - "One", "Two": style A, which gives no first page number: the second
   numbers on from the first;
 - "Own": style B, which gives none either: a sheet whose style differs
   from the sheet's before starts again at 1;
 - "Cont1", "Cont2": styles C and D, both "continue": they number on;
 - "Five1", "Five2": style E, which begins at 5: its first sheet starts at
   5, the second (the same style) numbers on;
 - "Back": style A again after E: it starts again at 1.

The document is written as a flat .ods; the spreadsheet saves it as
pagestyles.ods and prints it.

Run from this folder:  python3 make_page_styles.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

# Sheet name, page style.
SHEETS = [("One", "A"), ("Two", "A"), ("Own", "B"), ("Cont1", "C"), ("Cont2", "D"),
          ("Five1", "E"), ("Five2", "E"), ("Back", "A")]
# Page style, its first page number (None: not given).
STYLES = [("A", None), ("B", None), ("C", "continue"), ("D", "continue"), ("E", "5")]


def table(index, name):
    cells = "".join('<table:table-row><table:table-cell office:value-type="string"><text:p>'
                    '%s %d</text:p></table:table-cell></table:table-row>' % (name, r)
                    for r in range(1, 4))
    return ('<table:table table:name="%s" table:style-name="ta%d">%s</table:table>'
            % (name, index, cells))


def document():
    table_styles = "".join(
        '<style:style style:name="ta%d" style:family="table" style:master-page-name="%s">'
        '<style:table-properties table:display="true"/></style:style>' % (i, style)
        for i, (_, style) in enumerate(SHEETS, 1))
    layouts = "".join(
        '<style:page-layout style:name="pm%s"><style:page-layout-properties'
        ' fo:page-width="8.5in" fo:page-height="11in" style:print-orientation="portrait"%s/>'
        '<style:header-style><style:header-footer-properties fo:min-height="0.3in"'
        ' fo:margin-bottom="0.1in"/></style:header-style></style:page-layout>'
        % (style, "" if first is None else ' style:first-page-number="%s"' % first)
        for style, first in STYLES)
    masters = "".join(
        '<style:master-page style:name="%s" style:page-layout-name="pm%s"><style:header>'
        '<text:p>Page <text:page-number/> of <text:page-count/></text:p></style:header>'
        '<style:footer style:display="false"/></style:master-page>' % (style, style)
        for style, _ in STYLES)
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document %s office:version="1.2"'
            ' office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            '<office:automatic-styles>%s%s</office:automatic-styles>'
            '<office:master-styles>%s</office:master-styles>'
            '<office:body><office:spreadsheet>%s</office:spreadsheet></office:body>'
            '</office:document>'
            % (minixlsx.FLAT_NAMESPACES, table_styles, layouts, masters,
               "".join(table(i, name) for i, (name, _) in enumerate(SHEETS, 1))))


def main():
    minixlsx.write_printed_flat(HERE, "pagestyles", document())
    return 0


if __name__ == "__main__":
    sys.exit(main())
