// A full review (all four phases, the sample catalogue) of the sample data
// sets of the supplemental and export checks, each imported as a user would
// import it: through the import engine, with its stamps and recalculations.
#include "ReviewFixture.h"
#include "import/WexoUImp.h"
#include "import/tests/WindowImport.h"

namespace wexo::review::test {

namespace {

// The review's own report text with its run time masked.
QString MaskedReport(ReviewEngine& engine)
{
    QString text = engine.report().plainText();
    return text.replace(engine.state().RunTimestamp, QStringLiteral("<run time>"));
}

} // namespace

class FullReviewTest : public ::testing::TestWithParam<schema::TestDatabase::Engine>
{
protected:
    void SetUp() override
    {
        if (!schema::TestDatabase::available(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
        dialogs = std::make_unique<ui::ScopedDialogScript>();
        // The sample database with its catalogue.
        database = std::make_unique<schema::TestDatabase>(GetParam());
        app.DBOwner = database->owner();
        app.blnFiscalYearExists = true;
        app.CurrentPeriod = QStringLiteral("A");
        app.CurrentActualsColCode = QStringLiteral("BA");
        app.CurrentCounty = QStringLiteral("12");
        app.CurrentCountyName = QStringLiteral("Marrow");
        db = std::make_shared<shell::Wexodb>(app);
        db->setDBConnection(database->connection());
        utils = std::make_shared<WexoUtilities>();
        utils->LinkDB(db);
    }

    void TearDown() override { dialogs.reset(); }

    // Imports a sample file as an ordinary (not official) import of the
    // current LEA, with the clock at 06/30/2003 05:10 PM.
    void import(const QString& file)
    {
        const QDateTime moment(QDate(2003, 6, 30), QTime(17, 10));
        const auto trace = wexo::test::ImportAsTheWindowDoes(
            {database->owner(), app.CurrentLEA, app.CurrentPeriod, app.BudgetFY, app.ActualsFY,
             QStringLiteral("2003"), [moment] { return moment; }},
            database->connection(), QStringLiteral(WEXO_SAMPLES "/import/") + file, false);
        ASSERT_TRUE(trace.has_value());
        ASSERT_FALSE(trace->isEmpty());
    }

    // A full review of the actuals column of period A.
    void review()
    {
        engine = std::make_unique<ReviewEngine>(app, *db, *utils);
        engine->options().phase = PhaseOption::All;
        engine->options().column = ColumnOption::Actual;
        ASSERT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    }

    // "TRCID|current severity" of the LEA's results of the given checks.
    QStringList outcomes(const QStringList& TRCIDs) const
    {
        QStringList found;
        for (const QString& TRCID : TRCIDs) {
            db::Recordset rs;
            EXPECT_TRUE(rs.Open(database->sql(QStringLiteral(
                                    "select CurrentSeverity from WEXO.TRCLOG where leaid = ? "
                                    "and TRCID = ? order by Parm1, Parm2")),
                                database->connection(), db::CursorType::ForwardOnly,
                                db::LockType::ReadOnly, {app.CurrentLEA, TRCID}));
            QStringList statuses;
            for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
                statuses << rs.Value(0).toString();
            found << TRCID + QLatin1Char('|') + statuses.join(u',');
        }
        return found;
    }

    std::unique_ptr<ui::ScopedDialogScript> dialogs;
    std::unique_ptr<schema::TestDatabase> database;
    shell::AppState app;
    std::shared_ptr<shell::Wexodb> db;
    std::shared_ptr<WexoUtilities> utils;
    std::unique_ptr<ReviewEngine> engine;
};

INSTANTIATE_TEST_SUITE_P(Engines, FullReviewTest, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

const QStringList SupplementalFamilies{"TRAN-IMPORT",
                                       "TRAN-EQUAL",
                                       "TRAN-CHARGE",
                                       "TRAN-OTHER-MILES",
                                       "TRAN-REIMB",
                                       "TRAN-REPAIRS",
                                       "TRAN-SERVICES",
                                       "TRAN-PUPIL-DATA",
                                       "CORR-ADA",
                                       "CORR-NO-ADA",
                                       "DAY-ADA",
                                       "DAY-NO-ADA",
                                       "PCR-GF-EXPENDITURES",
                                       "PCRAF-UNDISTRIBUTED",
                                       "LTD-ACTIVITY",
                                       "FUND51-IMPORT",
                                       "IC-NEGATIVE"};
const QStringList ExportChecks{"FUND01-PROVIDE", "RL-SUPP-PROVIDE", "UNAUDIT-CERT-PROVIDE",
                               "A-PROVIDE",      "ICR-PROVIDE",     "CS-PROVIDE",
                               "CHK-DEPENDENCY"};

// The data set that fails every family: its whole report, phase by phase.
TEST_P(FullReviewTest, FailingSampleReportMatchesItsGoldenText)
{
    app.CurrentLEA = QStringLiteral("12346");
    import(QStringLiteral("1212346-actuals.txt"));
    review();
    EXPECT_EQ(outcomes(SupplementalFamilies),
              QStringList({"TRAN-IMPORT|W", "TRAN-EQUAL|P", "TRAN-CHARGE|W", "TRAN-OTHER-MILES|P",
                           "TRAN-REIMB|W", "TRAN-REPAIRS|P", "TRAN-SERVICES|P", "TRAN-PUPIL-DATA|P",
                           "CORR-ADA|P", "CORR-NO-ADA|W", "DAY-ADA|F", "DAY-NO-ADA|P",
                           "PCR-GF-EXPENDITURES|F", "PCRAF-UNDISTRIBUTED|W", "LTD-ACTIVITY|P",
                           "FUND51-IMPORT|W", "IC-NEGATIVE|W"}));
    EXPECT_EQ(outcomes(ExportChecks),
              QStringList({"FUND01-PROVIDE|F", "RL-SUPP-PROVIDE|F", "UNAUDIT-CERT-PROVIDE|F",
                           "A-PROVIDE|F", "ICR-PROVIDE|F", "CS-PROVIDE|P", "CHK-DEPENDENCY|P"}));
    const QString text = MaskedReport(*engine);
    for (const char* section :
         {"IMPORT CHECKS", "GENERAL LEDGER CHECKS", "SUPPLEMENTAL CHECKS", "EXPORT CHECKS"})
        EXPECT_TRUE(text.contains(QLatin1String(section))) << section;
    ExpectGoldenText(QStringLiteral("full-review-report.txt"), text);
}

// The data set whose form values agree with its ledger: every supplemental
// family passes; the export phase still asks for the forms to be saved.
TEST_P(FullReviewTest, PassingSamplePassesEverySupplementalFamily)
{
    app.CurrentLEA = QStringLiteral("12347");
    import(QStringLiteral("1212347-actuals.txt"));
    review();
    QStringList passed;
    for (const QString& TRCID : SupplementalFamilies)
        passed << TRCID + QStringLiteral("|P");
    EXPECT_EQ(outcomes(SupplementalFamilies), passed);
    EXPECT_EQ(outcomes(ExportChecks),
              QStringList({"FUND01-PROVIDE|F", "RL-SUPP-PROVIDE|P", "UNAUDIT-CERT-PROVIDE|P",
                           "A-PROVIDE|P", "ICR-PROVIDE|F", "CS-PROVIDE|P", "CHK-DEPENDENCY|P"}));
}

} // namespace wexo::review::test
