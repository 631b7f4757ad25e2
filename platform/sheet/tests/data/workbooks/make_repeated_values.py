#!/usr/bin/env python3
"""Writes repeatedvalues.ods by hand, as programs other than the reference
spreadsheet write .ods files: rows repeated with values in them, and values
in the covered cells of merged areas. The reference spreadsheet writes
repeated rows only when they are empty and leaves covered cells empty, but
it reads what such a file holds; the values it computes are printed (run
with --values) and kept in the test.

Sheet "Data":
 - rows 1-3: one row repeated three times: A 5, B "five", C =A1*2, D the
   date 2024-01-02 (the reference spreadsheet repeats the values, but keeps
   the formula in the first row only);
 - rows 4-3003: one row of TRUE in A, repeated 3,000 times;
 - row 3004: A:C merged, A 1, the covered B 2 and C 3;
 - row 3005: A:B merged, A "a", the covered B "b", C 9;
 - row 3006: A:B merged, A 1, the covered B =A3006+1;
 - rows 3007-3008: A merged down, A3007 1, the covered A3008 4, B3008 5.
Sheet "Sums", A1:A10, what the reference spreadsheet computes:
 =SUM(Data.A1:A3) 15, =COUNTA(Data.B1:B3) 3, =SUM(Data.C1:C3) 10,
 =SUM(Data.D1:D3) 135879, =COUNTIF(Data.A4:A3003;TRUE()) 3000,
 =SUM(Data.A3004:C3004) 6, =COUNTA(Data.A3005:B3005) 2, =Data.C3005 9,
 =SUM(Data.A3006:B3006) 3, =SUM(Data.A3007:A3008) 5.

Run from this folder:  python3 make_repeated_values.py [--values]
(--values needs soffice). The output is committed; the tests never start
soffice.
"""
import csv
import os
import subprocess
import sys
import tempfile

from make_workbooks import write_ods_content

HERE = os.path.dirname(os.path.abspath(__file__))

NAMESPACES = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
              ' xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"'
              ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
              ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
              ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"')

SUMS = ["of:=SUM([Data.A1:.A3])", "of:=COUNTA([Data.B1:.B3])", "of:=SUM([Data.C1:.C3])",
        "of:=SUM([Data.D1:.D3])", "of:=COUNTIF([Data.A4:.A3003];TRUE())",
        "of:=SUM([Data.A3004:.C3004])", "of:=COUNTA([Data.A3005:.B3005])", "of:=[Data.C3005]",
        "of:=SUM([Data.A3006:.B3006])", "of:=SUM([Data.A3007:.A3008])"]


def number(value, extra=""):
    return ('<table:table-cell%s office:value-type="float" office:value="%s"/>'
            % (extra, value))


def text(value, extra="", element="table:table-cell"):
    return ('<%s%s office:value-type="string"><text:p>%s</text:p></%s>'
            % (element, extra, value, element))


def data_rows():
    return "".join([
        '<table:table-row table:number-rows-repeated="3">%s%s%s%s</table:table-row>'
        % (number(5), text("five"),
           '<table:table-cell table:formula="of:=[.A1]*2" office:value-type="float"'
           ' office:value="10"/>',
           '<table:table-cell office:value-type="date" office:date-value="2024-01-02"/>'),
        '<table:table-row table:number-rows-repeated="3000"><table:table-cell'
        ' office:value-type="boolean" office:boolean-value="true"/></table:table-row>',
        '<table:table-row>%s<table:covered-table-cell office:value-type="float"'
        ' office:value="2"/><table:covered-table-cell office:value-type="float"'
        ' office:value="3"/></table:table-row>'
        % number(1, ' table:number-columns-spanned="3" table:number-rows-spanned="1"'),
        '<table:table-row>%s%s%s</table:table-row>'
        % (text("a", ' table:number-columns-spanned="2" table:number-rows-spanned="1"'),
           text("b", element="table:covered-table-cell"), number(9)),
        '<table:table-row>%s<table:covered-table-cell table:formula="of:=[.A3006]+1"'
        ' office:value-type="float" office:value="2"/></table:table-row>'
        % number(1, ' table:number-columns-spanned="2" table:number-rows-spanned="1"'),
        '<table:table-row>%s%s</table:table-row>'
        % (number(1, ' table:number-columns-spanned="1" table:number-rows-spanned="2"'),
           '<table:table-cell/>'),
        '<table:table-row><table:covered-table-cell office:value-type="float"'
        ' office:value="4"/>%s</table:table-row>' % number(5)])


def content():
    sums = "".join('<table:table-row><table:table-cell table:formula="%s"/></table:table-row>'
                   % formula for formula in SUMS)
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s'
            ' office:version="1.2"><office:body><office:spreadsheet>'
            '<table:table table:name="Sums">%s</table:table>'
            '<table:table table:name="Data">%s</table:table>'
            '</office:spreadsheet></office:body></office:document-content>'
            % (NAMESPACES, sums, data_rows()))


def write(path):
    write_ods_content(path, content())


def reference_values(path):
    """What the reference spreadsheet computes in the first sheet's column A."""
    sys.path.insert(0, os.path.dirname(HERE))
    import minixlsx
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(["soffice", "-env:UserInstallation=" + minixlsx.recalculating_profile(work),
                        "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):9,34,76",
                        "--outdir", work, path], check=True, timeout=900,
                       stdout=subprocess.DEVNULL)
        name = os.path.splitext(os.path.basename(path))[0] + ".csv"
        with open(os.path.join(work, name), encoding="utf-8") as f:
            return [row[0] for row in csv.reader(f, delimiter="\t")]


def main():
    path = os.path.join(HERE, "repeatedvalues.ods")
    write(path)
    if "--values" in sys.argv:
        print("\n".join(reference_values(path)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
