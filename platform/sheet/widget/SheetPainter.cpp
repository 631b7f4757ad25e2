#include "SheetPainter.h"

#include "CellTextLayout.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/Sheet.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace wexo::sheet {

namespace {

// Device units of a line drawn width points wide, at least one unit so that
// hairlines stay visible on any device.
qreal lineWidth(double points, double unitsPerPoint)
{
    return std::max<qreal>(1.0, points * unitsPerPoint);
}

Qt::BrushStyle patternBrush(int pattern)
{
    switch (pattern) {
    case CellFormat::Gray50:
        return Qt::Dense4Pattern;
    case CellFormat::Gray75:
        return Qt::Dense3Pattern;
    case CellFormat::Gray25:
        return Qt::Dense5Pattern;
    default:
        return Qt::Dense6Pattern;
    }
}

// Text keeps this clear of the cell's edges (in points), so that a border (a
// double rule under a total, say) never runs through it; as much as the
// reference spreadsheet keeps, so that a figure shows where it shows one
// rather than "#" signs.
constexpr double TextPadding = 1;

QFont cellFont(const CellFormat& format, double zoom)
{
    QFont font(format.fontName);
    font.setPointSizeF(std::max(1.0, format.fontSize * zoom));
    font.setBold(format.bold);
    font.setItalic(format.italic);
    font.setUnderline(format.underline);
    return font;
}

// The room a text taller than rect takes, grown away from the edge the flags
// align it to (past the top for text aligned to the bottom), so that its
// lines stand as they would in a row tall enough to hold them. A single
// line is as tall as its font, however long it is: only wrapped text is
// laid out to be measured.
QRectF grownToHold(const QRectF& rect, int flags, const QString& text, const QFontMetricsF& metrics)
{
    const qreal height = flags & Qt::TextWordWrap ? metrics.boundingRect(rect, flags, text).height()
                                                  : metrics.height();
    const qreal more = height - rect.height();
    if (more <= 0)
        return rect;
    if (flags & Qt::AlignTop)
        return rect.adjusted(0, 0, 0, more);
    if (flags & Qt::AlignVCenter)
        return rect.adjusted(0, -more / 2, 0, more / 2);
    return rect.adjusted(0, -more, 0, 0);
}

// Draws a line of text as drawText() places it in rect, but only the
// characters that show within clip (where a filled neighbour cuts the text
// off): a PDF's text then holds what its page shows, and a search finds no
// word a reader cannot see. A character counts as shown when its middle is,
// as PDF readers take a character's text from a page.
void drawShownPart(QPainter& painter, const QRectF& rect, int flags, const QString& text,
                   const QRectF& clip)
{
    QTextLayout layout(text, painter.font(), painter.device());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(int(text.size()));
    layout.endLayout();
    const qreal width = line.naturalTextWidth();
    const qreal start = flags & Qt::AlignRight     ? rect.right() - width
                        : flags & Qt::AlignHCenter ? rect.center().x() - width / 2
                                                   : rect.left();
    if (start >= clip.left() && start + width <= clip.right()) {
        painter.drawText(rect, flags, text);
        return;
    }
    // The characters are placed one by one only about the clip: placing one
    // costs a walk along the line to it, and a text as long as a cell holds
    // (32,767 characters) placed whole would cost the square of its length.
    // Left to right, the characters past the clip's edges cannot show.
    int first = 0;
    int end = int(text.size());
    if (!text.isRightToLeft()) {
        first = layout.previousCursorPosition(line.xToCursor(clip.left() - start));
        end = layout.nextCursorPosition(line.xToCursor(clip.right() - start));
    }
    int from = -1;
    int to = -1;
    for (int at = first; at < end;) {
        const int next = layout.nextCursorPosition(at);
        const qreal middle = start + (line.cursorToX(at) + line.cursorToX(next)) / 2;
        if (middle >= clip.left() && middle <= clip.right()) {
            from = from < 0 ? at : from;
            to = next;
        }
        at = next;
    }
    if (from < 0)
        return;
    const qreal left = start + line.cursorToX(from);
    painter.drawText(QRectF(left, rect.top(), start + width - left, rect.height()),
                     (flags & Qt::AlignVertical_Mask) | Qt::AlignLeft | Qt::TextDontClip,
                     text.mid(from, to - from));
}

// The horizontal alignment a cell shows with: "general" puts numbers right,
// truth and error values in the middle and text left.
int shownAlignment(const CellFormat& format, const CellValue& value)
{
    if (format.horizontalAlignment != CellFormat::AlignGeneral) {
        return format.horizontalAlignment;
    }
    // Truth values and errors stand at the right, as figures do.
    return value.isText() || value.isEmpty() ? CellFormat::AlignLeft : CellFormat::AlignRight;
}

Qt::Alignment qtAlignment(int horizontal, int vertical)
{
    Qt::Alignment flags = horizontal == CellFormat::AlignRight    ? Qt::AlignRight
                          : horizontal == CellFormat::AlignCenter ? Qt::AlignHCenter
                                                                  : Qt::AlignLeft;
    flags |= vertical == CellFormat::AlignTop      ? Qt::AlignTop
             : vertical == CellFormat::AlignMiddle ? Qt::AlignVCenter
                                                   : Qt::AlignBottom;
    return flags;
}

// What a figure too wide for its cell shows in the given width. A number
// is never cut: under the General format it shows as many digits as fit, as
// the reference spreadsheet counts them (by the widest digit, a point, a
// minus or an exponent's letter giving back what it is narrower), else
// "###".
QString fittedFigure(const QFontMetricsF& metrics, const CellFormat& format, double value,
                     qreal width)
{
    const QString hashes = QStringLiteral("###");
    if (!NumberFormat(format.numberFormat).isGeneral())
        return hashes;
    qreal digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    if (digit <= 0)
        return hashes;
    QString text = NumberFormat::formatGeneral(value, int(width / digit));
    qreal room = width;
    if (text == QLatin1String("0") && value != 0)
        room += digit - metrics.horizontalAdvance(QLatin1Char('.'));
    for (const QChar c : text) {
        if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('E'))
            room += digit - metrics.horizontalAdvance(c);
    }
    if (room != width)
        text = NumberFormat::formatGeneral(value, int(room / digit));
    return metrics.horizontalAdvance(text) > room ? hashes : text;
}

} // namespace

SheetPainter::SheetPainter(const Sheet& sheet, double zoom, double unitsPerPoint,
                           std::optional<QColor> gridColor)
    : m_sheet(sheet), m_zoom(zoom), m_unitsPerPoint(unitsPerPoint), m_gridColor(gridColor)
{}

void SheetPainter::paint(QPainter& painter, const QList<PaintBand>& rows,
                         const QList<PaintBand>& cols) const
{
    if (rows.isEmpty() || cols.isEmpty()) {
        return;
    }
    const QRectF area(cols.first().start, rows.first().start,
                      cols.last().start + cols.last().extent - cols.first().start,
                      rows.last().start + rows.last().extent - rows.first().start);
    painter.save();
    painter.fillRect(area, m_sheet.backgroundColor());
    if (m_gridColor) {
        QList<QRectF> runs;
        for (const PaintBand& row : rows)
            paintRowText(painter, row, rows, cols, &runs);
        paintGrid(painter, rows, cols, runs);
    }
    for (const PaintBand& row : rows) {
        for (const PaintBand& col : cols) {
            if (!m_sheet.mergeAt(row.index, col.index)) {
                paintFill(painter, {row.index, col.index,
                                    QRectF(col.start, row.start, col.extent, row.extent)});
            }
        }
    }
    // A merged area is one cell: no grid inside it, the fill of its first cell.
    for (const CellRange& merged : m_sheet.merges()) {
        const QRectF rect = mergedRect(merged, rows, cols);
        if (!rect.isEmpty()) {
            painter.fillRect(rect.adjusted(0, 0, -1, -1), m_sheet.backgroundColor());
            paintFill(painter, {merged.r1, merged.c1, rect});
        }
    }
    for (const PaintBand& row : rows) {
        paintRowText(painter, row, rows, cols);
    }
    // A merged area shows its outline only, whatever its cells give inside.
    for (const PaintBand& row : rows) {
        for (const PaintBand& col : cols) {
            if (!m_sheet.mergeAt(row.index, col.index))
                paintBorders(painter, QRectF(col.start, row.start, col.extent, row.extent),
                             m_sheet.format(row.index, col.index).borders);
        }
    }
    // A merged area a page break (or the screen's edge) cuts shows its part:
    // no outline along the cut.
    for (const CellRange& merged : m_sheet.merges()) {
        const QRectF part = mergedRect(merged, rows, cols);
        if (part.isEmpty())
            continue;
        painter.save();
        painter.setClipRect(mergedClip(merged, rows, cols), Qt::IntersectClip);
        paintBorders(painter, wholeMergedRect(merged, rows, cols), mergedBorders(merged));
        painter.restore();
    }
    painter.restore();
}

void SheetPainter::paintFill(QPainter& painter, const Place& place) const
{
    const CellFormat format = m_sheet.format(place.row, place.col);
    if (format.patternStyle == CellFormat::NoPattern) {
        return;
    }
    if (format.patternStyle == CellFormat::Solid) {
        painter.fillRect(place.rect, format.patternForeground);
        return;
    }
    painter.fillRect(place.rect, format.patternBackground);
    painter.fillRect(place.rect,
                     QBrush(format.patternForeground, patternBrush(format.patternStyle)));
}

void SheetPainter::paintGrid(QPainter& painter, const QList<PaintBand>& rows,
                             const QList<PaintBand>& cols, const QList<QRectF>& runs) const
{
    QPen pen(*m_gridColor);
    pen.setCosmetic(true);
    painter.setPen(pen);
    const qreal left = cols.first().start;
    const qreal right = cols.last().start + cols.last().extent;
    const qreal top = rows.first().start;
    const qreal bottom = rows.last().start + rows.last().extent;
    // The first row's and column's leading edges too: the grid is closed
    // all round, as the reference spreadsheet prints it.
    painter.drawLine(QPointF(left, top + 0.5), QPointF(right, top + 0.5));
    painter.drawLine(QPointF(left + 0.5, top), QPointF(left + 0.5, bottom));
    for (const PaintBand& row : rows) {
        const qreal y = row.start + row.extent - 0.5;
        painter.drawLine(QPointF(left, y), QPointF(right, y));
    }
    // A column's line stays out of the rows where a text runs on across it.
    for (const PaintBand& col : cols) {
        const qreal edge = col.start + col.extent;
        const auto crossed = [&](const PaintBand& row) {
            return std::any_of(runs.begin(), runs.end(), [&](const QRectF& run) {
                return run.left() < edge - 1 && edge + 1 < run.right() &&
                       run.top() <= row.start + 1 && row.start + row.extent <= run.bottom() + 1;
            });
        };
        bool drawing = false;
        qreal from = top;
        for (const PaintBand& row : rows) {
            if (crossed(row)) {
                if (drawing)
                    painter.drawLine(QPointF(edge - 0.5, from), QPointF(edge - 0.5, row.start));
                drawing = false;
            } else if (!drawing) {
                drawing = true;
                from = row.start;
            }
        }
        if (drawing)
            painter.drawLine(QPointF(edge - 0.5, from), QPointF(edge - 0.5, bottom));
    }
}

bool SheetPainter::isBlank(int row, int col) const
{
    // Text never runs on into a merged area.
    const Cell* cell = m_sheet.cell(row, col);
    return (cell == nullptr || cell->isBlank()) && !m_sheet.mergeAt(row, col);
}

QRectF SheetPainter::mergedRect(const CellRange& merged, const QList<PaintBand>& rows,
                                const QList<PaintBand>& cols)
{
    const auto span = [](const QList<PaintBand>& bands, int first, int last) {
        qreal from = -1;
        qreal to = -1;
        for (const PaintBand& band : bands) {
            if (band.index < first || band.index > last) {
                continue;
            }
            if (from < 0) {
                from = band.start;
            }
            to = band.start + band.extent;
        }
        return std::pair(from, to);
    };
    const auto [top, bottom] = span(rows, merged.r1, merged.r2);
    const auto [left, right] = span(cols, merged.c1, merged.c2);
    if (top < 0 || left < 0) {
        return QRectF();
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF SheetPainter::wholeMergedRect(const CellRange& merged, const QList<PaintBand>& rows,
                                     const QList<PaintBand>& cols) const
{
    // The extent, in device units, of the area's shown rows (columns) in
    // [first, last] that the bands leave out.
    const auto leftOut = [&](const QList<PaintBand>& bands, bool isRow, int first, int last) {
        qreal extent = 0;
        for (int i = first; i <= last; ++i) {
            const bool onDevice = std::any_of(
                bands.begin(), bands.end(), [i](const PaintBand& band) { return band.index == i; });
            if (onDevice)
                continue;
            if (isRow && !m_sheet.isRowHidden(i))
                extent += m_sheet.rowHeight(i) * m_unitsPerPoint;
            if (!isRow && !m_sheet.isColHidden(i))
                extent += m_sheet.colWidth(i) * m_unitsPerPoint;
        }
        return extent;
    };
    const auto firstAndLast = [](const QList<PaintBand>& bands, int first, int last) {
        std::pair shown(last + 1, first - 1);
        for (const PaintBand& band : bands) {
            if (band.index >= first && band.index <= last) {
                shown.first = std::min(shown.first, band.index);
                shown.second = std::max(shown.second, band.index);
            }
        }
        return shown;
    };
    QRectF rect = mergedRect(merged, rows, cols);
    if (rect.isEmpty())
        return rect;
    const auto [top, bottom] = firstAndLast(rows, merged.r1, merged.r2);
    const auto [left, right] = firstAndLast(cols, merged.c1, merged.c2);
    return rect.adjusted(
        -leftOut(cols, false, merged.c1, left - 1), -leftOut(rows, true, merged.r1, top - 1),
        leftOut(cols, false, right + 1, merged.c2), leftOut(rows, true, bottom + 1, merged.r2));
}

QRectF SheetPainter::mergedClip(const CellRange& merged, const QList<PaintBand>& rows,
                                const QList<PaintBand>& cols) const
{
    const QRectF part = mergedRect(merged, rows, cols);
    const QRectF whole = wholeMergedRect(merged, rows, cols);
    // As far as the widest border reaches past an edge of the area.
    const qreal reach = lineWidth(2.25, m_unitsPerPoint);
    return part.adjusted(
        part.left() > whole.left() ? 0 : -reach, part.top() > whole.top() ? 0 : -reach,
        part.right() < whole.right() ? 0 : reach, part.bottom() < whole.bottom() ? 0 : reach);
}

void SheetPainter::paintRowText(QPainter& painter, const PaintBand& row,
                                const QList<PaintBand>& rows, const QList<PaintBand>& cols,
                                QList<QRectF>* runs) const
{
    const qreal padding = TextPadding * m_unitsPerPoint;
    const qreal lead = 1 * m_unitsPerPoint;
    for (qsizetype i = 0; i < cols.size(); ++i) {
        const PaintBand& col = cols[i];
        const auto merged = m_sheet.mergeAt(row.index, col.index);
        // An area's text stands where it stands in the whole area, on
        // whatever part of it the bands show; the part's first cell paints it.
        const QRectF part = merged ? mergedRect(*merged, rows, cols) : QRectF();
        if (merged && part.topLeft() != QPointF(col.start, row.start)) {
            continue;
        }
        if (isBlank(row.index, col.index)) {
            continue;
        }
        const int r = merged ? merged->r1 : row.index;
        const int c = merged ? merged->c1 : col.index;
        QString text = m_sheet.shownText(r, c);
        if (text.isEmpty()) {
            continue;
        }
        const CellFormat format = m_sheet.format(r, c);
        const CellValue value = m_sheet.value(r, c);
        const int horizontal = shownAlignment(format, value);
        QRectF cellRect(col.start, row.start, col.extent, row.extent);
        if (merged) {
            cellRect = wholeMergedRect(*merged, rows, cols);
        }
        const qreal indent = format.layout.indent * m_unitsPerPoint;
        QRectF textRect = CellTextLayout::indented(
            cellRect.adjusted(padding, lead, -padding, -lead), horizontal, indent);
        const QFont font = textFont(format, text, textRect.width(), *painter.device());
        const QFontMetricsF metrics(font, painter.device());
        int flags = qtAlignment(horizontal, format.verticalAlignment);
        const bool turned = CellTextLayout::isTurned(format.layout);

        // A text of lines of its own keeps to its column, as a wrapped one does.
        const bool severalLines = text.contains(QLatin1Char('\n'));
        if (!turned && format.wrapText && !value.isNumber()) {
            flags |= Qt::TextWordWrap; // a figure never breaks over lines
        } else if (!turned && !severalLines && metrics.horizontalAdvance(text) > textRect.width()) {
            if (value.isNumber()) {
                text = fittedFigure(metrics, format, value.toNumber(), textRect.width());
            } else if (!merged && horizontal == CellFormat::AlignCenter) {
                // Centred text spreads as far to each side, into the empty
                // neighbours there.
                const qreal spill =
                    (metrics.horizontalAdvance(text) + 2 * padding - cellRect.width()) / 2;
                const QRectF own = cellRect;
                for (qsizetype j = i + 1;
                     j < cols.size() && cellRect.right() < own.right() + spill &&
                     isBlank(row.index, cols[j].index);
                     ++j) {
                    cellRect.setRight(cols[j].start + cols[j].extent);
                }
                for (qsizetype j = i - 1; j >= 0 && cellRect.left() > own.left() - spill &&
                                          isBlank(row.index, cols[j].index);
                     --j) {
                    cellRect.setLeft(cols[j].start);
                }
                textRect = own.adjusted(padding - spill, lead, spill - padding, -lead);
            } else if (!merged) {
                // Text runs on into empty neighbours on the side it grows to.
                const qreal needed = metrics.horizontalAdvance(text) + 2 * padding + indent;
                const bool growRight = horizontal != CellFormat::AlignRight;
                for (qsizetype j = i + 1;
                     growRight && j < cols.size() && cellRect.width() < needed &&
                     isBlank(row.index, cols[j].index);
                     ++j) {
                    cellRect.setRight(cols[j].start + cols[j].extent);
                }
                for (qsizetype j = i - 1; !growRight && j >= 0 && cellRect.width() < needed &&
                                          isBlank(row.index, cols[j].index);
                     --j) {
                    cellRect.setLeft(cols[j].start);
                }
                textRect = CellTextLayout::indented(
                    cellRect.adjusted(padding, lead, -padding, -lead), horizontal, indent);
            }
        }
        if (runs) {
            if (!merged && cellRect.width() > col.extent)
                runs->append(cellRect);
            continue;
        }
        painter.save();
        // A text taller than its row of automatic height (wrapped over more
        // lines than the row holds, or in a larger font) shows whole, past
        // the row's edge, as in the reference spreadsheet. A text of lines of
        // its own (a contact pasted with its line breaks) stays within its
        // cell, however many they are: it never covers the rows around it.
        QRectF clip = merged ? part : cellRect;
        if (!merged && !turned && !severalLines && m_sheet.fittedRows().count(row.index)) {
            const qreal reach = painter.device()->height();
            clip.adjust(0, -reach, 0, reach);
            textRect = grownToHold(textRect, flags, text, metrics);
        }
        painter.setClipRect(clip);
        painter.setFont(font);
        painter.setPen(m_sheet.shownColor(r, c));
        if (turned)
            CellTextLayout::paintTurned(painter, textRect, format, horizontal, text);
        else if (!paintSpread(painter, textRect, flags, format.numberFormat, value)) {
            if (flags & Qt::TextWordWrap || text.contains(QLatin1Char('\n')))
                painter.drawText(textRect, flags, text);
            else
                drawShownPart(painter, textRect, flags, text, clip);
        }
        painter.restore();
    }
}

QFont SheetPainter::textFont(const CellFormat& format, const QString& text, qreal width,
                             const QPaintDevice& device) const
{
    const QFont font = cellFont(format, m_zoom);
    if (!format.layout.shrinkToFit)
        return font;
    return CellTextLayout::shrunkToFit(font, format, m_zoom, text, width, device);
}

bool SheetPainter::paintSpread(QPainter& painter, const QRectF& rect, int flags,
                               const QString& code, const CellValue& value) const
{
    if (!code.contains(QLatin1Char('*')) || (!value.isNumber() && !value.isText()))
        return false;
    const NumberFormat format(code);
    const NumberFormat::Spread spread = value.isNumber() ? format.spreadNumber(value.toNumber())
                                                         : format.spreadText(value.textValue());
    if (spread.fillAt < 0)
        return false;
    const QFontMetricsF metrics(painter.font(), painter.device());
    const int placed = (flags & Qt::AlignVertical_Mask) | Qt::AlignLeft | Qt::TextDontClip;
    // Lays out text[from, to) from x, each width directive's blank as wide as
    // its character, drawing it when asked; gives the width it takes.
    const auto run = [&](qsizetype from, qsizetype to, qreal x, bool draw) {
        const qreal start = x;
        qsizetype at = from;
        const auto text = [&](qsizetype end) {
            const QString part = spread.text.mid(at, end - at);
            if (draw && !part.isEmpty())
                painter.drawText(QRectF(x, rect.top(), rect.width(), rect.height()), placed, part);
            x += metrics.horizontalAdvance(part);
        };
        for (const auto& [blank, character] : spread.widths) {
            if (blank < from || blank >= to)
                continue;
            text(blank);
            x += metrics.horizontalAdvance(character);
            at = blank + 1;
        }
        text(to);
        return x - start;
    };
    const qsizetype end = spread.text.size();
    const qreal before = run(0, spread.fillAt, 0, false);
    const qreal after = run(spread.fillAt, end, 0, false);
    const qreal gap = rect.width() - before - after;
    if (gap < 0)
        return false;
    run(0, spread.fillAt, rect.left(), true);
    run(spread.fillAt, end, rect.right() - after, true);
    // A blank fill leaves the gap as it is; another character fills it
    // with as many of itself as fit whole.
    const qreal fillWidth = metrics.horizontalAdvance(spread.fill);
    if (!spread.fill.isSpace() && fillWidth > 0)
        painter.drawText(QRectF(rect.left() + before, rect.top(), gap, rect.height()), placed,
                         QString(qsizetype(gap / fillWidth), spread.fill));
    return true;
}

int SheetPainter::textRunsTo(const QPaintDevice& device, int row, int col) const
{
    const CellFormat format = m_sheet.format(row, col);
    const CellValue value = m_sheet.value(row, col);
    if (isBlank(row, col) || m_sheet.mergeAt(row, col) || format.wrapText || value.isNumber() ||
        shownAlignment(format, value) == CellFormat::AlignRight ||
        CellTextLayout::isTurned(format.layout) || format.layout.shrinkToFit)
        return col;
    const QString text = m_sheet.shownText(row, col);
    if (text.contains(QLatin1Char('\n')))
        return col; // lines of their own keep to their cell
    const QFontMetricsF metrics(cellFont(format, m_zoom), &device);
    const qreal padding = TextPadding * m_unitsPerPoint;
    const qreal needed =
        metrics.horizontalAdvance(text) + 2 * padding + format.layout.indent * m_unitsPerPoint;
    const auto extent = [&](int c) {
        return m_sheet.isColHidden(c) ? 0 : m_sheet.colWidth(c) * m_unitsPerPoint;
    };
    qreal width = extent(col);
    int last = col;
    while (width < needed && last < MaxCol && isBlank(row, last + 1))
        width += extent(++last);
    return last;
}

std::array<CellFormat::Border, 4> SheetPainter::mergedBorders(const CellRange& merged) const
{
    std::array<CellFormat::Border, 4> borders = m_sheet.format(merged.r1, merged.c1).borders;
    const auto fromEdge = [&](int side, int row, int col) {
        if (borders[size_t(side)].style == CellFormat::NoBorder)
            borders[size_t(side)] = m_sheet.format(row, col).borders[size_t(side)];
    };
    fromEdge(CellFormat::Right, merged.r1, merged.c2);
    fromEdge(CellFormat::Bottom, merged.r2, merged.c1);
    return borders;
}

void SheetPainter::paintBorders(QPainter& painter, const QRectF& r,
                                const std::array<CellFormat::Border, 4>& borders) const
{
    for (int side = CellFormat::Left; side <= CellFormat::Bottom; ++side) {
        const CellFormat::Border& border = borders[size_t(side)];
        if (border.style == CellFormat::NoBorder) {
            continue;
        }
        double points = 0.75;
        Qt::PenStyle style = Qt::SolidLine;
        switch (border.style) {
        case CellFormat::Medium:
            points = 1.5;
            break;
        case CellFormat::Thick:
        case CellFormat::Double:
            points = 2.25;
            break;
        case CellFormat::Hair:
            points = 0.5;
            break;
        case CellFormat::Dashed:
            style = Qt::DashLine;
            break;
        case CellFormat::Dotted:
            style = Qt::DotLine;
            break;
        default:
            break;
        }
        const qreal width = lineWidth(points, m_unitsPerPoint);
        QPen pen(border.color, width, style, Qt::FlatCap);
        // Centred on the cell's edge, so that the same border given by both
        // neighbours is drawn as one line.
        QLineF line;
        switch (side) {
        case CellFormat::Left:
            line = QLineF(r.topLeft(), r.bottomLeft());
            break;
        case CellFormat::Right:
            line = QLineF(r.topRight(), r.bottomRight());
            break;
        case CellFormat::Top:
            line = QLineF(r.topLeft(), r.topRight());
            break;
        default:
            line = QLineF(r.bottomLeft(), r.bottomRight());
            break;
        }
        if (border.style == CellFormat::Double) {
            // Two thin lines with a gap between them, within the thick width.
            const qreal thin = width / 3;
            pen.setWidthF(thin);
            painter.setPen(pen);
            const QPointF shift = (side == CellFormat::Left || side == CellFormat::Right)
                                      ? QPointF(thin, 0)
                                      : QPointF(0, thin);
            painter.drawLine(line.translated(-shift));
            painter.drawLine(line.translated(shift));
            continue;
        }
        painter.setPen(pen);
        painter.drawLine(line);
    }
}

void SheetPainter::paintButton(QPainter& painter, const QRectF& rect,
                               const SheetObject& object) const
{
    painter.save();
    painter.setPen(QPen(Qt::black, lineWidth(0.75, m_unitsPerPoint)));
    painter.setBrush(QColor(225, 225, 225));
    painter.drawRect(rect);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9 * m_zoom);
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter, object.caption);
    painter.restore();
}

} // namespace wexo::sheet
