#!/usr/bin/env python3
"""Builds nomargins.ods, whose page style gives no margins, nomargins.xlsx,
and nomargins.pdf, the reference spreadsheet's own printout of the .ods, so
that the tests compare where the header and the cells stand on the page.

The reference spreadsheet saves a book as nomargins.ods; this script then
takes the margin attributes out of its page layouts (as other programs
write page styles), and the spreadsheet prints that file and saves it
again as nomargins.xlsx, which holds the margins it took by default.

The sheet "Margins": A1:C40 hold "R001" .. "R040" in column A and a text in
B and C; the header reads "Page n of m".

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
            '<headerFooter><oddHeader>&amp;CPage &amp;P of &amp;N</oddHeader></headerFooter>'
            % rows)


def strip_page_margins(ods):
    """Takes fo:margin-* out of every style:page-layout-properties element."""
    with zipfile.ZipFile(ods) as z:
        styles = z.read("styles.xml").decode("utf-8")
    layouts = re.sub(r"<style:page-layout-properties[^>]*>",
                     lambda m: re.sub(r' fo:margin-(top|bottom|left|right)="[^"]*"', "",
                                      m.group(0)),
                     styles)
    minixlsx.replace_text(ods, "styles.xml", styles, layouts)


def main():
    minixlsx.write_printed_reference(HERE, "nomargins", [("Margins", margins_sheet())],
                                     minixlsx.styles([], []), [],
                                     edit_ods=strip_page_margins)
    return 0


if __name__ == "__main__":
    sys.exit(main())
