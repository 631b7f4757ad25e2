#include "OdsCellStyles.h"

#include <QXmlStreamReader>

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

} // namespace

void OdsCellStyles::readCellProperties(const QXmlStreamAttributes& attributes, Style& style)
{
    if (attributes.value(QLatin1String("style:text-align-source")) == QLatin1String("value-type"))
        style.horizontalAlignment = CellFormat::AlignGeneral; // by the value's type
    if (attributes.hasAttribute(QLatin1String("fo:wrap-option")))
        style.wrapText = attributes.value(QLatin1String("fo:wrap-option")) == QLatin1String("wrap");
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
        } else if (current && name == QLatin1String("style:paragraph-properties") &&
                   attributes.hasAttribute(QLatin1String("fo:text-align")) &&
                   !current->horizontalAlignment) {
            current->horizontalAlignment =
                horizontalAlignment(attributes.value(QLatin1String("fo:text-align")));
        }
    }
}

OdsCellStyles::Look OdsCellStyles::look(const QString& styleName,
                                        const OdsNumberStyles& numbers) const
{
    // An automatic style is built on a named one; named styles on named ones.
    const auto named = [this](const QString& name) {
        const auto found = m_named.constFind(name);
        return found == m_named.constEnd() ? nullptr : &*found;
    };
    const auto automatic = m_automatic.constFind(styleName);
    const Style* style = automatic == m_automatic.constEnd() ? named(styleName) : &*automatic;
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
    return out;
}

} // namespace wexo::sheet
