// The SUPP phase over the sample data sets of the supplemental comparisons,
// imported from their sample files as a user imports them: the budgets fail
// every comparison of their LEA type but the fatal one, so that explanations
// can make them valid; the estimated actuals pass every one.
#include "ReviewFixture.h"
#include "import/WexoUImp.h"
#include "import/tests/WindowImport.h"

namespace wexo::review::test {

namespace {

const QStringList RequiredData{"BDGT-ADOPTION-PRVDED", "SE-IMPORT", "LTD-IMPORT", "ROP-IMPORT",
                               "JUV-IMPORT"};

const QStringList DistrictChecks{"RL-CALC-BASIC-AID",
                                 "RL-CALC",
                                 "RL-STATE-AID",
                                 "RL-LOCAL-REVENUES",
                                 "ADA-RL-COMPARISON",
                                 "RL-PERS-REDUCTION",
                                 "SE-ADA-XFR-SD",
                                 "SE-FEDERAL",
                                 "SE-STATE",
                                 "CURRENT-CALC-EXP",
                                 "DP-REDISTRIBUTE",
                                 "DP-OVERDISTRIBUTED",
                                 "CU-CENTRAL-ADMIN",
                                 "IC-PCT",
                                 "OTHER-ADMIN-NOT-ZERO",
                                 "BD-SUPT-NOT-ZERO",
                                 "BD-SUPT-VS-ADMIN"};

const QStringList CountyChecks{
    "RL-CALC-C",      "RL-STATE-AID",         "SE-RL-TAX-RELIEF-1", "RL-PERS-REDUCTION-C",
    "SE-ADA-XFR-COE", "JUV-CCS-COMPARISON",   "PM-COMPARISON",      "SE-FEDERAL",
    "SE-STATE",       "DP-REDISTRIBUTE",      "DP-OVERDISTRIBUTED", "CU-CENTRAL-ADMIN",
    "IC-PCT",         "OTHER-ADMN-NT-ZERO-C", "BD-SUPT-NOT-ZERO",   "BD-SUPT-VS-ADMIN-C"};

// The TRCIDs of the report's exception headers, in order, each once.
QStringList ExceptionHeaders(const QString& report)
{
    QStringList TRCIDs;
    for (const QString& line : report.split(QStringLiteral("\r\n"))) {
        if (line.endsWith(QStringLiteral("\tEXCEPTION")))
            TRCIDs << line.section(QStringLiteral(" - "), 0, 0);
    }
    TRCIDs.removeDuplicates();
    return TRCIDs;
}

} // namespace

class SupplementalSampleTest : public ReviewTest
{
public:
    // Imports a sample file as the program's import window does, with the
    // program on the file's LEA and period BD1.
    void importSample(const QString& name, const QString& lea)
    {
        app.CurrentLEA = lea;
        const auto trace = wexo::test::ImportAsTheWindowDoes(
            {database->owner(), lea, QStringLiteral("BD1")}, database->connection(),
            QStringLiteral(WEXO_SAMPLES "/import/") + name, false);
        ASSERT_TRUE(trace.has_value());
        ASSERT_EQ(trace->value(trace->size() - 1), WexoUImp::StatusCompleted);
    }

    // Runs the SUPP phase of the LEA type's checks on a column of BD1.
    void review(const QStringList& checks, ColumnOption column, const QString& leaType)
    {
        database->execute(database->sql(QStringLiteral("delete from WEXO.TRC")));
        runStandardChecks(PhaseOption::Supplemental, RequiredData + checks, column, leaType);
    }

    QString report() const { return engine->report().plainText(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, SupplementalSampleTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// The district's budget raises every district comparison but the PERS
// reduction, which its basic aid entitlement exempts it from, and the
// redistribution of more data processing than the ledger holds.
TEST_P(SupplementalSampleTest, DistrictBudgetReportMatchesItsGoldenText)
{
    importSample(QStringLiteral("1212346.txt"), QStringLiteral("12346"));
    review(DistrictChecks, ColumnOption::Budget, QStringLiteral("D"));
    // The JUV form can only be saved in the program, never imported.
    QStringList raised = QStringList{"JUV-IMPORT"} + DistrictChecks;
    raised.removeOne(QStringLiteral("RL-PERS-REDUCTION"));
    raised.removeOne(QStringLiteral("DP-OVERDISTRIBUTED"));
    EXPECT_EQ(ExceptionHeaders(report()), raised);
    QString text = report();
    text.replace(engine->state().RunTimestamp, QStringLiteral("<run time>"));
    ExpectGoldenText(QStringLiteral("supplemental-sample-report.txt"), text);
}

TEST_P(SupplementalSampleTest, EachBudgetFailsAndEachEstimateOfActualsPasses)
{
    struct Case
    {
        const char* file;
        const char* lea;
        const char* type;
        const QStringList& checks;
        // What the failing budget raises beyond the checks of the
        // catalogue, or does not raise of them.
        const char* extra;
        QStringList notRaised;
    };
    const Case cases[] = {
        {"1212346.txt",
         "12346",
         "D",
         DistrictChecks,
         "",
         {"RL-PERS-REDUCTION", "DP-OVERDISTRIBUTED"}},
        {"1212345-budget.txt",
         "12345",
         "D",
         DistrictChecks,
         "",
         // A unified district's minimum classroom share is below 55%.
         {"RL-CALC-BASIC-AID", "CURRENT-CALC-EXP", "DP-OVERDISTRIBUTED"}},
        {"1212100.txt", "12100", "C", CountyChecks, "SE-RL-TAX-RELIEF-2", {"DP-OVERDISTRIBUTED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        importSample(QLatin1String(c.file), QLatin1String(c.lea));
        review(c.checks, ColumnOption::Budget, QLatin1String(c.type));
        // The JUV form can only be saved in the program, never imported.
        QStringList raised{"JUV-IMPORT"};
        for (const QString& TRCID : c.checks) {
            if (!c.notRaised.contains(TRCID))
                raised << TRCID;
            if (TRCID == QLatin1String("SE-RL-TAX-RELIEF-1"))
                raised << QLatin1String(c.extra);
        }
        EXPECT_EQ(ExceptionHeaders(report()), raised) << report().toStdString();
        review(c.checks, ColumnOption::Actual, QLatin1String(c.type));
        EXPECT_EQ(ExceptionHeaders(report()), QStringList()) << report().toStdString();
    }
}

// The sample catalogue runs each check for its LEA type in the budget and
// actuals data sets of BD1 and A.
TEST_P(SupplementalSampleTest, SampleCatalogueHoldsTheChecksOfEachLEAType)
{
    const schema::TestDatabase sample(GetParam());
    const struct
    {
        const char* type;
        const QStringList& checks;
    } types[] = {{"D", DistrictChecks}, {"C", CountyChecks}};
    for (const auto& t : types) {
        for (const char* dataSet : {"BD1|BB", "BD1|BE", "A|BA", "A|BB"}) {
            SCOPED_TRACE(std::string(t.type) + " " + dataSet);
            const QString period = QString::fromLatin1(dataSet).section(u'|', 0, 0);
            const QString column = QString::fromLatin1(dataSet).section(u'|', 1, 1);
            for (const QString& TRCID : t.checks) {
                EXPECT_EQ(sample
                              .value(sample.sql(
                                  QStringLiteral("select count(*) from WEXO.TRC where TRCID "
                                                 "= '%1' and LEATYPE = '%2' and PERIOD = "
                                                 "'%3' and COLCODE = '%4' and PHASE = '3'")
                                      .arg(TRCID, QLatin1String(t.type), period, column)))
                              .toInt(),
                          1)
                    << TRCID.toStdString();
            }
        }
    }
}

} // namespace wexo::review::test
