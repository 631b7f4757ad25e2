#include "RowHeightFit.h"

#include "platform/sheet/Sheet.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace wexo::sheet {

namespace {

// The reference spreadsheet's measures, as the heights it gives rows show:
// it lays text out at 96 pixels an inch, each line as many whole pixels
// high as its font's ascent and descent round to, and turns a wrapped
// text's pixels (two more for the cell) into twips at this rate; a line
// that does not wrap takes its font's line spacing and this much more.
constexpr double PixelsPerPoint = 96.0 / 72.0;
constexpr double TwipsPerPixel = 14.926;
constexpr double SingleLineScale = 1.0218;
constexpr double SingleLineExtra = 0.9; // points
// The height of a row of 10-point text there, below which no row falls.
constexpr double LowestHeight = 12.8;
constexpr double LowestHeightFontSize = 10;
// The cell's own margin on either side of its text, in points.
constexpr double TextMargin = 1;

QFont pixelFont(const CellFormat& format, int pixels)
{
    QFont font(format.fontName);
    font.setPixelSize(std::max(1, pixels));
    font.setBold(format.bold);
    font.setItalic(format.italic);
    return font;
}

// The lines a text takes set to wrap within width pixels.
int wrappedLines(const QString& text, const QFont& font, double width)
{
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(lines, 1);
}

// The height in points the cell's text needs; none for a cell that shows
// nothing or lies in a merged area.
std::optional<double> neededHeight(const Sheet& sheet, int row, int col)
{
    const Cell* cell = sheet.cell(row, col);
    if (cell == nullptr || cell->isBlank() || sheet.mergeAt(row, col))
        return std::nullopt;
    // One line of text no larger than the lowest row's never raises it:
    // most cells are passed without being laid out.
    const CellFormat format = sheet.format(row, col);
    if (!format.wrapText && format.fontSize <= LowestHeightFontSize)
        return std::nullopt;
    const QString text = sheet.shownText(row, col);
    if (text.isEmpty())
        return std::nullopt;
    // The font's own measures, unrounded: taken at a size where whole
    // pixels round nothing away.
    constexpr int Large = 1000;
    const QFontMetricsF large(pixelFont(format, Large));
    if (!format.wrapText || sheet.value(row, col).isNumber())
        return format.fontSize * large.lineSpacing() / Large * SingleLineScale + SingleLineExtra;
    const int size = int(std::lround(format.fontSize * PixelsPerPoint));
    const double width = (sheet.colWidth(col) - 2 * TextMargin) * PixelsPerPoint;
    const double line =
        std::round(size * large.ascent() / Large) + std::round(size * large.descent() / Large);
    const double pixels = wrappedLines(text, pixelFont(format, size), width) * line + 2;
    return std::floor(pixels * TwipsPerPixel) / 20;
}

} // namespace

void RowHeightFit::fit(Sheet& sheet)
{
    const int lastCol = sheet.lastCol();
    for (const int row : sheet.fittedRows()) {
        std::optional<double> height;
        for (int col = 1; col <= lastCol; ++col) {
            const auto needed = neededHeight(sheet, row, col);
            if (needed)
                height = std::max(height.value_or(LowestHeight), *needed);
        }
        if (height)
            sheet.setRowHeight(row, std::round(*height * 20) / 20);
    }
}

} // namespace wexo::sheet
