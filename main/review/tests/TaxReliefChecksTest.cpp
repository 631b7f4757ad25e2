// The tax relief, PERS reduction and ADA comparison checks.
#include "SupplementalCheckTest.h"

#include <algorithm>

namespace wexo::review::test {

class TaxReliefChecksTest : public SupplementalCheckTest
{
public:
    // The county education property taxes of the SE hold the form's sum of
    // 1,000.00; the ledger holds 8021 and 8097.
    void taxRelief(const char* taxes, const char* transfers)
    {
        clearData();
        element(QStringLiteral("SE.CO.SE.PROP.TAX.ALLOWANCE"), QStringLiteral("600"));
        element(QStringLiteral("RL.PROP.TAX"), QStringLiteral("300"));
        element(QStringLiteral("RL.CO.BOS"), QStringLiteral("100"));
        gl(Account("03", "0000", "0000", "0000", "8021"), QLatin1String(taxes));
        gl("8097", QLatin1String(transfers));
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, TaxReliefChecksTest, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

// Either reading of the ledger that agrees with the form within 100.00 makes
// both TRCIDs pass; when neither agrees, both are reported, each as a check
// of its own with the form sum first and the form minus the ledger.
TEST_P(TaxReliefChecksTest, EitherReadingOfTheLedgerPassesBoth)
{
    struct Case
    {
        const char* taxes;
        const char* transfers;
        // Values of the -1 and -2 rows, "" when both pass.
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"1000", "0", "", ""},
        {"900", "0", "", ""},
        {"800", "200", "", ""},  // only with the transfers
        {"1000", "500", "", ""}, // only without them
        {"899.99", "0", "1000|899.99|0|100.01|0", "1000|899.99|0|100.01|0"},
        {"800", "500", "1000|800|0|200|0", "1000|1300|0|-300|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.taxes) + " + " + c.transfers);
        taxRelief(c.taxes, c.transfers);
        run({"SE-RL-TAX-RELIEF-1"}, QStringLiteral("C"));
        const bool passes = QLatin1String(c.first).isEmpty();
        const QString status = passes ? QStringLiteral("P") : QStringLiteral("I");
        EXPECT_EQ(results("SE-RL-TAX-RELIEF-1"), QStringList{"*|*|*|WC|" + status});
        EXPECT_EQ(results("SE-RL-TAX-RELIEF-2"), QStringList{"*|*|*|WC|" + status});
        if (!passes) {
            EXPECT_EQ(values("SE-RL-TAX-RELIEF-1"), QStringList{QLatin1String(c.first)});
            EXPECT_EQ(values("SE-RL-TAX-RELIEF-2"), QStringList{QLatin1String(c.second)});
        }
        EXPECT_EQ(report().count(QStringLiteral("\tPASSED")), passes ? 2 : 0);
        EXPECT_EQ(report().count(QStringLiteral("\tEXCEPTION")), passes ? 0 : 2);
    }
}

// A failing run reports the two TRCIDs one after the other, each with its
// header, message and detail (the first difference absolute, the second
// signed), and the progress counts its one catalogue row once.
TEST_P(TaxReliefChecksTest, FailingRunReportsTwoChecksForOneRow)
{
    taxRelief("800", "500");
    run({"SE-RL-TAX-RELIEF-1", "RL-PERS-REDUCTION-C"}, QStringLiteral("C"));
    // One row of two done, then both; the run's end resets the bar.
    EXPECT_EQ(progress, (QList<int>{1, 0, 50, 100, 0}));
    ExpectGoldenText(QStringLiteral("tax-relief-report.txt"), stableReport());
}

TEST_P(TaxReliefChecksTest, ADAAgreesWithinTwo)
{
    struct Case
    {
        const char* growth;
        const char* status;
        const char* values;
    };
    // The attendance form: 1,000 K-12 less 5 from small schools plus 3
    // block-grant and 12 revenue-limit funded charter ADA is 1,010; the
    // revenue-limit form: 1,000 non-growth plus the growth.
    const Case cases[] = {
        {"10", "P", "1010|1010|0|0|0"},           {"8", "P", "1010|1008|0|2|0"},
        {"12", "P", "1010|1012|0|-2|0"},          {"7.99", "W", "1010|1007.99|0|2.01|0"},
        {"12.01", "W", "1010|1012.01|0|-2.01|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.growth);
        clearData();
        element(QStringLiteral("A.K12.TOTAL.RL"), QStringLiteral("1000"));
        element(QStringLiteral("A.NEC.RL"), QStringLiteral("5"));
        element(QStringLiteral("A.CH.BG.UNIFIED.SPONSOR.RL"), QStringLiteral("3"));
        element(QStringLiteral("A.CH.RL.FUNDED.RL"), QStringLiteral("12"));
        element(QStringLiteral("RL.NONGROWTH.ADA"), QStringLiteral("1000"));
        element(QStringLiteral("RL.GROWTH.ADA"), QLatin1String(c.growth));
        run({"ADA-RL-COMPARISON"});
        EXPECT_EQ(results("ADA-RL-COMPARISON"), QStringList{QStringLiteral("*|*|*|W|") + c.status});
        // The passing row logs the amounts and the message too.
        EXPECT_EQ(stored("ADA-RL-COMPARISON"),
                  QStringList{QStringLiteral("K-12 ADA reported on the A does not agree with the "
                                             "ADA reported on the RL.|") +
                              c.values});
    }
}

// An attendance typed as words fails the comparison, fatally and without a
// box, naming the element and its value; the next check still runs.
TEST_P(TaxReliefChecksTest, ADAThatIsNoNumberFailsTheComparison)
{
    clearData();
    element(QStringLiteral("A.K12.TOTAL.RL"), QStringLiteral("nine forty"));
    element(QStringLiteral("RL.NONGROWTH.ADA"), QStringLiteral("940"));
    run({"ADA-RL-COMPARISON", "RL-PERS-REDUCTION"});
    EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
    EXPECT_EQ(results("ADA-RL-COMPARISON"), QStringList{"A.K12.TOTAL.RL|*|*|F|F"});
    EXPECT_TRUE(report().contains(QStringLiteral(
        "A.K12.TOTAL.RL holds \"nine forty\", which is not a number: the check could not be made")))
        << report().toStdString();
    EXPECT_FALSE(results("RL-PERS-REDUCTION").isEmpty());
}

// The PERS reduction transfer against the form within 100.00; a basic aid
// entitlement ("0.00" too) exempts the district check, never the county's.
TEST_P(TaxReliefChecksTest, PERSReductionWithinTheToleranceUnlessBasicAid)
{
    struct Case
    {
        const char* transfer;
        QString entitlement; // "-": none
        const char* district;
        const char* county;
    };
    const Case cases[] = {
        {"1100", QStringLiteral("-"), "P", "P"},      {"900", QStringLiteral("-"), "P", "P"},
        {"1100.01", QStringLiteral("-"), "I", "I"},   {"899.99", QStringLiteral("0"), "I", "I"},
        {"899.99", QStringLiteral(" 0 "), "I", "I"},  {"5000", QStringLiteral("0.00"), "P", "M"},
        {"5000", QStringLiteral("125000"), "P", "M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.transfer) + " [" + c.entitlement.toStdString() + "]");
        clearData();
        element(QStringLiteral("RL.PERS.REDUCT"), QStringLiteral("1000"));
        if (c.entitlement != QLatin1String("-"))
            element(QStringLiteral("RL.BASIC.AID.ENT"), c.entitlement);
        gl(Account("06", "0000", "0000", "0000", "8092"), QLatin1String(c.transfer));
        run({"RL-PERS-REDUCTION", "RL-PERS-REDUCTION-C"});
        EXPECT_EQ(results("RL-PERS-REDUCTION"),
                  QStringList{QStringLiteral("*|*|*|WC|") + c.district});
        EXPECT_EQ(results("RL-PERS-REDUCTION-C"),
                  QStringList{QStringLiteral("*|*|*|WC|") + c.county});
        if (QLatin1String(c.county) != QLatin1String("P")) {
            const Currency difference =
                Currency::parse(QString::fromLatin1(c.transfer)) - Currency::fromInteger(1000);
            EXPECT_EQ(values("RL-PERS-REDUCTION-C").value(0).section(u'|', 0, 1),
                      QLatin1String(c.transfer) + QStringLiteral("|1000"));
            EXPECT_EQ(values("RL-PERS-REDUCTION-C").value(0).section(u'|', 3, 3),
                      difference.toString());
        }
    }
}

TEST_P(TaxReliefChecksTest, ADAAndPERSReportMatchItsGoldenText)
{
    element(QStringLiteral("A.K12.TOTAL.RL"), QStringLiteral("2500.5"));
    element(QStringLiteral("A.NEC.RL"), QStringLiteral("12.25"));
    element(QStringLiteral("RL.NONGROWTH.ADA"), QStringLiteral("2400"));
    element(QStringLiteral("RL.PERS.REDUCT"), QStringLiteral("15000"));
    gl("8092", QStringLiteral("14000"));
    run({"ADA-RL-COMPARISON", "RL-PERS-REDUCTION", "RL-PERS-REDUCTION-C"});
    ExpectGoldenText(QStringLiteral("ada-pers-report.txt"), stableReport());
}

} // namespace wexo::review::test
