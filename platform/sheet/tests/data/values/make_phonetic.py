#!/usr/bin/env python3
"""Builds phonetic.xlsx: shared strings that carry phonetic guides (the
reading of their characters, as an input method adds it and the format's own
programs save it): A1 東京 with the guide トウキョウ over the whole text, A2
大阪 in two runs each with its guide, A3 a plain text after them.

Run from this folder:  python3 make_phonetic.py
The output is committed.
"""
import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

STRINGS = (
    '<si><t>東京</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh>'
    '<phoneticPr fontId="1" type="noConversion"/></si>'
    '<si><r><t>大</t></r><r><rPr><b/></rPr><t>阪</t></r><rPh sb="0" eb="1"><t>オオ</t></rPh>'
    '<rPh sb="1" eb="2"><t>サカ</t></rPh><phoneticPr fontId="1"/></si>'
    '<si><t>Plain</t></si>')


def main():
    path = os.path.join(HERE, "phonetic.xlsx")
    cells = "".join('<row r="%d"><c r="A%d" t="s"><v>%d</v></c></row>' % (i + 1, i + 1, i)
                    for i in range(3))
    minixlsx.write_book(path, [("Guides", "<sheetData>%s</sheetData>" % cells)],
                        minixlsx.styles([], []))
    with zipfile.ZipFile(path, "a", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/sharedStrings.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s" count="3"'
                   ' uniqueCount="3">%s</sst>' % (minixlsx.MAIN, STRINGS))
    minixlsx.replace_text(path, "xl/_rels/workbook.xml.rels", "</Relationships>",
                          '<Relationship Id="rIdT" Type="%s/sharedStrings"'
                          ' Target="sharedStrings.xml"/></Relationships>' % minixlsx.REL)
    minixlsx.replace_text(path, "[Content_Types].xml", "</Types>",
                          '<Override PartName="/xl/sharedStrings.xml" ContentType='
                          '"%ssharedStrings+xml"/></Types>' % minixlsx.CT)
    return 0


if __name__ == "__main__":
    sys.exit(main())
