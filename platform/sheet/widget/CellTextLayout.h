#pragma once

#include "platform/sheet/CellFormat.h"

#include <QFont>
#include <QRectF>
#include <QString>

class QPaintDevice;
class QPainter;

namespace wexo::sheet {

// How a cell's text is set when its format turns, stacks, shrinks or
// indents it, as the reference spreadsheet shows and prints such cells.
// Alignments are the shown ones (CellFormat::HAlign without "general",
// CellFormat::VAlign); rectangles are the room inside the cell's padding,
// in device units.
namespace CellTextLayout {

// Whether the text is turned or stacked rather than set along its line.
bool isTurned(const CellFormat::TextLayout& layout);

// The room the text takes, kept indent units clear of the side it is
// aligned to (left or right; centred text takes no indent).
QRectF indented(const QRectF& room, int horizontal, qreal indent);

// The font the text is drawn in so that it fits width: smaller, in half
// points of the format's size, when it is wider; the font itself otherwise.
QFont shrunkToFit(const QFont& font, const CellFormat& format, double zoom, const QString& text,
                  qreal width, const QPaintDevice& device);

// Draws the text turned by the format's angle, or stacked letter under
// letter, with what it takes up aligned in room as the cell's alignment
// says. The painter's font, pen and clip are the caller's.
void paintTurned(QPainter& painter, const QRectF& room, const CellFormat& format, int horizontal,
                 const QString& text);

} // namespace CellTextLayout

} // namespace wexo::sheet
