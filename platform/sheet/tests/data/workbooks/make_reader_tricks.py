#!/usr/bin/env python3
"""Builds hostile books from longtext.xlsx and longtext.ods (saved by the
reference spreadsheet, see make_long_texts.py), each a way a second reader
of a package might count a text otherwise than the workbook reader: cell C3
of sheet "Texts" takes a text longer than a cell holds, or shows a short
text beside a long one it does not hold:
 - trick-index-blank.xlsx, trick-index-sign.xlsx, trick-index-break.xlsx:
   the 40,000-character shared string comes first, and C3 takes it by an
   index written " 0", "+0" or after a line break;
 - trick-foreign-type.xlsx: C3 says it takes a shared string by a type
   attribute of another namespace;
 - trick-phonetic.xlsx: the shared string of C3 is "short" with a phonetic
   guide of 100,000 characters;
 - trick-annotation.ods, trick-annotation-short.ods: C3's paragraph is
   "short", a note of 40,000 characters or a short one after it;
 - trick-crlf.ods: C3's paragraph is "a" and a CR LF, 16,383 times
   (32,766 characters with the line ends read as one, 49,149 as written);
 - trick-crlf.xlsx: the shared string of C3 the same.

Run from this folder:  python3 make_reader_tricks.py
The outputs are committed.
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

LONG = "x" * 40000
CELL = '<c r="C3" s="1" t="s"><v>1</v></c>'
PARAGRAPH = "<text:p>%s</text:p>" % LONG
CRLF = "a\r\n" * 16383


def derive(source, target, part, old, new):
    path = os.path.join(HERE, target)
    shutil.copy(os.path.join(HERE, source), path)
    minixlsx.replace_text(path, part, old, new)


def long_string_first(target, index):
    """target with the long shared string first, C3 taking it by index."""
    derive("longtext.xlsx", target, "xl/sharedStrings.xml",
           '<si><t xml:space="preserve">Texts</t></si><si><t xml:space="preserve">%s</t></si>'
           % LONG,
           '<si><t xml:space="preserve">%s</t></si><si><t xml:space="preserve">Texts</t></si>'
           % LONG)
    path = os.path.join(HERE, target)
    minixlsx.replace_text(path, "xl/worksheets/sheet1.xml", '<c r="A1" s="1" t="s"><v>0</v>',
                          '<c r="A1" s="1" t="s"><v>1</v>')
    minixlsx.replace_text(path, "xl/worksheets/sheet1.xml", CELL,
                          '<c r="C3" s="1" t="s"><v>%s</v></c>' % index)


def main():
    sheet = "xl/worksheets/sheet1.xml"
    strings = "xl/sharedStrings.xml"
    long_string_first("trick-index-blank.xlsx", " 0")
    long_string_first("trick-index-sign.xlsx", "+0")
    long_string_first("trick-index-break.xlsx", "\n0")
    derive("longtext.xlsx", "trick-foreign-type.xlsx", sheet, CELL,
           '<c r="C3" s="1" xmlns:x="urn:example:other" x:t="s"><v>1</v></c>')
    derive("longtext.xlsx", "trick-phonetic.xlsx", strings,
           '<t xml:space="preserve">%s</t>' % LONG,
           '<t>short</t><rPh sb="0" eb="5"><t>%s</t></rPh>' % ("\u30a2" * 100000))
    derive("longtext.xlsx", "trick-crlf.xlsx", strings, LONG, CRLF)
    derive("longtext.ods", "trick-annotation.ods", "content.xml", PARAGRAPH,
           "<text:p>short</text:p><office:annotation><text:p>%s</text:p>"
           "</office:annotation>" % LONG)
    derive("longtext.ods", "trick-annotation-short.ods", "content.xml", PARAGRAPH,
           "<text:p>short</text:p><office:annotation><text:p>a note</text:p>"
           "</office:annotation>")
    derive("longtext.ods", "trick-crlf.ods", "content.xml", PARAGRAPH,
           "<text:p>%s</text:p>" % CRLF)
    return 0


if __name__ == "__main__":
    sys.exit(main())
