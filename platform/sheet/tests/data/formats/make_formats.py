#!/usr/bin/env python3
"""Builds formats.ods and formats.xlsx, a book whose cells each show one
case of the number formats and of numbers turned into text, as the
reference spreadsheet saved them, and expected.tsv, what that spreadsheet
shows for each cell of each file (an error code of its own, "Err:504", as
the .xlsx holds it) and the colour it prints the cell's text in.

The sheet "Formats": one case per row in column A (a value or a formula
under a format code), its row label "R<n>" in column B, which the printout
is searched for to find the row. The book is written here as an .xlsx, the
reference spreadsheet saves it as formats.ods (number styles of its own:
display factors, fractions, embedded texts, elapsed hours, colours ...) and
that again as formats.xlsx; each file is read back by the spreadsheet,
recalculated on load, and exported as it shows it (CSV) and printed (PDF),
the colour of each row's ink taken from the printout.

Run from this folder:  python3 make_formats.py   (needs soffice, pdftoppm
and pdftotext). The outputs are committed; the tests never start soffice.
"""
import csv
import os
import re
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import minixlsx  # noqa: E402

YES_NO = '"Yes";"Yes";"No"'

# (format code, content): a number, TRUE/FALSE, a text in double quotes or
# a formula after "=".
CASES = [
    # Division by thousands.
    ("#,##0,", "1234567.89"),
    ('#,##0.0,,"M"', "1234567.89"),
    ('[>=1000]#,##0,"K";0', "1500"),
    ('[>=1000]#,##0,"K";0', "999"),
    ("0.0,", "123.456"),
    # Fractions.
    ("# ?/?", "1234.5678"),
    ("# ?/?", "1.75"),
    ("# ?/?", "-0.25"),
    ("# ?/?", "5"),
    ("?/?", "2.5"),
    ("# ???/???", "3.14159"),
    ("# ??/??", "0.3333"),
    ("# ?/4", "1.3"),
    ("#,##0 ?/?", "12345.5"),
    ("0 ?/?", "0.25"),
    ("General", '=TEXT(1234.5678,"# ?/?")'),
    ("General", '=TEXT(1.75,"# ?/?")'),
    ("General", '=TEXT(2.5,"?/?")'),
    ("General", '=TEXT(3.14159,"# ???/???")'),
    # Colours.
    ("[Red]0.00", "5"),
    ("#,##0;[Red]-#,##0", "-5"),
    ("#,##0;[Red]-#,##0", "7"),
    ("[Blue]0.0", "2"),
    ("[Green]@", '"green"'),
    ("[Magenta]0", "3"),
    ("[Cyan]0", "4"),
    ("[Brown]0", "6"),
    # Number styles that lose parts.
    ("[h]:mm", "1.5"),
    ("[h]:mm", "-0.25"),
    ("(000) 000-0000", "5551234567"),
    ("000-00-0000", "123456789"),
    ("##0.0E+0", "12345"),
    ("##0.0E+0", "0.00012345"),
    ("hh:mm:ss.0", "0.0000115740740740741"),
    ("WW", "45000"),
    ("Q", "45000"),
    ("QQ", "45000"),
    ("General", '=TEXT(1.5,"[h]:mm")'),
    ("General", '=TEXT(12345,"##0.0E+0")'),
    ("General", '=TEXT(45000,"ww")'),
    ("General", '=TEXT(45000,"q")'),
    # Formats that begin at the point.
    (".00", "0.007"),
    (".00", "12.345"),
    (".0%", "0.5"),
    ("General", '=TEXT(0.007,".00")'),
    ("General", '=TEXT(12.345,".00")'),
    ("General", '=TEXT(0.5,".0%")'),
    # Truth values under a format of their own.
    (YES_NO, "=1>0"),
    (YES_NO, "=1<0"),
    (YES_NO, "TRUE"),
    ("0.00", "TRUE"),
    ("General", "=1>0"),
    # Edge cases.
    ("yyyy-mm-dd hh:mm", "45000.9999999"),
    ("General", '=TEXT(45000.9999999,"yyyy-mm-dd hh:mm")'),
    ("h:mm a/p", "0.5"),
    ("General", '=TEXT(0.5,"h:mm a/p")'),
    ("General", '=TEXT(0.5,"h:mm A/P")'),
    ("h:mm", "-0.25"),
    ("General", '=TEXT(-0.25,"h:mm")'),
    ("0%%", "5"),
    ("General", '=TEXT(5,"0%%")'),
    ("mmmmm", "45000"),
    ("General", '=TEXT(45000,"mmmmm")'),
    ("??.???", "1.2"),
    ("General", '=TEXT(1.2,"??.???")'),
    ("General", '="v:"&1E+16'),
    ("General", '="v:"&1E+15'),
    ("General", '="v:"&123456789012345678'),
    ("General", '="v:"&1.5E-20'),
    ("General", '="v:"&1E-14'),
    ("General", '="v:"&1/3'),
    ("General", "=LEN(1E+16)"),
    ("General", '="v:"&5E+15'),
    # A value where a function wants a reference: an error of its own in
    # the .ods file (Err:504).
    ("General", "=ROW(1)"),
    ("General", "=COUNTIF(5,5)"),
    ("General", "=VLOOKUP(1,1,1)"),
    ("General", "=INDEX(1,2)"),
    ("General", "=COLUMN(1)"),
    ("General", "=ROWS(1)"),
    ("General", "=COLUMNS(1)"),
    ("General", "=OFFSET(1,0,0)"),
    ("General", "=SUMIF(5,5)"),
    ("General", "=SUMIF(B1:B2,5,5)"),
    ("General", "=AVERAGEIF(5,5)"),
    ("General", "=COUNTIFS(5,5)"),
    ("General", "=SUMIFS(5,5,5)"),
    ("General", "=COUNTBLANK(5)"),
    ("General", "=HLOOKUP(1,1,1)"),
    ("General", "=MATCH(1,1)"),
    ("General", '=CELL("address",1)'),
    ("General", "=ROW(1/0)"),
    ("General", '=ROW("A1")'),
    # The accounting format (no blank before the symbol in .ods), the
    # month's first letter, a large number in General, more decimals of a
    # second than a double holds.
    ("_($* #,##0.00_)", "1234.5"),
    ("mmmmm", "45000"),
    ("General", "1.23456789012345E+20"),
    ("General", "1E+20"),
    ("hh:mm:ss." + "0" * 30, "0.123456789"),
]

def cell_xml(row, style, content):
    ref = "A%d" % row
    if content.startswith("="):
        return '<c r="%s" s="%d"><f>%s</f></c>' % (ref, style, escape(content[1:]))
    if content in ("TRUE", "FALSE"):
        return '<c r="%s" s="%d" t="b"><v>%d</v></c>' % (ref, style, content == "TRUE")
    if content.startswith('"'):
        return '<c r="%s" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (
            ref, style, escape(content.strip('"')))
    return '<c r="%s" s="%d"><v>%s</v></c>' % (ref, style, content)


def build_xlsx(path):
    codes = []
    for code, _ in CASES:
        if code not in codes:
            codes.append(code)
    xfs = ['<xf numFmtId="%d" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>'
           % (164 + i) for i in range(len(codes))]
    rows = "".join(
        '<row r="%d">%s<c r="B%d" t="inlineStr"><is><t>R%d</t></is></c></row>'
        % (i + 1, cell_xml(i + 1, codes.index(code) + 1, content), i + 1, i + 1)
        for i, (code, content) in enumerate(CASES))
    sheet = ('<cols><col min="1" max="1" width="30" customWidth="1"/></cols>'
             '<sheetData>%s</sheetData>'
             '<pageMargins left="0.5" right="0.5" top="0.5" bottom="0.5" header="0.3"'
             ' footer="0.3"/><pageSetup paperSize="1" orientation="portrait"/>' % rows)
    minixlsx.write_book(path, [("Formats", sheet)],
                        minixlsx.styles([(164 + i, c) for i, c in enumerate(codes)], xfs))


def convert(source, target_filter, outdir, work):
    """Converts with a profile that recalculates every file on load."""
    subprocess.run(["soffice", "-env:UserInstallation=" + minixlsx.recalculating_profile(work),
                    "--headless",
                    "--convert-to", target_filter, "--outdir", outdir, source],
                   check=True, timeout=900, stdout=subprocess.DEVNULL)


def shown_texts(book, work):
    out = os.path.join(work, "csv-" + os.path.basename(book))
    convert(book, "csv:Text - txt - csv (StarCalc):9,34,76,1,,1033,false,false,true", out, work)
    name = os.path.splitext(os.path.basename(book))[0] + ".csv"
    with open(os.path.join(out, name), encoding="utf-8", newline="") as f:
        return [row[0] if row else "" for row in csv.reader(f, delimiter="\t")]


def xlsx_texts(book, work):
    """What the .xlsx shows: the spreadsheet's own error codes ("Err:504")
    are not of that format, which holds them as the error it caches."""
    shown = shown_texts(book, work)
    cached = minixlsx.cached_column(book, "A", len(shown))
    return [cached[i] if text.startswith("Err:") else text for i, text in enumerate(shown)]


def ink_colours(book, work):
    """Each row's text colour in the printout: the most saturated pixel of
    column A beside the row's label, as #rrggbb (#000000 for black)."""
    out = os.path.join(work, "pdf-" + os.path.basename(book))
    convert(book, "pdf", out, work)
    pdf = os.path.join(out, os.path.splitext(os.path.basename(book))[0] + ".pdf")
    dpi = 150
    colours = {}
    pages = int(re.search(r"Pages:\s+(\d+)", subprocess.run(
        ["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout).group(1))
    for page in range(1, pages + 1):
        html = subprocess.run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-"],
                              capture_output=True, text=True, check=True).stdout
        prefix = os.path.join(work, "page")
        subprocess.run(["pdftoppm", "-r", str(dpi), "-f", str(page), "-l", str(page),
                        "-singlefile", pdf, prefix], check=True)
        with open(prefix + ".ppm", "rb") as f:
            data = f.read()
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        width = int(header.group(1))
        pixels = data[header.end():]
        for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)"'
                             r' yMax="([\d.]+)">R(\d+)</word>', html):
            x_label, y0, y1 = float(m.group(1)), float(m.group(2)), float(m.group(4))
            best, best_score = (0, 0, 0), -1
            for y in range(int(y0 * dpi / 72), int(y1 * dpi / 72)):
                for x in range(int(36 * dpi / 72), int((x_label - 4) * dpi / 72)):
                    i = 3 * (y * width + x)
                    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
                    if r + g + b > 600:
                        continue
                    score = max(r, g, b) - min(r, g, b)
                    if score > best_score:
                        best, best_score = (r, g, b), score
            colours[int(m.group(5))] = best if best_score > 96 else (0, 0, 0)
    return [("#%02x%02x%02x" % colours[r]) if r in colours else "" for r in
            range(1, len(CASES) + 1)]


def generate(name, table):
    """Writes <name>.ods, <name>.xlsx and table, what the spreadsheet shows
    and prints for each of CASES."""
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, name + ".xlsx")
        build_xlsx(source)
        convert(source, "ods", HERE, work)
        ods = os.path.join(HERE, name + ".ods")
        convert(ods, "xlsx:Calc MS Excel 2007 XML", HERE, work)
        xlsx = os.path.join(HERE, name + ".xlsx")
        texts = {"ods": shown_texts(ods, work), "xlsx": xlsx_texts(xlsx, work)}
        colours = {"ods": ink_colours(ods, work), "xlsx": ink_colours(xlsx, work)}
    script = os.path.basename(sys.argv[0])
    with open(os.path.join(HERE, table), "w", encoding="utf-8", newline="") as out:
        out.write("row\tformat code\tcontent\tshown in .ods\tshown in .xlsx\tcolour in .ods"
                  "\tcolour in .xlsx (generated by %s)\n" % script)
        for i, (code, content) in enumerate(CASES):
            out.write("%d\t%s\t%s\t%s\t%s\t%s\t%s\n" % (
                i + 1, code, content, texts["ods"][i], texts["xlsx"][i], colours["ods"][i],
                colours["xlsx"][i]))


def main():
    generate("formats", "expected.tsv")
    return 0


if __name__ == "__main__":
    sys.exit(main())
