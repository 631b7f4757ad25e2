#pragma once

#include <QColor>
#include <QString>
#include <array>

namespace wexo::sheet {

// How a cell looks and whether it is protected. Every cell has one; a new
// cell has the default below.
struct CellFormat
{
    // Pattern styles: 0 none, 1 solid (filled with the foreground colour),
    // 2 and above shaded patterns drawn with both colours (2 = 50 % gray,
    // 3 = 75 % gray, 4 = 25 % gray, further codes as the workbook file gives
    // them).
    enum Pattern { NoPattern = 0, Solid = 1, Gray50 = 2, Gray75 = 3, Gray25 = 4 };

    // Border sides, and the border selector callers pass.
    enum Side { Left = 0, Right = 1, Top = 2, Bottom = 3 };
    enum BorderStyle {
        NoBorder = 0,
        Thin = 1,
        Medium = 2,
        Dashed = 3,
        Dotted = 4,
        Thick = 5,
        Double = 6,
        Hair = 7,
    };
    enum HAlign { AlignGeneral = 0, AlignLeft = 1, AlignCenter = 2, AlignRight = 3 };
    enum VAlign { AlignTop = 0, AlignMiddle = 1, AlignBottom = 2 };

    // How text is set in its cell beyond its alignment: turned by rotation
    // degrees anticlockwise (0 to 359), or stacked letter under letter;
    // drawn smaller so that it fits the cell's width; kept indent points
    // clear of the side it is aligned to.
    struct TextLayout
    {
        int rotation = 0;
        bool stacked = false;
        bool shrinkToFit = false;
        double indent = 0;
        bool operator==(const TextLayout&) const = default;
    };

    struct Border
    {
        int style = NoBorder;
        QColor color = QColor(0, 0, 0);
        bool operator==(const Border&) const = default;
    };

    QString numberFormat = QStringLiteral("General");

    int patternStyle = NoPattern;
    QColor patternForeground = QColor(0, 0, 0);
    QColor patternBackground = QColor(255, 255, 255);

    std::array<Border, 4> borders{};

    QString fontName = QStringLiteral("Arial");
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor fontColor = QColor(0, 0, 0);

    int horizontalAlignment = AlignGeneral;
    int verticalAlignment = AlignBottom;
    bool wrapText = false;
    TextLayout layout;

    // Protection, effective while the sheet is protected: a locked cell
    // cannot be edited, a hidden cell's formula is not shown.
    bool locked = true;
    bool hidden = false;

    bool operator==(const CellFormat&) const = default;
};

} // namespace wexo::sheet
