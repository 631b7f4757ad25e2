// A sample agency taken from its import file through the supplemental form
// that keeps its budget adoption cycle, as a user takes it: the file imported
// as the import window imports it, the cycle typed into the sample form and
// saved, and each data set of the period reviewed in every phase.
#include "db/tests/TestDatabase.h"
#include "import/WexoUImp.h"
#include "main/reports/ReportKinds.h"
#include "main/reports/ReportWindow.h"
#include "main/reports/tests/ReportDatabaseTest.h"
#include "main/reports/tests/ReportTestLocks.h"
#include "main/review/ReviewEngine.h"
#include "main/template/F1BookHandler.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/sheet/widget/SheetView.h"
#include "platform/ui/ScopedDialogScript.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace wexo;
using reports::test::NoLocks;
using reports::test::ReportDatabaseTest;

namespace {

class SampleAgencyReview : public ReportDatabaseTest
{
protected:
    void SetUp() override
    {
        schema::SchemaOptions options;
        options.sampleForms = true;
        openDatabase(options);
        if (IsSkipped())
            return;
        // Sedgewick Valley (31420), whose sample file holds a budget and
        // estimated actuals of the July budget that pass every check.
        state.CurrentLEA = QStringLiteral("31420");
        state.CurrentLEAName = QStringLiteral("Sedgewick Valley Administrative Agency");
        state.CurrentCounty = QStringLiteral("31");
        state.CurrentPeriod = QStringLiteral("BD1");
        state.CurrentActualsColCode = QStringLiteral("BE");
        state.BudgetFY = QStringLiteral("2003");
        state.ActualsFY = QStringLiteral("2002");
        state.InterimFY = QStringLiteral("2003");
        state.blnFiscalYearExists = true;
        state.CurrentUser = QStringLiteral("Tester");
        state.CurrentWorkbookPath = QStringLiteral(WEXO_TEMPLATES_DIR);
    }
    void TearDown() override { closeWindow(window); }

    void import(const char* file)
    {
        auto vars = std::make_shared<WexoVars>();
        vars->setDBOwner(state.DBOwner);
        vars->setCurrentLEA(state.CurrentLEA);
        vars->setCurrentPeriod(state.CurrentPeriod);
        vars->setBudgetFY(state.BudgetFY);
        vars->setActualsFY(state.ActualsFY);
        vars->setInterimFY(state.InterimFY);
        vars->setAppVersion(QStringLiteral("1.0.0"));
        vars->setCurrentUser(state.CurrentUser);
        auto dbu = std::make_shared<WexodBU>();
        auto utils = std::make_shared<WexoUtilities>();
        utils->LinkVars(vars);
        dbu->LinkVars(vars);
        dbu->LinkUtils(utils);
        utils->LinkDB(dbu);
        dbu->setDBConnection(database->connection());
        WexoUImp importer;
        QObject::connect(&importer, &WexoUImp::ControlStatusChange,
                         [&importer] { importer.setControlStatus(QStringLiteral("PROCEED")); });
        const auto trace = importer.BeginImport(
            dbu, vars, utils, QStringLiteral(WEXO_SAMPLES "/import/") + QLatin1String(file), false,
            false, true, {}, nullptr);
        ASSERT_TRUE(trace && !trace->isEmpty());
        ASSERT_EQ(trace->last(), WexoUImp::StatusCompleted);
    }

    // Opens the form, types into its entry cell and saves it.
    void fillForm(const char* form, int row, int col, const QString& typed)
    {
        window = reports::CreateReportWindow(reports::ReportKind::Report1, state, *db);
        window->setLockService(&locks);
        window->engine().setMainWindow(&mainWindow);
        const QString code = QLatin1String(form);
        window->LoadBook(code, code, 1, QDir(state.CurrentWorkbookPath).filePath(code + ".xlsx"));
        ASSERT_TRUE(window->F1Book1()->view()->enterText(row, col, typed));
        window->findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
        ASSERT_FALSE(window->F1Book1()->isModified());
        closeWindow(window);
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
            QStringLiteral("select TRCID from ") + state.DBOwner +
            QStringLiteral("TRCLOG where leaid = '31420' and fiscalyear = ") +
            QLatin1String(fiscalYear) + QStringLiteral(" and ColCode = '") +
            QLatin1String(colCode) + QStringLiteral("' and CurrentSeverity <> 'P' order by TRCID"));
        if (rows && rows->IsOpen() && rows->RecordCount() > 0)
            rows->MoveFirst();
        for (; rows && rows->IsOpen() && !rows->Eof(); rows->MoveNext())
            open << rows->Value(0).toString().trimmed();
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
        EXPECT_TRUE(open.contains(QStringLiteral("BDGT-ADOPTION-PRVDED")))
            << open.join(u' ').toStdString();
        EXPECT_EQ(valid, QStringLiteral("FALSE"));
        before << open;
    }

    // The form gives it to both data sets: that exception goes and nothing
    // else changes; a data set left with no open exception is valid.
    fillForm("CA", 6, 3, QStringLiteral("S"));
    for (qsizetype i = 0; i < qsizetype(std::size(dataSets)); ++i) {
        const auto& d = dataSets[i];
        SCOPED_TRACE(d.colCode);
        const auto [open, valid] = review(d.column, d.fiscalYear, d.colCode);
        QStringList expected = before[i];
        expected.removeAll(QStringLiteral("BDGT-ADOPTION-PRVDED"));
        EXPECT_EQ(open, expected);
        EXPECT_EQ(valid, expected.isEmpty() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
}

} // namespace
