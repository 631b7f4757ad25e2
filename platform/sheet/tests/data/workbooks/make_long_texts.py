#!/usr/bin/env python3
"""Builds the books whose cell C3 of sheet "Texts" holds a text of 40,000
characters, longer than a cell holds (32,767 characters), each through
another door of the readers, so that the tests see each refused with its
file, sheet and cell named; and the books whose one text is just as long as
a cell holds, which read whole:
 - longtext-inline.xlsx: the text kept in its cell (t="inlineStr"), as a
   generator writes it;
 - longtext.xlsx and longtext.ods: that book as the reference spreadsheet
   saves it, a shared string and a text cell's paragraph (in the .xlsx that
   spreadsheet cuts a text at 32,767 UTF-16 units, as the format's own
   programs do: the shared string is then given the whole text again);
 - longtext-value.ods: longtext.ods with the text in the cell's
   office:string-value, its paragraph short;
 - longtext-spaces.ods: longtext.ods with the text as runs of blanks
   (text:s, 1,000 a run);
 - fittext.xlsx and fittext.ods: A1 alone, 32,767 characters as LEN counts
   them: ten past the 16-bit range (each two UTF-16 units) and "a"s (the
   .xlsx's shared string given the whole text again, as above).

Run from this folder:  python3 make_long_texts.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import re
import shutil
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

LONG = "x" * 40000
FITS = "\U00010000" * 10 + "a" * 32757
STYLES = minixlsx.styles([], [])


def write_saved(name, cells):
    """The book of the cells (reference, text) as a generator writes it
    (<name>-inline.xlsx) and as the reference spreadsheet saves it."""
    rows = "".join('<row r="%s">%s</row>' % (ref[1:], minixlsx.inline_text(ref, text))
                   for ref, text in cells)
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "source", name + ".xlsx")
        os.makedirs(os.path.dirname(source))
        minixlsx.write_book(source, [("Texts", "<sheetData>%s</sheetData>" % rows)], STYLES)
        shutil.copy(source, os.path.join(HERE, name + "-inline.xlsx"))
        minixlsx.soffice_convert(source, "xlsx:Calc MS Excel 2007 XML", HERE, work)
        minixlsx.soffice_convert(source, "ods", HERE, work)


def whole_shared_string(name, text):
    """Gives the .xlsx's longest shared string the whole text the reference
    spreadsheet cut."""
    path = os.path.join(HERE, name)
    with zipfile.ZipFile(path) as z:
        strings = z.read("xl/sharedStrings.xml").decode("utf-8")
    cut = max(re.findall(r'<t xml:space="preserve">([^<]*)</t>', strings), key=len)
    minixlsx.replace_text(path, "xl/sharedStrings.xml", cut, text)


def hostile(target, old, new):
    path = os.path.join(HERE, target)
    shutil.copy(os.path.join(HERE, "longtext.ods"), path)
    minixlsx.replace_text(path, "content.xml", old, new)


def main():
    write_saved("longtext", [("A1", "Texts"), ("C3", LONG)])
    write_saved("fittext", [("A1", FITS)])
    os.remove(os.path.join(HERE, "fittext-inline.xlsx"))
    whole_shared_string("longtext.xlsx", LONG)
    whole_shared_string("fittext.xlsx", FITS)
    paragraph = "<text:p>%s</text:p>" % LONG
    hostile("longtext-value.ods", 'office:value-type="string" calcext:value-type="string">'
            + paragraph, 'office:value-type="string" office:string-value="%s"'
            ' calcext:value-type="string"><text:p>x</text:p>' % LONG)
    hostile("longtext-spaces.ods", paragraph,
            "<text:p>%s</text:p>" % ('<text:s text:c="1000"/>' * 40))
    return 0


if __name__ == "__main__":
    sys.exit(main())
