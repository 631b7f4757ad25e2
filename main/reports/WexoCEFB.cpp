/*
 * A report window for the components of ending fund balance. Above the sheet sits a list of the
 * ledger's fiscal year, column, fund and resource lines for the current LEA and period. Each
 * chosen line loads the same template, filled for that line through the set-up hooks. The list
 * loads once, queued after the first show. Moving in the list asks to save a modified book, then
 * opens the new line. The first book opened checks the period's import, user-data and form locks
 * and takes the form lock, holding it until the close. A save runs the engine's save, rewrites
 * changed summary rows in the ledger and deletes queued designations, all in one transaction.
 */
#include "WexoCEFB.h"

#include "PeriodLocks.h"
#include "ReportKinds.h"
#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "main/shell/Module1.h"
#include "main/shell/Progress.h"
#include "main/template/F1BookHandler.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/CallByName.h"
#include "ui_WexoCEFB.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <utility>

namespace wexo::reports {

namespace {

const QString kTitle = QStringLiteral("Components of Ending Fund Balance...");
const QString kFormName = QStringLiteral("Components of Ending Fund Balance by Fund and Resource");
// A period lock, taken through TakePeriodLock when the first book opens and released in
// closeEvent. It is not the form lock of ReportWindow.
const QString kLockName = QStringLiteral("FORM-CEFB");
// Column 1 of an other-designation row starts with this; the element code
// follows it.
const QString kDesignationPrefix = QStringLiteral("[RW,,USEL,");

// The literal values that this file appends to SQL text by hand go through this.
QString quoted(const QString& value)
{
    return db::QuoteLiteral(value);
}

} // namespace

WexoCEFB::WexoCEFB(shell::AppState& state, WexodBU& db, WexoUtilities& utilities,
                   shell::LockService& locks, std::function<void()> openImport, QWidget* parent)
    : ReportWindow(state, db, parent), ui(std::make_unique<Ui::WexoCEFB>()), m_state(state),
      m_db(db), m_utilities(utilities), m_locks(locks), m_openImport(std::move(openImport))
{
    setObjectName(QStringLiteral("WexoCEFB"));
    setWindowTitle(QStringLiteral("Components of Ending Fund Balance"));
    // Given before any engine exists, so the engine gets these locks when it is created.
    setLockService(&locks);
    auto* panel = new QWidget(this);
    ui->setupUi(panel);
    // The list panel goes just above the sheet in the window's layout; if that layout is not a box
    // layout, the panel is left unplaced.
    if (auto* frame = qobject_cast<QBoxLayout*>(layout()))
        frame->insertWidget(frame->indexOf(F1Book1()), panel);
    auto* cmdPrint = findChild<QPushButton*>(QStringLiteral("cmdPrint"));
    auto* cmdApply = findChild<QPushButton*>(QStringLiteral("cmdApply"));
    // The delete button sits right before Apply in the button row, with stretch 10.
    if (auto* row = qobject_cast<QBoxLayout*>(cmdPrint->parentWidget()->layout()))
        row->insertWidget(row->indexOf(cmdApply), ui->cmdDeleteDesig, 10);
    ui->cmdDeleteDesig->hide();
    // Removes the base window's slots for these two signals. Print then always shows the print
    // dialog, and Apply saves through SaveCEFBBook, with the ledger writes.
    disconnect(cmdPrint, &QPushButton::clicked, this, nullptr);
    disconnect(cmdApply, &QPushButton::clicked, this, nullptr);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintMe(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { SaveCEFBBook(); });
    connect(ui->cmdDeleteDesig, &QPushButton::clicked, this, &WexoCEFB::DeleteDesignation);
    // The open book follows the list's line however it moves (arrows, Page
    // keys, typing, Return, a click), once the list has finished the move:
    // a save prompt in the middle of the list's own handling would leave it
    // highlighting the line the prompt refused.
    QListWidget* list = ui->FundResourceList;
    connect(list, &QListWidget::currentRowChanged, this, &WexoCEFB::FollowList,
            Qt::QueuedConnection);
    connect(list, &QListWidget::itemSelectionChanged, this, &WexoCEFB::FollowList,
            Qt::QueuedConnection);
    connect(list, &QListWidget::itemActivated, this, &WexoCEFB::FollowList, Qt::QueuedConnection);
    // A click on the line already open reloads its book; a click that moves
    // the line opens the new one through the list's move.
    connect(list, &QListWidget::pressed, this, [this] { m_lineAtPress = m_current; });
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int line = ui->FundResourceList->row(item);
        if (std::exchange(m_lineAtPress, -1) == line)
            ChooseLine(line);
    });
}

WexoCEFB::~WexoCEFB() = default;

// Groups the ledger rows of the LEA and period into distinct year, column, fund and resource
// lines, in that order. BS1, BD1 and BD2 take BB of the budget year and BA or BE of the actuals
// year. A and I1 to I3 take every column but IA of the interim year. Other periods add no further
// filter.
QString WexoCEFB::ListQuery(const shell::AppState& state)
{
    QString sql = QStringLiteral("select fiscalyear, colcode, fundCODE, resourceCODE from ") +
                  state.DBOwner + QStringLiteral("usergl where leaid = ") +
                  quoted(state.CurrentLEA) + QStringLiteral(" and ltrim(rtrim(period)) = ") +
                  quoted(state.CurrentPeriod) + u' ';
    const QString& period = state.CurrentPeriod;
    if (period == u"BS1" || period == u"BD1" || period == u"BD2")
        sql += QStringLiteral(" and (((lTrim(rtrim(ColCode)) = 'BB') and (FiscalYear = ") +
               quoted(state.BudgetFY) +
               QStringLiteral(")) or ((lTrim(rtrim(ColCode)) in ('BA','BE')) and (FiscalYear = ") +
               quoted(state.ActualsFY) + QStringLiteral("))) ");
    else if (period == u"A" || period == u"I1" || period == u"I2" || period == u"I3")
        sql += QStringLiteral(" and FiscalYear = ") + quoted(state.InterimFY) +
               QStringLiteral("  and ltrim(rtrim(ColCode)) <> 'IA' ");
    return sql + QStringLiteral(" group by fiscalyear, colcode, fundCODE, resourceCODE order by "
                                "fiscalyear, colcode, fundCODE, resourceCODE ");
}

QString WexoCEFB::ListLine(const FundResource& row, const QString& resourceName)
{
    const QString col = row.colCode.trimmed();
    // BB gets two tabs after its description, IO, IA and IP get three, and others get one. Only
    // BA, BE, IB, BB, IO, IA and IP have the resource name appended. For example, a BB line ends
    // "Fund: " fund, a tab, "Resource: " resource, three spaces and the name.
    int tabs = 1;
    bool named = true;
    if (col == u"BB")
        tabs = 2;
    else if (col == u"IO" || col == u"IA" || col == u"IP")
        tabs = 3;
    else if (col != u"BA" && col != u"BE" && col != u"IB")
        named = false;
    QString line = row.fiscalYear + u'/' + tmpl::F1BookHandler::FollowingYear2(row.fiscalYear) +
                   u'\t' + WexoUtilities::ColCodeDesc(col) + QString(tabs, u'\t') +
                   QStringLiteral("Fund: ") + row.fund + u'\t' + QStringLiteral("Resource: ") +
                   row.resource;
    if (named)
        line += QStringLiteral("   ") + resourceName;
    return line;
}

QString WexoCEFB::ResourceName(const QString& resource)
{
    return m_db.GetValidation(Equal(m_state.CurrentLEAType), QStringLiteral("RS"), Equal(resource),
                              QStringLiteral("0000"), "Name");
}

void WexoCEFB::showEvent(QShowEvent* event)
{
    ReportWindow::showEvent(event);
    // The list loads once, queued so that the show finishes first. LoadList sets the flag too, so
    // a direct call also stops a later show from loading it again.
    if (!m_listLoaded) {
        m_listLoaded = true;
        QMetaObject::invokeMethod(this, &WexoCEFB::LoadList, Qt::QueuedConnection);
    }
}

bool WexoCEFB::LoadList()
{
    m_listLoaded = true;
    m_rows.clear();
    ui->FundResourceList->clear();
    const std::shared_ptr<db::Recordset> rows = m_db.GetRecordset(ListQuery(m_state));
    // A null, closed or empty recordset leaves m_rows empty and takes the no-data path below.
    if (rows && rows->IsOpen() && rows->RecordCount() > 0) {
        rows->MoveFirst();
        for (; !rows->Eof(); rows->MoveNext())
            m_rows.push_back({db::ValueText(rows->Value(0)), db::ValueText(rows->Value(1)),
                              db::ValueText(rows->Value(2)), db::ValueText(rows->Value(3))});
    }
    // Import opens only on Yes, and only when a callback was given. The window closes either way.
    if (m_rows.empty()) {
        if (ui::DialogService::instance().message(
                kTitle,
                QStringLiteral("There is no General Ledger data found.  Would you like to Import "
                               "now?"),
                ui::Buttons::YesNo, ui::Icon::None, this) == ui::Answer::Yes &&
            m_openImport)
            m_openImport();
        close();
        return false;
    }

    // The progress window is driven by member names through CallByName.
    QObject* progress = &shell::Module1::progress();
    ui::CallByName::setProperty(progress, QStringLiteral("Caption"),
                                QStringLiteral("Loading Selection List..."));
    ui::CallByName::setProperty(progress, QStringLiteral("Label"), QString());
    ui::CallByName::setMember(progress, QStringLiteral("progressbar.Value"), 1);
    ui::CallByName::setProperty(progress, QStringLiteral("CancelRequested"), false);
    if (auto* window = qobject_cast<QWidget*>(progress))
        window->show();
    ui::CallByName::invoke(progress, QStringLiteral("Refresh"));
    const QPointer<WexoCEFB> alive(this);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // Lets the progress window repaint and take a cancel. The window may be closed and deleted
        // meanwhile, hence the alive check after each pass.
        QCoreApplication::processEvents();
        if (!alive)
            return false;
        if (ui::CallByName::property(progress, QStringLiteral("CancelRequested"))
                .value_or(false)
                .toBool()) {
            shell::Module1::unloadProgress();
            close();
            return false;
        }
        // With 4 rows, the bar goes to 25, 50, 75 and 100.
        ui::CallByName::setMember(progress, QStringLiteral("progressbar.Value"),
                                  int(double(i + 1) / double(m_rows.size()) * 100));
        // One validation lookup per line, for the resource name.
        ui->FundResourceList->addItem(ListLine(m_rows[i], ResourceName(m_rows[i].resource)));
    }
    show();
    // Opens the first line. The result is false when that opening closed the window, for example
    // on a lock refusal.
    ChooseLine(0);
    return alive && !isHidden();
}

void WexoCEFB::SelectLine(int line)
{
    // The earlier guard value is restored rather than cleared, so a call from inside ChooseLine
    // leaves ChooseLine's guard in place.
    const bool guard = m_clickGuard;
    m_clickGuard = true;
    ui->FundResourceList->setCurrentRow(line);
    m_clickGuard = guard;
}

void WexoCEFB::FollowList()
{
    // List moves before the first line has opened are ignored. While a choice runs, ChooseLine
    // queues a FollowList of its own at its end.
    if (m_clickGuard || m_current < 0)
        return;
    QListWidget* list = ui->FundResourceList;
    const int line = list->currentRow();
    if (line >= 0 && line != m_current)
        ChooseLine(line);
    else if (line != m_current || !list->item(m_current)->isSelected())
        SelectLine(m_current);
}

void WexoCEFB::ChooseLine(int line)
{
    // Out-of-range lines are ignored, as is any choice made while another runs.
    if (m_clickGuard || line < 0 || line >= int(m_rows.size()))
        return;
    // The guard holds while the prompt is open and the book loads: the list
    // may move meanwhile, and is followed once this choice is done.
    m_clickGuard = true;
    const QPointer<WexoCEFB> alive(this);
    // Asks only when the shown sheet is modified. AskSaveChanges also gives Cancel for a failed
    // save, so the book then stays as it is.
    const bool keep =
        F1Book1()->isModified() && !F1Book1()->isHidden() && AskSaveChanges() == ui::Answer::Cancel;
    // The question's box runs events, so the window may be gone after it.
    if (!alive)
        return;
    if (keep) {
        // The highlight goes back to the open line, and its book stays untouched.
        SelectLine(m_current);
    } else {
        // Set before OpenCEFBBook, which reads current() for the line it loads.
        m_current = line;
        SelectLine(line);
        OpenCEFBBook();
        if (!alive)
            return;
    }
    m_clickGuard = false;
    // If the list moved while the guard was on, FollowList runs once more to catch up.
    if (ui->FundResourceList->currentRow() != m_current)
        QMetaObject::invokeMethod(this, &WexoCEFB::FollowList, Qt::QueuedConnection);
}

void WexoCEFB::OpenCEFBBook()
{
    F1Book1()->hide();
    m_deleted.clear();
    // The buttons are reset to disabled before the load, so none acts on the previous book while
    // the new one loads; the engine, which drives them by name, sets them for the new book.
    for (const char* name : {"cmdApply", "cmdCancel", "cmdPrint"}) {
        QWidget* button = findChild<QWidget*>(QString::fromLatin1(name));
        button->show();
        button->setEnabled(false);
    }
    for (const char* name : {"cmdDeleteDesig", "cmdInsertCol", "cmdInsertRow"}) {
        QWidget* button = findChild<QWidget*>(QString::fromLatin1(name));
        button->hide();
        button->setEnabled(false);
    }
    // Locks are checked and taken once per window; later lines reuse the held lock.
    if (!m_lockHeld) {
        // A lock held elsewhere, or one the database refuses to write,
        // closes the window with the reason and no lock of its own.
        QString locked = CheckPeriodLocks(m_locks, m_state, {kLockName, "IMPORT", "USERDATA"});
        if (locked.isEmpty())
            locked = TakePeriodLock(m_locks, m_state, kLockName);
        if (!locked.isEmpty()) {
            ui::DialogService::instance().message(QStringLiteral("Data in Use"), locked,
                                                  ui::Buttons::Ok, ui::Icon::None, this);
            // The progress window shown while the list was loading does not outlive the closed
            // window.
            if (shell::Module1::progressLoaded())
                shell::Module1::unloadProgress();
            close();
            return;
        }
        m_lockHeld = true;
    }
    const FundResource& row = current();
    const QPointer<WexoCEFB> alive(this);
    // For example, fund "01" and resource "1100" give form code "CEFB:01:1100". The template is
    // CEFB.VTS from the template folder, without a prefix, and the window is shown.
    engine().LoadBook(F1Book1(), kFormName,
                      QStringLiteral("CEFB:") + row.fund + u':' + row.resource, this, 1,
                      TemplatePath(m_state.CurrentWorkbookPath, QString(), "CEFB.VTS"), false);
    if (!alive || engine().LoadCancelled())
        return;
    // With Apply hidden after the load, the insert-row and delete buttons are hidden too. Delete
    // shows, enabled, only beside a shown insert-row button.
    if (findChild<QWidget*>(QStringLiteral("cmdApply"))->isHidden()) {
        findChild<QWidget*>(QStringLiteral("cmdInsertRow"))->hide();
        ui->cmdDeleteDesig->hide();
    }
    if (!findChild<QWidget*>(QStringLiteral("cmdInsertRow"))->isHidden()) {
        ui->cmdDeleteDesig->show();
        ui->cmdDeleteDesig->setEnabled(true);
    }
    // A close asked during the load runs now, with the usual questions.
    CloseAskedDuringLoad();
}

void WexoCEFB::WriteHeaderNames()
{
    sheet::Book& book = F1Book1()->book();
    const FundResource& row = current();
    const QString col = row.colCode.trimmed();
    const auto constant = [](const QString& text) { return u'"' + text + u'"'; };
    // Periods that do not start with "I" point HeaderFY at BudgetFY or ActualsFY by the line's
    // year. They point HeaderColCode at BudgetColCode for BB, or at ActualsColCode for the current
    // actuals column; other columns leave those names as the template has them. Interim periods
    // set the year and column as constants. Here, constant puts the text in quotes, so "BB"
    // becomes "\"BB\"", a text value rather than a reference.
    if (!m_state.CurrentPeriod.startsWith(u'I')) {
        if (row.fiscalYear == m_state.BudgetFY)
            book.setNameDefinition(QStringLiteral("HeaderFY"), QStringLiteral("BudgetFY"));
        if (row.fiscalYear == m_state.ActualsFY)
            book.setNameDefinition(QStringLiteral("HeaderFY"), QStringLiteral("ActualsFY"));
        if (col == u"BB") {
            book.setNameDefinition(QStringLiteral("BudgetColCode"), constant(col));
            book.setNameDefinition(QStringLiteral("HeaderColCode"),
                                   QStringLiteral("BudgetColCode"));
        } else if (col == m_state.CurrentActualsColCode) {
            book.setNameDefinition(QStringLiteral("ActualsColCode"), constant(col));
            book.setNameDefinition(QStringLiteral("HeaderColCode"),
                                   QStringLiteral("ActualsColCode"));
        }
    } else {
        book.setNameDefinition(QStringLiteral("InterimFYA"), constant(row.fiscalYear));
        book.setNameDefinition(QStringLiteral("HeaderFY"), QStringLiteral("InterimFYA"));
        book.setNameDefinition(QStringLiteral("InterimColCode"), constant(col));
        book.setNameDefinition(QStringLiteral("HeaderColCode"), QStringLiteral("InterimColCode"));
    }
}

void WexoCEFB::ReplaceTokens()
{
    const FundResource& row = current();
    // The same token list is applied to each cell entry of rows 1 to lastRow and columns 1 to
    // lastCol; the fund name comes from the "FU" validation.
    const std::pair<QString, QString> tokens[] = {
        {QStringLiteral("{Fund}"), row.fund},
        {QStringLiteral("{FundName}"),
         m_db.GetValidation(Equal(m_state.CurrentLEAType), QStringLiteral("FU"), Equal(row.fund),
                            QStringLiteral("0000"), "Name")},
        {QStringLiteral("{Res}"), row.resource},
        {QStringLiteral("{ResName}"), ResourceName(row.resource)},
        {QStringLiteral("{FY}"), row.fiscalYear},
        {QStringLiteral("{COL}"), row.colCode.trimmed()},
        {QStringLiteral("{FY2}"), tmpl::F1BookHandler::FollowingYear2(row.fiscalYear)},
    };
    sheet::Sheet& sheet = F1Book1()->book().current();
    const int lastRow = sheet.lastRow();
    const int lastCol = sheet.lastCol();
    for (int r = 1; r <= lastRow; ++r) {
        for (int c = 1; c <= lastCol; ++c) {
            const QString entry = sheet.entry(r, c);
            // Cells without "{" are skipped, and only cells whose text changed are written back.
            if (entry.isEmpty() || !entry.contains(u'{'))
                continue;
            QString text = entry;
            for (const auto& [token, value] : tokens)
                text.replace(token, value);
            if (text != entry)
                sheet.setText(r, c, text);
        }
    }
    // The print header takes only {Fund} and {Res}.
    QString header = sheet.printSettings().header;
    header.replace(QStringLiteral("{Fund}"), row.fund)
        .replace(QStringLiteral("{Res}"), row.resource);
    sheet.setPrintHeader(header);
}

void WexoCEFB::LoadBookCustomPreSetup()
{
    // Runs before the engine's set-up, so that set-up sees the header names and the replaced text.
    WriteHeaderNames();
    ReplaceTokens();
}

void WexoCEFB::LoadBookCustomPostSetup()
{
    // Stored amounts are copied before the base shows the sheet and marks it unmodified.
    KeepStoredAmounts();
    ReportWindow::LoadBookCustomPostSetup();
}

void WexoCEFB::KeepStoredAmounts()
{
    sheet::Sheet& sheet = F1Book1()->book().current();
    const int lastRow = sheet.lastRow();
    // Column 2 of each row keeps column 6's shown text as constant text. RewriteSummaryRows
    // compares the two columns to find the rows changed since the load or the last save.
    for (int r = 1; r <= lastRow; ++r)
        sheet.setConstant(r, 2, sheet::CellValue::text(sheet.shownText(r, 6)));
}

void WexoCEFB::ShowSavedValues()
{
    // The summary rows are read again with the rest, so that a row showing
    // an object another row saved shows that amount; a change is then told
    // from what the save left in the ledger.
    ReportWindow::ShowSavedValues();
    KeepStoredAmounts();
}

void WexoCEFB::PrintMe(bool, bool)
{
    // Always shows the print dialog and prints one sheet, whatever arguments are passed.
    engine().PrintBook(true, false);
}

bool WexoCEFB::RewriteSummaryRows()
{
    const FundResource& row = current();
    const QString fy = row.fiscalYear;
    const QString col = row.colCode.trimmed();
    sheet::Sheet& sheet = F1Book1()->book().current();
    const int lastRow = sheet.lastRow();
    for (int r = 1; r <= lastRow; ++r) {
        // Only rows whose column 1 is a bracketed directive count. With the brackets removed, the
        // comma tokens are taken 1-based: token 1 must end in W, token 3 must be USSUMM, and token
        // 4 is the object. For example, "[RW,,USSUMM,OBJ]" rewrites object OBJ when its column 6
        // differs from column 2.
        const QString directive = sheet.entry(r, 1);
        if (!directive.startsWith(u'[') || !directive.endsWith(u']'))
            continue;
        const QString call = WexoUtilities::RemoveBrackets(directive);
        const QString object = WexoUtilities::GetToken(call, 4, QStringLiteral(","));
        if (WexoUtilities::GetToken(call, 3, QStringLiteral(",")) != u"USSUMM" ||
            !WexoUtilities::GetToken(call, 1, QStringLiteral(",")).endsWith(u'W') ||
            sheet.shownText(r, 6) == sheet.shownText(r, 2))
            continue;
        // For each changed row, the ledger row of that year, column, LEA, period, fund, resource
        // and object is deleted and written again with the new amount. The fund's GL time stamp is
        // set and the TRC marked invalid. Any nonzero result returns false, so SaveInTransaction
        // rolls all of it back.
        const QString remove = m_db.KeyString(QStringLiteral("delete from ") + m_state.DBOwner +
                                                  QStringLiteral("usergl where "),
                                              Equal(fy), Equal(col), Equal(m_state.CurrentLEA),
                                              Equal(m_state.CurrentPeriod)) +
                               QStringLiteral(" and fundCODE = ") + quoted(row.fund) +
                               QStringLiteral(" and resourceCODE = ") + quoted(row.resource) +
                               QStringLiteral(" and objectCODE = ") + quoted(object);
        // The parts are joined without separators: fund, resource, the fixed digits, then the
        // object.
        const QString account = row.fund + row.resource + QStringLiteral("0") +
                                QStringLiteral("0000") + QStringLiteral("0000") + object;
        const QString value = db::ValueText(sheet.number(r, 6));
        if (m_db.Execute(remove) != 0 ||
            m_db.PutUserGL(fy, col, account, value, QStringLiteral("E"), m_state.CurrentLEA,
                           m_state.CurrentPeriod) != 0 ||
            m_utilities.SetDateTimeStamp(row.fund + QStringLiteral("GL"), fy, col,
                                         m_state.CurrentLEA, m_state.CurrentPeriod) != 0 ||
            m_utilities.SetTRCInvalid(fy, col, m_state.CurrentLEA, m_state.CurrentPeriod) != 0)
            return false;
    }
    return true;
}

bool WexoCEFB::DeleteQueuedDesignations()
{
    const FundResource& row = current();
    // Holds the codes queued by DeleteDesignation, each with its ".HEADING" twin; OpenCEFBBook
    // empties it.
    for (const QString& code : m_deleted) {
        const QString remove =
            m_db.KeyString(QStringLiteral("delete from ") + m_state.DBOwner +
                               QStringLiteral("userelement where "),
                           Equal(row.fiscalYear), Equal(row.colCode.trimmed()),
                           Equal(m_state.CurrentLEA), Equal(m_state.CurrentPeriod)) +
            QStringLiteral(" and elementCODES = ") + quoted(code);
        if (m_db.Execute(remove) != 0)
            return false;
    }
    return true;
}

bool WexoCEFB::SaveCEFBBook()
{
    // With no line open there is nothing to save, and the result is false.
    if (m_current < 0)
        return false;
    // Every statement of the save counts: one that fails undoes them all.
    return SaveInTransaction([this] { return RewriteSummaryRows() && DeleteQueuedDesignations(); });
}

ui::Answer WexoCEFB::AskSaveChanges()
{
    const ui::Answer answer = ui::DialogService::instance().message(
        QStringLiteral("Modified..."), QStringLiteral("Would you like to save your changes?"),
        ui::Buttons::YesNoCancel, ui::Icon::Question, this);
    // A Yes whose save fails turns into Cancel, so callers keep the form. Any answer other than
    // Yes or No counts as Cancel.
    if (answer == ui::Answer::Yes)
        return SaveCEFBBook() ? ui::Answer::Yes : ui::Answer::Cancel;
    if (answer == ui::Answer::No)
        return answer;
    return ui::Answer::Cancel;
}

void WexoCEFB::DeleteDesignation()
{
    sheet::F1Book* control = F1Book1();
    sheet::Sheet& sheet = control->book().current();
    const int row = sheet.activeRow();
    const QString text = sheet.shownText(row, 1);
    // Only a row whose column 1 starts with the designation prefix followed by "CEFB" can be
    // deleted. Other rows just get the focus back.
    if (text.startsWith(kDesignationPrefix + QStringLiteral("CEFB"))) {
        // The element code is the directive's fourth part.
        const QString code =
            WexoUtilities::GetToken(WexoUtilities::RemoveBrackets(text), 4, QStringLiteral(","));
        // The database rows go only at the next save. Until then, the row is hidden, its amount
        // zeroed, its description marked, and the book set modified, so that a close or a line
        // change asks to save. Code X queues X and X.HEADING.
        m_deleted << code << code + QStringLiteral(".HEADING");
        sheet.setText(row, 6, QStringLiteral("0"));
        sheet.setText(row, 4, sheet.shownText(row, 4) + QStringLiteral(" Deleted"));
        sheet.setRowHidden(row, true);
        control->setModified(true);
        // The active cell leaves the hidden row.
        int next = row + 1;
        // Takes the first row below that is not hidden; this can be lastRow + 1 when every row
        // below is hidden.
        while (next <= sheet.lastRow() && sheet.isRowHidden(next))
            ++next;
        sheet.setActiveCell(next, sheet.activeCol());
    }
    control->setFocus();
}

// Replaces the base close rules. This window releases its period lock, not a form lock.
void WexoCEFB::closeEvent(QCloseEvent* event)
{
    // The engine and the book it fills belong to the window: a close while
    // a fund and resource load waits for the load's end.
    if (CloseWaitsForLoad()) {
        event->ignore();
        return;
    }
    sheet::F1Book* control = F1Book1();
    // A hidden sheet closes with neither the closing message nor the save question.
    if (!control->isHidden()) {
        const bool modified = control->isModified();
        control->recalc();
        // The closing message comes first. The save question goes through AskSaveChanges, so a Yes
        // also writes the ledger; a failed save keeps the window.
        if (!closingMessage() || (modified && AskSaveChanges() == ui::Answer::Cancel)) {
            event->ignore();
            return;
        }
    }
    // The period lock is released only once the close goes through, and only if this window took
    // it.
    if (m_lockHeld) {
        m_locks.SetOrReleaseLock(QStringLiteral("RELEASE"), m_state.CurrentLEA,
                                 m_state.CurrentPeriod, kLockName, QString(), QString());
        m_lockHeld = false;
    }
    // Unloads the menu as the base close does, since this close never reaches it.
    engine().UnloadMenu();
    event->accept();
}

} // namespace wexo::reports
