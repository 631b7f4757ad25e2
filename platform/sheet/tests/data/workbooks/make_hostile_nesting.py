#!/usr/bin/env python3
"""Builds the hostile books whose parts nest their elements by the thousand,
far deeper than any spreadsheet program writes, so that the tests see each
refused with its file and part named rather than read level by level into
memory (made by the hundred thousand, such a part of a few kilobytes took
gigabytes):
 - nested-sheet.xlsx: form.xlsx with 5000 nested elements in its first
   sheet's extension list;
 - nested-strings.xlsx: form.xlsx with 5000 nested runs in a shared string;
 - nested-content.ods: form.ods with 5000 nested spans in a paragraph after
   its last sheet;
 - nested-styles.ods: form.ods with 5000 nested elements in styles.xml.
The levels are many times the readers' bound, and few enough to keep the
files small.

Run from this folder:  python3 make_hostile_nesting.py
The outputs are committed.
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

LEVELS = 5000


def nested(open_tag, close_tag):
    return open_tag * LEVELS + close_tag * LEVELS


def hostile(source, target, part, old, new):
    path = os.path.join(HERE, target)
    shutil.copy(os.path.join(HERE, source), path)
    minixlsx.replace_text(path, part, old, new)


def main():
    hostile("form.xlsx", "nested-sheet.xlsx", "xl/worksheets/sheet1.xml", "</worksheet>",
            "<extLst>%s</extLst></worksheet>" % nested('<ext uri="x">', "</ext>"))
    hostile("form.xlsx", "nested-strings.xlsx", "xl/sharedStrings.xml", "</sst>",
            "<si>%s</si></sst>" % nested("<r>", "</r>"))
    hostile("form.ods", "nested-content.ods", "content.xml", "</office:spreadsheet>",
            "<text:p>%s</text:p></office:spreadsheet>" % nested("<text:span>", "</text:span>"))
    hostile("form.ods", "nested-styles.ods", "styles.xml", "</office:document-styles>",
            "%s</office:document-styles>" % nested("<office:styles>", "</office:styles>"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
