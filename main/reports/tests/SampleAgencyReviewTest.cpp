// A sample agency taken from its import file through the supplemental form
// that keeps its budget adoption cycle, as a user takes it: the file imported
// as the import window imports it, the cycle typed into the sample form and
// saved, and each data set of the period reviewed in every phase.
#include "db/tests/TestDatabase.h"
#include "import/WexoUImp.h"
#include "import/tests/WindowImport.h"
#include "main/export/ExportRun.h"
#include "main/export/ExportSelection.h"
#include "main/export/ReviewOfficialCheck.h"
#include "main/reports/ReportKinds.h"
#include "main/reports/ReportWindow.h"
#include "main/reports/tests/ReportDatabaseTest.h"
#include "main/reports/tests/ReportTestLocks.h"
#include "main/review/ReviewEngine.h"
#include "main/review/WexoExpl.h"
#include "main/template/F1BookHandler.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/sheet/widget/SheetView.h"
#include "platform/ui/ScopedDialogScript.h"
#include "util/WexoUtilities.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace wexo;
using reports::test::NoLocks;
using reports::test::ReportDatabaseTest;

namespace {

// A cell of a form and what the user types into it.
struct Entry
{
    int row;
    int col;
    QString typed;
};

struct DataSet
{
    review::ColumnOption column;
    const char* fiscalYear;
    const char* colCode;
    // What the review leaves open once the forms are saved: warnings only.
    QStringList warnings;
};
struct Form
{
    const char* code;
    QList<Entry> entries;
};
struct Walk
{
    const char* file;
    const char* lea;
    const char* name;
    const char* county;
    const char* period;
    const char* actualsColCode;
    std::vector<Form> forms;
    std::vector<DataSet> dataSets;
};

class SampleAgencyReview : public ReportDatabaseTest
{
protected:
    void SetUp() override
    {
        // Sedgewick Valley (31420), whose sample file holds a budget and
        // estimated actuals of the July budget that pass every check.
        if (!openSampleKit(QStringLiteral("31420"),
                           QStringLiteral("Sedgewick Valley Administrative Agency"),
                           QStringLiteral("31")))
            return;
        state.CurrentPeriod = QStringLiteral("BD1");
        state.CurrentActualsColCode = QStringLiteral("BE");
        state.blnFiscalYearExists = true;
        state.CurrentUser = QStringLiteral("Tester");
    }
    void TearDown() override { closeWindow(window); }

    void import(const char* file)
    {
        const auto trace = wexo::test::ImportAsTheWindowDoes(
            {state.DBOwner, state.CurrentLEA, state.CurrentPeriod, state.BudgetFY, state.ActualsFY,
             state.InterimFY},
            database->connection(), QStringLiteral(WEXO_SAMPLES "/import/") + QLatin1String(file),
            false);
        ASSERT_TRUE(trace && !trace->isEmpty());
        ASSERT_EQ(trace->last(), WexoUImp::StatusCompleted);
    }

    // Opens the form, types into its entry cells and saves it.
    void fillForm(const char* form, const QList<Entry>& entries)
    {
        window = reports::CreateReportWindow(reports::ReportKind::Report1, state, *db);
        window->setLockService(&locks);
        window->engine().setMainWindow(&mainWindow);
        const QString code = QLatin1String(form);
        window->LoadBook(code, code, 1, QDir(state.CurrentWorkbookPath).filePath(code + ".xlsx"));
        for (const Entry& e : entries)
            ASSERT_TRUE(window->F1Book1()->view()->enterText(e.row, e.col, e.typed))
                << e.typed.toStdString();
        window->findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
        ASSERT_FALSE(window->F1Book1()->isModified());
        closeWindow(window);
    }
    void fillForm(const char* form, int row, int col, const QString& typed)
    {
        fillForm(form, {{row, col, typed}});
    }

    // Explains every open exception of the column's data set in the
    // explanations window, as the user types them one after another.
    void explainAll(review::ColumnOption column)
    {
        review::WexoExpl explanations(state, *db, nullptr);
        explanations.SelectColumn(column);
        explanations.findChild<QRadioButton*>(QStringLiteral("rb_NoExplanation"))->click();
        auto* list = explanations.findChild<QListWidget*>(QStringLiteral("List1"));
        auto* box = explanations.findChild<QTextEdit*>(QStringLiteral("RichTextBox1"));
        ASSERT_GT(list->count(), 0);
        for (int i = 0; i < list->count(); ++i) {
            list->setCurrentRow(i);
            ASSERT_TRUE(box->isEnabled()) << list->item(i)->text().toStdString();
            box->setPlainText(QStringLiteral("Reviewed with the county office: ") +
                              list->item(i)->text().section(u'\t', 1, 1));
        }
        explanations.findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
    }

    // Takes the walk's agency from its file to a valid review of each data
    // set: the forms saved, the warnings explained.
    void walkToAValidReview(const Walk& walk)
    {
        state.CurrentLEA = QLatin1String(walk.lea);
        state.CurrentLEAName = QLatin1String(walk.name);
        state.CurrentCounty = QLatin1String(walk.county);
        state.CurrentPeriod = QLatin1String(walk.period);
        state.CurrentActualsColCode = QLatin1String(walk.actualsColCode);
        import(walk.file);
        if (HasFatalFailure())
            return;
        for (const Form& form : walk.forms) {
            SCOPED_TRACE(form.code);
            fillForm(form.code, form.entries);
            if (HasFatalFailure())
                return;
        }
        for (const DataSet& d : walk.dataSets) {
            SCOPED_TRACE(d.colCode);
            QStringList expected = d.warnings;
            expected.sort();
            const auto [open, valid] = review(d.column, d.fiscalYear, d.colCode);
            EXPECT_EQ(open.join(u' ').toStdString(), expected.join(u' ').toStdString());
            EXPECT_EQ(valid, QStringLiteral("FALSE"));
            explainAll(d.column);
            QStringList explained;
            for (const QString& warning : std::as_const(expected))
                explained << warning.section(u'|', 0, 0) + QStringLiteral("|E");
            const auto [after, validAfter] = review(d.column, d.fiscalYear, d.colCode);
            EXPECT_EQ(after.join(u' ').toStdString(), explained.join(u' ').toStdString());
            EXPECT_EQ(validAfter, QStringLiteral("TRUE"));
        }
    }

    // Exports the current agency as an official file into the folder, as the
    // export window's Export click does, its official review included.
    void exportOfficial(const QString& folder)
    {
        exporting::ExportSelection selection(state, *db);
        selection.Build();
        selection.LoadedPeriod = state.CurrentPeriod;
        for (auto& row : selection.ListLEA())
            row.selected = row.leaid == state.CurrentLEA;
        selection.SelectionSettled();
        WexoUtilities utils;
        utils.LinkDB(db);
        exporting::ExportRun::Context context;
        context.app = &state;
        context.db = db.get();
        context.locks = &locks;
        context.makeReview = [this, &utils] {
            return std::make_unique<exporting::ReviewOfficialCheck>(state, *db, utils);
        };
        context.freeSpace = [](const QString&) { return qint64(1) << 40; };
        exporting::ExportRun run(context, selection);
        run.setTarget({folder, true, {}});
        ui::ScopedDialogScript dialogs;
        dialogs
            ->expectMessage(ui::TextMatch(QStringLiteral("Export Settings for Selected Data")),
                            ui::TextMatch::contains(QStringLiteral("Ok to Export?")))
            .answer(ui::Answer::Ok);
        run.cmdExport_Click();
        EXPECT_TRUE(run.log().text().contains(QStringLiteral("End of Export Process")))
            << run.log().text().toStdString();
    }

    // Reviews a data set of the period in every phase: the checks that did
    // not pass, and the data set's validity.
    std::pair<QStringList, QString> review(review::ColumnOption column, const char* fiscalYear,
                                           const char* colCode)
    {
        WexoUtilities utils;
        utils.LinkDB(db);
        review::ReviewEngine engine(state, *db, utils);
        engine.options().phase = review::PhaseOption::All;
        engine.options().column = column;
        EXPECT_EQ(engine.Start(), review::ReviewEngine::Outcome::Completed)
            << engine.report().plainText().toStdString();
        QStringList open;
        auto rows = db->GetRecordset(
            QStringLiteral("select TRCID, CurrentSeverity from ") + state.DBOwner +
            QStringLiteral("TRCLOG where leaid = '") + state.CurrentLEA +
            QStringLiteral("' and fiscalyear = ") + QLatin1String(fiscalYear) +
            QStringLiteral(" and ColCode = '") + QLatin1String(colCode) +
            QStringLiteral("' and CurrentSeverity <> 'P' order by TRCID, CurrentSeverity"));
        if (rows && rows->IsOpen() && rows->RecordCount() > 0)
            rows->MoveFirst();
        for (; rows && rows->IsOpen() && !rows->Eof(); rows->MoveNext())
            open << rows->Value(0).toString().trimmed() + u'|' +
                        rows->Value(1).toString().trimmed();
        const QString valid =
            db->GetUserElement(QLatin1String(fiscalYear), QLatin1String(colCode),
                               QStringLiteral("TRC.VALID"), QString(), QString(), "ValueData");
        return {open, valid};
    }

    NoLocks locks;
    QObject mainWindow;
    QPointer<reports::ReportWindow> window;
};

INSTANTIATE_TEST_SUITE_P(Engines, SampleAgencyReview, ::testing::ValuesIn(db::test::allEngines()),
                         [](const auto& info) { return db::test::engineName(info.param); });

TEST_P(SampleAgencyReview, TheAdoptionCycleFormTakesAwayExactlyItsExceptionInBothDataSets)
{
    const ui::ScopedDialogScript dialogs;
    import("3131420.txt");
    // The file chooses the adoption cycle itself; taken away, the data sets
    // are those of a file that left it to the form.
    db->Execute(QStringLiteral("delete from ") + state.DBOwner +
                QStringLiteral("USERELEMENT where leaid = '31420' and "
                               "elementCODES = 'CA.ADOPTION.CYCLE'"));
    const struct
    {
        review::ColumnOption column;
        const char* fiscalYear;
        const char* colCode;
    } dataSets[] = {{review::ColumnOption::Budget, "2003", "BB"},
                    {review::ColumnOption::Actual, "2002", "BE"}};
    // Imported alone, each lacks the adoption cycle.
    QList<QStringList> before;
    for (const auto& d : dataSets) {
        SCOPED_TRACE(d.colCode);
        const auto [open, valid] = review(d.column, d.fiscalYear, d.colCode);
        EXPECT_TRUE(open.contains(QStringLiteral("BDGT-ADOPTION-PRVDED|F")))
            << open.join(u' ').toStdString();
        EXPECT_EQ(valid, QStringLiteral("FALSE"));
        before << open;
    }

    // The form's two columns give it to both data sets: that exception goes
    // and nothing else changes; a data set left with no open exception is
    // valid.
    fillForm("CA", {{6, 3, QStringLiteral("S")}, {6, 4, QStringLiteral("S")}});
    for (qsizetype i = 0; i < qsizetype(std::size(dataSets)); ++i) {
        const auto& d = dataSets[i];
        SCOPED_TRACE(d.colCode);
        const auto [open, valid] = review(d.column, d.fiscalYear, d.colCode);
        QStringList expected = before[i];
        expected.removeAll(QStringLiteral("BDGT-ADOPTION-PRVDED|F"));
        EXPECT_EQ(open, expected);
        EXPECT_EQ(valid, expected.isEmpty() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
}

const QStringList AdministrationWarnings{"BD-SUPT-NOT-ZERO|W", "CU-CENTRAL-ADMIN|W", "IC-PCT|W",
                                         "OTHER-ADMIN-NOT-ZERO|W"};

const std::vector<Walk>& Walks()
{
    static const std::vector<Walk> walks{
        {"3131420.txt",
         "31420",
         "Sedgewick Valley Administrative Agency",
         "31",
         "BD1",
         "BE",
         // Form 01 is only opened and saved: the ledger is the file's.
         {{"01", {}},
          {"RL",
           {{6, 3, "940"},
            {7, 3, "0"},
            {8, 3, "1,000.00"},
            {6, 4, "940"},
            {7, 4, "0"},
            {8, 4, "1000"}}},
          {"A", {{6, 3, "940"}, {6, 4, "940"}}},
          {"CB", {{6, 3, "Dana Whitcomb"}, {6, 4, "Dana Whitcomb"}}},
          {"CC", {{6, 3, "Dana Whitcomb"}}}},
         {{review::ColumnOption::Budget, "2003", "BB",
           AdministrationWarnings + QStringList{"MYP-PROVIDE|W"}},
          {review::ColumnOption::Actual, "2002", "BE", AdministrationWarnings}}},
        {"3131420-actuals.txt",
         "31420",
         "Sedgewick Valley Administrative Agency",
         "31",
         "A",
         "BA",
         {{"01", {}},
          {"RL", {{6, 4, "940"}, {7, 4, "0"}, {8, 4, "1000"}}},
          {"A", {{6, 4, "940"}}},
          {"ICR", {{6, 3, "20"}, {7, 3, "100"}, {8, 3, "8,000"}, {9, 3, "100,000"}}}},
         {{review::ColumnOption::Actual,
           "2002",
           "BA",
           {"BD-SUPT-NOT-ZERO|W", "CURRENT-CALC-EXP|W", "OTHER-ADMIN-NOT-ZERO|W"}}}},
    };
    return walks;
}

// A sample agency of each period the sample files hold, taken as the README's
// first hour takes it: its file imported, the forms the review asks for
// filled and saved, the review run, its warnings explained in the
// explanations window, and the review run again, in every data set of the
// period the file holds.
TEST_P(SampleAgencyReview, EachPeriodsSampleAgencyReachesAValidReviewThroughTheWindows)
{
    for (const Walk& walk : Walks()) {
        SCOPED_TRACE(walk.file);
        const ui::ScopedDialogScript dialogs;
        walkToAValidReview(walk);
        if (HasFatalFailure())
            return;
    }
}

// A county office reviews a district's official file: the data set that
// the district's review found valid, exported as an official file and
// imported into a new database, reviews alike there; each form the district
// saved is found by the stamp its save left.
TEST_P(SampleAgencyReview, AnOfficialFileReviewsAlikeInANewDatabase)
{
    const Walk& walk = Walks().back();
    const DataSet& d = walk.dataSets.front();
    {
        const ui::ScopedDialogScript dialogs;
        walkToAValidReview(walk);
        if (HasFatalFailure())
            return;
    }
    const auto [atTheDistrict, valid] = review(d.column, d.fiscalYear, d.colCode);
    ASSERT_EQ(valid, QStringLiteral("TRUE"));

    // The version the file carries, which the import compares with its own.
    state.AppVersion = QStringLiteral("1.0.0");
    QTemporaryDir folder;
    exportOfficial(folder.path());
    const QString file = QDir(folder.path()).filePath(QStringLiteral("3131420.DAT"));
    ASSERT_TRUE(QFile::exists(file));

    schema::TestDatabase county(GetParam());
    db->setDBConnection(county.connection());
    const auto trace =
        wexo::test::ImportAsTheWindowDoes({state.DBOwner, state.CurrentLEA, state.CurrentPeriod,
                                           state.BudgetFY, state.ActualsFY, state.InterimFY},
                                          county.connection(), file, true);
    ASSERT_TRUE(trace && !trace->isEmpty());
    ASSERT_EQ(trace->last(), WexoUImp::StatusCompleted);
    const auto [atTheCounty, validThere] = review(d.column, d.fiscalYear, d.colCode);
    EXPECT_EQ(atTheCounty.join(u' ').toStdString(), atTheDistrict.join(u' ').toStdString());
    EXPECT_EQ(validThere, QStringLiteral("TRUE"));
}

// The official round trip: an agency's official file, imported into an
// empty database and exported from there again, is the same file byte for
// byte in each period (the budget period, and the actuals period with forms
// saved there, whose budget column no review made valid). The import takes
// no verdict from the file: the data sets it writes are not valid until the
// second export's official review finds them so.
TEST_P(SampleAgencyReview, AnOfficialFileMakesTheRoundTripByteForByte)
{
    state.AppVersion = QStringLiteral("1.0.0");
    for (const Walk& walk : Walks()) {
        SCOPED_TRACE(walk.file);
        db->setDBConnection(database->connection());
        {
            const ui::ScopedDialogScript dialogs;
            walkToAValidReview(walk);
            if (HasFatalFailure())
                return;
        }
        const QString name = QLatin1String(walk.county) + QLatin1String(walk.lea) + ".DAT";
        QTemporaryDir first;
        exportOfficial(first.path());
        QFile written(QDir(first.path()).filePath(name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray original = written.readAll();
        ASSERT_TRUE(original.contains("\"OFFICIAL\"\r\n")) << original.right(200).toStdString();

        schema::TestDatabase empty(GetParam());
        db->setDBConnection(empty.connection());
        const auto trace =
            wexo::test::ImportAsTheWindowDoes({state.DBOwner, state.CurrentLEA, state.CurrentPeriod,
                                               state.BudgetFY, state.ActualsFY, state.InterimFY},
                                              empty.connection(), written.fileName(), true);
        ASSERT_TRUE(trace && !trace->isEmpty());
        ASSERT_EQ(trace->last(), WexoUImp::StatusCompleted);
        for (const DataSet& d : walk.dataSets)
            EXPECT_EQ(db->GetUserElement(QLatin1String(d.fiscalYear), QLatin1String(d.colCode),
                                         QStringLiteral("TRC.VALID"), QString(), QString(),
                                         "ValueData"),
                      QStringLiteral("FALSE"))
                << d.colCode;

        QTemporaryDir second;
        exportOfficial(second.path());
        QFile again(QDir(second.path()).filePath(name));
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        const QByteArray exported = again.readAll();
        EXPECT_EQ(exported.size(), original.size());
        EXPECT_EQ(QString::fromLatin1(exported).toStdString(),
                  QString::fromLatin1(original).toStdString());
        db->setDBConnection(database->connection());
    }
}

// Texts as long as a row holds make the official trip: contact persons typed
// into the budget certification's cells with apostrophes and double quotes,
// and an explanation with line breaks, each counted as stored and written (a
// quote as its four stored characters, a line break as the two of "^^").
// One character more is refused where it is typed, with a word of what
// counts. The official file imports into an empty database and exports from
// there again byte for byte.
TEST_P(SampleAgencyReview, TextsAsLongAsARowHoldsMakeTheOfficialRoundTrip)
{
    state.AppVersion = QStringLiteral("1.0.0");
    const Walk& walk = Walks().front();
    {
        const ui::ScopedDialogScript dialogs;
        walkToAValidReview(walk);
        if (HasFatalFailure())
            return;
    }
    // 13 characters typed, 22 as stored; the export trims the blanks
    // around a text, so the letters keep it inside.
    const QString quoted = QStringLiteral("O'Hara \"Dana\"");
    const struct
    {
        int col;
        const char* fiscalYear;
        const char* colCode;
        QString contact;
    } contacts[] = {{3, "2003", "BB", quoted + u' ' + QString(32767 - 23, u'b')},
                    {4, "2002", "BE", QString(32767 - 23, u'e') + u' ' + quoted}};
    window = reports::CreateReportWindow(reports::ReportKind::Report1, state, *db);
    window->setLockService(&locks);
    window->engine().setMainWindow(&mainWindow);
    window->LoadBook(QStringLiteral("CB"), QStringLiteral("CB"), 1,
                     QDir(state.CurrentWorkbookPath).filePath(QStringLiteral("CB.xlsx")));
    window->show();
    sheet::F1Book* form = window->F1Book1();
    for (const auto& c : contacts) {
        form->setActiveCell(6, c.col);
        form->view()->setFocus();
        QTest::keyClicks(form->view(), QStringLiteral("a"));
        auto* editor = form->view()->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor && editor->isVisible());
        // The count the import refused: 32,766 letters and an apostrophe.
        editor->selectAll();
        editor->insert(QString(32766, u'x') + u'\'');
        {
            const ui::ScopedDialogScript dialogs;
            dialogs->expectMessage(
                ui::TextMatch::any(),
                ui::TextMatch::contains(QStringLiteral(
                    "A cell holds at most 32,767 characters; this entry has 32,770 as stored, "
                    "where each apostrophe or double quote counts four characters and each line "
                    "break two. Shorten it")));
            QTest::keyClick(editor, Qt::Key_Return);
        }
        ASSERT_TRUE(editor->isVisible());
        editor->selectAll();
        editor->insert(c.contact);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(form->book().current().entry(6, c.col), c.contact);
    }
    {
        const ui::ScopedDialogScript dialogs;
        window->findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
    }
    ASSERT_FALSE(form->isModified());
    closeWindow(window);

    // 13 characters typed before the letters, 23 as stored and written.
    const QString explanation = QStringLiteral("It's \"done\".\n") + QString(32767 - 23, u'n');
    {
        review::WexoExpl explanations(state, *db, nullptr);
        explanations.SelectColumn(review::ColumnOption::Budget);
        explanations.findChild<QRadioButton*>(QStringLiteral("rb_all"))->click();
        auto* list = explanations.findChild<QListWidget*>(QStringLiteral("List1"));
        auto* box = explanations.findChild<QTextEdit*>(QStringLiteral("RichTextBox1"));
        auto* save = explanations.findChild<QPushButton*>(QStringLiteral("cmdApply"));
        // A warning the walk explained: an explanation of a passed check
        // goes with the next review.
        const QList<QListWidgetItem*> warning =
            list->findItems(QStringLiteral("MYP-PROVIDE"), Qt::MatchContains);
        ASSERT_EQ(warning.size(), 1);
        list->setCurrentItem(warning.front());
        box->setPlainText(QString(32766, u'x') + u'\n');
        {
            const ui::ScopedDialogScript dialogs;
            dialogs->expectMessage(
                ui::TextMatch::any(),
                ui::TextMatch::contains(QStringLiteral(
                    "An explanation holds at most 32,767 characters; this entry has 32,768 as "
                    "stored, where each apostrophe or double quote counts four characters and "
                    "each line break two. Shorten it to save it.")));
            save->click();
        }
        box->setPlainText(explanation);
        const ui::ScopedDialogScript dialogs;
        save->click();
    }
    // The edited data sets are valid again once reviewed.
    for (const DataSet& d : walk.dataSets) {
        const ui::ScopedDialogScript dialogs;
        EXPECT_EQ(review(d.column, d.fiscalYear, d.colCode).second, QStringLiteral("TRUE"))
            << d.colCode;
    }

    QTemporaryDir first;
    exportOfficial(first.path());
    QFile written(QDir(first.path()).filePath(QStringLiteral("3131420.DAT")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray original = written.readAll();
    const QByteArray writtenExplanation =
        "\"It\\x27s \\x22done\\x22.^^" + QByteArray(32767 - 23, 'n') + "\"";
    EXPECT_TRUE(original.contains(writtenExplanation))
        << original.mid(original.indexOf("\"It"), 80).toStdString();

    schema::TestDatabase empty(GetParam());
    db->setDBConnection(empty.connection());
    const auto trace =
        wexo::test::ImportAsTheWindowDoes({state.DBOwner, state.CurrentLEA, state.CurrentPeriod,
                                           state.BudgetFY, state.ActualsFY, state.InterimFY},
                                          empty.connection(), written.fileName(), true);
    ASSERT_TRUE(trace && !trace->isEmpty());
    ASSERT_EQ(trace->last(), WexoUImp::StatusCompleted);
    for (const auto& c : contacts)
        EXPECT_EQ(db->GetUserElement(QLatin1String(c.fiscalYear), QLatin1String(c.colCode),
                                     QStringLiteral("CB.CONTACT.1"), QString(), QString(),
                                     "ValueData"),
                  c.contact)
            << c.colCode;

    QTemporaryDir second;
    exportOfficial(second.path());
    QFile again(QDir(second.path()).filePath(QStringLiteral("3131420.DAT")));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(again.readAll()).toStdString(),
              QString::fromLatin1(original).toStdString());
    db->setDBConnection(database->connection());
}

// A supplemental form saved in the actuals period, its budget column left
// empty, writes no total of nothing into the budget: the data set keeps no
// figure of the form, so the contents mark no budget data for it.
TEST_P(SampleAgencyReview, FormsSavedInTheActualsPeriodWriteNoTotalIntoAnEmptyBudget)
{
    const ui::ScopedDialogScript dialogs;
    state.CurrentLEA = QStringLiteral("31420");
    state.CurrentLEAName = QStringLiteral("Sedgewick Valley Administrative Agency");
    state.CurrentCounty = QStringLiteral("31");
    state.CurrentPeriod = QStringLiteral("A");
    state.CurrentActualsColCode = QStringLiteral("BA");
    import("3131420-actuals.txt");
    if (HasFatalFailure())
        return;
    fillForm("RL", {{6, 4, "940"}, {7, 4, "0"}, {8, 4, "1000"}});
    fillForm("SE", {{6, 4, "5"}, {7, 4, "0"}});
    if (HasFatalFailure())
        return;
    QStringList budget;
    auto rows = db->GetRecordset(
        QStringLiteral("select ElementCodes, ValueData from ") + state.DBOwner +
        QStringLiteral("USERELEMENT where leaid = '31420' and fiscalyear = 2003 and ColCode = "
                       "'BB' and ElementCodes not like '%.DATETIME.LAST.SAVED' and ElementCodes "
                       "<> 'TRC.VALID' and ValueData <> '' order by ElementCodes"));
    if (rows && rows->IsOpen() && rows->RecordCount() > 0)
        rows->MoveFirst();
    for (; rows && rows->IsOpen() && !rows->Eof(); rows->MoveNext())
        budget << rows->Value(0).toString().trimmed() + u'=' + rows->Value(1).toString();
    EXPECT_EQ(budget.join(u' ').toStdString(), "");
    EXPECT_EQ(db->GetUserElement(QStringLiteral("2002"), QStringLiteral("BA"),
                                 QStringLiteral("RL.TOTAL"), QString(), QString(), "ValueData"),
              QStringLiteral("1,000.00"));
    EXPECT_EQ(db->GetUserElement(QStringLiteral("2002"), QStringLiteral("BA"),
                                 QStringLiteral("SE.ENT.TOTAL.ALLOWANCE"), QString(), QString(),
                                 "ValueData"),
              QStringLiteral("5.00"));
}

} // namespace
