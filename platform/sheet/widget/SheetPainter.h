#pragma once

#include "platform/sheet/CellFormat.h"
#include "platform/sheet/CellValue.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <array>
#include <optional>

class QPaintDevice;
class QPainter;

namespace wexo::sheet {

class Sheet;
struct CellRange;
struct SheetObject;

// One shown row or column as it lies on the paint device.
struct PaintBand
{
    int index = 0;    // row or column number on the sheet
    qreal start = 0;  // device units
    qreal extent = 0; // device units
};

// Paints cells of a sheet onto any device: fills, grid lines, shown text with
// its font and alignment (text runs on into empty neighbours as spreadsheets
// do), and borders. The screen view and the printout share it, so a form
// prints as it looks.
class SheetPainter
{
public:
    // zoom scales fonts and borders; unitsPerPoint converts points into the
    // device's units at that zoom; gridColor is the colour grid lines are
    // drawn in, none when they are not drawn.
    SheetPainter(const Sheet& sheet, double zoom, double unitsPerPoint,
                 std::optional<QColor> gridColor);

    // The cells where the given rows and columns cross.
    void paint(QPainter& painter, const QList<PaintBand>& rows, const QList<PaintBand>& cols) const;

    // The last column the cell's text runs on into, as paint() lays it out
    // on the device: past its own column when it is wider and the columns
    // it grows into are empty; col itself otherwise.
    int textRunsTo(const QPaintDevice& device, int row, int col) const;

    // A sheet object drawn as a push button, for devices that have no widgets.
    void paintButton(QPainter& painter, const QRectF& rect, const SheetObject& object) const;

private:
    struct Place
    {
        int row;
        int col;
        QRectF rect;
    };

    void paintFill(QPainter& painter, const Place& place) const;
    // The grid, its column lines left out across runs (where texts run on
    // over empty neighbours, as paintRowText() answers them).
    void paintGrid(QPainter& painter, const QList<PaintBand>& rows, const QList<PaintBand>& cols,
                   const QList<QRectF>& runs) const;
    // With runs, paints nothing but adds to it the rectangle of each text of
    // the row that runs on past its own cell.
    void paintRowText(QPainter& painter, const PaintBand& row, const QList<PaintBand>& rows,
                      const QList<PaintBand>& cols, QList<QRectF>* runs = nullptr) const;
    // The part of a merged area the bands show; empty when none of it shows.
    static QRectF mergedRect(const CellRange& merged, const QList<PaintBand>& rows,
                             const QList<PaintBand>& cols);
    // The whole of a merged area the bands show part of, reaching past them
    // by the extents of the rows and columns they leave out.
    QRectF wholeMergedRect(const CellRange& merged, const QList<PaintBand>& rows,
                           const QList<PaintBand>& cols) const;
    // Where the outline of a merged area may show: the part the bands show,
    // and past it along the area's own edges as far as a border reaches.
    QRectF mergedClip(const CellRange& merged, const QList<PaintBand>& rows,
                      const QList<PaintBand>& cols) const;
    // The borders given, along the edges of rect.
    void paintBorders(QPainter& painter, const QRectF& rect,
                      const std::array<CellFormat::Border, 4>& borders) const;
    // A merged area's outline: each side as its first cell gives it, else
    // as the cell at that edge gives it (the right side of the top-right
    // cell, the bottom of the bottom-left one), as files keep the outline
    // on the edge cells.
    std::array<CellFormat::Border, 4> mergedBorders(const CellRange& merged) const;
    bool isBlank(int row, int col) const;
    // The font a cell's text is drawn in: the format's, made smaller when
    // the format shrinks text to fit width (device units).
    QFont textFont(const CellFormat& format, const QString& text, qreal width,
                   const QPaintDevice& device) const;
    // Draws the cell's text spread over rect as its number format fills it
    // ("_($* #,##0.00_)": the sign at the left edge, the amount at the right,
    // the fill character repeated between); false, drawing nothing, when the
    // format has no fill or the text does not fit.
    bool paintSpread(QPainter& painter, const QRectF& rect, int flags, const QString& code,
                     const CellValue& value) const;

    const Sheet& m_sheet;
    double m_zoom;
    double m_unitsPerPoint;
    std::optional<QColor> m_gridColor;
};

} // namespace wexo::sheet
