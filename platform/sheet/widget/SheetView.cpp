/*
 * Draws the current sheet of a Book in a scroll area and turns keys, mouse actions and clipboard
 * use into changes to that sheet. Layout is lazy: invalidate marks it stale, and ensureLayout or
 * relayout rebuilds the row and column geometries, scroll ranges, object buttons and editor
 * position from the sheet. Both scroll bars snap to band edges, so the first shown row and column
 * are always whole. The selection is kept as an anchor and a corner that the Book's viewChanged
 * handler resets when the selection is changed from outside. Every user entry, whether typed,
 * pasted or cleared, is checked against locked cells and stored-text limits before the sheet is
 * changed and the book recalculated.
 */
#include "SheetView.h"

#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/Calculator.h"
#include "platform/sheet/SheetError.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/StoredTextLineGuard.h"
#include "platform/ui/StoredTextRefusal.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace wexo::sheet {

namespace {

// resizeEdge looks up the band at a point less this grip, so a point just past an edge still finds
// the band that ends there. With an edge at 100, x 98 and x 102 both give the band ending at 100,
// since each is within 3 of it.
constexpr int ResizeGrip = 3; // pixels either side of a heading edge

// One shared title for every refusal message. It is a function so that StoredTextLineGuard can be
// handed its address.
const QString& refusalTitle()
{
    static const QString title = QStringLiteral("Sorry...");
    return title;
}

// Maps the sheet's scroll-bar setting: 0 hides the bar, 2 always shows it, and any other value
// shows it only when needed.
Qt::ScrollBarPolicy scrollPolicy(int setting)
{
    switch (setting) {
    case 0:
        return Qt::ScrollBarAlwaysOff;
    case 2:
        return Qt::ScrollBarAlwaysOn;
    default:
        return Qt::ScrollBarAsNeeded;
    }
}

// Orders two corners into a range whose first row and column are the smaller ones. For example,
// (5, 3) and (2, 7) give rows 2 to 5 and columns 3 to 7.
CellRange spanning(int r1, int c1, int r2, int c2)
{
    return {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

// Moves the bar to a band edge: the grid scrolls by whole rows and columns,
// so its first row and column always show whole under their headings. A bar
// moved forwards (back) by less than a band goes on to the next (previous)
// edge, so that small steps over large bands still move. True when the bar
// was moved again.
bool snapToEdge(QScrollBar* bar, const SheetGeometry& geometry, int movedBy)
{
    // movedBy is the delta Qt passed to scrollContentsBy, so value + movedBy is where the bar
    // stood before the move. With edges at 0, 100 and 300, a move from 100 to 120 finds edge 100,
    // which is not past the old value, so it goes on to 300.
    const int value = bar->value();
    const int previous = value + movedBy;
    int edge = geometry.edgeAtOrBefore(value);
    if (value > previous && edge <= previous) {
        edge = geometry.edgeAtOrAfter(value);
    }
    // The edge after the value can lie past the range. Clamping keeps the bar at its end, which
    // relayout also sets on an edge.
    edge = std::min(edge, bar->maximum());
    if (edge == value) {
        return false;
    }
    bar->setValue(edge);
    return true;
}

} // namespace

SheetView::SheetView(Book& book, QWidget* parent) : QAbstractScrollArea(parent), m_book(book)
{
    // Strong focus lets the grid take the keys. Mouse tracking lets mouseMoveEvent set the resize
    // cursor without a button held. The opaque flag fits paintEvent, which fills the whole
    // viewport itself.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Changes to sheets other than the shown one need no new layout.
    const auto onSheet = [this](int index) {
        if (index == m_book.currentSheet()) {
            invalidate();
        }
    };
    connect(&m_book, &Book::cellsChanged, this, onSheet);
    connect(&m_book, &Book::layoutChanged, this, onSheet);
    connect(&m_book, &Book::viewChanged, this, [this] {
        // An edit belongs to its cell: moved away from it, the edit is over.
        const Sheet& s = sheet();
        if (isEditing() && (m_editSheet != m_book.currentSheet() || m_editRow != s.activeRow() ||
                            m_editCol != s.activeCol())) {
            cancelEdit();
        }
        // A selection set from outside the view restarts the anchor and the
        // corner; the view's own settings leave them where the user put them.
        const CellRange& area = s.selection().first();
        if (s.selection().size() != 1 ||
            area != spanning(m_anchorRow, m_anchorCol, m_cornerRow, m_cornerCol)) {
            // The anchor becomes the active cell and the corner the far corner of the first area.
            // For rows 2 to 5 and columns 3 to 7 with the active cell at (5, 3), the corner is (2,
            // 7).
            m_anchorRow = s.activeRow();
            m_anchorCol = s.activeCol();
            m_cornerRow = area.r1 == m_anchorRow ? area.r2 : area.r1;
            m_cornerCol = area.c1 == m_anchorCol ? area.c2 : area.c1;
        }
        invalidate();
        emit activeCellChanged();
    });
    // Builds the first layout at once, so the scroll bars have ranges before the first paint.
    relayout();
}

Sheet& SheetView::sheet() const
{
    return m_book.current();
}

double SheetView::zoom() const
{
    // viewScale is a percentage held to at least 1, so 150 gives 1.5 and 0 or a negative value
    // gives 0.01.
    return std::max(1, m_book.viewScale()) / 100.0;
}

double SheetView::unitsPerPoint() const
{
    // Converts points to device pixels at the current zoom. At zoom 1 and 96 dpi a point is 96 /
    // 72 = 1.33 pixels.
    return zoom() * logicalDpiY() / 72.0;
}

int SheetView::rowHeadingWidth() const
{
    // Hidden headings take no room, so every offset that adds this width or the height falls back
    // to the viewport edge.
    if (!m_headings) {
        return 0;
    }
    const QFontMetrics metrics(font());
    // Room for five digits plus 8 pixels of margin, scaled by the zoom but never below half size.
    return int(std::lround((metrics.horizontalAdvance(QStringLiteral("00000")) + 8) *
                           std::max(zoom(), 0.5)));
}

int SheetView::colHeadingHeight() const
{
    if (!m_headings) {
        return 0;
    }
    // The column headings are one default row tall at the current scale.
    return int(std::lround(sheet().defaultRowHeight() * unitsPerPoint()));
}

void SheetView::setHeadingsShown(bool shown)
{
    m_headings = shown;
    // The heading width and height change, so the layout and scroll ranges must be rebuilt.
    invalidate();
}

void SheetView::syncOptions()
{
    // The switches live on the sheet and are set without notice (securing a
    // form sets a dozen of them), so the view takes them up when it paints.
    const SheetOptions& options = sheet().options();
    const Qt::ScrollBarPolicy horizontal = scrollPolicy(options.horizontalScrollBar);
    const Qt::ScrollBarPolicy vertical = scrollPolicy(options.verticalScrollBar);
    // The policies are set only when they differ, so a paint that finds nothing new changes
    // nothing.
    if (horizontalScrollBarPolicy() != horizontal) {
        setHorizontalScrollBarPolicy(horizontal);
    }
    if (verticalScrollBarPolicy() != vertical) {
        setVerticalScrollBarPolicy(vertical);
    }
    // displayOptionsChanged is emitted only when the edit-bar switch actually flips.
    if (options.showEditBar != m_editBarShown) {
        m_editBarShown = options.showEditBar;
        emit displayOptionsChanged();
    }
}

void SheetView::invalidate()
{
    // Cells change by the thousand while a template loads; the grid is laid
    // out again once, when it is next painted or asked where a cell lies.
    m_layoutDirty = true;
    viewport()->update();
}

void SheetView::ensureLayout()
{
    // Every method that needs geometry calls this first, so only stale layouts are rebuilt.
    if (m_layoutDirty) {
        relayout();
    }
}

void SheetView::relayout()
{
    // The flag is cleared before the scroll bars are set: setting them calls scrollContentsBy,
    // whose ensureLayout must not start another relayout.
    m_layoutDirty = false;
    const Sheet& s = sheet();
    // The first shown row and column stay first through a zoom or a change
    // of sizes.
    const int firstRow = m_rows.bandAt(verticalScrollBar()->value());
    const int firstCol = m_cols.bandAt(horizontalScrollBar()->value());
    const double upp = unitsPerPoint();
    const QSize area = viewport()->size();
    // The grid reaches past the used range by what a screen shows, and past
    // the active cell, so that the user can move into empty cells.
    const int spareRows = int(area.height() / std::max(1.0, s.defaultRowHeight() * upp)) + 2;
    const int spareCols = int(area.width() / std::max(1.0, s.defaultColWidth() * upp)) + 2;
    // The grid never exceeds MaxRow or MaxCol, however far the used range or the active cell
    // reaches.
    const int rows = std::min(MaxRow, std::max(s.lastRow(), s.activeRow()) + spareRows);
    const int cols = std::min(MaxCol, std::max(s.lastCol(), s.activeCol()) + spareCols);
    m_rows = SheetGeometry(
        rows, [&s](int r) { return s.rowHeight(r); }, [&s](int r) { return s.isRowHidden(r); },
        upp);
    m_cols = SheetGeometry(
        cols, [&s](int c) { return s.colWidth(c); }, [&s](int c) { return s.isColHidden(c); }, upp);

    // Only the part of the viewport below and beside the headings shows cells, and it is never
    // counted below zero.
    const int cellsHeight = std::max(0, area.height() - colHeadingHeight());
    const int cellsWidth = std::max(0, area.width() - rowHeadingWidth());
    // The scrolled ends lie on band edges too.
    verticalScrollBar()->setRange(0, m_rows.edgeAtOrAfter(m_rows.total() - cellsHeight));
    // A page step is one cell area and a single step one default band, each at least one pixel.
    verticalScrollBar()->setPageStep(std::max(1, cellsHeight));
    verticalScrollBar()->setSingleStep(std::max(1, int(s.defaultRowHeight() * upp)));
    // The old first band is shown first again. QScrollBar clamps the value if the new range is
    // shorter.
    verticalScrollBar()->setValue(m_rows.start(firstRow));
    horizontalScrollBar()->setRange(0, m_cols.edgeAtOrAfter(m_cols.total() - cellsWidth));
    horizontalScrollBar()->setPageStep(std::max(1, cellsWidth));
    horizontalScrollBar()->setSingleStep(std::max(1, int(s.defaultColWidth() * upp)));
    horizontalScrollBar()->setValue(m_cols.start(firstCol));
    // The options, buttons and editor depend on the new geometry, so they are brought up to date
    // here.
    syncOptions();
    syncButtons();
    placeEditor();
    viewport()->update();
}

// Each side is the heading size plus the band's start less the scroll value, and the far side
// comes from the next band's start. For columns starting at 0 and 64 with a 50-pixel heading and
// no scroll, this gives x 50 to 113, a width of 64.
QRect SheetView::areaRect(const CellRange& range) const
{
    const int left = rowHeadingWidth() + m_cols.start(range.c1) - horizontalScrollBar()->value();
    const int right =
        rowHeadingWidth() + m_cols.start(range.c2 + 1) - horizontalScrollBar()->value();
    const int top = colHeadingHeight() + m_rows.start(range.r1) - verticalScrollBar()->value();
    const int bottom =
        colHeadingHeight() + m_rows.start(range.r2 + 1) - verticalScrollBar()->value();
    // QRect's second corner is inclusive, hence the one-pixel step back.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The public form brings the layout up to date first; shownCellRect trusts the current one, as
// painting does.
QRect SheetView::cellRect(int row, int col)
{
    ensureLayout();
    return shownCellRect(row, col);
}

QRect SheetView::shownCellRect(int row, int col) const
{
    // A cell past the grid or in a hidden band has no rectangle. A merged cell gives the rectangle
    // of its whole area.
    if (row > m_rows.count() || col > m_cols.count() || m_rows.extent(row) == 0 ||
        m_cols.extent(col) == 0) {
        return QRect();
    }
    return areaRect(sheet().mergeAt(row, col).value_or(CellRange::cell(row, col)));
}

bool SheetView::cellAt(const QPoint& point, int& row, int& col)
{
    ensureLayout();
    // Points on the headings or the corner hold no cell.
    if (point.x() < rowHeadingWidth() || point.y() < colHeadingHeight()) {
        return false;
    }
    row = m_rows.bandAt(point.y() - colHeadingHeight() + verticalScrollBar()->value());
    col = m_cols.bandAt(point.x() - rowHeadingWidth() + horizontalScrollBar()->value());
    // bandAt can give bands outside 1 to count, so the result says whether the point fell on a
    // cell of the grid.
    return row >= 1 && row <= m_rows.count() && col >= 1 && col <= m_cols.count();
}

void SheetView::ensureVisible(int row, int col)
{
    ensureLayout();
    // A cell past the grid's end makes the grid grow before it is revealed.
    if (row > m_rows.count() || col > m_cols.count()) {
        relayout();
    }
    // A band revealed at the far side brings the first edge that shows it
    // whole.
    const auto reveal = [](QScrollBar* bar, const SheetGeometry& geometry, int band, int length) {
        // A band above or to the left of the view becomes the first shown. A band below or to the
        // right is brought in from the far side, but never past its own start, so a band larger
        // than the view shows its beginning. For example, a band from 400 to 460 in a 300-pixel
        // view at 0 moves the bar to the edge at or after 160.
        const int start = geometry.start(band);
        const int end = geometry.start(band + 1);
        if (start < bar->value()) {
            bar->setValue(start);
        } else if (end > bar->value() + length) {
            bar->setValue(std::min(start, geometry.edgeAtOrAfter(end - length)));
        }
    };
    reveal(verticalScrollBar(), m_rows, row, viewport()->height() - colHeadingHeight());
    reveal(horizontalScrollBar(), m_cols, col, viewport()->width() - rowHeadingWidth());
}

QList<PaintBand> SheetView::shownBands(const SheetGeometry& geometry, int scroll, int offset,
                                       int length) const
{
    QList<PaintBand> bands;
    // Starts at the band under the scroll value, never below band 1, and stops at the first band
    // starting beyond the given length. Hidden bands are skipped, and starts are given in viewport
    // pixels.
    for (int band = std::max(1, geometry.bandAt(scroll));
         band <= geometry.count() && geometry.start(band) - scroll < length; ++band) {
        if (geometry.extent(band) > 0) {
            bands.append({band, qreal(offset + geometry.start(band) - scroll),
                          qreal(geometry.extent(band))});
        }
    }
    return bands;
}

void SheetView::paintEvent(QPaintEvent*)
{
    ensureLayout();
    // The sheet's switches are read at every paint, since they can change without any signal.
    syncOptions();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    const int left = rowHeadingWidth();
    const int top = colHeadingHeight();
    const QList<PaintBand> rows =
        shownBands(m_rows, verticalScrollBar()->value(), top, viewport()->height());
    const QList<PaintBand> cols =
        shownBands(m_cols, horizontalScrollBar()->value(), left, viewport()->width());
    painter.save();
    // Cells and selection are clipped to the area right of and below the headings; the headings
    // are painted afterwards over an unclipped painter.
    painter.setClipRect(QRect(left, top, viewport()->width() - left, viewport()->height() - top));
    SheetPainter(sheet(), zoom(), unitsPerPoint(),
                 sheet().options().showGridLines ? std::optional(sheet().gridColor())
                                                 : std::nullopt)
        .paint(painter, rows, cols);
    paintSelection(painter);
    painter.restore();
    if (m_headings) {
        paintHeadings(painter, rows, cols);
    }
}

void SheetView::paintSelection(QPainter& painter) const
{
    const Sheet& s = sheet();
    const QColor tint(51, 102, 204, 40);
    const QRect active = shownCellRect(s.activeRow(), s.activeCol());
    for (const CellRange& area : s.selection()) {
        // A one-cell area is marked only by the active-cell frame, not by a tint.
        if (area.rows() == 1 && area.cols() == 1) {
            continue;
        }
        const QRect rect = areaRect(area);
        QRegion region(rect);
        // The active cell is cut out of the tint so that it shows as plain under its frame.
        region -= active;
        for (const QRect& part : region) {
            painter.fillRect(part, tint);
        }
        painter.setPen(QPen(QColor(51, 102, 204), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    // Only an active cell that is on screen gets the thick frame, inset by a pixel so that it lies
    // inside the cell.
    if (!active.isEmpty()) {
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(active.adjusted(1, 1, -1, -1));
    }
}

void SheetView::paintHeadings(QPainter& painter, const QList<PaintBand>& rows,
                              const QList<PaintBand>& cols) const
{
    const int left = rowHeadingWidth();
    const int top = colHeadingHeight();
    const QColor face(236, 236, 236);
    const QColor edge(170, 170, 170);
    painter.fillRect(QRect(0, 0, viewport()->width(), top), face);
    painter.fillRect(QRect(0, 0, left, viewport()->height()), face);
    QFont font = this->font();
    // Heading text scales with the zoom but never drops below 1 point.
    font.setPointSizeF(std::max(1.0, font.pointSizeF() * zoom()));
    painter.setFont(font);
    // Each bar keeps to its own strip: nothing of a heading reaches the
    // corner or the other bar.
    painter.save();
    painter.setClipRect(QRect(left, 0, viewport()->width() - left, top));
    for (const PaintBand& col : cols) {
        const QRectF rect(col.start, 0, col.extent, top);
        painter.setPen(edge);
        painter.drawLine(rect.topRight() - QPointF(1, 0), rect.bottomRight() - QPointF(1, 0));
        painter.setPen(Qt::black);
        // Each column heading has a separator at its right edge and its A1 column name centred.
        painter.drawText(rect, Qt::AlignCenter, A1Reference::columnName(col.index));
    }
    painter.setClipRect(QRect(0, top, left, viewport()->height() - top));
    for (const PaintBand& row : rows) {
        const QRectF rect(0, row.start, left, row.extent);
        painter.setPen(edge);
        painter.drawLine(rect.bottomLeft() - QPointF(0, 1), rect.bottomRight() - QPointF(0, 1));
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignCenter, QString::number(row.index));
    }
    painter.restore();
    painter.setPen(edge);
    // The last two lines separate the headings from the cells. Drawn after the restore, they also
    // cross the corner.
    painter.drawLine(0, top - 1, viewport()->width(), top - 1);
    painter.drawLine(left - 1, 0, left - 1, viewport()->height());
}

void SheetView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The spare bands and scroll ranges depend on the viewport size.
    relayout();
}

void SheetView::scrollContentsBy(int dx, int dy)
{
    ensureLayout();
    // A bar moved again scrolls once more, and that call places the rest.
    if (snapToEdge(verticalScrollBar(), m_rows, dy) ||
        snapToEdge(horizontalScrollBar(), m_cols, dx)) {
        return;
    }
    syncButtons();
    placeEditor();
    viewport()->update();
}

void SheetView::syncButtons()
{
    const QList<SheetObject>& objects = sheet().objects();
    // Buttons of objects that are no longer on the current sheet go.
    for (auto it = m_buttons.begin(); it != m_buttons.end();) {
        const bool present =
            std::any_of(objects.begin(), objects.end(),
                        [&it](const SheetObject& o) { return o.name == it.key(); });
        if (present && it.value()) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_buttons.erase(it);
    }
    const QRect cells(rowHeadingWidth(), colHeadingHeight(),
                      viewport()->width() - rowHeadingWidth(),
                      viewport()->height() - colHeadingHeight());
    for (const SheetObject& object : objects) {
        // Buttons are keyed by object name, so objects that share a name share one button, which
        // takes the last one's caption and place.
        QPointer<QPushButton>& button = m_buttons[object.name];
        if (!button) {
            button = new QPushButton(viewport());
            button->setObjectName(object.name);
            button->setFocusPolicy(Qt::NoFocus);
            const QString name = object.name;
            connect(button, &QPushButton::clicked, this, [this, name] {
                // A pending edit is stored first, and a refused one keeps the click from reaching
                // the book. The name is captured by value, so the handler does not hold on to the
                // object.
                if (isEditing() && !commitEdit()) {
                    return;
                }
                m_book.clickObject(name);
            });
        }
        button->setText(object.caption);
        QFont font = this->font();
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * zoom()));
        button->setFont(font);
        const QRect rect = areaRect(object.anchor);
        button->setGeometry(rect);
        // A button shows only when its object is shown, its rectangle is non-empty and its
        // top-left corner lies in the cell area, so it hides rather than overlap the headings.
        button->setVisible(object.shown && rect.width() > 0 && rect.height() > 0 &&
                           cells.contains(rect.topLeft()));
    }
}

// --- editing ------------------------------------------------------------------

QString SheetView::entryText(int row, int col) const
{
    // Gives the entry as stored, such as a formula's own text, not the value it shows.
    const Sheet& s = sheet();
    // A hidden cell of a protected sheet keeps its formula to itself.
    if (s.isProtected() && s.format(row, col).hidden) {
        return QString();
    }
    return s.entry(row, col);
}

bool SheetView::refuseIfLocked(int row, int col)
{
    // Gives false with no message when the cell may be changed; otherwise it tells the user and
    // gives true.
    if (sheet().isEditable(row, col)) {
        return false;
    }
    ui::DialogService::instance().message(refusalTitle(),
                                          QStringLiteral("Locked cells cannot be changed."),
                                          ui::Buttons::Ok, ui::Icon::Exclamation, this);
    return true;
}

bool SheetView::enterText(int row, int col, const QString& text)
{
    // The lock is checked first, so a locked cell never gets any other message about its text.
    if (refuseIfLocked(row, col)) {
        return false;
    }
    // A longer entry is refused as a whole, never cut: the user shortens it
    // or leaves the cell as it was. Its length is counted as its row stores
    // it, so that a save, the export and the import all take it back; so is
    // a character the export could not carry.
    if (const auto refusal = ui::StoredTextRefusal::of(QStringLiteral("A cell"), text);
        refusal.refused()) {
        ui::DialogService::instance().message(
            refusalTitle(),
            refusal.reason + u' ' + refusal.change +
                QStringLiteral(", or press Esc to leave the cell as it was."),
            ui::Buttons::Ok, ui::Icon::Exclamation, this);
        return false;
    }
    Sheet& s = sheet();
    // Without design freedom the user fills in values: a cell the template
    // left unlocked takes any value, even over its formula, but no formula
    // of the user's own.
    if (text.startsWith(QLatin1Char('=')) && !s.options().allowDesignChanges) {
        ui::DialogService::instance().message(
            refusalTitle(), QStringLiteral("Formulas cannot be entered on this form."),
            ui::Buttons::Ok, ui::Icon::Exclamation, this);
        return false;
    }
    // A SheetError from storing the text or from the recalculation is shown to the user and
    // reported as a refused entry.
    try {
        s.setText(row, col, text);
        m_book.recalc();
    } catch (const SheetError& error) {
        ui::DialogService::instance().message(refusalTitle(), error.description(), ui::Buttons::Ok,
                                              ui::Icon::Exclamation, this);
        return false;
    }
    return true;
}

bool SheetView::startEdit(bool clear, bool arrowsExit)
{
    // clear starts from an empty editor, as typing over a cell does. arrowsExit lets Left and
    // Right leave the cell rather than move the caret.
    const Sheet& s = sheet();
    const int row = s.activeRow();
    const int col = s.activeCol();
    if (isEditing()) {
        return true;
    }
    // The attempt is counted before the lock check, so a refused edit counts too;
    // mouseDoubleClickEvent compares this count.
    ++m_editAttempts;
    if (refuseIfLocked(row, col)) {
        return false;
    }
    ensureVisible(row, col);
    // The editor is made once and reused for every edit. The event filter gives eventFilter its
    // keys, and the guard checks what is typed into it.
    if (!m_editor) {
        m_editor = new QLineEdit(viewport());
        m_editor->setFrame(false);
        m_editor->setMaxLength(EditorLength);
        m_editor->installEventFilter(this);
        m_typing = new ui::StoredTextLineGuard(m_editor, QStringLiteral("A cell"), &refusalTitle);
    }
    m_editSheet = m_book.currentSheet();
    m_editRow = row;
    m_editCol = col;
    m_arrowsExit = arrowsExit;
    const CellFormat format = s.format(row, col);
    QFont font(format.fontName);
    // The editor takes the cell's font, size, weight and slant, scaled by the zoom, so the text
    // looks as the cell will show it.
    font.setPointSizeF(std::max(1.0, format.fontSize * zoom()));
    font.setBold(format.bold);
    font.setItalic(format.italic);
    m_editor->setFont(font);
    // The entry as stored is no typing of the user's.
    const QString entry = clear ? QString() : entryText(row, col);
    m_typing->accept(entry);
    m_editor->setText(entry);
    placeEditor();
    m_editor->show();
    m_editor->setFocus();
    return true;
}

bool SheetView::isEditing() const
{
    // A hidden editor means no edit is under way; commitEdit and cancelEdit both end an edit by
    // hiding it.
    return m_editor && m_editor->isVisible();
}

void SheetView::placeEditor()
{
    if (!m_editor) {
        return;
    }
    const QRect rect = shownCellRect(m_editRow, m_editCol);
    // The editor is at least wide enough for a few digits at small zoom.
    const QRect editor =
        rect.adjusted(1, 1, -1, -1).united(QRect(rect.topLeft(), QSize(40, rect.height())));
    m_editor->setGeometry(editor);
    // Scrolled under the headings, the editor shows only where its cell
    // does; scrolled out of sight it keeps the typing but shows nothing.
    const QRect cells(rowHeadingWidth(), colHeadingHeight(),
                      viewport()->width() - rowHeadingWidth(),
                      viewport()->height() - colHeadingHeight());
    const QRect shown = editor.intersected(cells);
    if (shown == editor) {
        m_editor->clearMask();
    } else if (shown.isEmpty()) {
        // A one-pixel mask outside the widget shows nothing while the editor keeps its text and
        // focus.
        m_editor->setMask(QRegion(-1, -1, 1, 1));
    } else {
        // The mask is given in the editor's own coordinates, hence the shift by its top-left
        // corner.
        m_editor->setMask(QRegion(shown.translated(-editor.topLeft())));
    }
}

bool SheetView::commitEdit()
{
    // With no edit there is nothing to store, so callers can commit before any action without
    // checking first.
    if (!isEditing()) {
        return true;
    }
    if (!enterText(m_editRow, m_editCol, m_editor->text())) {
        // On refusal the editor stays open with the text, for the user to change it or leave with
        // Esc.
        m_editor->setFocus();
        return false;
    }
    m_editor->hide();
    setFocus();
    return true;
}

void SheetView::cancelEdit()
{
    if (isEditing()) {
        // Hiding the editor drops its text unsaved; focus goes back to the grid for its keys.
        m_editor->hide();
        setFocus();
    }
}

bool SheetView::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the cell editor are handled here; everything else goes to the base
    // class.
    if (watched != m_editor || event->type() != QEvent::KeyPress) {
        return QAbstractScrollArea::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    int rowStep = 0;
    int colStep = 0;
    switch (key->key()) {
    case Qt::Key_Escape:
        cancelEdit();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return always stores the edit but moves down only when the sheet says so.
        rowStep = sheet().options().enterMovesDown ? 1 : 0;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (commitEdit()) {
            tabTo(key->key() == Qt::Key_Tab ? 1 : -1);
        }
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        rowStep = key->key() == Qt::Key_Up ? -1 : 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // In an edit started with F2 or a double click, Left and Right are left to the line editor
        // to move the caret.
        if (!m_arrowsExit) {
            return false;
        }
        colStep = key->key() == Qt::Key_Left ? -1 : 1;
        break;
    default:
        // Other keys return false so that the line editor types them.
        return false;
    }
    // The key is taken even when storing fails, so a refused edit neither moves nor types.
    if (commitEdit() && (rowStep != 0 || colStep != 0)) {
        moveActive(rowStep, colStep, false);
    }
    return true;
}

// --- keys and mouse ------------------------------------------------------------

bool SheetView::event(QEvent* event)
{
    // Tab moves between cells rather than out of the grid.
    if (event->type() == QEvent::KeyPress) {
        // QWidget handles Tab for focus changes before keyPressEvent sees it, so it is passed on
        // here first.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool SheetView::viewportEvent(QEvent* event)
{
    // The resize cursor goes when the pointer leaves, but not during a drag, which may go on
    // outside.
    if (event->type() == QEvent::Leave && m_drag == Drag::None) {
        viewport()->unsetCursor();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void SheetView::keyPressEvent(QKeyEvent* event)
{
    ensureLayout();
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    // One page is a viewport of default rows less one, at least 1. For example, a 600-pixel view
    // with 20-pixel rows pages by 29.
    const int page = std::max(
        1,
        viewport()->height() / std::max(1, int(sheet().defaultRowHeight() * unitsPerPoint())) - 1);
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        moveActive(-1, 0, extend);
        return;
    case Qt::Key_Down:
        moveActive(1, 0, extend);
        return;
    case Qt::Key_Left:
        moveActive(0, -1, extend);
        return;
    case Qt::Key_Right:
        moveActive(0, 1, extend);
        return;
    case Qt::Key_PageUp:
        moveActive(-page, 0, extend);
        return;
    case Qt::Key_PageDown:
        moveActive(page, 0, extend);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return without an edit moves down or, when the sheet says not to, does nothing.
        moveActive(sheet().options().enterMovesDown ? 1 : 0, 0, false);
        return;
    case Qt::Key_Tab:
        tabTo(1);
        return;
    case Qt::Key_Backtab:
        tabTo(-1);
        return;
    case Qt::Key_F2:
        startEdit(false, false);
        return;
    case Qt::Key_Delete:
        clearSelection();
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Printable text typed without Ctrl or Alt starts an edit that replaces the cell, with this
    // text as its first input.
    const bool typing = !text.isEmpty() && text.at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typing) {
        // A refused character opens no editor that would clear the cell.
        if (const auto refusal = ui::StoredTextRefusal::ofInsertion(QStringLiteral("A cell"), text);
            refusal.refused()) {
            noticeAtActiveCell(refusal);
            return;
        }
        if (startEdit(true, true)) {
            m_editor->insert(text);
        }
        return;
    }
    // Keys not handled here go to the scroll area.
    QAbstractScrollArea::keyPressEvent(event);
}

void SheetView::setActive(int row, int col)
{
    // The anchor and corner both collapse onto the new cell, so a later Shift move spans from it.
    m_anchorRow = m_cornerRow = row;
    m_anchorCol = m_cornerCol = col;
    sheet().setActiveCell(row, col);
    ensureVisible(row, col);
}

void SheetView::selectTo(int row, int col)
{
    m_cornerRow = row;
    m_cornerCol = col;
    // The anchor stays and the selection becomes the single range from it to the new corner.
    sheet().setSelection(QList<CellRange>{spanning(m_anchorRow, m_anchorCol, row, col)});
    ensureVisible(row, col);
}

void SheetView::moveActive(int rowStep, int colStep, bool extend)
{
    if (rowStep == 0 && colStep == 0) {
        return;
    }
    // A Shift move goes on from the corner, so the anchor and active cell stay; a plain move goes
    // on from the active cell.
    int row = extend ? m_cornerRow : sheet().activeRow();
    int col = extend ? m_cornerCol : sheet().activeCol();
    // Out of a merged area forwards from its far edge.
    if (const auto merged = sheet().mergeAt(row, col); merged && !extend) {
        // Forward steps start from the merge's far edge; backward steps start from the active cell
        // itself.
        row = rowStep > 0 ? merged->r2 : row;
        col = colStep > 0 ? merged->c2 : col;
    }
    for (int i = 0; i < std::abs(rowStep); ++i) {
        // nextShown and previousShown step over hidden bands, so a step of one moves to the next
        // visible row or column.
        row = rowStep > 0 ? m_rows.nextShown(row) : m_rows.previousShown(row);
    }
    for (int i = 0; i < std::abs(colStep); ++i) {
        col = colStep > 0 ? m_cols.nextShown(col) : m_cols.previousShown(col);
    }
    if (extend) {
        selectTo(row, col);
    } else {
        setActive(row, col);
    }
    // Moving towards the end of the grid makes it grow.
    if (row >= m_rows.count() - 1 || col >= m_cols.count() - 1) {
        relayout();
    }
}

void SheetView::tabTo(int step)
{
    const Sheet& s = sheet();
    if (!s.isProtected()) {
        moveActive(0, step, false);
        return;
    }
    // On a protected form Tab goes from one cell the user may fill in to the
    // next, row by row, round to the first again.
    const int rows = std::max(s.lastRow(), s.activeRow());
    const int cols = std::max(s.lastCol(), s.activeCol());
    const int cells = rows * cols;
    const int start = (s.activeRow() - 1) * cols + (s.activeCol() - 1);
    // Every other cell is tried once. When none may be filled in, the active cell stays.
    for (int i = 1; i < cells; ++i) {
        const int at = ((start + step * i) % cells + cells) % cells;
        const int row = at / cols + 1;
        const int col = at % cols + 1;
        if (!s.isRowHidden(row) && !s.isColHidden(col) && s.isEditable(row, col)) {
            setActive(row, col);
            return;
        }
    }
}

void SheetView::clearSelection()
{
    Sheet& s = sheet();
    QList<std::pair<int, int>> filled;
    for (const CellRange& area : s.selection()) {
        // Only non-blank cells within the used range are collected, so empty locked cells do not
        // stop the clear.
        for (int r = area.r1; r <= std::min(area.r2, s.lastRow()); ++r) {
            for (int c = area.c1; c <= std::min(area.c2, s.lastCol()); ++c) {
                const Cell* cell = s.cell(r, c);
                if (cell && !cell->isBlank()) {
                    filled.append({r, c});
                }
            }
        }
    }
    // Either every filled cell may be cleared or none is.
    for (const auto& [r, c] : filled) {
        if (refuseIfLocked(r, c)) {
            return;
        }
    }
    // Clearing stores empty text directly, then recalculates the book once for all the cells.
    for (const auto& [r, c] : filled) {
        s.setText(r, c, QString());
    }
    m_book.recalc();
}

void SheetView::copySelection() const
{
    const Sheet& s = sheet();
    if (s.selection().isEmpty()) {
        return;
    }
    // Only the first area is copied, as tab-separated columns and newline-separated rows of the
    // text the cells show.
    const CellRange area = s.selection().first();
    QStringList lines;
    // The rows are cut at the used range but always include the area's first row; columns
    // likewise.
    for (int r = area.r1; r <= std::min(area.r2, std::max(area.r1, s.lastRow())); ++r) {
        // Hidden rows and columns are left out of the copy.
        if (s.isRowHidden(r)) {
            continue;
        }
        QStringList fields;
        for (int c = area.c1; c <= std::min(area.c2, std::max(area.c1, s.lastCol())); ++c) {
            if (!s.isColHidden(c)) {
                fields.append(s.shownText(r, c));
            }
        }
        lines.append(fields.join(QLatin1Char('\t')));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void SheetView::pasteClipboard()
{
    QString text = QApplication::clipboard()->text();
    // A single trailing newline is dropped, so a copied block does not paste an extra empty row.
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    if (text.isEmpty()) {
        return;
    }
    const int top = sheet().activeRow();
    const int left = sheet().activeCol();
    QList<QStringList> rows;
    // The text is split into rows and tabs; a carriage return left on a field is removed by the
    // trimming below.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        rows.append(line.split(QLatin1Char('\t')));
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (qsizetype j = 0; j < rows[i].size(); ++j) {
            // Every target cell is checked for a lock before anything is entered, so a locked cell
            // stops the paste before it starts.
            if (refuseIfLocked(top + int(i), left + int(j))) {
                return;
            }
        }
    }
    // A text a cell cannot hold keeps the whole paste out.
    for (const QStringList& row : std::as_const(rows)) {
        for (const QString& field : row) {
            if (const auto refusal =
                    ui::StoredTextRefusal::ofPaste(QStringLiteral("A cell"), field.trimmed());
                refusal.refused()) {
                noticeAtActiveCell(refusal);
                return;
            }
        }
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (qsizetype j = 0; j < rows[i].size(); ++j) {
            // Each field is entered as if typed, with its own checks and recalculation; cells
            // entered before a refused field keep their new values.
            if (!enterText(top + int(i), left + int(j), rows[i][j].trimmed())) {
                return;
            }
        }
    }
}

void SheetView::noticeAtActiveCell(const ui::StoredTextRefusal& refusal)
{
    // The notice is anchored at the active cell's rectangle in the viewport.
    ui::DialogService::instance().notice(
        refusalTitle(), refusal.reason + u' ' + refusal.change + u'.', ui::Icon::Exclamation,
        viewport(), cellRect(sheet().activeRow(), sheet().activeCol()));
}

// Gives the band whose far edge lies within the grip of the point on a heading, and sets kind to
// the matching resize. It gives 0 and leaves kind alone when there is none or resizing is off.
int SheetView::resizeEdge(const QPoint& point, Drag& kind) const
{
    if (!m_headings || !sheet().options().allowResize) {
        return 0;
    }
    if (point.y() < colHeadingHeight() && point.x() >= rowHeadingWidth()) {
        const int x = point.x() - rowHeadingWidth() + horizontalScrollBar()->value();
        const int col = m_cols.bandAt(x - ResizeGrip);
        if (col >= 1 && col <= m_cols.count() &&
            std::abs(m_cols.start(col + 1) - x) <= ResizeGrip) {
            kind = Drag::ResizeCol;
            return col;
        }
    }
    if (point.x() < rowHeadingWidth() && point.y() >= colHeadingHeight()) {
        const int y = point.y() - colHeadingHeight() + verticalScrollBar()->value();
        const int row = m_rows.bandAt(y - ResizeGrip);
        if (row >= 1 && row <= m_rows.count() &&
            std::abs(m_rows.start(row + 1) - y) <= ResizeGrip) {
            kind = Drag::ResizeRow;
            return row;
        }
    }
    return 0;
}

void SheetView::mousePressEvent(QMouseEvent* event)
{
    ensureLayout();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A refused edit keeps the click from moving the selection, so the editor stays on its cell.
    if (isEditing() && !commitEdit()) {
        return;
    }
    setFocus();
    const QPoint point = event->position().toPoint();
    Drag kind = Drag::None;
    // Grabbing a heading edge starts a resize and does not change the selection.
    if (const int band = resizeEdge(point, kind)) {
        m_drag = kind;
        m_dragBand = band;
        return;
    }
    const int row = m_rows.bandAt(point.y() - colHeadingHeight() + verticalScrollBar()->value());
    const int col = m_cols.bandAt(point.x() - rowHeadingWidth() + horizontalScrollBar()->value());
    const bool inRow = row >= 1 && row <= m_rows.count();
    const bool inCol = col >= 1 && col <= m_cols.count();
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    // A click on a column heading selects whole columns from the anchor column to this one.
    // Without Shift, the column becomes the new anchor, with its first shown row active.
    if (point.y() < colHeadingHeight() && point.x() >= rowHeadingWidth() && inCol) {
        m_drag = Drag::Cols;
        if (!extend) {
            setActive(m_rows.nextShown(0), col);
        }
        m_cornerCol = col;
        sheet().setSelection(
            QList<CellRange>{{1, std::min(m_anchorCol, col), MaxRow, std::max(m_anchorCol, col)}});
    } else if (point.x() < rowHeadingWidth() && point.y() >= colHeadingHeight() && inRow) {
        m_drag = Drag::Rows;
        if (!extend) {
            setActive(row, m_cols.nextShown(0));
        }
        m_cornerRow = row;
        sheet().setSelection(
            QList<CellRange>{{std::min(m_anchorRow, row), 1, std::max(m_anchorRow, row), MaxCol}});
    } else if (inRow && inCol && point.x() >= rowHeadingWidth() &&
               point.y() >= colHeadingHeight()) {
        m_drag = Drag::Cells;
        if (extend) {
            selectTo(row, col);
        } else {
            setActive(row, col);
        }
    }
    viewport()->update();
}

// With no drag, only the cursor changes, showing whether a press would start a resize.
void SheetView::mouseMoveEvent(QMouseEvent* event)
{
    ensureLayout();
    const QPoint point = event->position().toPoint();
    const int y = point.y() - colHeadingHeight() + verticalScrollBar()->value();
    const int x = point.x() - rowHeadingWidth() + horizontalScrollBar()->value();
    const double upp = unitsPerPoint();
    switch (m_drag) {
    case Drag::None: {
        Drag kind = Drag::None;
        resizeEdge(point, kind);
        if (kind == Drag::ResizeCol) {
            viewport()->setCursor(Qt::SplitHCursor);
        } else if (kind == Drag::ResizeRow) {
            viewport()->setCursor(Qt::SplitVCursor);
        } else {
            viewport()->unsetCursor();
        }
        return;
    }
    case Drag::ResizeCol:
        // The new size is the pixels from the band's start to the pointer, never negative, given
        // back in points. For example, 80 pixels at 1.33 pixels per point is 60 points.
        sheet().setColWidth(m_dragBand, std::max(0, x - m_cols.start(m_dragBand)) / upp);
        return;
    case Drag::ResizeRow:
        sheet().setRowHeight(m_dragBand, std::max(0, y - m_rows.start(m_dragBand)) / upp);
        return;
    default:
        break;
    }
    // The pointer's band is held within the grid, so dragging past its edge selects to the last
    // row or column.
    const int row = std::clamp(m_rows.bandAt(y), 1, m_rows.count());
    const int col = std::clamp(m_cols.bandAt(x), 1, m_cols.count());
    if (m_drag == Drag::Cells) {
        selectTo(row, col);
    } else if (m_drag == Drag::Cols) {
        m_cornerCol = col;
        sheet().setSelection(
            QList<CellRange>{{1, std::min(m_anchorCol, col), MaxRow, std::max(m_anchorCol, col)}});
        viewport()->update();
    } else if (m_drag == Drag::Rows) {
        m_cornerRow = row;
        sheet().setSelection(
            QList<CellRange>{{std::min(m_anchorRow, row), 1, std::max(m_anchorRow, row), MaxCol}});
        viewport()->update();
    }
}

void SheetView::mouseReleaseEvent(QMouseEvent*)
{
    // Every drag ends with the release, whatever kind it was.
    m_drag = Drag::None;
}

void SheetView::mouseDoubleClickEvent(QMouseEvent* event)
{
    int row = 0;
    int col = 0;
    // Only a left double click on a cell is handled.
    if (event->button() != Qt::LeftButton || !cellAt(event->position().toPoint(), row, col)) {
        return;
    }
    const int attempts = m_editAttempts;
    emit cellDoubleClicked(row, col);
    // A host that answered the event by starting the edit itself (or was
    // refused it) has had its say; the user is told no twice.
    if (attempts == m_editAttempts) {
        // Edits with the stored entry and with Left and Right left to the editor, as F2 does.
        startEdit(false, false);
    }
}

} // namespace wexo::sheet
