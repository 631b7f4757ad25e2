#!/usr/bin/env python3
"""Builds the sample templates from their readable sources.

Every workbook is set up for US Letter paper, the paper of the agencies the
sample forms are made for.

Each templates/src/NAME.tpl describes one workbook in plain lines; this script
writes it as a flat OpenDocument spreadsheet and has LibreOffice (headless)
save it as templates/NAME.xlsx or templates/NAME.ods, the format the source
names. Run it after editing a source and commit both:

    python3 templates/build_templates.py            # every source
    python3 templates/build_templates.py 01SUM      # one

Source lines (blank lines and lines starting with "#" are skipped):

    format xlsx|ods          output format of the workbook
    blank                    also writes the blank form "BLANK" + the file
                             name: the same workbook without its directives
                             and without the cells of block template lines
                             ("{LINE}")
    file NAME                the output file's name (default: the source's
                             name with the format's extension), e.g. the
                             program's fixed names "TC.vts" or "CEFB.VTS"
    sheet NAME               starts a sheet; cells below belong to it
    header TEXT              print header of every sheet (centre)
    footer TEXT              print footer of every sheet (centre)
    name NAME = FORMULA      a workbook defined name; FORMULA as a
                             spreadsheet user types it without "=", e.g.
                             "text" for a text constant, 12, TRUE,
                             Sheet!$A$1 for a cell of a named sheet
    width COL POINTS         column width, e.g. "width B 220"; 0 hides the
                             column
    height ROW POINTS        row height, e.g. "height 11 52"
    titlecols FIRST:LAST     columns printed again at the left of every page
                             of the sheet, e.g. "titlecols B:B"
    colbreak COL             a manual page break before the column
    amount RANGE             amount number format on a range, e.g. C6:D12
    bold RANGE               bold font on a range
    wrap RANGE               text wrapped within its column on a range
    unlock RANGE             cells the user may type into on the protected form
    A1 TEXT                  a cell: "=..." a formula (A1 references),
                             a number, or text; a leading "'" keeps the
                             rest as text
"""

import copy
import os
import re
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, "src")

CELL = re.compile(r"^([A-Z]+)([0-9]+)$")
NUMBER = re.compile(r"^-?[0-9]+(\.[0-9]+)?$")
REFERENCE = re.compile(r"(?<![A-Za-z.\"])(?:([A-Za-z_][A-Za-z0-9_]*)!)?"
                       r"(\$?[A-Z]+\$?[0-9]+)(:\$?[A-Z]+\$?[0-9]+)?(?![A-Za-z0-9(!])")


def column_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n


def cell_position(ref):
    m = CELL.match(ref)
    if not m:
        raise ValueError("not a cell: " + ref)
    return int(m.group(2)), column_number(m.group(1))


def range_cells(text):
    first, _, last = text.partition(":")
    r1, c1 = cell_position(first)
    r2, c2 = cell_position(last or first)
    return [(r, c) for r in range(r1, r2 + 1) for c in range(c1, c2 + 1)]


def odf_formula(formula):
    """Spreadsheet formula (A1 references, no "=") to OpenFormula."""
    out = []
    # References and argument separators (";" in OpenFormula) are rewritten
    # outside text constants only.
    parts = re.split(r'("(?:[^"]|"")*")', formula)
    for k, part in enumerate(parts):
        if k % 2 == 0:
            part = part.replace(",", ";")
            part = REFERENCE.sub(
                lambda m: "[" + ("$" + m.group(1) if m.group(1) else "") + "." + m.group(2)
                + (":." + m.group(3)[1:] if m.group(3) else "") + "]",
                part)
        out.append(part)
    return "of:=" + "".join(out)


class Workbook:
    def __init__(self, name):
        self.name = name
        self.format = "xlsx"
        self.file = None
        self.blank = False
        self.header = ""
        self.footer = ""
        self.names = []
        # (name, cells{(r,c): text}, widths{c: pt}, styles{(r,c): set}, heights{r: pt},
        #  printing{"titlecols": (first, last), "colbreaks": {col}})
        self.sheets = []

    def sheet(self):
        if not self.sheets:
            raise ValueError("a cell before the first sheet line")
        return self.sheets[-1]


def parse(path):
    book = Workbook(os.path.splitext(os.path.basename(path))[0])
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            word, _, rest = line.partition(" ")
            try:
                if word == "format":
                    book.format = rest.strip()
                elif word == "file":
                    book.file = rest.strip()
                elif word == "blank":
                    book.blank = True
                elif word == "sheet":
                    book.sheets.append((rest.strip(), {}, {}, {}, {}, {}))
                elif word == "header":
                    book.header = rest
                elif word == "footer":
                    book.footer = rest
                elif word == "name":
                    name, _, formula = rest.partition(" = ")
                    book.names.append((name.strip(), formula))
                elif word == "width":
                    col, points = rest.split()
                    book.sheet()[2][column_number(col)] = float(points)
                elif word == "height":
                    row, points = rest.split()
                    book.sheet()[4][int(row)] = float(points)
                elif word == "colbreak":
                    book.sheet()[5].setdefault("colbreaks", set()).add(column_number(rest.strip()))
                elif word == "titlecols":
                    first, _, last = rest.strip().partition(":")
                    book.sheet()[5]["titlecols"] = (column_number(first),
                                                    column_number(last or first))
                elif word in ("amount", "bold", "unlock", "wrap"):
                    for cell in range_cells(rest.strip()):
                        book.sheet()[3].setdefault(cell, set()).add(word)
                elif CELL.match(word):
                    book.sheet()[1][cell_position(word)] = rest
                else:
                    raise ValueError("unknown line")
            except ValueError as error:
                sys.exit("%s:%d: %s" % (path, number, error))
    return book


def cell_xml(text, styles):
    style = ""
    if styles:
        style = ' table:style-name="%s"' % ("ce_" + "_".join(sorted(styles)))
    if text is None:
        return "<table:table-cell%s/>" % style
    if text.startswith("="):
        return ('<table:table-cell%s table:formula=%s/>' % (style, quoteattr(odf_formula(text[1:]))))
    if text.startswith("'"):
        text = text[1:]
    elif NUMBER.match(text):
        return ('<table:table-cell%s office:value-type="float" office:value="%s"/>' % (style, text))
    return ('<table:table-cell%s office:value-type="string"><text:p>%s</text:p></table:table-cell>'
            % (style, escape(text)))


def sheet_xml(sheet):
    name, cells, widths, styles, heights, printing = sheet
    last_row = max([r for r, _ in cells] + [r for r, _ in styles] + list(heights) + [1])
    last_col = max([c for _, c in cells] + [c for _, c in styles] + list(widths) + [1])
    first_title, last_title = printing.get("titlecols", (0, 0))
    last_col = max(last_col, last_title)
    out = ['<table:table table:name=%s>' % quoteattr(name)]
    for c in range(1, last_col + 1):
        if c == first_title:
            out.append("<table:table-header-columns>")
        style = "co_%d" % c if c in widths else "co_default"
        if c in printing.get("colbreaks", ()):
            style += "_break"
        hidden = ' table:visibility="collapse"' if widths.get(c) == 0 else ""
        out.append('<table:table-column table:style-name="%s"%s/>' % (style, hidden))
        if c == last_title:
            out.append("</table:table-header-columns>")
    for r in range(1, last_row + 1):
        out.append('<table:table-row table:style-name="ro_%d">' % r if r in heights
                   else "<table:table-row>")
        for c in range(1, last_col + 1):
            out.append(cell_xml(cells.get((r, c)), styles.get((r, c))))
        out.append("</table:table-row>")
    out.append("</table:table>")
    return "\n".join(out)


def document(book):
    widths = {c: w for sheet in book.sheets for c, w in sheet[2].items()}
    column_styles = "".join(
        '<style:style style:name="co_%d" style:family="table-column">'
        '<style:table-column-properties style:column-width="%.2fpt"/></style:style>' % (c, w)
        for c, w in sorted(widths.items()))
    # A column that begins a printed page: its width with a break before it.
    breaks = {c for sheet in book.sheets for c in sheet[5].get("colbreaks", ())}
    column_styles += "".join(
        '<style:style style:name="%s_break" style:family="table-column">'
        '<style:table-column-properties style:column-width="%.2fpt" fo:break-before="page"/>'
        '</style:style>' % ("co_%d" % c if c in widths else "co_default", widths.get(c, 64))
        for c in sorted(breaks))
    row_styles = "".join(
        '<style:style style:name="ro_%d" style:family="table-row">'
        '<style:table-row-properties style:row-height="%.2fpt"'
        ' style:use-optimal-row-height="false"/></style:style>' % (r, h)
        for r, h in sorted({r: h for sheet in book.sheets for r, h in sheet[4].items()}.items()))
    combos = {frozenset(s) for sheet in book.sheets for s in sheet[3].values()}
    cell_styles = []
    for combo in sorted(combos, key=sorted):
        attrs = ' style:data-style-name="N_amount"' if "amount" in combo else ""
        text = '<style:text-properties fo:font-weight="bold"/>' if "bold" in combo else ""
        cell = ""
        if "unlock" in combo:
            cell += ' style:cell-protect="none"'
        if "wrap" in combo:
            cell += ' fo:wrap-option="wrap"'
        if cell:
            text = '<style:table-cell-properties%s/>' % cell + text
        cell_styles.append('<style:style style:name="ce_%s" style:family="table-cell"'
                           ' style:parent-style-name="Default"%s>%s</style:style>'
                           % ("_".join(sorted(combo)), attrs, text))
    names = "".join(
        '<table:named-expression table:name=%s table:expression=%s'
        ' table:base-cell-address="$%s.$A$1"/>'
        % (quoteattr(n), quoteattr(odf_formula(f)), "'" + book.sheets[0][0] + "'")
        for n, f in book.names)
    region = lambda text: ('<style:region-center><text:p>%s</text:p></style:region-center>'
                           % escape(text))
    return """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:styles>
<number:number-style style:name="N_amount"><number:number number:decimal-places="2"
 number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
<style:style style:name="Default" style:family="table-cell"/>
</office:styles>
<office:automatic-styles>
<style:style style:name="co_default" style:family="table-column">
<style:table-column-properties style:column-width="64pt"/></style:style>
%s
%s
%s
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="8.5in"
 fo:page-height="11in" style:print-orientation="portrait"/></style:page-layout>
</office:automatic-styles>
<office:master-styles>
<style:master-page style:name="Default" style:page-layout-name="pm1">
<style:header>%s</style:header>
<style:footer>%s</style:footer>
</style:master-page>
</office:master-styles>
<office:body><office:spreadsheet>
%s
<table:named-expressions>%s</table:named-expressions>
</office:spreadsheet></office:body></office:document>
""" % (column_styles, row_styles, "".join(cell_styles), region(book.header), region(book.footer),
       "\n".join(sheet_xml(s) for s in book.sheets), names)


def is_directive(text):
    """A cell that holds a read directive or a part of one."""
    text = text.lstrip("'")
    return text.startswith("[") or text.endswith("]")


def is_template_line(text):
    """A cell of a block's template line, which only a list or a button fills
    with its line number: a blank form has no lines."""
    return "{LINE}" in text


def without_directives(book):
    blank = copy.deepcopy(book)
    for _, cells, _, _, _, _ in blank.sheets:
        for cell in [c for c, text in cells.items()
                     if is_directive(text) or is_template_line(text)]:
            del cells[cell]
    return blank


def write(book, file_name):
    with tempfile.TemporaryDirectory() as work:
        flat = os.path.join(work, book.name + ".fods")
        with open(flat, "w", encoding="utf-8") as f:
            f.write(document(book))
        profile = "file://" + os.path.join(work, "profile")
        filters = {"xlsx": "xlsx:Calc MS Excel 2007 XML", "ods": "ods"}
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless",
                        "--convert-to", filters[book.format], "--outdir", work, flat],
                       check=True, stdout=subprocess.DEVNULL)
        target = os.path.join(HERE, file_name)
        shutil.copyfile(os.path.join(work, book.name + "." + book.format), target)
        print("wrote", os.path.relpath(target))


def build(source):
    book = parse(source)
    file_name = book.file or book.name + "." + book.format
    write(book, file_name)
    if book.blank:
        write(without_directives(book), "BLANK" + file_name)


def main(argv):
    wanted = set(argv[1:])
    for entry in sorted(os.listdir(SOURCES)):
        name, ext = os.path.splitext(entry)
        if ext == ".tpl" and (not wanted or name in wanted):
            build(os.path.join(SOURCES, entry))


if __name__ == "__main__":
    main(sys.argv)
