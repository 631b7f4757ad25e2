#!/usr/bin/env python3
"""Builds the books whose workbook part names its sheets with decoys that a
second reader of the package might follow where the workbook reader does
not: each holds a sheet "Arrays" of array formulas over whole columns (past
the bound on array cells) and a plain sheet "Plain":
 - decoy-foreign-id.xlsx: the sheet names "Arrays" by r:id and "Plain" by
   an id of another namespace after it;
 - decoy-plain-id.xlsx: the same with an id of no namespace;
 - decoy-foreign-sheet.xlsx: a sheet element of another namespace naming
   "Plain" before the sheet "Form", whose part is protected; only "Form" is
   a sheet of the book;
 - decoy-prefixed-array.xlsx: the sheet "Arrays" with its formulas' type
   and range given by attributes prefixed with the workbook's own
   namespace, which the workbook reader takes as unprefixed ones.

Run from this folder:  python3 make_relationship_decoys.py
The outputs are committed.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

ARRAYS = "<sheetData>%s</sheetData>" % "".join(
    '<row r="1"><c r="%s1"><f t="array" ref="%s1:%s1048576">1</f><v>1</v></c></row>'
    .replace('<row r="1">', "").replace("</row>", "") % (col, col, col) for col in "ABCD")
ARRAYS = ARRAYS.replace("<sheetData>", '<sheetData><row r="1">').replace(
    "</sheetData>", "</row></sheetData>")
PREFIXED = ARRAYS.replace('<f t="array" ref=',
                          '<f xmlns:x="%s" x:t="array" x:ref=' % minixlsx.MAIN)
PLAIN = '<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>'
FORM = ('<sheetData><row r="1"><c r="A1"><v>2</v></c></row></sheetData>'
        '<sheetProtection sheet="1"/>')


def write(name, sheets, old, new):
    path = os.path.join(HERE, name)
    minixlsx.write_book(path, sheets, minixlsx.styles([], []))
    minixlsx.replace_text(path, "xl/workbook.xml", ' xmlns:r=',
                          ' xmlns:x="urn:example:decoy" xmlns:r=')
    minixlsx.replace_text(path, "xl/workbook.xml", old, new)


def main():
    first = '<sheet name="Arrays" sheetId="1" r:id="rId1"/><sheet name="Plain" sheetId="2" r:id="rId2"/>'
    write("decoy-foreign-id.xlsx", [("Arrays", ARRAYS), ("Plain", PLAIN)], first,
          '<sheet name="Arrays" sheetId="1" r:id="rId1" x:id="rId2"/>')
    write("decoy-plain-id.xlsx", [("Arrays", ARRAYS), ("Plain", PLAIN)], first,
          '<sheet name="Arrays" sheetId="1" r:id="rId1" id="rId2"/>')
    write("decoy-foreign-sheet.xlsx", [("Form", FORM), ("Plain", PLAIN)],
          '<sheet name="Form" sheetId="1" r:id="rId1"/><sheet name="Plain" sheetId="2" r:id="rId2"/>',
          '<x:sheet name="Plain" sheetId="2" r:id="rId2"/><sheet name="Form" sheetId="1" r:id="rId1"/>')
    write("decoy-prefixed-array.xlsx", [("Arrays", PREFIXED), ("Plain", PLAIN)], first, first)
    return 0


if __name__ == "__main__":
    sys.exit(main())
