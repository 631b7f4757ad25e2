#pragma once

#include "OdsNumberStyles.h"
#include "platform/sheet/CellFormat.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

class QXmlStreamAttributes;

namespace wexo::sheet {

// The cell styles (style:family "table-cell") of an OpenDocument file:
// named styles (office:styles) and automatic ones, each with the data style,
// font weight and alignment it gives or takes from the named style it is
// built on.
class OdsCellStyles
{
public:
    // What a style gives its cells: a number format code, boldness,
    // horizontal alignment (a CellFormat::HAlign) and whether text wraps.
    struct Look
    {
        QString numberFormat = QStringLiteral("General");
        bool bold = false;
        int horizontalAlignment = CellFormat::AlignGeneral;
        bool wrapText = false;
        bool operator==(const Look&) const = default;
    };

    // Adds the cell styles of one XML part (styles.xml or content.xml).
    void read(const QByteArray& xml);
    // The look of the automatic or named style of that name; a style the
    // file lacks gives the plain look.
    Look look(const QString& styleName, const OdsNumberStyles& numbers) const;

private:
    struct Style
    {
        QString parent;
        QString dataStyle;
        std::optional<bool> bold;
        std::optional<int> horizontalAlignment;
        std::optional<bool> wrapText;
    };

    // What a style's table-cell-properties element gives.
    static void readCellProperties(const QXmlStreamAttributes& attributes, Style& style);

    QHash<QString, Style> m_named;
    QHash<QString, Style> m_automatic;
};

} // namespace wexo::sheet
