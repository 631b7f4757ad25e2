// The official check of an export: an unattended run of every data column
// of the current period on an engine of its own.
#include "ReviewFixture.h"
#include "main/shell/Progress.h"

#include <QPushButton>

namespace wexo::review::test {

// The IMP-A check that SetUp registers appends one line to runs for each data set it runs on. This
// lets a test tell which columns Official checked and with which prior-year data.
class OfficialCheckTest : public ReviewTest
{
public:
    void SetUp() override
    {
        ReviewTest::SetUp();
        if (IsSkipped())
            return;
        // Emptying TRC leaves only the catalogue rows each test adds.
        database->execute(database->sql(QStringLiteral("delete from WEXO.TRC")));
        // The check records the data set it ran for and its prior-year data.
        addCheck(ReviewPhase::Import, QStringLiteral("IMP-A"), [this](ReviewEngine& e) {
            const ReviewState& s = e.state();
            // For example, "2003 BB < 2002 BE " is year 2003, column BB, with prior year 2002,
            // column BE and an empty prior period.
            runs << s.TRCFiscalYear + " " + s.TRCColCode + " < " + s.PYFiscalYear + " " +
                        s.PYColCode + " " + s.PYPeriod;
            ReviewState& w = e.state();
            w.CheckTRCID = QStringLiteral("IMP-A");
            w.CheckSeverity = QStringLiteral("W");
            // The calls go BeginCheck, CheckPassed, EndCheck. The TRCID and severity are set
            // before the first call and the status before the second, so this check always passes.
            e.TRCManager(ReviewEngine::BeginCheck);
            w.CheckStatus = QStringLiteral("P");
            e.TRCManager(ReviewEngine::CheckPassed);
            e.TRCManager(ReviewEngine::EndCheck);
        });
    }

    // Stores a verdict as element TRC.VALID of LEA 12345 for the year, the current period and the
    // column. Case matters: with "TRUE" stored the column is not run again, while with "true" it
    // is.
    void setValidity(const QString& fiscalYear, const QString& colCode, const QString& value)
    {
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                           "elementCODES, valueDATA) values ('12345', %1, '%2', '%3', "
                           "'TRC.VALID', '%4')")
                .arg(fiscalYear, app.CurrentPeriod, colCode, value)));
    }

    // Catalogue rows and one ledger row for each given column of the period.
    void addColumn(const QString& fiscalYear, const QString& colCode, bool withData = true)
    {
        // Phase 1 is the import phase IMP-A is registered in; with data, the column also gets one
        // ledger row of 5.
        addCatalogue(QStringLiteral("IMP-A"), 1, 1, app.CurrentPeriod, colCode);
        if (withData)
            addLedger(fiscalYear, app.CurrentPeriod, colCode, QStringLiteral("0100000000000008011"),
                      QStringLiteral("5"));
    }

    bool official()
    {
        // A separate engine on the fixture's catalogue, so the user's engine, its report and its
        // column stay as they were.
        ReviewEngine exportEngine(app, *db, *utils);
        exportEngine.setCatalogue(catalogue);
        return exportEngine.Official(QStringLiteral("12345"), &progress);
    }

    // IMP-A fills this list, and each case clears it.
    QStringList runs;
    // The progress dialog handed to Official. The tests check that it is hidden after the call.
    shell::Progress progress;
};

INSTANTIATE_TEST_SUITE_P(Engines, OfficialCheckTest, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

// Each case gives the columns with rows, the expected verdict and the data sets IMP-A ran on. BD1
// with BE runs 2003 BB, then 2002 BE. I2 gives false with no run, and so does BD2 when its actuals
// column XX has no rows, even though 2003 BB has one.
TEST_P(OfficialCheckTest, PeriodDecidesTheColumnsAndTheVerdict)
{
    struct Case
    {
        const char* period;
        const char* actualsCode;
        std::function<void(OfficialCheckTest&)> data;
        bool verdict;
        QStringList runs;
    };
    const Case cases[] = {
        {"I2", "BE", [](OfficialCheckTest& t) { t.addColumn("2003", "IP"); }, false, {}},
        {"BD1",
         "BE",
         [](OfficialCheckTest& t) {
             t.addColumn("2003", "BB");
             t.addColumn("2002", "BE");
         },
         true,
         {"2003 BB < 2002 BE ", "2002 BE < 2001 BA A"}},
        {"BD2",
         "BA",
         [](OfficialCheckTest& t) {
             t.addColumn("2003", "BB");
             t.addColumn("2002", "BA");
         },
         true,
         {"2003 BB < 2002 BA ", "2002 BA < 2001 BA A"}},
        {"BD2", "XX", [](OfficialCheckTest& t) { t.addColumn("2003", "BB"); }, false, {}},
        {"A",
         "BA",
         [](OfficialCheckTest& t) {
             t.addColumn("2002", "BA");
             t.setValidity("2002", "BA", "TRUE");
         },
         true,
         {}},
        {"A",
         "BA",
         [](OfficialCheckTest& t) {
             t.addColumn("2002", "BA");
             t.setValidity("2002", "BA", "true");
         },
         true,
         {"2002 BA < 2001 BA A"}},
        // A budget column without rows keeps its stored verdict.
        {"BD1",
         "BE",
         [](OfficialCheckTest& t) {
             t.addColumn("2003", "BB", false);
             t.setValidity("2003", "BB", "TRUE");
             t.addColumn("2002", "BE");
         },
         true,
         {"2002 BE < 2001 BA A"}},
        {"BD1",
         "BE",
         [](OfficialCheckTest& t) {
             t.addColumn("2003", "BB", false);
             t.setValidity("2003", "BB", "FALSE");
             t.addColumn("2002", "BE");
         },
         false,
         {"2002 BE < 2001 BA A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " " + c.actualsCode);
        // Clears all four tables, including the stored verdicts in USERELEMENT.
        for (const char* table : {"USERGL", "USERELEMENT", "TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        runs.clear();
        // The period and the actuals column are set before c.data, because addColumn and
        // setValidity file under the current period.
        app.CurrentPeriod = QString::fromLatin1(c.period);
        app.CurrentActualsColCode = QString::fromLatin1(c.actualsCode);
        c.data(*this);
        EXPECT_EQ(official(), c.verdict);
        EXPECT_EQ(runs, c.runs);
        // Official leaves the progress dialog hidden once it returns.
        EXPECT_FALSE(progress.isVisible());
    }
}

// IMP-B fails with a warning under key 01 in 2002 A BA. While that result is unexplained, Official
// returns false and stores FALSE. Once it is explained, Official returns true and stores TRUE.
TEST_P(OfficialCheckTest, OpenResultsFailTheCheckAndLeaveTheUsersReviewAlone)
{
    app.CurrentPeriod = QStringLiteral("A");
    app.CurrentActualsColCode = QStringLiteral("BA");
    addColumn("2002", "BA");
    addCatalogue(QStringLiteral("IMP-B"), 1, 2, app.CurrentPeriod, QStringLiteral("BA"));
    addFailingCheck(ReviewPhase::Import, QStringLiteral("IMP-B"), QStringLiteral("W"),
                    {QStringLiteral("01")});
    // The user's review of the budget column, with its report.
    makeEngine();
    // The user's own review of the budget column runs before Official, so its report and column
    // can be compared afterwards.
    engine->options().column = ColumnOption::Budget;
    addLedger("2003", "A", "BB", QStringLiteral("0100000000000008011"), QStringLiteral("5"));
    engine->Start();
    const QString userReport = engine->report().plainText();
    const QString userColumn = engine->state().TRCColCode;

    EXPECT_FALSE(official());
    EXPECT_EQ(validity("2002", "A", "BA"), QStringLiteral("FALSE"));
    // The official run hides the progress dialog's cmdCancel button.
    EXPECT_TRUE(progress.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isHidden());
    // The user's report and column are untouched by the official run.
    EXPECT_EQ(engine->report().plainText(), userReport);
    EXPECT_EQ(engine->state().TRCColCode, userColumn);

    // Explained, the result no longer holds the data set back.
    addExplanation("2002", "A", "BA", QStringLiteral("IMP-B"), QStringLiteral("01"),
                   QStringLiteral("A known timing difference."));
    // The second call runs again and now passes.
    EXPECT_TRUE(official());
    EXPECT_EQ(validity("2002", "A", "BA"), QStringLiteral("TRUE"));
}

} // namespace wexo::review::test
