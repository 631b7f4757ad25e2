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


def write_book(path, sheets, styles_xml, defined_names=(), title=None):
    """sheets: [(name, sheet_xml_body)]; defined_names: [(name, text, local_sheet_index_or_None)];
    title: the document title of the package's core properties."""
    names = "".join(
        '<definedName name="%s"%s>%s</definedName>'
        % (attr(n), "" if local is None else ' localSheetId="%d"' % local, escape(text))
        for n, text, local in defined_names)
    workbook = (
        '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets>%s</workbook>'
        % (MAIN, REL,
           "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (attr(n), i + 1, i + 1)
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


def replace_text(path, part, old, new):
    """Rewrites one part of a package, its first old text replaced by new."""
    with zipfile.ZipFile(path) as z:
        parts = [(info, z.read(info)) for info in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in parts:
            if info.filename == part:
                data = data.decode("utf-8").replace(old, new, 1).encode("utf-8")
            z.writestr(info, data)


def styles(num_fmts, cell_xfs, fonts=('<font><sz val="10"/><name val="Arial"/></font>',),
           fills=('<fill><patternFill patternType="none"/></fill>',
                  '<fill><patternFill patternType="gray125"/></fill>'),
           borders=('<border/>',)):
    """num_fmts: [(id, code)]; cell_xfs: raw <xf> elements after the default one."""
    return (
        '<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="%s">'
        '<numFmts count="%d">%s</numFmts>'
        '<fonts count="%d">%s</fonts><fills count="%d">%s</fills><borders count="%d">%s</borders>'
        '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
        '<cellXfs count="%d"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>%s</cellXfs>'
        '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
        '</styleSheet>'
        % (MAIN, len(num_fmts),
           "".join('<numFmt numFmtId="%d" formatCode="%s"/>' % (i, attr(c)) for i, c in num_fmts),
           len(fonts), "".join(fonts), len(fills), "".join(fills), len(borders), "".join(borders),
           len(cell_xfs) + 1, "".join(cell_xfs)))


def soffice_convert(source, target_filter, outdir, work):
    """Converts with a private profile so no user setting leaks in."""
    import os
    import subprocess
    profile = "file://" + os.path.join(work, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless",
                    "--convert-to", target_filter, "--outdir", outdir, source],
                   check=True, timeout=180, stdout=subprocess.DEVNULL)


def write_printed_reference(outdir, name, sheets, styles_xml, defined_names,
                            print_xlsx=False, edit_ods=None):
    """Writes <name>.xlsx as a package, lets the reference spreadsheet save it
    as <name>.ods and again as <name>.xlsx, and print it as <name>.pdf, so a
    test reads the same book in both formats beside that spreadsheet's own
    printout. With print_xlsx, it also prints the .xlsx it saved, as
    <name>-xlsx.pdf (what differs by format, such as the file's name in a
    header). edit_ods, given the .ods path, may change what the spreadsheet
    saved before the rest reads it."""
    import os
    import shutil
    import tempfile
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, name + ".xlsx")
        write_book(source, sheets, styles_xml, defined_names)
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
