#!/usr/bin/env python3
"""Builds cellfonts.ods and cellfonts.xlsx, texts whose cell style sets a
font together with wrapping, turning, shrinking or an indent, and
cellfonts.pdf, the reference spreadsheet's own printout, so that the tests
compare the fonts read and the texts' printed height.

The sheet "Fonts" (column A 8 characters wide, column B 30): column A holds
a label in each row, column B the case's text:
  row 1  "Tiny"       6 pt, wrapped
  row 2  "Leaning"    8 pt bold italic, wrapped
  row 3  "Serif"      14 pt Liberation Serif in red (#c00000), wrapped
  row 4  "Turned"     7 pt, turned 90 degrees
  row 5  "Shrunk"     12 pt, shrunk to fit
  row 6  "Inset"      8 pt, indented 0.25in
  row 7  "Inherited"  wrapped, on the named style "Small" that gives 6 pt
                      italic in blue (#0000c0)
  row 8  "Named"      the named style "Small" itself
  row 9  "Plain"      no style of its own: the document's default cell
                      style (style:default-style) gives 9 pt
Rows 10 to 14 repeat "Tiny" so that the spreadsheet saves its style as
column B's default cell style, which the cells then leave out.

The document is written as a flat .ods; the spreadsheet saves it as
cellfonts.ods, that again as cellfonts.xlsx, and prints it.

Run from this folder:  python3 make_cell_fonts.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

NAMESPACES = " ".join('xmlns:%s="urn:oasis:names:tc:opendocument:xmlns:%s"' % pair for pair in (
    ("office", "office:1.0"), ("style", "style:1.0"), ("text", "text:1.0"),
    ("table", "table:1.0"), ("fo", "xsl-fo-compatible:1.0"), ("svg", "svg-compatible:1.0")))


def font(size=None, extra=""):
    sized = ' fo:font-size="%s"' % size if size else ""
    return "<style:text-properties%s%s/>" % (sized, extra)


def cell_style(name, parent, cell="", paragraph="", text=""):
    return ('<style:style style:name="%s" style:family="table-cell" style:parent-style-name="%s">'
            '%s%s%s</style:style>'
            % (name, parent,
               "<style:table-cell-properties %s/>" % cell if cell else "",
               "<style:paragraph-properties %s/>" % paragraph if paragraph else "", text))


WRAP = 'fo:wrap-option="wrap"'
CASES = [
    ("Tiny", cell_style("ce1", "Default", WRAP, text=font("6pt"))),
    ("Leaning", cell_style("ce2", "Default", WRAP, text=font(
        "8pt", ' fo:font-weight="bold" fo:font-style="italic"'))),
    ("Serif", cell_style("ce3", "Default", WRAP, text=font(
        "14pt", ' style:font-name="Liberation Serif" fo:color="#c00000"'))),
    ("Turned", cell_style("ce4", "Default", 'style:rotation-angle="90"', text=font("7pt"))),
    ("Shrunk", cell_style("ce5", "Default", 'style:shrink-to-fit="true"', text=font("12pt"))),
    ("Inset", cell_style("ce6", "Default", 'style:text-align-source="fix"',
                         'fo:text-align="start" fo:margin-left="0.25in"', font("8pt"))),
    ("Inherited", cell_style("ce7", "Small", WRAP)),
    ("Named", None),
    ("Plain", None),
]


def document():
    named = ('<office:font-face-decls>'
             '<style:font-face style:name="Arial" svg:font-family="Arial"/>'
             '<style:font-face style:name="Liberation Serif" svg:font-family="&apos;Liberation'
             ' Serif&apos;"/></office:font-face-decls>'
             '<office:styles><style:default-style style:family="table-cell">'
             + font("9pt", ' style:font-name="Arial"') + '</style:default-style>'
             '<style:style style:name="Default" style:family="table-cell"/>'
             + cell_style("Small", "Default", text=font(
                 "6pt", ' fo:font-style="italic" fo:color="#0000c0"')) + '</office:styles>')
    automatic = ('<style:style style:name="co1" style:family="table-column">'
                 '<style:table-column-properties style:column-width="0.8in"/></style:style>'
                 '<style:style style:name="co2" style:family="table-column">'
                 '<style:table-column-properties style:column-width="2.4in"/></style:style>'
                 + "".join(style for _, style in CASES if style))
    styles = {"Named": "Small", "Plain": None}
    rows = []
    for k, (word, style) in enumerate(CASES + [("Tiny", None)] * 5):
        name = "ce1" if k >= len(CASES) else (styles[word] if word in styles else "ce%d" % (k + 1))
        styled = ' table:style-name="%s"' % name if name else ""
        rows.append('<table:table-row><table:table-cell office:value-type="string"><text:p>L%02d'
                    '</text:p></table:table-cell><table:table-cell%s office:value-type="string">'
                    '<text:p>%s</text:p></table:table-cell></table:table-row>'
                    % (k + 1, styled, escape(word)))
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document %s office:version="1.2"'
            ' office:mimetype="application/vnd.oasis.opendocument.spreadsheet">%s'
            '<office:automatic-styles>%s</office:automatic-styles><office:body>'
            '<office:spreadsheet><table:table table:name="Fonts">'
            '<table:table-column table:style-name="co1"/><table:table-column table:style-name="co2"/>'
            '%s</table:table></office:spreadsheet></office:body></office:document>'
            % (NAMESPACES, named, automatic, "".join(rows)))


def main():
    minixlsx.write_printed_flat(HERE, "cellfonts", document())
    return 0


if __name__ == "__main__":
    sys.exit(main())
