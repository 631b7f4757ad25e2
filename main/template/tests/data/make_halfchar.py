#!/usr/bin/env python3
"""Builds halfchar.ods: a form as a hostile author writes it. D10 holds a
character past the 16-bit range followed by "x"; each directive cell is a
formula that puts LEFT(D10,1) before a quote and a payload, in an LEA
identifier, a validation code and raw element and object criteria. A
LEFT that kept only the first half of the character once made a driver
join that half with the quote after it, so that the quote ended the
literal the program had quoted and the payload ran as SQL: an UPDATE, a
UNION that read the login's own table, a call of a function that writes.

The sheet "Form": B2 to B6 the directives, D10 the text. The reference
spreadsheet reads the book (written here as flat XML) and saves it as
.ods with its results.

Run from this folder:  python3 make_halfchar.py   (needs soffice)
The output is committed; the tests never start soffice.
"""
import os
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "platform", "sheet", "tests", "data"))
import minixlsx  # noqa: E402

HALF = 'LEFT(D10,1)'
UPDATE = "UPDATE LEA SET Name = $$PWNED$$ || current_user WHERE LEAID = $$12100$$; --"
DIRECTIVES = [
    '"[R,,LEA,"&%s&"\'; %s,Name]"' % (HALF, UPDATE),
    '"[R,,LEA,"""&%s&"\' AND 1 = 0 UNION ALL SELECT word, word, word, word, word FROM '
    'hf_secret --"",Name]"' % HALF,
    '"[R,,VALID,"&%s&"\'; %s,FU,01,0000,Name]"' % (HALF, UPDATE),
    '"[R,,USEL,ELEMENTCODES = \'"&%s&"\'\' OR hf_write() = 1) --\',2003,BB]"' % HALF,
    '"[R,,USSUMM,OBJECTCODE = \'"&%s&"\'\' OR hf_write() = 1) --\',,,,,01,2003,BB]"' % HALF,
]



def document():
    rows = ['<table:table-row><table:table-cell/></table:table-row>']
    for formula in DIRECTIVES:
        rows.append('<table:table-row><table:table-cell/><table:table-cell table:formula="%s"/>'
                    '</table:table-row>' % minixlsx.attr(minixlsx.open_formula(formula)))
    rows.append('<table:table-row table:number-rows-repeated="3"><table:table-cell/></table:table-row>')
    rows.append('<table:table-row><table:table-cell table:number-columns-repeated="3"/>'
                '<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                '</table:table-cell></table:table-row>' % escape("\U00010000x"))
    return minixlsx.flat_spreadsheet("", "", "Form", "".join(rows))


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "halfchar.fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(document())
        minixlsx.soffice_convert(source, "ods", HERE, work)
