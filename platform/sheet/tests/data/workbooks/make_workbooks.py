#!/usr/bin/env python3
"""Builds form.xlsx and form.ods: one small report form, written as the
reference spreadsheet writes each format. The book below is described in
plain spreadsheet XML; the reference spreadsheet reads it and saves it in
both formats, so the tests read files as real tools write them.

Run from this folder:  python3 make_workbooks.py   (needs soffice)
The outputs are committed; the tests never start soffice.

What the tests rely on:
  sheet "Form" (protected):
    A1  "Revenue Limit" (bold)       B1  "Amount"
    A2  "Base"    B2 1234.567  amount format, yellow fill, unlocked
    A3  "Zero"    B3 0         amount format
    A4  "Text"    B4 "x"       amount format -> shows "(NO VALUE)"
    A5  "Double"  B5 =B2*2     #,##0.00
    A6  "Total"   B6 =SUM(B2:B5)  thin top and double bottom border
    A7  "Other"   B7 =Data!A1*10
    A8  "Size"    B8 =IF(B2>1000,"big","small")
    A9  "Join"    B9 ="a"&A2
    C2 0.125 "0.0%", formula hidden     D2 37469 "m/d/yyyy"
    row 3 is 30 points high, row 10 hidden, column B 20 characters wide,
    column E hidden
  sheet "Data": A1 42, A2 "text", A3 =ROUND(A1/8,1), A4 =Total+1
  names: Total = Form!$B$6; Area = Form!$A$1:$B$5; InsertRowBeforeNum = 5;
         Label = "hello"; StartingCell local to Data = "3,2"

report.xlsx and report.ods (made the same way as form.*) hold a form's page
setup and the cells the reader must not bend:
  document title "County Report Book"
  sheet "Report": A1:D1 merged, "Statement of Revenues"; A2:D2 column heads;
    rows 3..90 "Line n" and n in B; landscape, Legal paper, margins 0.5"
    left/right, 0.75" top/bottom, header/footer 0.3"; header "&L&BForm R&B&C
    County Office" over a second line "Budget Year"; footer "&CPage &P of &N";
    print area A1:D90, title rows 1:2, 90 %, centred horizontally, across
    then down
    F1 "  padded  " (leading, inner and trailing runs of blanks)
    F2 0.1 "0.00%"
    H3 =Line+1 and H4 =Line+1, where Line is the name Report!$B1 (row relative)
  sheet "Other": portrait, fit to 1 page wide by any number tall, A1 "Other"

buttons.ods and buttons.xlsx: a push button drawn over B2:D3 of sheet
"Form", named "cmdAddLine" with the caption "Add Line", as the reference
spreadsheet saves form controls in each format (from a form layer written
here in its own markup).

widths.ods is written directly, as the reference spreadsheet stores
neighbouring columns of one width: A 1", B:C one column element repeated
twice at 2", D 0.5", E:G repeated three times at 1.5", H 0.75"; each
column holds its letter in row 1.

repeats.ods and overflow.ods are small hostile packages written directly:
repeats.ods spells out a million cells by repeat counts; overflow.ods
repeats rows and columns 2,147,483,647 times before a cell with a value.
family.ods holds a row style with column properties, on which liborcus
stopped the process.
damaged.ods and damaged.xlsx are no output of this script: the fuzzer
(tools/fuzz) made them from form.ods and form.xlsx; parts of them break off
inside a tag, which stopped the process on an assertion of liborcus (while
it read the styles, or while it only looked whether the file was a .xlsx)
before the reader checked the parts first.

shared.xlsx is written directly, as other spreadsheet programs write: one
formula shared down B1:B4 (only B1 spells it out), a truth value, hidden
row 3 and column C marked with "1", and a locked="0" cell.

scanned.xlsx is written directly: what the reader takes from a sheet part
beside liborcus, around cells written with a namespace prefix. Rows 2
(hidden="true") and 3 (hidden="false"), A2 1, A3 a formula whose text looks
like the cells' end tag, A4 4; columns B:C hidden="true"; the sheet
protected with sheet="true"; A5:C6 merged; after the cells: landscape,
paper 5, fit to page, left margin 0.5", header "&CScanned".
authored.ods and authored.xlsx: a form as an author makes it in the
reference spreadsheet (written here as a flat OpenDocument file, which the
reference spreadsheet saves in both formats):
  sheet "Form": column A's default cell style bold, column B's the common
    style "Amount" (#,##0.00), column C's an automatic percentage style
    (0.00%); A1 "Revenue", B1 8530750, C1 0.1, A2 "Total" (common style
    "Heading", bold), B2 0 (common style "Subtotal", #,##0.00, built on
    "Heading"), C2 0;
    row 3 newer functions: A3 =CONCAT("a";"b"), B3 =IFNA(NA();7),
    C3 =IFS(1>2;"x";1<2;"y"), D3 =SWITCH(2;1;"one";2;"two"),
    E3 =TEXTJOIN("-";1;"a";"";"b"), F3 =CEILING.MATH(-2.5), G3 =FLOOR.MATH(2.5)
    the page style has neither header nor footer area;
  names: Landscape = TRUE(), InsertFirstCol = "TRUE",
    ChangePrintOrientation = "Allow", DisableRowHeaderSave = TRUE().

inline.xlsx is written directly, as generators write cells that keep their
texts (t="inlineStr"): B2 "[R,,USEL,X,2003,BB]", C2 rich text "rich "
and bold "text", D2 5, E2 "Name" with a phonetic run that is not part of
its text.

cells-damaged.xlsx and entity.xlsx are scanned.xlsx with a sheet part that
breaks only inside its cells: a cell's end tag that does not match, and a
reference to an entity the part does not declare (it names an outside DTD).
"""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

AMOUNT = r"###,##0.00;-###,##0.00;;\(\N\O\ \V\A\L\U\E\)"

FONTS = ('<font><sz val="10"/><name val="Arial"/></font>',
         '<font><b/><sz val="10"/><name val="Arial"/></font>')
FILLS = ('<fill><patternFill patternType="none"/></fill>',
         '<fill><patternFill patternType="gray125"/></fill>',
         '<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/>'
         '<bgColor indexed="64"/></patternFill></fill>')
BORDERS = ('<border/>',
           '<border><left/><right/><top style="thin"><color rgb="FF000000"/></top>'
           '<bottom style="double"><color rgb="FF000000"/></bottom></border>')
# Cell formats after the default (index 0).
XFS = [
    '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" applyFont="1"/>',             # 1 bold
    '<xf numFmtId="164" fontId="0" fillId="2" borderId="0" applyNumberFormat="1" applyFill="1"'
    ' applyProtection="1"><protection locked="0"/></xf>',                              # 2 B2
    '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>',   # 3 amount
    '<xf numFmtId="4" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>',     # 4 #,##0.00
    '<xf numFmtId="4" fontId="0" fillId="0" borderId="1" applyNumberFormat="1"'
    ' applyBorder="1"/>',                                                              # 5 total
    '<xf numFmtId="165" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"'
    ' applyProtection="1"><protection locked="1" hidden="1"/></xf>',                   # 6 percent
    '<xf numFmtId="166" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>',   # 7 date
]
NUM_FMTS = [(164, AMOUNT), (165, "0.0%"), (166, "m/d/yyyy")]


def text(ref, value, style=0):
    return '<c r="%s" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (
        ref, style, minixlsx.attr(value))


def number(ref, value, style=0):
    return '<c r="%s" s="%d"><v>%s</v></c>' % (ref, style, value)


def formula(ref, expr, style=0):
    return '<c r="%s" s="%d"><f>%s</f></c>' % (ref, style, minixlsx.attr(expr))


def form_sheet():
    rows = {
        1: [text("A1", "Revenue Limit", 1), text("B1", "Amount")],
        2: [text("A2", "Base"), number("B2", "1234.567", 2), number("C2", "0.125", 6),
            number("D2", "37469", 7)],
        3: [text("A3", "Zero"), number("B3", "0", 3)],
        4: [text("A4", "Text"), text("B4", "x", 3)],
        5: [text("A5", "Double"), formula("B5", "B2*2", 4)],
        6: [text("A6", "Total"), formula("B6", "SUM(B2:B5)", 5)],
        7: [text("A7", "Other"), formula("B7", "Data!A1*10")],
        8: [text("A8", "Size"), formula("B8", 'IF(B2>1000,"big","small")')],
        9: [text("A9", "Join"), formula("B9", '"a"&A2')],
        10: [text("A10", "Hidden row")],
    }
    row_attrs = {3: ' ht="30" customHeight="1"', 10: ' hidden="1"'}
    body = "".join('<row r="%d"%s>%s</row>' % (r, row_attrs.get(r, ""), "".join(cells))
                   for r, cells in sorted(rows.items()))
    cols = ('<cols><col min="2" max="2" width="20" customWidth="1"/>'
            '<col min="5" max="5" width="9" hidden="1" customWidth="1"/></cols>')
    protection = '<sheetProtection sheet="1" objects="1" scenarios="1"/>'
    return cols + "<sheetData>" + body + "</sheetData>" + protection


def data_sheet():
    cells = [number("A1", "42"), text("A2", "text"), formula("A3", "ROUND(A1/8,1)"),
             formula("A4", "Total+1")]
    return "<sheetData>" + "".join(
        '<row r="%d">%s</row>' % (i + 1, c) for i, c in enumerate(cells)) + "</sheetData>"


NAMES = [
    ("Area", "Form!$A$1:$B$5", None),
    ("InsertRowBeforeNum", "5", None),
    ("Label", '"hello"', None),
    ("StartingCell", '"3,2"', 1),
    ("Total", "Form!$B$6", None),
]


def shared_sheet():
    rows = []
    for r in range(1, 5):
        formula = ('<f t="shared" ref="B1:B4" si="0">A1*2</f>' if r == 1
                   else '<f t="shared" si="0"/>')
        hidden = ' hidden="1"' if r == 3 else ""
        rows.append('<row r="%d"%s>%s<c r="B%d">%s</c></row>'
                    % (r, hidden, number("A%d" % r, str(r * 10)), r, formula))
    rows.append('<row r="5"><c r="A5" t="b"><v>1</v></c><c r="B5" s="1"><v>7</v></c></row>')
    return ('<cols><col min="3" max="3" width="5" hidden="1" customWidth="1"/></cols>'
            '<sheetData>%s</sheetData>' % "".join(rows))


REPORT_XFS = [
    '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" applyFont="1"/>',   # 1 bold
    '<xf numFmtId="10" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>',  # 2 0.00%
]


def report_sheet():
    rows = ['<row r="1">%s%s</row>' % (text("A1", "Statement of Revenues", 1),
                                       text("F1", "  padded  ")),
            '<row r="2">%s%s%s%s%s</row>' % (text("A2", "Line"), text("B2", "Amount"),
                                             text("C2", "Code"), text("D2", "Note"),
                                             number("F2", "0.1", 2))]
    for r in range(3, 91):
        extra = formula("H%d" % r, "Line+1") if r in (3, 4) else ""
        rows.append('<row r="%d">%s%s%s</row>' % (r, text("A%d" % r, "Line %d" % r),
                                                 number("B%d" % r, str(r)), extra))
    return ('<sheetPr><pageSetUpPr fitToPage="0"/></sheetPr>'
            '<sheetData>%s</sheetData><mergeCells count="1"><mergeCell ref="A1:D1"/></mergeCells>'
            '<printOptions horizontalCentered="1"/>'
            '<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3"'
            ' footer="0.3"/>'
            '<pageSetup paperSize="5" scale="90" orientation="landscape"'
            ' pageOrder="overThenDown"/>'
            '<headerFooter><oddHeader>&amp;L&amp;BForm R&amp;B&amp;CCounty Office\nBudget Year'
            '</oddHeader><oddFooter>&amp;CPage &amp;P of &amp;N</oddFooter></headerFooter>'
            % "".join(rows))


def other_sheet():
    return ('<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>'
            '<sheetData><row r="1">%s</row></sheetData>'
            '<pageSetup paperSize="1" orientation="portrait" fitToWidth="1" fitToHeight="0"/>'
            % text("A1", "Other"))


REPORT_NAMES = [
    ("_xlnm.Print_Area", "Report!$A$1:$D$90", 0),
    ("_xlnm.Print_Titles", "Report!$1:$2", 0),
    ("Line", "Report!$B1", None),
]


ODS_CONTENT = (
    '<?xml version="1.0" encoding="UTF-8"?><office:document-content'
    ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
    ' xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"'
    ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
    ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
    '<office:automatic-styles>%s</office:automatic-styles>'
    '<office:body><office:spreadsheet><table:table table:name="Sheet1">%s</table:table>'
    '</office:spreadsheet></office:body></office:document-content>')


def write_ods(path, rows, styles=""):
    write_ods_content(path, ODS_CONTENT % (styles, rows))


def write_ods_content(path, content):
    """Writes an .ods package of one content part."""
    import zipfile
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content)
        z.writestr("META-INF/manifest.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest='
                   '"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry'
                   ' manifest:full-path="/" manifest:media-type="application/vnd.oasis.'
                   'opendocument.spreadsheet"/><manifest:file-entry manifest:full-path='
                   '"content.xml" manifest:media-type="text/xml"/></manifest:manifest>')


FORM_NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
           ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
           ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
           ' xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"'
           ' xmlns:form="urn:oasis:names:tc:opendocument:xmlns:form:1.0"'
           ' xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"'
           ' xmlns:xlink="http://www.w3.org/1999/xlink"'
           ' xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"'
           ' xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"'
           ' xmlns:script="urn:oasis:names:tc:opendocument:xmlns:script:1.0"'
           ' xmlns:dom="http://www.w3.org/2001/xml-events"'
           ' xmlns:xforms="http://www.w3.org/2002/xforms"'
           ' xmlns:xsd="http://www.w3.org/2001/XMLSchema"'
           ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
           ' xmlns:ooo="http://openoffice.org/2004/office"'
           ' xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"')
# The button's model names the control that draws it; without it the
# reference spreadsheet drops the button.
BUTTON_CONTENT = (
    '<?xml version="1.0" encoding="UTF-8"?><office:document-content %s office:version="1.3">'
    '<office:scripts/><office:automatic-styles><style:style style:name="gr1"'
    ' style:family="graphic"><style:graphic-properties draw:textarea-horizontal-align="center"'
    ' draw:textarea-vertical-align="middle" style:protect="size"/></style:style>'
    '<style:style style:name="P1" style:family="paragraph"><style:paragraph-properties'
    ' fo:text-align="center"/></style:style></office:automatic-styles>'
    '<office:body><office:spreadsheet><table:table table:name="Form">'
    '<office:forms form:automatic-focus="false" form:apply-design-mode="false">'
    '<form:form form:name="Standard" form:apply-filter="true" form:command-type="table"'
    ' form:control-implementation="ooo:com.sun.star.form.component.Form"'
    ' office:target-frame="" xlink:href="" xlink:type="simple">'
    '<form:button form:name="cmdAddLine" form:control-implementation='
    '"ooo:com.sun.star.form.component.CommandButton" xml:id="control1" form:id="control1"'
    ' form:label="Add Line" office:target-frame="" xlink:href="" form:image-data=""'
    ' form:delay-for-repeat="PT0.050000000S" form:image-position="center"><form:properties>'
    '<form:property form:property-name="DefaultControl" office:value-type="string"'
    ' office:string-value="com.sun.star.form.control.CommandButton"/></form:properties>'
    '</form:button></form:form></office:forms>'
    '<table:table-column table:number-columns-repeated="5"/>'
    '<table:table-row><table:table-cell office:value-type="string"><text:p>Form</text:p>'
    '</table:table-cell></table:table-row><table:table-row><table:table-cell/><table:table-cell>'
    '<draw:control table:end-cell-address="Form.D3" table:end-x="0.2in" table:end-y="0.1in"'
    ' draw:z-index="0" draw:style-name="gr1" draw:text-style-name="P1" svg:width="1.8in"'
    ' svg:height="0.3in" svg:x="0.1in" svg:y="0.05in" draw:control="control1"/>'
    '</table:table-cell></table:table-row><table:table-row><table:table-cell/>'
    '</table:table-row></table:table></office:spreadsheet></office:body>'
    '</office:document-content>' % FORM_NS)


def button_books(work):
    import zipfile
    source = os.path.join(work, "source", "buttons.ods")
    os.makedirs(os.path.dirname(source), exist_ok=True)
    with zipfile.ZipFile(source, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", BUTTON_CONTENT)
        z.writestr("META-INF/manifest.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest='
                   '"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">'
                   '<manifest:file-entry manifest:full-path="/" manifest:version="1.3"'
                   ' manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                   '<manifest:file-entry manifest:full-path="content.xml"'
                   ' manifest:media-type="text/xml"/></manifest:manifest>')
    minixlsx.soffice_convert(source, "ods", HERE, work)
    minixlsx.soffice_convert(os.path.join(HERE, "buttons.ods"), "xlsx:Calc MS Excel 2007 XML",
                             HERE, work)


def hostile_packages():
    write_ods(os.path.join(HERE, "repeats.ods"),
              '<table:table-row table:number-rows-repeated="1000"><table:table-cell'
              ' table:number-columns-repeated="1000" office:value-type="float"'
              ' office:value="1"/></table:table-row>')
    big = 'table:number-%s-repeated="2147483647"'
    write_ods(os.path.join(HERE, "overflow.ods"),
              '<table:table-column %s/><table:table-row %s><table:table-cell %s/>'
              '</table:table-row><table:table-row><table:table-cell %s/><table:table-cell'
              ' office:value-type="float" office:value="7"/></table:table-row>'
              % (big % "columns", big % "rows", big % "columns", big % "columns"))
    column = ('<table:table-column table:style-name="co1"/><table:table-row><table:table-cell'
              ' office:value-type="float" office:value="1"/></table:table-row>')
    write_ods(os.path.join(HERE, "family.ods"), column,
              '<style:style style:name="co1" style:family="table-row">'
              '<style:table-column-properties style:column-width="1in"/></style:style>')


SCANNED_CELLS = (
    '<x:sheetData xmlns:x="%s"><x:row r="2" hidden="true"><x:c r="A2"><x:v>1</x:v></x:c>'
    '</x:row><x:row r="3" hidden="false"><x:c r="A3" t="str"><x:f>"&lt;/x:sheetData&gt;"</x:f>'
    '</x:c></x:row><x:row r="4"><x:c r="A4"><x:v>4</x:v></x:c>%s</x:row></x:sheetData>')


def scanned_sheet(cells_end=""):
    return ('<sheetPr><pageSetUpPr fitToPage="true"/></sheetPr>'
            '<cols><col min="2" max="3" width="5" hidden="true" customWidth="1"/></cols>'
            + SCANNED_CELLS % (minixlsx.MAIN, cells_end) +
            '<sheetProtection sheet="true"/><mergeCells count="1"><mergeCell ref="A5:C6"/>'
            '</mergeCells><pageMargins left="0.5" right="0.5" top="1" bottom="1" header="0.3"'
            ' footer="0.3"/><pageSetup paperSize="5" orientation="landscape"/>'
            '<headerFooter><oddHeader>&amp;CScanned</oddHeader></headerFooter>')


def scanned_books():
    styles = minixlsx.styles([], [])
    minixlsx.write_book(os.path.join(HERE, "scanned.xlsx"), [("Scanned", scanned_sheet())],
                        styles)
    minixlsx.write_book(os.path.join(HERE, "cells-damaged.xlsx"),
                        [("Scanned", scanned_sheet('<x:c r="B4"><x:v>5</x:c>'))], styles)
    entity = os.path.join(HERE, "entity.xlsx")
    minixlsx.write_book(entity, [("Scanned", scanned_sheet('<x:c r="B4"><x:v>&five;</x:v></x:c>'))],
                        styles)
    minixlsx.replace_text(entity, "xl/worksheets/sheet1.xml", "<worksheet ",
                          '<!DOCTYPE worksheet SYSTEM "sheet.dtd"><worksheet ')


def column_widths_book():
    widths = [("co1", "1in", 1), ("co2", "2in", 2), ("co3", "0.5in", 1), ("co4", "1.5in", 3),
              ("co5", "0.75in", 1)]
    styles = "".join('<style:style style:name="%s" style:family="table-column">'
                     '<style:table-column-properties style:column-width="%s"/></style:style>'
                     % (name, width) for name, width, _ in widths)
    columns = "".join('<table:table-column table:style-name="%s"'
                      ' table:number-columns-repeated="%d"/>' % (name, count)
                      if count > 1 else '<table:table-column table:style-name="%s"/>' % name
                      for name, _, count in widths)
    cells = "".join('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                    '</table:table-cell>' % letter for letter in "ABCDEFGH")
    write_ods(os.path.join(HERE, "widths.ods"),
              columns + "<table:table-row>%s</table:table-row>" % cells, styles)


AUTHORED = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:styles>
  <number:number-style style:name="N4"><number:number number:decimal-places="2"
   number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>
  </number:number-style>
  <style:style style:name="Amount" style:family="table-cell" style:parent-style-name="Default"
   style:data-style-name="N4"/>
  <style:style style:name="Heading" style:family="table-cell" style:parent-style-name="Default">
   <style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="Subtotal" style:family="table-cell" style:parent-style-name="Heading"
   style:data-style-name="N4"/>
 </office:styles>
 <office:automatic-styles>
  <number:percentage-style style:name="N11"><number:number number:decimal-places="2"
   number:min-decimal-places="2" number:min-integer-digits="1"/><number:text>%</number:text>
  </number:percentage-style>
  <style:style style:name="co1" style:family="table-column">
   <style:table-column-properties style:column-width="1in"/></style:style>
  <style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default"
   style:data-style-name="N11"/>
  <style:style style:name="ce2" style:family="table-cell" style:parent-style-name="Default">
   <style:text-properties fo:font-weight="bold"/></style:style>
  <style:page-layout style:name="pm1"><style:page-layout-properties fo:margin-top="0.5in"
   fo:margin-bottom="0.5in"/><style:header-style/><style:footer-style/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="pm1">
   <style:header style:display="false"/><style:footer style:display="false"/></style:master-page>
 </office:master-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="Form">
   <table:table-column table:style-name="co1" table:default-cell-style-name="ce2"/>
   <table:table-column table:style-name="co1" table:default-cell-style-name="Amount"/>
   <table:table-column table:style-name="co1" table:default-cell-style-name="ce1"/>
   <table:table-column table:style-name="co1" table:number-columns-repeated="4"/>
   <table:table-row>
    <table:table-cell office:value-type="string"><text:p>Revenue</text:p></table:table-cell>
    <table:table-cell office:value-type="float" office:value="8530750"/>
    <table:table-cell office:value-type="percentage" office:value="0.1"/>
   </table:table-row>
   <table:table-row>
    <table:table-cell table:style-name="Heading" office:value-type="string"><text:p>Total</text:p>
    </table:table-cell>
    <table:table-cell table:style-name="Subtotal" office:value-type="float" office:value="0"/>
    <table:table-cell office:value-type="percentage" office:value="0"/>
   </table:table-row>
   <table:table-row>
    <table:table-cell table:formula="of:=COM.MICROSOFT.CONCAT(&quot;a&quot;;&quot;b&quot;)"/>
    <table:table-cell table:formula="of:=IFNA(NA();7)"/>
    <table:table-cell
     table:formula="of:=COM.MICROSOFT.IFS(1&gt;2;&quot;x&quot;;1&lt;2;&quot;y&quot;)"/>
    <table:table-cell
     table:formula="of:=COM.MICROSOFT.SWITCH(2;1;&quot;one&quot;;2;&quot;two&quot;)"/>
    <table:table-cell
     table:formula="of:=COM.MICROSOFT.TEXTJOIN(&quot;-&quot;;1;&quot;a&quot;;&quot;&quot;;&quot;b&quot;)"/>
    <table:table-cell table:formula="of:=COM.MICROSOFT.CEILING.MATH(-2.5)"/>
    <table:table-cell table:formula="of:=COM.MICROSOFT.FLOOR.MATH(2.5)"/>
   </table:table-row>
  </table:table>
  <table:named-expressions>
   <table:named-expression table:base-cell-address="$Form.$A$1" table:name="Landscape" table:expression="of:=TRUE()"/>
   <table:named-expression table:base-cell-address="$Form.$A$1" table:name="InsertFirstCol" table:expression="of:=&quot;TRUE&quot;"/>
   <table:named-expression table:base-cell-address="$Form.$A$1" table:name="ChangePrintOrientation"
    table:expression="of:=&quot;Allow&quot;"/>
   <table:named-expression table:base-cell-address="$Form.$A$1" table:name="DisableRowHeaderSave" table:expression="of:=TRUE()"/>
  </table:named-expressions>
 </office:spreadsheet></office:body>
</office:document>
"""


def authored_books(work):
    source = os.path.join(work, "authored.fods")
    with open(source, "w", encoding="utf-8") as f:
        f.write(AUTHORED)
    minixlsx.soffice_convert(source, "ods", HERE, work)
    minixlsx.soffice_convert(os.path.join(HERE, "authored.ods"), "xlsx:Calc MS Excel 2007 XML",
                             HERE, work)


INLINE_CELLS = (
    '<sheetData><row r="2">'
    '<c r="B2" t="inlineStr"><is><t>[R,,USEL,X,2003,BB]</t></is></c>'
    '<c r="C2" t="inlineStr"><is><r><t xml:space="preserve">rich </t></r>'
    '<r><rPr><b/></rPr><t>text</t></r></is></c>'
    '<c r="D2"><v>5</v></c>'
    '<c r="E2" t="inlineStr"><is><t>Name</t><rPh sb="0" eb="4"><t>NAMU</t></rPh></is></c>'
    '</row></sheetData>')


def main():
    hostile_packages()
    column_widths_book()
    scanned_books()
    minixlsx.write_book(
        os.path.join(HERE, "shared.xlsx"), [("Shared", shared_sheet())],
        minixlsx.styles([], ['<xf numFmtId="0" fontId="0" fillId="0" borderId="0"'
                             ' applyProtection="1"><protection locked="0"/></xf>']))
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "form.xlsx")
        minixlsx.write_book(source, [("Form", form_sheet()), ("Data", data_sheet())],
                            minixlsx.styles(NUM_FMTS, XFS, FONTS, FILLS, BORDERS), NAMES)
        minixlsx.soffice_convert(source, "ods", HERE, work)
        # Saved again as .xlsx, so the file is the reference spreadsheet's own.
        minixlsx.soffice_convert(os.path.join(HERE, "form.ods"), "xlsx:Calc MS Excel 2007 XML",
                                 HERE, work)
        source = os.path.join(work, "report.xlsx")
        minixlsx.write_book(source, [("Report", report_sheet()), ("Other", other_sheet())],
                            minixlsx.styles([], REPORT_XFS, FONTS), REPORT_NAMES,
                            title="County Report Book")
        minixlsx.soffice_convert(source, "ods", HERE, work)
        minixlsx.soffice_convert(os.path.join(HERE, "report.ods"),
                                 "xlsx:Calc MS Excel 2007 XML", HERE, work)
        button_books(work)
        authored_books(work)
    minixlsx.write_book(os.path.join(HERE, "inline.xlsx"), [("Inline", INLINE_CELLS)],
                        minixlsx.styles([], []))
    return 0


if __name__ == "__main__":
    sys.exit(main())
