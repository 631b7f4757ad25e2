#include "PackageScan.h"

#include "OdsNumberStyles.h"

#include <QHash>
#include <QXmlStreamReader>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

namespace wexo::sheet {

namespace {

// Runs of hidden rows or columns longer than this are the padding to the
// end of the sheet; nothing lies in them.
constexpr int LongestHiddenRun = 1000;

class Package
{
public:
    explicit Package(const QByteArray& bytes)
        : m_stream(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())),
          m_archive(&m_stream)
    {
        m_archive.load();
    }

    // The entry's bytes; empty when the package has no such entry.
    QByteArray entry(const QString& name) const
    {
        std::vector<unsigned char> buffer;
        const std::string key = name.toStdString();
        if (!m_archive.read_file_entry(key, buffer))
            return QByteArray();
        return QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size()));
    }

private:
    orcus::zip_archive_stream_blob m_stream;
    orcus::zip_archive m_archive;
};

bool isTrue(QStringView value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}

bool isFalse(QStringView value)
{
    return value == QLatin1String("0") || value == QLatin1String("false");
}

std::vector<PackageScan::Protection> xlsxCellProtection(const QByteArray& styles)
{
    std::vector<PackageScan::Protection> out;
    QXmlStreamReader xml(styles);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (inCellXfs && xml.name() == QLatin1String("xf"))
            out.emplace_back();
        else if (inCellXfs && xml.name() == QLatin1String("protection") && !out.empty()) {
            const auto attributes = xml.attributes();
            out.back().locked = !isFalse(attributes.value(QLatin1String("locked")));
            out.back().hidden = isTrue(attributes.value(QLatin1String("hidden")));
        }
    }
    return out;
}

// The sheet parts in workbook order, as paths inside the package.
QStringList xlsxSheetParts(const Package& package)
{
    QHash<QString, QString> targets;
    QXmlStreamReader rels(package.entry(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement &&
            rels.name() == QLatin1String("Relationship")) {
            const auto attributes = rels.attributes();
            QString target = attributes.value(QLatin1String("Target")).toString();
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                         : QStringLiteral("xl/") + target;
            targets.insert(attributes.value(QLatin1String("Id")).toString(), target);
        }
    }
    QStringList parts;
    QXmlStreamReader workbook(package.entry(QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd()) {
        if (workbook.readNext() == QXmlStreamReader::StartElement &&
            workbook.name() == QLatin1String("sheet")) {
            for (const auto& attribute : workbook.attributes()) {
                if (attribute.name() == QLatin1String("id"))
                    parts.append(targets.value(attribute.value().toString()));
            }
        }
    }
    return parts;
}

// Sheet protection and hidden rows and columns of one sheet part.
void scanXlsxSheet(const QByteArray& part, PackageScan& scan)
{
    bool isProtected = false;
    QList<int> rows;
    QList<int> cols;
    QXmlStreamReader xml(part);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        const bool hidden = isTrue(attributes.value(QLatin1String("hidden")));
        if (xml.name() == QLatin1String("sheetProtection")) {
            isProtected = isTrue(attributes.value(QLatin1String("sheet")));
        } else if (xml.name() == QLatin1String("row") && hidden) {
            rows.append(attributes.value(QLatin1String("r")).toInt());
        } else if (xml.name() == QLatin1String("col") && hidden) {
            const int first = attributes.value(QLatin1String("min")).toInt();
            const int last = attributes.value(QLatin1String("max")).toInt();
            for (int col = first; col <= last && col - first < LongestHiddenRun; ++col)
                cols.append(col);
        }
    }
    scan.sheetProtected.append(isProtected);
    scan.hiddenRows.append(rows);
    scan.hiddenCols.append(cols);
}

int repeatCount(const QXmlStreamAttributes& attributes, QLatin1String name)
{
    const int count = attributes.value(name).toInt();
    return count > 0 ? count : 1;
}

// Walks content.xml once, sheet by sheet.
class OdsContentReader
{
public:
    explicit OdsContentReader(PackageScan& scan) : m_scan(scan) {}

    void read(const QByteArray& content)
    {
        QXmlStreamReader xml(content);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement())
                start(xml);
            else if (xml.isEndElement() && xml.name() == QLatin1String("table"))
                m_sheet = 0;
        }
    }

private:
    static bool collapsed(const QXmlStreamAttributes& attributes)
    {
        const auto visibility = attributes.value(QLatin1String("table:visibility"));
        return visibility == QLatin1String("collapse") || visibility == QLatin1String("filter");
    }

    static void addRun(QList<int>& hidden, int first, int count)
    {
        if (count > LongestHiddenRun)
            return;
        for (int i = 0; i < count; ++i)
            hidden.append(first + i);
    }

    void start(QXmlStreamReader& xml)
    {
        const auto attributes = xml.attributes();
        const QStringView name = xml.qualifiedName();
        if (name == QLatin1String("table:table")) {
            m_scan.sheetProtected.append(
                isTrue(attributes.value(QLatin1String("table:protected"))));
            m_scan.hiddenRows.append(QList<int>());
            m_scan.hiddenCols.append(QList<int>());
            m_sheet = int(m_scan.sheetProtected.size());
            m_row = 0;
            m_rowCount = 0;
            m_col = 0;
            m_nextCol = 1;
        } else if (name == QLatin1String("table:table-column") && m_sheet > 0) {
            const int count =
                repeatCount(attributes, QLatin1String("table:number-columns-repeated"));
            if (collapsed(attributes))
                addRun(m_scan.hiddenCols.last(), m_nextCol, count);
            m_nextCol += count;
        } else if (name == QLatin1String("table:table-row") && m_sheet > 0) {
            const int count = repeatCount(attributes, QLatin1String("table:number-rows-repeated"));
            m_row = m_row + m_rowCount;
            m_rowCount = count;
            if (m_row == 0)
                m_row = 1;
            m_col = 1;
            if (collapsed(attributes))
                addRun(m_scan.hiddenRows.last(), m_row, count);
        } else if ((name == QLatin1String("table:table-cell") ||
                    name == QLatin1String("table:covered-table-cell")) &&
                   m_sheet > 0) {
            readCell(attributes);
        } else if (name == QLatin1String("table:named-range")) {
            m_scan.names.push_back(
                {attributes.value(QLatin1String("table:name")).toString(),
                 attributes.value(QLatin1String("table:cell-range-address")).toString(), m_sheet,
                 true});
        } else if (name == QLatin1String("table:named-expression")) {
            m_scan.names.push_back({attributes.value(QLatin1String("table:name")).toString(),
                                    attributes.value(QLatin1String("table:expression")).toString(),
                                    m_sheet, false});
        }
    }

    void readCell(const QXmlStreamAttributes& attributes)
    {
        const int repeat = repeatCount(attributes, QLatin1String("table:number-columns-repeated"));
        const auto type = attributes.value(QLatin1String("office:value-type"));
        // A formula's value is computed again; only constants count.
        const bool constant = !attributes.hasAttribute(QLatin1String("table:formula"));
        std::optional<CellValue> value;
        if (constant && (type == QLatin1String("percentage") || type == QLatin1String("currency")))
            value = CellValue::number(attributes.value(QLatin1String("office:value")).toDouble());
        else if (constant && attributes.hasAttribute(QLatin1String("office:string-value")))
            value =
                CellValue::text(attributes.value(QLatin1String("office:string-value")).toString());
        for (int r = 0; value && r < m_rowCount && r < LongestHiddenRun; ++r) {
            for (int c = 0; c < repeat && c < LongestHiddenRun; ++c)
                m_scan.values.push_back({m_sheet, m_row + r, m_col + c, *value});
        }
        m_col += repeat;
    }

    PackageScan& m_scan;
    int m_sheet = 0; // 0 outside a sheet
    int m_row = 0;
    int m_rowCount = 0;
    int m_col = 0;
    int m_nextCol = 1;
};

// The data style of each cell style: named styles (styles.xml) first, so
// that automatic styles (content.xml) can fall back on their parent's.
// Automatic cell styles are listed in their order, which is the order of
// the cell formats liborcus makes of them (after its default format 0).
class OdsCellStyles
{
public:
    void read(const QByteArray& xml, bool automatic)
    {
        QXmlStreamReader reader(xml);
        bool inAutomatic = false;
        while (!reader.atEnd()) {
            reader.readNext();
            const QStringView name = reader.qualifiedName();
            if (name == QLatin1String("office:automatic-styles"))
                inAutomatic = reader.isStartElement();
            if (!reader.isStartElement() || name != QLatin1String("style:style"))
                continue;
            const auto attributes = reader.attributes();
            if (attributes.value(QLatin1String("style:family")) != QLatin1String("table-cell"))
                continue;
            QString data = attributes.value(QLatin1String("style:data-style-name")).toString();
            if (data.isEmpty())
                data = m_named.value(
                    attributes.value(QLatin1String("style:parent-style-name")).toString());
            if (automatic && inAutomatic)
                m_automatic.append(data);
            else if (!automatic)
                m_named.insert(attributes.value(QLatin1String("style:name")).toString(), data);
        }
    }

    const QStringList& automaticDataStyles() const { return m_automatic; }

private:
    QHash<QString, QString> m_named;
    QStringList m_automatic;
};

} // namespace

PackageScan PackageScan::xlsx(const QByteArray& bytes)
{
    const Package package(bytes);
    PackageScan scan;
    scan.cellProtection = xlsxCellProtection(package.entry(QStringLiteral("xl/styles.xml")));
    for (const QString& part : xlsxSheetParts(package))
        scanXlsxSheet(package.entry(part), scan);
    return scan;
}

PackageScan PackageScan::ods(const QByteArray& bytes)
{
    const Package package(bytes);
    PackageScan scan;
    const QByteArray styles = package.entry(QStringLiteral("styles.xml"));
    const QByteArray content = package.entry(QStringLiteral("content.xml"));
    OdsContentReader(scan).read(content);

    OdsNumberStyles numberStyles;
    numberStyles.read(styles);
    numberStyles.read(content);
    OdsCellStyles cellStyles;
    cellStyles.read(styles, false);
    cellStyles.read(content, true);
    scan.cellNumberFormats.emplace_back(); // liborcus's default format
    for (const QString& data : cellStyles.automaticDataStyles())
        scan.cellNumberFormats.push_back(numberStyles.code(data));
    return scan;
}

} // namespace wexo::sheet
