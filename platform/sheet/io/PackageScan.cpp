#include "PackageScan.h"

#include "CellHolding.h"
#include "CellTextBound.h"
#include "CondensedPart.h"
#include "OdsNumberStyles.h"
#include "OdsStyleFamilies.h"
#include "PackageLimits.h"
#include "PageSetupScan.h"
#include "XlsxControls.h"
#include "XmlElementScan.h"
#include "ZipDirectory.h"
#include "ZipEntryStream.h"
#include "ZipWriter.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/CellRange.h"
#include "platform/sheet/CoveredRuns.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <orcus/measurement.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <stdexcept>
#include <string>

namespace wexo::sheet {

namespace {

// Runs of hidden rows or columns longer than this are the padding to the
// end of the sheet; nothing lies in them.
constexpr int LongestHiddenRun = 1000;

std::runtime_error damaged(const QString& part, const QXmlStreamReader& xml)
{
    return std::runtime_error(
        QStringLiteral("its part %1 is damaged (%2)").arg(part, xml.errorString()).toStdString());
}

class Package
{
public:
    explicit Package(const QByteArray& bytes)
        : m_bytes(bytes),
          m_stream(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())),
          m_archive(&m_stream), m_directory(bytes, PackageLimits::MostParts)
    {
        m_archive.load();
    }

    const QByteArray& bytes() const { return m_bytes; }
    const ZipDirectory& directory() const { return m_directory; }

    // The entry's bytes, read whole; empty when the package has no such
    // entry. Refuses (throws std::runtime_error) an entry that states it
    // expands past PackageLimits::LargestPart.
    QByteArray entry(const QString& name) const
    {
        const ZipDirectory::Entry* stated = m_directory.find(name);
        if (stated && stated->size > quint64(PackageLimits::LargestPart))
            throw std::runtime_error(QStringLiteral("its part %1 expands to %2 bytes")
                                         .arg(name)
                                         .arg(stated->size)
                                         .toStdString());
        std::vector<unsigned char> buffer;
        const std::string key = name.toStdString();
        if (!m_archive.read_file_entry(key, buffer))
            return QByteArray();
        // liborcus ends the buffer with a terminating zero of its own.
        if (!buffer.empty() && buffer.back() == 0)
            buffer.pop_back();
        return QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size()));
    }

    // Refuses (throws std::runtime_error) a package with an XML part that is
    // not well-formed: liborcus 0.17 reads such parts off their end and
    // stops the process on its own assertion. Parts the caller checks as it
    // reads them are left to it.
    void checkWellFormed(const QStringList& checkedByCaller) const
    {
        for (std::size_t i = 0; i < m_archive.get_file_entry_count(); ++i) {
            const QString name = fromUtf8View(m_archive.get_file_entry_name(i));
            if ((!name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) &&
                 !name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive)) ||
                checkedByCaller.contains(name))
                continue;
            XmlElementScan().read(entry(name), name);
        }
    }

private:
    const QByteArray& m_bytes;
    orcus::zip_archive_stream_blob m_stream;
    orcus::zip_archive m_archive;
    ZipDirectory m_directory;
};

bool isTrue(QStringView value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}

bool isFalse(QStringView value)
{
    return value == QLatin1String("0") || value == QLatin1String("false");
}

// A number as a file writes it, whatever the system's locale: "nan" no
// number, one past the range of a number ("1e999") an infinity of its sign,
// so that its cell holds "#NUM!" and not the digits before its exponent;
// nothing for a text that is no number.
std::optional<double> fileNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '+'))
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end == text.data())
        return std::nullopt;
    if (error != std::errc::result_out_of_range)
        return value;
    // Out of range either way: too small (a negative exponent) is 0, too
    // large an infinity.
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string_view::npos && text.substr(e + 1).starts_with('-'))
        return 0.0;
    return text.starts_with('-') ? -HUGE_VAL : HUGE_VAL;
}

// An .xlsx alignment's turn, shrinking and indent. textRotation gives 1 to
// 90 degrees anticlockwise, 91 to 180 as 1 to 90 clockwise, 255 stacked
// letters. The reference spreadsheet makes an indent level three blanks of
// the book's default font wide; like column widths, levels are taken at
// 10-point Arial, 168 twips each.
CellFormat::TextLayout xlsxTextLayout(const QXmlStreamAttributes& attributes)
{
    constexpr double PointsPerIndent = 8.4;
    constexpr int Stacked = 255;
    constexpr int LargestIndent = 250;
    CellFormat::TextLayout layout;
    const int rotation = attributes.value(QLatin1String("textRotation")).toInt();
    if (rotation == Stacked)
        layout.stacked = true;
    else if (rotation > 0 && rotation <= 90)
        layout.rotation = rotation;
    else if (rotation > 90 && rotation <= 180)
        layout.rotation = 450 - rotation;
    layout.shrinkToFit = isTrue(attributes.value(QLatin1String("shrinkToFit")));
    layout.indent =
        std::clamp(attributes.value(QLatin1String("indent")).toInt(), 0, LargestIndent) *
        PointsPerIndent;
    return layout;
}

// The side text turned under the General alignment keeps to, as the
// reference spreadsheet aligns it whatever the cell holds: left when turned
// up by less than a quarter or a quarter down, right when turned a quarter
// up or past it, or stacked; General for text that is not turned.
int turnedAlignment(const QXmlStreamAttributes& attributes)
{
    const QStringView horizontal = attributes.value(QLatin1String("horizontal"));
    if (!horizontal.isEmpty() && horizontal != QLatin1String("general"))
        return CellFormat::AlignGeneral;
    const int rotation = attributes.value(QLatin1String("textRotation")).toInt();
    if ((rotation > 0 && rotation < 90) || rotation == 180)
        return CellFormat::AlignLeft;
    if ((rotation >= 90 && rotation < 180) || rotation == 255)
        return CellFormat::AlignRight;
    return CellFormat::AlignGeneral;
}

std::vector<PackageScan::CellXf> xlsxCellXfs(const QByteArray& styles)
{
    std::vector<PackageScan::CellXf> out;
    // Whether each border draws a side (the borders come before the
    // formats that name them).
    std::vector<bool> drawn;
    static const QStringList sides{QStringLiteral("left"),  QStringLiteral("right"),
                                   QStringLiteral("top"),   QStringLiteral("bottom"),
                                   QStringLiteral("start"), QStringLiteral("end")};
    QXmlStreamReader xml(styles);
    bool inCellXfs = false;
    bool inBorders = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (xml.isEndElement() && xml.name() == QLatin1String("borders"))
            inBorders = false;
        if (!xml.isStartElement())
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (xml.name() == QLatin1String("borders"))
            inBorders = true;
        else if (inBorders && xml.name() == QLatin1String("border"))
            drawn.push_back(false);
        else if (inBorders && !drawn.empty() && sides.contains(xml.name()))
            drawn.back() =
                drawn.back() || (!attributes.value(QLatin1String("style")).isEmpty() &&
                                 attributes.value(QLatin1String("style")) != QLatin1String("none"));
        else if (inCellXfs && xml.name() == QLatin1String("xf")) {
            const std::size_t border = attributes.value(QLatin1String("borderId")).toUInt();
            out.emplace_back();
            out.back().bordered = border < drawn.size() && drawn[border];
        } else if (inCellXfs && xml.name() == QLatin1String("protection") && !out.empty()) {
            out.back().locked = !isFalse(attributes.value(QLatin1String("locked")));
            out.back().hidden = isTrue(attributes.value(QLatin1String("hidden")));
        } else if (inCellXfs && xml.name() == QLatin1String("alignment") && !out.empty()) {
            out.back().wrapText = isTrue(attributes.value(QLatin1String("wrapText")));
            out.back().layout = xlsxTextLayout(attributes);
            out.back().turnedAlignment = turnedAlignment(attributes);
        }
    }
    return out;
}

// Refusal of a relationship the reader of liborcus would not follow as the
// scan reads it: the scan must read the parts that reader reads.
std::runtime_error cannotFollow(const QString& relsPart, const QString& why)
{
    return std::runtime_error(QStringLiteral("its part %1 %2, which the reader cannot follow")
                                  .arg(relsPart, why)
                                  .toStdString());
}

// The part a relationship's target names, found as the reader of liborcus
// finds it: from the folder of the part that holds the relationship, ".."
// a folder up (none past the package's root). A target it reads otherwise
// (from the root, "/xl/...", or with an empty or "." segment: it then reads
// no part) is refused.
QString targetPart(const QString& relsPart, const QString& folder, const QString& target)
{
    QStringList path = folder.isEmpty() ? QStringList() : folder.split(QLatin1Char('/'));
    const QStringList segments = target.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& segment = segments[i];
        if (segment.isEmpty() || segment == QLatin1String("."))
            throw cannotFollow(relsPart, QStringLiteral("names the part \"%1\"").arg(target));
        if (segment == QLatin1String("..") && i + 1 < segments.size()) {
            if (!path.isEmpty())
                path.removeLast();
        } else {
            path.append(segment);
        }
    }
    return path.join(QLatin1Char('/'));
}

// The parts a part refers to, by relationship id, as paths inside the
// package (the package's own relationships for an empty part); with a
// type, only the relationships whose type ends in it, each of which must
// name a part as the reader follows it. Attributes count by
// their local names, the last of a name as the reader takes it; an id given
// twice is refused, since the reader follows both.
QHash<QString, QString> relationships(const Package& package, const QString& part,
                                      QLatin1String type = QLatin1String())
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : part.left(slash);
    const QString file = part.mid(slash + 1);
    const QString relsPart = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) +
                             QStringLiteral("_rels/") + file + QStringLiteral(".rels");
    QHash<QString, QString> targets;
    QSet<QString> ids;
    QXmlStreamReader rels(package.entry(relsPart));
    while (!rels.atEnd()) {
        if (rels.readNext() != QXmlStreamReader::StartElement ||
            rels.name() != QLatin1String("Relationship"))
            continue;
        QString id;
        QString target;
        QString kind;
        for (const QXmlStreamAttribute& attribute : rels.attributes()) {
            if (attribute.name() == QLatin1String("Id"))
                id = attribute.value().toString();
            else if (attribute.name() == QLatin1String("Target"))
                target = attribute.value().toString();
            else if (attribute.name() == QLatin1String("Type"))
                kind = attribute.value().toString();
        }
        if (ids.contains(id))
            throw cannotFollow(relsPart, QStringLiteral("gives the id \"%1\" twice").arg(id));
        ids.insert(id);
        if (!kind.endsWith(type))
            continue;
        // Only the parts the reader reads must be followed as it does; of
        // the others (a link to a web page) those that name no part are left.
        try {
            targets.insert(id, targetPart(relsPart, folder, target));
        } catch (const std::runtime_error&) {
            if (type.size() > 0)
                throw;
        }
    }
    return targets;
}

// The one part of a type that relationships name, empty for none; refuses
// several, which the reader would read one after the other.
QString onePart(const QHash<QString, QString>& targets, const QString& what)
{
    QStringList parts(targets.cbegin(), targets.cend());
    parts.sort();
    parts.removeDuplicates();
    if (parts.size() > 1)
        throw std::runtime_error(QStringLiteral("it names %1 %2 parts (%3)")
                                     .arg(parts.size())
                                     .arg(what, parts.join(QLatin1String(", ")))
                                     .toStdString());
    return parts.isEmpty() ? QString() : parts.front();
}

// The workbook part, as the package's relationships name it (the reader
// follows them, not a fixed path); empty when they name none.
QString xlsxWorkbookPart(const Package& package)
{
    return onePart(relationships(package, QString(), QLatin1String("/officeDocument")),
                   QStringLiteral("workbook"));
}

// The part of the workbook's (or the package's) relationships of a type;
// refuses several.
QString xlsxWorkbookRelation(const Package& package, QLatin1String type, const QString& what)
{
    QHash<QString, QString> targets = relationships(package, QString(), type);
    const QString workbook = xlsxWorkbookPart(package);
    if (!workbook.isEmpty())
        targets.insert(relationships(package, workbook, type));
    return onePart(targets, what);
}

// The workbook's shared-strings part, empty when it has none.
QString xlsxSharedStringsPart(const Package& package)
{
    return xlsxWorkbookRelation(package, QLatin1String("/sharedStrings"),
                                QStringLiteral("shared strings"));
}

// The workbook's styles part, empty when it has none.
QString xlsxStylesPart(const Package& package)
{
    return xlsxWorkbookRelation(package, QLatin1String("/styles"), QStringLiteral("styles"));
}

// Counts the shared strings and finds those that hold no text, by runs of
// indexes; refuses a part that is not well-formed.
void scanXlsxSharedStrings(const QByteArray& part, const QString& name, PackageScan& scan)
{
    auto& empty = scan.emptyStrings;
    std::size_t& count = scan.sharedStrings;
    int entryDepth = 0;    // of the si element open, else 0
    int phoneticDepth = 0; // of the rPh element open, else 0
    int textDepth = 0;     // of the t element open, else 0
    bool hasText = false;
    bool guided = false;  // the entry open has a phonetic guide
    QString text;         // of the entry open, outside its guides
    qsizetype length = 0; // of the entry open, in characters
    XmlElementScan pass;
    // By local names: the reader counts an entry of another namespace too.
    pass.onStart = [&](const XmlElementScan::Element& element) {
        if (element.name == "si") {
            entryDepth = element.depth;
            hasText = false;
            guided = false;
            text.clear();
            length = 0;
        } else if (entryDepth > 0 && element.name == "rPh") {
            phoneticDepth = element.depth;
            guided = true;
        } else if (entryDepth > 0 && phoneticDepth == 0 && element.name == "t") {
            textDepth = element.depth;
        }
    };
    pass.onText = [&](std::string_view piece) {
        if (textDepth > 0 && !piece.empty()) {
            hasText = true;
            // A text past the bound is kept only so far that its store,
            // which counts it, finds it too long.
            if (CellTextBound::fits(length))
                text += fromUtf8View(piece);
            length += CellTextBound::utf8Characters(piece);
        }
    };
    pass.onEnd = [&](int depth, qint64, qint64) {
        if (depth == textDepth)
            textDepth = 0;
        else if (depth == phoneticDepth)
            phoneticDepth = 0;
        else if (depth == entryDepth) {
            const bool runsOn = !empty.empty() && empty.back().first + empty.back().second == count;
            if (!hasText && runsOn)
                ++empty.back().second;
            else if (!hasText)
                empty.emplace_back(count, 1);
            if (guided && hasText)
                scan.guidedStrings.emplace_back(count, text);
            ++count;
            entryDepth = 0;
        }
    };
    pass.read(part, name);
}

// A sheet of the workbook part: the path of its part inside the package,
// and whether it is hidden ("hidden" or "veryHidden").
struct XlsxSheetEntry
{
    QString name;
    QString part;
    bool hidden = false;

    // Where a refusal says a cell of the sheet stands.
    QString where() const { return QStringLiteral("sheet %1 (%2)").arg(name, part); }
};

constexpr char SpreadsheetNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char RelationshipsNamespace[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The sheets in workbook order.
QList<XlsxSheetEntry> xlsxSheets(const Package& package)
{
    const QString part = xlsxWorkbookPart(package);
    if (part.isEmpty())
        return {};
    const QHash<QString, QString> targets =
        relationships(package, part, QLatin1String("/worksheet"));
    QList<XlsxSheetEntry> sheets;
    QXmlStreamReader workbook(package.entry(part));
    // As the reader takes them: sheet elements of the workbook's namespace
    // and the relationship an id of the relationships' namespace names; an
    // element or id of another namespace is none.
    while (!workbook.atEnd()) {
        if (workbook.readNext() != QXmlStreamReader::StartElement ||
            workbook.name() != QLatin1String("sheet") ||
            workbook.namespaceUri() != QLatin1String(SpreadsheetNamespace))
            continue;
        XlsxSheetEntry sheet;
        bool named = false; // by its relationship (r:id)
        for (const auto& attribute : workbook.attributes()) {
            if (attribute.name() == QLatin1String("id") &&
                attribute.namespaceUri() == QLatin1String(RelationshipsNamespace)) {
                sheet.part = targets.value(attribute.value().toString());
                named = true;
            } else if (!attribute.namespaceUri().isEmpty()) {
                continue;
            } else if (attribute.name() == QLatin1String("name")) {
                sheet.name = attribute.value().toString();
            } else if (attribute.name() == QLatin1String("state")) {
                sheet.hidden = attribute.value() != QLatin1String("visible");
            }
        }
        if (named)
            sheets.append(sheet);
    }
    return sheets;
}

// The sheet parts in workbook order, as paths inside the package.
QStringList xlsxSheetParts(const Package& package)
{
    QStringList parts;
    for (const XlsxSheetEntry& sheet : xlsxSheets(package))
        parts.append(sheet.part);
    return parts;
}

// The push buttons among a sheet's form controls, with the captions its
// legacy drawing gives them (by shape number, else in order).
void addXlsxButtons(const Package& package, const QString& part, const XlsxControls& controls,
                    PackageScan& scan)
{
    if (controls.controls().isEmpty())
        return;
    const QHash<QString, QString> targets = relationships(package, part);
    const QList<XlsxControls::Caption> captions =
        XlsxControls::buttonCaptions(package.entry(targets.value(controls.legacyDrawingId())));
    qsizetype next = 0;
    for (const XlsxControls::Control& control : controls.controls()) {
        if (!XlsxControls::isButton(package.entry(targets.value(control.propertiesId))))
            continue;
        PackageScan::Button button;
        button.sheet = int(scan.sheetProtected.size());
        button.name = control.name;
        button.cells = control.cells;
        const auto numbered = std::find_if(captions.begin(), captions.end(), [&](const auto& c) {
            return c.shapeId != 0 && c.shapeId == control.shapeId;
        });
        if (numbered != captions.end())
            button.caption = numbered->text;
        else if (next < captions.size())
            button.caption = captions[next].text;
        ++next;
        if (!button.name.isEmpty())
            scan.buttons.push_back(button);
    }
}

bool isTrue(std::string_view value)
{
    return value == "1" || value == "true";
}

// A whole number as the workbook reader reads it (blanks, signs and what
// follows the digits alike).
int toInt(std::string_view value)
{
    return int(std::clamp<long>(orcus::to_long(value), std::numeric_limits<int>::min(),
                                std::numeric_limits<int>::max()));
}

// The attributes of a cell element as the workbook reader takes them,
// whatever their namespace (the last of a name): its reference, its place
// as the reference names it (after a sheet's name), its format and its
// type; and whether it names only its place and a format (digits), without
// a namespace.
struct CellAttributes
{
    std::string_view reference;
    std::string_view style; // no text at all when absent
    std::string_view type;
    std::optional<CellRange> place;
    bool placeAndFormatOnly = true;

    explicit CellAttributes(const XmlElementScan::Element& element)
    {
        element.forEachAttribute([&](std::string_view name, std::string_view value, bool spaced) {
            if (name == "r")
                reference = value;
            else if (name == "s")
                style = value;
            else if (name == "t")
                type = value;
            placeAndFormatOnly =
                placeAndFormatOnly && !spaced &&
                (name == "r" || (name == "s" && !value.empty() &&
                                 value.find_first_not_of("0123456789") == std::string_view::npos));
        });
        const std::size_t bang = reference.rfind('!');
        if (!reference.empty())
            place = A1Reference::parseArea(
                reference.substr(bang == std::string_view::npos ? 0 : bang + 1));
        placeAndFormatOnly = placeAndFormatOnly && bang == std::string_view::npos;
    }

    // The format named, of a cell that names only its place and a format
    // (digits), as the reader reads it; 0 for any other.
    std::size_t format() const
    {
        std::size_t xf = 0;
        for (const char digit : placeAndFormatOnly ? style : std::string_view())
            xf = std::min<std::size_t>(xf * 10 + std::size_t(digit - '0'), INT_MAX);
        return xf;
    }
};

// What a sheet part says of itself in attributes alone: its protection,
// hidden rows and columns and merged areas, read in the expat pass that also
// finds the part well-formed. That pass notes where the cells
// (sheetData's content, nearly all of the part) lie, so that the readers of
// the page setup and the form controls need not walk them again.
struct XlsxSheetFacts
{
    bool isProtected = false;
    QList<int> rows;
    QList<int> cols;
    QList<QPair<int, int>> automaticRows; // runs of (first row, count)
    // The width of the columns the part gives none, in characters: the
    // sheet's default (sheetFormatPr), unless a run of columns reaches the
    // sheet's edge, whose width the cell reader takes for the default.
    std::optional<double> defaultColWidth;
    bool colsReachTheEdge = false;
    int row = 0; // the row element last seen
    int col = 0; // the cell element last seen in it
    bool rowStyled = false;
    QList<CellRange> merges;
    std::optional<CellRange> autoFilter;
    // Rows given a format of their own, as runs of rows alike, columns given
    // one, as runs of columns alike (in the order the part gives them), and
    // the cells in them given the default format (xf 0), which liborcus
    // does not pass on either, as runs of cells.
    std::vector<PackageScan::StyledRows> styledRows;
    std::vector<ImportContext::Format> columnFormats;
    CoveredRuns styledColumns; // once the cells begin
    std::vector<ImportContext::Format> defaultCells;
    QList<QPair<qint64, qint64>> cellData; // [from, to) offsets in the part
    int cellDataDepth = 0;                 // of the sheetData open, else 0
    // Texts kept in their cells: the cell, its text so far, and whether the
    // pass is inside one of its text elements (t, outside phonetic runs).
    struct InlineText
    {
        int row = 0;
        int col = 0;
        QString text;
        qsizetype length = 0; // in characters
    };
    std::vector<InlineText> inlineTexts;
    std::optional<InlineText> inlineCell;
    int textDepth = 0;     // of the t element open, else 0
    int phoneticDepth = 0; // of the rPh element open, else 0
    // Constant numbers liborcus misreads, with what they hold: those past
    // the range of a number ("1e999"), which it reads as the digits before
    // the exponent (1), and texts that are no plain number (" 7", "--1"),
    // which it reads as no number; then the cell, its value's text so far,
    // whether it holds a value and a formula (whose value is computed
    // again), and the depth of its elements.
    std::vector<std::pair<CellRange, CellValue>> misreadNumbers;
    std::string numberCell; // its reference ("B7")
    std::string numberText;
    bool numberHasValue = false;
    bool numberHasFormula = false;
    int numberDepth = 0; // of the c element open, else 0
    int valueDepth = 0;  // of the v element open, else 0
    // The array formulas' ranges as written, and the cells of each (0 when
    // the range does not read).
    QList<QPair<QString, double>> arrays;
    // Where a refusal says the part stands ("sheet Data (xl/...)").
    QString where;
    // What the book will hold of the sheet, counted into the whole book's,
    // and the cell formats (xf) as the scan read them.
    CellHolding* holding = nullptr;
    const std::vector<PackageScan::CellXf>* xfs = nullptr;

    // Empty cells left out of the part the reader of liborcus is handed: a
    // cell element that holds nothing, not even blanks, and names only its
    // place and its format (<c r="C2" s="1"/>, as spreadsheet programs write
    // each styled empty place of a shaded row), when the cell after it in its row names
    // its own place too, so that the reader places that one as before. The
    // format is given with the cells' own (droppedFormats, as runs of cells
    // alike in a row): the book holds one cell at a run's end, or one a
    // place when the format draws a border.
    struct CellElement
    {
        qint64 from = 0; // the element's bytes in the part
        qint64 to = 0;
        int depth = 0;
        int row = 0;
        int col = 0;
        std::size_t xf = 0;
        bool empty = true; // names only its place and format, holds nothing
    };
    std::optional<CellElement> openCell;        // the cell element open
    std::optional<CellElement> emptyCell;       // the last, until the next cell tells
    std::vector<QPair<qint64, qint64>> leftOut; // spans since the caller took them
    qint64 leftOutBytes = 0;                    // all spans left out
    std::vector<ImportContext::Format> droppedFormats;
    qint64 lastEvent = 0; // where the last element began or ended
    bool rowOpen = false; // a row element of the cells is open

    void start(const XmlElementScan::Element& element)
    {
        const std::string_view name = element.name;
        lastEvent = element.tagStart;
        if (openCell)
            openCell->empty = false; // it holds an element
        if (name == "sheetData" && cellDataDepth == 0) {
            cellDataDepth = element.depth;
            cellData.append({element.tagEnd - leftOutBytes, element.tagEnd - leftOutBytes});
            if (!columnFormats.empty())
                noteStyledColumns();
        } else if (name == "c") {
            const CellAttributes cell(element);
            if (emptyCell) {
                if (cell.place)
                    leaveOutEmptyCell();
                else
                    keepEmptyCell();
            }
            startCell(cell);
            openCell = CellElement{element.tagStart,
                                   element.tagEnd,
                                   element.depth,
                                   row,
                                   col,
                                   cell.format(),
                                   mayLeaveOut(element.depth, cell)};
            inlineCell.reset();
            const std::string_view type = cell.type;
            if (type == "inlineStr") {
                const auto area = A1Reference::parseArea(cell.reference);
                if (area)
                    inlineCell = InlineText{area->r1, area->c1, QString()};
            } else if (type.empty() || type == "n") {
                numberCell = cell.reference;
                numberText.clear();
                numberHasValue = false;
                numberHasFormula = false;
                numberDepth = element.depth;
            }
        } else if (name == "f" && element.readerAttribute("t", SpreadsheetNamespace) == "array") {
            // liborcus sets aside a place for every result of an array
            // formula before it hands the formula on: the cells are counted
            // first, the range read as the reader reads it.
            QString ref = QString::fromUtf8(element.readerAttribute("ref", SpreadsheetNamespace));
            ref = ref.mid(ref.lastIndexOf(QLatin1Char('!')) + 1);
            const auto area = A1Reference::parseArea(ref);
            arrays.append({ref, area ? double(area->rows()) * area->cols() : 0.0});
            numberHasFormula = numberHasFormula || numberDepth > 0;
        } else if (numberDepth > 0 && name == "f") {
            numberHasFormula = true;
        } else if (numberDepth > 0 && name == "v") {
            valueDepth = element.depth;
            numberHasValue = true;
        } else if (inlineCell && name == "rPh") {
            phoneticDepth = element.depth;
        } else if (inlineCell && name == "t" && phoneticDepth == 0) {
            textDepth = element.depth;
        } else if (name == "mergeCell") {
            const auto area = A1Reference::parseArea(QString::fromUtf8(element.attribute("ref")));
            if (area && (area->rows() > 1 || area->cols() > 1))
                merges.append(*area);
        } else if (name == "sheetProtection") {
            isProtected = isTrue(element.attribute("sheet"));
        } else if (name == "autoFilter" && element.depth == 2) {
            // The sheet's own filter, not one a custom view keeps.
            autoFilter = A1Reference::parseArea(QString::fromUtf8(element.attribute("ref")));
        } else if (name == "row") {
            rowOpen = cellDataDepth > 0 && element.depth == cellDataDepth + 1;
            const int number = toInt(element.readerAttribute("r"));
            row = number > 0 ? number : row + 1;
            col = 0;
            rowStyled = isTrue(element.attribute("customFormat"));
            if (isTrue(element.attribute("hidden")))
                rows.append(row);
            if (!isTrue(element.attribute("customHeight")))
                addAutomaticRow();
            if (isTrue(element.attribute("customFormat")))
                addStyledRow(std::size_t(std::max(0, toInt(element.attribute("s")))));
        } else if (name == "sheetFormatPr") {
            bool ok = false;
            const std::string_view width = element.attribute("defaultColWidth");
            const double chars =
                QByteArray::fromRawData(width.data(), qsizetype(width.size())).toDouble(&ok);
            if (ok && chars > 0 && chars <= 255)
                defaultColWidth = chars;
        } else if (name == "col") {
            const int first = toInt(element.attribute("min"));
            const int last = toInt(element.attribute("max"));
            colsReachTheEdge = colsReachTheEdge || last >= MaxCol;
            const bool hidden = isTrue(element.attribute("hidden"));
            for (int col = first; hidden && col <= last && col - first < LongestHiddenRun; ++col)
                cols.append(col);
            const std::string_view style = element.attribute("style");
            if (!style.empty())
                addColumnFormat(first, last, std::size_t(std::max(0, toInt(style))));
        }
    }

    // A row of automatic height: the file gives its height as it found it
    // fitted, and the reference spreadsheet keeps that height, yet draws a
    // wrapped text taller than it past the row's edge.
    void addAutomaticRow()
    {
        if (!automaticRows.isEmpty() &&
            automaticRows.last().first + automaticRows.last().second == row)
            ++automaticRows.last().second;
        else
            automaticRows.append({row, 1});
    }

    // The place of a cell as the reader finds it (its reference, else the
    // place after the cell before), and whether it keeps the default format
    // in a row or column of another. A cell that names no format at all
    // takes its row's, else its column's, as the reference spreadsheet reads
    // it; one that names the default (s="0") keeps the default.
    void startCell(const CellAttributes& cell)
    {
        col = cell.place ? cell.place->c1 : col + 1;
        const std::string_view style = cell.style;
        // An absent attribute reads as no text at all, a given one as a text.
        if (!(rowStyled || columnStyled(col)) || style.data() == nullptr || toInt(style) != 0 ||
            col < 1 || col > MaxCol || row < 1 || row > MaxRow)
            return;
        if (!defaultCells.empty() && defaultCells.back().range.r1 == row &&
            defaultCells.back().range.c2 + 1 == col)
            defaultCells.back().range.c2 = col;
        else
            defaultCells.push_back({0, CellRange::cell(row, col), 0});
    }

    // Whether a cell element at depth names only its place, in its own row
    // of the cells, and a format (digits): such an element, when it holds
    // nothing, is no more to the reader than its format there.
    bool mayLeaveOut(int depth, const CellAttributes& cell) const
    {
        return cell.placeAndFormatOnly && rowOpen && cellDataDepth > 0 &&
               depth == cellDataDepth + 2 && cell.place && cell.place->r1 == row &&
               cell.place->r2 == row && cell.place->c2 == col && row >= 1 && row <= MaxRow &&
               col >= 1 && col <= MaxCol;
    }

    // The empty cell waiting is left out: its format given as the reader
    // would have given it, its run counted as one cell the book holds (a
    // bordered format one a place). A cell of the default format is no
    // format to give, but begins a run of such cells the book holds where
    // its row or column has another (defaultCells).
    void leaveOutEmptyCell()
    {
        const CellElement& cell = *emptyCell;
        leftOut.push_back({cell.from, cell.to});
        leftOutBytes += cell.to - cell.from;
        bool held = false;
        if (cell.xf == 0) {
            held = !defaultCells.empty() && defaultCells.back().range.r1 == cell.row &&
                   defaultCells.back().range.c1 == cell.col;
        } else if (!droppedFormats.empty() && droppedFormats.back().xf == cell.xf &&
                   droppedFormats.back().range.r1 == cell.row &&
                   droppedFormats.back().range.c2 + 1 == cell.col) {
            droppedFormats.back().range.c2 = cell.col;
            held = xfs && cell.xf < xfs->size() && (*xfs)[cell.xf].bordered;
        } else {
            droppedFormats.push_back({0, CellRange::cell(cell.row, cell.col), cell.xf});
            held = true;
        }
        if (held)
            holding->hold(1, where, cell.row, cell.col);
        emptyCell.reset();
    }

    // The empty cell waiting is handed to the reader, as a cell the book
    // holds.
    void keepEmptyCell()
    {
        holding->hold(1, where, emptyCell->row, emptyCell->col);
        emptyCell.reset();
    }

    // Where the part's bytes may be kept up to: no cell whose fate waits
    // stands before it.
    qint64 safeOffset() const
    {
        return emptyCell ? emptyCell->from : openCell ? openCell->from : lastEvent;
    }

    // Columns first..last (as the reader reads min and max) given the cell
    // format xf; next to the columns given it just before, they lengthen
    // that run.
    void addColumnFormat(int first, int last, std::size_t xf)
    {
        first = std::max(first, 1);
        last = std::min(last, MaxCol);
        if (first > last)
            return;
        if (!columnFormats.empty() && columnFormats.back().xf == xf &&
            columnFormats.back().range.c2 + 1 == first)
            columnFormats.back().range.c2 = last;
        else
            columnFormats.push_back({0, CellRange{1, first, MaxRow, last}, xf});
    }

    // Which columns a format was given, once the columns are read (they
    // stand before the cells): a cell of the default format in any of them
    // keeps the default.
    void noteStyledColumns()
    {
        std::vector<std::pair<int, int>> runs;
        for (const ImportContext::Format& given : columnFormats)
            runs.push_back({given.range.c1, given.range.c2});
        styledColumns = CoveredRuns(std::move(runs));
    }

    bool columnStyled(int column) const { return styledColumns.covers(column); }

    void addStyledRow(std::size_t xf)
    {
        if (!styledRows.empty() && styledRows.back().xf == xf && styledRows.back().last + 1 == row)
            styledRows.back().last = row;
        else if (row >= 1 && row <= MaxRow)
            styledRows.push_back({0, row, row, xf});
    }

    void text(std::string_view piece)
    {
        if (openCell)
            openCell->empty = false; // it holds text
        if (textDepth > 0 && inlineCell) {
            inlineCell->length += CellTextBound::utf8Characters(piece);
            if (!CellTextBound::fits(inlineCell->length))
                throw CellTextBound::tooLong(where,
                                             A1Reference::cell(inlineCell->row, inlineCell->col));
            inlineCell->text += QString::fromUtf8(piece.data(), qsizetype(piece.size()));
        }
        if (valueDepth > 0)
            numberText.append(piece);
    }

    // A constant number whose text is no plain finite number: past the
    // range an error, otherwise what the reference spreadsheet reads of it
    // (the number its text begins with after blanks, 0 for none, nothing
    // for blanks alone).
    void endNumberCell()
    {
        if (numberHasFormula || !numberHasValue)
            return;
        double plain = 0;
        const char* end = numberText.data() + numberText.size();
        const auto read = std::from_chars(numberText.data(), end, plain);
        if (!numberText.empty() && read.ptr == end && read.ec == std::errc() &&
            std::isfinite(plain))
            return;
        const auto cell = A1Reference::parseArea(numberCell);
        if (!cell)
            return;
        const std::optional<double> value = fileNumber(numberText);
        if (value && !std::isfinite(*value)) {
            misreadNumbers.push_back({*cell, CellValue::error(CellValue::Error::Num)});
            return;
        }
        const bool blank = numberText.find_first_not_of(' ') == std::string::npos;
        misreadNumbers.push_back(
            {*cell, blank ? CellValue() : CellValue::number(value.value_or(0))});
    }

    void end(int depth, qint64 tagStart, qint64 tagEnd)
    {
        lastEvent = tagStart;
        if (openCell && depth == openCell->depth) {
            holding->read();
            openCell->to = tagEnd;
            if (openCell->empty)
                emptyCell = openCell;
            else
                holding->hold(1, where, openCell->row, openCell->col);
            openCell.reset();
        } else if (cellDataDepth > 0 && depth == cellDataDepth + 1) {
            // The row ends: the reader places its next cell by its row.
            if (emptyCell)
                leaveOutEmptyCell();
            rowOpen = false;
        }
        if (depth == textDepth)
            textDepth = 0;
        if (depth == valueDepth)
            valueDepth = 0;
        if (depth == numberDepth) {
            endNumberCell();
            numberDepth = 0;
        }
        if (depth == phoneticDepth)
            phoneticDepth = 0;
        // A cell ends one level above its text's elements: the one open.
        if (inlineCell && depth == cellDataDepth + 2) {
            inlineTexts.push_back(std::move(*inlineCell));
            inlineCell.reset();
        }
        if (depth == cellDataDepth) {
            cellData.last().second = std::max(cellData.last().first, tagStart - leftOutBytes);
            cellDataDepth = 0;
        }
    }

    // The spans left out since the caller took them last.
    std::vector<QPair<qint64, qint64>> takeLeftOut() { return std::exchange(leftOut, {}); }

    // The hidden rows under the header of the sheet's filter: this format
    // does not tell them from rows hidden by hand, and the reference
    // spreadsheet reads them all as filtered out.
    QList<int> filteredRows() const
    {
        QList<int> filtered;
        for (int hidden : rows) {
            if (autoFilter && hidden > autoFilter->r1 && hidden <= autoFilter->r2)
                filtered.append(hidden);
        }
        return filtered;
    }

    // The part without the cells.
    QByteArray withoutCellData(const QByteArray& part) const
    {
        QByteArray rest;
        qint64 from = 0;
        for (const auto& [cellsFrom, cellsTo] : cellData) {
            rest.append(part.constData() + from, qsizetype(cellsFrom - from));
            from = cellsTo;
        }
        rest.append(part.constData() + from, part.size() - qsizetype(from));
        return rest;
    }
};

// Reads a sheet part a piece at a time into facts: the part without the
// empty cells facts finds, which the reader of liborcus is to be handed in
// place of the file's when condensed tells so. Refuses a part that is not
// well-formed, whose cells would make the book hold more than it may, or
// whose bytes hold too few cells, before it is read on.
QByteArray readXlsxSheet(const Package& package, const QString& name, XlsxSheetFacts& facts,
                         bool& condensed)
{
    XmlElementScan pass;
    pass.onStart = [&](const XmlElementScan::Element& element) { facts.start(element); };
    pass.onEnd = [&](int depth, qint64 at, qint64 past) { facts.end(depth, at, past); };
    pass.onText = [&](std::string_view text) { facts.text(text); };
    XmlElementScan::Stream stream(pass, name);
    const ZipDirectory::Entry* entry = package.directory().find(name);
    if (!entry) {
        stream.feed(nullptr, 0, true);
        return QByteArray();
    }
    ZipEntryStream bytes(package.bytes(), package.directory(), *entry);
    CondensedPart part;
    // A part of one piece is parsed as one: expat then keeps no count of
    // lines between pieces.
    for (bool last = false; !last;) {
        const QByteArray piece = bytes.next();
        last = bytes.atEnd();
        part.append(piece);
        stream.feed(piece.constData(), piece.size(), last);
        for (const auto& [from, to] : facts.takeLeftOut())
            part.leaveOut(from, to);
        part.keepUpTo(facts.safeOffset());
        facts.holding->readBytes(piece.size(), facts.where);
        // The reader holds what is kept whole.
        if (part.keptSize() > PackageLimits::LargestPart)
            throw std::runtime_error(QStringLiteral("%1: its cells run past %2 bytes")
                                         .arg(facts.where)
                                         .arg(PackageLimits::LargestPart)
                                         .toStdString());
    }
    // Unless it must be, a part is handed over in place of the file's only
    // when that spares the reader a good share of the part.
    const qint64 size = part.keptSize() + facts.leftOutBytes;
    condensed =
        part.condensed() && (size > PackageLimits::LargestPart || facts.leftOutBytes * 4 >= size);
    return part.finish();
}

// Sheet protection, hidden rows and columns, merged areas, the page setup
// and the form controls of one sheet part, and the part the reader is handed
// in its place when empty cells were left out; refuses a part that is not
// well-formed.
void scanXlsxSheet(const Package& package, const XlsxSheetEntry& sheet, PackageScan& scan,
                   CellHolding& holding)
{
    const QString& name = sheet.part;
    XlsxSheetFacts facts;
    facts.where = sheet.where();
    facts.holding = &holding;
    facts.xfs = scan.cellXfs ? &*scan.cellXfs : nullptr;
    bool condensed = false;
    const QByteArray part = readXlsxSheet(package, name, facts, condensed);
    for (const auto& [range, cells] : facts.arrays)
        scan.arrayCells.add(facts.where, range, cells > 0 ? cells : ArrayCellCount::Most + 1);

    XlsxControls controls;
    PrintSettings print;
    QXmlStreamReader xml(facts.withoutCellData(part));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        PageSetupScan::readXlsxElement(xml, print);
        controls.readElement(xml);
    }
    if (xml.hasError())
        throw damaged(name, xml);
    scan.sheetProtected.append(facts.isProtected);
    const int index = int(scan.sheetProtected.size());
    for (const XlsxSheetFacts::InlineText& cell : facts.inlineTexts)
        scan.values.push_back({index, cell.row, cell.col, CellValue::text(cell.text)});
    for (const auto& [cell, value] : facts.misreadNumbers)
        scan.values.push_back({index, cell.r1, cell.c1, value});
    QList<QPair<int, int>> hiddenRows;
    for (int row : facts.rows)
        hiddenRows.append({row, 1});
    scan.hiddenRows.append(hiddenRows);
    for (PackageScan::StyledRows styled : facts.styledRows) {
        styled.sheet = index;
        scan.styledRows.push_back(styled);
    }
    // The formats of the cells left out count only where the reader is
    // handed the part without them.
    if (!condensed)
        facts.droppedFormats.clear();
    for (const auto* given : {&facts.columnFormats, &facts.defaultCells, &facts.droppedFormats}) {
        std::vector<ImportContext::Format>& into =
            given == &facts.columnFormats  ? scan.columnFormats
            : given == &facts.defaultCells ? scan.defaultCells
                                           : scan.droppedFormats;
        for (ImportContext::Format cells : *given) {
            cells.sheet = index;
            into.push_back(cells);
        }
    }
    scan.filteredRows.append(facts.filteredRows());
    scan.hiddenCols.append(facts.cols);
    scan.fittedRows.append(facts.automaticRows);
    scan.defaultColWidths.append(facts.colsReachTheEdge ? std::nullopt : facts.defaultColWidth);
    scan.merges.append(facts.merges);
    scan.pageSetup.append(print);
    addXlsxButtons(package, name, controls, scan);
    if (condensed)
        scan.condensedSheets.insert(name.toUtf8(), part);
}

// A repeat count, at least 1. Repeats that run past the end of the sheet
// (limit, from position at) are damage; the file is refused before liborcus,
// whose counters they would overflow, sees them.
int repeatCount(const QXmlStreamAttributes& attributes, QLatin1String name, int at, int limit)
{
    const qint64 count = attributes.value(name).toLongLong();
    if (count > 0 && std::max(at, 1) + count - 1 > limit)
        throw std::runtime_error("a repeat count runs past the end of the sheet");
    return count > 0 ? int(count) : 1;
}

// A date or date and time as an .ods file's office:date-value gives it
// ("2024-01-02", "2024-01-02T13:30:00"), in days from 30 December 1899; 0
// when it is none, as the reference spreadsheet reads a date that is none.
double odsDate(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(-?\\d{4,})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2})(?::(\\d{2}(?:\\.\\d*)?))?)?"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    const QDate date(match.capturedView(1).toInt(), match.capturedView(2).toInt(),
                     match.capturedView(3).toInt());
    const int hour = match.capturedView(4).toInt();
    const int minute = match.capturedView(5).toInt();
    const double second = match.capturedView(6).toDouble();
    if (!date.isValid() || hour > 23 || minute > 59 || !(second < 60))
        return 0;
    return double(QDate(1899, 12, 30).daysTo(date)) + (hour * 3600 + minute * 60 + second) / 86400;
}

// The text of the document's title element (dc:title) in a properties part.
QString documentTitle(const QByteArray& part)
{
    QXmlStreamReader xml(part);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.qualifiedName() == QLatin1String("dc:title"))
            return xml.readElementText().trimmed();
    }
    return QString();
}

// A time of day or a duration as ISO 8601 writes it ("PT13H30M00S",
// "-P1DT2H"), in days; 0 when the text is no duration.
double odsDuration(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(-)?P(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:\\.\\d*)?)S)?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    const double days = match.capturedView(2).toDouble() + match.capturedView(3).toDouble() / 24 +
                        match.capturedView(4).toDouble() / 1440 +
                        match.capturedView(5).toDouble() / 86400;
    return match.capturedView(1).isEmpty() ? days : -days;
}

// Walks content.xml once, sheet by sheet.
class OdsContentReader
{
public:
    // What the sheets print with, beside their page style.
    struct SheetPrint
    {
        QString style; // the table style, which names the master page
        std::optional<CellRange> printArea;
        int titleRowFirst = 0;
        int titleRowLast = 0;
        int titleColFirst = 0;
        int titleColLast = 0;
        QList<int> rowBreaks;
        QList<int> colBreaks;
    };

    // The row and column styles named begin new pages; the rows of
    // fittedStyles take the height of what they hold.
    OdsContentReader(PackageScan& scan, QSet<QString> rowBreakStyles, QSet<QString> colBreakStyles,
                     QSet<QString> fittedStyles)
        : m_scan(scan), m_rowBreakStyles(std::move(rowBreakStyles)),
          m_colBreakStyles(std::move(colBreakStyles)), m_fittedStyles(std::move(fittedStyles))
    {}

    void read(const QByteArray& content)
    {
        // The part is handed over a piece at a time: given all of it at
        // once, the reader decodes all of it before the first element, and a
        // part refused a few levels in would first take twice its size.
        constexpr qsizetype Piece = 1 << 16;
        QXmlStreamReader xml;
        qsizetype handed = 0;
        OdsStyleFamilies families;
        int depth = 0;
        while (!xml.atEnd() || handed < content.size()) {
            if (xml.atEnd() || xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                const qsizetype size = std::min(Piece, content.size() - handed);
                xml.addData(QByteArray::fromRawData(content.constData() + handed, size));
                handed += size;
            }
            xml.readNext();
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
                handed < content.size())
                continue;
            if (xml.isStartElement()) {
                if (depth == PackageLimits::DeepestNesting)
                    throw XmlElementScan::nestedTooDeep(QStringLiteral("content.xml"));
                const QStringView name = xml.name();
                families.start(++depth, name,
                               name == QLatin1String("style")
                                   ? xml.attributes().value(OdsStyleFamilies::styleNamespace(),
                                                            QLatin1String("family"))
                                   : QStringView());
                start(xml);
            } else if (xml.isCharacters() && m_text && m_paragraphDepth > 0 && !m_inAnnotation) {
                appendText(xml.text());
            } else if (xml.isEndElement()) {
                families.end(depth--);
                end(xml.qualifiedName());
            }
        }
        if (xml.hasError())
            throw damaged(QStringLiteral("content.xml"), xml);
    }

    const QList<SheetPrint>& sheetPrints() const { return m_prints; }
    // The cell styles that cells and columns name, in the order of the
    // looks PackageScan::StyledCells refer to.
    const QStringList& cellStyleNames() const { return m_cellStyleNames; }

private:
    // Cells (or a column's cells) given a style; next to the cells given
    // the same style just before, they lengthen that range.
    void addStyled(std::vector<PackageScan::StyledCells>& ranges, const CellRange& range,
                   QStringView style)
    {
        if (style.isEmpty())
            return;
        auto found = m_cellStyleIndex.constFind(style.toString());
        if (found == m_cellStyleIndex.constEnd()) {
            found = m_cellStyleIndex.insert(style.toString(), int(m_cellStyleNames.size()));
            m_cellStyleNames.append(style.toString());
        }
        if (!ranges.empty()) {
            PackageScan::StyledCells& last = ranges.back();
            if (last.sheet == m_sheet && last.look == *found && last.range.r1 == range.r1 &&
                last.range.r2 == range.r2 && last.range.c2 + 1 == range.c1) {
                last.range.c2 = range.c2;
                return;
            }
        }
        ranges.push_back({m_sheet, range, *found});
    }

    static QString styleName(const QXmlStreamAttributes& attributes)
    {
        return attributes.value(QLatin1String("table:style-name")).toString();
    }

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
        if (name == QLatin1String("table:calculation-settings")) {
            m_scan.criterionSyntax =
                isTrue(attributes.value(QLatin1String("table:use-wildcards")))
                    ? CriterionSyntax::Wildcards
                : isFalse(attributes.value(QLatin1String("table:use-regular-expressions")))
                    ? CriterionSyntax::Plain
                    : CriterionSyntax::RegularExpressions;
            m_scan.caseSensitive =
                !isFalse(attributes.value(QLatin1String("table:case-sensitive")));
        } else if (name == QLatin1String("table:table")) {
            m_scan.sheetProtected.append(
                isTrue(attributes.value(QLatin1String("table:protected"))));
            m_scan.hiddenRows.append(QList<QPair<int, int>>());
            m_scan.filteredRows.append(QList<int>());
            m_scan.hiddenCols.append(QList<int>());
            m_scan.fittedRows.append(QList<QPair<int, int>>());
            m_scan.merges.append(QList<CellRange>());
            m_sheet = int(m_scan.sheetProtected.size());
            m_sheetName = QStringLiteral("sheet %1")
                              .arg(attributes.value(QLatin1String("table:name")).toString());
            SheetPrint print;
            print.style = styleName(attributes);
            print.printArea = PageSetupScan::odsPrintRange(
                attributes.value(QLatin1String("table:print-ranges")).toString());
            m_prints.append(print);
            m_row = 0;
            m_rowCount = 0;
            m_col = 0;
            m_nextCol = 1;
        } else if (name == QLatin1String("table:table-column") && m_sheet > 0) {
            const int count = repeatCount(
                attributes, QLatin1String("table:number-columns-repeated"), m_nextCol, MaxCol);
            if (collapsed(attributes))
                addRun(m_scan.hiddenCols.last(), m_nextCol, count);
            if (m_colBreakStyles.contains(styleName(attributes)))
                PageSetupScan::addPageBreaks(m_prints.last().colBreaks, m_nextCol, count);
            if (m_nextCol <= MaxCol) {
                m_scan.columnRuns[m_sheet].append({m_nextCol, count});
                addStyled(m_scan.columnStyles,
                          CellRange{1, m_nextCol, MaxRow, std::min(m_nextCol + count - 1, MaxCol)},
                          attributes.value(QLatin1String("table:default-cell-style-name")));
            }
            m_nextCol = std::min(m_nextCol + count, MaxCol + 1);
        } else if (name == QLatin1String("table:table-row") && m_sheet > 0) {
            const int count = repeatCount(attributes, QLatin1String("table:number-rows-repeated"),
                                          m_row + m_rowCount, MaxRow);
            m_row = std::min(m_row + m_rowCount, MaxRow + 1);
            m_rowCount = count;
            if (m_row == 0)
                m_row = 1;
            m_col = 1;
            m_orcusCol = 1;
            m_rowShifts.clear();
            if (collapsed(attributes))
                m_scan.hiddenRows.last().append({m_row, count});
            if (attributes.value(QLatin1String("table:visibility")) == QLatin1String("filter"))
                addRun(m_scan.filteredRows.last(), m_row, count);
            if (m_rowBreakStyles.contains(styleName(attributes)))
                PageSetupScan::addPageBreaks(m_prints.last().rowBreaks, m_row, count);
            if (m_fittedStyles.contains(styleName(attributes)))
                m_scan.fittedRows.last().append({m_row, count});
        } else if ((name == QLatin1String("table:table-cell") ||
                    name == QLatin1String("table:covered-table-cell")) &&
                   m_sheet > 0) {
            readCell(attributes, name == QLatin1String("table:covered-table-cell"));
        } else if (name == QLatin1String("table:table-header-rows") && m_sheet > 0) {
            m_prints.last().titleRowFirst = std::max(1, m_row + m_rowCount);
        } else if (name == QLatin1String("table:table-header-columns") && m_sheet > 0) {
            m_prints.last().titleColFirst = m_nextCol;
        } else if (name == QLatin1String("form:button") && m_sheet > 0) {
            m_formButtons.insert(controlId(attributes, QLatin1String("form:id")),
                                 {attributes.value(QLatin1String("form:name")).toString(),
                                  attributes.value(QLatin1String("form:label")).toString()});
        } else if (name == QLatin1String("table:shapes")) {
            m_inShapes = true;
        } else if (name == QLatin1String("draw:control") && m_sheet > 0) {
            readControl(attributes);
        } else if (m_text) {
            textElement(name, attributes);
        } else if (name == QLatin1String("table:named-range") ||
                   name == QLatin1String("table:named-expression")) {
            const bool range = name == QLatin1String("table:named-range");
            ImportContext::Name defined{attributes.value(QLatin1String("table:name")).toString(),
                                        attributes
                                            .value(range ? QLatin1String("table:cell-range-address")
                                                         : QLatin1String("table:expression"))
                                            .toString(),
                                        m_sheet, range};
            // The base cell, "$Sheet1.$B$3": relative references count from it.
            const auto base = PageSetupScan::odsPrintRange(
                attributes.value(QLatin1String("table:base-cell-address")).toString());
            if (base) {
                defined.baseRow = base->r1;
                defined.baseCol = base->c1;
            }
            m_scan.names.push_back(defined);
        }
    }

    void end(QStringView name)
    {
        if (name == QLatin1String("table:shapes")) {
            m_inShapes = false;
        } else if (name == QLatin1String("table:table")) {
            placeButtons();
            m_sheet = 0;
        } else if (name == QLatin1String("table:table-row") && m_sheet > 0 &&
                   !m_rowShifts.isEmpty()) {
            for (int r = 0; r < m_rowCount && r < LongestHiddenRun && m_row + r <= MaxRow; ++r)
                m_scan.columnShifts.insert({m_sheet, m_row + r}, m_rowShifts);
        } else if (name == QLatin1String("table:table-header-rows") && m_sheet > 0) {
            m_prints.last().titleRowLast = std::min(m_row + m_rowCount - 1, MaxRow);
        } else if (name == QLatin1String("table:table-header-columns") && m_sheet > 0) {
            m_prints.last().titleColLast = std::min(m_nextCol - 1, MaxCol);
        } else if (m_text && name == QLatin1String("office:annotation")) {
            m_inAnnotation = false;
        } else if (m_text && !m_inAnnotation &&
                   (name == QLatin1String("text:p") || name == QLatin1String("text:h"))) {
            --m_paragraphDepth;
        } else if (name == QLatin1String("table:table-cell") && m_text) {
            // Only the texts liborcus misreads, and empty texts, which it
            // leaves out, need our reading.
            if (m_textMisread || m_text->isEmpty())
                addValues(m_textCol, m_textRepeat, CellValue::text(*m_text));
            m_text.reset();
        }
    }

    // Inside a text cell: its paragraphs, one line each, and the blanks, tabs
    // and line breaks stored as elements within them, which liborcus
    // misreads (it keeps the last paragraph only). A note attached to the
    // cell is no part of its text.
    void textElement(QStringView name, const QXmlStreamAttributes& attributes)
    {
        if (name == QLatin1String("office:annotation")) {
            // liborcus takes the paragraph of a note after the cell's own
            // for the cell's text.
            m_inAnnotation = true;
            m_textMisread = true;
        } else if (m_inAnnotation) {
            return;
        } else if (name == QLatin1String("text:p") || name == QLatin1String("text:h")) {
            ++m_paragraphDepth;
            if (m_paragraphs++ > 0) {
                appendText(u"\n");
                m_textMisread = true;
            }
        } else if (name == QLatin1String("text:s")) {
            const qint64 count = attributes.value(QLatin1String("text:c")).toLongLong();
            appendText(QString(qsizetype(std::clamp<qint64>(count, 1, 1024)), QLatin1Char(' ')));
            m_textMisread = true;
        } else if (name == QLatin1String("text:tab")) {
            appendText(u"\t");
            m_textMisread = true;
        } else if (name == QLatin1String("text:line-break")) {
            appendText(u"\n");
            m_textMisread = true;
        }
    }

    // Adds to the text cell being read; refuses one longer than a cell
    // holds before it grows further.
    void appendText(QStringView text)
    {
        m_textLength += CellTextBound::characters(text);
        if (!CellTextBound::fits(m_textLength))
            throw CellTextBound::tooLong(
                m_sheetName,
                A1Reference::cell(std::min(m_row, MaxRow), std::min(m_textCol, MaxCol)));
        m_text->append(text);
    }

    static QString controlId(const QXmlStreamAttributes& attributes, QLatin1String name)
    {
        const auto id = attributes.value(name);
        return (id.isEmpty() ? attributes.value(QLatin1String("xml:id")) : id).toString();
    }

    // A drawn form control: anchored to the cell it stands in (to the end
    // cell it names), or to the page when it stands among the sheet's shapes.
    void readControl(const QXmlStreamAttributes& a)
    {
        PackageScan::Button button;
        button.sheet = m_sheet;
        button.name = a.value(QLatin1String("draw:control")).toString(); // the control, for now
        if (m_inShapes) {
            button.place = QRectF(PageSetupScan::odsLength(a.value(QLatin1String("svg:x"))),
                                  PageSetupScan::odsLength(a.value(QLatin1String("svg:y"))),
                                  PageSetupScan::odsLength(a.value(QLatin1String("svg:width"))),
                                  PageSetupScan::odsLength(a.value(QLatin1String("svg:height"))));
        } else {
            CellRange cells = CellRange::cell(m_row, m_cellCol);
            if (const auto end = PageSetupScan::odsPrintRange(
                    a.value(QLatin1String("table:end-cell-address")).toString());
                end && end->r1 >= cells.r1 && end->c1 >= cells.c1) {
                cells.r2 = end->r1;
                cells.c2 = end->c1;
            }
            button.cells = cells;
        }
        m_controls.push_back(button);
    }

    // The controls of the sheet that are push buttons, with the button's name
    // and caption.
    void placeButtons()
    {
        for (PackageScan::Button& control : m_controls) {
            const auto button = m_formButtons.constFind(control.name);
            if (button == m_formButtons.constEnd())
                continue;
            control.name = button->first;
            control.caption = button->second;
            if (!control.name.isEmpty())
                m_scan.buttons.push_back(control);
        }
        m_controls.clear();
        m_formButtons.clear();
    }

    // A value in each place its cell's repeats give it; the repeats of cells
    // with content are bounded as they are read (m_spelledOut).
    void addValues(int col, int repeat, const CellValue& value)
    {
        for (int r = 0; r < m_rowCount && m_row + r <= MaxRow; ++r) {
            for (int c = 0; c < repeat && col + c <= MaxCol; ++c)
                m_scan.values.push_back({m_sheet, m_row + r, col + c, value});
        }
    }

    // Columns first..last of a repeated row hold content; next to the
    // columns noted just before, they lengthen that run.
    void addRepeated(int first, int last)
    {
        const int lastRow = std::min(m_row + m_rowCount - 1, MaxRow);
        std::vector<PackageScan::RepeatedCells>& runs = m_scan.repeatedCells;
        if (!runs.empty() && runs.back().sheet == m_sheet && runs.back().range.r1 == m_row &&
            runs.back().range.c2 + 1 == first) {
            runs.back().range.c2 = last;
            return;
        }
        runs.push_back({m_sheet, CellRange{m_row, first, lastRow, last}});
    }

    // Merged areas, and where liborcus will count this cell's column: it
    // leaves covered cells out.
    void placeCell(const QXmlStreamAttributes& attributes, bool covered, int repeat)
    {
        if (covered)
            return;
        if (m_col - m_orcusCol != (m_rowShifts.isEmpty() ? 0 : m_rowShifts.last().second))
            m_rowShifts.append({m_orcusCol, m_col - m_orcusCol});
        m_orcusCol = std::min(m_orcusCol + repeat, MaxCol + 1);
        const qint64 across =
            attributes.value(QLatin1String("table:number-columns-spanned")).toLongLong();
        const qint64 down =
            attributes.value(QLatin1String("table:number-rows-spanned")).toLongLong();
        if (across > 1 || down > 1) {
            const int lastRow =
                int(std::min<qint64>(m_row + std::max<qint64>(down, 1) - 1, MaxRow));
            const int lastCol =
                int(std::min<qint64>(m_col + std::max<qint64>(across, 1) - 1, MaxCol));
            if (m_row <= MaxRow && m_col <= MaxCol)
                m_scan.merges.last().append(CellRange{m_row, m_col, lastRow, lastCol});
        }
    }

    void readCell(const QXmlStreamAttributes& attributes, bool covered)
    {
        const int repeat =
            repeatCount(attributes, QLatin1String("table:number-columns-repeated"), m_col, MaxCol);
        m_cellCol = m_col;
        placeCell(attributes, covered, repeat);
        if (m_row <= MaxRow && m_col <= MaxCol)
            addStyled(m_scan.cellStyles,
                      CellRange{m_row, m_col, std::min(m_row + m_rowCount - 1, MaxRow),
                                std::min(m_col + repeat - 1, MaxCol)},
                      attributes.value(QLatin1String("table:style-name")));
        const auto type = attributes.value(QLatin1String("office:value-type"));
        // A formula's value is computed again; only constants count.
        const bool constant = !attributes.hasAttribute(QLatin1String("table:formula"));
        const bool content =
            attributes.hasAttribute(QLatin1String("office:value-type")) || !constant;
        if (content) {
            // Counted before any is kept: a huge repeat is refused, not spelled out.
            m_spelledOut += qint64(repeat) * m_rowCount - 1;
            if (m_spelledOut > PackageLimits::MostRepeatedCells)
                throw std::runtime_error(
                    QStringLiteral("%1, row %2: its repeat counts spell out more than %3 cells")
                        .arg(m_sheetName)
                        .arg(std::min(m_row, MaxRow))
                        .arg(QLocale(QLocale::English, QLocale::UnitedStates)
                                 .toString(PackageLimits::MostRepeatedCells))
                        .toStdString());
            // The reference spreadsheet repeats a row's values, but keeps a
            // formula in the first of the rows only.
            if (constant && m_rowCount > 1 && m_row < MaxRow && m_col <= MaxCol)
                addRepeated(m_col, std::min(m_col + repeat - 1, MaxCol));
        }
        std::optional<CellValue> value;
        if (covered && constant && type == QLatin1String("float"))
            value = CellValue::number(
                fileNumber(attributes.value(QLatin1String("office:value")).toLatin1().toStdString())
                    .value_or(0));
        else if (covered && constant && type == QLatin1String("date"))
            value =
                CellValue::number(odsDate(attributes.value(QLatin1String("office:date-value"))));
        else if (constant &&
                 (type == QLatin1String("percentage") || type == QLatin1String("currency")))
            value = CellValue::number(
                fileNumber(attributes.value(QLatin1String("office:value")).toLatin1().toStdString())
                    .value_or(0));
        else if (constant && type == QLatin1String("time"))
            value = CellValue::number(
                odsDuration(attributes.value(QLatin1String("office:time-value"))));
        else if (constant && type == QLatin1String("boolean"))
            value =
                CellValue::boolean(isTrue(attributes.value(QLatin1String("office:boolean-value"))));
        else if (constant && attributes.hasAttribute(QLatin1String("office:string-value"))) {
            const QStringView text = attributes.value(QLatin1String("office:string-value"));
            if (!CellTextBound::fits(CellTextBound::characters(text)))
                throw CellTextBound::tooLong(
                    m_sheetName,
                    A1Reference::cell(std::min(m_row, MaxRow), std::min(m_col, MaxCol)));
            value = CellValue::text(text.toString());
        }
        if (value)
            addValues(m_col, repeat, *value);
        else if (constant && type == QLatin1String("string")) {
            m_text.emplace();
            m_textLength = 0;
            // liborcus reads no covered cell.
            m_textMisread = covered;
            m_inAnnotation = false;
            m_paragraphDepth = 0;
            m_paragraphs = 0;
            m_textCol = m_col;
            m_textRepeat = repeat;
        }
        if (!constant && covered && m_row <= MaxRow && m_col <= MaxCol) {
            for (int c = 0; c < repeat && m_col + c <= MaxCol; ++c)
                m_scan.coveredFormulas.push_back(
                    {m_sheet, m_row, m_col + c,
                     attributes.value(QLatin1String("table:formula")).toString(), std::nullopt,
                     std::nullopt});
        }
        if (!constant) {
            const qint64 across =
                attributes.value(QLatin1String("table:number-matrix-columns-spanned")).toLongLong();
            const qint64 down =
                attributes.value(QLatin1String("table:number-matrix-rows-spanned")).toLongLong();
            if ((across > 0 || down > 0) && m_row <= MaxRow && m_col <= MaxCol)
                m_scan.arrays.push_back(
                    {m_sheet,
                     CellRange{
                         m_row, m_col,
                         int(std::min<qint64>(m_row + std::max<qint64>(down, 1) - 1, MaxRow)),
                         int(std::min<qint64>(m_col + std::max<qint64>(across, 1) - 1, MaxCol))}});
        }
        m_col = std::min(m_col + repeat, MaxCol + 1);
    }

    PackageScan& m_scan;
    const QSet<QString> m_rowBreakStyles;
    const QSet<QString> m_colBreakStyles;
    const QSet<QString> m_fittedStyles;
    qint64 m_spelledOut = 0; // content cells that repeat counts add
    int m_sheet = 0;         // 0 outside a sheet
    QString m_sheetName;     // "sheet" and its name, as a refusal names it
    int m_row = 0;
    int m_rowCount = 0;
    int m_col = 0;
    int m_nextCol = 1;
    QList<SheetPrint> m_prints;
    int m_orcusCol = 1; // the column liborcus counts for the next cell
    int m_cellCol = 1;  // the column of the cell being read
    // The sheet's push buttons by control id (name, caption), and its drawn
    // controls.
    QHash<QString, QPair<QString, QString>> m_formButtons;
    std::vector<PackageScan::Button> m_controls;
    bool m_inShapes = false;
    QList<QPair<int, int>> m_rowShifts;
    // The text cell being read, while inside one.
    std::optional<QString> m_text;
    qsizetype m_textLength = 0; // in characters
    bool m_textMisread = false;
    bool m_inAnnotation = false;
    int m_paragraphDepth = 0; // of the paragraphs open, outside notes
    int m_paragraphs = 0;
    int m_textCol = 0;
    int m_textRepeat = 1;
    QHash<QString, int> m_cellStyleIndex;
    QStringList m_cellStyleNames;
};

// What comes before the sheets (office:body) in content.xml, found
// well-formed by this pass: its styles. The style readers walk only that
// much.
QByteArray odsContentStyles(const QByteArray& content)
{
    qint64 body = content.size();
    XmlElementScan pass;
    pass.endsAt = [&](const XmlElementScan::Element& element) {
        if (element.depth != 2 || element.name != "body")
            return false;
        body = element.tagStart;
        return true;
    };
    pass.read(content, QStringLiteral("content.xml"));
    return content.left(qsizetype(body));
}

} // namespace

void PackageScan::checkParts(const QByteArray& bytes)
{
    const Package package(bytes);
    // The sheets, the largest parts, and the shared strings are checked as
    // the scan reads them.
    package.checkWellFormed(xlsxSheetParts(package)
                            << xlsxSharedStringsPart(package) << QStringLiteral("content.xml"));
    // The parts the reader follows whatever their names end in.
    for (const QString& part : {xlsxWorkbookPart(package), xlsxStylesPart(package)}) {
        if (!part.isEmpty() && !part.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            XmlElementScan().read(package.entry(part), part);
    }
}

PackageScan PackageScan::xlsx(const QByteArray& bytes)
{
    const Package package(bytes);
    PackageScan scan;
    scan.cellXfs = xlsxCellXfs(package.entry(xlsxStylesPart(package)));
    const QString stringsPart = xlsxSharedStringsPart(package);
    const QByteArray strings = package.entry(stringsPart);
    if (!strings.isEmpty())
        scanXlsxSharedStrings(strings, stringsPart, scan);
    CellHolding holding;
    for (const XlsxSheetEntry& sheet : xlsxSheets(package)) {
        scanXlsxSheet(package, sheet, scan, holding);
        scan.sheetHidden.append(sheet.hidden);
    }
    scan.title = documentTitle(package.entry(QStringLiteral("docProps/core.xml")));
    return scan;
}

QByteArray PackageScan::packageForReader(const QByteArray& package) const
{
    return condensedSheets.isEmpty()
               ? package
               : ZipWriter::replacing(package, condensedSheets, ZipWriter::Packing::Stored);
}

PackageScan PackageScan::ods(const QByteArray& bytes)
{
    const Package package(bytes);
    PackageScan scan;
    scan.criterionSyntax = CriterionSyntax::RegularExpressions;
    scan.caseSensitive = true;
    scan.odsErrorCodes = true;
    const QByteArray styles = package.entry(QStringLiteral("styles.xml"));
    const QByteArray content = package.entry(QStringLiteral("content.xml"));
    const QByteArray contentStyles = odsContentStyles(content);
    OdsContentReader reader(
        scan, PageSetupScan::odsPageBreakStyles(contentStyles, QLatin1String("table-row")),
        PageSetupScan::odsPageBreakStyles(contentStyles, QLatin1String("table-column")),
        PageSetupScan::odsStylesWith(contentStyles, QLatin1String("table-row"),
                                     QLatin1String("style:use-optimal-row-height"),
                                     QLatin1String("true")));
    reader.read(content);
    scan.title = documentTitle(package.entry(QStringLiteral("meta.xml")));

    const QHash<QString, PrintSettings> masterPages = PageSetupScan::odsMasterPages(styles);
    const QHash<QString, QString> tableMasterPages =
        PageSetupScan::odsTableMasterPages(contentStyles);
    const QSet<QString> hiddenTables =
        PageSetupScan::odsStylesWith(contentStyles, QLatin1String("table"),
                                     QLatin1String("table:display"), QLatin1String("false"));
    for (const OdsContentReader::SheetPrint& print : reader.sheetPrints()) {
        scan.sheetHidden.append(hiddenTables.contains(print.style));
        QString page = tableMasterPages.value(print.style);
        if (!masterPages.contains(page))
            page = QStringLiteral("Default");
        PrintSettings settings = masterPages.value(page);
        settings.pageStyle = page;
        settings.printArea = print.printArea;
        settings.titleRowFirst =
            print.titleRowLast >= print.titleRowFirst ? print.titleRowFirst : 0;
        settings.titleRowLast = settings.titleRowFirst ? print.titleRowLast : 0;
        settings.titleColFirst =
            print.titleColLast >= print.titleColFirst ? print.titleColFirst : 0;
        settings.titleColLast = settings.titleColFirst ? print.titleColLast : 0;
        settings.rowBreaks = print.rowBreaks;
        settings.colBreaks = print.colBreaks;
        scan.pageSetup.append(settings);
    }

    OdsNumberStyles numberStyles;
    numberStyles.read(styles);
    numberStyles.read(contentStyles);
    OdsCellStyles cellStyles;
    cellStyles.read(styles);
    cellStyles.read(contentStyles);
    for (const QString& style : reader.cellStyleNames())
        scan.cellLooks.push_back(cellStyles.look(style, numberStyles));
    scan.defaultLook = cellStyles.look(QStringLiteral("Default"), numberStyles);
    return scan;
}

} // namespace wexo::sheet
