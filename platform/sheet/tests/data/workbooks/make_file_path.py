#!/usr/bin/env python3
"""Builds filepath.ods and filepath.xlsx, whose header shows the file with
its path, and filepath.pdf and filepath-xlsx.pdf, the reference
spreadsheet's own printouts of the two files, so that the tests compare how
the path prints.

The sheet "Path": A1 holds "Cell"; the header reads "P[" and the file with
its path ("&Z&F", a File Name field that shows the path) and "]".

Run from this folder:  python3 make_file_path.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402


def path_sheet():
    return ('<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Cell</t></is></c></row>'
            '</sheetData><pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75"'
            ' header="0.3" footer="0.3"/><pageSetup paperSize="1" orientation="portrait"/>'
            '<headerFooter><oddHeader>&amp;LP[&amp;Z&amp;F]</oddHeader></headerFooter>')


def main():
    minixlsx.write_printed_reference(HERE, "filepath", [("Path", path_sheet())],
                                     minixlsx.styles([], []), [], print_xlsx=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
