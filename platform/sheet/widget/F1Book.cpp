/*
 * Puts a Book on screen as a grid (SheetView), a sheet tab bar and an entry bar showing the active
 * cell's reference and entry, and passes the control's settings and operations through to the
 * book. Sheets are numbered from 1 and tabs from 0, so tab i stands for sheet i + 1 everywhere
 * below. The book's viewChanged and cellsChanged signals and the view's cell signals drive the
 * private rebuildTabs, placeTabs and syncEntryBar, which redo the tabs, the tab bar's place and
 * the entry bar from the book's state. Pending grid edits are committed before sheet switches and
 * printing, and cancelled before a file replaces the book.
 */
#include "F1Book.h"

#include "RowHeightFit.h"
#include "SheetPrinter.h"
#include "SheetView.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/io/WorkbookImport.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/StoredTextLineGuard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTabBar>
#include <QVBoxLayout>

namespace wexo::sheet {

// m_view is built on *m_book inside this list, which works because m_book is declared before
// m_view and so is constructed first.
F1Book::F1Book(QWidget* parent)
    : QWidget(parent), m_book(new Book(this)), m_view(new SheetView(*m_book, this)),
      m_tabs(new QTabBar(this)), m_entryBar(new QWidget(this)), m_reference(new QLabel(m_entryBar)),
      m_entry(new QLineEdit(m_entryBar)), m_layout(new QVBoxLayout(this))
{
    m_view->setObjectName(QStringLiteral("grid"));
    // Focus given to the control goes to the grid.
    setFocusProxy(m_view);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_entry->setObjectName(QStringLiteral("entry"));
    // The entry bar takes no more characters than the in-cell editor does.
    m_entry->setMaxLength(SheetView::EditorLength);
    m_entryGuard = new ui::StoredTextLineGuard(m_entry, QStringLiteral("A cell"),
                                               [] { return QStringLiteral("Sorry..."); });
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto* entryLayout = new QHBoxLayout(m_entryBar);
    entryLayout->setContentsMargins(2, 2, 2, 2);
    m_reference->setMinimumWidth(60);
    entryLayout->addWidget(m_reference);
    entryLayout->addWidget(m_entry, 1);
    m_layout->addWidget(m_entryBar);
    m_layout->addWidget(m_view, 1);

    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab < 0 || tab + 1 == m_book->currentSheet()) {
            return;
        }
        // A pending edit the grid refuses keeps the user on the current sheet: the tab bar is set
        // back to it and the sheet is not switched.
        if (!m_view->commitEdit()) {
            m_tabs->setCurrentIndex(m_book->currentSheet() - 1);
            return;
        }
        m_book->setCurrentSheet(tab + 1);
    });
    connect(m_tabs, &QTabBar::tabBarDoubleClicked, this, [this](int tab) {
        // Renaming is allowed only on sheets whose options permit tab editing. A cancelled dialog
        // or a blank name leaves the old name.
        if (tab < 0 || !m_book->sheet(tab + 1).options().allowTabEditing) {
            return;
        }
        Sheet& sheet = m_book->sheet(tab + 1);
        const auto name = ui::DialogService::instance().input(
            QStringLiteral("Rename Sheet"), QStringLiteral("Sheet name:"), sheet.name(), this);
        if (name && !name->trimmed().isEmpty()) {
            sheet.setName(name->trimmed());
            rebuildTabs();
        }
    });

    connect(m_entry, &QLineEdit::returnPressed, this, &F1Book::commitEntryBar);
    connect(m_book, &Book::objectClicked, this, &F1Book::objClick);
    // A view change may switch the tab display, so the tab bar is placed again. cellsChanged
    // cannot move the tabs and skips that step.
    connect(m_book, &Book::viewChanged, this, [this] {
        rebuildTabs();
        placeTabs();
        syncEntryBar();
    });
    connect(m_book, &Book::cellsChanged, this, [this] {
        rebuildTabs(); // a sheet may have been renamed
        syncEntryBar();
    });
    connect(m_view, &SheetView::activeCellChanged, this, &F1Book::syncEntryBar);
    connect(m_view, &SheetView::displayOptionsChanged, this, &F1Book::syncEntryBar);
    connect(m_view, &SheetView::cellDoubleClicked, this, &F1Book::dblClick);
    // Brings the widgets to the book's state at construction. Because m_placedTabs starts at -1,
    // placeTabs lays out the tab bar this first time.
    rebuildTabs();
    placeTabs();
    syncEntryBar();
}

F1Book::~F1Book() = default;

// --- settings ------------------------------------------------------------------

int F1Book::viewScale() const
{
    return m_book->viewScale();
}

void F1Book::setViewScale(int percent)
{
    m_book->setViewScale(percent);
}

int F1Book::showTabs() const
{
    return m_book->tabDisplay();
}

void F1Book::setShowTabs(int display)
{
    m_book->setTabDisplay(display);
}

bool F1Book::isModified() const
{
    return m_book->isModified();
}

bool F1Book::autoRecalc() const
{
    return m_book->autoRecalc();
}

void F1Book::setAutoRecalc(bool on)
{
    m_book->setAutoRecalc(on);
    // Repainted because the values shown may now differ.
    m_view->viewport()->update();
}

void F1Book::setModified(bool modified)
{
    m_book->setModified(modified);
}

QString F1Book::title() const
{
    return m_book->title();
}

void F1Book::setTitle(const QString& title)
{
    m_book->setTitle(title);
}

int F1Book::currentSheet() const
{
    return m_book->currentSheet();
}

void F1Book::setCurrentSheet(int index)
{
    // A pending edit is committed before leaving the sheet, so it lands on the sheet it was typed
    // on.
    m_view->commitEdit();
    m_book->setCurrentSheet(index);
}

int F1Book::sheetCount() const
{
    return m_book->sheetCount();
}

int F1Book::activeRow() const
{
    return m_book->current().activeRow();
}

int F1Book::activeCol() const
{
    return m_book->current().activeCol();
}

QString F1Book::selection() const
{
    // Each selected area becomes reference text, joined by commas: areas B3:D5 and F1 give
    // "B3:D5,F1". An empty selection gives an empty string.
    QStringList areas;
    for (const CellRange& area : m_book->current().selection()) {
        areas.append(A1Reference::range(area));
    }
    return areas.join(QLatin1Char(','));
}

void F1Book::setSelection(const QString& reference)
{
    Sheet& sheet = m_book->current();
    sheet.setSelection(reference);
    // setSelection has moved the active cell to the first cell of the reference, so the grid
    // scrolls to bring it into view.
    m_view->ensureVisible(sheet.activeRow(), sheet.activeCol());
}

bool F1Book::headingsShown() const
{
    return m_view->headingsShown();
}

void F1Book::setHeadingsShown(bool shown)
{
    m_view->setHeadingsShown(shown);
}

// --- operations ------------------------------------------------------------------

int F1Book::read(const QString& path)
{
    // An edit in progress is dropped, not committed, because the book it belongs to is about to be
    // replaced.
    m_view->cancelEdit();
    const auto type = WorkbookImport::read(*m_book, path);
    // The reference spreadsheet fits the rows of automatic height of an
    // .ods book on opening it, and keeps the heights an .xlsx book gives.
    if (type == WorkbookImport::FileType::Ods) {
        for (int i = 1; i <= m_book->sheetCount(); ++i)
            RowHeightFit::fit(m_book->sheet(i));
    }
    // Buttons the workbook declares by name appear with it; a book just read
    // is not modified.
    m_book->createObjectsFromNames();
    m_book->setModified(false);
    rebuildTabs();
    // The result is the FileType's numeric value, which callers see as 0 for .xlsx and 1 for .ods.
    return static_cast<int>(type);
}

QString F1Book::openFileDialog(const QString& title, QWidget* owner)
{
    const QString path = ui::DialogService::instance().openFile(
        title, QString(), QStringLiteral("Workbooks (*.xlsx *.ods *.vts);;All files (*)"),
        owner ? owner : this);
    // The dialog gives an empty path when the user cancels, and that is reported as an error.
    if (path.isEmpty()) {
        throw SheetError(SheetError::LoadCancelled, QStringLiteral("The user cancelled."));
    }
    return path;
}

void F1Book::recalc()
{
    m_book->recalc();
    m_view->viewport()->update();
}

void F1Book::setActiveCell(int row, int col)
{
    m_book->current().setActiveCell(row, col);
    m_view->ensureVisible(row, col);
}

void F1Book::startEdit(bool clear, bool inCell, bool arrowsExit)
{
    const Sheet& sheet = m_book->current();
    // The edit goes into the grid when asked for in-cell or when the entry bar is hidden.
    // arrowsExit applies only to the grid's editor.
    if (inCell || !m_entryBar->isVisible()) {
        m_view->startEdit(clear, arrowsExit);
        return;
    }
    // On a cell that cannot be edited, the request still goes to the grid, so the user gets the
    // grid's response rather than a silent entry bar.
    if (!sheet.isEditable(sheet.activeRow(), sheet.activeCol())) {
        // The grid tells the user why nothing happens.
        m_view->startEdit(clear, arrowsExit);
        return;
    }
    if (clear) {
        m_entry->clear();
    }
    m_entry->setFocus();
}

void F1Book::filePrint(bool showDialog)
{
    filePrintEx(showDialog, false);
}

void F1Book::filePrintEx(bool showDialog, bool wholeBook)
{
    m_view->commitEdit();
    QPrinter printer(QPrinter::HighResolution);
    // A named output file takes precedence over a named printer and turns the output into PDF.
    // With neither set, the printer's defaults stand.
    printer.setDocName(m_printDocName.isEmpty() ? m_book->title() : m_printDocName);
    if (!m_printFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printFileName);
    } else if (!m_printerName.isEmpty()) {
        printer.setPrinterName(m_printerName);
    }
    // Cancelling the dialog raises the same LoadCancelled code that a cancelled open-file dialog
    // raises.
    if (showDialog && !ui::DialogService::instance().print(printer, this)) {
        throw SheetError(SheetError::LoadCancelled, QStringLiteral("Printing was cancelled."));
    }
    printTo(printer, wholeBook);
}

void F1Book::printTo(QPrinter& printer, bool wholeBook)
{
    // Committing the pending edit first means the printout includes the value being typed.
    m_view->commitEdit();
    QList<int> sheets;
    if (wholeBook) {
        for (int index = 1; index <= m_book->sheetCount(); ++index) {
            sheets.append(index);
        }
    } else {
        sheets.append(m_book->currentSheet());
    }
    // Sheet numbers are passed from 1, in book order.
    SheetPrinter(*m_book).print(printer, sheets);
}

// --- tabs and entry bar ---------------------------------------------------------------

void F1Book::rebuildTabs()
{
    // Blocked so that removing, adding and selecting tabs here does not reach the currentChanged
    // handler, which would commit edits and switch sheets.
    const QSignalBlocker block(m_tabs);
    // Surplus tabs are removed from the end. Existing tabs are then reused by position, and only
    // changed names are set.
    while (m_tabs->count() > m_book->sheetCount()) {
        m_tabs->removeTab(m_tabs->count() - 1);
    }
    for (int index = 1; index <= m_book->sheetCount(); ++index) {
        const Sheet& sheet = m_book->sheet(index);
        const QString name = sheet.name();
        if (index > m_tabs->count()) {
            m_tabs->addTab(name);
        } else if (m_tabs->tabText(index - 1) != name) {
            m_tabs->setTabText(index - 1, name);
        }
        // A hidden sheet has no tab to click, as in the reference
        // spreadsheet; only the program may show it, and then its tab stands
        // while it is in view. Qt's tab bar forgets that a name changed
        // while it was hidden when told a tab's visibility again unchanged,
        // and then shows the new name in the old name's width: it is told
        // only of a change.
        const bool visible = !sheet.isHidden() || index == m_book->currentSheet();
        if (m_tabs->isTabVisible(index - 1) != visible)
            m_tabs->setTabVisible(index - 1, visible);
    }
    // Selects the current sheet's tab; the sheet number is one more than the tab index.
    m_tabs->setCurrentIndex(m_book->currentSheet() - 1);
}

void F1Book::placeTabs()
{
    const int display = m_book->tabDisplay();
    // Compares with the display the layout was last made for, so the tab bar is moved only when
    // the display changes.
    if (display == m_placedTabs) {
        return;
    }
    m_placedTabs = display;
    m_layout->removeWidget(m_tabs);
    if (display == TabsNone) {
        m_tabs->hide();
        return;
    }
    // The layout holds the entry bar and then the grid. Top tabs go between the two; any other
    // display code that is not TabsNone puts them below the grid.
    if (display == TabsTop) {
        m_tabs->setShape(QTabBar::RoundedNorth);
        m_layout->insertWidget(m_layout->indexOf(m_view), m_tabs);
    } else {
        m_tabs->setShape(QTabBar::RoundedSouth);
        m_layout->insertWidget(m_layout->indexOf(m_view) + 1, m_tabs);
    }
    m_tabs->show();
}

void F1Book::syncEntryBar()
{
    const Sheet& sheet = m_book->current();
    const int row = sheet.activeRow();
    const int col = sheet.activeCol();
    // Whether the entry bar shows is a per-sheet option, so it is re-read on each sync.
    m_entryBar->setVisible(sheet.options().showEditBar);
    m_reference->setText(A1Reference::cell(row, col));
    // The reference label always follows the active cell. Unsaved typing in the entry bar is kept
    // and not overwritten.
    if (m_entry->hasFocus() && m_entry->isModified()) {
        return; // the user is typing there
    }
    // A protected sheet hides the entry of a cell formatted as hidden, leaving the bar empty.
    const bool hiddenFormula = sheet.isProtected() && sheet.format(row, col).hidden;
    const QString entry = hiddenFormula ? QString() : sheet.entry(row, col);
    m_entryGuard->accept(entry);
    m_entry->setText(entry);
    m_entry->setReadOnly(!sheet.isEditable(row, col));
    // Cleared so that the typing check above responds only to the user's own edits.
    m_entry->setModified(false);
}

void F1Book::commitEntryBar()
{
    const Sheet& sheet = m_book->current();
    // When enterText refuses the text, it stays in the entry bar with focus, so the user can
    // correct it.
    if (m_view->enterText(sheet.activeRow(), sheet.activeCol(), m_entry->text())) {
        m_entry->setModified(false);
        m_view->setFocus();
    }
}

} // namespace wexo::sheet
