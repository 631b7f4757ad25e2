// The revenue-limit comparison checks: the general fund's revenue-limit
// revenue in the ledger against the revenue-limit form.
#include "SupplementalCheckTest.h"

#include <functional>

namespace wexo::review::test {

namespace {

const QStringList AllChecks{"RL-CALC-BASIC-AID", "RL-CALC", "RL-CALC-C", "RL-STATE-AID",
                            "RL-LOCAL-REVENUES"};

} // namespace

class RevenueLimitChecksTest : public SupplementalCheckTest
{
};

INSTANTIATE_TEST_SUITE_P(Engines, RevenueLimitChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// Each member compares 1,000.00 on its form with 1,000.00 plus the
// difference in its ledger group: exactly 100.00 either way passes, 100.01
// is an exception graded by its share of the expenditures (0.1 per cent).
TEST_P(RevenueLimitChecksTest, ToleranceOfEachMember)
{
    struct Member
    {
        const char* TRCID;
        const char* element;
        const char* object;
    };
    const Member members[] = {
        {"RL-CALC-BASIC-AID", "RL.BASIC.AID.ENT", "8011"},
        {"RL-CALC", "RL.ST.AID.NET.REV.LIMIT", "8011"},
        {"RL-CALC-C", "RL.PROP.TAX.TOTAL", "8089"},
        {"RL-STATE-AID", "RL.ST.AID.NET.REV.LIMIT", "8011"},
        {"RL-LOCAL-REVENUES", "RL.PROP.TAX", "8020"},
    };
    struct Case
    {
        const char* difference;
        const char* status;
    };
    const Case cases[] = {{"100", "P"}, {"-100", "P"}, {"100.01", "I"}, {"-100.01", "I"}};
    for (const Member& m : members) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.TRCID) + " " + c.difference);
            clearData();
            element(QLatin1String(m.element), QStringLiteral("1000"));
            const Currency difference = Currency::parse(QString::fromLatin1(c.difference));
            gl(m.object, (Currency::fromInteger(1000) + difference).toString());
            run({QLatin1String(m.TRCID)});
            const QString TRCID = QLatin1String(m.TRCID);
            EXPECT_EQ(results(TRCID), QStringList{QStringLiteral("*|*|*|WC|") + c.status});
            if (QLatin1String(c.status) != QLatin1String("P")) {
                // Ledger first, form second; the difference keeps its sign.
                EXPECT_EQ(values(TRCID),
                          QStringList{(Currency::fromInteger(1000) + difference).toString() +
                                      QStringLiteral("|1000|0.1|") + difference.toString() +
                                      QStringLiteral("|0")});
            }
        }
    }
}

// A basic aid entitlement is entered unless its trimmed text is empty or
// "0": the basic aid check compares only then, the county-office check only
// otherwise, and RL-CALC always.
TEST_P(RevenueLimitChecksTest, BasicAidEntitlementDecidesWhichChecksCompare)
{
    struct Case
    {
        const char* name;
        QString value; // "-": no element
        const char* basicAid;
        const char* county;
    };
    const Case cases[] = {
        {"missing", QStringLiteral("-"), "P", "M"}, {"empty", QStringLiteral(""), "P", "M"},
        {"0", QStringLiteral("0"), "P", "M"},       {"blanks", QStringLiteral(" 0 "), "P", "M"},
        {"0.00", QStringLiteral("0.00"), "M", "P"}, {"250", QStringLiteral("250"), "M", "P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearData();
        gl("8011", QStringLiteral("5000"));
        if (c.value != QLatin1String("-"))
            element(QStringLiteral("RL.BASIC.AID.ENT"), c.value);
        run({"RL-CALC-BASIC-AID", "RL-CALC", "RL-CALC-C"});
        EXPECT_EQ(results("RL-CALC-BASIC-AID"),
                  QStringList{QStringLiteral("*|*|*|WC|") + c.basicAid});
        EXPECT_EQ(results("RL-CALC"), QStringList{"*|*|*|WC|M"});
        EXPECT_EQ(results("RL-CALC-C"), QStringList{QStringLiteral("*|*|*|WC|") + c.county});
    }
}

TEST_P(RevenueLimitChecksTest, NoLedgerAndNoFormValuesPass)
{
    run(AllChecks);
    for (const QString& TRCID : AllChecks)
        EXPECT_EQ(results(TRCID), QStringList{"*|*|*|WC|P"}) << TRCID.toStdString();
}

// The grading of an exception: 0.5 per cent of the general fund's
// expenditures or more is material; without expenditures, or with
// expenditures that sum to exactly zero, every exception is material with
// the percentage "0" and no error.
TEST_P(RevenueLimitChecksTest, ExceptionsAreGradedAgainstTheExpenditures)
{
    struct Case
    {
        const char* name;
        const char* stateAid;
        QString cancelExpenditures; // a further expenditure amount, "" for none
        const char* status;
        const char* percentage;
    };
    const Case cases[] = {
        {"499.94", "499.94", "", "I", "0.4999"},
        {"499.96 rounds up", "499.96", "", "M", "0.5"},
        {"500", "500", "", "M", "0.5"},
        {"-10000", "-10000", "", "M", "10"},
        {"total zero", "500", QStringLiteral("-100000"), "M", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearData();
        gl("8011", QLatin1String(c.stateAid));
        if (!c.cancelExpenditures.isEmpty())
            gl(Account("06", "0000", "1110", "1000", "4300"), c.cancelExpenditures);
        run({"RL-STATE-AID"});
        EXPECT_EQ(results("RL-STATE-AID"), QStringList{QStringLiteral("*|*|*|WC|") + c.status});
        EXPECT_EQ(values("RL-STATE-AID").value(0).section(u'|', 2, 2), c.percentage);
    }
    // With no expenditures at all.
    database->execute(database->sql(QStringLiteral("delete from WEXO.USERGL")));
    gl("8011", QStringLiteral("101"));
    run({"RL-STATE-AID"});
    EXPECT_EQ(results("RL-STATE-AID"), QStringList{"*|*|*|WC|M"});
    EXPECT_EQ(values("RL-STATE-AID"), QStringList{"101|0|0|101|0"});
}

// A form value that is no number fails the check, fatally and without a
// box, keyed by its element, and the run goes on.
TEST_P(RevenueLimitChecksTest, AValueThatIsNoNumberFailsTheCheck)
{
    struct Member
    {
        const char* TRCID;
        const char* element;
    };
    const Member members[] = {
        {"RL-CALC-BASIC-AID", "RL.MISC.TAX"},
        {"RL-CALC", "RL.PROP.TAX"},
        {"RL-CALC", "RL.ST.AID.NET.REV.LIMIT"},
        {"RL-CALC-BASIC-AID", "RL.BASIC.AID.ENT"},
        {"RL-CALC-C", "RL.CO.BOS"},
        {"RL-STATE-AID", "RL.ST.AID.NET.REV.LIMIT"},
        {"RL-LOCAL-REVENUES", "RL.COMMREDEV"},
    };
    for (const Member& m : members) {
        SCOPED_TRACE(m.TRCID);
        clearData();
        element(QLatin1String(m.element), QStringLiteral("12 dollars"));
        run({QLatin1String(m.TRCID), "BDGT-ADOPTION-PRVDED"});
        EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
        EXPECT_EQ(results(QLatin1String(m.TRCID)),
                  QStringList{QLatin1String(m.element) + QStringLiteral("|*|*|F|F")});
        EXPECT_EQ(results("BDGT-ADOPTION-PRVDED"), QStringList{"*|*|*|F|F"});
    }
}

// All five, four with exceptions: the texts, the two-column details (no line end
// after the revenue-limit calculations' last amount, one after the others')
// and the values each logs; a missing form reads as zero amounts.
TEST_P(RevenueLimitChecksTest, ReportMatchesItsGoldenText)
{
    gl("8011", QStringLiteral("3000"));
    gl(Account("03", "0000", "0000", "0000", "8021"), QStringLiteral("2000"));
    gl(Account("13", "0000", "0000", "0000", "8011"), QStringLiteral("9999"));
    element(QStringLiteral("RL.BASIC.AID.ENT"), QStringLiteral(" 0.00 "));
    element(QStringLiteral("RL.PROP.TAX"), QStringLiteral("1500"));
    element(QStringLiteral("RL.MISC.TAX"), QStringLiteral("125.5"));
    element(QStringLiteral("RL.COMMREDEV"), QStringLiteral("-25.5"));
    element(QStringLiteral("RL.PROP.TAX.TOTAL"), QStringLiteral("1000"));
    element(QStringLiteral("RL.CO.BOS"), QStringLiteral("250"));
    run(AllChecks, QStringLiteral("C"));
    ExpectGoldenText(QStringLiteral("revenue-limit-report.txt"), stableReport());
    EXPECT_EQ(stored("RL-CALC-BASIC-AID").value(0).section(u'|', 1), "5000|1600|3.4|3400|0");
    EXPECT_EQ(values("RL-CALC"), QStringList{"5000|1600|3.4|3400|0"});
    // A basic aid entitlement is entered: the county-office check passes.
    EXPECT_EQ(values("RL-CALC-C"), QStringList{"||0|0|0"});
    EXPECT_EQ(values("RL-STATE-AID"), QStringList{"3000|0|3|3000|0"});
    EXPECT_EQ(values("RL-LOCAL-REVENUES"), QStringList{"2000|1600|0.4|400|0"});
    EXPECT_EQ(results("RL-LOCAL-REVENUES"), QStringList{"*|*|*|WC|I"});
}

} // namespace wexo::review::test
