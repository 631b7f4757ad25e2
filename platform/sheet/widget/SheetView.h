#pragma once

#include "SheetGeometry.h"
#include "SheetPainter.h"
#include "platform/sheet/Calculator.h"
#include "platform/sheet/CellRange.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace wexo::ui {
class StoredTextLineGuard;
struct StoredTextRefusal;
} // namespace wexo::ui

namespace wexo::sheet {

class Book;
class Sheet;

// The grid of the book's current sheet: headings, cells as SheetPainter draws
// them, the selection and the active cell, in-cell editing, and the sheet's
// objects as push buttons. Rows and columns that are hidden take no room.
// Edits go through Sheet::setText, so what a user types is what the model
// would be told by code; a locked cell of a protected sheet refuses them.
class SheetView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit SheetView(Book& book, QWidget* parent = nullptr);

    // Row and column headings (the "A B C" and "1 2 3" bars).
    bool headingsShown() const { return m_headings; }
    void setHeadingsShown(bool shown);

    // Opens the in-cell editor on the active cell: with the cell's entry, or
    // empty when clear; arrowsExit lets the arrow keys end the edit and move.
    // Returns false (after telling the user) when the cell may not be changed.
    bool startEdit(bool clear, bool arrowsExit);
    bool isEditing() const;
    // Writes the editor's text into the cell; false when the model refused it.
    bool commitEdit();
    void cancelEdit();

    // Where a cell lies in the viewport (empty when hidden); for tests and
    // for callers that place things over the grid.
    QRect cellRect(int row, int col);
    // The cell under a viewport point; nothing over headings or outside.
    bool cellAt(const QPoint& point, int& row, int& col);
    // Scrolls so that the cell is in view.
    void ensureVisible(int row, int col);

    // Writes a typed entry into a cell as the user's edit would, refusing it
    // (with a message) where the cell may not be changed and where it is
    // longer than a cell's text may be.
    bool enterText(int row, int col, const QString& text);
    // What an editor of an entry takes: well beyond what a cell holds, so
    // that a longer entry comes to enterText whole and is refused there
    // with a word, where an editor's own bound would cut it without one.
    static constexpr int EditorLength = 10 * int(Calculator::MaxTextLength);

signals:
    void cellDoubleClicked(int row, int col);
    // The active cell or the selection moved.
    void activeCellChanged();
    // The sheet's display switches were found changed (they change without
    // notice; the view takes them up when it paints).
    void displayOptionsChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Cells, Rows, Cols, ResizeRow, ResizeCol };

    Sheet& sheet() const;
    double zoom() const;
    double unitsPerPoint() const;
    int rowHeadingWidth() const;
    int colHeadingHeight() const;
    void invalidate();
    void ensureLayout();
    void relayout();
    void syncOptions();
    void placeEditor();
    void syncButtons();
    QList<PaintBand> shownBands(const SheetGeometry& geometry, int scroll, int offset,
                                int length) const;
    void paintHeadings(QPainter& painter, const QList<PaintBand>& rows,
                       const QList<PaintBand>& cols) const;
    void paintSelection(QPainter& painter) const;
    QRect areaRect(const CellRange& range) const;
    QRect shownCellRect(int row, int col) const;
    // Names what the user typed or pasted into the active cell that it
    // refuses, beside the cell, while the typing goes on.
    void noticeAtActiveCell(const ui::StoredTextRefusal& refusal);

    void moveActive(int rowStep, int colStep, bool extend);
    void tabTo(int step);
    void selectTo(int row, int col);
    void setActive(int row, int col);
    void clearSelection();
    void copySelection() const;
    void pasteClipboard();
    bool refuseIfLocked(int row, int col);
    QString entryText(int row, int col) const;
    int resizeEdge(const QPoint& point, Drag& kind) const;

    Book& m_book;
    bool m_headings = true;
    bool m_layoutDirty = true;
    SheetGeometry m_rows;
    SheetGeometry m_cols;
    QLineEdit* m_editor = nullptr;
    // Refuses typing the submission file could not carry.
    ui::StoredTextLineGuard* m_typing = nullptr;
    int m_editSheet = 0;
    int m_editRow = 0;
    int m_editCol = 0;
    bool m_arrowsExit = false;
    int m_editAttempts = 0; // edits started or refused, so far
    Drag m_drag = Drag::None;
    int m_dragBand = 0;
    // The selection runs from the anchor (the active cell) to the corner.
    int m_anchorRow = 1;
    int m_anchorCol = 1;
    int m_cornerRow = 1;
    int m_cornerCol = 1;
    QHash<QString, QPointer<QPushButton>> m_buttons;
    bool m_editBarShown = true;
};

} // namespace wexo::sheet
