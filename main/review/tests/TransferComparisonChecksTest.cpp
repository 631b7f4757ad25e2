// The transfer and special-education comparison checks.
#include "SupplementalCheckTest.h"

namespace wexo::review::test {

namespace {

const QStringList AllChecks{"SE-ADA-XFR-SD", "SE-ADA-XFR-COE", "JUV-CCS-COMPARISON",
                            "PM-COMPARISON", "SE-FEDERAL",     "SE-STATE"};

} // namespace

class TransferComparisonChecksTest : public SupplementalCheckTest
{
public:
    // The special-education revenues of the state check: master plan,
    // SELPA redistributions (split over two objects) and net state aid.
    void specialEducation(const char* masterPlan, const char* redistributions,
                          const char* netStateAid)
    {
        clearData();
        gl(Account("01", "6500", "0000", "0000", "8311"), QLatin1String(masterPlan));
        gl(Account("06", "6500", "0000", "0000", "8791"), QStringLiteral("500"));
        gl(Account("01", "6500", "0000", "0000", "8793"),
           (Currency::parse(QString::fromLatin1(redistributions)) - Currency::fromInteger(500))
               .toString());
        element(QStringLiteral("SE.ST.AID.NET.ALLOWANCE"), QLatin1String(netStateAid));
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, TransferComparisonChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// Each single comparison holds 1,000.00 on its form against 1,000.00 plus
// the difference in its ledger group (the pregnant-minor transfer split over
// two funds of the general fund, whose sum counts): exactly 100.00 either
// way passes, 100.01 is an exception graded at 0.1 per cent.
TEST_P(TransferComparisonChecksTest, ToleranceOfEachSingleComparison)
{
    struct Member
    {
        const char* TRCID;
        QStringList elements; // code=value
        QString account;      // takes the rest of the ledger amount
        QString split;        // another account of the group with 300.00, or ""
        bool formFirst;       // Value1 is the form amount
    };
    const Member members[] = {
        {"SE-ADA-XFR-SD",
         {"SE.RL.XFR.TOTAL.ALLOWANCE=1000"},
         Account("01", "6500", "0000", "0000", "8091"),
         QString(),
         false},
        {"JUV-CCS-COMPARISON",
         {"RL.JUV.COMM=600", "RL.COMM.SD.XFR=300", "RL.HOMELESS=100"},
         Account("03", "2410", "0000", "0000", "8091"),
         Account("01", "2420", "0000", "0000", "8091"),
         false},
        {"PM-COMPARISON",
         {"RL.PREG.DEF.XFR=1000"},
         Account("01", "2500", "0000", "0000", "8091"),
         Account("03", "2500", "0000", "0000", "8091"),
         true},
        {"SE-FEDERAL",
         {"SE.FED.CONT.ALLOWANCE=1000"},
         Account("06", "3310", "0000", "0000", "8181"),
         QString(),
         false},
    };
    const struct
    {
        const char* difference;
        const char* status;
    } cases[] = {{"100", "P"}, {"-100", "P"}, {"100.01", "I"}, {"-100.01", "I"}};
    for (const Member& m : members) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(m.TRCID) + " " + c.difference);
            clearData();
            for (const QString& e : m.elements)
                element(e.section(u'=', 0, 0), e.section(u'=', 1));
            const Currency difference = Currency::parse(QString::fromLatin1(c.difference));
            const Currency ledger = Currency::fromInteger(1000) + difference;
            Currency rest = ledger;
            if (!m.split.isEmpty()) {
                gl(m.split, QStringLiteral("300"));
                rest -= Currency::fromInteger(300);
            }
            gl(m.account, rest.toString());
            // Outside the group: another resource, another fund.
            gl(Account("01", "6510", "0000", "0000", "8091"), QStringLiteral("5000"));
            gl(Account("13", "3310", "0000", "0000", "8181"), QStringLiteral("5000"));
            gl(Account("12", "2500", "0000", "0000", "8091"), QStringLiteral("5000"));
            run({QLatin1String(m.TRCID)});
            const QString TRCID = QLatin1String(m.TRCID);
            EXPECT_EQ(results(TRCID), QStringList{QStringLiteral("*|*|*|WC|") + c.status});
            if (QLatin1String(c.status) != QLatin1String("P")) {
                const QString amounts =
                    m.formFirst ? "1000|" + ledger.toString() : ledger.toString() + "|1000";
                EXPECT_EQ(values(TRCID), QStringList{amounts + QStringLiteral("|0.1|") +
                                                     difference.toString() + QStringLiteral("|0")});
            }
        }
    }
}

TEST_P(TransferComparisonChecksTest, NoLedgerAndNoFormValuesPass)
{
    run(AllChecks);
    for (const QString& TRCID : AllChecks)
        EXPECT_EQ(results(TRCID), QStringList{"*|*|*|WC|P"}) << TRCID.toStdString();
}

// Both comparisons of the county-office transfer must agree. Otherwise both
// are listed under one header, each graded by its own difference; their one
// result keeps the day-class comparison's amounts and stays material, or
// explained, when the first comparison was.
TEST_P(TransferComparisonChecksTest, CountyTransferNeedsBothComparisons)
{
    struct Case
    {
        const char* form;
        const char* dayClasses;
        bool explained;
        const char* status;
        const char* values;
    };
    const Case cases[] = {
        {"1000", "1000", false, "P", "||0|0|0"},
        {"1100", "900", false, "P", "||0|0|0"},
        {"1000", "500", false, "M", "1000|500|0|500|0"},
        {"1000", "1100.01", false, "I", "1000|1100.01|0|-100.01|0"},
        {"1500", "1000", false, "M", "1000|1000|0|0|0"},
        {"1500", "1000", true, "E", "1000|1000|0|0|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.dayClasses);
        clearData();
        element(QStringLiteral("SE.RL.XFR.TOTAL.ALLOWANCE"), QLatin1String(c.form));
        element(QStringLiteral("RL.SE.DAY.XFER"), QLatin1String(c.dayClasses));
        gl(Account("01", "6500", "0000", "0000", "8091"), QStringLiteral("1000"));
        if (c.explained)
            explain(QStringLiteral("SE-ADA-XFR-COE"), QStringLiteral("*"),
                    QStringLiteral("Day classes moved in June."));
        run({"SE-ADA-XFR-COE"}, QStringLiteral("C"));
        EXPECT_EQ(results("SE-ADA-XFR-COE"), QStringList{QStringLiteral("*|*|*|WC|") + c.status});
        EXPECT_EQ(values("SE-ADA-XFR-COE"), QStringList{QLatin1String(c.values)});
        const bool passes = QLatin1String(c.status) == QLatin1String("P");
        EXPECT_EQ(report().count(QStringLiteral("\tEXCEPTION")), passes ? 0 : 1);
        EXPECT_EQ(report().count(QStringLiteral("Difference\t")), passes ? 0 : 2);
    }
}

// Master plan 1,000.00 and redistributions 2,000.00 against a net state aid
// of 5,000.00: no condition agrees, so an explanation of any one decides
// (the first explained names the passing row); without one, each condition
// is its own exception with its own message, and the row counts once.
TEST_P(TransferComparisonChecksTest, StateSpecialEducationExplanations)
{
    struct Case
    {
        const char* name;
        QStringList explained;
        QString lea;
        QStringList results;
    };
    const QStringList threeExceptions{"CONDITION1|*|*|WC|M", "CONDITION2|*|*|WC|M",
                                      "CONDITION3|*|*|WC|M"};
    const Case cases[] = {
        {"only 2", {"CONDITION2"}, "12345", {"CONDITION2|*|*|WC|E"}},
        {"1 and 3", {"CONDITION1", "CONDITION3"}, "12345", {"CONDITION1|*|*|WC|E"}},
        {"only 3", {"CONDITION3"}, "12345", {"CONDITION3|*|*|WC|E"}},
        {"none", {}, "12345", threeExceptions},
        {"another LEA's", {"CONDITION1"}, "12346", threeExceptions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        specialEducation("1000", "2000", "5000");
        for (const QString& condition : c.explained)
            addExplanation("2003", "BD1", "BB", "SE-STATE", condition, "Late apportionment.",
                           c.lea);
        run({"SE-STATE", "SE-FEDERAL"});
        EXPECT_EQ(results("SE-STATE"), c.results);
        const bool reported = c.results.size() == 3;
        EXPECT_EQ(report().count(QStringLiteral("\tEXCEPTION")), reported ? 3 : 0);
        // Three checks begun and ended for one catalogue row of two.
        EXPECT_EQ(progress,
                  (reported ? QList<int>{1, 0, 0, 50, 100, 0} : QList<int>{1, 50, 100, 0}));
    }
    EXPECT_EQ(values("SE-STATE"),
              (QStringList{"1000|5000|4|-4000|0", "2000|5000|3|-3000|0", "3000|5000|2|-2000|0"}));
}

// One agreeing condition passes the check with no key.
TEST_P(TransferComparisonChecksTest, StateSpecialEducationAnyConditionAgrees)
{
    const struct
    {
        const char* masterPlan;
        const char* redistributions;
    } cases[] = {{"5000", "2000"}, {"1000", "5100"}, {"3000", "1900"}, {"4900", "-4900"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.masterPlan) + " " + c.redistributions);
        specialEducation(c.masterPlan, c.redistributions, "5000");
        run({"SE-STATE"});
        EXPECT_EQ(results("SE-STATE"), QStringList{"*|*|*|WC|P"});
    }
}

// Every member with an exception: the texts, the details (SE-FEDERAL's with
// no line end, the pregnant-minor and two state conditions with signed
// differences) and the tab stops.
TEST_P(TransferComparisonChecksTest, ReportMatchesItsGoldenText)
{
    gl(Account("01", "6500", "0000", "0000", "8091"), QStringLiteral("12000"));
    element(QStringLiteral("SE.RL.XFR.TOTAL.ALLOWANCE"), QStringLiteral("11500"));
    element(QStringLiteral("RL.SE.DAY.XFER"), QStringLiteral("12050"));
    gl(Account("01", "2400", "0000", "0000", "8091"), QStringLiteral("700"));
    element(QStringLiteral("RL.JUV.COMM"), QStringLiteral("400"));
    element(QStringLiteral("RL.COMM.SD.XFR"), QStringLiteral("150"));
    gl(Account("03", "2500", "0000", "0000", "8091"), QStringLiteral("250"));
    element(QStringLiteral("RL.PREG.DEF.XFR"), QStringLiteral("1250.75"));
    gl(Account("01", "3310", "0000", "0000", "8181"), QStringLiteral("-40"));
    element(QStringLiteral("SE.FED.CONT.ALLOWANCE"), QStringLiteral("3000"));
    gl(Account("01", "6500", "0000", "0000", "8311"), QStringLiteral("8000"));
    gl(Account("01", "6500", "0000", "0000", "8792"), QStringLiteral("1500"));
    element(QStringLiteral("SE.ST.AID.NET.ALLOWANCE"), QStringLiteral("7600"));
    run(AllChecks);
    ExpectGoldenText(QStringLiteral("transfer-comparison-report.txt"), stableReport());
    // The form amount first, then the ledger's; the difference is the ledger's
    // minus the form's.
    EXPECT_EQ(values("PM-COMPARISON").value(0).section(u'|', 0, 1), "1250.75|250");
    EXPECT_EQ(values("PM-COMPARISON").value(0).section(u'|', 3, 3), "-1000.75");
}

} // namespace wexo::review::test
