/*
 * Reads print and page settings out of package XML into PrintSettings: .xlsx worksheet page
 * elements one at a time through readXlsxElement, and .ods page layouts, header and footer styles
 * and master pages through odsMasterPages, which turns header and footer content into header codes
 * (&L, &P, &B and the like). The .ods helpers that look up which master page each table style
 * uses, which styles carry a given property such as a page break, and a print range work on
 * content.xml separately. odsMasterPages reads in one pass, so a master page takes the layout and
 * text styles read before it; a layout name not yet seen gives the defaults of odsPageDefaults.
 * Every number read is clamped to a bound, or replaced by a fallback when it does not parse.
 */
#include "PageSetupScan.h"

#include "platform/sheet/A1Reference.h"

#include <QSizeF>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace wexo::sheet::PageSetupScan {

namespace {

// Used by inches() to turn the inch margins of .xlsx into points.
constexpr double PointsPerInch = 72;

// Anything else, including an absent attribute (an empty view), counts as false.
bool isTrue(QStringView value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}

// Paper sizes by their .xlsx number.
QPageSize::PageSizeId xlsxPaper(int code)
{
    switch (code) {
    case 3:
        return QPageSize::Tabloid;
    case 5:
        return QPageSize::Legal;
    case 7:
        return QPageSize::Executive;
    case 8:
        return QPageSize::A3;
    case 9:
        return QPageSize::A4;
    case 11:
        return QPageSize::A5;
    // Every number not listed above falls back to Letter.
    default:
        return QPageSize::Letter;
    }
}

// Parses as a 64-bit number so that values past int are clamped rather than refused: "99999" with
// a high of 400 gives 400 and "-5" with a low of 10 gives 10; empty or non-numeric text gives the
// fallback.
int boundedInt(QStringView text, int fallback, int low, int high)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? int(std::clamp<qint64>(value, low, high)) : fallback;
}

// An absent, unparsable or infinite attribute keeps the fallback, which callers pass as the
// current value; otherwise it is clamped to 0..100 inches, so 0.75 gives 54 points.
double inches(const QXmlStreamAttributes& attributes, QLatin1String name, double fallback)
{
    bool ok = false;
    const double value = attributes.value(name).toDouble(&ok);
    return ok && std::isfinite(value) ? std::clamp(value, 0.0, 100.0) * PointsPerInch : fallback;
}

// Header or footer content of an .ods master page turned into header codes.
class OdsHeaderText
{
public:
    // Keeps a reference to the span codes, so the map must outlive the reader.
    explicit OdsHeaderText(const QHash<QString, QString>& spanCodes) : m_spanCodes(spanCodes) {}

    // Reads from the start of a style:header or style:footer element to its end.
    QString read(QXmlStreamReader& xml)
    {
        // Reading stops at the first end element whose qualified name matches the one it started
        // on.
        const QString end = xml.qualifiedName().toString();
        while (!xml.atEnd()) {
            xml.readNext();
            const QStringView name = xml.qualifiedName();
            if (xml.isEndElement()) {
                if (name == end)
                    break;
                // Each closing span appends the codes its opening appended, toggling them back
                // off.
                if (name == QLatin1String("text:span"))
                    closeSpan();
                continue;
            }
            if (xml.isCharacters())
                m_text += xml.text().toString().replace(QLatin1Char('&'), QLatin1String("&&"));
            if (xml.isStartElement())
                start(xml, name);
        }
        return m_text;
    }

private:
    void start(QXmlStreamReader& xml, QStringView name)
    {
        const auto a = xml.attributes();
        if (name == QLatin1String("style:region-left")) {
            // Starting a region resets the paragraph count, so the first paragraph of each region
            // gets no line break before it.
            section(QStringLiteral("&L"));
        } else if (name == QLatin1String("style:region-center")) {
            section(QStringLiteral("&C"));
        } else if (name == QLatin1String("style:region-right")) {
            section(QStringLiteral("&R"));
        } else if (name == QLatin1String("text:p")) {
            // A line break goes before every paragraph but the first of its region: paragraphs "a"
            // and "b" give "a\nb".
            if (m_paragraphs++ > 0)
                m_text += QLatin1Char('\n');
        } else if (name == QLatin1String("text:span")) {
            // A style with no entry gives empty codes, which are still pushed so each closing span
            // pops its own entry.
            const QString codes =
                m_spanCodes.value(a.value(QLatin1String("text:style-name")).toString());
            m_text += codes;
            m_openSpans.append(codes);
        } else if (name == QLatin1String("text:s")) {
            // A run of blanks of text:c spaces, clamped to 1..255; an absent count gives one
            // space.
            m_text +=
                QString(boundedInt(a.value(QLatin1String("text:c")), 1, 1, 255), QLatin1Char(' '));
        } else if (name == QLatin1String("text:tab")) {
            m_text += QLatin1Char('\t');
        } else {
            // Elements that are not fields are ignored there, while their children and text are
            // still read by the loop in read().
            field(xml, name);
        }
    }

    void field(QXmlStreamReader& xml, QStringView name)
    {
        static const QHash<QString, QString> codes{
            {QStringLiteral("text:page-number"), QStringLiteral("&P")},
            {QStringLiteral("text:page-count"), QStringLiteral("&N")},
            {QStringLiteral("text:sheet-name"), QStringLiteral("&A")},
            {QStringLiteral("text:title"), QStringLiteral("&[Title]")},
            {QStringLiteral("text:file-name"), QStringLiteral("&F")},
            {QStringLiteral("text:date"), QStringLiteral("&D")},
            {QStringLiteral("text:time"), QStringLiteral("&T")},
        };
        const auto code = codes.constFind(name.toString());
        // An unlisted element returns without skipping, so the text inside it is still added.
        if (code == codes.constEnd())
            return;
        // A file name shown with its path is the file's URL.
        const bool withPath =
            name == QLatin1String("text:file-name") &&
            xml.attributes().value(QLatin1String("text:display")) == QLatin1String("full");
        // With a path the codes are the path followed by the file name.
        m_text += withPath ? QStringLiteral("&Z&F") : *code;
        // Skipping consumes the element's end, so read() never sees it, and the saved text inside
        // is not copied.
        xml.skipCurrentElement(); // the value shown when it was saved
    }

    void section(const QString& code)
    {
        m_text += code;
        m_paragraphs = 0;
    }

    void closeSpan()
    {
        // An end span with no open span left adds nothing.
        if (!m_openSpans.isEmpty())
            m_text += m_openSpans.takeLast(); // the same codes toggle back
    }

    const QHash<QString, QString>& m_spanCodes;
    QString m_text;
    QStringList m_openSpans;
    int m_paragraphs = 0;
};

// The toggling codes (&B, &I, &U) a text style of a header stands for.
QString spanCodes(const QXmlStreamAttributes& a)
{
    // The codes are concatenated in the order B, I, U: bold italic text gives "&B&I".
    QString codes;
    if (a.value(QLatin1String("fo:font-weight")) == QLatin1String("bold"))
        codes += QStringLiteral("&B");
    if (a.value(QLatin1String("fo:font-style")) == QLatin1String("italic"))
        codes += QStringLiteral("&I");
    const auto underline = a.value(QLatin1String("style:text-underline-style"));
    // Any underline style other than "none" counts as underlined.
    if (!underline.isEmpty() && underline != QLatin1String("none"))
        codes += QStringLiteral("&U");
    return codes;
}

// A page margin; one the page style leaves out is the reference
// spreadsheet's default of 2 cm.
double odsMargin(const QXmlStreamAttributes& a, QLatin1String name)
{
    // 2 cm in points, about 56.69.
    constexpr double DefaultMargin = 72 * 2 / 2.54;
    // A margin present but unparsable gives 0 through odsLength.
    return a.hasAttribute(name) ? odsLength(a.value(name)) : DefaultMargin;
}

// A page style's first page number is 1 unless it says otherwise.
PrintSettings odsPageDefaults()
{
    // Every layout starts from page number 1 before its properties are read.
    PrintSettings settings;
    settings.firstPageNumber = 1;
    return settings;
}

// A page layout's settings together with the heights of its header and footer boxes, which
// odsMasterPages adds to the top and bottom margins of the master pages using it.
struct OdsLayout
{
    PrintSettings settings = odsPageDefaults();
    double headerHeight = 0; // header box and its gap to the cells
    double footerHeight = 0;
};

void readLayoutProperties(const QXmlStreamAttributes& a, PrintSettings& ps)
{
    const double width = odsLength(a.value(QLatin1String("fo:page-width")));
    const double height = odsLength(a.value(QLatin1String("fo:page-height")));
    ps.landscape = a.value(QLatin1String("style:print-orientation")) == QLatin1String("landscape");
    // The paper size comes from the portrait shape by fuzzy match; a custom or missing size leaves
    // paperSize as it was, and the orientation comes from the attribute alone.
    if (width > 0 && height > 0) {
        // Ordering the sides lets a size written in landscape match the same paper.
        const QSizeF portrait(std::min(width, height), std::max(width, height));
        const QPageSize::PageSizeId paper =
            QPageSize::id(portrait, QPageSize::Point, QPageSize::FuzzyMatch);
        if (paper != QPageSize::Custom)
            ps.paperSize = paper;
    }
    ps.leftMargin = odsMargin(a, QLatin1String("fo:margin-left"));
    ps.rightMargin = odsMargin(a, QLatin1String("fo:margin-right"));
    // The header and footer margins start at the page margins; odsMasterPages later moves the top
    // and bottom margins past the header and footer boxes.
    ps.headerMargin = ps.topMargin = odsMargin(a, QLatin1String("fo:margin-top"));
    ps.footerMargin = ps.bottomMargin = odsMargin(a, QLatin1String("fo:margin-bottom"));
    // A page style that gives no first page number begins at 1 (where the
    // sheet before has another style, see PrintSettings::pageStyle);
    // "continue" numbers its sheet on from the sheet printed before.
    const auto first = a.value(QLatin1String("style:first-page-number"));
    // "continue" gives 0, an absent attribute 1, and "5" gives 5.
    ps.firstPageNumber = first == QLatin1String("continue")
                             ? 0
                             : boundedInt(first, 1, 0, PrintSettings::MaxFirstPageNumber);
    // Anything other than "ltr", including an absent attribute, prints down then across.
    ps.pageOrder = a.value(QLatin1String("style:print-page-order")) == QLatin1String("ltr")
                       ? PrintSettings::AcrossThenDown
                       : PrintSettings::DownThenAcross;
    const auto scale = a.value(QLatin1String("style:scale-to"));
    // Only percentages are read: "75%" gives 75, clamped to 10..400; otherwise the scale stays as
    // it was.
    if (scale.endsWith(QLatin1Char('%')))
        ps.scale = boundedInt(scale.chopped(1), 100, 10, 400);
    const bool fitX = a.hasAttribute(QLatin1String("style:scale-to-X"));
    const bool fitY = a.hasAttribute(QLatin1String("style:scale-to-Y"));
    ps.fitToPage = fitX || fitY || a.hasAttribute(QLatin1String("style:scale-to-pages"));
    ps.fitWidth = fitX ? boundedInt(a.value(QLatin1String("style:scale-to-X")), 1, 0, 32767) : 0;
    ps.fitHeight = fitY ? boundedInt(a.value(QLatin1String("style:scale-to-Y")), 1, 0, 32767) : 0;
    // A page count overrides both directions: "2" gives two pages wide and two tall; an X or Y
    // count that does not parse gives 1.
    if (a.hasAttribute(QLatin1String("style:scale-to-pages")))
        ps.fitWidth = ps.fitHeight =
            boundedInt(a.value(QLatin1String("style:scale-to-pages")), 1, 0, 32767);
    // style:print lists what prints: "grid" the grid lines.
    const auto printed = a.value(QLatin1String("style:print")).split(QLatin1Char(' '));
    ps.printGridLines =
        std::find(printed.begin(), printed.end(), QLatin1String("grid")) != printed.end();
    const auto centring = a.value(QLatin1String("style:table-centering"));
    ps.centerHorizontally =
        centring == QLatin1String("horizontal") || centring == QLatin1String("both");
    ps.centerVertically =
        centring == QLatin1String("vertical") || centring == QLatin1String("both");
}

// The manual breaks of a rowBreaks or colBreaks element, read to its end:
// each brk id is the last row (column) before its break.
void readXlsxBreaks(QXmlStreamReader& xml, QList<int>& breaks, int limit)
{
    // Each child is skipped after its attributes are read, so the reader ends on the closing
    // element of the list.
    while (xml.readNextStartElement()) {
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("brk") && isTrue(a.value(QLatin1String("man")))) {
            bool ok = false;
            const int last = a.value(QLatin1String("id")).toInt(&ok);
            // Only ids from 1 to one below the limit count; the break is stored as the first row
            // or column after it, so id 10 gives 11.
            if (ok && last >= 1 && last < limit)
                addPageBreaks(breaks, last + 1, 1);
        }
        xml.skipCurrentElement();
    }
    // Sorting and removing duplicates also merges breaks already in the list.
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
}

} // namespace

// Appends count consecutive numbers from first, but stops once the list holds
// PrintSettings::MaxPageBreaks, dropping the rest; duplicates are not removed here.
void addPageBreaks(QList<int>& breaks, int first, int count)
{
    for (int i = 0; i < count && breaks.size() < PrintSettings::MaxPageBreaks; ++i)
        breaks.append(first + i);
}

// Every unit is two letters, so chopping two characters leaves the number: "2.54cm" gives 72
// points and "12pt" gives 12; an unknown unit or a bad number gives 0, and results are clamped to
// 0..7200 points.
double odsLength(QStringView text)
{
    static const struct
    {
        const char* unit;
        double points;
    } units[] = {{"in", 72}, {"cm", 72 / 2.54}, {"mm", 72 / 25.4}, {"pt", 1}, {"pc", 12}};
    for (const auto& u : units) {
        if (!text.endsWith(QLatin1String(u.unit)))
            continue;
        bool ok = false;
        const double value = text.chopped(2).toDouble(&ok);
        return ok && std::isfinite(value) ? std::clamp(value * u.points, 0.0, 7200.0) : 0;
    }
    return 0;
}

// Handles the current start element; settings the element does not name keep their values.
// rowBreaks, colBreaks, oddHeader and oddFooter are read to their end, any other element is left
// at its start for the caller.
void readXlsxElement(QXmlStreamReader& xml, PrintSettings& ps)
{
    const auto a = xml.attributes();
    const QStringView name = xml.name();
    if (name == QLatin1String("pageSetUpPr")) {
        // Only fitToPage is taken from this element.
        ps.fitToPage = isTrue(a.value(QLatin1String("fitToPage")));
    } else if (name == QLatin1String("printOptions")) {
        ps.centerHorizontally = isTrue(a.value(QLatin1String("horizontalCentered")));
        ps.centerVertically = isTrue(a.value(QLatin1String("verticalCentered")));
        ps.printGridLines = isTrue(a.value(QLatin1String("gridLines")));
    } else if (name == QLatin1String("pageMargins")) {
        ps.leftMargin = inches(a, QLatin1String("left"), ps.leftMargin);
        ps.rightMargin = inches(a, QLatin1String("right"), ps.rightMargin);
        ps.topMargin = inches(a, QLatin1String("top"), ps.topMargin);
        ps.bottomMargin = inches(a, QLatin1String("bottom"), ps.bottomMargin);
        ps.headerMargin = inches(a, QLatin1String("header"), ps.headerMargin);
        ps.footerMargin = inches(a, QLatin1String("footer"), ps.footerMargin);
    } else if (name == QLatin1String("pageSetup")) {
        // Without the attribute the paper size is kept; a value that does not parse becomes 1,
        // which falls back to Letter.
        if (a.hasAttribute(QLatin1String("paperSize")))
            ps.paperSize = xlsxPaper(boundedInt(a.value(QLatin1String("paperSize")), 1, 0, 1000));
        // Absent attributes give a scale of 100 and one page in each fitting direction.
        ps.scale = boundedInt(a.value(QLatin1String("scale")), 100, 10, 400);
        ps.fitWidth = boundedInt(a.value(QLatin1String("fitToWidth")), 1, 0, 32767);
        ps.fitHeight = boundedInt(a.value(QLatin1String("fitToHeight")), 1, 0, 32767);
        ps.landscape = a.value(QLatin1String("orientation")) == QLatin1String("landscape");
        ps.pageOrder = a.value(QLatin1String("pageOrder")) == QLatin1String("overThenDown")
                           ? PrintSettings::AcrossThenDown
                           : PrintSettings::DownThenAcross;
        // The first page number is taken only when useFirstPageNumber is true.
        if (isTrue(a.value(QLatin1String("useFirstPageNumber"))))
            ps.firstPageNumber = boundedInt(a.value(QLatin1String("firstPageNumber")), 1, 0,
                                            PrintSettings::MaxFirstPageNumber);
    } else if (name == QLatin1String("rowBreaks")) {
        readXlsxBreaks(xml, ps.rowBreaks, MaxRow);
    } else if (name == QLatin1String("colBreaks")) {
        readXlsxBreaks(xml, ps.colBreaks, MaxCol);
    } else if (name == QLatin1String("oddHeader")) {
        // Header and footer texts are cut to PrintSettings::MaxHeaderLength characters.
        ps.header = xml.readElementText().left(PrintSettings::MaxHeaderLength);
    } else if (name == QLatin1String("oddFooter")) {
        ps.footer = xml.readElementText().left(PrintSettings::MaxHeaderLength);
    }
}

// Three strings track the page layout, text style and master page being read; elements that belong
// to them fill the entries under those names.
QHash<QString, PrintSettings> odsMasterPages(const QByteArray& styles)
{
    QHash<QString, OdsLayout> layouts;
    QHash<QString, QString> spans;
    QHash<QString, PrintSettings> pages;
    QXmlStreamReader xml(styles);
    QString layout;    // the page layout being read
    QString textStyle; // the text style being read
    QString page;      // the master page being read
    OdsLayout pageLayout;
    bool inHeaderStyle = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.qualifiedName();
        const auto a = xml.attributes();
        if (name == QLatin1String("style:page-layout")) {
            layout = a.value(QLatin1String("style:name")).toString();
        } else if (name == QLatin1String("style:page-layout-properties")) {
            // Indexing creates the layout with its defaults when its start element gave a name not
            // seen before.
            readLayoutProperties(a, layouts[layout].settings);
        } else if (name == QLatin1String("style:header-style") ||
                   name == QLatin1String("style:footer-style")) {
            // Decides whether the following header-footer properties fill the header or the footer
            // fields.
            inHeaderStyle = name == QLatin1String("style:header-style");
        } else if (name == QLatin1String("style:header-footer-properties")) {
            OdsLayout& page = layouts[layout];
            // An absent min-height gives a height of 0.
            const double height = odsLength(a.value(QLatin1String("fo:min-height")));
            (inHeaderStyle ? page.headerHeight : page.footerHeight) = height;
            PrintSettings& ps = page.settings;
            (inHeaderStyle ? ps.headerLeftIndent : ps.footerLeftIndent) =
                odsMargin(a, QLatin1String("fo:margin-left"));
            (inHeaderStyle ? ps.headerRightIndent : ps.footerRightIndent) =
                odsMargin(a, QLatin1String("fo:margin-right"));
        } else if (name == QLatin1String("style:style")) {
            // Set by every style:style of any family, so text properties of other style families
            // also enter the span codes under their style's name.
            textStyle = a.value(QLatin1String("style:name")).toString();
        } else if (name == QLatin1String("style:text-properties")) {
            spans.insert(textStyle, spanCodes(a));
        } else if (name == QLatin1String("style:master-page")) {
            page = a.value(QLatin1String("style:name")).toString();
            // Copied when the master page starts; its header and footer below then change the
            // entry in pages, not the layout.
            pageLayout = layouts.value(a.value(QLatin1String("style:page-layout-name")).toString());
            pages.insert(page, pageLayout.settings);
        } else if ((name == QLatin1String("style:header") ||
                    name == QLatin1String("style:footer")) &&
                   a.value(QLatin1String("style:display")) != QLatin1String("false")) {
            const bool header = name == QLatin1String("style:header");
            PrintSettings& ps = pages[page];
            // read() consumes the element to its end.
            const QString text =
                OdsHeaderText(spans).read(xml).left(PrintSettings::MaxHeaderLength);
            // The page margin is where the header (footer) stands; the cells
            // begin past its box.
            if (header) {
                ps.header = text;
                // Headermargin 56.69 and a header box of 14 points give cells starting at 70.69
                // points.
                ps.topMargin = ps.headerMargin + pageLayout.headerHeight;
            } else {
                ps.footer = text;
                ps.bottomMargin = ps.footerMargin + pageLayout.footerHeight;
            }
        }
    }
    return pages;
}

// Maps each table style to its master page name; a table style without one maps to an empty
// string.
QHash<QString, QString> odsTableMasterPages(const QByteArray& content)
{
    QHash<QString, QString> pages;
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Stops at office:body, as the styles come before the sheets.
        if (xml.qualifiedName() == QLatin1String("office:body"))
            break; // the styles come before the sheets
        const auto a = xml.attributes();
        if (xml.qualifiedName() == QLatin1String("style:style") &&
            a.value(QLatin1String("style:family")) == QLatin1String("table"))
            pages.insert(a.value(QLatin1String("style:name")).toString(),
                         a.value(QLatin1String("style:master-page-name")).toString());
    }
    return pages;
}

QSet<QString> odsPageBreakStyles(const QByteArray& content, QLatin1String family)
{
    // Styles of the family whose properties set fo:break-before to "page".
    return odsStylesWith(content, family, QLatin1String("fo:break-before"), QLatin1String("page"));
}

QSet<QString> odsStylesWith(const QByteArray& content, QLatin1String family,
                            QLatin1String attribute, QLatin1String value)
{
    // The properties element of the family: "table-row" gives "style:table-row-properties".
    const QString properties = QStringLiteral("style:%1-properties").arg(family);
    QSet<QString> styles;
    QXmlStreamReader xml(content);
    QString style; // the style of the family being read
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        // A style of another family clears the name, so its properties are not matched.
        if (xml.qualifiedName() == QLatin1String("style:style"))
            style = a.value(QLatin1String("style:family")) == family
                        ? a.value(QLatin1String("style:name")).toString()
                        : QString();
        else if (!style.isEmpty() && xml.qualifiedName() == properties &&
                 a.value(attribute) == value)
            styles.insert(style);
    }
    return styles;
}

// Takes only the first of the space-separated ranges and strips from each corner the sheet name
// before its last '.' and every '$': "Sheet1.$A$1:.$C$5" becomes "A1:C5", then parsed by
// A1Reference::parseArea.
std::optional<CellRange> odsPrintRange(const QString& ranges)
{
    const QString first = ranges.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    QStringList corners;
    for (const QString& corner : first.split(QLatin1Char(':')))
        corners << corner.section(QLatin1Char('.'), -1).remove(QLatin1Char('$'));
    return A1Reference::parseArea(corners.join(QLatin1Char(':')));
}

} // namespace wexo::sheet::PageSetupScan
