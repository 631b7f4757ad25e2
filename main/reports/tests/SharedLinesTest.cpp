// Two windows open at once over the same ledger line and elements: a form
// and the fund-balance window, which hold locks of their own and so are
// open together even with /LOCK, or one form twice, which only /LOCK keeps
// apart. Each writes back what its user typed; a value its user left as it
// was read is never written back over one the other window saved since.
#include "bench/sheetload/XlsxWriter.h"
#include "db/tests/TestDatabase.h"
#include "main/reports/PeriodLocks.h"
#include "main/reports/WexoCEFB.h"
#include "main/reports/WexoForms.h"
#include "main/reports/WexoReport1.h"
#include "main/reports/tests/ProgramLocks.h"
#include "main/reports/tests/ReportDatabaseTest.h"
#include "main/reports/tests/ReportTestLocks.h"
#include "main/template/F1BookHandler.h"
#include "platform/db/SqlText.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/CallByName.h"
#include "platform/ui/ScopedDialogScript.h"
#include "util/WexoUtilities.h"

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wexo;
using reports::test::NoLocks;
using reports::test::ReportDatabaseTest;
using wexo::ui::ScopedDialogScript;

namespace {

// The form SHARED shows in C3 the ledger line of object 9711 of fund 01,
// resource 0000, in C4 and C5 two elements, all of the 2002 estimated
// actuals; the fund-balance window shows that object in row 3 and object
// 9712 in row 4.
class SharedLines : public ReportDatabaseTest
{
protected:
    enum class Window { Form, SecondForm, Components };

    // Each case seeds its own data, so SetUp only prepares what every case shares. It stops when
    // the base fixture has skipped the engine. It points the workbook path at the temporary
    // directory, so both windows load the templates written there, and it links the utilities to
    // the database for the components window.
    void SetUp() override
    {
        ReportDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        useBudgetYears();
        state.CurrentWorkbookPath = dir.path();
        utilities = std::make_shared<WexoUtilities>();
        utilities->LinkDB(db);
        writeTemplates();
    }
    void TearDown() override
    {
        // Closes every window still open, including those of a case stopped by a failed ASSERT
        // before its own closes; a QPointer to a window already deleted is null.
        for (QPointer<QWidget>& window : windows)
            closeWindow(window);
    }

    // The form's directives sit in column 3 (C3 to C5). The components' directives sit in column 1
    // and name column 6 as the amount cell, so row 3 reads and writes object 9711, the same ledger
    // line as the form's C3.
    void writeTemplates()
    {
        XlsxWriter form(QStringLiteral("General"));
        int s = form.addSheet(QStringLiteral("Shared"));
        form.setText(s, 3, 3, QStringLiteral("[RW,,USGL,9711,,,,0000,01,2002,BE]"));
        form.setText(s, 4, 3, QStringLiteral("[RW,,USEL,SHARED.NOTE,2002,BE]"));
        form.setText(s, 5, 3, QStringLiteral("[RW,,USEL,SHARED.COUNT,2002,BE]"));
        EXPECT_TRUE(form.save(dir.filePath(QStringLiteral("SHARED.xlsx"))));
        XlsxWriter components(QStringLiteral("General"));
        s = components.addSheet(QStringLiteral("Components"));
        components.setText(s, 2, 6, QStringLiteral("Amount"));
        // The braced names are filled from the list line the window opens; with the seeded data
        // the only line is fund 01, resource 0000, 2002, BE.
        components.setText(s, 3, 1,
                           QStringLiteral("[RW,6,USSUMM,9711,,,,{Res},{Fund},{FY},{COL}]"));
        components.setText(s, 4, 1,
                           QStringLiteral("[RW,6,USSUMM,9712,,,,{Res},{Fund},{FY},{COL}]"));
        EXPECT_TRUE(components.save(dir.filePath(QStringLiteral("CEFB.VTS"))));
    }

    // Empties both tables first, so each case starts from 80 on each of 9711 and 9712 and from
    // SHARED.COUNT 42, which stored() reads as "80|42". SHARED.NOTE is not stored, so a form that
    // types it writes a new element.
    void seed()
    {
        database->execute(database->sql(QStringLiteral("delete from WEXO.USERGL")));
        database->execute(database->sql(QStringLiteral("delete from WEXO.USERELEMENT")));
        for (const char* object : {"9711", "9712"})
            database->execute(database->sql(
                QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, "
                               "account, fundCODE, resourceCODE, projectyear, goalCODE, "
                               "functionCODE, objectCODE, valueDATA, importflag) values ('12345', "
                               "2002, 'BS1', 'BE', '010000000000000%1', '01', '0000', '0', '0000', "
                               "'0000', '%1', 80, 'I')")
                    .arg(QLatin1String(object))));
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                           "elementCODES, valueDATA) values ('12345', 2002, 'BS1', 'BE', "
                           "'SHARED.COUNT', '42')")));
    }

    // The clock returns 0 ms, 1000 ms, 2000 ms and so on, one more second for each call.
    void prepare(tmpl::F1BookHandler& engine)
    {
        engine.setMainWindow(&mainWindow);
        engine.setClock([this] { return std::chrono::milliseconds(ticks++ * 1000); });
    }
    // The window is added to windows before loading, so TearDown closes it even if the load fails.
    // The lock service given decides whether /LOCK rules apply to it.
    reports::WexoReport1* openForm(shell::LockService& locks)
    {
        auto* window = new reports::WexoReport1(state, *db);
        windows << window;
        window->setLockService(&locks);
        prepare(window->engine());
        EXPECT_TRUE(ui::CallByName::invoke(
            window, QStringLiteral("LoadBook"),
            {QStringLiteral("Shared lines"), QStringLiteral("SHARED"), 1,
             dir.filePath(QStringLiteral("SHARED.xlsx")), false, false, false, false}));
        return window;
    }
    // The components window takes its lock service at construction. LoadList opens the first line
    // of the list, which here is the only one.
    reports::WexoCEFB* openComponents(shell::LockService& locks)
    {
        auto* window = new reports::WexoCEFB(state, *db, *utilities, locks, {});
        windows << window;
        prepare(window->engine());
        EXPECT_TRUE(window->LoadList());
        return window;
    }

    // What the database holds: the line of 9711 and the element SHARED.COUNT.
    std::string stored()
    {
        // Sums every row of object 9711, so a save that added a second row for the line would show
        // up as a changed total. The value is joined with '|' in the same shape as Case::stored.
        return (db::ValueText(database->value(database->sql(QStringLiteral(
                    "select sum(valueDATA) from WEXO.USERGL where objectCODE = '9711'")))) +
                u'|' +
                db->GetUserElement(QStringLiteral("2002"), QStringLiteral("BE"),
                                   QStringLiteral("SHARED.COUNT"), QString(), QString(),
                                   "ValueData"))
            .toStdString();
    }
    // Reads C3 and C5, the same two values stored() reads, so one expected string checks the
    // screen and the database alike.
    static std::string formShows(reports::ReportWindow* form)
    {
        const sheet::Sheet& sheet = form->F1Book1()->book().current();
        return (sheet.shownText(3, 3) + u'|' + sheet.shownText(5, 3)).toStdString();
    }

    std::shared_ptr<WexoUtilities> utilities;
    QObject mainWindow;
    qint64 ticks = 0;
    QTemporaryDir dir;
    QList<QPointer<QWidget>> windows;
};

INSTANTIATE_TEST_SUITE_P(Engines, SharedLines, ::testing::ValuesIn(db::test::allEngines()),
                         [](const auto& info) { return db::test::engineName(info.param); });

TEST_P(SharedLines, AValueLeftAsReadIsNotWrittenBackOverAnotherWindowsSave)
{
    struct Save
    {
        Window window;
        std::vector<std::pair<std::pair<int, int>, const char*>> typed;
    };
    struct Case
    {
        const char* name;
        bool lockSwitch; // /LOCK: the form's lock is taken, and held once only
        std::vector<Save> saves;
        const char* stored; // 9711 | SHARED.COUNT
    };
    // Worked case: the components save 7000 on row 3, then the form saves only its C4 note. The
    // form's C3 still holds the 80 it read, which must not replace 7000, so the result is
    // "7000|42". In the last case the second form saves SHARED.COUNT as 50, and the first form's
    // C5, left at 42, must not undo it.
    const Case cases[] = {
        {"the components saved, then the form",
         true,
         {{Window::Components, {{{3, 6}, "7000"}}}, {Window::Form, {{{4, 3}, "Checked"}}}},
         "7000|42"},
        {"the form saved, then the components",
         true,
         {{Window::Form, {{{3, 3}, "500"}}}, {Window::Components, {{{4, 6}, "5"}}}},
         "500|42"},
        {"the line typed over in both: the later save's",
         true,
         {{Window::Form, {{{3, 3}, "500"}}}, {Window::Components, {{{3, 6}, "7000"}}}},
         "7000|42"},
        {"one form twice, without /LOCK",
         false,
         {{Window::SecondForm, {{{5, 3}, "50"}}}, {Window::Form, {{{4, 3}, "Checked"}}}},
         "80|50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        ScopedDialogScript dialogs;
        NoLocks noLocks;
        std::unique_ptr<ProgramLocks> programLocks;
        // ProgramLocks exists only under /LOCK; locks is bound to it or to noLocks, which refuses
        // nothing.
        if (c.lockSwitch)
            programLocks = std::make_unique<ProgramLocks>(*database, state);
        shell::LockService& locks =
            c.lockSwitch ? static_cast<shell::LockService&>(programLocks->locks) : noLocks;
        // The form chooser's checks: under /LOCK the form's lock, once
        // taken, refuses the form a second window; the components window
        // takes a lock of its own all the same.
        const QStringList formLock{QStringLiteral("FORM-SHARED")};
        // Before any window opens, the chooser's check finds no lock in the way of the form.
        EXPECT_EQ(reports::CheckPeriodLocks(locks, state, formLock), QString());
        EXPECT_TRUE(reports::WexoForms::TakeFormLock(locks, state, QStringLiteral("SHARED"), {}));
        QPointer<reports::ReportWindow> form = openForm(locks);
        QPointer<reports::ReportWindow> second;
        // Once the form's lock is taken, the check refuses a second copy only under /LOCK. With
        // noLocks it returns empty and the second form opens.
        EXPECT_EQ(reports::CheckPeriodLocks(locks, state, formLock).isEmpty(), !c.lockSwitch);
        if (!c.lockSwitch)
            second = openForm(locks);
        QPointer<reports::WexoCEFB> components = openComponents(locks);
        // The components window holds its own lock even while the form's lock is taken.
        ASSERT_TRUE(components->LockHeld());
        for (const Save& save : c.saves) {
            // second stays null under /LOCK; the ASSERT stops a case that names SecondForm with
            // the switch on.
            reports::ReportWindow* window = save.window == Window::Form         ? form.data()
                                            : save.window == Window::SecondForm ? second.data()
                                                                                : components.data();
            ASSERT_TRUE(window);
            sheet::Sheet& sheet = window->F1Book1()->book().current();
            for (const auto& [cell, text] : save.typed)
                sheet.setText(cell.first, cell.second, QString::fromLatin1(text));
            // The book is marked modified explicitly, so the click below saves whether or not
            // setText alone flags it.
            window->F1Book1()->setModified(true);
            window->findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
            // A completed save clears the modified flag.
            EXPECT_FALSE(window->F1Book1()->isModified());
        }
        const std::string expected = c.stored;
        EXPECT_EQ(stored(), expected);
        // The window saved last shows what the database holds, as a form
        // opened again does.
        const Save& last = c.saves.back();
        // The components sheet shows only object 9711 at row 3, column 6, so it is compared with
        // the part before '|': "7000|42" gives "7000".
        if (last.window != Window::Components)
            EXPECT_EQ(formShows(last.window == Window::Form ? form : second), expected);
        else
            EXPECT_EQ(components->F1Book1()->book().current().shownText(3, 6).toStdString(),
                      expected.substr(0, expected.find('|')));
        for (QPointer<QWidget>& window : windows)
            closeWindow(window);
        // Cleared so that the next case's windows, and the form opened below, start a fresh list.
        windows.clear();
        NoLocks again;
        // A new form over noLocks reads the database again and must show what was stored, as any
        // later opening would.
        EXPECT_EQ(formShows(openForm(again)), expected);
        // takeLast drops the form just opened from windows as it is closed.
        closeWindow(windows.takeLast());
        // Fails the case if a scripted dialog was expected but never shown.
        dialogs.verify();
    }
}

} // namespace
