/*
 * Builds and runs the LEA maintenance window. On construction it queries every LEA row, wraps the
 * open recordset in an LEATableModel and shows that model in DataGrid1. The model checks each
 * value through ValidateColumn before writing it. When a value is refused, the reason goes to the
 * status label and RetypingDelegate reopens the editor on the same cell with the refused text.
 * Write failures that the model reports also go to the status label. layoutControls places the
 * grid, notes, status line and buttons from the window size on every resize, and PrintMe turns
 * listingRows into a paged fixed-pitch listing.
 */
#include "WexoMaintLEA.h"

#include "FixedPitchListing.h"
#include "LEAListing.h"
#include "LEATableModel.h"
#include "ProgressSteps.h"
#include "main/shell/AppState.h"
#include "main/shell/MaximizeInFrame.h"
#include "main/shell/Wexodb.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/PaperSize.h"
#include "ui_WexoMaintLEA.h"
#include "util/WexoUtilities.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <optional>

namespace wexo::entry {

namespace {

// Twips are 1/1440 inch, so 15 twips per pixel lays out at 1440 / 15 = 96 pixels per inch.
constexpr double TwipsPerPixel = 15.0;

int pixels(int twips)
{
    // Rounds to the nearest pixel: 7000 twips gives 466.67 + 0.5, truncated to 467, and 50 twips
    // gives 3.83, truncated to 3.
    return int(twips / TwipsPerPixel + 0.5);
}

// Whether every character is a decimal digit and there are count of them.
bool digits(const QString& value, int count)
{
    // The size test comes first, so "1234" fails a count of 5 before any character is read; only
    // ASCII '0' to '9' pass, and other Unicode digits are refused.
    return value.size() == count &&
           std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Keeps a refused value in its cell: the editor opens again on the cell,
// holding the text that was refused, so that the user corrects it or presses
// Escape to undo the editing.
class RetypingDelegate : public QStyledItemDelegate
{
public:
    // The view is the delegate's Qt parent and deletes it; m_view is also the view on which
    // refused cells are reopened.
    explicit RetypingDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view) {}

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        // Only a line edit opened on the cell just refused gets the refused text; the pair is
        // dropped after one use, so a later edit of that cell shows the model's value again.
        if (line && m_refused && m_refused->first == index) {
            line->setText(m_refused->second);
            m_refused.reset();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        // Editors other than line edits keep the default write path and are never reopened.
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // A true result means the model took the value and nothing more is needed.
        if (model->setData(index, line->text()))
            return;
        // The refused text is kept against a persistent index, so it still names the right cell if
        // rows shift before the editor reopens.
        m_refused.emplace(QPersistentModelIndex(index), line->text());
        QPointer<QAbstractItemView> view = m_view;
        // setModelData runs while the current editor is still being committed, so reopening waits
        // for the event loop; the QPointer and the validity check end the callback if the view or
        // the row is gone by then.
        QTimer::singleShot(0, m_view, [view, index = QPersistentModelIndex(index)] {
            if (!view || !index.isValid())
                return;
            view->setCurrentIndex(index);
            view->edit(index);
        });
    }

private:
    QAbstractItemView* m_view;
    // Mutable because the delegate's overrides are const; it holds at most one refused cell with
    // its text.
    mutable std::optional<std::pair<QPersistentModelIndex, QString>> m_refused;
};

} // namespace

WexoMaintLEA::WexoMaintLEA(const EntryContext& context, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::WexoMaintLEA>()), m_context(context)
{
    ui->setupUi(this);
    // The window deletes itself when closed, whether by the Close button or by its frame.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->DataGrid1->setItemDelegate(new RetypingDelegate(ui->DataGrid1));
    // Clicking a column heading does nothing: it neither selects the column nor sorts.
    ui->DataGrid1->horizontalHeader()->setSectionsClickable(false);
    // Rows as high as a line of text, so that a screenful of them fits.
    ui->DataGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &WexoMaintLEA::PrintMe);
    connect(ui->cmdFirstRow, &QPushButton::clicked, this, [this] { goToRow(0); });
    // With no model, because the query failed, Last goes to row 0; goToRow then only focuses the
    // grid and clears the status.
    connect(ui->cmdLast, &QPushButton::clicked, this,
            [this] { goToRow(m_model ? m_model->storedRows() - 1 : 0); });
    connect(ui->cmdClose, &QPushButton::clicked, this, [this] {
        // Any cursor set on this widget is cleared before close, which with WA_DeleteOnClose also
        // deletes the window.
        unsetCursor();
        close();
    });

    SelectLEARows();
    ui->lblNotes->setText(QStringLiteral("Note 1: New Records are added on the '*' line after "
                                         "the last row.\r\n"
                                         "Note 2: Changes to this window are immediate. "
                                         "Press Escape in any cell to undo its current editing. "
                                         "\r\n"
                                         "Note 3: LEA Data may be Added or Changed but NOT "
                                         "Deleted. "));
    // Lays out once at the initial size; resizeEvent repeats it for every later size.
    layoutControls();
}

WexoMaintLEA::~WexoMaintLEA() = default;

void WexoMaintLEA::SelectLEARows()
{
    {
        // The inner block ends the progress object's lifetime before the result is checked and the
        // grid is built.
        ProgressSteps progress(m_context, QStringLiteral("Selecting Data..."));
        progress.set(5);
        // DBOwner is joined straight onto "LEA" with no separator added, and the rows come ordered
        // by county code, then by LEA identifier.
        m_queryText = QStringLiteral("Select * ") + QStringLiteral(" from ") +
                      m_context.state->DBOwner + QStringLiteral("LEA ") +
                      QStringLiteral("  order by CCode, Leaid");
        m_rows = m_context.db->GetRecordset(m_queryText);
        progress.set(50);
        // m_rowCount is fixed here at the recordset's count and does not grow with rows added
        // later; the full listing prints at most this many rows.
        m_rowCount = m_rows->IsOpen() ? int(m_rows->RecordCount()) : 0;
        progress.set(100);
    }
    // A query that failed has shown why; the grid stays empty.
    if (!m_rows->IsOpen())
        return;
    // The model shares the recordset and checks values through ValidateColumn; this window is its
    // Qt parent and deletes it.
    m_model = new LEATableModel(
        m_rows, [this](int column, const QString& value) { return ValidateColumn(column, value); },
        this);
    connect(m_model, &LEATableModel::writeFailed, this, &WexoMaintLEA::setStatus);
    ui->DataGrid1->setModel(m_model);
    // Starts the user on the first cell of the first row.
    ui->DataGrid1->setCurrentIndex(m_model->index(0, 0));
}

bool WexoMaintLEA::ValidateColumn(int ColIndex, const QString& Value)
{
    // Status and last message are cleared first, so an accepted value leaves no reason from an
    // earlier refusal.
    setStatus(QString());
    m_lastMessage.clear();
    QString refused;
    switch (ColIndex) {
    // LEAID must be exactly five digits: "01234" passes, while "1234" and "0123A" are refused.
    case 0:
        if (Value.isEmpty())
            refused = QStringLiteral("No Leaid!");
        else if (!digits(Value, 5))
            refused = QStringLiteral("LEAID not 5 digits!");
        break;
    case 1:
        if (Value.isEmpty())
            refused = QStringLiteral("No Name!");
        break;
    case 2:
        // The county lookup runs last, only for a well-formed code: "7" fails as not 2 digits, and
        // "07" passes only if that county exists.
        if (Value.isEmpty())
            refused = QStringLiteral("No CountyID!");
        else if (!digits(Value, 2))
            refused = QStringLiteral("CountyId not 2 digits!");
        else if (!countyExists(Value))
            refused = QStringLiteral("Invalid CountyId!");
        break;
    // Only the capital letters C, D and J are taken, so "c" or "CD" is refused.
    case 3:
        if (Value.isEmpty())
            refused = QStringLiteral("No LEAType!");
        else if (Value != u"C" && Value != u"D" && Value != u"J")
            refused = QStringLiteral("LEAType not C, D, or J!");
        break;
    case 4: {
        // Two digits alone are not enough: "13" passes the digit check but is refused because it
        // is not in this list.
        static const QStringList known = {
            QStringLiteral("00"), QStringLiteral("12"), QStringLiteral("42"), QStringLiteral("48"),
            QStringLiteral("52"), QStringLiteral("54"), QStringLiteral("56")};
        if (Value.isEmpty())
            refused = QStringLiteral("No DistrictType!");
        else if (!digits(Value, 2))
            refused = QStringLiteral("DistrictType not 2 digits!");
        else if (!known.contains(Value))
            refused = QStringLiteral("Invalid DistrictType (not 00, 12, 42, 48, 52, 54, or 56)");
        break;
    }
    // Columns past 4 have no rule and accept any value, the empty one included.
    default:
        break;
    }
    if (refused.isEmpty())
        return true;
    // The reason goes to both the status label and m_lastMessage, which lastMessage() returns.
    setStatus(refused);
    m_lastMessage = refused;
    return false;
}

bool WexoMaintLEA::countyExists(const QString& code) const
{
    try {
        // A county exists when the lookup for exactly that code returns a non-empty county name.
        return !m_context.db->GetCounty(CriteriaValue::Equal(code), "CntyName").isEmpty();
    } catch (const RuntimeError& error) {
        // The county table could not be read: the code is not taken.
        WexoUtilities::ErrorProc(error, QStringLiteral("ValidateColumn"));
        return false;
    }
}

QList<QStringList> WexoMaintLEA::listingRows(bool selection) const
{
    // No model means the query failed, so there is nothing to list.
    if (!m_model)
        return {};
    // Positions are 1-based: the full listing takes positions 1 through m_rowCount, which are
    // model rows 0 to m_rowCount - 1.
    int first = 1;
    int last = m_rowCount;
    if (selection) {
        // A selection starts at the current row and takes one screenful: with row 3 current and 17
        // rows shown, positions 4 to 20 give rows 3 to 19.
        const int current = ui->DataGrid1->currentIndex().row();
        first = current >= 0 && current < m_model->storedRows() ? current + 1 : 0;
        last = first + m_rowsShown - 1;
    }
    QList<QStringList> rows;
    // The bound is capped at storedRows: with 20 rows, row 10 current and 17 shown, positions 11
    // to 20 print 10 rows.
    for (int position = std::max(first, 1); position <= std::min(last, m_model->storedRows());
         ++position)
        rows << m_model->rowValues(position - 1);
    return rows;
}

void WexoMaintLEA::PrintMe()
{
    QPrinter printer;
    // The default paper size is set before the dialog opens, so the user sees it and may change
    // it.
    ui::PaperSize::ApplyDefault(printer);
    // A cancelled dialog returns false and nothing is printed.
    if (!ui::DialogService::instance().print(printer, this, true))
        return;
    // The print date uses the locale's short date-and-time format.
    const QString date = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    // Choosing Selection as the dialog's range prints the screenful from the current row; any
    // other range prints every row.
    FixedPitchListing::print(
        LEAListing::pages(listingRows(printer.printRange() == QPrinter::Selection), date), printer);
}

void WexoMaintLEA::goToRow(int row)
{
    if (m_model) {
        // Scrolling fully left first keeps the first column in view when the target cell is shown.
        ui->DataGrid1->horizontalScrollBar()->setValue(0);
        // Negative rows become 0; for example, Last on an empty model asks for -1.
        const QModelIndex cell = m_model->index(std::max(row, 0), 0);
        ui->DataGrid1->setCurrentIndex(cell);
        ui->DataGrid1->scrollTo(cell);
    }
    // Focus and the cleared status happen even without a model, so each button returns the user to
    // the grid.
    ui->DataGrid1->setFocus();
    setStatus(QString());
}

void WexoMaintLEA::setStatus(const QString& text)
{
    ui->lblStatusBar->setText(text);
}

void WexoMaintLEA::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Print acts on the active window only: the frame tells when this one is.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && !m_shown) {
        connect(frame, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates, Qt::WindowStates state) {
                    // Print is enabled exactly when the frame's new state has the WindowActive
                    // flag.
                    ui->cmdPrint->setEnabled(state.testFlag(Qt::WindowActive));
                });
    }
    m_shown = shell::maximizeInFrame(this, m_shown);
}

void WexoMaintLEA::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every size change recomputes the layout; layoutControls itself skips minimized windows.
    layoutControls();
}

void WexoMaintLEA::layoutControls()
{
    // Nothing moves while this widget or its top-level window is minimized, so the controls keep
    // the sizes from the last normal layout.
    if (isMinimized() || (window() != this && window()->isMinimized()))
        return;
    const int W = width();
    const int H = height();
    QTableView* grid = ui->DataGrid1;
    // A window at least pixels(7000) = 467 pixels high shows 17 rows and a shorter one 10; the
    // selection listing uses the same count.
    m_rowsShown = H >= pixels(7000) ? 17 : 10;
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    const int heading = grid->horizontalHeader()->sizeHint().height();
    // The grid takes 95% of the width, rounded: a width of 800 gives 760.
    const int G = int(0.95 * W + 0.5);
    // The height fits exactly m_rowsShown rows plus the heading and both frame edges: 20-pixel
    // rows, a 24-pixel heading and a 1-pixel frame give 17 * 20 + 24 + 2 = 366.
    grid->setGeometry(grid->x(), grid->y(), G,
                      rowHeight * m_rowsShown + heading + 2 * grid->frameWidth());
    // Fractions of the grid width per column, with the name taking half: at G = 760 the widths are
    // 76, 380, 76, 76 and 76, leaving 76 pixels unassigned.
    const double widths[] = {0.1, 0.5, 0.1, 0.1, 0.1};
    for (int column = 0; column < 5; ++column)
        grid->setColumnWidth(column, int(widths[column] * G));

    // The notes and the status line keep their places in the window's
    // height but never go under the grid or the notes above them.
    const int notesWidth = W - 2 * grid->x();
    // The notes span the window less the grid's left margin on each side; at H = 600 they start at
    // 360 unless the grid ends lower.
    const int notesTop = std::max(int(0.6 * H), grid->geometry().bottom() + 6);
    ui->lblNotes->setGeometry(grid->x(), notesTop, notesWidth,
                              ui->lblNotes->heightForWidth(notesWidth));
    // The status line sits at 81.3% of the height, 487 at H = 600, or 4 pixels under the notes if
    // they reach further; it is pixels(200) = 13 pixels narrower than the window.
    const int statusTop = std::max(int(0.813 * H), ui->lblNotes->geometry().bottom() + 4);
    ui->lblStatusBar->setGeometry(ui->lblStatusBar->x(), statusTop, W - pixels(200),
                                  ui->lblStatusBar->height());

    // All four buttons share one row, pixels(50) = 3 pixels above the bottom, measured from the
    // Print button's height.
    const int top = H - ui->cmdPrint->height() - pixels(50);
    ui->cmdPrint->move(ui->cmdPrint->x(), top);
    // Close sits pixels(100) = 7 pixels in from the right edge, and Print keeps its horizontal
    // place from the form.
    ui->cmdClose->move(W - ui->cmdClose->width() - pixels(100), top);
    // Last and First are centred on the two-thirds and one-third points of the width.
    ui->cmdLast->move(2 * W / 3 - ui->cmdLast->width() / 2, top);
    ui->cmdFirstRow->move(W / 3 - ui->cmdFirstRow->width() / 2, top);
}

} // namespace wexo::entry
