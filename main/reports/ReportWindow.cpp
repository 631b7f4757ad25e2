/*
 * Hosts a form's spreadsheet and buttons and hands the work to a template engine, created on first
 * use and owned by the window. LoadBook shows or hides the frame and lets the engine fill the
 * sheet, calling the window's set-up hooks. A shown window then waits for the user; a hidden load
 * prints and closes. Saves run in one database transaction through SaveInTransaction. An accepted
 * close deletes the window. A close asked while the engine loads is kept until the load ends;
 * otherwise closeRules runs the template's closing message and the save question, then releases
 * the form lock.
 */
#include "ReportWindow.h"

#include "main/shell/AppState.h"
#include "main/template/F1BookHandler.h"
#include "platform/base/RuntimeError.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/DialogPrelude.h"
#include "platform/ui/DialogService.h"
#include "ui_ReportWindow.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPushButton>

namespace wexo::reports {

ReportWindow::ReportWindow(shell::AppState& state, WexodBU& db, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ReportWindow>()), m_state(state), m_db(db)
{
    ui->setupUi(this);
    // Because the window deletes itself on close, the engine, a child of the window, goes with it.
    // Openers that watch destroyed, as wexo-openform does, see the form end.
    setAttribute(Qt::WA_DeleteOnClose);
    // The buttons keep their places when the insert buttons are hidden, and
    // each stays wide enough for its caption, also one a template gives
    // ("New Designation").
    for (QPushButton* button :
         {ui->cmdPrint, ui->cmdInsertCol, ui->cmdInsertRow, ui->cmdApply, ui->cmdCancel}) {
        QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
    }
    ui->cmdInsertCol->hide();
    ui->cmdInsertRow->hide();

    // Any of these slots creates the engine if no load has created it yet, because each goes
    // through engine().
    connect(ui->ViewSlider, &QSlider::valueChanged, this,
            [this](int value) { engine().ViewScale(value); });
    connect(ui->cmdPrint, &QPushButton::clicked, this, [this] { engine().PrintBook(true, false); });
    connect(ui->cmdApply, &QPushButton::clicked, this, [this] { ApplyChanges(); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->cmdInsertRow, &QPushButton::clicked, this,
            [this] { runCommand(QStringLiteral("cmdInsertRow"), [this] { engine().NewRow(); }); });
    connect(ui->cmdInsertCol, &QPushButton::clicked, this, [this] {
        runCommand(QStringLiteral("cmdInsertCol"), [this] { engine().NewColumn(); });
    });
    connect(ui->F1Book1, &sheet::F1Book::objClick, this, [this](const QString& name, int id) {
        runCommand(QStringLiteral("F1Book1_ObjClick"),
                   [&] { engine().F1Book1_ObjClick_Handler(name, id); });
    });
}

void ReportWindow::runCommand(const QString& source, const std::function<void()>& command)
{
    // A template that names a cell or line the sheet lacks fails here; the
    // user is told and the form stays as it is.
    try {
        command();
    } catch (const RuntimeError& error) {
        WexoUtilities::ErrorProc(error, source);
    }
}

ReportWindow::~ReportWindow() = default;

sheet::F1Book* ReportWindow::F1Book1() const
{
    return ui->F1Book1;
}

tmpl::F1BookHandler& ReportWindow::engine()
{
    if (!m_engine) {
        m_engine = createEngine(m_state, m_db);
        // The window becomes the engine's parent, so the engine is deleted with the window.
        // m_engine is a plain pointer and is never deleted here.
        m_engine->setParent(this);
        // A lock service set before the engine exists is handed over here. setLockService covers
        // the other order.
        if (m_locks)
            m_engine->setLockService(m_locks);
    }
    return *m_engine;
}

tmpl::F1BookHandler* ReportWindow::createEngine(shell::AppState& state, WexodBU& db)
{
    return new tmpl::F1BookHandler(state, db);
}

void ReportWindow::setLockService(shell::LockService* locks)
{
    m_locks = locks;
    if (m_engine)
        m_engine->setLockService(locks);
}

void ReportWindow::setFrameVisible(bool visible)
{
    // Inside the main window the frame shows and hides with the window; a
    // form opens filling the main window, where the most of it is seen.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (visible)
            frame->showMaximized();
        else
            frame->hide();
    }
    setVisible(visible);
}

void ReportWindow::LoadBook(const QString& FormNameIn, const QString& FormAbbrIn, int FormSheetIn,
                            const QString& Filename, bool PrintBlank, bool HideReportWindow,
                            bool bShowPrintDialog, bool bPrintWorkbook)
{
    m_formAbbr = FormAbbrIn;
    m_printBlank = PrintBlank;
    // A blank form holds no form lock, so closeRules releases none for it. The HoldsFormLock
    // property lets the template clear the flag later.
    m_holdsFormLock = !PrintBlank;
    m_hidden = HideReportWindow;
    // The sheet stays hidden while the engine fills it; LoadBookCustomPostSetup shows it at the
    // end.
    ui->F1Book1->hide();
    if (!HideReportWindow) {
        setFrameVisible(true);
        // Paints the empty frame at once rather than when the load has finished.
        repaint();
    } else {
        setFrameVisible(false);
    }

    engine().LoadBook(ui->F1Book1, FormNameIn, FormAbbrIn, this, FormSheetIn, Filename,
                      HideReportWindow);
    if (engine().LoadCancelled())
        return; // the engine closed the window
    if (!HideReportWindow) {
        // Only a shown window runs a close asked during the load here. A hidden one closes below
        // in any case.
        CloseAskedDuringLoad();
        return;
    }
    // A hidden load prints only when the sheet ended up secured, that is, when the engine reached
    // at least the first sheet. The close that follows asks nothing, because m_hidden is set.
    if (!releaseFlag())
        PrintMe(bShowPrintDialog, bPrintWorkbook);
    close();
}

bool ReportWindow::releaseFlag() const
{
    // The engine secures every sheet it sets up; a released sheet after the
    // load means that it stopped before the first one.
    return ui->F1Book1->book().current().options().allowDesignChanges;
}

void ReportWindow::LoadBookCustomPreSetup() {}

void ReportWindow::LoadBookCustomMidSetup() {}

void ReportWindow::LoadBookCustomPostSetup()
{
    // Values written during set-up do not count as the user's changes, so a close right after the
    // load asks no save question.
    ui->F1Book1->setModified(false);
    ui->F1Book1->show();
    // isVisible is false while the window itself is hidden, as in a hidden load, and then focus is
    // not taken.
    if (ui->F1Book1->isVisible())
        ui->F1Book1->setFocus();
}

void ReportWindow::PrintMe(bool ShowPrintDialog, bool PrintWorkBook)
{
    engine().PrintBook(ShowPrintDialog, PrintWorkBook);
}

QStringList ReportWindow::DebugMenuCaptions()
{
    if (!engine().DebugFlag())
        return {};
    return {QStringLiteral("Secure Form"), QStringLiteral("Release Form")};
}

void ReportWindow::DebugMenu0()
{
    engine().DebugMenu0();
}

void ReportWindow::DebugMenu1()
{
    engine().DebugMenu1();
}

void ReportWindow::DebugMenu2()
{
    engine().DebugMenu2();
}

void ReportWindow::DebugMenu3()
{
    engine().DebugMenu3();
}

void ReportWindow::DebugMenu4()
{
    engine().DebugMenu4();
}

void ReportWindow::DebugMenu5()
{
    engine().DebugMenu5();
}

void ReportWindow::DebugMenu6()
{
    engine().DebugMenu6();
}

void ReportWindow::DebugMenu7()
{
    engine().DebugMenu7();
}

bool ReportWindow::ApplyChanges()
{
    // An empty function makes the moreWrites check false, so only the engine's save runs inside
    // the transaction.
    return SaveInTransaction({});
}

bool ReportWindow::SaveInTransaction(const std::function<bool()>& moreWrites)
{
    sheet::F1Book* book = ui->F1Book1;
    const bool modified = book->isModified();
    // Shows the box and gives false, so every failing path can return it directly.
    const auto notSaved = [this] {
        ui::DialogService::instance().message(
            QStringLiteral("Sorry..."),
            QStringLiteral("The form was not saved: the database did not store the changes. "
                           "They are still on the form; save again, or close without saving "
                           "to drop them."),
            ui::Buttons::Ok, ui::Icon::Exclamation, this);
        return false;
    };
    // No box of the save waits with its transaction open: what the save
    // wrote so far is rolled back first, and the save fails.
    const std::shared_ptr<db::Connection> connection = m_db.DBConnection();
    // The connection is fetched once, before the transaction. When it is null, nothing is
    // abandoned before a box.
    const ui::DialogPrelude rollBackFirst([&connection] {
        if (connection)
            connection->AbandonTransaction();
    });
    // A nonzero result means the begin was refused; nothing is written and the box says so.
    if (m_db.BeginTrans() != 0)
        return notSaved();
    bool written = engine().SaveBook();
    // The engine's save marks the book saved; it is not until the commit.
    book->setModified(modified);
    // The extra writes run only after the engine's save succeeded; a failed engine save skips
    // them.
    written = written && (!moreWrites || moreWrites());
    // The commit is tried only when every write succeeded. Commit 0 reloads the shown values, then
    // clears modified. A refused commit rolls back and shows the box. A failed write also rolls
    // back but returns false without a box from here.
    if (written && m_db.CommitTrans() == 0) {
        ShowSavedValues();
        book->setModified(false);
        return true;
    }
    m_db.Rollback();
    return written ? notSaved() : false;
}

void ReportWindow::ShowSavedValues()
{
    engine().ShowSavedBook();
}

bool ReportWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // The engine's menu follows activation. closeEvent unloads it as well, so it does not stay
        // after the window goes.
        engine().LoadMenu();
        break;
    case QEvent::WindowDeactivate:
        engine().UnloadMenu();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool ReportWindow::LoadRunning() const
{
    // Unlike engine(), this never creates the engine: with none yet, no load runs.
    return m_engine && m_engine->Loading() && !m_engine->LoadCancelled();
}

bool ReportWindow::CloseWaitsForLoad()
{
    if (!LoadRunning())
        return false;
    // A single flag, so several closes asked during one load act as one.
    m_closeAsked = true;
    return true;
}

void ReportWindow::CloseAskedDuringLoad()
{
    if (!m_closeAsked)
        return;
    // The flag is cleared before the close, so a close the user refuses is not repeated at a later
    // load's end.
    m_closeAsked = false;
    close();
}

void ReportWindow::closeEvent(QCloseEvent* event)
{
    // While a load runs, the close is put off without asking anything; the rules run only when no
    // load runs.
    if (CloseWaitsForLoad() || !closeRules()) {
        event->ignore();
        return;
    }
    engine().UnloadMenu();
    event->accept();
}

bool ReportWindow::closeRules()
{
    // A window the user never saw asks nothing: it always closes.
    if (!m_hidden) {
        // The flag is read before recalc, so whatever recalc does to it does not decide the save
        // question.
        const bool modified = ui->F1Book1->isModified();
        ui->F1Book1->recalc();
        // A sheet still hidden, when the load stopped before showing it, skips both the closing
        // message and the save question.
        const bool shown = !ui->F1Book1->isHidden();
        if (shown && !closingMessage())
            return false;
        if (shown && modified) {
            switch (ui::DialogService::instance().message(
                QStringLiteral("Modified..."),
                QStringLiteral("Would you like to save your changes?"), ui::Buttons::YesNoCancel,
                ui::Icon::Question, this)) {
            case ui::Answer::Yes:
                // A failed save keeps the window open. Cancel, or a box closed any other way, also
                // keeps it open.
                if (!ApplyChanges())
                    return false;
                break;
            case ui::Answer::No:
                break;
            default:
                return false;
            }
        }
    }
    // The lock goes only once every question has passed, so a refused close keeps it. An accepted
    // close deletes the window, so it is released once.
    if (m_holdsFormLock)
        engine().ReleaseFormLock(m_formAbbr);
    return true;
}

bool ReportWindow::closingMessage()
{
    tmpl::F1BookHandler& e = engine();
    const QString message = e.GetDefinedNameFormulaString(QStringLiteral("CLOSEMSG"));
    // An empty closing message, or one reading "OK", lets the close go on without a box.
    if (message.isEmpty() || message == u"OK")
        return true;
    // The second defined name is appended directly to the first, then a line break comes before
    // the instruction text.
    const QString text = message + e.GetDefinedNameFormulaString(QStringLiteral("CLOSEMSG1")) +
                         QStringLiteral("\r\n");
    ui::DialogService& dialogs = ui::DialogService::instance();
    // A FATAL type only returns to the form, and the close is refused. Any other type is a
    // warning, where OK closes and Cancel returns to the form.
    if (e.GetDefinedNameFormulaString(QStringLiteral("CLOSEMSGTYPE")) == u"FATAL") {
        dialogs.message(QStringLiteral("Fatal..."),
                        text + QStringLiteral("Click OK to return to Form"), ui::Buttons::Ok,
                        ui::Icon::None, this);
        return false;
    }
    return dialogs.message(QStringLiteral("Warning..."),
                           text + QStringLiteral("Click OK to Close or CANCEL to return to Form"),
                           ui::Buttons::OkCancel, ui::Icon::None, this) == ui::Answer::Ok;
}

} // namespace wexo::reports
