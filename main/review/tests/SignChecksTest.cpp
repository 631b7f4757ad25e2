// The sign checks of the GL phase on small ledgers of LEA 12345, run through
// the engine's dispatcher with the program's own check procedures.
#include "ReviewFixture.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QTextBlock>

namespace wexo::review::test {

namespace {

// The four checks run() uses by default, in this order; LotterySeverityByPeriod and
// CleanLedgerPassesEachCheckOnce run all four together in one run.
const QStringList SignChecks{"OBJ-POSITIVE", "REV-POSITIVE", "EXP-POSITIVE", "LOTTERY-CONTRIB"};

} // namespace

// The suite runs once per database engine (see INSTANTIATE_TEST_SUITE_P below). Each test books
// ledger rows with gl(), runs checks with run(), then reads the stored results and the report of
// the engine that run() keeps.
class SignChecksTest : public ReviewTest
{
public:
    // A ledger row of the data set the next run reviews: the budget column
    // of the current period, or the original budget of an interim period.
    void gl(const QString& account, const QString& value)
    {
        // A throwaway engine is built only to learn the fiscal year and column code the next run
        // will use, and SetColumnContext has to come before state() is read. app.CurrentPeriod is
        // read at call time, so a test that changes the period must do so before booking rows, as
        // LotterySeverityByPeriod does.
        ReviewEngine context(app, *db, *utils);
        context.SetColumnContext();
        addLedger(context.state().TRCFiscalYear, app.CurrentPeriod, context.state().TRCColCode,
                  account, value);
    }

    // Runs the GL phase of the given checks, in that order.
    void run(const QStringList& TRCIDs = SignChecks)
    {
        // Each run replaces the previous engine, so report() and engine->state() always describe
        // the last run only.
        engine = std::make_unique<ReviewEngine>(app, *db, *utils);
        engine->options().phase = PhaseOption::GeneralLedger;
        engine->SetColumnContext();
        // Sequence numbers start at 1 and follow the order of TRCIDs, so the list's order is the
        // order of the catalogue rows.
        int sequence = 0;
        for (const QString& TRCID : TRCIDs)
            addCatalogue(TRCID, 2, ++sequence, app.CurrentPeriod, engine->state().TRCColCode);
        // ASSERT_EQ in a void helper only returns from run(); the calling test goes on and its own
        // expectations then fail.
        ASSERT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    }

    void clear()
    {
        // TRC must be emptied as well as the results, because every run() adds catalogue rows
        // again; without this a looped case would carry the previous case's ledger rows, results
        // and catalogue into its run.
        for (const char* table : {"USERGL", "TRCLOG", "TRC", "EXPLANATION"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    }

    // The stored figures of a check's results as "Parm1|Parm2|descriptions|Value1|Value2".
    QStringList figures(const QString& TRCID) const
    {
        // Ordering by Parm1 and Parm2 makes the comparison independent of the order rows were
        // logged. In every expectation here Parm3Description and Value2 are empty, which is why
        // the strings have "||" and end in "|".
        return rows(QStringLiteral("select Parm1, Parm2, Parm1Description, Parm2Description, "
                                   "Parm3Description, Value1, Value2 from WEXO.TRCLOG where "
                                   "TRCID = '%1' order by Parm1, Parm2")
                        .arg(TRCID));
    }

    // Plain text of the last run's report, with its "\r\n" line ends and tabs kept, so
    // expectations match on them.
    QString report() const { return engine->report().plainText(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, SignChecksTest, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

TEST_P(SignChecksTest, TotalsAtTheirThresholds)
{
    struct Case
    {
        const char* TRCID;
        QString account;
        const char* amount;
        const char* result;
    };
    const QString objectAccount = Account("14", "0000", "0000", "0000", "8090");
    const QString revenueAccount = Account("14", "1100", "0000", "0000", "8590");
    const QString expenseAccount = Account("14", "0000", "1110", "1000", "1100");
    // Each pair brackets a threshold. An object total of -1000 is listed and -999.99 passes;
    // revenue and expenditure totals list from -10 and pass at -9.99. Revenue objects 8980 and
    // 8999 are left out while 8979 is not, and expenditure object 8011 is left out while 7999 is
    // not. A failing revenue row is keyed by its resource, here 1100; a failing expenditure row is
    // keyed by its function, here 1000.
    const Case cases[] = {
        {"OBJ-POSITIVE", objectAccount, "-1000", "14|8090|*|W|W"},
        {"OBJ-POSITIVE", objectAccount, "-999.99", "*|*|*|W|P"},
        {"OBJ-POSITIVE", objectAccount, "-5000", "14|8090|*|W|W"},
        {"REV-POSITIVE", revenueAccount, "-10", "14|1100|*|W|W"},
        {"REV-POSITIVE", revenueAccount, "-9.99", "*|*|*|W|P"},
        {"REV-POSITIVE", Account("14", "1100", "0000", "0000", "8980"), "-500", "*|*|*|W|P"},
        {"REV-POSITIVE", Account("14", "1100", "0000", "0000", "8999"), "-500", "*|*|*|W|P"},
        {"REV-POSITIVE", Account("14", "1100", "0000", "0000", "8979"), "-500", "14|1100|*|W|W"},
        {"EXP-POSITIVE", expenseAccount, "-10", "14|1000|*|W|W"},
        {"EXP-POSITIVE", expenseAccount, "-9.99", "*|*|*|W|P"},
        {"EXP-POSITIVE", Account("14", "0000", "0000", "1000", "8011"), "-500", "*|*|*|W|P"},
        {"EXP-POSITIVE", Account("14", "0000", "0000", "1000", "7999"), "-500", "14|1000|*|W|W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.TRCID) + " " + c.account.toStdString() + " " + c.amount);
        // Empties every table the case touches, so that only this case's rows and results are
        // present.
        clear();
        // A positive row of another fund, so that the data set has data.
        gl(Account("13", "0000", "0000", "1000", "1100"), "1");
        gl(c.account, c.amount);
        // Only the case's own check runs, so results() of the other checks stay empty.
        run({c.TRCID});
        EXPECT_EQ(results(c.TRCID), QStringList{c.result});
    }
}

TEST_P(SignChecksTest, ObjectTotalsLeaveOutFifteenObjects)
{
    // Each of these objects at -5000 is far past the -1000 threshold, yet none appears in the
    // results: only 8090 is listed.
    for (const char* object : {"8089", "8091", "8097", "5750", "7350", "8019", "9793", "9795",
                               "8319", "8662", "9111", "9425", "9435", "9445", "7380"})
        gl(Account("14", "0000", "0000", "0000", object), "-5000");
    gl(Account("14", "0000", "0000", "0000", "8090"), "-5000");
    // Below the object range.
    gl(Account("14", "0000", "0000", "0000", "0999"), "-5000");
    run({"OBJ-POSITIVE"});
    EXPECT_EQ(results("OBJ-POSITIVE"), QStringList{"14|8090|*|W|W"});
    // Value1 is the single object's total, -5000, not a sum over the other listed objects.
    EXPECT_EQ(figures("OBJ-POSITIVE"), QStringList{"14|8090|FUND|OBJECT||-5000|"});
}

TEST_P(SignChecksTest, GeneralFundIsPooledBeforeTheSignTest)
{
    // Objects: 100.00 in fund 01 and -1,100.00 in fund 03 make -1,000.00.
    gl(Account("01", "0000", "0000", "1000", "1100"), "100");
    gl(Account("03", "0000", "0000", "1000", "1100"), "-1100");
    // Revenue: fund 06's -20.00 is offset by fund 01's 15.00 (-5.00 passes);
    // fund 03 alone would be listed.
    gl(Account("06", "0000", "0000", "0000", "8590"), "-20");
    gl(Account("01", "0000", "0000", "0000", "8590"), "15");
    gl(Account("03", "1100", "0000", "0000", "8590"), "-10");
    // Expenditure group 7200-7600 over funds 03 and 06: -15.00.
    gl(Account("03", "0000", "0000", "7300", "2100"), "-20");
    gl(Account("06", "0000", "0000", "7600", "2100"), "5");
    run();
    // 100 in fund 01 plus -1100 in fund 03 gives -1000 under fund 01, object 1100, exactly at the
    // threshold.
    EXPECT_EQ(results("OBJ-POSITIVE"), QStringList{"01|1100|*|W|W"});
    EXPECT_EQ(figures("OBJ-POSITIVE"), QStringList{"01|1100|FUND|OBJECT||-1000|"});
    EXPECT_EQ(results("REV-POSITIVE"), QStringList{"01|1100|*|W|W"});
    // Revenue is keyed by resource. Resource 0000 nets -20 + 15 = -5 and passes, while resource
    // 1100 holds only fund 03's -10, which reaches the threshold and is listed under fund 01.
    EXPECT_EQ(figures("REV-POSITIVE"), QStringList{"01|1100|FUND|RESOURCe||-10|"});
    // Function 1000 sums to -1,000.00 over funds 01 and 03 as well.
    EXPECT_EQ(results("EXP-POSITIVE"), QStringList({"01|1000|*|W|W", "01|7200-7600|*|W|W"}));
    EXPECT_EQ(figures("EXP-POSITIVE"),
              QStringList({"01|1000|FUND|FUNCTION||-1000|", "01|7200-7600|FUND|FUNCTION||-15|"}));
    // Amounts are printed with thousands separators, right-aligned in 16 characters (7 spaces +
    // "-1,000.00"). No line begins with fund 03 or 06, because their rows were pooled into 01.
    EXPECT_TRUE(report().contains("01\t1100\t       -1,000.00\r\n"));
    EXPECT_FALSE(report().contains(QStringLiteral("\r\n03\t")));
    EXPECT_FALSE(report().contains(QStringLiteral("\r\n06\t")));
}

TEST_P(SignChecksTest, ExpenditureFunctions7200To7600AreOneGroup)
{
    // Functions 7210 and 7500 fall into the 7200-7600 group: -6 + -5 = -11. Function 7100, at -11,
    // is outside the group and is listed on its own.
    gl(Account("14", "0000", "0000", "7210", "2100"), "-6");
    gl(Account("14", "0000", "0000", "7500", "2100"), "-5");
    gl(Account("14", "0000", "0000", "7100", "2100"), "-11");
    // A group of another fund that nets to 0.
    gl(Account("15", "0000", "0000", "7200", "2100"), "-20");
    gl(Account("15", "0000", "0000", "7600", "2100"), "20");
    run({"EXP-POSITIVE"});
    EXPECT_EQ(results("EXP-POSITIVE"), QStringList({"14|7100|*|W|W", "14|7200-7600|*|W|W"}));
    EXPECT_EQ(figures("EXP-POSITIVE"),
              QStringList({"14|7100|FUND|FUNCTION||-11|", "14|7200-7600|FUND|FUNCTION||-11|"}));
    EXPECT_TRUE(report().contains("FUND\tFUNCTION\t       VALUE____\r\n"
                                  "14\t7100\t          -11.00\r\n"
                                  "14\t7200-7600\t          -11.00\r\n"))
        << report().toStdString();
}

TEST_P(SignChecksTest, LotteryContributionsLineByLine)
{
    // Lines are tested one by one, not summed. Only 1100/8980 at +200 and 6300/8990 at -200 are
    // listed; the rest are left out: 1100/8981 at -200, a zero amount, resource 0000, and objects
    // 8979 and 9000.
    gl(Account("01", "6300", "1110", "1000", "8990"), "-200");
    gl(Account("01", "1100", "0000", "0000", "8980"), "200");
    gl(Account("01", "1100", "0000", "0000", "8981"), "-200");
    gl(Account("01", "6300", "0000", "0000", "8999"), "0");
    gl(Account("01", "0000", "0000", "0000", "8980"), "500");
    gl(Account("01", "6300", "0000", "0000", "8979"), "500");
    gl(Account("01", "1100", "0000", "0000", "9000"), "500");
    run({"LOTTERY-CONTRIB"});
    EXPECT_EQ(results("LOTTERY-CONTRIB"), QStringList({"1100|8980|*|F|F", "6300|8990|*|F|F"}));
    // Unlike the sign checks, lottery figures are stored as padded, two-decimal text.
    EXPECT_EQ(figures("LOTTERY-CONTRIB"),
              QStringList({"1100|8980|RESOURCE|OBJECT||          200.00|",
                           "6300|8990|RESOURCE|OBJECT||         -200.00|"}));
    // In account order.
    EXPECT_TRUE(report().contains("         ACCOUNT\r\n"
                                  "FD - RS -PY- GO - FN - OB \t     AMOUNT_____\r\n"
                                  "01-1100-0-0000-0000-8980\t          200.00\r\n"
                                  "01-6300-0-1110-1000-8990\t         -200.00\r\n"))
        << report().toStdString();
}

TEST_P(SignChecksTest, LotterySeverityByPeriod)
{
    struct Case
    {
        const char* period;
        const char* severity;
    };
    // Interim periods I1 to I3 grade the lottery check as a warning; the other periods listed
    // grade it as fatal. The severity letter appears in both severity fields of the result.
    const Case cases[] = {{"I1", "W"},  {"I2", "W"},  {"I3", "W"}, {"BS1", "F"},
                          {"BD1", "F"}, {"BD2", "F"}, {"A", "F"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        clear();
        // Set before gl(), which reads the period when it books the row.
        app.CurrentPeriod = QString::fromLatin1(c.period);
        gl(Account("01", "6300", "0000", "0000", "8980"), "-200");
        run(SignChecks);
        const QString severity = QString::fromLatin1(c.severity);
        EXPECT_EQ(results("LOTTERY-CONTRIB"),
                  QStringList{"6300|8980|*|" + severity + "|" + severity});
        EXPECT_TRUE(report().contains("LOTTERY-CONTRIB - (" + severity + ") - Contributions"));
        // The others warn in every period.
        for (const char* TRCID : {"OBJ-POSITIVE", "REV-POSITIVE", "EXP-POSITIVE"})
            EXPECT_EQ(results(TRCID), QStringList{"*|*|*|W|P"}) << TRCID;
    }
}

TEST_P(SignChecksTest, LotteryLinesOfOneResourceAndObjectShareTheirResult)
{
    app.CurrentPeriod = QStringLiteral("I2");
    gl(Account("01", "6300", "0000", "0000", "8980"), "-100");
    gl(Account("01", "6300", "1110", "0000", "8980"), "-300");
    // The explanation is keyed like both lines (resource 6300, object 8980, '*'). It must match
    // the run's year, period and column for the report to show it under the first line.
    database->execute(database->sql(
        QStringLiteral("insert into WEXO.EXPLANATION (leaid, fiscalyear, period, ColCode, TRCID, "
                       "Parm1, Parm2, Parm3, Explanation) values ('12345', 2003, 'I2', 'IO', "
                       "'LOTTERY-CONTRIB', '6300', '8980', '*', 'Moved back in July.')")));
    run({"LOTTERY-CONTRIB"});
    // Both lines show; the second is not looked up again and its result
    // replaces the first's.
    EXPECT_TRUE(report().contains("01-6300-0-0000-0000-8980\t         -100.00\r\n"
                                  "Explanation:Moved back in July.\r\n\r\n"
                                  "01-6300-0-1110-0000-8980\t         -300.00\t\r\n"))
        << report().toStdString();
    // The one result holds status E, and its figures hold the second line's -300.
    EXPECT_EQ(results("LOTTERY-CONTRIB"), QStringList{"6300|8980|*|W|E"});
    EXPECT_EQ(figures("LOTTERY-CONTRIB"),
              QStringList{"6300|8980|RESOURCE|OBJECT||         -300.00|"});
}

TEST_P(SignChecksTest, CleanLedgerPassesEachCheckOnce)
{
    gl(Account("01", "0000", "0000", "1000", "1100"), "500");
    gl(Account("14", "1100", "0000", "0000", "8590"), "500");
    gl(Account("01", "1100", "0000", "0000", "8980"), "-200");
    run();
    for (const QString& TRCID : SignChecks) {
        // When clean, the lottery check passes with severity F and the others with W, one passing
        // row each.
        const QString severity = TRCID == QLatin1String("LOTTERY-CONTRIB") ? "F" : "W";
        EXPECT_EQ(results(TRCID), QStringList{"*|*|*|" + severity + "|P"}) << TRCID.toStdString();
    }
    const QString text = report();
    EXPECT_FALSE(text.contains(QStringLiteral("EXCEPTION")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "OBJ-POSITIVE - (W) - All amounts should be positive by object, by fund. \tPASSED\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "LOTTERY-CONTRIB - (F) - There should be no contributions (objects 8980-8999) to  the "
        "State Lottery (resources 1100 and 6300) or from the Lottery: Instructional Materials "
        "(Resource 6300). \tPASSED\r\n")));
}

// The report of all four checks with exceptions, and the tab stops their
// detail blocks are laid out with.
TEST_P(SignChecksTest, ReportMatchesItsGoldenText)
{
    // Seven integer digits and a third decimal give the golden text's amount formatting something
    // to show.
    gl(Account("14", "0000", "0000", "0000", "8090"), "-1234567.891");
    gl(Account("14", "0000", "0000", "0000", "9110"), "-2000");
    gl(Account("01", "9010", "0000", "0000", "8590"), "-25");
    gl(Account("01", "0000", "0000", "5000", "5800"), "-40");
    gl(Account("14", "0000", "0000", "7300", "5800"), "-12");
    gl(Account("01", "1100", "0000", "0000", "8980"), "1500");
    run();
    QString text = report();
    // The time stamp differs on every run, so it is replaced before comparing with the stored
    // text.
    text.replace(engine->state().RunTimestamp, QStringLiteral("<run time>"));
    ExpectGoldenText(QStringLiteral("sign-checks-report.txt"), text);

    // 1440 and 3000 twips: 12 and 25 characters.
    const QList<qreal> stops{12, 25};
    // Counting guards the loop: had no block matched, every tab-stop expectation would pass
    // without being checked.
    int detailLines = 0;
    for (QTextBlock block = engine->report().document().begin(); block.isValid();
         block = block.next()) {
        // Only fund 14 detail lines and the lottery account line are checked; other blocks are
        // headers and messages.
        if (!block.text().startsWith(QStringLiteral("14\t")) &&
            !block.text().startsWith(QStringLiteral("01-1100")))
            continue;
        ++detailLines;
        EXPECT_EQ(TabStopCharacters(engine->report(), block), stops) << block.text().toStdString();
    }
    EXPECT_EQ(detailLines, 5);
}

TEST_P(SignChecksTest, FailingStatementEndsItsCheckAndTheRunGoesOn)
{
    gl(Account("14", "0000", "0000", "0000", "8090"), "-5000");
    // Renaming the resource column makes the statements that read it fail.
    database->execute(database->sql(
        QStringLiteral("alter table WEXO.USERGL rename column resourceCODE to rscode")));
    (*dialogs)
        ->expectMessage("Database Error in GetRecordsetA", ui::TextMatch::any())
        .icon(ui::Icon::Critical);
    (*dialogs)
        ->expectMessage("TRC_REV_POSITIVE", ui::TextMatch::contains("Error #3704"))
        .buttons(ui::Buttons::OkCancel);
    (*dialogs)
        ->expectMessage("Database Error in GetRecordset", ui::TextMatch::any())
        .icon(ui::Icon::Critical);
    (*dialogs)
        ->expectMessage("TRC_LOTTERY_CONTRIB", ui::TextMatch::contains("Error #3704"))
        .buttons(ui::Buttons::OkCancel);
    // The dialog expectations are queued in the order the failures must occur. REV-POSITIVE and
    // LOTTERY-CONTRIB each show a database error, then an OK/Cancel box with error 3704, and log
    // nothing. OBJ-POSITIVE and EXP-POSITIVE still run and log, which logRows shows with period
    // BD1 and column BB.
    run({"REV-POSITIVE", "OBJ-POSITIVE", "LOTTERY-CONTRIB", "EXP-POSITIVE"});
    EXPECT_EQ(logRows(), QStringList({"EXP-POSITIVE|*|*|*|W|P|2003|BD1|BB",
                                      "OBJ-POSITIVE|14|8090|*|W|W|2003|BD1|BB"}));
}

} // namespace wexo::review::test
