/*
 * Builds an .xlsx package in memory and writes it out as a zip. Each setter turns a cell into its
 * finished <c> element at once and files it in the sheet's map under (row, column). sheetXml then
 * emits cells in row, then column order, whatever order they were set in. Texts go to a
 * shared-string table that m_stringIndex keeps free of repeats, and style index 1 is the one
 * custom format stylesXml defines. save assembles the content types, relationships, workbook,
 * styles, shared strings and one part per sheet, then stores or deflates them through ZipWriter.
 */
#include "XlsxWriter.h"

#include "platform/sheet/io/ZipWriter.h"

#include <QFile>

namespace {

QByteArray escaped(const QString& text)
{
    // toHtmlEscaped replaces <, >, & and the double quote, so the result fits both element text
    // and the double-quoted attributes it is placed in.
    return text.toHtmlEscaped().toUtf8();
}

QByteArray cellRef(int row, int col)
{
    QByteArray letters;
    // Bijective base 26: column 28 gives (27 % 26) 'B', then c becomes 1 and gives 'A', so AB.
    // Column 1024 gives AMJ. A column below 1 yields no letters.
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(char('A' + (c - 1) % 26));
    return letters + QByteArray::number(row);
}

const char* const MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

} // namespace

XlsxWriter::XlsxWriter(const QString& numberFormat, const QByteArray& fill)
    : m_numberFormat(numberFormat), m_fill(fill)
{}

int XlsxWriter::addSheet(const QString& name)
{
    // Returns the count after appending, so sheets are numbered from 1; every setter indexes with
    // sheet - 1 and needs a number this returned.
    m_sheets.append({name, {}});
    return int(m_sheets.size());
}

void XlsxWriter::setNumber(int sheet, int row, int col, double value, bool styled)
{
    // Setting a place again replaces its element. Seventeen significant digits let the written
    // text read back as the same double.
    m_sheets[sheet - 1].cells[{row, col}] = "<c r=\"" + cellRef(row, col) +
                                            (styled ? "\" s=\"1\"><v>" : "\"><v>") +
                                            QByteArray::number(value, 'g', 17) + "</v></c>";
}

void XlsxWriter::setStyledEmpty(int sheet, int row, int first, int last)
{
    // One entry for the run: the cells follow one another in the part.
    QByteArray& cells = m_sheets[sheet - 1].cells[{row, first}];
    // operator[] returns an existing entry if there is one, so it is cleared before the run is
    // built. Other cells of the row within first+1..last must stay unset, so that the part keeps
    // column order.
    cells.clear();
    for (int col = first; col <= last; ++col)
        cells += "<c r=\"" + cellRef(row, col) + "\" s=\"1\"/>";
}

void XlsxWriter::setText(int sheet, int row, int col, const QString& text, bool styled)
{
    // Texts go to the shared-string table, as spreadsheet programs save them.
    const auto found = m_stringIndex.find(text);
    // A text seen before reuses its index; a new one takes the current size. So the texts "a",
    // "b", "a" get 0, 1, 0.
    const int index = found != m_stringIndex.end() ? found->second : int(m_strings.size());
    if (found == m_stringIndex.end()) {
        m_strings.append(text);
        m_stringIndex.emplace(text, index);
    }
    m_sheets[sheet - 1].cells[{row, col}] = "<c r=\"" + cellRef(row, col) +
                                            (styled ? "\" s=\"1\"" : "\"") + " t=\"s\"><v>" +
                                            QByteArray::number(index) + "</v></c>";
}

QByteArray XlsxWriter::sharedStringsXml() const
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"") +
                     MainNs + "\" count=\"" + QByteArray::number(m_strings.size()) +
                     "\" uniqueCount=\"" + QByteArray::number(m_strings.size()) + "\">";
    for (const QString& text : m_strings)
        xml += "<si><t xml:space=\"preserve\">" + escaped(text) + "</t></si>";
    return xml + "</sst>";
}

void XlsxWriter::setFormula(int sheet, int row, int col, const QString& formula)
{
    // Formula cells always take style 1 and carry only the formula, with no stored value.
    m_sheets[sheet - 1].cells[{row, col}] =
        "<c r=\"" + cellRef(row, col) + "\" s=\"1\"><f>" + escaped(formula) + "</f></c>";
}

void XlsxWriter::setArrayFormula(int sheet, int r1, int r2, int col, const QString& formula)
{
    // A single element in the top cell, whose ref spans rows r1 to r2; the other rows of the span
    // get no entries.
    m_sheets[sheet - 1].cells[{r1, col}] =
        "<c r=\"" + cellRef(r1, col) + "\" s=\"1\"><f t=\"array\" ref=\"" + cellRef(r1, col) + ":" +
        cellRef(r2, col) + "\">" + escaped(formula) + "</f></c>";
}

void XlsxWriter::defineName(const QString& name, const QString& definition)
{
    m_names.append({name, definition});
}

QByteArray XlsxWriter::workbookXml() const
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"") +
                     MainNs + "\" xmlns:r=\"" + RelNs + "\"><sheets>";
    // Sheet i gets sheetId and r:id rId(i + 1), the same Ids save gives the worksheet
    // relationships, so both must stay numbered alike.
    for (int i = 0; i < m_sheets.size(); ++i)
        xml += "<sheet name=\"" + escaped(m_sheets[i].name) + "\" sheetId=\"" +
               QByteArray::number(i + 1) + "\" r:id=\"rId" + QByteArray::number(i + 1) + "\"/>";
    xml += "</sheets><definedNames>";
    for (const auto& [name, definition] : m_names)
        xml +=
            "<definedName name=\"" + escaped(name) + "\">" + escaped(definition) + "</definedName>";
    return xml + "</definedNames></workbook>";
}

QByteArray XlsxWriter::stylesXml() const
{
    // The first two fills are the pair the format reserves. The format's own fill is index 2:
    // solid in m_fill, or none when m_fill is empty. Entry 1 of cellXfs joins number format 164
    // with fill 2, and that is what s="1" on a cell selects.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"") + MainNs +
           "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" +
           escaped(m_numberFormat) +
           "\"/></numFmts><fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
           "</fonts><fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill>"
           "<patternFill patternType=\"gray125\"/></fill><fill><patternFill patternType=\"" +
           (m_fill.isEmpty() ? QByteArray("none\"/>")
                             : "solid\"><fgColor rgb=\"" + m_fill + "\"/></patternFill>") +
           "</fill></fills><borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf "
           "numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs "
           "count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/><xf "
           "numFmtId=\"164\" fontId=\"0\" fillId=\"2\" borderId=\"0\" applyNumberFormat=\"1\" "
           "applyFill=\"1\"/></cellXfs></styleSheet>";
}

QByteArray XlsxWriter::sheetXml(const Sheet& sheet)
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") +
                     MainNs + "\"><sheetData>";
    // Row 0 means no row is open yet, so cells need rows from 1. A change of row closes the open
    // row before opening the next.
    int row = 0;
    for (const auto& [position, cell] : sheet.cells) {
        if (position.first != row) {
            if (row)
                xml += "</row>";
            row = position.first;
            xml += "<row r=\"" + QByteArray::number(row) + "\">";
        }
        xml += cell;
    }
    if (row)
        xml += "</row>";
    return xml + "</sheetData></worksheet>";
}

bool XlsxWriter::save(const QString& path, bool deflated) const
{
    const QByteArray ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://"
                       "schemas.openxmlformats.org/package/2006/content-types\"><Default "
                       "Extension=\"rels\" ContentType=\"application/"
                       "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                       "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
                       "ContentType=\"" +
                       ct +
                       "sheet.main+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\"" +
                       ct + "styles+xml\"/><Override PartName=\"/xl/sharedStrings.xml\" " +
                       "ContentType=\"" + ct + "sharedStrings+xml\"/>";
    QByteArray rels = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                 "relationships\">");
    QList<std::pair<QByteArray, QByteArray>> entries;
    for (int i = 0; i < m_sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n + ".xml\" ContentType=\"" + ct +
                 "worksheet+xml\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + RelNs +
                "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        entries.append({"xl/worksheets/sheet" + n + ".xml", sheetXml(m_sheets[i])});
    }
    // Styles and shared strings take Ids outside the rIdn pattern, so they cannot clash with the
    // sheets' Ids.
    rels += QByteArray("<Relationship Id=\"rIdStyles\" Type=\"") + RelNs +
            "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rIdStrings\" Type=\"" + RelNs +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    types += "</Types>";
    const QByteArray packageRels =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://"
                   "schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                   "Id=\"rId1\" Type=\"") +
        RelNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    // Prepended in reverse, so the package starts with [Content_Types].xml, then _rels/.rels,
    // workbook, styles, shared strings and workbook rels, then the sheets in order.
    entries.prepend({"xl/_rels/workbook.xml.rels", rels});
    entries.prepend({"xl/sharedStrings.xml", sharedStringsXml()});
    entries.prepend({"xl/styles.xml", stylesXml()});
    entries.prepend({"xl/workbook.xml", workbookXml()});
    entries.prepend({"_rels/.rels", packageRels});
    entries.prepend({"[Content_Types].xml", types});

    if (!deflated)
        return saveStoredZip(path, entries);
    wexo::sheet::ZipWriter writer;
    for (const auto& [name, data] : entries)
        writer.addDeflated(name, data);
    QFile file(path);
    // False when the file cannot be opened, the write fails or the flush fails.
    return file.open(QIODevice::WriteOnly) && file.write(writer.finish()) >= 0 && file.flush();
}

bool saveStoredZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    // Entries are written uncompressed in the given order, so an entry meant to come first, such
    // as the .ods mimetype, stays first.
    wexo::sheet::ZipWriter writer;
    for (const auto& [name, data] : entries)
        writer.addStored(name, data);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(writer.finish()) >= 0 && file.flush();
}
