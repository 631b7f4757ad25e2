// The intrafund transfer checks of the GL phase on small ledgers of LEA
// 12345, run through the engine's dispatcher with the program's catalogue.
#include "ReviewFixture.h"

#include <QTextBlock>

namespace wexo::review::test {

namespace {

// One intrafund check together with the procedure it runs and the object it sums.
struct Member
{
    const char* TRCID;
    // Procedure name that titles the error dialog when the check's read fails.
    const char* procedure;
    const char* object;
    // True if results are keyed by fund and function (Parm2 holds the function). False if keyed by
    // fund alone (Parm2 is "*").
    bool byFunction;
};

// Objects 7310 and 7370 each have a by-fund and a by-function member. EachMemberTestsOnlyItsObject
// indexes its expected results in parallel with this order.
const Member Members[] = {
    {"INTRAFD-DIR-COST", "TRC3a_transfer_of_services_5710", "5710", false},
    {"INTRAFD-INDIRECT", "TRC3b_DirectSupport_IndirectCosts_7310", "7310", false},
    {"INTRAFD-DIR-SUPP", "TRC_INTRAFD_DIR_SUPP", "7370", false},
    {"INTRAFD-INDIRECT-FN", "TRC_INTRAFD_INDIRECT_FN", "7310", true},
    {"INTRAFD-DIR-SUPP-FN", "TRC_INTRAFD_DIR_SUPP_FN", "7370", true},
};

// Every member's TRCID, in catalogue order.
QStringList AllMembers()
{
    QStringList TRCIDs;
    for (const Member& m : Members)
        TRCIDs << QString::fromLatin1(m.TRCID);
    return TRCIDs;
}

} // namespace

class IntrafundTransferChecksTest : public ReviewTest
{
public:
    void SetUp() override
    {
        // If the base SetUp skipped the test, return before touching the database.
        ReviewTest::SetUp();
        if (IsSkipped())
            return;
        // Each test starts from an empty ledger.
        database->execute(database->sql(QStringLiteral("delete from WEXO.USERGL")));
    }

    // A ledger row of the data set under review (by default the budget of
    // BD1) with resource and goal 0000.
    void gl(const QString& fund, const QString& function, const QString& object,
            const QString& value)
    {
        // Year, period and column are read when gl is called. SeverityByPeriod can therefore
        // change fiscalYear, colCode and app.CurrentPeriod before adding rows. The account's parts
        // are fund, resource, goal, function and object.
        addLedger(fiscalYear, app.CurrentPeriod, colCode,
                  Account(fund, QStringLiteral("0000"), QStringLiteral("0000"), function, object),
                  value);
    }

    // Clears the ledger, the result log and TRC between the cases of one test. EXPLANATION is not
    // cleared here.
    void clear()
    {
        for (const char* table : {"USERGL", "TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    }

    // Runs the GL phase of the given checks, in that order.
    void run(const QStringList& TRCIDs, ColumnOption column = ColumnOption::Budget,
             const CheckCatalogue& checks = CheckCatalogue::standard())
    {
        // LEA type is D. The standard catalogue is used unless a test passes its own.
        runStandardChecks(PhaseOption::GeneralLedger, TRCIDs, column, QStringLiteral("D"), checks);
    }

    QString report() const { return engine->report().plainText(); }

    // The tab positions of the report's first paragraph that reads line.
    QList<QTextOption::Tab> tabsOf(const QString& line) const
    {
        // Walks the blocks in order and returns the tabs of the first exact match. With no match
        // it records a non-fatal failure and returns an empty list, so the comparison fails too.
        const QTextDocument& document = engine->report().document();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (block.text() == line)
                return block.blockFormat().tabPositions();
        }
        ADD_FAILURE() << "no line " << line.toStdString();
        return {};
    }

    // The tab positions that stops in twips give.
    static QList<QTextOption::Tab> tabs(const QList<int>& twips)
    {
        // A throwaway report converts twips into the tab form the report stores. The test then
        // compares like with like, without assuming the conversion.
        ReviewReport reference;
        reference.setTabStops(twips);
        return reference.document().lastBlock().blockFormat().tabPositions();
    }

    // Defaults for gl. SeverityByPeriod and InterimExceptionsCanBeExplained overwrite them per
    // case.
    QString fiscalYear = QStringLiteral("2003");
    QString colCode = QStringLiteral("BB");
};

INSTANTIATE_TEST_SUITE_P(Engines, IntrafundTransferChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

TEST_P(IntrafundTransferChecksTest, NetsByFundAndByFunction)
{
    struct Row
    {
        const char* fund;
        const char* function;
        const char* value;
    };
    struct Case
    {
        const char* name;
        std::vector<Row> rows;
        // Results as "fund|function"; a by-fund member drops the function.
        QStringList byFund;
        QStringList byFunction;
    };
    // Traced: 300 in 01 and -295 in 06 share the general fund, netting 5, which passes. In "just
    // past", 10.01 in 10 and -10.01 in 06 fail separately, and 06 reports as 01. In "functions of
    // one fund", fund 12 nets 0 but each function is 50 off.
    const Case cases[] = {
        {"the general fund's funds net together",
         {{"01", "1000", "300"}, {"06", "1000", "-295"}},
         {},
         {}},
        {"other funds do not net with each other",
         {{"10", "1000", "300"}, {"11", "1000", "-300"}},
         {"10", "11"},
         {"10|1000", "11|1000"}},
        {"exactly the tolerance passes", {{"10", "1000", "10"}, {"03", "2000", "-10"}}, {}, {}},
        {"just past the tolerance",
         {{"10", "1000", "10.01"}, {"06", "2000", "-10.01"}},
         {"01", "10"},
         {"01|2000", "10|1000"}},
        {"functions of one fund net apart",
         {{"12", "1000", "50"}, {"12", "2000", "-50"}},
         {},
         {"12|1000", "12|2000"}},
        {"a function of the general fund nets over its funds",
         {{"01", "1000", "50"}, {"03", "1000", "-50"}, {"06", "2000", "40"}, {"01", "2000", "-40"}},
         {},
         {}},
        {"no row of the object", {}, {}, {}},
    };
    // Every member is run against every case.
    for (const Member& m : Members) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.TRCID) + ": " + c.name);
            clear();
            // Data of another object, so that the data set is not empty.
            gl("13", "1000", "7390", "500");
            for (const Row& row : c.rows)
                gl(row.fund, row.function, m.object, row.value);
            run({m.TRCID});
            QStringList expected;
            // By-fund keys gain "|*" for Parm2, so "10" becomes "10|*|*|F|F". By-function keys
            // already hold both parts, so "10|1000" becomes "10|1000|*|F|F".
            for (const QString& key : m.byFunction ? c.byFunction : c.byFund)
                expected << key + (m.byFunction ? QString() : QStringLiteral("|*")) +
                                QStringLiteral("|*|F|F");
            // With no failing key, a check logs a single passing row.
            if (expected.isEmpty())
                expected << QStringLiteral("*|*|*|F|P");
            EXPECT_EQ(results(m.TRCID), expected);
        }
    }
}

TEST_P(IntrafundTransferChecksTest, EachMemberTestsOnlyItsObject)
{
    // Each fund holds one object, at 100, 200 and 300, all past the tolerance. Each member should
    // fail only on the fund holding its own object.
    gl("10", "1000", "5710", "100");
    gl("11", "1000", "7310", "200");
    gl("12", "1000", "7370", "300");
    run(AllMembers());
    const QStringList expected[] = {
        {"10|*|*|F|F"}, {"11|*|*|F|F"}, {"12|*|*|F|F"}, {"11|1000|*|F|F"}, {"12|1000|*|F|F"}};
    for (int i = 0; i < int(std::size(Members)); ++i)
        EXPECT_EQ(results(Members[i].TRCID), expected[i]) << Members[i].TRCID;
}

// The period sets the severity: BS1, BD2 and A are fatal (F); interim I1, I2 and I3 warn (W).
// Original and current severity agree.
TEST_P(IntrafundTransferChecksTest, SeverityByPeriod)
{
    struct Case
    {
        const char* period;
        ColumnOption column;
        const char* fiscalYear;
        const char* colCode;
        const char* severity;
    };
    // The BD2 actuals case reads column BA, and this sets the application's current actuals column
    // to it.
    app.CurrentActualsColCode = QStringLiteral("BA");
    const Case cases[] = {
        {"BS1", ColumnOption::Budget, "2003", "BB", "F"},
        {"BD2", ColumnOption::Actual, "2002", "BA", "F"},
        {"A", ColumnOption::Budget, "2003", "BB", "F"},
        {"I1", ColumnOption::Budget, "2003", "IO", "W"},
        {"I2", ColumnOption::Actual, "2003", "IB", "W"},
        {"I3", ColumnOption::ActualToDate, "2003", "IA", "W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        clear();
        app.CurrentPeriod = QString::fromLatin1(c.period);
        fiscalYear = QString::fromLatin1(c.fiscalYear);
        colCode = QString::fromLatin1(c.colCode);
        // Fund 10 holds 25 of each object, past the tolerance. Both checks fail, INTRAFD-DIR-SUPP
        // on 7370 and INTRAFD-INDIRECT-FN on 7310.
        gl("10", "1000", "7370", "25");
        gl("10", "1000", "7310", "25");
        run({"INTRAFD-DIR-SUPP", "INTRAFD-INDIRECT-FN"}, c.column);
        const QString severity = QString::fromLatin1(c.severity);
        EXPECT_EQ(results("INTRAFD-DIR-SUPP"), QStringList{"10|*|*|" + severity + "|" + severity});
        EXPECT_EQ(results("INTRAFD-INDIRECT-FN"),
                  QStringList{"10|1000|*|" + severity + "|" + severity});
        EXPECT_TRUE(report().contains("INTRAFD-DIR-SUPP - (" + severity +
                                      ") - Transfers of Direct Support Costs (7370) do not net "
                                      "to -0- by fund.\tEXCEPTION"))
            << report().toStdString();
    }
}

// In interim period I2, an explanation for fund 11 turns its current severity from W to E and is
// printed after the listing. In BD1 the same explanation has no effect.
TEST_P(IntrafundTransferChecksTest, InterimExceptionsCanBeExplained)
{
    for (const char* period : {"I2", "BD1"}) {
        SCOPED_TRACE(period);
        clear();
        // EXPLANATION is cleared here because clear() does not touch it.
        database->execute(database->sql(QStringLiteral("delete from WEXO.EXPLANATION")));
        app.CurrentPeriod = QString::fromLatin1(period);
        colCode =
            app.CurrentPeriod == QLatin1String("I2") ? QStringLiteral("IO") : QStringLiteral("BB");
        gl("10", "1000", "5710", "25");
        gl("11", "1000", "5710", "-25");
        // The explanation is keyed by year, period, column, check and fund 11.
        addExplanation(fiscalYear, app.CurrentPeriod, colCode, "INTRAFD-DIR-COST", "11",
                       "Reversed in July.");
        run({"INTRAFD-DIR-COST"});
        if (app.CurrentPeriod == QLatin1String("I2")) {
            EXPECT_EQ(results("INTRAFD-DIR-COST"), QStringList({"10|*|*|W|W", "11|*|*|W|E"}));
            EXPECT_TRUE(report().contains("10\t           25.00\r\n11\t          -25.00\r\n"
                                          "Explanation:Reversed in July.\r\n"))
                << report().toStdString();
        } else {
            // Fatal exceptions are never explained.
            EXPECT_EQ(results("INTRAFD-DIR-COST"), QStringList({"10|*|*|F|F", "11|*|*|F|F"}));
            EXPECT_FALSE(report().contains("Reversed in July."));
        }
    }
}

TEST_P(IntrafundTransferChecksTest, ReportAndResultRowsMatchTheirGoldenText)
{
    gl("12", "1000", "5710", "1234.5");
    gl("01", "1000", "5710", "-20");
    gl("01", "1000", "7310", "300");
    gl("03", "2000", "7310", "-250");
    gl("13", "3700", "7310", "-10");
    gl("11", "1000", "7370", "5000");
    gl("11", "7200", "7370", "-5000");
    run(AllMembers());
    QString text = report();
    // The run timestamp differs on every run, so it is masked before comparing with the golden
    // text.
    text.replace(engine->state().RunTimestamp, QStringLiteral("<run time>"));
    ExpectGoldenText(QStringLiteral("intrafund-transfers.txt"), text);

    // INTRAFD-DIR-SUPP passes because fund 11 nets 5000 - 5000 = 0. Its by-function twin fails on
    // functions 1000 and 7200. For 7310, fund 03's -250 counts under 01: 300 - 250 = 50 fails,
    // while fund 13's -10 stays within tolerance in both 7310 checks.
    EXPECT_EQ(rows("select TRCID, Parm1, Parm2, Parm3, Parm1Description, Parm2Description, "
                   "Parm3Description, ErrorMessage, Value1, Value2, ExpTransUse, Difference, "
                   "Percentage, Sequence from WEXO.TRCLOG order by TRCID, Parm1, Parm2"),
              QStringList({
                  "INTRAFD-DIR-COST|01|*|*||||Transfers of Direct Costs (5710) do not net to -0- "
                  "by fund.|-20||0|0|0|0",
                  "INTRAFD-DIR-COST|12|*|*||||Transfers of Direct Costs (5710) do not net to -0- "
                  "by fund.|1234.5||0|0|0|0",
                  "INTRAFD-DIR-SUPP|*|*|*|||||||0|0|0|0",
                  "INTRAFD-DIR-SUPP-FN|11|1000|*|FUND|FUNCTION||Transfers of Direct Support Costs "
                  "(7370) do not net to -0- by function.|5000||0|0|0|0",
                  "INTRAFD-DIR-SUPP-FN|11|7200|*|FUND|FUNCTION||Transfers of Direct Support Costs "
                  "(7370) do not net to -0- by function.|-5000||0|0|0|0",
                  "INTRAFD-INDIRECT|01|*|*|FUND|||Transfers of Indirect Costs (7310) do not net "
                  "to -0- by fund.|50||0|0|0|0",
                  "INTRAFD-INDIRECT-FN|01|1000|*|FUND|FUNCTION||Transfers of Indirect Costs "
                  "(7310) do not net to -0- by function.|300||0|0|0|0",
                  "INTRAFD-INDIRECT-FN|01|2000|*|FUND|FUNCTION||Transfers of Indirect Costs "
                  "(7310) do not net to -0- by function.|-250||0|0|0|0",
              }));
    // The heading and detail lines of each check stand on its own tab stops.
    EXPECT_EQ(tabsOf("FUND\t  OBJECT 5710___"), tabs({1440}));
    // Lines of the 5710 check use one stop at 1440 twips.
    EXPECT_EQ(tabsOf("12\t        1,234.50"), tabs({1440}));
    // Both 7310 checks use stops at 1440 and 3000, the by-fund one included.
    EXPECT_EQ(tabsOf("01\t           50.00"), tabs({1440, 3000}));
    EXPECT_EQ(tabsOf("01\t2000\t         -250.00"), tabs({1440, 3000}));
}

// LOSE-OWNER breaks the database owner so the member's read fails, and FIND-OWNER restores it. The
// failure is shown in two dialogs, the member logs and prints nothing, and the run continues to
// FIND-OWNER.
TEST_P(IntrafundTransferChecksTest, FailedReadIsReportedAndTheRunGoesOn)
{
    // Captured by value so FIND-OWNER can put the owner back after LOSE-OWNER overwrote it.
    const QString owner = app.DBOwner;
    catalogue = CheckCatalogue::standard();
    addCheck(ReviewPhase::GL, QStringLiteral("LOSE-OWNER"),
             [this](ReviewEngine&) { app.DBOwner = QStringLiteral("NOSUCH."); });
    addCheck(ReviewPhase::GL, QStringLiteral("FIND-OWNER"),
             [this, owner](ReviewEngine&) { app.DBOwner = owner; });
    for (const Member& m : Members) {
        SCOPED_TRACE(m.TRCID);
        clear();
        // calls is expected to hold only the two added checks, in the order they ran.
        calls.clear();
        // 25 is past the tolerance, so the member would report if its read succeeded.
        gl("10", "1000", m.object, "25");
        (*dialogs)->expectMessage(ui::TextMatch::exact("Database Error in GetRecordsetA"),
                                  ui::TextMatch::any());
        (*dialogs)
            ->expectMessage(ui::TextMatch::exact(m.procedure),
                            ui::TextMatch::contains("Error #3704"))
            .buttons(ui::Buttons::OkCancel);
        run({"LOSE-OWNER", m.TRCID, "FIND-OWNER"}, ColumnOption::Budget, catalogue);
        // Both expected dialogs were shown.
        EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
        EXPECT_EQ(calls, QStringList({"LOSE-OWNER", "FIND-OWNER"}));
        EXPECT_TRUE(results(m.TRCID).isEmpty());
        EXPECT_FALSE(report().contains(m.TRCID));
    }
}

} // namespace wexo::review::test
