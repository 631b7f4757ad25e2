#pragma once

#include "OdsNumberStyles.h"
#include "platform/sheet/CellFormat.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <optional>

class QXmlStreamAttributes;

namespace wexo::sheet {

// The cell styles (style:family "table-cell") of an OpenDocument file:
// named styles (office:styles) and automatic ones, each with the data style,
// font weight and alignment it gives or takes from the named style it is
// built on, its background and the font: each property from the first style up the chain
// that gives it, else from the document's default cell style.
class OdsCellStyles
{
public:
    // What a style gives its cells: a number format code, the font,
    // horizontal alignment (a CellFormat::HAlign), whether text wraps, and
    // how it is turned, shrunk or indented. A style that gives no font
    // property leaves the one a new cell has.
    struct Look
    {
        QString numberFormat = QStringLiteral("General");
        QString fontName = CellFormat().fontName;
        double fontSize = CellFormat().fontSize;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        QColor fontColor = CellFormat().fontColor;
        int horizontalAlignment = CellFormat::AlignGeneral;
        bool wrapText = false;
        CellFormat::TextLayout layout;
        // The cell's background colour, none when it is not valid.
        QColor background;
        bool operator==(const Look&) const = default;

        // Gives the format of a cell of the style what the style gives.
        void applyTo(CellFormat& format) const;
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
        std::optional<QString> fontName;
        std::optional<double> fontSize;
        std::optional<bool> bold;
        std::optional<bool> italic;
        std::optional<bool> underline;
        std::optional<QColor> fontColor;
        std::optional<int> horizontalAlignment;
        std::optional<bool> wrapText;
        std::optional<int> rotation;
        std::optional<bool> stacked;
        std::optional<bool> shrinkToFit;
        std::optional<double> indent;
        std::optional<QColor> background; // not valid: transparent
    };

    // What a style's table-cell-properties element gives.
    static void readCellProperties(const QXmlStreamAttributes& attributes, Style& style);
    // What a style's paragraph-properties element gives.
    static void readParagraphProperties(const QXmlStreamAttributes& attributes, Style& style);
    // What a style's text-properties element gives.
    void readTextProperties(const QXmlStreamAttributes& attributes, Style& style) const;
    // A property of a style from the first style up its parent chain that
    // gives it, else from the document's default cell style.
    template <typename T>
    std::optional<T> inherited(const Style* style, std::optional<T> Style::*property) const;
    // The turn, shrinking and indent of a style, each from the first style
    // up its parent chain that gives it.
    CellFormat::TextLayout layout(const Style* style) const;
    const Style* named(const QString& name) const;

    QHash<QString, Style> m_named;
    QHash<QString, Style> m_automatic;
    Style m_default; // style:default-style of the cells
    // The font families of the font declarations, by the name styles use.
    QHash<QString, QString> m_fontFamilies;
};

} // namespace wexo::sheet
