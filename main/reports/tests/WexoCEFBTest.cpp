/*
 * Tests the fund-balance components window, which lists each fund and resource of the period's
 * ledger, opens one list line at a time into a components sheet, and writes that sheet's amounts
 * and designations back. The fixture seeds ledger lines and designation elements, then writes a
 * template whose rows read objects 9711 and 9712 and one designation. ScriptedLocks records every
 * lock call and refuses a lock only when a test stores a message under the lock's name and year.
 * The tests check how list lines are built, when the window's single lock is taken and released,
 * and which rows a save rewrites or deletes. They also check that a failed statement or commit
 * rolls back and keeps the window open, and how the save prompt's answers and line moves keep the
 * open book matched to the highlighted line.
 */
#include "main/reports/WexoCEFB.h"

#include "ReadOnlyLocks.h"
#include "bench/sheetload/XlsxWriter.h"
#include "db/tests/TestDatabase.h"
#include "main/reports/tests/ReportDatabaseTest.h"
#include "main/shell/AppState.h"
#include "main/shell/ChildFrame.h"
#include "main/shell/LockService.h"
#include "main/shell/Module1.h"
#include "main/shell/Wexodb.h"
#include "main/template/F1BookHandler.h"
#include "platform/db/SqlText.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/ScopedDialogScript.h"
#include "util/WexoUtilities.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace wexo;
using reports::WexoCEFB;
using reports::test::ReportDatabaseTest;
using wexo::ui::Answer;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// CheckLock reports a lock as held only when held has a message for "name|year"; an empty string
// means the lock is free. SetOrReleaseLock logs "type element", for example "SET FORM-CEFB", and
// returns an empty string, which the window treats as success.
class ScriptedLocks : public shell::LockService
{
public:
    QString CheckLock(const QString&, const QString& year, const QString&, const QString&,
                      const QString& name) override
    {
        return held.value(name + u'|' + year);
    }
    QString SetOrReleaseLock(const QString& type, const QString&, const QString&,
                             const QString& element, const QString&, const QString&) override
    {
        calls << type + u' ' + element;
        return {};
    }
    QMap<QString, QString> held;
    QStringList calls;
};

// The number of empty tab fields before "Fund:" depends on the column code: one for BB, two for
// IP, none for BE and IB. An unknown code, XX, also drops the resource's description. Each code is
// passed with a trailing space, and the expected line still uses the description of the bare code.
TEST(FundBalanceComponentsRules, ListLinesByColumnCode)
{
    struct Case
    {
        const char* colCode;
        const char* line;
    };
    const Case cases[] = {
        {"BB", "2003/04\t%1\t\tFund: 01\tResource: 0000   Unrestricted"},
        {"BE", "2003/04\t%1\tFund: 01\tResource: 0000   Unrestricted"},
        {"IP", "2003/04\t%1\t\t\tFund: 01\tResource: 0000   Unrestricted"},
        {"IB", "2003/04\t%1\tFund: 01\tResource: 0000   Unrestricted"},
        {"XX", "2003/04\t%1\tFund: 01\tResource: 0000"},
    };
    for (const Case& c : cases) {
        const QString col = QString::fromLatin1(c.colCode);
        EXPECT_EQ(
            WexoCEFB::ListLine({"2003", col + u' ', "01", "0000"}, QStringLiteral("Unrestricted")),
            QString::fromLatin1(c.line).arg(WexoUtilities::ColCodeDesc(col)))
            << c.colCode;
    }
}

// A components sheet: column 1 the row's directive, 4 its title, 6 the amount.
class FundBalanceComponents : public ReportDatabaseTest
{
protected:
    // Seeds three list lines: 2002 BE for fund 01, resource 0000, then 2003 BB for resources 0000
    // and 1100. The 2001 row lies outside the budget years and is not listed. The designation
    // amount (25) and its heading are stored as two elements.
    void SetUp() override
    {
        ReportDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        useBudgetYears();
        state.CurrentWorkbookPath = dir.path();
        utilities = std::make_shared<WexoUtilities>();
        utilities->LinkDB(db);
        ledger("2003", "BB", "01", "0000", "9711", 100);
        ledger("2003", "BB", "01", "0000", "9712", 40);
        ledger("2002", "BE", "01", "0000", "9711", 80);
        ledger("2003", "BB", "01", "1100", "9711", 10);
        ledger("2001", "BB", "01", "0000", "9711", 1); // another year: not listed
        element("CEFB:01:0000.1.R.001", "25");
        element("CEFB:01:0000.1.R.001.HEADING", "Board reserve");
        writeTemplate();
    }
    void TearDown() override { closeWindow(window); }

    // The account is the fund, the resource, nine zeros and the object. QString::arg fills the
    // lowest placeholders first, so the six-argument call fills %1 to %6, then value fills %7 and
    // lea fills %8.
    void ledger(const char* fy, const char* col, const char* fund, const char* resource,
                const char* object, int value, const char* lea = "12345")
    {
        const QString account = QString::fromLatin1(fund) + QString::fromLatin1(resource) +
                                QStringLiteral("000000000") + QString::fromLatin1(object);
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, "
                           "fundCODE, resourceCODE, projectyear, goalCODE, functionCODE, "
                           "objectCODE, valueDATA, importflag) values ('%8', %1, 'BS1', '%2', "
                           "'%3', '%4', '%5', '0', '0000', '0000', '%6', %7, 'I')")
                .arg(QString::fromLatin1(fy), QString::fromLatin1(col), account,
                     QString::fromLatin1(fund), QString::fromLatin1(resource),
                     QString::fromLatin1(object))
                .arg(value)
                .arg(QString::fromLatin1(lea))));
    }
    void element(const QString& code, const QString& value,
                 const QString& lea = QStringLiteral("12345"))
    {
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                           "elementCODES, valueDATA) values ('%3', 2003, 'BS1', 'BB', '%1', "
                           "'%2')")
                .arg(code, value, lea)));
    }
    // The rows of an LEA in a table that the condition selects.
    int rowsOf(const char* table, const char* lea, const char* condition = "1 = 1")
    {
        return database
            ->value(database->sql(
                QStringLiteral("select count(*) from WEXO.%1 where leaid = '%2' and %3")
                    .arg(QString::fromLatin1(table), QString::fromLatin1(lea),
                         QString::fromLatin1(condition))))
            .toInt();
    }

    // Rows 3 and 5 both read object 9711, so a save must settle two amounts for one ledger line.
    // The title in row 2, column 4 expands to, for example, "Fund 01 …, resource 0000 2002-03".
    void writeTemplate()
    {
        XlsxWriter writer(QStringLiteral("General"));
        const int s = writer.addSheet(QStringLiteral("Components"));
        writer.setText(s, 2, 4,
                       QStringLiteral("Fund {Fund} {FundName}, resource {Res} {FY}-{FY2}"));
        const char* rows[][2] = {
            {"[RW,6,USSUMM,9711,,,,{Res},{Fund},{FY},{COL}]", "Revolving cash"},
            {"[RW,6,USSUMM,9712,,,,{Res},{Fund},{FY},{COL}]", "Stores"},
            {"[RW,6,USSUMM,9711,,,,{Res},{Fund},{FY},{COL}]", "Revolving cash again"},
            {"[RW,,USEL,CEFB:{Fund}:{Res}.1.R.001", "Board reserve"},
        };
        // Other-designation rows are closed by row 1 of the amount column.
        writer.setText(s, 1, 6, QStringLiteral(",{FY},{COL}]"));
        for (int i = 0; i < 4; ++i) {
            writer.setText(s, 3 + i, 1, QString::fromLatin1(rows[i][0]));
            writer.setText(s, 3 + i, 4, QString::fromLatin1(rows[i][1]));
        }
        EXPECT_TRUE(writer.save(dir.filePath(QStringLiteral("CEFB.VTS"))));
    }

    // The lock service is read through a pointer, so a test can swap in ReadOnlyLocks. The import
    // callback only counts calls, and LoadList's result is left for the test to check through the
    // window's state.
    WexoCEFB* open(bool debug = false)
    {
        window = new WexoCEFB(state, *db, *utilities, *lockService, [this] { ++importsOpened; });
        window->engine().setDebugFlag(debug);
        window->engine().setMainWindow(&mainWindow);
        window->engine().setClock([this] { return std::chrono::milliseconds(ticks++ * 1000); });
        window->LoadList();
        return window;
    }
    QListWidget* list() const { return window->findChild<QListWidget*>("FundResourceList"); }
    sheet::Sheet& sheet() const { return window->F1Book1()->book().current(); }
    // Column 6 holds the amounts. The book is marked modified as typing would, because an
    // unmodified book is saved without writing anything.
    void setAmount(int row, const QString& value)
    {
        sheet().setText(row, 6, value);
        window->F1Book1()->setModified(true);
    }
    // Covers only the 2003 BB line of fund 01, resource 0000, the line ChooseLine(1) opens, for
    // every LEA. Each row is "value flag", for example "100 I" as seeded or "0 E" once saved.
    QStringList ledgerOf(const char* object)
    {
        QStringList rows;
        const auto result = db->GetRecordset(database->sql(
            QStringLiteral("select valueDATA, importflag from WEXO.USERGL where fiscalyear = 2003 "
                           "and ColCode = 'BB' and fundCODE = '01' and resourceCODE = '0000' and "
                           "objectCODE = '%1'")
                .arg(QString::fromLatin1(object))));
        if (result->RecordCount() > 0)
            result->MoveFirst();
        for (; !result->Eof(); result->MoveNext())
            rows << db::ValueText(result->Value(0)) + u' ' + result->Value(1).toString();
        return rows;
    }
    // The prefix match counts the designation and its HEADING element, 2 as seeded, across all
    // LEAs.
    int designationRows()
    {
        return database
            ->value(database->sql(QStringLiteral("select count(*) from WEXO.USERELEMENT where "
                                                 "elementCODES like 'CEFB:01:0000.1.R.001%'")))
            .toInt();
    }

    std::shared_ptr<WexoUtilities> utilities;
    ScriptedLocks locks;
    shell::LockService* lockService = &locks;
    QObject mainWindow;
    qint64 ticks = 0;
    int importsOpened = 0;
    QTemporaryDir dir;
    QPointer<WexoCEFB> window;
};

INSTANTIATE_TEST_SUITE_P(Engines, FundBalanceComponents,
                         ::testing::ValuesIn(db::test::allEngines()),
                         [](const auto& info) { return db::test::engineName(info.param); });

TEST_P(FundBalanceComponents, ListsTheFundsAndResourcesOfThePeriodAndOpensTheFirst)
{
    ScopedDialogScript dialogs;
    ASSERT_TRUE(open()->isVisible());
    ASSERT_EQ(list()->count(), 3);
    EXPECT_TRUE(list()->item(0)->text().startsWith(QStringLiteral("2002/03\t")));
    EXPECT_TRUE(list()->item(1)->text().contains(QStringLiteral("Fund: 01\tResource: 0000")));
    EXPECT_TRUE(list()->item(2)->text().contains(QStringLiteral("Resource: 1100")));
    EXPECT_EQ(locks.calls, QStringList{"SET FORM-CEFB"});
    EXPECT_EQ(window->engine().FormAbbr(), QStringLiteral("CEFB:01:0000"));
    EXPECT_EQ(sheet().shownText(3, 6), QStringLiteral("80"));
    EXPECT_TRUE(sheet().shownText(2, 4).startsWith(QStringLiteral("Fund 01 ")));
    EXPECT_TRUE(sheet().shownText(2, 4).endsWith(QStringLiteral("resource 0000 2002-03")));

    // Another line opens under the same lock.
    window->ChooseLine(1);
    EXPECT_EQ(sheet().shownText(3, 6), QStringLiteral("100"));
    EXPECT_EQ(sheet().shownText(6, 6), QStringLiteral("25"));
    EXPECT_EQ(locks.calls, QStringList{"SET FORM-CEFB"});
    EXPECT_TRUE(window->close());
    EXPECT_EQ(locks.calls, (QStringList{"SET FORM-CEFB", "RELEASE FORM-CEFB"}));
}

// The close box of the window's frame, clicked while a fund and resource
// load keeps the screen live, waits for the load's end: the window, its
// engine and its lock stay until then, and the window closes as soon as
// the load ends, releasing its lock.
TEST_P(FundBalanceComponents, ACloseDuringTheLoadIsDoneWhenItEnds)
{
    // The clock is called during the load, so on its first call it closes the frame mid-load and
    // processes deferred deletes at once. The close is refused, and the window and its lock
    // survive that pass. LoadList then reports false. The next pass of deferred deletes removes
    // the window, and the pass after that removes the frame, with the lock released.
    ScopedDialogScript dialogs;
    window = new WexoCEFB(state, *db, *utilities, *lockService, {});
    QPointer<shell::ChildFrame> frame = new shell::ChildFrame(window);
    window->engine().setMainWindow(&mainWindow);
    std::optional<bool> closedDuringLoad;
    bool lockedAfterTheClose = false;
    window->engine().setClock([&] {
        if (!closedDuringLoad) {
            closedDuringLoad = frame->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            lockedAfterTheClose = window && window->LockHeld();
        }
        return std::chrono::milliseconds(ticks++ * 1000);
    });
    EXPECT_FALSE(window->LoadList());
    EXPECT_EQ(closedDuringLoad, std::optional<bool>(false));
    EXPECT_TRUE(lockedAfterTheClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // The frame goes once its window has gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame);
    EXPECT_EQ(locks.calls, (QStringList{"SET FORM-CEFB", "RELEASE FORM-CEFB"}));
}

// The window writes its summary rows back itself: in debug mode their
// read-write directives are no mistake of the template. The designation
// row is the user's to type in, and this template leaves its cell locked:
// that alone is listed.
TEST_P(FundBalanceComponents, DebugModeFindsNoMistakeInTheSummaryRows)
{
    // The only mistake reported is the designation row, whose amount cell F6 the template leaves
    // locked; the summary rows' read-write directives pass.
    ScopedDialogScript dialogs;
    dialogs->expectMessage(
        TextMatch::exact(QStringLiteral("Loading Workbook...Template Mistakes")),
        TextMatch::contains(QStringLiteral("cell A6: the RW directive's cell F6 is locked")));
    ASSERT_TRUE(open(true)->isVisible());
    EXPECT_EQ(window->engine().Mistakes().size(), 1)
        << window->engine().Mistakes().join(u'\n').toStdString();
}

// ChooseLine(1) opens 2003 BB, resource 0000. Setting row 3 to 0 rewrites 9711 as "0 E" and leaves
// 9712 at "40 I". Rows 3 and 5 then get 5 and 7, and the later row's 7 is stored.
// DeleteDesignation hides row 6 and marks its title "Deleted". Both of its elements stay until the
// save, which takes the count from 2 to 0.
TEST_P(FundBalanceComponents, SavingRewritesChangedSummariesAndDeletesDesignations)
{
    ScopedDialogScript dialogs;
    open()->ChooseLine(1);
    // Unchanged: nothing written.
    EXPECT_TRUE(window->SaveCEFBBook());
    EXPECT_EQ(ledgerOf("9711"), QStringList{"100 I"});

    setAmount(3, QStringLiteral("0"));
    EXPECT_TRUE(window->SaveCEFBBook());
    EXPECT_EQ(ledgerOf("9711"), QStringList{"0 E"});
    EXPECT_EQ(ledgerOf("9712"), QStringList{"40 I"});

    // Two rows of one object: the later row's amount remains.
    setAmount(3, QStringLiteral("5"));
    setAmount(5, QStringLiteral("7"));
    EXPECT_TRUE(window->SaveCEFBBook());
    EXPECT_EQ(ledgerOf("9711"), QStringList{"7 E"});

    sheet().setActiveCell(6, 6);
    window->DeleteDesignation();
    EXPECT_TRUE(sheet().isRowHidden(6));
    EXPECT_EQ(sheet().shownText(6, 4), QStringLiteral("Board reserve Deleted"));
    EXPECT_EQ(designationRows(), 2);
    EXPECT_TRUE(window->SaveCEFBBook());
    EXPECT_EQ(designationRows(), 0);
}

// Saves one after another of the 2002 estimated actuals of fund 01, resource
// 0000, whose Revolving cash (object 9711, loaded as 80) the sheet shows in
// rows 3 and 5: after each save the ledger holds the amount saved last, the
// window shows it on both rows, and so does a window opened again. An amount
// typed back to the one loaded, after another was saved, is saved too.
TEST_P(FundBalanceComponents, EachSaveLeavesWhatWasTypedLastInTheLedgerAndOnScreen)
{
    // stored is the ledger sum of object 9711 after the step's save, and rows 3 and 5 must both
    // show it.
    struct Step
    {
        std::vector<std::pair<int, const char*>> typed; // row, amount
        const char* stored;                             // object 9711, and both rows show it
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // In the first case 80 is typed back after 7000 was saved; even though 80 is the amount first
    // loaded, it must still be written. A step with nothing typed saves without changing anything,
    // so 80 remains.
    const Case cases[] = {
        {"typed back to the amount loaded",
         {{{{3, "7000"}}, "7000"}, {{{3, "80"}}, "80"}, {{}, "80"}, {{{3, "7000"}}, "7000"}}},
        {"the object's second row", {{{{3, "7000"}}, "7000"}, {{{5, "80"}}, "80"}}},
        {"both rows of the object at once", {{{{3, "5"}, {5, "7"}}, "7"}, {{{3, "80"}}, "80"}}},
    };
    const auto stored = [&] {
        return db::ValueText(database->value(database->sql(QStringLiteral(
            "select sum(valueDATA) from WEXO.USERGL where fiscalyear = 2002 and ColCode = 'BE' and "
            "fundCODE = '01' and resourceCODE = '0000' and objectCODE = '9711'"))));
    };
    const auto shown = [](WexoCEFB* w) {
        const sheet::Sheet& s = w->F1Book1()->book().current();
        return (s.shownText(3, 6) + u'|' + s.shownText(5, 6)).toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDialogScript dialogs;
        database->execute(database->sql(QStringLiteral(
            "update WEXO.USERGL set valueDATA = 80 where fiscalyear = 2002 and objectCODE = "
            "'9711'")));
        ASSERT_TRUE(open()->isVisible());
        ASSERT_EQ(shown(window), "80|80");
        int number = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(++number);
            for (const auto& [row, amount] : step.typed)
                setAmount(row, QString::fromLatin1(amount));
            EXPECT_TRUE(window->SaveCEFBBook());
            const std::string expected = step.stored;
            EXPECT_EQ(stored().toStdString(), expected);
            EXPECT_EQ(shown(window), expected + '|' + expected);
            EXPECT_FALSE(window->F1Book1()->isModified());
            // A second window reads the database afresh. ScriptedLocks grants its lock while the
            // first window still holds one.
            QPointer<WexoCEFB> again = new WexoCEFB(state, *db, *utilities, *lockService, {});
            again->engine().setMainWindow(&mainWindow);
            again->engine().setClock([this] { return std::chrono::milliseconds(ticks++ * 1000); });
            again->LoadList();
            EXPECT_EQ(shown(again), expected + '|' + expected);
            closeWindow(again);
        }
        closeWindow(window);
    }
}

// The keys of the saved line are data: a like wildcard in one ("_" in the LEA
// here) must not widen the deletes to another LEA's rows that it would match.
TEST_P(FundBalanceComponents, AWildcardInAKeyDeletesOnlyTheLinesOwnRows)
{
    ScopedDialogScript dialogs;
    // In SQL LIKE, '_' matches any one character, so "1234_" used as a pattern would also match
    // 12345's rows. Only the 1234_ line is listed. ledgerOf then finds this LEA's "0 E" next to
    // 12345's untouched "100 I".
    state.CurrentLEA = QStringLiteral("1234_");
    ledger("2003", "BB", "01", "0000", "9711", 60, "1234_");
    element(QStringLiteral("CEFB:01:0000.1.R.001"), QStringLiteral("30"), QStringLiteral("1234_"));
    const int otherLedger = rowsOf("USERGL", "12345");
    open();
    ASSERT_EQ(list()->count(), 1);
    setAmount(3, QStringLiteral("0"));
    sheet().setActiveCell(6, 6);
    window->DeleteDesignation();
    EXPECT_TRUE(window->SaveCEFBBook());
    const char* designations = "elementCODES like 'CEFB:01:0000.1.R.001%'";
    EXPECT_EQ(rowsOf("USERELEMENT", "1234_", designations), 0);
    EXPECT_EQ(rowsOf("USERELEMENT", "12345", designations), 2);
    EXPECT_EQ(rowsOf("USERGL", "12345"), otherLedger);
    QStringList ledgers = ledgerOf("9711");
    ledgers.sort();
    EXPECT_EQ(ledgers, (QStringList{"0 E", "100 I"}));
}

// Dropping USERELEMENT makes the designation delete fail, and the ledger write made earlier in the
// same save is rolled back to "100 I". On close, the prompt answered Yes tries the save again,
// meets the same error, and refuses the close, so the lock stays.
TEST_P(FundBalanceComponents, AFailingStatementRollsTheWholeSaveBack)
{
    ScopedDialogScript dialogs;
    open()->ChooseLine(1);
    setAmount(3, QStringLiteral("0"));
    sheet().setActiveCell(6, 6);
    window->DeleteDesignation();
    database->execute(database->sql(QStringLiteral("drop table WEXO.USERELEMENT")));
    dialogs->expectMessage(TextMatch::contains("Database Error"), TextMatch::any());
    EXPECT_FALSE(window->SaveCEFBBook());
    EXPECT_EQ(ledgerOf("9711"), QStringList{"100 I"});
    // The window stays open with its lock.
    dialogs->expectMessage(QStringLiteral("Modified..."), TextMatch::any()).answer(Answer::Yes);
    dialogs->expectMessage(TextMatch::contains("Database Error"), TextMatch::any());
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->LockHeld());
}

// A commit the database refuses is no save: the sheet stays modified and
// its close asks again.
TEST_P(FundBalanceComponents, ACommitTheDatabaseRefusesKeepsTheSheetModified)
{
    // With ledger commits refused, the save shows the commit error and then "not saved". The book
    // stays modified, so close asks again, and Cancel keeps the window and its lock.
    ScopedDialogScript dialogs;
    open()->ChooseLine(1);
    setAmount(3, QStringLiteral("0"));
    refuseLedgerCommits();
    dialogs->expectMessage(QStringLiteral("Database Error in CommitTrans"), TextMatch::any());
    dialogs->expectMessage(QStringLiteral("Sorry..."),
                           TextMatch::contains(QStringLiteral("The form was not saved")));
    EXPECT_FALSE(window->SaveCEFBBook());
    EXPECT_TRUE(window->F1Book1()->isModified());
    EXPECT_EQ(ledgerOf("9711"), QStringList{"100 I"});
    dialogs->expectMessage(QStringLiteral("Modified..."), TextMatch::any()).answer(Answer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->LockHeld());
}

TEST_P(FundBalanceComponents, SavePromptAnswers)
{
    struct Case
    {
        Answer answer;
        bool closes;
        const char* ledger;
    };
    // Yes saves ("0 E") and closes, No closes without writing, and Cancel stays open with the
    // lock.
    const Case cases[] = {
        {Answer::Yes, true, "0 E"},
        {Answer::No, true, "100 I"},
        {Answer::Cancel, false, "100 I"},
    };
    for (const Case& c : cases) {
        ScopedDialogScript dialogs;
        open()->ChooseLine(1);
        setAmount(3, QStringLiteral("0"));
        dialogs
            ->expectMessage(QStringLiteral("Modified..."),
                            QStringLiteral("Would you like to save your changes?"))
            .answer(c.answer);
        EXPECT_EQ(window->close(), c.closes);
        EXPECT_EQ(ledgerOf("9711"), QStringList{QString::fromLatin1(c.ledger)});
        EXPECT_EQ(window->LockHeld(), !c.closes);
        // Deletes the window in every case, including the one Cancel left open. The row is then
        // reset so the next case starts from "100 I".
        delete window.data();
        database->execute(database->sql(
            QStringLiteral("update WEXO.USERGL set valueDATA = 100, importflag = 'I' where "
                           "fiscalyear = 2003 and objectCODE = '9711' and resourceCODE = '0000'")));
    }
}

TEST_P(FundBalanceComponents, ChoosingAnotherLineAsksAndCancelKeepsTheOpenBook)
{
    ScopedDialogScript dialogs;
    open()->ChooseLine(1);
    setAmount(3, QStringLiteral("0"));
    dialogs->expectMessage(QStringLiteral("Modified..."), TextMatch::any()).answer(Answer::Cancel);
    window->ChooseLine(2);
    EXPECT_EQ(window->CurrentLine(), 1);
    EXPECT_EQ(list()->currentRow(), 1);
    dialogs->expectMessage(QStringLiteral("Modified..."), TextMatch::any()).answer(Answer::No);
    window->ChooseLine(2);
    EXPECT_EQ(window->CurrentLine(), 2);
    EXPECT_EQ(ledgerOf("9711"), QStringList{"100 I"});
}

// The open book is always the one of the highlighted line, however the line
// moves: arrows, Page keys, Return, a click; a save prompt answered Cancel
// puts the highlight back on the open line, and a click on the open line
// reloads it.
TEST_P(FundBalanceComponents, TheOpenBookFollowsTheHighlightedLine)
{
    ScopedDialogScript dialogs;
    ASSERT_TRUE(open()->isVisible());
    QListWidget* lines = list();
    lines->setFocus();
    // Runs several event passes, so any queued reaction to a key or click has run before the
    // checks.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    // The line open, the line highlighted, the amount of 9711 shown.
    const auto expectOpen = [&](int line, const char* amount) {
        EXPECT_EQ(window->CurrentLine(), line);
        EXPECT_EQ(lines->currentRow(), line);
        EXPECT_EQ(lines->selectedItems(), QList<QListWidgetItem*>{lines->item(line)});
        EXPECT_EQ(sheet().shownText(3, 6), QString::fromLatin1(amount));
    };
    struct Move
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int line;
        const char* amount;
    };
    const Move moves[] = {
        {Qt::Key_Down, Qt::NoModifier, 1, "100"},      {Qt::Key_PageDown, Qt::NoModifier, 2, "10"},
        {Qt::Key_Return, Qt::NoModifier, 2, "10"},     {Qt::Key_PageUp, Qt::NoModifier, 0, "80"},
        {Qt::Key_Down, Qt::ControlModifier, 1, "100"},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(QKeySequence(move.key | move.modifiers).toString().toStdString());
        QTest::keyClick(lines, move.key, move.modifiers);
        settle();
        expectOpen(move.line, move.amount);
    }

    // A modified book asks first; Cancel keeps it open and highlighted.
    setAmount(3, QStringLiteral("55"));
    dialogs->expectMessage(QStringLiteral("Modified..."), TextMatch::any()).answer(Answer::Cancel);
    QTest::keyClick(lines, Qt::Key_Down);
    settle();
    dialogs.verify();
    expectOpen(1, "55");

    const auto click = [&](int line) {
        // Clicks the centre of the item's rectangle in the list's viewport.
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                          lines->visualItemRect(lines->item(line)).center());
        settle();
    };
    dialogs->expectMessage(QStringLiteral("Modified..."), TextMatch::any()).answer(Answer::Cancel);
    click(0);
    dialogs.verify();
    expectOpen(1, "55");
    dialogs->expectMessage(QStringLiteral("Modified..."), TextMatch::any()).answer(Answer::No);
    click(1);
    dialogs.verify();
    expectOpen(1, "100");
    click(0);
    expectOpen(0, "80");
    EXPECT_EQ(ledgerOf("9711"), QStringList{"100 I"});
    // No line move in this test takes the lock again or releases it.
    EXPECT_EQ(locks.calls, QStringList{"SET FORM-CEFB"});
}

TEST_P(FundBalanceComponents, RefusedByLocksOrWithoutLedgerData)
{
    {
        // A USERDATA lock held for 2002 makes the window show "Data in Use" with the holder's
        // message and delete itself before logging any lock call.
        locks.held[QStringLiteral("USERDATA|2002")] = QStringLiteral("\r\nUSERDATA by Pat");
        ScopedDialogScript dialogs;
        dialogs->expectMessage(QStringLiteral("Data in Use"),
                               QStringLiteral("\r\nUSERDATA by Pat"));
        open();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window);
        EXPECT_TRUE(locks.calls.isEmpty());
    }
    {
        // A lock the database refuses to write closes the window the same way.
        ReadOnlyLocks readOnly(*database, GetParam(), state);
        lockService = &readOnly.locks;
        ScopedDialogScript dialogs;
        dialogs->expectMessage(QStringLiteral("Data in Use"),
                               TextMatch::contains("\r\nFORM-CEFB.LOCKED could not be taken: "));
        open();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window);
        lockService = &locks;
    }
    // An LEA with no ledger rows gets the import question. Yes calls the import callback once, and
    // the window closes.
    state.CurrentLEA = QStringLiteral("99999");
    ScopedDialogScript dialogs;
    dialogs
        ->expectMessage(QStringLiteral("Components of Ending Fund Balance..."),
                        QStringLiteral("There is no General Ledger data found.  Would you like "
                                       "to Import now?"))
        .answer(Answer::Yes);
    open();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_EQ(importsOpened, 1);
}

} // namespace
