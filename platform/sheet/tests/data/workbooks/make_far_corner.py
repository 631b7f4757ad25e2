#!/usr/bin/env python3
"""Writes farcorner.xlsx by hand, about 2 KB: one sheet whose used area
reaches the far corner, a text in A1 ("Near corner") and one in XFD1048576
("Far corner"), with the header "Page n of m". Printing it prints the two
pages that hold them; the millions of empty pages between print nothing.

Run from this folder:  python3 make_far_corner.py
The output is committed.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402


def main():
    body = ('<sheetData><row r="1">%s</row><row r="1048576">%s</row></sheetData>'
            '<headerFooter><oddHeader>&amp;CPage &amp;P of &amp;N</oddHeader></headerFooter>'
            % (minixlsx.inline_text("A1", "Near corner"),
               minixlsx.inline_text("XFD1048576", "Far corner")))
    minixlsx.write_book(os.path.join(HERE, "farcorner.xlsx"), [("Far", body)],
                        minixlsx.styles([], []))
    return 0


if __name__ == "__main__":
    sys.exit(main())
