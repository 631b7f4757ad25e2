// The entry lists window: opening and closing, the data groups of the period,
// the two lists and their queries, the enabling of the edit buttons, sorting
// and the printed listing. The buttons' actions are in DoviZareInputEdits.cpp.

#include "DoviZareInput.h"

#include "BoundSql.h"
#include "DoviZareSubInput.h"
#include "LedgerAmount.h"
#include "LedgerListing.h"
#include "ProgressSteps.h"
#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "main/shell/MaximizeInFrame.h"
#include "main/shell/Module1.h"
#include "main/shell/Wexodb.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/PaperSize.h"
#include "ui_DoviZareInput.h"
#include "util/PeriodDataSets.h"
#include "util/WexoUtilities.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QPrinter>

namespace wexo::entry {

namespace {

// Name of the lock this window sets for the LEA and period while it has write access; it is
// released on unload, or at once when the set reports a holder.
const QString LockName = QStringLiteral("USERDATA");

QString yearText(int year)
{
    // A non-negative year gets the list's leading blank, e.g. 2023 gives " 2023"; a negative one
    // stays "-5" with no blank.
    return (year < 0 ? QString() : QStringLiteral(" ")) + QString::number(year);
}

DoviZareInput::Entry entry(int year, const QString& colCode)
{
    // The two-digit following year: 2023 gives "24", and 2099 gives "00" since (2099+1) % 100 is
    // 0. So 2023 with BB shows " 2023/24 " followed by the column code's description.
    const QString following = QStringLiteral("%1").arg((year + 1) % 100, 2, 10, QLatin1Char('0'));
    return {yearText(year), colCode,
            yearText(year) + u'/' + following + u' ' + shell::Module1::ColCodeDesc(colCode)};
}

// Lets pending paints and clicks run during long fills; SelectData's m_filling flag keeps such a
// click from starting a second fill meanwhile.
void yieldToEvents()
{
    QCoreApplication::processEvents();
}

} // namespace

DoviZareInput::Entries DoviZareInput::entriesFor(const QString& period, const QString& budgetFY,
                                                 const QString& actualsFY, const QString& interimFY)
{
    // toInt yields 0 for text that is no number, so a blank fiscal year shows as " 0/01".
    const int budget = budgetFY.trimmed().toInt();
    const int actuals = actualsFY.trimmed().toInt();
    Entries result;
    QList<Entry>& entries = result.entries;
    // Budget periods list the budget year under BB and the actuals year under BE; BD2 adds the
    // actuals year under BA.
    if (period == QLatin1String("BS1") || period == QLatin1String("BD1") ||
        period == QLatin1String("BD2")) {
        entries << entry(budget, QStringLiteral("BB")) << entry(actuals, QStringLiteral("BE"));
        if (period == QLatin1String("BD2"))
            entries << entry(actuals, QStringLiteral("BA"));
    } else if (period == QLatin1String("A")) {
        // The actuals period lists the actuals year under BA first, then the budget year under BB.
        entries << entry(actuals, QStringLiteral("BA")) << entry(budget, QStringLiteral("BB"));
    } else if (period == QLatin1String("I1") || period == QLatin1String("I2") ||
               period == QLatin1String("I3")) {
        const int interim = interimFY.trimmed().toInt();
        // Interim periods list eleven years from the budget year, four codes each, 44 entries in
        // all. The IO entry of the interim year is preselected: budget 2020 and interim 2022 give
        // j = 2, so index 2*4 = 8.
        for (int j = 0; j <= 10; ++j) {
            for (const char* code : {"IO", "IB", "IA", "IP"}) {
                if (budget + j == interim && qstrcmp(code, "IO") == 0)
                    result.selected = int(entries.size());
                entries << entry(budget + j, QString::fromLatin1(code));
            }
        }
    } else {
        // For an unknown period there are no entries and selected stays -1, so addEntries chooses
        // nothing and SelectData never loads.
        return result;
    }
    const QString colCode = WexoUtilities::PeriodColCode(period);
    // Non-interim periods preselect the first entry whose column code is the period's own; for
    // interim periods the loop condition excludes every match, keeping the IO choice.
    for (int i = 0; result.selected < 0 && i < entries.size(); ++i) {
        if (!period.startsWith(u'I') && entries[i].colCode == colCode)
            result.selected = i;
    }
    // When nothing matched, e.g. an interim year outside the eleven listed, the first entry is
    // chosen.
    if (result.selected < 0)
        result.selected = 0;
    return result;
}

DoviZareInput::GLButtons DoviZareInput::glButtonsFor(bool clickedSelected, bool clickedEditable,
                                                     int numSelected, bool readOnly)
{
    GLButtons buttons;
    // No selection enables nothing, not even Total.
    if (numSelected == 0)
        return buttons;
    // Total needs only a selection; group delete also needs write access; Change and Delete
    // further need the current row itself selected and its flag editable.
    buttons.deleteForm = !readOnly;
    buttons.total = true;
    buttons.change = buttons.del = clickedSelected && clickedEditable && !readOnly;
    return buttons;
}

DoviZareInput::DoviZareInput(const EntryContext& context, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::DoviZareInput>()), m_context(context)
{
    ui->setupUi(this);
    // The label order must match GLColumn, since the code indexes columns by it.
    ui->ListViewGL->setHeaderLabels(
        {QStringLiteral("Fund"), QStringLiteral("Resource"), QStringLiteral("Project Year"),
         QStringLiteral("Goal"), QStringLiteral("Function"), QStringLiteral("Object"),
         QStringLiteral("Value"), QStringLiteral("Flag"), QStringLiteral("SortedValue")});
    ui->ListViewGL->headerItem()->setTextAlignment(Value, Qt::AlignRight | Qt::AlignVCenter);
    // The sort key column is hidden; sortList redirects clicks on Value to it.
    ui->ListViewGL->setColumnHidden(SortedValue, true);
    ui->ListViewSupp->setHeaderLabels({QStringLiteral("Element"), QStringLiteral("Value")});
    // Header clicks sort through sortList, and rows are selected whole.
    for (QTreeWidget* list : {ui->ListViewGL, ui->ListViewSupp}) {
        list->header()->setSectionsClickable(true);
        WexoUtilities::FullRowSelect(list, true);
    }

    // Clicking a data group reloads the list for it; the radio buttons switch between the two
    // tables and reload too.
    connect(ui->listFYColCode, &QListWidget::itemClicked, this,
            [this] { chooseEntry(ui->listFYColCode->currentRow()); });
    connect(ui->optUserGL, &QRadioButton::clicked, this, [this] { chooseMode(true); });
    connect(ui->optElement, &QRadioButton::clicked, this, [this] { chooseMode(false); });
    connect(ui->ListViewGL, &QTreeWidget::itemSelectionChanged, this,
            &DoviZareInput::onGLSelectionChanged);
    connect(ui->ListViewSupp, &QTreeWidget::itemSelectionChanged, this,
            &DoviZareInput::onSuppSelectionChanged);
    connect(ui->ListViewGL->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortList(ui->ListViewGL, column); });
    connect(ui->ListViewSupp->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortList(ui->ListViewSupp, column); });
    connect(ui->cmdAdd, &QPushButton::clicked, this, &DoviZareInput::cmdAdd_Click);
    connect(ui->cmdChange, &QPushButton::clicked, this, &DoviZareInput::cmdChange_Click);
    connect(ui->cmdDelete, &QPushButton::clicked, this, &DoviZareInput::cmdDelete_Click);
    connect(ui->cmdDeleteForm, &QPushButton::clicked, this, &DoviZareInput::cmdDeleteForm_Click);
    connect(ui->cmdTotal, &QPushButton::clicked, this, &DoviZareInput::cmdTotal_Click);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &DoviZareInput::PrintMe);
    // Close first restores any override cursor; closeEvent then runs unload.
    connect(ui->cmdClose, &QPushButton::clicked, this, [this] {
        QApplication::restoreOverrideCursor();
        close();
    });
    // load comes last: it fills the data-group list and loads the preselected group into the lists
    // set up above.
    load();
}

DoviZareInput::~DoviZareInput()
{
    // unload is guarded by m_unloaded, so a window already closed does not recalculate or release
    // its lock a second time.
    unload();
}

void DoviZareInput::load()
{
    // Every button starts disabled; Print and Close come back here, the rest through SetupList and
    // the selection handlers.
    for (QPushButton* button : {ui->cmdClose, ui->cmdAdd, ui->cmdChange, ui->cmdDelete,
                                ui->cmdDeleteForm, ui->cmdPrint, ui->cmdTotal})
        button->setEnabled(false);
    ui->cmdTotal->setVisible(true);
    ui->ListViewGL->hide();
    ui->ListViewSupp->hide();
    ui->lblDescription->setText(
        QStringLiteral("Note 1: New Records are added on the '*' line after the last row.\r\n"
                       "Note 2: Changes to this window are immediate. Press Escape in any cell "
                       "to undo its current editing. \r\n"
                       "Note 3: Supplemental Data is Read-Only, but an entire form may be "
                       "deleted. \r\n"
                       "Note 4: General Ledger data is fully editable but only if Fund has no "
                       "Imported data."));

    // The lock check comes before the first load so SetupList already knows whether Add may be
    // enabled.
    m_readOnly = !checkPeriodLocks();
    ui->cmdPrint->setEnabled(true);
    m_listsModified = false;

    const shell::AppState& state = *m_context.state;
    // The LEA and period texts are kept for the printed listing's header.
    m_leaHeaderText =
        state.CurrentLEA + QStringLiteral("  ") + m_context.db->GetLEA(state.CurrentLEA, "Name");
    m_periodHeaderText = shell::Module1::PeriodDesc(state.CurrentPeriod);
    // Loads the preselected data group, which runs SelectData and SetupList.
    addEntries();

    yieldToEvents();
    // The current line and the list of modified data sets start empty for this window.
    m_line.fill(QString());
    m_modifiedDataSets.clear();
    ui->cmdClose->setEnabled(true);
}

// The locks of every data set of the period, each with its own fiscal year.
// With none the window takes its own lock; otherwise, or when another user
// took the lock in the meantime, it opens read-only. True for write access.
bool DoviZareInput::checkPeriodLocks()
{
    const shell::AppState& state = *m_context.state;
    QString locks;
    for (const PeriodDataSet& dataSet : PeriodDataSets::of(state.CurrentPeriod, state.BudgetFY,
                                                           state.ActualsFY, state.InterimFY)) {
        locks = WexoUtilities::JoinLockLists(
            locks, m_context.locks->CheckLock(state.CurrentLEA, dataSet.fiscalYear,
                                              state.CurrentPeriod, dataSet.colCode, QString()));
    }
    // Empty means no data set of the period is locked; only then does the window try its own lock.
    if (locks.isEmpty()) {
        locks =
            m_context.locks->SetOrReleaseLock(QStringLiteral("SET"), state.CurrentLEA,
                                              state.CurrentPeriod, LockName, QString(), QString());
        // SetOrReleaseLock returns no text when the lock was taken; any text names the holder and
        // is shown in the message below.
        if (locks.isEmpty())
            return true;
        // What this window did take goes back at once.
        m_context.locks->SetOrReleaseLock(QStringLiteral("RELEASE"), state.CurrentLEA,
                                          state.CurrentPeriod, LockName, QString(), QString());
    }
    ui::DialogService::instance().message(
        QStringLiteral("Data Locked"),
        locks + QStringLiteral("\r\nThe selected form/window will be viewable only - \r\nNo "
                               "changes allowed until all open forms are closed."),
        ui::Buttons::Ok, ui::Icon::None, this);
    return false;
}

void DoviZareInput::addEntries()
{
    const shell::AppState& state = *m_context.state;
    ui->listFYColCode->clear();
    // The list's rows and m_entries come from the same Entries, so a row number indexes m_entries.
    const Entries entries =
        entriesFor(state.CurrentPeriod, state.BudgetFY, state.ActualsFY, state.InterimFY);
    m_entries = entries.entries;
    for (const Entry& entry : m_entries)
        ui->listFYColCode->addItem(entry.text);
    // selected is -1 only for an unknown period, and then nothing is loaded.
    if (entries.selected >= 0) {
        ui->listFYColCode->setCurrentRow(entries.selected);
        chooseEntry(entries.selected);
    }
}

void DoviZareInput::chooseEntry(int index)
{
    // Out-of-range rows, such as -1 for no current row, are ignored.
    if (index < 0 || index >= m_entries.size())
        return;
    m_selectedEntryIndex = index;
    m_selectedEntryText = m_entries[index].text;
    SelectData();
}

void DoviZareInput::chooseMode(bool generalLedger)
{
    // Only the title and the shown list change; the chosen data group stays.
    setWindowTitle(generalLedger ? QStringLiteral("General Ledger Input")
                                 : QStringLiteral("Supplemental Input"));
    SelectData();
}

bool DoviZareInput::generalLedger() const
{
    return ui->optUserGL->isChecked();
}

QTreeWidget* DoviZareInput::shownList() const
{
    return generalLedger() ? ui->ListViewGL : ui->ListViewSupp;
}

QVariantList DoviZareInput::dataSetParams() const
{
    const shell::AppState& state = *m_context.state;
    // The order matches the four placeholders leaid, fiscalyear, Period and ColCode of the selects
    // and group deletes; the fiscal year goes as a number, or as NULL when the entry's text is no
    // year.
    return {state.CurrentLEA, BoundSql::fiscalYear(m_selectedFiscalYear), state.CurrentPeriod,
            m_selectedColCode};
}

void DoviZareInput::SelectData()
{
    // A data group without an entry (a period outside the known ones) has
    // nothing to load.
    if (m_selectedEntryIndex < 0 || m_filling)
        return;
    // Disabling and hiding the controls below passes the focus along the
    // frame's chain, out of this window; it comes back to where the user was.
    const QPointer<QWidget> focused =
        isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
    // The progress object lives until this method returns; m_progress shares it with SetupList,
    // which advances it from 20 to 100, and is cleared before the return.
    ProgressSteps progress(m_context, QStringLiteral("Selecting Data..."));
    m_progress = &progress;
    progress.set(5);
    for (QPushButton* button :
         {ui->cmdAdd, ui->cmdChange, ui->cmdDelete, ui->cmdDeleteForm, ui->cmdClose, ui->cmdPrint})
        button->setEnabled(false);
    // The data set comes from the list's current row; a row outside m_entries gives an empty
    // fiscal year and column code.
    const int k = ui->listFYColCode->currentRow();
    m_selectedFiscalYear = m_entries.value(k).fiscalYear;
    m_selectedColCode = m_entries.value(k).colCode;

    const QString owner = m_context.state->DBOwner;
    QString sql;
    if (generalLedger()) {
        sql = QStringLiteral("Select * from ") + owner +
              QStringLiteral("USERGL where leaid = ? and fiscalyear = ? and ltrim(rtrim(Period)) "
                             "= ? and ltrim(rtrim(ColCode)) = ? order by leaid, fiscalyear, "
                             "Period, ColCode, Account");
    } else {
        sql = QStringLiteral("Select * from ") + owner +
              QStringLiteral("USERELEMENT where leaid = ? and fiscalyear = ? and "
                             "ltrim(rtrim(Period)) = ? and ltrim(rtrim(ColCode)) = ? ");
        // Without the /UIAS switch, elements with an empty value are left out.
        if (!m_context.hasSwitch(QStringLiteral("/UIAS")))
            sql += QStringLiteral(" and ValueData <> '' ");
        sql += QStringLiteral(" order by leaid, fiscalyear, Period, ColCode, ElementCodes");
    }
    // A failed query leaves m_rows null; SetupList then shows an empty list.
    m_rows = BoundSql::query(*m_context.db, sql, dataSetParams(), QStringLiteral("GetRecordset"));
    progress.set(20);
    // m_filling makes the selection handlers ignore the changes the fill makes and keeps a second
    // SelectData from starting while events are processed.
    m_filling = true;
    ui->frDataSource->setEnabled(false);
    ui->listFYColCode->setEnabled(false);
    SetupList();
    ui->frDataSource->setEnabled(true);
    ui->listFYColCode->setEnabled(true);
    m_filling = false;
    // The remembered widget gets the focus back if it is still enabled and visible; otherwise the
    // list now shown gets it.
    if (focused)
        (focused->isEnabled() && focused->isVisible() ? focused.data() : shownList())->setFocus();
    progress.set(100);
    m_progress = nullptr;
}

void DoviZareInput::SetupList()
{
    ui->ListViewGL->hide();
    ui->ListViewSupp->hide();
    // Lets the hidden lists repaint before a long fill.
    yieldToEvents();
    const bool gl = generalLedger();
    QTreeWidget* list = shownList();
    list->clear();

    // A null m_rows, from a failed query, counts as no rows.
    const bool hasRows = m_rows && !m_rows->Eof();
    if (hasRows) {
        // RecordCount scales the progress: with 50 rows, row 25 sets 20 + 80*25/50 = 60.
        const qint64 count = m_rows->RecordCount();
        int i = 0;
        for (m_rows->MoveFirst(); !m_rows->Eof(); m_rows->MoveNext(), ++i) {
            if (gl) {
                std::array<QString, 6> codes;
                // The six code columns are read in CodeColumns order, which is the list's column
                // order Fund to Object.
                for (int c = 0; c < 6; ++c)
                    codes[c] = db::ValueText(m_rows->Value(QString::fromLatin1(CodeColumns[c])));
                // The amount is the leading number of the stored value text.
                addGLRow(codes,
                         LedgerAmount::leadingNumber(
                             db::ValueText(m_rows->Value(QStringLiteral("ValueDATA")))),
                         db::ValueText(m_rows->Value(QStringLiteral("Importflag"))));
            } else {
                auto* row = new QTreeWidgetItem(list);
                row->setText(0, db::ValueText(m_rows->Value(QStringLiteral("ElementCODES"))));
                // Element values are shown with QuoteUnEscape applied.
                row->setText(1, WexodBU::QuoteUnEscape(
                                    db::ValueText(m_rows->Value(QStringLiteral("ValueDATA")))));
            }
            if (m_progress)
                m_progress->set(int(20 + 80 * i / count));
            // Events are processed every tenth row, keeping the window responsive during the fill.
            if (i % 10 == 0)
                yieldToEvents();
        }
        yieldToEvents();
        // The column last clicked is applied again, so a reload keeps the user's sort; -1 keeps
        // the query's order.
        const int sortColumn = gl ? m_glSortColumn : m_suppSortColumn;
        if (sortColumn >= 0)
            list->sortItems(sortColumn, Qt::AscendingOrder);
    }
    list->show();
    // Add is enabled only for the general ledger with write access; the other buttons wait for a
    // selection.
    setEditButtons(gl && !m_readOnly, false, false, false, false);
    // The captions differ only in the accelerator letter: G when rows are shown, F when the list
    // is empty.
    const QString caption =
        gl ? (hasRows ? QStringLiteral("Delete Fund &Group") : QStringLiteral("Delete &Fund Group"))
           : (hasRows ? QStringLiteral("Delete Form &Group")
                      : QStringLiteral("Delete &Form Group"));
    ui->cmdDeleteForm->setText(caption);
    ui->cmdClose->setEnabled(true);
    ui->cmdPrint->setEnabled(true);
    ui->lblStatusBar->clear();
    ui->lblStatusBar->repaint();
    layoutColumns();
}

void DoviZareInput::addGLRow(const std::array<QString, 6>& codes, Currency amount,
                             const QString& flag)
{
    auto* row = new QTreeWidgetItem(ui->ListViewGL);
    for (int c = 0; c < 6; ++c)
        row->setText(c, codes[c]);
    // Value shows the formatted amount while SortedValue holds a key that orders as the amount;
    // sorting the Value text itself would order it as text.
    row->setText(Value, LedgerAmount::display(amount));
    row->setTextAlignment(Value, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(Flag, flag);
    row->setText(SortedValue, LedgerAmount::sortKey(amount));
}

void DoviZareInput::setEditButtons(bool add, bool change, bool del, bool deleteForm, bool total)
{
    // Each call sets all five buttons, so callers pass the current state of any they mean to keep.
    ui->cmdAdd->setEnabled(add);
    ui->cmdChange->setEnabled(change);
    ui->cmdDelete->setEnabled(del);
    ui->cmdDeleteForm->setEnabled(deleteForm);
    ui->cmdTotal->setEnabled(total);
}

int DoviZareInput::ListViewGLNumSelected() const
{
    return int(ui->ListViewGL->selectedItems().size());
}

int DoviZareInput::ListViewSuppNumSelected() const
{
    return int(ui->ListViewSupp->selectedItems().size());
}

bool DoviZareInput::mayEditFlag(const QString& flag) const
{
    return flag.startsWith(u'E') || (flag.startsWith(u'I') && m_selectedColCode.startsWith(u'I')) ||
           m_context.hasSwitch(QStringLiteral("/OVERIMPORT"));
}

void DoviZareInput::onGLSelectionChanged()
{
    if (m_filling)
        return;
    // The current item is the one last clicked or moved to; it may be deselected while other rows
    // stay selected.
    const QTreeWidgetItem* clicked = ui->ListViewGL->currentItem();
    const GLButtons buttons =
        glButtonsFor(clicked && clicked->isSelected(), clicked && mayEditFlag(clicked->text(Flag)),
                     ListViewGLNumSelected(), m_readOnly);
    // Add keeps its state; the GL selection never changes it.
    setEditButtons(ui->cmdAdd->isEnabled(), buttons.change, buttons.del, buttons.deleteForm,
                   buttons.total);
}

void DoviZareInput::onSuppSelectionChanged()
{
    if (m_filling)
        return;
    // Read-only, the group delete still clears lock rows.
    const bool any = ListViewSuppNumSelected() >= 1;
    // Total and group delete follow the selection alone, even in read-only mode.
    ui->cmdDeleteForm->setEnabled(any);
    ui->cmdTotal->setEnabled(any);
}

void DoviZareInput::sortList(QTreeWidget* list, int column)
{
    // Value is sorted through its hidden key; the column is remembered per list so SetupList's
    // reload sorts the same way. Sorting is always ascending.
    if (list == ui->ListViewGL && column == Value)
        column = SortedValue;
    (list == ui->ListViewGL ? m_glSortColumn : m_suppSortColumn) = column;
    list->sortItems(column, Qt::AscendingOrder);
}

void DoviZareInput::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutColumns();
}

void DoviZareInput::layoutColumns()
{
    // Widths are not recomputed while the window or its frame is minimized.
    if (isMinimized() || (window() && window()->isMinimized()))
        return;
    // Shares of the viewport width for the eight visible GL columns, 77% in all; with a 1000-pixel
    // viewport, Value gets 210. The hidden sort column is left alone.
    const double glRatios[] = {0.05, 0.09, 0.11, 0.09, 0.09, 0.09, 0.21, 0.04};
    const int glWidth = ui->ListViewGL->viewport()->width();
    for (int c = 0; c < 8; ++c)
        ui->ListViewGL->setColumnWidth(c, int(glWidth * glRatios[c]));
    const int suppWidth = ui->ListViewSupp->viewport()->width();
    ui->ListViewSupp->setColumnWidth(0, int(suppWidth * 0.4));
    ui->ListViewSupp->setColumnWidth(1, int(suppWidth * 0.6));
}

void DoviZareInput::PrintMe()
{
    QPrinter printer;
    ui::PaperSize::ApplyDefault(printer);
    // The choice to print only the selection comes preselected.
    printer.setPrintRange(QPrinter::Selection);
    if (!ui::DialogService::instance().print(printer, this))
        return;
    const bool gl = generalLedger();
    QTreeWidget* list = shownList();
    QList<LedgerListing::Row> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        LedgerListing::Row row;
        // GL rows copy the eight visible columns (SortedValue is 8, so the key is left out);
        // supplemental rows copy their two.
        for (int c = 0; c < (gl ? SortedValue : 2); ++c)
            row.cells << item->text(c);
        row.selected = item->isSelected();
        rows << row;
    }
    const LedgerListing::Header header{
        m_leaHeaderText, m_periodHeaderText, m_selectedEntryText,
        QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)};
    // printRange is read after the dialog, so it reflects the user's final choice.
    LedgerListing::print(LedgerListing::pages(gl ? LedgerListing::Kind::GeneralLedger
                                                 : LedgerListing::Kind::Supplemental,
                                              header, rows,
                                              printer.printRange() == QPrinter::Selection),
                         printer);
}

void DoviZareInput::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // maximizeInFrame receives and returns m_shown, so it knows whether the window was shown
    // before.
    m_shown = shell::maximizeInFrame(this, m_shown);
}

void DoviZareInput::closeEvent(QCloseEvent* event)
{
    // Closing never cancels; the unload runs once.
    unload();
    event->accept();
}

void DoviZareInput::unload()
{
    if (m_unloaded)
        return;
    // Set first so a second call, from the destructor after closeEvent, returns at once.
    m_unloaded = true;
    ui->cmdPrint->setEnabled(false);
    // Recalculation runs only after edits, over the data sets recordWrite collected.
    if (m_listsModified) {
        ProgressSteps progress(m_context, QString());
        if (m_context.recalculate)
            m_context.recalculate(m_modifiedDataSets, progress.window());
        m_listsModified = false;
    }
    // The USERDATA lock was taken only with write access, so only then is it released.
    if (!m_readOnly) {
        const shell::AppState& state = *m_context.state;
        m_context.locks->SetOrReleaseLock(QStringLiteral("RELEASE"), state.CurrentLEA,
                                          state.CurrentPeriod, LockName, QString(), QString());
    }
    QApplication::restoreOverrideCursor();
}

DoviZareSubInput& DoviZareInput::subInput()
{
    // Created on first use with this window as parent, so it is deleted with the window and reused
    // until then.
    if (!m_subInput)
        m_subInput = new DoviZareSubInput(m_context, this);
    return *m_subInput;
}

} // namespace wexo::entry
