#include "OdsCellStyles.h"

#include "PageSetupScan.h"

#include <QXmlStreamReader>
#include <cmath>

namespace wexo::sheet {

namespace {

// A parent chain longer than this loops back on itself.
constexpr int DeepestParentChain = 64;

// fo:font-weight: "bold", "normal" or a weight from 100 to 900.
bool isBold(QStringView weight)
{
    if (weight == QLatin1String("bold"))
        return true;
    bool number = false;
    const int value = weight.toInt(&number);
    return number && value >= 600;
}

// fo:text-align of a cell style's paragraph: "start" and "end" as the
// sheet's left-to-right writing lays them out.
int horizontalAlignment(QStringView align)
{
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
    bool number = false;
    const double degrees = angle.toDouble(&number);
    if (!number || !std::isfinite(degrees))
        return std::nullopt;
    const int turn = int(std::lround(std::fmod(degrees, 360.0)));
    return (turn + 360) % 360;
}

} // namespace

void OdsCellStyles::readCellProperties(const QXmlStreamAttributes& attributes, Style& style)
{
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
}

void OdsCellStyles::readParagraphProperties(const QXmlStreamAttributes& attributes, Style& style)
{
    if (attributes.hasAttribute(QLatin1String("fo:text-align")) && !style.horizontalAlignment)
        style.horizontalAlignment =
            horizontalAlignment(attributes.value(QLatin1String("fo:text-align")));
    if (attributes.hasAttribute(QLatin1String("fo:margin-left")))
        style.indent = PageSetupScan::odsLength(attributes.value(QLatin1String("fo:margin-left")));
}

void OdsCellStyles::read(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    bool inAutomatic = false;
    Style* current = nullptr;
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView name = reader.qualifiedName();
        if (name == QLatin1String("office:automatic-styles"))
            inAutomatic = reader.isStartElement();
        if (reader.isEndElement() && name == QLatin1String("style:style"))
            current = nullptr;
        if (!reader.isStartElement())
            continue;
        const auto attributes = reader.attributes();
        if (name == QLatin1String("style:style")) {
            current = nullptr;
            if (attributes.value(QLatin1String("style:family")) != QLatin1String("table-cell"))
                continue;
            const QString styleName = attributes.value(QLatin1String("style:name")).toString();
            current = &(inAutomatic ? m_automatic : m_named)[styleName];
            current->parent = attributes.value(QLatin1String("style:parent-style-name")).toString();
            current->dataStyle =
                attributes.value(QLatin1String("style:data-style-name")).toString();
        } else if (current && name == QLatin1String("style:text-properties") &&
                   attributes.hasAttribute(QLatin1String("fo:font-weight"))) {
            current->bold = isBold(attributes.value(QLatin1String("fo:font-weight")));
        } else if (current && name == QLatin1String("style:table-cell-properties")) {
            readCellProperties(attributes, *current);
        } else if (current && name == QLatin1String("style:paragraph-properties")) {
            readParagraphProperties(attributes, *current);
        }
    }
}

OdsCellStyles::Look OdsCellStyles::look(const QString& styleName,
                                        const OdsNumberStyles& numbers) const
{
    // An automatic style is built on a named one; named styles on named ones.
    const auto automatic = m_automatic.constFind(styleName);
    const Style* const first = automatic == m_automatic.constEnd() ? named(styleName) : &*automatic;
    const Style* style = first;
    QString dataStyle;
    std::optional<bool> bold;
    std::optional<int> horizontal;
    std::optional<bool> wrap;
    for (int depth = 0; style && depth < DeepestParentChain; ++depth) {
        if (dataStyle.isEmpty())
            dataStyle = style->dataStyle;
        if (!bold)
            bold = style->bold;
        if (!horizontal)
            horizontal = style->horizontalAlignment;
        if (!wrap)
            wrap = style->wrapText;
        style = named(style->parent);
    }
    Look out;
    const QString code = dataStyle.isEmpty() ? QString() : numbers.code(dataStyle);
    if (!code.isEmpty())
        out.numberFormat = code;
    out.bold = bold.value_or(false);
    out.horizontalAlignment = horizontal.value_or(CellFormat::AlignGeneral);
    out.wrapText = wrap.value_or(false);
    out.layout = layout(first);
    return out;
}

const OdsCellStyles::Style* OdsCellStyles::named(const QString& name) const
{
    const auto found = m_named.constFind(name);
    return found == m_named.constEnd() ? nullptr : &*found;
}

CellFormat::TextLayout OdsCellStyles::layout(const Style* style) const
{
    std::optional<int> rotation;
    std::optional<bool> stacked;
    std::optional<bool> shrink;
    std::optional<double> indent;
    for (int depth = 0; style && depth < DeepestParentChain; ++depth) {
        rotation = rotation ? rotation : style->rotation;
        stacked = stacked ? stacked : style->stacked;
        shrink = shrink ? shrink : style->shrinkToFit;
        indent = indent ? indent : style->indent;
        style = named(style->parent);
    }
    CellFormat::TextLayout out;
    out.rotation = rotation.value_or(0);
    out.stacked = stacked.value_or(false);
    out.shrinkToFit = shrink.value_or(false);
    out.indent = indent.value_or(0);
    return out;
}

} // namespace wexo::sheet
