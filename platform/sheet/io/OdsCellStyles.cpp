/*
 * Reads the table-cell styles of an OpenDocument spreadsheet's XML parts and works out, for a
 * style name, the look its cells get. read walks the XML with a stream reader and records font
 * declarations by name. It fills one Style record per style with only the properties that style
 * gives, keeping automatic and named styles apart and the default cell style on its own. look and
 * layout then take each property from the first style up the parent chain that has it, falling
 * back to the default style, so every part should be read before styles are looked up. A font
 * declaration must be read before the text properties that name it.
 */
#include "OdsCellStyles.h"

#include "PageSetupScan.h"

#include <QXmlStreamReader>
#include <cmath>

namespace wexo::sheet {

namespace {

// A parent chain longer than this loops back on itself.
constexpr int DeepestParentChain = 64;
// The largest font size, in points, the reference spreadsheet offers.
constexpr double LargestFontSize = 999.9;

// fo:font-weight: "bold", "normal" or a weight from 100 to 900.
bool isBold(QStringView weight)
{
    if (weight == QLatin1String("bold"))
        return true;
    // Example: "600" and "bold" are bold, while "500" and "normal" are not; any other non-numeric
    // value is not bold.
    bool number = false;
    const int value = weight.toInt(&number);
    return number && value >= 600;
}

// fo:text-align of a cell style's paragraph: "start" and "end" as the
// sheet's left-to-right writing lays them out.
int horizontalAlignment(QStringView align)
{
    // "start", "left", "justify" and any other value lay the text out to the left.
    if (align == QLatin1String("end") || align == QLatin1String("right"))
        return CellFormat::AlignRight;
    if (align == QLatin1String("center"))
        return CellFormat::AlignCenter;
    return CellFormat::AlignLeft;
}

// style:rotation-angle: degrees anticlockwise, plain or with a "deg" unit.
std::optional<int> rotationAngle(QStringView angle)
{
    if (angle.endsWith(QLatin1String("deg")))
        angle.chop(3);
    // Example: "-90deg" loses its unit, fmod keeps -90, and (-90 + 360) % 360 gives 270, while
    // "450" gives 90. A value that is not a finite number gives no rotation, which lets the
    // parent's rotation apply.
    bool number = false;
    const double degrees = angle.toDouble(&number);
    if (!number || !std::isfinite(degrees))
        return std::nullopt;
    const int turn = int(std::lround(std::fmod(degrees, 360.0)));
    return (turn + 360) % 360;
}

// A font family as svg:font-family and fo:font-family give it: quoted when
// it holds a space.
QString fontFamily(QStringView family)
{
    family = family.trimmed();
    // Example: " 'My Font' " gives My Font; a lone quote or mismatched quotes are kept as they
    // are.
    if (family.size() >= 2 &&
        (family.front() == QLatin1Char('\'') || family.front() == QLatin1Char('"')) &&
        family.back() == family.front())
        family = family.sliced(1, family.size() - 2);
    return family.toString();
}

} // namespace

void OdsCellStyles::Look::applyTo(CellFormat& format) const
{
    // Overwrites each property the look holds; borders, protection, vertical alignment and the
    // pattern's background colour are left as the format had them.
    format.numberFormat = numberFormat;
    format.fontName = fontName;
    format.fontSize = fontSize;
    format.bold = bold;
    format.italic = italic;
    format.underline = underline;
    format.fontColor = fontColor;
    format.horizontalAlignment = horizontalAlignment;
    format.wrapText = wrapText;
    format.layout = layout;
    // A valid background becomes a solid fill in that colour; otherwise any earlier pattern is
    // cleared.
    if (background.isValid()) {
        format.patternStyle = CellFormat::Solid;
        format.patternForeground = background;
    } else {
        format.patternStyle = CellFormat::NoPattern;
    }
}

void OdsCellStyles::readCellProperties(const QXmlStreamAttributes& attributes, Style& style)
{
    // This value-type alignment is set unconditionally, and readParagraphProperties only fills an
    // alignment not yet set, so value-type wins over fo:text-align whichever element comes first.
    if (attributes.value(QLatin1String("style:text-align-source")) == QLatin1String("value-type"))
        style.horizontalAlignment = CellFormat::AlignGeneral; // by the value's type
    if (attributes.hasAttribute(QLatin1String("fo:wrap-option")))
        style.wrapText = attributes.value(QLatin1String("fo:wrap-option")) == QLatin1String("wrap");
    if (attributes.hasAttribute(QLatin1String("style:rotation-angle")))
        style.rotation = rotationAngle(attributes.value(QLatin1String("style:rotation-angle")));
    if (attributes.hasAttribute(QLatin1String("style:direction")))
        style.stacked = attributes.value(QLatin1String("style:direction")) == QLatin1String("ttb");
    if (attributes.hasAttribute(QLatin1String("style:shrink-to-fit")))
        style.shrinkToFit =
            attributes.value(QLatin1String("style:shrink-to-fit")) == QLatin1String("true");
    if (attributes.hasAttribute(QLatin1String("fo:background-color"))) {
        const QColor color(attributes.value(QLatin1String("fo:background-color")));
        // A transparent or unparsable colour is stored as an invalid QColor rather than left
        // unset, so the style shows no background even where its parent has one.
        style.background = color.isValid() && color.alpha() > 0 ? color : QColor();
    }
}

void OdsCellStyles::readParagraphProperties(const QXmlStreamAttributes& attributes, Style& style)
{
    // Skipped when the style already has an alignment, such as value-type from its cell
    // properties.
    if (attributes.hasAttribute(QLatin1String("fo:text-align")) && !style.horizontalAlignment)
        style.horizontalAlignment =
            horizontalAlignment(attributes.value(QLatin1String("fo:text-align")));
    if (attributes.hasAttribute(QLatin1String("fo:margin-left")))
        style.indent = PageSetupScan::odsLength(attributes.value(QLatin1String("fo:margin-left")));
}

void OdsCellStyles::readTextProperties(const QXmlStreamAttributes& attributes, Style& style) const
{
    const auto given = [&](const char* name) { return attributes.value(QLatin1String(name)); };
    // style:font-name is a declaration name: it maps to its family when a font-face of that name
    // was read, and is used as it stands otherwise. fo:font-family is used only when
    // style:font-name is absent.
    if (!given("style:font-name").isEmpty()) {
        const QString name = given("style:font-name").toString();
        style.fontName = m_fontFamilies.value(name, name);
    } else if (!given("fo:font-family").isEmpty()) {
        style.fontName = fontFamily(given("fo:font-family"));
    }
    // A size relative to the parent's ("80%") is left to the parent.
    const double size = PageSetupScan::odsLength(given("fo:font-size"));
    // A zero, negative or oversized size leaves the parent's size in place.
    if (size > 0 && size <= LargestFontSize)
        style.fontSize = size;
    if (!given("fo:font-weight").isEmpty())
        style.bold = isBold(given("fo:font-weight"));
    // Any style other than "normal", such as oblique, counts as italic.
    if (!given("fo:font-style").isEmpty())
        style.italic = given("fo:font-style") != QLatin1String("normal");
    if (!given("style:text-underline-style").isEmpty())
        style.underline = given("style:text-underline-style") != QLatin1String("none");
    // The window's text colour is the automatic one, black on the paper.
    if (given("style:use-window-font-color") == QLatin1String("true"))
        style.fontColor = CellFormat().fontColor;
    else if (const QColor colour = QColor::fromString(given("fo:color"));
             colour.isValid() && given("fo:color").startsWith(QLatin1Char('#')))
        style.fontColor = colour;
}

void OdsCellStyles::read(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    // Tracks whether the reader is inside office:automatic-styles: it is true from that element's
    // start tag and false from its end tag.
    bool inAutomatic = false;
    Style* current = nullptr;
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView name = reader.qualifiedName();
        if (name == QLatin1String("office:automatic-styles"))
            inAutomatic = reader.isStartElement();
        // Ending the style here keeps property elements that follow it from being attached to it.
        if (reader.isEndElement() &&
            (name == QLatin1String("style:style") || name == QLatin1String("style:default-style")))
            current = nullptr;
        if (!reader.isStartElement())
            continue;
        const auto attributes = reader.attributes();
        if (name == QLatin1String("style:font-face")) {
            const QString family = fontFamily(attributes.value(QLatin1String("svg:font-family")));
            if (!family.isEmpty())
                m_fontFamilies.insert(attributes.value(QLatin1String("style:name")).toString(),
                                      family);
        } else if (name == QLatin1String("style:default-style")) {
            const bool cells =
                attributes.value(QLatin1String("style:family")) == QLatin1String("table-cell");
            // A default style for another family clears current, so its properties are ignored.
            current = cells ? &m_default : nullptr;
        } else if (name == QLatin1String("style:style")) {
            // Cleared first so that a non-cell style's properties are not added to the previous
            // style.
            current = nullptr;
            if (attributes.value(QLatin1String("style:family")) != QLatin1String("table-cell"))
                continue;
            const QString styleName = attributes.value(QLatin1String("style:name")).toString();
            // operator[] reuses an existing entry of the same name. Its parent and data style are
            // replaced, while the properties it already had stay unless this element gives new
            // ones.
            current = &(inAutomatic ? m_automatic : m_named)[styleName];
            current->parent = attributes.value(QLatin1String("style:parent-style-name")).toString();
            current->dataStyle =
                attributes.value(QLatin1String("style:data-style-name")).toString();
        } else if (current && name == QLatin1String("style:text-properties")) {
            readTextProperties(attributes, *current);
        } else if (current && name == QLatin1String("style:table-cell-properties")) {
            readCellProperties(attributes, *current);
        } else if (current && name == QLatin1String("style:paragraph-properties")) {
            readParagraphProperties(attributes, *current);
        }
    }
}

template <typename T>
std::optional<T> OdsCellStyles::inherited(const Style* style,
                                          std::optional<T> Style::*property) const
{
    // Parents are looked up among named styles only. The walk stops after 64 styles so a loop of
    // parents ends; past that point, or when a parent is not found, the default style's value is
    // used.
    for (int depth = 0; style && depth < DeepestParentChain; ++depth) {
        if (style->*property)
            return style->*property;
        style = named(style->parent);
    }
    return m_default.*property;
}

const OdsCellStyles::Style* OdsCellStyles::named(const QString& name) const
{
    const auto found = m_named.constFind(name);
    return found == m_named.constEnd() ? nullptr : &*found;
}

OdsCellStyles::Look OdsCellStyles::look(const QString& styleName,
                                        const OdsNumberStyles& numbers) const
{
    // An automatic style is built on a named one; named styles on named ones.
    const auto automatic = m_automatic.constFind(styleName);
    // An automatic style of that name wins over a named one. A name found in neither gives null,
    // and every property then comes from the default style or from Look's own defaults.
    const Style* const first = automatic == m_automatic.constEnd() ? named(styleName) : &*automatic;
    QString dataStyle;
    const Style* style = first;
    // The data style comes from the first style up the chain with a non-empty one; unlike the
    // other properties, it never falls back to the default style.
    for (int depth = 0; style && depth < DeepestParentChain && dataStyle.isEmpty(); ++depth) {
        dataStyle = style->dataStyle;
        style = named(style->parent);
    }
    Look out;
    // An empty code from the number styles keeps General.
    const QString code = dataStyle.isEmpty() ? QString() : numbers.code(dataStyle);
    if (!code.isEmpty())
        out.numberFormat = code;
    out.fontName = inherited(first, &Style::fontName).value_or(out.fontName);
    out.fontSize = inherited(first, &Style::fontSize).value_or(out.fontSize);
    // Bold, italic and underline are off when no style in the chain, the default included, gives
    // them.
    out.bold = inherited(first, &Style::bold).value_or(false);
    out.italic = inherited(first, &Style::italic).value_or(false);
    out.underline = inherited(first, &Style::underline).value_or(false);
    out.fontColor = inherited(first, &Style::fontColor).value_or(out.fontColor);
    out.horizontalAlignment =
        inherited(first, &Style::horizontalAlignment).value_or(CellFormat::AlignGeneral);
    out.wrapText = inherited(first, &Style::wrapText).value_or(false);
    out.layout = layout(first);
    out.background = inherited(first, &Style::background).value_or(QColor());
    return out;
}

CellFormat::TextLayout OdsCellStyles::layout(const Style* style) const
{
    CellFormat::TextLayout out;
    // Each part of the layout is zero or off when no style in the chain, the default included,
    // gives it.
    out.rotation = inherited(style, &Style::rotation).value_or(0);
    out.stacked = inherited(style, &Style::stacked).value_or(false);
    out.shrinkToFit = inherited(style, &Style::shrinkToFit).value_or(false);
    out.indent = inherited(style, &Style::indent).value_or(0);
    return out;
}

} // namespace wexo::sheet
