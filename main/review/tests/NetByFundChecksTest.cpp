// The checks that transfer and contribution objects net to zero by fund,
// run through the engine's GL phase on a small ledger of LEA 12345.
#include "ReviewFixture.h"

#include <functional>

namespace wexo::review::test {

namespace {

// The year under which gl files every ledger row and the interim test files its explanation.
const QString Budget = QStringLiteral("2003");

// A 19-character account of resource 0000, goal 0000 and function 0000.
QString Account(const QString& fund, const QString& object,
                const QString& resource = QStringLiteral("0000"))
{
    // Fund, resource, nine zeros and object make 2 + 4 + 9 + 4 = 19 characters, so Account("12",
    // "8998") gives "12", thirteen zeros, then "8998". The nine zeros are the one-digit field and
    // the two four-digit fields that Shown prints as 0-0000-0000.
    return fund + resource + QStringLiteral("000000000") + object;
}

// The account as the listing shows it.
QString Shown(const QString& fund, const QString& object,
              const QString& resource = QStringLiteral("0000"))
{
    // Shown("03", "8998", "1100") gives 03-1100-0-0000-0000-8998. AccountLine builds the expected
    // listing lines from this form.
    return fund + QLatin1Char('-') + resource + QStringLiteral("-0-0000-0000-") + object;
}

// These three checks each net a single object by fund. The first test runs every case under each
// of them, and ObjectOf gives the object each one reads.
const QStringList ObjectChecks{"CAT-TRANSFER", "CONTRIB-UNREST-REV", "CONTRIB-RESTR-REV"};

// Any name other than the first two maps to 8990, so CONTRIB-RESTR-REV and any unlisted name both
// get 8990.
QString ObjectOf(const QString& TRCID)
{
    if (TRCID == QLatin1String("CAT-TRANSFER"))
        return QStringLiteral("8998");
    return TRCID == QLatin1String("CONTRIB-UNREST-REV") ? QStringLiteral("8980")
                                                        : QStringLiteral("8990");
}

} // namespace

class NetByFundChecksTest : public ReviewTest
{
public:
    // The base SetUp may mark the test skipped, and then no table is touched.
    void SetUp() override
    {
        ReviewTest::SetUp();
        if (IsSkipped())
            return;
        clear();
    }

    // Deletes from the ledger, the result log, the catalogue and the explanations, so each loop
    // case starts with nothing left from the one before. Emptying TRC also means the catalogue
    // holds only the checks that run adds.
    void clear()
    {
        for (const char* table : {"USERGL", "TRCLOG", "TRC", "EXPLANATION"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    }

    // A ledger row of the data set under review: the budget column of the
    // current period, or the actuals to date of an interim period.
    void gl(const QString& account, const QString& value)
    {
        // Files the row under Budget, the current period and the column colCode picks, which is
        // the column run makes the engine read.
        addLedger(Budget, app.CurrentPeriod, colCode(), account, value);
    }

    QString colCode() const
    {
        // Periods that start with I, such as I2, use IA; every other period uses BB. This mirrors
        // run's choice of ActualToDate or Budget, and the two must stay in step.
        return app.CurrentPeriod.startsWith(u'I') ? QStringLiteral("IA") : QStringLiteral("BB");
    }

    // Runs the GL phase of the given checks with the program's procedures.
    void run(const QStringList& TRCIDs)
    {
        // Each run gets a new engine, so no state or report of an earlier case carries over;
        // report() reads this one.
        engine = std::make_unique<ReviewEngine>(app, *db, *utils);
        engine->options().phase = PhaseOption::GeneralLedger;
        engine->options().column =
            app.CurrentPeriod.startsWith(u'I') ? ColumnOption::ActualToDate : ColumnOption::Budget;
        // The column context is set before the catalogue rows are added, because each row takes
        // its column code from state().TRCColCode.
        engine->SetColumnContext();
        // Sequence numbers 1, 2, ... follow the order of TRCIDs. Phase 2 is the phase the sample
        // catalogue files these checks under.
        int sequence = 0;
        for (const QString& TRCID : TRCIDs)
            addCatalogue(TRCID, 2, ++sequence, app.CurrentPeriod, engine->state().TRCColCode);
        // An ASSERT ends the whole test if the run does not complete, so no expectation below
        // reads the log of a run that did not finish.
        ASSERT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    }

    // The result of a check as "Parm1|Parm2|Parm3|original|current|Value1".
    QStringList results(const QString& TRCID) const
    {
        // For example, "*|*|*|F|P|" means all three parms are *, the original severity is F, the
        // current severity is P and there is no Value1.
        return rows(QStringLiteral("select Parm1, Parm2, Parm3, OriginalSeverity, "
                                   "CurrentSeverity, Value1 from WEXO.TRCLOG where TRCID = '%1'")
                        .arg(TRCID));
    }

    // Reads the engine of the last run, so it is only meaningful after run or an explicit Start.
    QString report() const { return engine->report().plainText(); }

    // A detail line of an account and its amount.
    static QString AccountLine(const QString& account, const QString& amount)
    {
        // For example, AccountLine(Shown("01", "8998"), "1,000.00") is the account, a tab, eight
        // spaces and 1,000.00 filling 16 characters, then CRLF.
        return account + QLatin1Char('\t') + amount.rightJustified(16) + QStringLiteral("\r\n");
    }
};

// Every test runs once for each database engine that allEngines lists, and EngineName names each
// run.
INSTANTIATE_TEST_SUITE_P(Engines, NetByFundChecksTest, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

// The tolerance is inclusive: a net of exactly 10 or -10 passes, and 10.01 fails. Funds 01, 03 and
// 06 net as one and are listed as fund 01. Other funds net on their own, and the failing funds
// appear in fund order.
TEST_P(NetByFundChecksTest, EachObjectNetsByFundWithinTen)
{
    struct Case
    {
        const char* name;
        // Rows of the check's own object: fund and amount.
        std::vector<std::pair<const char*, const char*>> rows;
        // The fund statement's funds, or none for a pass.
        QStringList failing;
        // Value1 of the single log row that is kept, which is the net of the last failing fund,
        // e.g. -40 for fund 13 in "two funds".
        const char* value1;
    };
    // Worked cases: 505 + -495 = 10 passes. 6 in fund 03 plus 4.01 in fund 06 = 10.01, which fails
    // under fund 01. -300 in fund 03 alone fails under 01, not under 03.
    const Case cases[] = {
        {"pooled general fund nets to zero", {{"01", "500"}, {"03", "-500"}}, {}, ""},
        {"pooled within tolerance", {{"01", "505"}, {"06", "-495"}}, {}, ""},
        {"exactly 10", {{"12", "10"}}, {}, ""},
        {"exactly -10", {{"12", "-10"}}, {}, ""},
        {"just above 10", {{"12", "10.01"}}, {"12"}, "10.01"},
        {"just below -10", {{"12", "-10.01"}}, {"12"}, "-10.01"},
        {"pooled just outside", {{"03", "6"}, {"06", "4.01"}}, {"01"}, "10.01"},
        {"fund 03 alone is not its own fund", {{"03", "-300"}}, {"01"}, "-300"},
        {"two funds", {{"01", "40"}, {"13", "-40"}}, {"01", "13"}, "-40"},
    };
    // This makes 27 runs in all: each of the nine cases under each of the three checks.
    for (const QString& TRCID : ObjectChecks) {
        for (const Case& c : cases) {
            // Failure messages carry the check and the case name.
            SCOPED_TRACE(TRCID.toStdString() + ": " + c.name);
            clear();
            // Other objects never count: the other members' objects and 8999.
            for (const QString& TRCIDOther : ObjectChecks) {
                // Each 700 is far past the tolerance. Had the check counted it, "exactly 10" would
                // net 710 in fund 12 and fail.
                if (TRCIDOther != TRCID)
                    gl(Account("12", ObjectOf(TRCIDOther)), "700");
            }
            // Object 8999 sits next to the contribution objects. Counted, it would add a Net Fund
            // 14 line to every case.
            gl(Account("14", "8999"), "700");
            // The case's rows go under the check's own object, each amount as written.
            for (const auto& [fund, amount] : c.rows)
                gl(Account(QLatin1String(fund), ObjectOf(TRCID)), QLatin1String(amount));
            // Only this check is in the catalogue, so the log holds its rows alone.
            run({TRCID});
            // A pass logs one row with current severity P and no Value1.
            if (c.failing.isEmpty()) {
                EXPECT_EQ(results(TRCID), QStringList{"*|*|*|F|P|"});
                continue;
            }
            // Every line shares the key: the log keeps the last one.
            EXPECT_EQ(results(TRCID), QStringList{QStringLiteral("*|*|*|F|F|") + c.value1});
            // The net lines must appear in the order of c.failing. Each index must exceed the
            // last, starting from 0, so a missing line (index -1) fails.
            qsizetype at = 0;
            for (const QString& fund : c.failing) {
                const qsizetype net = report().indexOf(QStringLiteral("Net Fund ") + fund + "\t\t");
                EXPECT_GT(net, at) << fund.toStdString() << "\n" << report().toStdString();
                at = net;
            }
        }
    }
}

// Fund 12's two resources net 300 + 200 = 500. The general fund pool nets 1000 - 250.5 - 0.25 =
// 749.25 under fund 01. Fund 13's 5 passes, and the 8980 row belongs to another object.
TEST_P(NetByFundChecksTest, FailingFundsListTheirAccountsAndNet)
{
    gl(Account("12", "8998", "0001"), "300");
    gl(Account("12", "8998", "0002"), "200");
    gl(Account("01", "8998"), "1000");
    gl(Account("03", "8998", "1100"), "-250.5");
    gl(Account("06", "8998", "9000"), "-0.25");
    gl(Account("13", "8998"), "5");
    gl(Account("12", "8980"), "90");
    run({"CAT-TRANSFER"});
    const QString header = QStringLiteral(
        "CAT-TRANSFER - (F) - Transfer of Flexibility Provision Transfers (8998) do not net to "
        "-0- by fund.\tEXCEPTION\r\n\r\n         ACCOUNT\r\nFD - RS -PY- GO - FN - OB \t     "
        "AMOUNT_____\r\n");
    // The pool comes before fund 12. Each account line keeps its own fund and resource, amounts
    // get thousands separators and two decimals (-250.5 becomes -250.50), and a blank line follows
    // each net.
    const QString block = AccountLine(Shown("01", "8998"), "1,000.00") +
                          AccountLine(Shown("03", "8998", "1100"), "-250.50") +
                          AccountLine(Shown("06", "8998", "9000"), "-0.25") +
                          QStringLiteral("Net Fund 01\t\t          749.25\r\n\r\n") +
                          AccountLine(Shown("12", "8998", "0001"), "300.00") +
                          AccountLine(Shown("12", "8998", "0002"), "200.00") +
                          QStringLiteral("Net Fund 12\t\t          500.00\r\n\r\n");
    // The header must be followed directly by the block, so no other line can sit between them.
    EXPECT_TRUE(report().contains(header + block)) << report().toStdString();
    // Fund 13 is within the tolerance; object 8980 is another check's.
    EXPECT_FALSE(report().contains(QStringLiteral("Net Fund 13")));
    EXPECT_FALSE(report().contains(Shown("12", "8980")));
    // 500 is fund 12's net, the last fund listed.
    EXPECT_EQ(results("CAT-TRANSFER"), QStringList{"*|*|*|F|F|500"});
}

// Object 8011 lies outside every range these checks net, so all four checks pass, CONTRIBUTIONS
// included, and each PASSED line states its rule.
TEST_P(NetByFundChecksTest, AllChecksPassOnALedgerWithoutTheirObjects)
{
    gl(Account("01", "8011"), "100");
    run({"CAT-TRANSFER", "CONTRIB-UNREST-REV", "CONTRIB-RESTR-REV", "CONTRIBUTIONS"});
    for (const QString& TRCID : ObjectChecks + QStringList{"CONTRIBUTIONS"})
        EXPECT_EQ(results(TRCID), QStringList{"*|*|*|F|P|"}) << TRCID.toStdString();
    // No check prints an exception block.
    EXPECT_FALSE(report().contains(QStringLiteral("EXCEPTION")));
    EXPECT_TRUE(report().contains(QStringLiteral(
        "CONTRIBUTIONS - (F) - Contributions from Unrestricted and Restricted Revenues "
        "(8980-8999) must net to -0- in the General Fund.\tPASSED")));
    EXPECT_TRUE(report().contains(
        QStringLiteral("CONTRIB-RESTR-REV - (F) - Contributions from Restricted Revenues (Object "
                       "8990) must net to -0- by fund.\tPASSED")));
}

// In period I2 the rows go to column IA and the engine reads actuals to date. The three object
// checks then run as warnings, while CONTRIBUTIONS stays fatal and fails on the 50 in fund 01
// object 8980.
TEST_P(NetByFundChecksTest, InterimPeriodsWarnExceptTheGeneralFundContributions)
{
    // The period is set before any gl call, because gl picks the column from the period.
    app.CurrentPeriod = QStringLiteral("I2");
    gl(Account("12", "8998"), "50");
    gl(Account("12", "8980"), "50");
    gl(Account("12", "8990"), "50");
    gl(Account("01", "8980"), "50");
    // The explanation is filed for I2 and IA with key "*", the key every row of these checks logs.
    addExplanation(Budget, "I2", "IA", "CONTRIB-UNREST-REV", "*", "Timing of the transfer.");
    run({"CAT-TRANSFER", "CONTRIB-UNREST-REV", "CONTRIB-RESTR-REV", "CONTRIBUTIONS"});
    // Each of these checks has 50 in fund 12 only, so Value1 is 50.
    EXPECT_EQ(results("CAT-TRANSFER"), QStringList{"*|*|*|W|W|50"});
    EXPECT_EQ(results("CONTRIB-RESTR-REV"), QStringList{"*|*|*|W|W|50"});
    // The explanation of the check's one key covers its whole listing.
    EXPECT_EQ(results("CONTRIB-UNREST-REV"), QStringList{"*|*|*|W|E|50"});
    // Only fund 01's 50 counts for CONTRIBUTIONS; fund 12's 8980 row is ignored. Its severity
    // stays F in both columns.
    EXPECT_EQ(results("CONTRIBUTIONS"), QStringList{"*|*|*|F|F|50"});
    const QString text = report();
    // The printed severity follows the period: W for the object check, F for CONTRIBUTIONS.
    EXPECT_TRUE(text.contains(QStringLiteral("CAT-TRANSFER - (W) - ")));
    EXPECT_TRUE(text.contains(QStringLiteral("CONTRIBUTIONS - (F) - ")));
    // The first line of the explained check is followed by its explanation;
    // the lines after it share its key and get a trailing tab.
    EXPECT_TRUE(text.contains(AccountLine(Shown("01", "8980"), "50.00") +
                              QStringLiteral("Explanation:Timing of the transfer.\r\n\r\n"
                                             "Net Fund 01\t\t           50.00\r\n\t\r\n") +
                              AccountLine(Shown("12", "8980"), "50.00").replace("\r\n", "\t\r\n") +
                              QStringLiteral("Net Fund 12\t\t           50.00\r\n\t\r\n")))
        << text.toStdString();
    // Fatal lines are never looked up.
    EXPECT_TRUE(text.contains(AccountLine(Shown("01", "8980"), "50.00") +
                              QStringLiteral("Net:\t\t           50.00\r\n")));
}

// CONTRIBUTIONS takes objects 8980 to 8999 in funds 01, 03 and 06 as one pool, with the same
// inclusive tolerance of 10. A failure lists every such account and one Net: line with the pooled
// net.
TEST_P(NetByFundChecksTest, GeneralFundContributionsByFund)
{
    struct Case
    {
        const char* name;
        // Fills the ledger for the case through the fixture, after the loop has cleared it.
        std::function<void(NetByFundChecksTest&)> data;
        // The expected log row, in the format results gives.
        const char* result;
        // The listing that must directly follow the exception header. It is empty for a pass, and
        // then no listing is checked.
        QString listing;
    };
    const Case cases[] = {
        {"01 nets across its two objects",
         [](NetByFundChecksTest& t) {
             t.gl(Account("01", "8980"), "100");
             t.gl(Account("01", "8990"), "-100");
         },
         "*|*|*|F|P|",
         {}},
        {"exactly 10 in a fund",
         [](NetByFundChecksTest& t) { t.gl(Account("06", "8999"), "-10"); },
         "*|*|*|F|P|",
         {}},
        {"other funds do not count",
         [](NetByFundChecksTest& t) { t.gl(Account("12", "8980"), "500"); },
         "*|*|*|F|P|",
         {}},
        {"03 alone lists all three funds",
         [](NetByFundChecksTest& t) {
             // 100 - 100 + 50 = 50, so the pool fails and lists fund 01's two accounts as well as
             // fund 03's.
             t.gl(Account("01", "8980"), "100");
             t.gl(Account("01", "8990"), "-100");
             t.gl(Account("03", "8980"), "50");
         },
         "*|*|*|F|F|50",
         AccountLine(Shown("01", "8980"), "100.00") + AccountLine(Shown("01", "8990"), "-100.00") +
             AccountLine(Shown("03", "8980"), "50.00") +
             QStringLiteral("Net:\t\t           50.00\r\n\r\n")},
        // The three funds net as one: funds that offset each other pass,
        // and the net line is the pooled net.
        {"01 and 03 offset each other",
         [](NetByFundChecksTest& t) {
             t.gl(Account("01", "8980"), "100");
             t.gl(Account("03", "8990"), "-100");
         },
         "*|*|*|F|P|",
         {}},
        {"06 and 03 offset each other just outside the tolerance",
         [](NetByFundChecksTest& t) {
             // The pool nets -10.01 + 10.01 = 0, although each fund alone is just outside the
             // tolerance.
             t.gl(Account("06", "8980"), "-10.01");
             t.gl(Account("03", "8990"), "10.01");
         },
         "*|*|*|F|P|",
         {}},
        {"funds each within the tolerance fail together",
         [](NetByFundChecksTest& t) {
             // The pool nets 6 + 4.01 = 10.01 and fails, although each fund alone is within the
             // tolerance.
             t.gl(Account("01", "8999"), "6");
             t.gl(Account("03", "8980"), "4.01");
         },
         "*|*|*|F|F|10.01",
         AccountLine(Shown("01", "8999"), "6.00") + AccountLine(Shown("03", "8980"), "4.01") +
             QStringLiteral("Net:\t\t           10.01\r\n\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // Object 8011 in fund 01 lies outside 8980-8999, so it never enters the net. The expected
        // listings show it is not listed either.
        gl(Account("01", "8011"), "1");
        c.data(*this);
        // run replaces the engine, so report() shows only this case.
        run({"CONTRIBUTIONS"});
        EXPECT_EQ(results("CONTRIBUTIONS"), QStringList{QLatin1String(c.result)});
        if (c.listing.isEmpty())
            continue;
        // The listing must follow the header directly.
        EXPECT_TRUE(report().contains(
            QStringLiteral("Contributions from Unrestricted and Restricted Revenues do not net "
                           "to -0- in the General Fund.\tEXCEPTION\r\n\r\n         "
                           "ACCOUNT\r\nFD - RS -PY- GO - FN - OB \t     AMOUNT_____\r\n") +
            c.listing))
            << report().toStdString();
    }
}

// Renaming the ledger's account column breaks the query that reads it. Two error messages are
// expected, the second naming the check's procedure with error #3704. The next check in the
// catalogue still runs.
TEST_P(NetByFundChecksTest, ListingThatFailsEndsTheCheckAndTheRunGoesOn)
{
    // 500 in fund 12 fails CAT-TRANSFER, so that check goes on to its listing. Fund 12 lies
    // outside the general fund, so CONTRIBUTIONS passes.
    gl(Account("12", "8998"), "500");
    // The ledger loses the column the listing reads; the netting still runs.
    database->execute(database->sql(
        QStringLiteral("alter table WEXO.USERGL rename column account to accountCODE")));
    (*dialogs)->expectMessage(QStringLiteral("Database Error in GetRecordsetA"),
                              ui::TextMatch::contains(QStringLiteral("Error #")));
    (*dialogs)
        ->expectMessage(QStringLiteral("TRC_Cat_Transfer"),
                        ui::TextMatch::contains(QStringLiteral("Error #3704")))
        .buttons(ui::Buttons::OkCancel);
    // The messages are registered before the run that shows them.
    run({"CAT-TRANSFER", "CONTRIBUTIONS"});
    // The check whose listing failed logs no row at all.
    EXPECT_TRUE(results("CAT-TRANSFER").isEmpty());
    // CONTRIBUTIONS comes second in the catalogue and still logs its pass.
    EXPECT_EQ(results("CONTRIBUTIONS"), QStringList{"*|*|*|F|P|"});
}

// The sample database's catalogue files all four checks in phase '2'. The test then files them in
// its own catalogue for BD1 and BB, and runs an engine with its default options.
TEST_P(NetByFundChecksTest, SampleCatalogueRunsThemInTheLedgerPhase)
{
    // The 21 data sets of the seven periods of each of the three LEA types.
    const schema::TestDatabase sample(GetParam());
    EXPECT_EQ(sample
                  .value(sample.sql(QStringLiteral(
                      "select count(*) from WEXO.TRC where TRCID in ('CAT-TRANSFER', "
                      "'CONTRIB-UNREST-REV', 'CONTRIB-RESTR-REV', 'CONTRIBUTIONS') and PHASE = "
                      "'2'")))
                  .toInt(),
              252);
    const QStringList checks = ObjectChecks + QStringList{"CONTRIBUTIONS"};
    // All four checks share sequence 61 in phase 2.
    for (const QString& TRCID : checks)
        addCatalogue(TRCID, 2, 61, QStringLiteral("BD1"), QStringLiteral("BB"));
    // -11 in fund 12 breaks the tolerance only for object 8990's check. Fund 12 lies outside the
    // general fund, so CONTRIBUTIONS passes.
    gl(Account("12", "8990"), "-11");
    // Unlike run, this sets no phase or column, so the engine runs with its defaults.
    engine = std::make_unique<ReviewEngine>(app, *db, *utils);
    ASSERT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    for (const QString& TRCID : checks) {
        const bool failing = TRCID == QLatin1String("CONTRIB-RESTR-REV");
        // Only the first five fields are compared, so Value1 does not matter here.
        EXPECT_EQ(results(TRCID).value(0).section(u'|', 0, 4), failing ? "*|*|*|F|F" : "*|*|*|F|P")
            << TRCID.toStdString();
    }
    // The GL heading comes before the failing check's entry in the report.
    EXPECT_LT(report().indexOf("GENERAL LEDGER CHECKS"), report().indexOf("CONTRIB-RESTR-REV"));
}

} // namespace wexo::review::test
