#!/usr/bin/env python3
"""Builds alignment.ods and alignment.xlsx, a sheet whose columns align
their cells through their default cell styles, and alignment.pdf, the
reference spreadsheet's own printout of the .ods, so that the tests compare
where the texts and figures stand.

Written here as a flat OpenDocument file, which the reference spreadsheet
saves in both formats and prints. The sheet "Aligned", columns 1.5" wide:
 - column A's default cell style left-aligns (fo:text-align "start"),
 - column B's is an automatic style that right-aligns ("end"),
 - column C's is the common style "Centred", built on "Middle", which
   centres,
 - column D has no default style of its own.
Row 1 holds texts "LeftText", "RightText", "CentreText", "PlainText"; row
2 the figures 12345, 23456, 34567, 45678; row 3 in column B "OwnStyle" in a
cell with a style of its own that sets no alignment, so it shows as text
does; rows 4 and 5 in column D a formula whose result is an error (1/0) and
one whose result is a truth value (1<2), which stand at the right as figures
do. The page has 0.5" margins and no header or footer.

Run from this folder:  python3 make_column_alignment.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

ALIGNED = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:styles>
  <style:style style:name="Middle" style:family="table-cell" style:parent-style-name="Default">
   <style:table-cell-properties style:text-align-source="fix"/>
   <style:paragraph-properties fo:text-align="center"/></style:style>
  <style:style style:name="Centred" style:family="table-cell" style:parent-style-name="Middle"/>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="co1" style:family="table-column">
   <style:table-column-properties style:column-width="1.5in"/></style:style>
  <style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default">
   <style:table-cell-properties style:text-align-source="fix"/>
   <style:paragraph-properties fo:text-align="start"/></style:style>
  <style:style style:name="ce2" style:family="table-cell" style:parent-style-name="Default">
   <style:table-cell-properties style:text-align-source="fix"/>
   <style:paragraph-properties fo:text-align="end"/></style:style>
  <style:style style:name="ce3" style:family="table-cell" style:parent-style-name="Default">
   <style:text-properties fo:font-style="italic"/></style:style>
  <style:page-layout style:name="pm1"><style:page-layout-properties fo:margin-top="0.5in"
   fo:margin-bottom="0.5in" fo:margin-left="0.5in" fo:margin-right="0.5in"/>
   <style:header-style/><style:footer-style/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="pm1">
   <style:header style:display="false"/><style:footer style:display="false"/></style:master-page>
 </office:master-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="Aligned">
   <table:table-column table:style-name="co1" table:default-cell-style-name="ce1"/>
   <table:table-column table:style-name="co1" table:default-cell-style-name="ce2"/>
   <table:table-column table:style-name="co1" table:default-cell-style-name="Centred"/>
   <table:table-column table:style-name="co1"/>
   <table:table-row>
    <table:table-cell office:value-type="string"><text:p>LeftText</text:p></table:table-cell>
    <table:table-cell office:value-type="string"><text:p>RightText</text:p></table:table-cell>
    <table:table-cell office:value-type="string"><text:p>CentreText</text:p></table:table-cell>
    <table:table-cell office:value-type="string"><text:p>PlainText</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell office:value-type="float" office:value="12345"/>
    <table:table-cell office:value-type="float" office:value="23456"/>
    <table:table-cell office:value-type="float" office:value="34567"/>
    <table:table-cell office:value-type="float" office:value="45678"/>
   </table:table-row>
   <table:table-row>
    <table:table-cell/>
    <table:table-cell table:style-name="ce3" office:value-type="string"><text:p>OwnStyle</text:p>
    </table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell table:number-columns-repeated="3"/>
    <table:table-cell table:formula="of:=1/0"/>
   </table:table-row>
   <table:table-row>
    <table:table-cell table:number-columns-repeated="3"/>
    <table:table-cell table:formula="of:=1&lt;2"/>
   </table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document>
"""


def main():
    minixlsx.write_printed_flat(HERE, "alignment", ALIGNED)
    return 0


if __name__ == "__main__":
    sys.exit(main())
