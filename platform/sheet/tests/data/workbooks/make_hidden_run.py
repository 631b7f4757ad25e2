#!/usr/bin/env python3
"""Builds hiddenrun.ods: a heading in A1, rows 2 to 40,009 hidden and empty,
and a list of three numbers in A40010:A40012 under them, as the reference
spreadsheet saves it from a flat document (one run of hidden rows far longer
than a thousand).

Run from this folder:  python3 make_hidden_run.py   (needs soffice)
The output is committed; the tests never start soffice.
"""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

FIRST_HIDDEN = 2
LIST_ROW = 40010


def main():
    rows = '<table:table-row>%s</table:table-row>' % minixlsx.flat_cell("s", "Accounts")
    rows += ('<table:table-row table:number-rows-repeated="%d" table:visibility="collapse">'
             '<table:table-cell/></table:table-row>' % (LIST_ROW - FIRST_HIDDEN))
    rows += "".join('<table:table-row>%s</table:table-row>' % minixlsx.flat_cell("n", str(n))
                    for n in (8011, 8041, 8097))
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "hiddenrun.fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(minixlsx.flat_spreadsheet("", "", "List", rows))
        minixlsx.soffice_convert(source, "ods", HERE, work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
