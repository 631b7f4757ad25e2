// The administration-cost checks.
#include "SupplementalCheckTest.h"

#include <tuple>
#include <vector>

namespace wexo::review::test {

class AdministrationCostChecksTest : public SupplementalCheckTest
{
public:
    // A general-fund cost of goal, function and object.
    void cost(const char* goal, const char* function, const char* object, const QString& value,
              const char* fund = "01")
    {
        gl(Account(QLatin1String(fund), "0000", QLatin1String(goal), QLatin1String(function),
                   QLatin1String(object)),
           value);
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, AdministrationCostChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// Each member's costs must not sum to zero; a negative sum passes. The
// county-office variant counts goal 9000 and objects 7310-7350 but no goal
// above 8500 otherwise; the district variant counts every goal and no
// 7310-7350.
TEST_P(AdministrationCostChecksTest, NotZeroFamily)
{
    struct Case
    {
        const char* name;
        std::vector<std::tuple<const char*, const char*, const char*, const char*>> costs;
        bool otherAdmin;
        bool otherAdminCounty;
        bool board;
    };
    const Case cases[] = {
        {"no rows", {}, false, false, false},
        {"sum zero",
         {{"0000", "7200", "1100", "500"},
          {"0000", "7200", "2100", "-500"},
          {"0000", "7100", "1100", "300"},
          {"0000", "7150", "6500", "-300"}},
         false,
         false,
         false},
        {"negative",
         {{"0000", "7600", "6400", "-1"}, {"0000", "7180", "5900", "-1"}},
         true,
         true,
         true},
        {"goal 8600", {{"8600", "7300", "1100", "40"}}, true, false, false},
        {"goal 9000", {{"9000", "7300", "1100", "40"}}, true, true, false},
        {"transfers", {{"0000", "7300", "7310", "40"}}, false, true, false},
        {"outside",
         {{"0000", "7700", "1100", "40"},
          {"0000", "7200", "6450", "40"},
          {"0000", "7100", "7000", "40"}},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearData();
        for (const auto& [goal, function, object, value] : c.costs)
            cost(goal, function, object, QLatin1String(value));
        // Another fund never counts.
        cost("0000", "7200", "1100", QStringLiteral("999"), "13");
        cost("0000", "7100", "1100", QStringLiteral("999"), "13");
        run({"OTHER-ADMIN-NOT-ZERO", "OTHER-ADMN-NT-ZERO-C", "BD-SUPT-NOT-ZERO"});
        const auto expected = [](bool passes) {
            return QStringList{passes ? "*|*|*|W|P" : "*|*|*|W|W"};
        };
        EXPECT_EQ(results("OTHER-ADMIN-NOT-ZERO"), expected(c.otherAdmin));
        EXPECT_EQ(results("OTHER-ADMN-NT-ZERO-C"), expected(c.otherAdminCounty));
        EXPECT_EQ(results("BD-SUPT-NOT-ZERO"), expected(c.board));
        if (!c.board) {
            EXPECT_EQ(values("BD-SUPT-NOT-ZERO"), QStringList{"0||0|0|0"});
        }
    }
}

// Board and superintendent costs against 10,000.00 of other general
// administration (less when the case says so): the ratio is brought to four
// decimals before it is compared with 5%.
TEST_P(AdministrationCostChecksTest, RatioFamily)
{
    struct Case
    {
        const char* name;
        QString board;          // "" for no board rows
        QString administration; // "" for no administration rows
        const char* ratio;      // stored; "" when both pass
        const char* shown;      // the ratio line of BD-SUPT-VS-ADMIN
    };
    const Case cases[] = {
        {"500", "500", "10000", "", ""},
        {"499.99", "499.99", "10000", "", ""},
        {"499", "499", "10000", "0.0499", "Ratio is 4.99%\r\n"},
        {"administration zero", "499", "0", "0", "Ratio is 0.00%\r\n"},
        {"both empty", "", "", "", ""},
        {"board empty", "", "10000", "0", "Ratio is 0.00%\r\n"},
        {"negative board", "-600", "10000", "-0.06", "Ratio is -6.00%\r\n"},
        {"both negative", "-600", "-10000", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearData();
        if (!c.board.isEmpty())
            cost("0000", "7150", "1100", c.board);
        if (!c.administration.isEmpty())
            cost("0000", "7400", "2100", c.administration);
        run({"BD-SUPT-VS-ADMIN", "BD-SUPT-VS-ADMIN-C"});
        const bool passes = QLatin1String(c.ratio).isEmpty();
        for (const char* TRCID : {"BD-SUPT-VS-ADMIN", "BD-SUPT-VS-ADMIN-C"}) {
            SCOPED_TRACE(TRCID);
            EXPECT_EQ(results(QLatin1String(TRCID)),
                      QStringList{passes ? "*|*|*|W|P" : "*|*|*|W|W"});
            if (!passes) {
                EXPECT_EQ(values(QLatin1String(TRCID)).value(0).section(u'|', 4),
                          QLatin1String(c.ratio));
            }
        }
        if (!passes) {
            EXPECT_TRUE(report().contains(QLatin1String(c.shown))) << report().toStdString();
        }
        // Only the rows of a group are listed.
        EXPECT_EQ(report().contains(QStringLiteral("01-0000-0-0000-7150-1100")),
                  !passes && !c.board.isEmpty());
    }
}

// Object 6450 lies in the district variant's range 6400-6500, not among the
// county variant's objects 6400 and 6500.
TEST_P(AdministrationCostChecksTest, Object6450CountsInTheDistrictVariantOnly)
{
    cost("0000", "7100", "6450", QStringLiteral("500"));
    cost("0000", "7200", "1100", QStringLiteral("10000"));
    run({"BD-SUPT-VS-ADMIN", "BD-SUPT-VS-ADMIN-C"});
    EXPECT_EQ(results("BD-SUPT-VS-ADMIN"), QStringList{"*|*|*|W|P"});
    EXPECT_EQ(results("BD-SUPT-VS-ADMIN-C"), QStringList{"*|*|*|W|W"});
    EXPECT_EQ(values("BD-SUPT-VS-ADMIN-C"), QStringList{"0|10000|0|0|0"});
}

// Four with exceptions: the listings, totals and ratio lines of both
// ratio variants and the not-zero details' line ends.
TEST_P(AdministrationCostChecksTest, ReportMatchesItsGoldenText)
{
    cost("0000", "7100", "1100", QStringLiteral("120"));
    cost("0000", "7180", "6500", QStringLiteral("80.5"), "03");
    cost("0000", "7200", "1100", QStringLiteral("6000"));
    cost("0000", "7600", "5900", QStringLiteral("-6000"), "06");
    cost("8600", "7300", "7310", QStringLiteral("5000"));
    run({"OTHER-ADMIN-NOT-ZERO", "OTHER-ADMN-NT-ZERO-C", "BD-SUPT-NOT-ZERO", "BD-SUPT-VS-ADMIN",
         "BD-SUPT-VS-ADMIN-C"});
    ExpectGoldenText(QStringLiteral("administration-cost-report.txt"), stableReport());
}

} // namespace wexo::review::test
