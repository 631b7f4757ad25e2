/*
 * Drives a report window through load, zoom, close, save and print on each database engine, with a
 * save whose ledger write and result a test scripts. TestReport builds its engine as a
 * ScriptedSaveEngine. Its SaveBook runs SaveScript.write on the window's database and returns
 * SaveScript.result, so a case sets a save's outcome and counts what it left through savedRows.
 * The fixture's open builds a window wired to RecordingLocks, a plain QObject as main window and a
 * clock that moves one second per read, then calls LoadBook by name. ScopedDialogScript supplies
 * the answers to the boxes each test expects, and lock calls are compared with kRelease.
 */
#include "bench/sheetload/XlsxWriter.h"
#include "db/tests/TestDatabase.h"
#include "main/reports/ReportKinds.h"
#include "main/reports/WexoReport1.h"
#include "main/reports/tests/ReportDatabaseTest.h"
#include "main/shell/AppState.h"
#include "main/shell/ChildFrame.h"
#include "main/shell/LockService.h"
#include "main/shell/Module1.h"
#include "main/shell/Wexodb.h"
#include "main/template/F1BookHandler.h"
#include "main/template/tests/RecordingLocks.h"
#include "platform/db/Connection.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/CallByName.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPointer>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace wexo;
using reports::test::ReportDatabaseTest;
using tmpl::test::RecordingLocks;
using wexo::ui::Answer;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// What the engine's save does in a test: one ledger row written inside the
// window's transaction, and the result given.
struct SaveScript
{
    // What SaveBook returns. It is true unless a case sets it, so a save succeeds by default.
    bool result = true;
    // May be empty, and then the save writes nothing. SetUp sets it to insert one ledger row
    // flagged 'E'.
    std::function<void(WexodBU&)> write;
};

// The script is held by reference, so a change a case makes to the fixture's SaveScript after the
// window opens still governs the next save.
class ScriptedSaveEngine : public tmpl::F1BookHandler
{
public:
    ScriptedSaveEngine(shell::AppState& state, WexodBU& db, SaveScript& script)
        : F1BookHandler(state, db), m_db(db), m_script(script)
    {}
    bool SaveBook() override
    {
        // An empty writer is skipped, so the script then only gives its result.
        if (m_script.write)
            m_script.write(m_db);
        return m_script.result;
    }

private:
    WexodBU& m_db;
    SaveScript& m_script;
};

// A report window whose engine is scripted and whose load can run test code partway through its
// setup.
class TestReport : public reports::WexoReport1
{
public:
    TestReport(shell::AppState& state, WexodBU& db, SaveScript& script)
        : WexoReport1(state, db), m_script(script)
    {}
    // Runs midSetup, if set, while the load is still under way. A test uses it to ask for a close
    // before the load has ended.
    void LoadBookCustomMidSetup() override
    {
        if (midSetup)
            midSetup();
    }
    std::function<void()> midSetup;

protected:
    // Hands the fixture's own script to the engine it builds, so every save of this window reads
    // the current SaveScript.
    tmpl::F1BookHandler* createEngine(shell::AppState& state, WexodBU& db) override
    {
        return new ScriptedSaveEngine(state, db, m_script);
    }

private:
    SaveScript& m_script;
};

// The one lock call expected from a window that closes after a normal load. A window that stays
// open, or a blank form, leaves the list empty instead.
const QString kRelease = QStringLiteral("RELEASE|12345|BS1|FORM-01CS||");

class ReportWindow : public ReportDatabaseTest
{
protected:
    void SetUp() override
    {
        ReportDatabaseTest::SetUp();
        // The base may skip this engine's run; then nothing more is set up.
        if (IsSkipped())
            return;
        // Uses 2003, the same fiscal year the scripted ledger row carries.
        state.InterimFY = QStringLiteral("2003");
        // The default save writes one USERGL row flagged 'E', the flag savedRows counts. A save
        // that commits shows as 1, and one that fails or rolls back shows as 0.
        script.write = [this](WexodBU& d) {
            d.Execute(database->sql(QStringLiteral(
                "insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, fundCODE, "
                "resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, valueDATA, "
                "importflag) values ('12345', 2003, 'BS1', 'BB', '01000000000000008011', '01', "
                "'0000', '0', '0000', '0000', '8011', 5, 'E')")));
        };
    }
    // window is a QPointer, so a window that was already deleted is null by now.
    void TearDown() override { closeWindow(window); }

    // A one-sheet template holding a directive row and column and the names.
    QString writeTemplate(const QList<std::pair<QString, QString>>& names)
    {
        XlsxWriter writer(QStringLiteral("General"));
        const int sheet = writer.addSheet(QStringLiteral("Cash"));
        // The label and the figure sit in row 2, columns 2 and 3. The first test reads 1250 back
        // from (2, 3), and the save tests type 1300 there to make the form modified.
        writer.setText(sheet, 2, 2, QStringLiteral("Cash in county treasury"));
        writer.setNumber(sheet, 2, 3, 1250);
        // Each pair becomes a defined name of the workbook. CloseRules passes quoted values such
        // as "OK", so the name holds a text.
        for (const auto& [name, definition] : names)
            writer.defineName(name, definition);
        // Every call writes the same path, so each template overwrites the one before.
        const QString path = dir.filePath(QStringLiteral("CS.VTS"));
        // A failed write is reported, but the path is still returned, so the load goes on and
        // fails on its own terms.
        EXPECT_TRUE(writer.save(path));
        return path;
    }

    // Where a print goes: the test's PDF file unless set; empty, the
    // system's default printer.
    std::optional<QString> printFile;
    // Opens the form as the form chooser does, by name.
    TestReport* open(const QString& path, bool blank = false, bool hidden = false)
    {
        // Each call makes a new window and points window at it. It does not close the previous
        // one, so callers close or delete that first.
        window = new TestReport(state, *db, script);
        window->setLockService(&locks);
        window->engine().setMainWindow(&mainWindow);
        // Each read moves the clock on one second: the first read gives 0 ms, the next 1000, then
        // 2000. ticks is not reset between windows of one test.
        window->engine().setClock([this] { return std::chrono::milliseconds(ticks++ * 1000); });
        window->F1Book1()->setPrintFileName(printFile.value_or(pdf));
        // The call must succeed. If it fails, the expectation fails but the window is still
        // returned.
        EXPECT_TRUE(ui::CallByName::invoke(window, QStringLiteral("LoadBook"),
                                           {QStringLiteral("Cash Summary"), QStringLiteral("01CS"),
                                            1, path, blank, hidden, false, true}));
        return window;
    }
    // Counts only rows flagged 'E'. The 'O' row another session writes in the lock test is not
    // counted.
    int savedRows()
    {
        return database
            ->value(database->sql(
                QStringLiteral("select count(*) from WEXO.USERGL where importflag = 'E'")))
            .toInt();
    }

    SaveScript script;
    // Shared by every window of a test; the loops clear its calls before each window.
    RecordingLocks locks;
    QObject mainWindow;
    qint64 ticks = 0;
    // Holds the templates and PDFs and is removed with the fixture.
    QTemporaryDir dir;
    // Initialised after dir, which is declared first, so the path comes from a temporary folder
    // that already exists.
    QString pdf = dir.filePath(QStringLiteral("form.pdf"));
    // Turns null once the window is deleted. The tests use this to tell that a close really
    // destroyed the window.
    QPointer<TestReport> window;
};

// Runs every test once per engine of allEngines, naming each run after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, ReportWindow, ::testing::ValuesIn(db::test::allEngines()),
                         [](const auto& info) { return db::test::engineName(info.param); });

TEST_P(ReportWindow, LoadShowsTheSecuredFormReadyForEntry)
{
    ScopedDialogScript dialogs;
    TestReport* w = open(writeTemplate({}));
    sheet::F1Book* control = w->F1Book1();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(control->isVisible());
    // A load that only fills the sheet leaves it unmodified, so the close at the end asks nothing.
    EXPECT_FALSE(control->isModified());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("01CS - Cash Summary"));
    const sheet::Sheet& sheet = control->book().current();
    EXPECT_TRUE(sheet.isProtected());
    EXPECT_TRUE(sheet.isRowHidden(1) && sheet.isColHidden(1));
    // The 1250 the template wrote shows as plain 1250, with no formatting added.
    EXPECT_EQ(sheet.shownText(2, 3), QStringLiteral("1250"));
    for (const char* name : {"cmdPrint", "cmdApply", "cmdCancel", "ViewSlider"})
        EXPECT_TRUE(w->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled()) << name;
    // This template defines no insert names, so the button stays hidden. The next test defines
    // them and finds the button shown.
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("cmdInsertRow"))->isHidden());

    // Zooming leaves the form unmodified; the caption follows the slider.
    w->findChild<QSlider*>(QStringLiteral("ViewSlider"))->setValue(140);
    // The scale takes the slider's value as it stands: 140 gives 140.
    EXPECT_EQ(control->viewScale(), 140);
    EXPECT_FALSE(control->isModified());
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("lblViewSize"))->property("text").toString(),
              QStringLiteral("View Si&ze: 140%"));
    // An unmodified form with no closing message closes at once and sends the single release.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(locks.calls, QStringList{kRelease});
}

// Every button of the window's row shows its caption whole, the longer one
// a template gives the insert-row button included, at the width a report
// window opens with.
TEST_P(ReportWindow, ButtonsShowTheirWholeCaptions)
{
    ScopedDialogScript dialogs;
    // With these names defined, the insert-row button is expected to be visible and to carry the
    // longer caption checked below.
    TestReport* w =
        open(writeTemplate({{QStringLiteral("InsertRowBeforeNum"), QStringLiteral("3")},
                            {QStringLiteral("InsertRowCopyNum"), QStringLiteral("2")},
                            {QStringLiteral("InsertColBeforeNum"), QStringLiteral("4")},
                            {QStringLiteral("OtherDesigSummary"), QStringLiteral("Cash!$C$2")}}));
    auto* insertRow = w->findChild<QPushButton*>(QStringLiteral("cmdInsertRow"));
    ASSERT_TRUE(insertRow->isVisibleTo(w));
    EXPECT_EQ(insertRow->text(), QStringLiteral("&New Designation"));
    for (const int width : {765, 1024}) {
        w->resize(width, 600);
        // Posted resize events are delivered and the layout is activated, so each button has its
        // new width before it is measured.
        QCoreApplication::sendPostedEvents();
        w->layout()->activate();
        for (const char* name :
             {"cmdPrint", "cmdInsertCol", "cmdInsertRow", "cmdApply", "cmdCancel"}) {
            const auto* button = w->findChild<QPushButton*>(QString::fromLatin1(name));
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // The room is the width of the contents area the style leaves inside the button, with
            // its frame and margins excluded.
            const int room = button->style()
                                 ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                                 .width();
            // The ampersand marks a mnemonic and is not drawn, so it is removed before measuring:
            // &New Designation is measured as New Designation.
            EXPECT_GE(room,
                      button->fontMetrics().horizontalAdvance(QString(button->text()).remove(u'&')))
                << name << " at " << width;
        }
    }
}

TEST_P(ReportWindow, CloseRules)
{
    struct Box
    {
        const char* title;
        const char* text;
        Answer answer;
    };
    struct Case
    {
        // Values for the CLOSEMSG, CLOSEMSG1 and CLOSEMSGTYPE names. A null value leaves that name
        // out of the template.
        const char* closeMsg;
        const char* closeMsg1;
        const char* type;
        bool modified;
        bool blank;
        std::vector<Box> boxes;
        // What the scripted save returns if a Yes answer starts a save.
        bool saveResult;
        bool closes;
        bool releases;
        // Ledger rows flagged 'E' expected after the close.
        int savedRows;
    };
    const char* fatal = "Totals differ\r\nClick OK to return to Form";
    // The box joins CLOSEMSG and CLOSEMSG1: "Totals differ" and " by 5" give "Totals differ by 5".
    // The fatal text has no CLOSEMSG1.
    const char* warning = "Totals differ by 5\r\nClick OK to Close or CANCEL to return to Form";
    const char* prompt = "Would you like to save your changes?";
    // By row: 1, with nothing to ask, the window closes. 2, a CLOSEMSG of OK shows no box of its
    // own, and No to the save prompt closes unsaved. 3, FATAL keeps the window and offers only OK,
    // with no save prompt. 4, lowercase fatal gets the Warning box, and Cancel keeps the window.
    // 5, WARN with OK closes. 6, Yes with a failing save keeps the window. 7, Yes with a working
    // save writes one row. 8, Cancel keeps the window. 9, a blank form closes and sends no
    // release.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false, false, {}, true, true, true, 0},
        {"OK",
         nullptr,
         nullptr,
         true,
         false,
         {{"Modified...", prompt, Answer::No}},
         true,
         true,
         true,
         0},
        {"Totals differ",
         nullptr,
         "FATAL",
         true,
         false,
         {{"Fatal...", fatal, Answer::Ok}},
         true,
         false,
         false,
         0},
        {"Totals differ",
         " by 5",
         "fatal",
         false,
         false,
         {{"Warning...", warning, Answer::Cancel}},
         true,
         false,
         false,
         0},
        {"Totals differ",
         " by 5",
         "WARN",
         false,
         false,
         {{"Warning...", warning, Answer::Ok}},
         true,
         true,
         true,
         0},
        {nullptr,
         nullptr,
         nullptr,
         true,
         false,
         {{"Modified...", prompt, Answer::Yes}},
         false,
         false,
         false,
         0},
        {nullptr,
         nullptr,
         nullptr,
         true,
         false,
         {{"Modified...", prompt, Answer::Yes}},
         true,
         true,
         true,
         1},
        {nullptr,
         nullptr,
         nullptr,
         true,
         false,
         {{"Modified...", prompt, Answer::Cancel}},
         true,
         false,
         false,
         0},
        {nullptr, nullptr, nullptr, false, true, {}, true, true, false, 0},
    };
    // Numbers the cases from 1 for the failure messages.
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        // Each case starts with no scripted rows, so savedRows reports only what this case's close
        // saved.
        database->execute(
            database->sql(QStringLiteral("delete from WEXO.USERGL where importflag = 'E'")));
        locks.calls.clear();
        script.result = c.saveResult;
        QList<std::pair<QString, QString>> names;
        const auto add = [&](const char* name, const char* value) {
            if (value)
                names.append({QString::fromLatin1(name), u'"' + QString::fromLatin1(value) + u'"'});
        };
        add("CLOSEMSG", c.closeMsg);
        add("CLOSEMSG1", c.closeMsg1);
        add("CLOSEMSGTYPE", c.type);
        {
            // Scoped to one case, so its expectations end before the next window opens.
            ScopedDialogScript dialogs;
            TestReport* w = open(writeTemplate(names), c.blank);
            if (c.modified)
                w->F1Book1()->book().current().setText(2, 3, QStringLiteral("1300"));
            for (const Box& box : c.boxes)
                dialogs
                    ->expectMessage(QString::fromLatin1(box.title), QString::fromLatin1(box.text))
                    .answer(box.answer);
            EXPECT_EQ(w->close(), c.closes) << "case " << row;
        }
        // Compared after the dialog scope has ended.
        EXPECT_EQ(locks.calls, c.releases ? QStringList{kRelease} : QStringList{})
            << "case " << row;
        EXPECT_EQ(savedRows(), c.savedRows) << "case " << row;
        // Deferred deletions are delivered first, so a closed window is gone and window is null.
        // The delete then removes a window the close kept; deleting null does nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete window.data();
    }
}

// A save the database does not store (a begin refused because a transaction
// is open, a commit refused by a constraint checked at commit) is said to
// have failed; the form stays modified, so its close asks again.
TEST_P(ReportWindow, ASaveTheDatabaseDoesNotStoreKeepsTheFormModified)
{
    struct Case
    {
        const char* refused;
        std::function<void()> arrange;
        std::function<void()> release;
    };
    const auto connection = database->connection();
    // BeginTrans: a transaction opened here is still open when the save begins. CommitTrans:
    // refuseLedgerCommits makes the commit fail. Each release undoes its arrange once the save has
    // run.
    const Case cases[] = {
        {"BeginTrans", [&] { ASSERT_TRUE(connection->BeginTrans()); },
         [&] { EXPECT_TRUE(connection->RollbackTrans()); }},
        {"CommitTrans", [&] { refuseLedgerCommits(); }, [] {}},
    };
    const char* prompt = "Would you like to save your changes?";
    for (const Case& c : cases) {
        ScopedDialogScript dialogs;
        TestReport* w = open(writeTemplate({}));
        w->F1Book1()->book().current().setText(2, 3, QStringLiteral("1300"));
        c.arrange();
        // The error box names the refused call, such as Database Error in BeginTrans. The Sorry
        // box of the failed save comes after it.
        dialogs->expectMessage(QStringLiteral("Database Error in ") +
                                   QString::fromLatin1(c.refused),
                               TextMatch::any());
        dialogs->expectMessage(QStringLiteral("Sorry..."),
                               TextMatch::contains(QStringLiteral("The form was not saved")));
        w->findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
        // The failed save leaves the form modified, so each of the two closes below gets the save
        // prompt.
        EXPECT_TRUE(w->F1Book1()->isModified()) << c.refused;
        // The first case's transaction is rolled back before the count; the second case has
        // nothing to undo.
        c.release();
        EXPECT_EQ(savedRows(), 0) << c.refused;
        dialogs->expectMessage(QStringLiteral("Modified..."), QString::fromLatin1(prompt))
            .answer(Answer::Cancel);
        // Cancel keeps the window; the No below then closes it without saving.
        EXPECT_FALSE(w->close()) << c.refused;
        dialogs->expectMessage(QStringLiteral("Modified..."), QString::fromLatin1(prompt))
            .answer(Answer::No);
        EXPECT_TRUE(w->close()) << c.refused;
        closeWindow(window);
    }
}

// No box of a save waits with the save's transaction open: while the error
// box of a statement the database refuses is up, another session writes
// the very row the save wrote before it, at once; the save then fails and
// keeps nothing of its own.
TEST_P(ReportWindow, NothingOfTheSaveStaysLockedWhileItsBoxWaits)
{
    // The default writer is kept, so the new one first writes the ledger row and then runs an
    // update on a table that does not exist, which the database refuses.
    const std::function<void(WexodBU&)> firstWrite = script.write;
    script.write = [&](WexodBU& d) {
        firstWrite(d);
        d.Execute(database->sql(QStringLiteral("update WEXO.NOSUCHTABLE set valueDATA = 1")));
    };
    // The save reports failure whatever its writes did.
    script.result = false;
    // A second session, apart from the window's, that writes the same row while the error box is
    // up.
    const std::shared_ptr<db::Connection> other = database->connect();
    ASSERT_TRUE(other);
    // Long enough for a free row, short enough for a locked one to fail.
    other->SetCommandTimeout(3);
    std::optional<int> written;
    QString refusal;
    ScopedDialogScript dialogs;
    TestReport* w = open(writeTemplate({}));
    w->F1Book1()->book().current().setText(2, 3, QStringLiteral("1300"));
    // then runs while the refusal's box is shown. The insert thus happens with the box waiting,
    // and a result of 1 means the save held no lock on that row.
    dialogs->expectMessage(QStringLiteral("Database Error in Execute"), TextMatch::any()).then([&] {
        written = other->Execute(database->sql(QStringLiteral(
            "insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, fundCODE, "
            "resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, valueDATA, "
            "importflag) values ('12345', 2003, 'BS1', 'BB', '01000000000000008011', '01', "
            "'0000', '0', '0000', '0000', '8011', 7, 'O')")));
        // If the insert fails, the first error's description is kept for the assertion message.
        if (!written)
            refusal = other->Errors().value(0).description;
    });
    w->findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
    ASSERT_TRUE(written.has_value()) << refusal.toStdString();
    EXPECT_EQ(*written, 1);
    EXPECT_TRUE(w->F1Book1()->isModified());
    // The save's own 'E' row is gone, while the other session's 'O' row stays: exactly one row.
    EXPECT_EQ(savedRows(), 0);
    EXPECT_EQ(database
                  ->value(database->sql(
                      QStringLiteral("select count(*) from WEXO.USERGL where importflag = 'O'")))
                  .toInt(),
              1);
    dialogs
        ->expectMessage(QStringLiteral("Modified..."),
                        QStringLiteral("Would you like to save your changes?"))
        .answer(Answer::No);
    EXPECT_TRUE(w->close());
}

// A close asked while the load runs waits for its end and is done then,
// with the usual questions: a closing message of the template may keep
// the window.
TEST_P(ReportWindow, ACloseDuringTheLoadIsDoneWhenItEnds)
{
    struct Case
    {
        Answer warning; // to the closing message; Ok: none
        bool closes;
    };
    // Ok: no closing message, so the window closes once the load ends. Cancel: a CLOSEMSG whose
    // Warning box is cancelled keeps the window.
    const Case cases[] = {{Answer::Ok, true}, {Answer::Cancel, false}};
    for (const Case& c : cases) {
        ScopedDialogScript dialogs;
        locks.calls.clear();
        window = new TestReport(state, *db, script);
        std::optional<bool> closedDuringLoad;
        // A close asked from inside the load returns false at that point; the close is carried out
        // once the load has ended.
        window->midSetup = [&] { closedDuringLoad = window->close(); };
        window->setLockService(&locks);
        window->engine().setMainWindow(&mainWindow);
        window->engine().setClock([this] { return std::chrono::milliseconds(ticks++ * 1000); });
        QList<std::pair<QString, QString>> names;
        // Only the Cancel case defines a closing message, so only it expects a box.
        if (c.warning == Answer::Cancel) {
            names << std::pair{QStringLiteral("CLOSEMSG"), QStringLiteral("\"Check the totals\"")};
            dialogs->expectMessage(QStringLiteral("Warning..."), TextMatch::any())
                .answer(c.warning);
        }
        window->LoadBook(QStringLiteral("Cash Summary"), QStringLiteral("01CS"), 1,
                         writeTemplate(names));
        // In both cases the close asked mid-load is refused at that moment.
        EXPECT_EQ(closedDuringLoad, std::optional<bool>(false));
        // Delivers the deletion of a window that closed after its load, so window becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(!window, c.closes);
        EXPECT_EQ(locks.calls, c.closes ? QStringList{kRelease} : QStringList{});
        // Every expected box was shown, so the Cancel case's Warning came from the close carried
        // out after the load.
        EXPECT_TRUE(dialogs->consumed());
        closeWindow(window);
    }
}

// The user's close box on the window's frame, clicked while the load keeps
// the screen live: every kind of window keeps its lock while the load runs
// and closes, frame and all, as soon as it ends.
TEST_P(ReportWindow, EveryKindClosesAsSoonAsItsLoadEnds)
{
    const QString path = writeTemplate({});
    for (const auto kind : {reports::ReportKind::Report1, reports::ReportKind::Report2,
                            reports::ReportKind::Report3, reports::ReportKind::Report4}) {
        SCOPED_TRACE(int(kind));
        ScopedDialogScript dialogs;
        locks.calls.clear();
        // QPointers show whether the window and the frame were deleted.
        QPointer<reports::ReportWindow> w = reports::CreateReportWindow(kind, state, *db);
        QPointer<shell::ChildFrame> frame = new shell::ChildFrame(w);
        w->setLockService(&locks);
        w->engine().setMainWindow(&mainWindow);
        std::optional<bool> closedDuringLoad;
        std::optional<QStringList> locksDuringLoad;
        // The first clock read closes the frame and flushes deletions while the load still runs.
        // The next read records the lock calls made so far, which must still be empty.
        w->engine().setClock([&] {
            if (!closedDuringLoad) {
                closedDuringLoad = frame->close();
                // Flushing deletions inside the load shows that the window outlives a close asked
                // mid-load.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else if (!locksDuringLoad) {
                locksDuringLoad = locks.calls;
            }
            return std::chrono::milliseconds(ticks++ * 1000);
        });
        w->LoadBook(QStringLiteral("Cash Summary"), QStringLiteral("01CS"), 1, path);
        EXPECT_EQ(closedDuringLoad, std::optional<bool>(false));
        // No release was sent while the load ran.
        EXPECT_EQ(locksDuringLoad, std::optional<QStringList>(QStringList{}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The first flush after the load deletes the window.
        EXPECT_FALSE(w);
        // The frame goes once its window has gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frame);
        EXPECT_EQ(locks.calls, QStringList{kRelease});
    }
}

TEST_P(ReportWindow, EmptyFileNameAsksForTheFile)
{
    const QString path = writeTemplate({});
    {
        ScopedDialogScript dialogs;
        // An empty path makes the load ask for a file; the path given in answer is then loaded.
        dialogs->expectOpenFile(QString()).answer(path);
        open(QString());
        EXPECT_TRUE(window->F1Book1()->isVisible());
        // Sheet 1 carries the name Cash that the template gave its added sheet.
        EXPECT_EQ(window->F1Book1()->book().sheet(1).name(), QStringLiteral("Cash"));
        EXPECT_TRUE(window->close());
    }
    // A cancelled dialog ends the load without a word.
    locks.calls.clear();
    ScopedDialogScript dialogs;
    dialogs->expectOpenFile(QString()).cancel();
    open(QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // A cancelled load still sends its release once.
    EXPECT_EQ(locks.calls, QStringList{kRelease});
}

TEST_P(ReportWindow, HiddenLoadPrintsAndClosesWithoutAsking)
{
    ScopedDialogScript dialogs;
    // A FATAL closing message is defined, yet no box is expected: a hidden load prints and closes
    // without showing it.
    const QString path =
        writeTemplate({{QStringLiteral("CLOSEMSG"), QStringLiteral("\"Stop\"")},
                       {QStringLiteral("CLOSEMSGTYPE"), QStringLiteral("\"FATAL\"")}});
    // Loaded hidden, the form is printed to pdf and the window closes by itself.
    open(path, false, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(locks.calls, QStringList{kRelease});
}

TEST_P(ReportWindow, HiddenLoadOfAnUnreadableFilePrintsNothing)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage(QStringLiteral("Error Opening..."),
                           TextMatch::contains(QStringLiteral("could not be opened")));
    // The file does not exist. The error box still shows for a hidden load, and then the window
    // closes without writing a PDF.
    open(dir.filePath(QStringLiteral("missing.vts")), false, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(locks.calls, QStringList{kRelease});
}

// A print that cannot be opened, as Print Blank without a printer set up,
// says why and where printing to a file is offered; a PDF file that cannot
// be written says which file and why, and offers no printing to a file.
TEST_P(ReportWindow, APrintThatCannotOpenItsPrinterSaysWhereToPrintToAFile)
{
    const QString path = writeTemplate({});
    // Belongs to the printer case alone; the loop's last check finds that no file case carries it.
    const QString advice = QStringLiteral(
        " To print to a file instead, open the form, press Print and choose \"Print to File "
        "(PDF)\" as the printer; Forms > Table of Contents/Print Forms asks for a printer or a "
        "PDF file for the forms it prints, blank ones too.");
    struct Case
    {
        QString printFile;
        QString message;
    };
    // Builds the expected text for a PDF that cannot be written, with the path shown in native
    // separators.
    const auto fileCase = [](const QString& file, const QString& why, const QString& remedy) {
        return Case{file, QStringLiteral("The file \"%1\" could not be written (%2), so nothing "
                                         "was printed. %3")
                              .arg(QDir::toNativeSeparators(file), why, remedy)};
    };
    const QString folderRemedy = QStringLiteral("Choose a folder you may write to.");
    const QString missing = dir.filePath(QStringLiteral("no such folder"));
    QList<Case> cases{
        fileCase(missing + QStringLiteral("/blank.pdf"),
                 QStringLiteral("its folder \"%1\" does not exist")
                     .arg(QDir::toNativeSeparators(missing)),
                 folderRemedy),
        // A device that is always full stands for a disk that filled up.
        fileCase(QStringLiteral("/dev/full"), QStringLiteral("the disk is full"),
                 QStringLiteral("Make room on it, or choose a folder on another disk."))};
    // The superuser writes any folder.
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    // Leaves the owner only read and execute, so the check below adds the case only where that
    // takes effect.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(locked).isWritable())
        cases.append(fileCase(locked + QStringLiteral("/blank.pdf"),
                              QStringLiteral("you may not write to its folder \"%1\"")
                                  .arg(QDir::toNativeSeparators(locked)),
                              folderRemedy));
    // Where a printer is set up, the print would go to it.
    if (QPrinterInfo::availablePrinters().isEmpty())
        cases.append({QString(), QStringLiteral("The printer could not be opened: no printer is "
                                                "set up on this computer, so nothing was "
                                                "printed.") +
                                     advice});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printFile.toStdString());
        // An empty string, unlike no value, sends the print to the default printer.
        printFile = c.printFile;
        ScopedDialogScript dialogs;
        dialogs->expectMessage(TextMatch::exact(QStringLiteral("Printing Workbook...")),
                               TextMatch::contains(c.message));
        // Blank and hidden: a print that closes its window by itself.
        open(path, true, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogs.verify();
        EXPECT_TRUE(window.isNull());
        // The advice's opening words appear only in the message of the printer case, whose
        // printFile is empty.
        EXPECT_EQ(dialogs->shown().value(0).text.contains(QStringLiteral("To print to a file")),
                  c.printFile.isEmpty());
    }
    // Gives back write permission so the temporary folder can be removed.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The text of a printout, laid out as printed.
QString printedText(const QString& pdf)
{
    // Runs pdftotext with -layout and writes to standard output ("-"), so the columns keep their
    // places. It waits with no time limit. If the tool cannot start, the text is empty and every
    // figure check fails.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(-1);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// A form of array formulas over ranges (conditional sums, maxima, counts, an
// array over a range of cells) saved by the reference spreadsheet in both
// formats opens in the window, and its Print button prints the figures that
// spreadsheet printed.
TEST_P(ReportWindow, ArrayFormulaFormPrintsWhatItComputes)
{
    // The same form saved in both formats must print the same figures.
    for (const char* file : {"budget.ods", "budget.xlsx"}) {
        SCOPED_TRACE(file);
        ScopedDialogScript dialogs;
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        // Removed first, so the previous format's printout cannot pass for this one's.
        QFile::remove(printed);
        // The print dialog is answered by printing to this PDF.
        dialogs->expectPrint().printToPdf(printed);
        open(QStringLiteral(WEXO_ARRAY_BOOKS "/") + QLatin1String(file));
        window->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
        EXPECT_TRUE(dialogs->consumed());
        const QString text = printedText(printed);
        // Each figure must appear in the printed text exactly as formatted, thousands separators
        // included.
        for (const char* figure :
             {"4,340.90", "865.10", "2,573.75", "7,779.75", "1,313.03", "60.1125", "1,310.00"})
            EXPECT_TRUE(text.contains(QLatin1String(figure))) << figure;
        closeWindow(window);
    }
}

} // namespace
