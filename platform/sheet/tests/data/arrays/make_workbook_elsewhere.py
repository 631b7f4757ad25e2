#!/usr/bin/env python3
"""Builds the hostile books whose workbook part stands where the package's
relationships (_rels/.rels) name it, wb/workbook.xml, with an empty decoy
at the usual xl/workbook.xml: the reader follows the relationships, so the
package scan must read the parts they name, or refuse what it cannot follow.
 - elsewhere.xlsx: sheet "Moved" (wb/worksheets/sheet1.xml) with A1 the
   text "Here" kept in its cell and B1 the number 5;
 - elsewhere-arrays.xlsx: that sheet with an array formula over
   A1:A1048576, more cells than a file's arrays may fill;
 - elsewhere-absolute.xlsx: _rels/.rels names the workbook from the root,
   "/wb/workbook.xml", which the reader does not follow;
 - elsewhere-twice.xlsx: _rels/.rels names both the workbook and the decoy.

Run from this folder:  python3 make_workbook_elsewhere.py
The outputs are committed.
"""
import os
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

DECOY = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s"><sheets/>'
         '</workbook>' % (minixlsx.MAIN, minixlsx.REL))
OFFICE_DOCUMENT = minixlsx.REL + "/officeDocument"


def package_rels(*targets):
    return ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">%s</Relationships>'
            % (minixlsx.PKG_REL, "".join(
                '<Relationship Id="rId%d" Type="%s" Target="%s"/>' % (i + 1, OFFICE_DOCUMENT, t)
                for i, t in enumerate(targets))))


def write(name, cells, *targets):
    """The book of one sheet, "Moved", of the cells' XML, its parts moved
    from xl/ to wb/; _rels/.rels names targets as the workbook."""
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, name)
        minixlsx.write_book(source, [("Moved", '<sheetData><row r="1">%s</row></sheetData>'
                                      % cells)], minixlsx.styles([], []))
        with zipfile.ZipFile(source) as z, \
                zipfile.ZipFile(os.path.join(HERE, name), "w", zipfile.ZIP_DEFLATED) as out:
            for entry in z.namelist():
                data = z.read(entry)
                if entry == "_rels/.rels":
                    out.writestr(entry, package_rels(*targets))
                elif entry.startswith("xl/"):
                    out.writestr("wb/" + entry[3:], data)
                else:
                    out.writestr(entry, data)
            out.writestr("xl/workbook.xml", DECOY)


def main():
    here = minixlsx.inline_text("A1", "Here") + '<c r="B1"><v>5</v></c>'
    write("elsewhere.xlsx", here, "wb/workbook.xml")
    write("elsewhere-arrays.xlsx",
          '<c r="A1"><f t="array" ref="A1:A1048576">1</f><v>1</v></c>', "wb/workbook.xml")
    write("elsewhere-absolute.xlsx", here, "/wb/workbook.xml")
    write("elsewhere-twice.xlsx", here, "wb/workbook.xml", "xl/workbook.xml")
    return 0


if __name__ == "__main__":
    sys.exit(main())
