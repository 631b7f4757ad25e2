#!/usr/bin/env python3
"""Builds nomargins.ods, whose page style gives no margins, nomargins.xlsx,
and nomargins.pdf and nomargins-xlsx.pdf, the reference spreadsheet's own
printouts of the two files, so that the tests compare where the header,
the footer and the cells stand on the page.

The reference spreadsheet saves a book as nomargins.ods; this script then
takes the margin attributes out of its page layouts and the left and right
margins out of their header and footer styles (as other programs write
page styles), and the spreadsheet prints that file and saves it again as
nomargins.xlsx, which holds the margins it took by default.

The sheet "Margins": A1:C40 hold "R001" .. "R040" in column A and a text in
B and C; the header reads "Page n of m", the footer "LeftFoot" on the left
and "RightFoot" on the right.
The sheet "Rows": A1:A120 hold "L001" .. "L120"; its page has no header or
footer, so that its pages hold as many rows as the default margins leave
room for.

Run from this folder:  python3 make_default_margins.py   (needs soffice)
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


def text(ref, value):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, escape(value))


def margins_sheet():
    rows = "".join('<row r="%d">%s%s%s</row>' % (r, text("A%d" % r, "R%03d" % r),
                                                 text("B%d" % r, "Line"), text("C%d" % r, "Text"))
                   for r in range(1, 41))
    return ('<sheetData>%s</sheetData><pageSetup paperSize="1" orientation="portrait"/>'
            '<headerFooter><oddHeader>&amp;CPage &amp;P of &amp;N</oddHeader>'
            '<oddFooter>&amp;LLeftFoot&amp;RRightFoot</oddFooter></headerFooter>' % rows)


def rows_sheet():
    rows = "".join('<row r="%d">%s</row>' % (r, text("A%d" % r, "L%03d" % r))
                   for r in range(1, 121))
    return '<sheetData>%s</sheetData><pageSetup paperSize="1" orientation="portrait"/>' % rows


def strip_page_margins(ods):
    """Takes fo:margin-* out of every style:page-layout-properties element,
    and the left and right ones out of every header and footer style."""
    with zipfile.ZipFile(ods) as z:
        styles = z.read("styles.xml").decode("utf-8")

    def without(sides):
        return lambda m: re.sub(r' fo:margin-(%s)="[^"]*"' % sides, "", m.group(0))

    layouts = re.sub(r"<style:page-layout-properties[^>]*>", without("top|bottom|left|right"),
                     styles)
    layouts = re.sub(r"<style:header-footer-properties[^>]*>", without("left|right"), layouts)
    minixlsx.replace_text(ods, "styles.xml", styles, layouts)


def main():
    minixlsx.write_printed_reference(HERE, "nomargins",
                                     [("Margins", margins_sheet()), ("Rows", rows_sheet())],
                                     minixlsx.styles([], []), [],
                                     print_xlsx=True, edit_ods=strip_page_margins)
    return 0


if __name__ == "__main__":
    sys.exit(main())
