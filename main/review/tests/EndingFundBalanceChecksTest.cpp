// The ledger checks of the ending fund balance on a small ledger of LEA
// 12345, run through the engine's dispatcher in the GL phase.
#include "ReviewFixture.h"
#include "platform/ui/ScopedDialogScript.h"

namespace wexo::review::test {

// Each test chooses a period first. The engine, fiscal year and column code that period sets are
// then used by gl and run.
class EndingFundBalanceChecksTest : public ReviewTest
{
public:
    // Starts a data set of the budget column of the given period.
    void period(const QString& code)
    {
        app.CurrentPeriod = code;
        // Builds a new engine for each period, in the GL phase. SetColumnContext derives the
        // fiscal year and column code, which are read back from its state.
        engine = std::make_unique<ReviewEngine>(app, *db, *utils);
        engine->options().phase = PhaseOption::GeneralLedger;
        engine->SetColumnContext();
        fiscalYear = engine->state().TRCFiscalYear;
        colCode = engine->state().TRCColCode;
    }

    // Goal and function are always "0000"; only fund, resource and object vary. Rows go to the
    // fiscal year, period and column of the last period call.
    void gl(const QString& fund, const QString& resource, const QString& object,
            const QString& value)
    {
        addLedger(fiscalYear, app.CurrentPeriod, colCode,
                  Account(fund, resource, "0000", "0000", object), value);
    }

    // Runs the GL phase of the given checks with the program's own
    // procedures; every result is shown.
    void run(const QStringList& TRCIDs)
    {
        // Phase 2 is the ledger phase. Sequences count from 1, so the checks run in the order
        // given.
        int sequence = 0;
        for (const QString& TRCID : TRCIDs)
            addCatalogue(TRCID, 2, ++sequence, app.CurrentPeriod, colCode);
        // ASSERT stops the test at once if the run does not complete.
        ASSERT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    }

    void clear()
    {
        // Removes the ledger rows, log rows and catalogue entries of the last case, so a case sees
        // only its own rows and checks.
        for (const char* table : {"USERGL", "TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        // Builds a fresh engine for the same period, so the report and run state start empty
        // again.
        period(app.CurrentPeriod);
    }

    // The stored amounts and key descriptions of a check's results.
    QStringList values(const QString& TRCID) const
    {
        // Ordering by the two keys makes value(n) pick the same row on every engine.
        return rows(QStringLiteral("select Parm1, Parm2, Parm1Description, Parm2Description, "
                                   "Value1, Value2, Difference from WEXO.TRCLOG where TRCID = "
                                   "'%1' order by Parm1, Parm2")
                        .arg(TRCID));
    }

    QString report() const { return engine->report().plainText(); }

    // Set by period and kept until the next call.
    QString fiscalYear;
    QString colCode;
};

INSTANTIATE_TEST_SUITE_P(Engines, EndingFundBalanceChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// ---- Components of the ending fund balance against fund equity -------------

TEST_P(EndingFundBalanceChecksTest, ComponentsAgreeWithEquityWithinTen)
{
    struct Case
    {
        const char* liabilities;
        const char* result;
    };
    // Components 1,000.00 and assets 5,000.00: in agreement while the
    // liabilities are 4,000.00 give or take 10.00.
    const Case cases[] = {{"4000", "*|*|*|F|P"},
                          {"3990", "*|*|*|F|P"},
                          {"4010", "*|*|*|F|P"},
                          {"4010.01", "01|0000|*|F|F"},
                          {"3989.99", "01|0000|*|F|F"}};
    // Worked numbers: liabilities of 4010.01 leave equity of 5000 - 4010.01 = 989.99, a difference
    // of 10.01 from the 1000 of components, one cent beyond tolerance. Liabilities of 3989.99 give
    // -10.01 the other way.
    period("BD1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.liabilities);
        clear();
        // 9790 is a balance component, 9110 an asset and 9500 a liability, matching the report's
        // ranges 9100-9499 and 9500-9699.
        gl("01", "0000", "9790", "1000");
        gl("01", "0000", "9110", "5000");
        gl("01", "0000", "9500", c.liabilities);
        run({"CEFB=FD-EQUITY"});
        EXPECT_EQ(results("CEFB=FD-EQUITY"), QStringList{c.result});
    }
    // Only the last case's rows remain, so the stored amounts are components 1000, equity 1010.01
    // and a difference of -10.01.
    EXPECT_EQ(values("CEFB=FD-EQUITY"), QStringList{"01|0000|FUND|RESOURCE|1000|1010.01|-10.01"});
    EXPECT_TRUE(report().contains(
        "CEFB=FD-EQUITY - (F) - Components of Ending Fund Balance do not agree with Fund "
        "Equity(Assets minus Liabilities).\tEXCEPTION\r\n\r\nFUND\tRESOURCE\r\n"
        "01\t0000\r\n"
        "              Components of EFB \t\t        1,000.00\r\n"
        "\r\n"
        "             Assets (9100-9499) \t\t        5,000.00\r\n"
        "  minus Liabilities (9500-9699) \t\t        3,989.99\r\n"
        "             equals Fund Equity \t\t        1,010.01\r\n"
        "\r\n"
        "                     Difference \t\t          -10.01\r\n" +
        QString(58, u'_') + "\r\n"))
        << report().toStdString();
}

TEST_P(EndingFundBalanceChecksTest, ComponentsPoolTheGeneralFundAndSkipAgencyAndGroups)
{
    period("BD1");
    // Funds 01, 03 and 06 balance only together.
    gl("01", "0000", "9790", "600");
    gl("03", "0000", "9710", "400");
    // Components 600 + 400 = 1000 match the fund 06 asset of 1000.
    gl("06", "0000", "9110", "1000");
    // Unbalanced elsewhere: only fund 13 is tested.
    for (const char* fund : {"13", "76", "95", "96", "97"})
        gl(fund, "1100", "9110", "50");
    run({"CEFB=FD-EQUITY"});
    // Fund 13 alone reports, with component 0 against assets of 50; funds 76 and 95-97 are left
    // out.
    EXPECT_EQ(results("CEFB=FD-EQUITY"), QStringList{"13|1100|*|F|F"});
}

// ---- Undesignated balance where designations exist --------------------------

TEST_P(EndingFundBalanceChecksTest, UndesignatedNotNegativeWhereDesignated)
{
    struct Case
    {
        const char* designated;
        const char* undesignated;
        const char* result;
    };
    // The cases bracket the rule. There is no exception while designations are zero or negative,
    // or when undesignated is -10 with designations of 100. Designations of 0.01 with undesignated
    // -10.01 fail.
    const Case cases[] = {{"0", "-500", "*|*|*|F|P"},
                          {"-100", "-500", "*|*|*|F|P"},
                          {"100", "-10", "*|*|*|F|P"},
                          {"0.01", "-10.01", "01|0000|*|F|F"}};
    period("A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.designated);
        clear();
        // Designations spread over 9740 and 9780 of funds 01 and 03.
        gl("01", "0000", "9740", "0");
        // Designations and the undesignated balance sit in funds 03 and 06, yet the exception is
        // keyed 01|0000 because they are pooled under fund 01.
        gl("03", "0000", "9780", c.designated);
        gl("06", "0000", "9790", c.undesignated);
        gl("01", "0000", "9110", "0");
        run({"UNDESIGNATED-POS"});
        EXPECT_EQ(results("UNDESIGNATED-POS"), QStringList{c.result});
    }
    // Parm1 and Parm2 are fund and resource; Value1 holds the designated amount and Value2 the
    // undesignated amount.
    EXPECT_EQ(values("UNDESIGNATED-POS"), QStringList{"01|0000|FUND|RESOURC|0.01|-10.01|0"});
    EXPECT_TRUE(report().contains(
        "UNDESIGNATED-POS - (F) - Undesignated Ending Fund Balance is not positive or -0- by "
        "resource for the following funds.\tEXCEPTION\r\n\r\n"
        "FUND\tRESOURCE\t   DESIGNATED___\t  UNDESIGNATED__\r\n"
        "01\t0000\t            0.01\t          -10.01\r\n"))
        << report().toStdString();
}

TEST_P(EndingFundBalanceChecksTest, UndesignatedSeverityByPeriod)
{
    struct Case
    {
        const char* period;
        const char* severity;
    };
    // Each case starts its own period before clear, which then rebuilds the engine for that same
    // period.
    for (const Case c : {Case{"I1", "W"}, Case{"A", "F"}, Case{"BD1", "F"}}) {
        SCOPED_TRACE(c.period);
        period(c.period);
        clear();
        // Designations of 200 with an undesignated balance of -300 fail in every period, so only
        // the severity differs: W in interim period I1, F in A and BD1. The status equals the
        // severity.
        gl("12", "0000", "9750", "200");
        gl("12", "0000", "9790", "-300");
        run({"UNDESIGNATED-POS"});
        const QString s = QLatin1String(c.severity);
        EXPECT_EQ(results("UNDESIGNATED-POS"), QStringList{"12|0000|*|" + s + "|" + s});
        EXPECT_TRUE(report().contains("UNDESIGNATED-POS - (" + s + ") - Undesignated"));
    }
}

// ---- Negative ending balances ------------------------------------------------

TEST_P(EndingFundBalanceChecksTest, NegativeBalancesListedWithFundTotals)
{
    period("BD1");
    // The fund 06 row shows as 01|0002 because funds 06 and 03 fold into 01, so fund 01's total is
    // -100 + -50.5 = -150.50. The tolerance is 10: -10 is not listed, while -10.01 in fund 12 is.
    gl("01", "0001", "9790", "-100");
    gl("06", "0002", "9710", "-50.5");
    gl("03", "0003", "9790", "-10"); // exactly the tolerance: not listed
    gl("01", "0004", "9790", "-20");
    gl("01", "0004", "9710", "30"); // nets positive
    gl("12", "0000", "9790", "-10.01");
    gl("12", "0000", "9110", "-500"); // not a balance component
    run({"EFB-NEGATIVE"});
    // Rows come in fund and resource order. Resource 0004 nets +10 and fund 12's 9110 row is no
    // component, so neither appears.
    EXPECT_EQ(results("EFB-NEGATIVE"),
              QStringList({"01|0001|*|W|W", "01|0002|*|W|W", "12|0000|*|W|W"}));
    // value(1) is the second row in key order, 01|0002, and only Value1 holds its balance.
    EXPECT_EQ(values("EFB-NEGATIVE").value(1), QStringLiteral("01|0002|FUND|RESOURCE|-50.5||0"));
    EXPECT_TRUE(report().contains(
        "EFB-NEGATIVE - (W) - Ending balance is negative for the following funds by resource. "
        "Please explain the cause of the negative balance(s) and your plan(s) to resolve the "
        "situation(s).\tEXCEPTION\r\n\r\nFUND\tRESOURCE\t    NEG. EFB____\r\n"
        "01\t0001\t         -100.00\r\n"
        "01\t0002\t          -50.50\r\n"
        "Total FUND 01\t         -150.50\r\n"
        "\r\n"
        "12\t0000\t          -10.01\r\n"
        "Total FUND 12\t          -10.01\r\n"))
        << report().toStdString();
}

TEST_P(EndingFundBalanceChecksTest, NegativeBalanceExplainedOrNone)
{
    period("BD1");
    // -10 equals the tolerance, so no row is listed and the check passes with its PASSED text.
    gl("14", "0000", "9790", "-10");
    run({"EFB-NEGATIVE"});
    EXPECT_EQ(results("EFB-NEGATIVE"), QStringList{"*|*|*|W|P"});
    EXPECT_TRUE(report().contains("EFB-NEGATIVE - (W) - This section displays any fund by "
                                  "resource with a negative ending balance.\tPASSED"));

    // Explained rows keep the explanation under the line and the status "E"
    // (the key of an explanation here is fund and resource "*").
    clear();
    gl("14", "0000", "9790", "-11");
    // The explanation is keyed on fund 14. Setting Parm2 to '0000' makes it match resource 0000
    // too, which gives status E and puts the text after the fund total.
    addExplanation(fiscalYear, app.CurrentPeriod, colCode, "EFB-NEGATIVE", "14", "Deficit plan");
    database->execute(database->sql(
        QStringLiteral("update WEXO.EXPLANATION set Parm2 = '0000' where TRCID = 'EFB-NEGATIVE'")));
    run({"EFB-NEGATIVE"});
    EXPECT_EQ(results("EFB-NEGATIVE"), QStringList{"14|0000|*|W|E"});
    EXPECT_TRUE(
        report().contains("14\t0000\t          -11.00\r\nTotal FUND 14\t          -11.00\r\n"
                          "\r\nExplanation:Deficit plan\r\n"))
        << report().toStdString();
}

// ---- Long-term liabilities of account group 97 ------------------------------

TEST_P(EndingFundBalanceChecksTest, LongTermLiabilitiesPositiveByObject)
{
    period("BD1");
    // Balances are summed by object over resources. Object 9661 nets -9.99, within the tolerance,
    // so it is not listed; 9663 at -10.01 and 9669 at -20 are.
    gl("97", "0000", "9661", "-10");
    gl("97", "0001", "9661", "0.01"); // -9.99 over both resources
    gl("97", "0000", "9663", "-10.01");
    gl("97", "0000", "9669", "-20");
    gl("97", "0000", "9670", "-500"); // not a long-term liability
    gl("01", "0000", "9664", "-500"); // not the account group
    run({"GLTDAG-POSITIVE"});
    // Results are keyed by fund 97 and the object instead of the resource.
    EXPECT_EQ(results("GLTDAG-POSITIVE"), QStringList({"97|9663|*|F|F", "97|9669|*|F|F"}));
    EXPECT_EQ(values("GLTDAG-POSITIVE").value(0), QStringLiteral("97|9663|FUND|OBJECT|-10.01||0"));
    EXPECT_TRUE(report().contains(
        "GLTDAG-POSITIVE - (F) - The following Long Term liabilities have a negative "
        "balance.\tEXCEPTION\r\n\r\nOBJECT\t    AMOUNT____\r\n9663\t          -10.01\r\n"
        "9669\t          -20.00\r\n"))
        << report().toStdString();
}

// ---- The family together -----------------------------------------------------

TEST_P(EndingFundBalanceChecksTest, BalancedLedgerPassesEveryCheck)
{
    period("A");
    // Every rule holds here: components of 1000 equal 1500 of assets minus 500 of liabilities, no
    // balance is negative, and long-term liability 9661 is positive.
    gl("01", "0000", "9790", "1000");
    gl("01", "0000", "9110", "1500");
    gl("01", "0000", "9500", "500");
    gl("97", "0000", "9661", "300");
    gl("97", "0000", "9980", "300");
    const QStringList checks{"CEFB=FD-EQUITY", "UNDESIGNATED-POS", "EFB-NEGATIVE",
                             "GLTDAG-POSITIVE"};
    run(checks);
    for (const QString& TRCID : checks) {
        SCOPED_TRACE(TRCID.toStdString());
        // Every check logs exactly one row, and that row is a pass.
        EXPECT_EQ(results(TRCID).size(), 1);
        EXPECT_TRUE(results(TRCID).value(0).endsWith("|P"));
    }
    EXPECT_FALSE(report().contains("EXCEPTION"));
}

// The report of all four checks with exceptions, in the order of the
// catalogue.
TEST_P(EndingFundBalanceChecksTest, ReportMatchesItsGoldenText)
{
    period("BD1");
    // The third decimal exercises rounding in the printed amounts. The fund 14 rows give
    // designations with a negative undesignated balance and a negative EFB, and the 97 row a
    // negative long-term liability.
    gl("01", "0000", "9790", "1234567.891");
    gl("01", "0000", "9110", "2000");
    gl("14", "0000", "9750", "300");
    gl("14", "0000", "9790", "-450");
    gl("14", "0000", "9500", "-150");
    gl("97", "0000", "9662", "-75");
    run({"CEFB=FD-EQUITY", "UNDESIGNATED-POS", "EFB-NEGATIVE", "GLTDAG-POSITIVE"});
    QString text = report();
    // The run timestamp is masked so the golden text stays the same from run to run.
    text.replace(engine->state().RunTimestamp, QStringLiteral("<run time>"));
    ExpectGoldenText(QStringLiteral("ending-fund-balance-report.txt"), text);
}

TEST_P(EndingFundBalanceChecksTest, QueryThatFailsEndsEachCheckAndTheRunGoesOn)
{
    period("BD1");
    gl("01", "0000", "9790", "-500");
    // The ledger loses the column every check selects its objects by.
    database->execute(database->sql(
        QStringLiteral("alter table WEXO.USERGL rename column objectCODE to obCODE")));
    const QStringList checks{"CEFB=FD-EQUITY", "UNDESIGNATED-POS", "EFB-NEGATIVE",
                             "GLTDAG-POSITIVE"};
    // Each procedure is expected to raise two messages. The first is a database error from
    // GetRecordsetA carrying an error number; the second is titled with the procedure and carries
    // Error #3704 with OK/Cancel buttons.
    for (const char* procedure :
         {"TRC4A_Equal_EndingFundBalance_FundEquity", "TRC4B_Designated_Undesignated_Amount",
          "TRC4C_Funds_With_Negative_Ending_Balance",
          "TRC4D_Fund97_LongTermLiabilities_Positive"}) {
        (*dialogs)->expectMessage(QStringLiteral("Database Error in GetRecordsetA"),
                                  ui::TextMatch::contains(QStringLiteral("Error #")));
        (*dialogs)
            ->expectMessage(QString::fromLatin1(procedure),
                            ui::TextMatch::contains(QStringLiteral("Error #3704")))
            .buttons(ui::Buttons::OkCancel);
    }
    // run still asserts completion, so the run goes on past each failed check.
    run(checks);
    // No check logs a row, and the report has neither a PASSED nor an EXCEPTION line.
    for (const QString& TRCID : checks)
        EXPECT_TRUE(results(TRCID).isEmpty()) << TRCID.toStdString();
    EXPECT_FALSE(report().contains("PASSED"));
    EXPECT_FALSE(report().contains("EXCEPTION"));
}

TEST_P(EndingFundBalanceChecksTest, SampleCatalogueRunsThemInTheLedgerPhase)
{
    // The sample catalogue holds three for the 21 data sets of the seven
    // periods of each of the three LEA types, and CEFB=FD-EQUITY for their
    // five actuals data sets.
    const schema::TestDatabase sample(GetParam());
    EXPECT_EQ(sample
                  .value(sample.sql(QStringLiteral(
                      "select count(*) from WEXO.TRC where TRCID in ('CEFB=FD-EQUITY', "
                      "'UNDESIGNATED-POS', 'EFB-NEGATIVE', 'GLTDAG-POSITIVE') and PHASE = '2'")))
                  .toInt(),
              204);
    // Fund 12's component of -20 equals its assets of -20 with no liabilities, so CEFB=FD-EQUITY
    // passes. The -20 balance is beyond tolerance, so EFB-NEGATIVE gives a warning.
    period("BD1");
    gl("12", "0000", "9790", "-20");
    gl("12", "0000", "9110", "-20");
    engine = std::make_unique<ReviewEngine>(app, *db, *utils);
    run({"CEFB=FD-EQUITY", "EFB-NEGATIVE"});
    // section(0, 4) keeps the keys, severity and status of the first row.
    EXPECT_EQ(results("CEFB=FD-EQUITY").value(0).section(u'|', 0, 4), "*|*|*|F|P");
    EXPECT_EQ(results("EFB-NEGATIVE").value(0).section(u'|', 0, 4), "12|0000|*|W|W");
    // The ledger checks heading comes before the check's text.
    EXPECT_LT(report().indexOf("GENERAL LEDGER CHECKS"), report().indexOf("EFB-NEGATIVE"));
}

} // namespace wexo::review::test
