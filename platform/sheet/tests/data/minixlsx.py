"""A minimal .xlsx package writer for the test data scripts: the caller
gives the styles part and each sheet's XML; this module adds the package
parts around them."""
import zipfile
from xml.sax.saxutils import escape

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "application/vnd.openxmlformats-officedocument.spreadsheetml."


def attr(text):
    return escape(text, {'"': "&quot;"})


def write_book(path, sheets, styles_xml, defined_names=(), title=None, hidden=()):
    """sheets: [(name, sheet_xml_body)]; defined_names: [(name, text, local_sheet_index_or_None)];
    title: the document title of the package's core properties; hidden: the names of the
    sheets hidden."""
    names = "".join(
        '<definedName name="%s"%s>%s</definedName>'
        % (attr(n), "" if local is None else ' localSheetId="%d"' % local, escape(text))
        for n, text, local in defined_names)
    workbook = (
        '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets>%s</workbook>'
        % (MAIN, REL,
           "".join('<sheet name="%s" sheetId="%d"%s r:id="rId%d"/>'
                   % (attr(n), i + 1, ' state="hidden"' if n in hidden else "", i + 1)
                   for i, (n, _) in enumerate(sheets)),
           "<definedNames>%s</definedNames>" % names if names else ""))
    core_rel = ('<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/'
                'relationships/metadata/core-properties" Target="docProps/core.xml"/>'
                if title else "")
    rels = (
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">'
        '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>%s'
        '</Relationships>' % (PKG_REL, REL, core_rel))
    book_rels = "".join(
        '<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>'
        % (i + 1, REL, i + 1) for i in range(len(sheets)))
    book_rels += '<Relationship Id="rIdS" Type="%s/styles" Target="styles.xml"/>' % REL
    book_rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">%s</Relationships>'
                 % (PKG_REL, book_rels))
    overrides = '<Override PartName="/xl/workbook.xml" ContentType="%ssheet.main+xml"/>' % CT
    overrides += '<Override PartName="/xl/styles.xml" ContentType="%sstyles+xml"/>' % CT
    overrides += "".join(
        '<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="%sworksheet+xml"/>'
        % (i + 1, CT) for i in range(len(sheets)))
    if title:
        overrides += ('<Override PartName="/docProps/core.xml" ContentType="application/'
                      'vnd.openxmlformats-package.core-properties+xml"/>')
    types = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>%s</Types>' % overrides)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels)
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", book_rels)
        z.writestr("xl/styles.xml", styles_xml)
        if title:
            z.writestr("docProps/core.xml",
                       '<?xml version="1.0" encoding="UTF-8"?><cp:coreProperties xmlns:cp='
                       '"http://schemas.openxmlformats.org/package/2006/metadata/core-properties"'
                       ' xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>%s</dc:title>'
                       '</cp:coreProperties>' % escape(title))
        for i, (_, body) in enumerate(sheets):
            z.writestr("xl/worksheets/sheet%d.xml" % (i + 1),
                       '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s">%s</worksheet>'
                       % (MAIN, body))


def inline_text(ref, value, style=0):
    """A cell of a sheet part holding its text, in the style given."""
    return '<c r="%s" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (ref, style, escape(value))


def replace_text(path, part, old, new):
    """Rewrites one part of a package, its first old text replaced by new."""
    with zipfile.ZipFile(path) as z:
        parts = [(info, z.read(info)) for info in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in parts:
            if info.filename == part:
                data = data.decode("utf-8").replace(old, new, 1).encode("utf-8")
            z.writestr(info, data)


def replace_whole(path, part, text):
    """Rewrites one part of a package with the text given."""
    with zipfile.ZipFile(path) as z:
        parts = [(info, z.read(info)) for info in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in parts:
            z.writestr(info, text.encode("utf-8") if info.filename == part else data)


def styles(num_fmts, cell_xfs, fonts=('<font><sz val="10"/><name val="Arial"/></font>',),
           fills=('<fill><patternFill patternType="none"/></fill>',
                  '<fill><patternFill patternType="gray125"/></fill>'),
           borders=('<border/>',),
           default_xf='<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'):
    """num_fmts: [(id, code)]; cell_xfs: raw <xf> elements after the default
    one, default_xf, which is also the format of the style Normal."""
    return (
        '<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="%s">'
        '<numFmts count="%d">%s</numFmts>'
        '<fonts count="%d">%s</fonts><fills count="%d">%s</fills><borders count="%d">%s</borders>'
        '<cellStyleXfs count="1">%s</cellStyleXfs>'
        '<cellXfs count="%d">%s%s</cellXfs>'
        '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
        '</styleSheet>'
        % (MAIN, len(num_fmts),
           "".join('<numFmt numFmtId="%d" formatCode="%s"/>' % (i, attr(c)) for i, c in num_fmts),
           len(fonts), "".join(fonts), len(fills), "".join(fills), len(borders), "".join(borders),
           default_xf, len(cell_xfs) + 1, default_xf, "".join(cell_xfs)))


# A profile setting that recalculates every file on load, so that what the
# reference spreadsheet shows is what it computes, not what the file stored.
RECALC = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry"
 xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode"
 oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode"
 oor:op="fuse"><value>0</value></prop></item>
</oor:items>
"""


def recalculating_profile(work):
    """A private profile under work that recalculates every file on load,
    as a file: URL for -env:UserInstallation."""
    import os
    profile = os.path.join(work, "recalc")
    os.makedirs(os.path.join(profile, "user"), exist_ok=True)
    with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
        f.write(RECALC)
    return "file://" + profile


def soffice_convert(source, target_filter, outdir, work):
    """Converts with a private profile so no user setting leaks in."""
    import os
    import subprocess
    profile = "file://" + os.path.join(work, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless",
                    "--convert-to", target_filter, "--outdir", outdir, source],
                   check=True, timeout=900, stdout=subprocess.DEVNULL)


def write_printed_reference(outdir, name, sheets, styles_xml, defined_names,
                            print_xlsx=False, edit_ods=None, hidden=()):
    """Writes <name>.xlsx as a package, lets the reference spreadsheet save it
    as <name>.ods and again as <name>.xlsx, and print it as <name>.pdf, so a
    test reads the same book in both formats beside that spreadsheet's own
    printout. With print_xlsx, it also prints the .xlsx it saved, as
    <name>-xlsx.pdf (what differs by format, such as the file's name in a
    header). edit_ods, given the .ods path, may change what the spreadsheet
    saved before the rest reads it. hidden: the names of the sheets hidden."""
    import os
    import shutil
    import tempfile
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, name + ".xlsx")
        write_book(source, sheets, styles_xml, defined_names, hidden=hidden)
        soffice_convert(source, "ods", outdir, work)
        ods = os.path.join(outdir, name + ".ods")
        if edit_ods:
            edit_ods(ods)
        soffice_convert(ods, "xlsx:Calc MS Excel 2007 XML", outdir, work)
        soffice_convert(ods, "pdf", outdir, work)
        if print_xlsx:
            printed = os.path.join(work, "printed")
            soffice_convert(os.path.join(outdir, name + ".xlsx"), "pdf", printed, work)
            shutil.move(os.path.join(printed, name + ".pdf"),
                        os.path.join(outdir, name + "-xlsx.pdf"))


def write_saved_books(outdir, name, sheets, styles_xml, work, defined_names=()):
    """Writes the book as a package and lets the reference spreadsheet save
    it straight as <name>.xlsx and as <name>.ods in outdir, each from its
    reading of the package (so the .xlsx keeps what an .ods cannot hold,
    such as rows of automatic height that keep their height, or columns
    formatted whole)."""
    import os
    source = os.path.join(work, "source", name + ".xlsx")
    os.makedirs(os.path.dirname(source), exist_ok=True)
    write_book(source, sheets, styles_xml, defined_names)
    soffice_convert(source, "xlsx:Calc MS Excel 2007 XML", outdir, work)
    soffice_convert(source, "ods", outdir, work)


def write_saved_reference(outdir, name, sheets, styles_xml, defined_names=()):
    """Writes the book as a package and lets the reference spreadsheet save
    it straight as <name>.xlsx and as <name>.ods (see write_saved_books) and
    print each, as <name>-xlsx.pdf and <name>.pdf."""
    import os
    import shutil
    import tempfile
    with tempfile.TemporaryDirectory() as work:
        write_saved_books(outdir, name, sheets, styles_xml, work, defined_names)
        printed = os.path.join(work, "printed")
        soffice_convert(os.path.join(outdir, name + ".xlsx"), "pdf", printed, work)
        shutil.move(os.path.join(printed, name + ".pdf"), os.path.join(outdir, name + "-xlsx.pdf"))
        soffice_convert(os.path.join(outdir, name + ".ods"), "pdf", outdir, work)


# The namespaces a flat .ods document of the test data scripts declares.
FLAT_NAMESPACES = " ".join(
    'xmlns:%s="urn:oasis:names:tc:opendocument:xmlns:%s"' % pair
    for pair in (("office", "office:1.0"), ("style", "style:1.0"), ("text", "text:1.0"),
                 ("table", "table:1.0"), ("fo", "xsl-fo-compatible:1.0"), ("of", "of:1.2")))


def write_printed_flat(outdir, name, document):
    """Lets the reference spreadsheet read the flat .ods document (its
    text) and save it as <name>.ods, that again as <name>.xlsx, and print
    it as <name>.pdf, so a test reads the same book in both formats beside
    that spreadsheet's own printout."""
    import os
    import tempfile
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, name + ".fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(document)
        soffice_convert(source, "ods", outdir, work)
        ods = os.path.join(outdir, name + ".ods")
        soffice_convert(ods, "xlsx:Calc MS Excel 2007 XML", outdir, work)
        soffice_convert(ods, "pdf", outdir, work)


def write_saved_flat(outdir, name, document, xlsx=True):
    """Lets the reference spreadsheet read the flat .ods document (its
    text), compute it and save it as <name>.ods, and with xlsx that again
    as <name>.xlsx; returns the rows of texts it shows on the first sheet."""
    import csv
    import os
    import tempfile
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, name + ".fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(document)
        soffice_convert(source, "ods", outdir, work)
        soffice_convert(source, "csv:Text - txt - csv (StarCalc):9,34,76", work, work)
        with open(os.path.join(work, name + ".csv"), encoding="utf-8") as f:
            shown = list(csv.reader(f, delimiter="\t"))
        if xlsx:
            soffice_convert(os.path.join(outdir, name + ".ods"), "xlsx:Calc MS Excel 2007 XML",
                            outdir, work)
    return shown


def open_formula(formula, long_names=()):
    """The formula in a flat .ods document's syntax: ranges and cells in
    brackets, ";" between arguments and "|" between the rows of an array
    constant (texts left alone), and the functions
    of long_names under the long names that format gives them."""
    import re
    parts = re.split(r'("(?:[^"]|"")*")', formula)
    for i in range(0, len(parts), 2):
        # The rows of an array constant ({1,2;3,4}) end at "|" there.
        parts[i] = parts[i].replace(";", "|")
        # A name of letters and digits before "(" is a function (LOG10).
        parts[i] = re.sub(r"\b([A-Z]+\d+)(?::([A-Z]+\d+))?(?![\w(])",
                          lambda m: "[.%s%s]" % (m.group(1), ":." + m.group(2) if m.group(2) else ""),
                          parts[i]).replace(",", ";")
    text = "".join(parts)
    if long_names:
        text = re.sub(r"\b(%s)\(" % "|".join(long_names), r"COM.MICROSOFT.\1(", text)
    return "of:=" + text


def flat_cell(kind, value, style=None, long_names=()):
    """One cell of a flat .ods document: kind "s" a text, "n" a number, "b"
    a truth value ("true"/"false", shown as TRUE or FALSE through the
    document's style "truth"), "f" a formula in A1 syntax (of the style
    given; long_names as open_formula takes them), anything else empty."""
    styled = ' table:style-name="%s"' % style if style else ""
    if kind == "s":
        return ('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                '</table:table-cell>' % escape(value))
    if kind == "n":
        return '<table:table-cell office:value-type="float" office:value="%s"/>' % value
    if kind == "b":
        return ('<table:table-cell table:style-name="truth" office:value-type="boolean"'
                ' office:boolean-value="%s"/>' % value)
    if kind == "f":
        return '<table:table-cell%s table:formula="%s"/>' % (
            styled, escape(open_formula(value, long_names), {'"': "&quot;"}))
    return "<table:table-cell/>"


def flat_spreadsheet(automatic_styles, settings, table, rows):
    """A flat .ods document of one table: its automatic styles, the
    attributes of its calculation settings and its rows' XML."""
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document'
            ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
            ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
            ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
            ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2"'
            ' xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"'
            ' xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"'
            ' office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            '<office:automatic-styles>%s</office:automatic-styles><office:body><office:spreadsheet><table:calculation-settings %s/>'
            '<table:table table:name="%s">%s</table:table>'
            '</office:spreadsheet></office:body></office:document>'
            % (automatic_styles, settings, table, rows))


def cached_column(xlsx, column, count):
    """One column of an .xlsx's first sheet as its cached values read:
    numbers, texts, truth values and error codes, for rows 1 to count."""
    import re
    with zipfile.ZipFile(xlsx) as z:
        sheet = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
    results = {}
    for m in re.finditer(r'<c r="%s(\d+)"([^>]*?)(?:/>|>(.*?)</c>)' % column, sheet):
        kind = re.search(r'\bt="(\w+)"', m.group(2))
        value = re.search(r"<v>(.*?)</v>", m.group(3) or "")
        text = value.group(1) if value else ""
        text = text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace(
            "&amp;", "&")
        if kind and kind.group(1) == "b":
            text = "TRUE" if text == "1" else "FALSE"
        results[int(m.group(1)) - 1] = text
    return [results.get(k, "") for k in range(count)]


def write_recomputed_books(outdir, prefix, settings, flat_document, column, xlsx_source, cases):
    """Lets the reference spreadsheet read each flat document
    flat_document(attributes) of settings ({name: calculation-settings
    attributes}) and save it as <prefix>-<name>.ods in outdir; saves the
    book of xlsx_source also as <prefix>.xlsx; writes expected.tsv in
    outdir, one line per case: the formula, then what the formula column
    (a letter; case k in row k) shows in each book, then the .xlsx's cached
    value."""
    import csv
    import os
    import tempfile
    index = ord(column) - ord("A")
    results = {}
    with tempfile.TemporaryDirectory() as work:
        for name, attributes in settings.items():
            source = os.path.join(work, "%s-%s.fods" % (prefix, name))
            with open(source, "w", encoding="utf-8") as f:
                f.write(flat_document(attributes))
            soffice_convert(source, "ods", outdir, work)
            soffice_convert(source, "csv:Text - txt - csv (StarCalc):9,34,76", work, work)
            with open(os.path.join(work, "%s-%s.csv" % (prefix, name)), encoding="utf-8") as f:
                results[name] = [row[index] if len(row) > index else ""
                                 for row in csv.reader(f, delimiter="\t")]
        soffice_convert(os.path.join(outdir, "%s-%s.ods" % (prefix, xlsx_source)),
                        "xlsx:Calc MS Excel 2007 XML", work, work)
        xlsx = os.path.join(outdir, prefix + ".xlsx")
        os.replace(os.path.join(work, "%s-%s.xlsx" % (prefix, xlsx_source)), xlsx)
        results["xlsx"] = cached_column(xlsx, column, len(cases))
    with open(os.path.join(outdir, "expected.tsv"), "w", encoding="utf-8") as out:
        for k, formula in enumerate(cases):
            out.write("\t".join([formula] + [results[n][k] for n in results]) + "\n")


def write_filled_reference(book, values, outdir, name, work):
    """Lets the reference spreadsheet open book, set each value of values
    ({cell reference of the first sheet: number}) into its cell as a user
    types it, compute the book and save what it shows as <name>.tsv (the
    shown texts, tab separated) and its printout as <name>.pdf in outdir:
    what a template's places show once they are filled. Needs the
    spreadsheet's Python bridge (python3-uno), as the system's python3 has
    it."""
    import os
    import subprocess
    import time
    import uno
    from com.sun.star.beans import PropertyValue

    def prop(key, value):
        p = PropertyValue()
        p.Name = key
        p.Value = value
        return p

    pipe = "minixlsx%d" % os.getpid()
    office = subprocess.Popen(
        ["soffice", "-env:UserInstallation=file://" + os.path.join(work, "uno"), "--headless",
         "--invisible", "--norestore", "--accept=pipe,name=%s;urp;" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(240):
            try:
                context = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:  # not listening yet
                time.sleep(0.5)
        else:
            raise RuntimeError("soffice did not answer")
        desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)
        document = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(os.path.abspath(book)), "_blank", 0, (prop("Hidden", True),))
        sheet = document.Sheets.getByIndex(0)
        for reference, value in values.items():
            sheet.getCellRangeByName(reference).setValue(value)
        document.calculateAll()
        target = os.path.join(os.path.abspath(outdir), name)
        document.storeToURL(uno.systemPathToFileUrl(target + ".tsv"),
                            (prop("FilterName", "Text - txt - csv (StarCalc)"),
                             prop("FilterOptions", "9,34,76,1,,0,false,true,true")))
        document.storeToURL(uno.systemPathToFileUrl(target + ".pdf"),
                            (prop("FilterName", "calc_pdf_Export"),))
        document.close(True)
        desktop.terminate()
    except BaseException:
        office.kill()
        raise
    finally:
        office.wait(timeout=120)
