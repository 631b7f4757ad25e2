// The ledger checks that interfund transfer objects net to zero over all
// funds, on a small ledger of LEA 12345 run through the engine's dispatcher.
#include "ReviewFixture.h"
#include "platform/db/Recordset.h"

namespace wexo::review::test {

namespace {

// The four checks with their object, in catalogue order.
struct TransferCheck
{
    // Identifier under which the check is catalogued and logged; results() selects TRCLOG rows by
    // it.
    const char* TRCID;
    // Object code the check sums. gl() puts it as the last four characters of the account, and a
    // failing listing names it in its column heading, e.g. "OBJECT 5750".
    const char* object;
};

// runAll catalogues these checks in this order with sequences 1 to 4.
// DataSetWithoutTheObjectPasses expects their PASSED lines in the same order.
const TransferCheck TransferChecks[] = {
    {"INTERFD-DIR-COST", "5750"},
    {"RL-TRANSFER", "8091"},
    {"INTERFD-INDIRECT", "7350"},
    {"INTERFD-DIR-SUPP", "7380"},
};

// Plain concatenation: 2-character fund, 4-character resource, nine zeros, 4-character object, 19
// characters in all. For example ("01", "0000", "5750") gives "0100000000000005750". Nothing pads,
// so a shorter argument shifts the object.
QString Account(const QString& fund, const QString& resource, const QString& object)
{
    return fund + resource + QStringLiteral("000000000") + object;
}

// Expected heading of a failing check as the report prints it: TRCID, the fixed fatal marker
// "(F)", the message, a tab, EXCEPTION and a blank line. It fits only checks of severity F.
QString Exception(const QString& TRCID, const QString& message)
{
    return TRCID + QStringLiteral(" - (F) - ") + message + QStringLiteral("\tEXCEPTION\r\n\r\n");
}

} // namespace

// Tests add ledger rows with gl, run checks with run or runAll, then read TRCLOG through results
// and the report through report. Both readers use the engine that the latest run created.
class InterfundTransferChecksTest : public ReviewTest
{
public:
    // A ledger row of the budget column of BD1 (or another column).
    void gl(const QString& fund, const QString& object, const QString& value,
            const QString& colCode = QStringLiteral("BB"),
            const QString& resource = QStringLiteral("0000"))
    {
        // Every row goes to fiscal year 2003, period BD1. Only column BB is catalogued by run, so
        // a row under another colCode lies in a data set the checks do not read.
        addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), colCode,
                  Account(fund, resource, object), value);
    }

    // Runs the GL phase of the given checks, in that order, with the
    // program's own check procedures.
    void run(const QStringList& TRCIDs)
    {
        // Replacing the engine on each call means report() shows only this run. The old engine,
        // and its report, is dropped.
        engine = std::make_unique<ReviewEngine>(app, *db, *utils);
        engine->options().phase = PhaseOption::GeneralLedger;
        // Sequences start at 1 and follow the list's order, which is the order the checks run in.
        int sequence = 0;
        for (const QString& TRCID : TRCIDs)
            addCatalogue(TRCID, 2, ++sequence, QStringLiteral("BD1"), QStringLiteral("BB"));
        // ASSERT_EQ inside a helper returns only from run. The calling test goes on and must rely
        // on its own expectations.
        ASSERT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    }

    void runAll()
    {
        QStringList TRCIDs;
        for (const TransferCheck& check : TransferChecks)
            TRCIDs << QString::fromLatin1(check.TRCID);
        run(TRCIDs);
    }

    // Empties the ledger, the result log and TRC. Cases that share one test then start without the
    // last case's rows or results.
    void clear()
    {
        for (const char* table : {"USERGL", "TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    }

    // The results of a check as "Parm1|Parm2|Parm3|original|current|Value1".
    QStringList results(const QString& TRCID) const
    {
        // One string per logged row, ordered by Parm1. An empty Value1 leaves a trailing "|", as
        // in "*|*|*|F|P|". The TRCID is spliced into the SQL inside quotes.
        return rows(QStringLiteral("select Parm1, Parm2, Parm3, OriginalSeverity, "
                                   "CurrentSeverity, Value1 from WEXO.TRCLOG where TRCID = '%1' "
                                   "order by Parm1")
                        .arg(TRCID));
    }

    QString report() const { return engine->report().plainText(); }
};

// Every test runs once per database engine from allEngines, and EngineName labels each instance.
INSTANTIATE_TEST_SUITE_P(Engines, InterfundTransferChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// The tolerance is 10.00 on either side of zero. A net of exactly +10.00 or -10.00 passes, and
// 10.01 either way fails.
TEST_P(InterfundTransferChecksTest, NetWithinTenPassesWithoutListing)
{
    struct Case
    {
        const char* name;
        // The second fund's amount against 1,000,000.00 in fund 01.
        const char* offset;
        bool passes;
    };
    // Each offset traced against 1,000,000 in fund 01: -999990 nets +10.00 and passes; -999989.99
    // nets +10.01 and fails; -1000010.01 nets -10.01 and fails.
    const Case cases[] = {
        {"balanced", "-1000000", true},        {"exactly +10.00", "-999990", true},
        {"exactly -10.00", "-1000010", true},  {"10.01 over", "-999989.99", false},
        {"10.01 under", "-1000010.01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        for (const TransferCheck& check : TransferChecks) {
            // Fund 01 and fund 13 both carry every object. The loop therefore feeds all four
            // checks the same net.
            gl("01", check.object, "1000000");
            gl("13", check.object, c.offset);
            // Another data set's row never counts.
            gl("13", check.object, "500", "BE");
        }
        // Runs all four checks on the same ledger.
        runAll();
        for (const TransferCheck& check : TransferChecks) {
            SCOPED_TRACE(check.TRCID);
            const QStringList logged = results(check.TRCID);
            // A check logs exactly one row whether it passes or fails.
            ASSERT_EQ(logged.size(), 1);
            // The original severity is always F, and the current one is P on a pass and F on a
            // failure. Value1 is not compared here.
            EXPECT_TRUE(logged[0].startsWith(c.passes ? "*|*|*|F|P|" : "*|*|*|F|F|"))
                << logged[0].toStdString();
            // A pass reads no listing: no heading of the object's column.
            EXPECT_EQ(report().contains(QStringLiteral("OBJECT ") + check.object), !c.passes);
        }
    }
}

TEST_P(InterfundTransferChecksTest, DataSetWithoutTheObjectPasses)
{
    // Object 8011 is none of the four. The data set is not empty, but no check finds a row of its
    // object.
    gl("01", "8011", "100");
    runAll();
    for (const TransferCheck& check : TransferChecks)
        EXPECT_EQ(results(check.TRCID), QStringList{"*|*|*|F|P|"}) << check.TRCID;
    // The contiguous text also proves that the PASSED lines follow catalogue order, each with its
    // own wording.
    EXPECT_TRUE(report().contains(
        "INTERFD-DIR-COST - (F) - Transfers of Direct Costs - Interfund (5750) must net to -0- "
        "for all funds.\tPASSED\r\n\r\n"
        "RL-TRANSFER - (F) - Revenue Limit Transfers (8091) must net to -0-.\tPASSED\r\n\r\n"
        "INTERFD-INDIRECT - (F) - Transfers of Indirect Costs - Interfund (7350) must net to "
        "-0- for all funds.\tPASSED\r\n\r\n"
        "INTERFD-DIR-SUPP - (F) - Transfers of Direct Support Costs - Interfund (7380) must net "
        "to -0- for all funds.\tPASSED\r\n\r\n"))
        << report().toStdString();
}

TEST_P(InterfundTransferChecksTest, OneBlockListsEveryFundAndTheNet)
{
    // The same rows go under both objects, so one expected listing serves both checks.
    for (const char* object : {"5750", "8091"}) {
        gl("13", object, "500");
        // Net traced: 500 - 489.99 - 25 + 100 - 100 + 25 = 10.01, one cent past the tolerance.
        gl("01", object, "-489.99");
        // Funds 03 and 06 stand under their own codes; a fund that nets to
        // zero is still listed.
        gl("06", object, "-25");
        gl("12", object, "100");
        // Resource 0001 of fund 12 is summed into fund 12's line: 100 - 100 lists as 0.00.
        gl("12", object, "-100", "BB", "0001");
        gl("03", object, "25");
    }
    runAll();
    // Funds are listed in ascending order, not insertion order, and amounts are right-aligned in
    // 16 characters. This form's net label is "Net: " and the block ends with one blank line.
    const QString funds = QStringLiteral("01\t         -489.99\r\n"
                                         "03\t           25.00\r\n"
                                         "06\t          -25.00\r\n"
                                         "12\t            0.00\r\n"
                                         "13\t          500.00\r\n"
                                         "Net: \t           10.01\r\n\r\n");
    const QString text = report();
    EXPECT_TRUE(text.contains(Exception("INTERFD-DIR-COST",
                                        "Transfers of Direct Costs - Interfund (5750) do not net "
                                        "to -0- for all funds.") +
                              "FUND\t   OBJECT 5750__\r\n" + funds))
        << text.toStdString();
    // This heading is spaced and underlined differently from the 5750 one ("  OBJECT 8091___").
    EXPECT_TRUE(text.contains(
        Exception("RL-TRANSFER", "Revenue Limit Transfers (8091) do not net to -0-.") +
        "FUND\t  OBJECT 8091___\r\n" + funds))
        << text.toStdString();
    // Value1 carries the net, 10.01.
    for (const char* TRCID : {"INTERFD-DIR-COST", "RL-TRANSFER"})
        EXPECT_EQ(results(TRCID), QStringList{"*|*|*|F|F|10.01"}) << TRCID;
}

// For 7350 and 7380, funds 01, 03 and 06 are listed as fund 01: 100 + 50 + 25 = 175.00. With 09 at
// -100 and 13 at -64.99, the net is 10.01.
TEST_P(InterfundTransferChecksTest, PerFundPoolsTheGeneralFund)
{
    for (const char* object : {"7350", "7380"}) {
        gl("01", object, "100");
        gl("03", object, "50");
        gl("06", object, "25");
        gl("13", object, "-64.99");
        gl("09", object, "-100");
    }
    runAll();
    // These checks print "Net :" and end with two blank lines, unlike the 5750/8091 form.
    const QString funds = QStringLiteral("01\t          175.00\r\n"
                                         "09\t         -100.00\r\n"
                                         "13\t          -64.99\r\n"
                                         "Net :\t           10.01\r\n\r\n\r\n");
    const QString text = report();
    EXPECT_TRUE(text.contains(Exception("INTERFD-INDIRECT",
                                        "Transfers of Indirect Costs - Interfund (7350) do not "
                                        "net to -0- for all funds.") +
                              "FUND\t   OBJECT 7350__\r\n" + funds))
        << text.toStdString();
    EXPECT_TRUE(text.contains(Exception("INTERFD-DIR-SUPP",
                                        "Transfers of Direct Support Costs - Interfund (7380) do "
                                        "not net to -0- for all funds.") +
                              "FUND\t   OBJECT 7380__\r\n" + funds))
        << text.toStdString();
    // Every exception has the same key: one result row each.
    for (const char* TRCID : {"INTERFD-INDIRECT", "INTERFD-DIR-SUPP"})
        EXPECT_EQ(results(TRCID), QStringList{"*|*|*|F|F|10.01"}) << TRCID;
}

// The pooled fund 01 line appears even when funds 01, 03 and 06 have no rows. It shows (NO VALUE),
// not 0.00.
TEST_P(InterfundTransferChecksTest, PooledGeneralFundWithoutRowsShowsNoValue)
{
    // Fund 13's 20 alone nets 20, past the tolerance, so a listing is printed.
    gl("13", "7350", "20");
    run({"INTERFD-INDIRECT"});
    EXPECT_TRUE(report().contains("FUND\t   OBJECT 7350__\r\n"
                                  "01\t      (NO VALUE)\r\n"
                                  "13\t           20.00\r\n"
                                  "Net :\t           20.00\r\n\r\n\r\n"))
        << report().toStdString();
    // Value1 holds the net as "20", not in the report's two-decimal form.
    EXPECT_EQ(results("INTERFD-INDIRECT"), QStringList{"*|*|*|F|F|20"});
    // The fund lines are laid out on the check's one tab stop.
    EXPECT_EQ(engine->report().tabStops(), QList<int>{1440});
}

// When the listing query fails, the check logs no row and prints no exception. Two dialogs report
// the database error instead.
TEST_P(InterfundTransferChecksTest, ListingThatFailsEndsTheCheckUnderItsName)
{
    // A net of 20 fails the sum, so the check goes on to read its listing.
    gl("13", "8091", "20");
    // Instead of run(), the test builds the engine and run state by hand and then calls GetCheckRS
    // and RunPhaseChecks directly. This puts the key string below in force when the check reads.
    engine = std::make_unique<ReviewEngine>(app, *db, *utils);
    engine->options().phase = PhaseOption::GeneralLedger;
    engine->SetColumnContext();
    addCatalogue("RL-TRANSFER", 2, 1, "BD1", "BB");
    ReviewState& s = engine->state();
    // The state marks a run in progress for LEA 12345 of type D.
    s.RunStarted = true;
    s.ContinueRun = true;
    s.TRCLEAID = QStringLiteral("12345");
    s.TRCLEAType = QStringLiteral("D");
    // The net is read by its own conditions; the listing's condition names
    // a column that does not exist.
    s.TRCKeyString = QStringLiteral("leaid = '12345' and NOSUCHCOLUMN = 1 ");
    (*dialogs)->expectMessage("Database Error in GetRecordsetA", ui::TextMatch::any());
    (*dialogs)
        ->expectMessage("TRC2F_SumtoZero_RevLimitTnsfr", ui::TextMatch::contains("Error #3704"))
        .buttons(ui::Buttons::OkCancel);
    // The check recordset from GetCheckRS is handed to RunPhaseChecks for phase GL.
    const auto checks = engine->GetCheckRS(QString());
    engine->RunPhaseChecks(QStringLiteral("GL"), *checks);
    // The check logged nothing and printed no EXCEPTION line.
    EXPECT_TRUE(results("RL-TRANSFER").isEmpty());
    EXPECT_FALSE(report().contains("EXCEPTION"));
}

} // namespace wexo::review::test
