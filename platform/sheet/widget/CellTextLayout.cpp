/*
 * Measures and paints cell text whose layout is stacked or rotated, with helpers that narrow the
 * room by an indent and shrink a font to fit a width. Placement goes through the shared aligned
 * helper: the alignment positions a bounding box inside the room, and the text is then drawn into
 * that box, so turned text is aligned by its turned extent rather than its own length.
 */
#include "CellTextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace wexo::sheet::CellTextLayout {

namespace {

// Where a box of the given size stands in room, as the alignment puts it.
QRectF aligned(const QRectF& room, const QSizeF& size, int horizontal, int vertical)
{
    // Any horizontal value other than right or centre lands on the left edge.
    const qreal x = horizontal == CellFormat::AlignRight    ? room.right() - size.width()
                    : horizontal == CellFormat::AlignCenter ? room.center().x() - size.width() / 2
                                                            : room.left();
    // Any vertical value other than top or middle lands on the bottom edge.
    const qreal y = vertical == CellFormat::AlignTop      ? room.top()
                    : vertical == CellFormat::AlignMiddle ? room.center().y() - size.height() / 2
                                                          : room.bottom() - size.height();
    return QRectF(QPointF(x, y), size);
}

} // namespace

bool isTurned(const CellFormat::TextLayout& layout)
{
    // A rotation of 360 or -360 counts as unturned, since only the remainder by 360 is tested.
    return layout.stacked || layout.rotation % 360 != 0;
}

QRectF indented(const QRectF& room, int horizontal, qreal indent)
{
    // The indent comes off the side the text hugs; centred text keeps the full room.
    if (horizontal == CellFormat::AlignRight)
        return room.adjusted(0, 0, -indent, 0);
    if (horizontal == CellFormat::AlignCenter)
        return room;
    return room.adjusted(indent, 0, 0, 0);
}

QFont shrunkToFit(const QFont& font, const CellFormat& format, double zoom, const QString& text,
                  qreal width, const QPaintDevice& device)
{
    const qreal needed = QFontMetricsF(font, &device).horizontalAdvance(text);
    // Text that fits, measures nothing, or has no width to go into keeps its font.
    if (needed <= width || needed <= 0 || width <= 0)
        return font;
    constexpr double SmallestSize = 0.5;
    // Scales the unzoomed format size by the fit ratio and rounds down to a half point: size 11,
    // width 60, needed 100 gives 6.6, floored to 6.5, then zoomed.
    const double size = std::floor(format.fontSize * width / needed * 2) / 2;
    QFont smaller = font;
    smaller.setPointSizeF(std::max(SmallestSize, size) * zoom);
    return smaller;
}

void paintTurned(QPainter& painter, const QRectF& room, const CellFormat& format, int horizontal,
                 const QString& text)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    const qreal line = metrics.height();
    if (format.layout.stacked) {
        // One letter a line, each centred on the column's axis, as wide as
        // a line is high.
        const QRectF box = aligned(room, QSizeF(line, line * qreal(text.size())), horizontal,
                                   format.verticalAlignment);
        for (qsizetype i = 0; i < text.size(); ++i)
            painter.drawText(QRectF(box.left(), box.top() + line * qreal(i), line, line),
                             Qt::AlignCenter | Qt::TextDontClip, QString(text[i]));
        return;
    }
    // The turned line's bounding box is what the alignment places.
    const qreal length = metrics.horizontalAdvance(text);
    const qreal radians = qDegreesToRadians(qreal(format.layout.rotation));
    // At 90 degrees the box is one line wide and the text's length high.
    const QSizeF size(std::abs(length * std::cos(radians)) + std::abs(line * std::sin(radians)),
                      std::abs(length * std::sin(radians)) + std::abs(line * std::cos(radians)));
    const QRectF box = aligned(room, size, horizontal, format.verticalAlignment);
    painter.save();
    // Turning about the box centre keeps the text centred where the alignment placed it.
    painter.translate(box.center());
    painter.rotate(-format.layout.rotation); // anticlockwise on a y-down device
    painter.drawText(QRectF(-length / 2, -line / 2, length, line),
                     Qt::AlignCenter | Qt::TextDontClip, text);
    // Restoring keeps the translation and rotation from reaching the caller's later painting.
    painter.restore();
}

} // namespace wexo::sheet::CellTextLayout
