// The indirect-cost-rate worksheet checks.
#include "SupplementalCheckTest.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace wexo::review::test {

class IndirectCostRateChecksTest : public SupplementalCheckTest
{
public:
    // Data-processing costs of undistributed goal 0000 and the rows around
    // them that do not count.
    void dataProcessing()
    {
        // Every row below is fund 01, 03 or 06 at function 7700 and goal 0000 or 9000, except one
        // field changed per row; the distinct amounts make any wrong inclusion show, so the
        // 1,750.00 total is 500 + 0 + 250 + 1000, and the 7200, 6450 and fund 13 rows add nothing.
        gl(Account("01", "0000", "0000", "7700", "1100"), QStringLiteral("500"));
        gl(Account("03", "0000", "0000", "7700", "6500"), QStringLiteral("0"));
        gl(Account("06", "0000", "0000", "7700", "7350"), QStringLiteral("250"));
        gl(Account("01", "0000", "9000", "7700", "1100"), QStringLiteral("1000"));
        gl(Account("01", "0000", "0000", "7200", "1100"), QStringLiteral("2000"));
        gl(Account("01", "0000", "0000", "7700", "6450"), QStringLiteral("4000"));
        gl(Account("13", "0000", "0000", "7700", "1100"), QStringLiteral("8000"));
    }

    // The two elements are the worksheet's redistribution amounts; one check reads their sum, the
    // other takes support alone as the redistributed figure when facilities is 0.
    void worksheet(const QString& support, const QString& facilities)
    {
        element(QStringLiteral("ICR.SUPPORT.TOTAL"), support);
        element(QStringLiteral("ICR.SUPPORT.FACILITIES"), facilities);
    }
};

// Each test runs once per engine from allEngines(), named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, IndirectCostRateChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// Without redistribution data (the two amounts sum to zero) every
// undistributed data-processing row is listed, zero amounts too; any other
// sum, or no such rows, passes.
TEST_P(IndirectCostRateChecksTest, RedistributionDataOrTheRowsListed)
{
    struct Case
    {
        const char* name;
        QString support;
        QString facilities;
        bool rows;
        bool listed;
    };
    // A support of "-" writes no worksheet at all, which behaves like a zero sum; 100 and -100
    // cancel to the same state.
    const Case cases[] = {
        {"none", "-", "-", true, true},       {"cancel out", "100", "-100", true, true},
        {"positive", "50", "0", true, false}, {"negative", "0", "-50", true, false},
        {"no rows", "0", "0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty data so rows and elements of the previous case cannot leak
        // in.
        clearData();
        if (c.support != QLatin1String("-"))
            worksheet(c.support, c.facilities);
        if (c.rows)
            dataProcessing();
        run({"DP-REDISTRIBUTE"});
        // The logged result is the same in every case; only the report tells a listed case from a
        // passing one.
        EXPECT_EQ(results("DP-REDISTRIBUTE"), QStringList{"*|*|*|O|P"});
        // The header is followed by the goal 0000 rows in fund order; the zero-amount 03 row is
        // still listed, and rows after the first carry a trailing tab.
        const QString listing = QStringLiteral(
            "          ACCOUNT\r\nFD - RS - PY - GO - FN - OB \t     VALUE______\r\n\r\n"
            "01-0000-0-0000-7700-1100\t          500.00\r\n"
            "03-0000-0-0000-7700-6500\t            0.00\t\r\n"
            "06-0000-0-0000-7700-7350\t          250.00\t\r\n");
        EXPECT_EQ(report().contains(listing), c.listed) << report().toStdString();
        EXPECT_EQ(report().contains(QStringLiteral("DP-REDISTRIBUTE - (O) - Data to redistribute")),
                  c.listed);
    }
}

// The redistributed amount may reach the data-processing costs of goals
// 0000 and 9000 (1,750.00 here), not pass them.
TEST_P(IndirectCostRateChecksTest, RedistributionWithinTheLedgersCosts)
{
    struct Case
    {
        const char* name;
        const char* redistributed;
        bool rows;
        QStringList values; // of the exception, none when it passes
    };
    // The limit is inclusive: 1750 passes and 1750.01 fails with a 0.01 difference; with no ledger
    // rows the limit is 0, so 0 passes and 20 fails.
    const Case cases[] = {
        {"equal", "1750", true, {}},
        {"one cent above", "1750.01", true, {"1750.01|1750|0|0.01|0"}},
        {"no rows, none", "0", false, {}},
        {"no rows, some", "20", false, {"20|0|0|20|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearData();
        worksheet(QLatin1String(c.redistributed), QStringLiteral("0"));
        if (c.rows)
            dataProcessing();
        run({"DP-OVERDISTRIBUTED"});
        EXPECT_EQ(results("DP-OVERDISTRIBUTED"),
                  QStringList{c.values.isEmpty() ? "*|*|*|F|P" : "*|*|*|F|F"});
        if (!c.values.isEmpty()) {
            EXPECT_EQ(values("DP-OVERDISTRIBUTED"), c.values);
        }
    }
    // No worksheet means 0 redistributed against a ledger total of -5, so 0 already exceeds it and
    // the difference is 0 - (-5) = 5.
    clearData();
    gl(Account("01", "0000", "0000", "7700", "1100"), QStringLiteral("-5"));
    run({"DP-OVERDISTRIBUTED"});
    EXPECT_EQ(values("DP-OVERDISTRIBUTED"), QStringList{"0|-5|0|5|0"});
    EXPECT_TRUE(report().contains(QStringLiteral(
        "Total Redistributed Data Processing Costs (Part II, Item C)            0.00\r\n"
        "                             Total Data Processing Services           -5.00\r\n"
        "                                                 Difference            5.00\r\n\r\n")))
        << report().toStdString();
}

// The ratios are brought to four decimals before they are compared: the
// stored ratio decides, and shows in the detail and the result.
TEST_P(IndirectCostRateChecksTest, RatiosAreRoundedBeforeTheyAreCompared)
{
    struct Case
    {
        const char* TRCID;
        const char* numeratorElement;
        const char* denominatorElement;
        const char* numerator;
        const char* denominator;
        const char* percentage; // stored; "" when it passes
        const char* shown;
    };
    // CU-CENTRAL-ADMIN passes up to 0.25 and IC-PCT up to 0.10, after rounding to four places:
    // 0.250049 becomes 0.2500 and passes, 0.25006 becomes 0.2501 and fails. A zero denominator
    // stores 0 and fails like a zero ratio, 4/100000 rounds to 0 and fails, and negative ratios
    // pass.
    const Case cases[] = {
        {"CU-CENTRAL-ADMIN", "ICR.CLASS.UNITS.ADMIN", "ICR.CLASS.UNITS.TOTAL", "25", "100", "", ""},
        {"CU-CENTRAL-ADMIN", "ICR.CLASS.UNITS.ADMIN", "ICR.CLASS.UNITS.TOTAL", "250049", "1000000",
         "", ""},
        {"CU-CENTRAL-ADMIN", "ICR.CLASS.UNITS.ADMIN", "ICR.CLASS.UNITS.TOTAL", "25006", "100000",
         "0.2501", "is 25.01%\r\n\r\n"},
        {"CU-CENTRAL-ADMIN", "ICR.CLASS.UNITS.ADMIN", "ICR.CLASS.UNITS.TOTAL", "4", "0", "0",
         "is 0.00%\r\n\r\n"},
        {"CU-CENTRAL-ADMIN", "ICR.CLASS.UNITS.ADMIN", "ICR.CLASS.UNITS.TOTAL", "4", "100000", "0",
         "is 0.00%\r\n\r\n"},
        {"CU-CENTRAL-ADMIN", "ICR.CLASS.UNITS.ADMIN", "ICR.CLASS.UNITS.TOTAL", "-3", "10", "", ""},
        {"IC-PCT", "ICR.TOTAL", "ICR.BASE.COSTS.TOTAL", "10", "100", "", ""},
        {"IC-PCT", "ICR.TOTAL", "ICR.BASE.COSTS.TOTAL", "10006", "100000", "0.1001",
         "(Item A5/Item B14)\t\t          10.01%\r\n\r\n"},
        {"IC-PCT", "ICR.TOTAL", "ICR.BASE.COSTS.TOTAL", "12.5", "100", "0.125",
         "(Item A5/Item B14)\t\t          12.50%\r\n\r\n"},
        {"IC-PCT", "ICR.TOTAL", "ICR.BASE.COSTS.TOTAL", "12.5", "0", "0",
         "(Item A5/Item B14)\t\t           0.00%\r\n\r\n"},
        {"IC-PCT", "ICR.TOTAL", "ICR.BASE.COSTS.TOTAL", "-1", "100", "", ""},
        // A percentage longer than its field keeps its first 16 characters.
        {"IC-PCT", "ICR.TOTAL", "ICR.BASE.COSTS.TOTAL", "1000000", "0.0001", "10000000000",
         "(Item A5/Item B14)\t\t1000000000000.00\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.TRCID) + " " + c.numerator + "/" + c.denominator);
        clearData();
        element(QLatin1String(c.numeratorElement), QLatin1String(c.numerator));
        element(QLatin1String(c.denominatorElement), QLatin1String(c.denominator));
        run({QLatin1String(c.TRCID)});
        // An empty stored percentage marks a passing case, which logs no values to compare.
        const bool passes = QLatin1String(c.percentage).isEmpty();
        EXPECT_EQ(results(QLatin1String(c.TRCID)), QStringList{passes ? "*|*|*|W|P" : "*|*|*|W|W"});
        if (!passes) {
            // The stored ratio is the fifth field of the values onward, e.g. "0.125" from
            // "125000|1000000|0|0|0.125".
            EXPECT_EQ(values(QLatin1String(c.TRCID)).value(0).section(u'|', 4),
                      QLatin1String(c.percentage));
            EXPECT_TRUE(report().contains(QLatin1String(c.shown))) << report().toStdString();
        }
    }
}

// The classroom units are read by the rule of amounts (grouping commas
// allowed); any other text ends the check before it begins.
TEST_P(IndirectCostRateChecksTest, ClassUnitsAreReadAsAmounts)
{
    struct Case
    {
        const char* administration;
        const char* total;
        bool read;
    };
    // A count that is no number fails the check, before it begins, as a
    // fatal exception of the catalogue's TRCID naming the element; no box.
    const Case cases[] = {
        {"nan", "100", false},   {"25", "inf", false},      {"inf", "100", false},
        {"2.5e1", "100", false}, {"2,500", "10,000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.administration) + "/" + c.total);
        clearData();
        element(QStringLiteral("ICR.CLASS.UNITS.ADMIN"), QLatin1String(c.administration));
        element(QStringLiteral("ICR.CLASS.UNITS.TOTAL"), QLatin1String(c.total));
        run({"CU-CENTRAL-ADMIN"});
        // Consumed means the dialog script saw no message box it did not expect, so a rejected
        // count raises none.
        EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
        // The administration count is checked first, so the total is named only when the
        // administration is valid and the total is "inf".
        const QString unread = QLatin1String(c.total) == u"inf"
                                   ? QStringLiteral("ICR.CLASS.UNITS.TOTAL")
                                   : QStringLiteral("ICR.CLASS.UNITS.ADMIN");
        EXPECT_EQ(results("CU-CENTRAL-ADMIN"),
                  c.read ? QStringList{"*|*|*|W|P"} : QStringList{unread + "|*|*|F|F"});
    }
}

TEST_P(IndirectCostRateChecksTest, IndirectCostLineAndValues)
{
    element(QStringLiteral("ICR.TOTAL"), QStringLiteral("125000"));
    element(QStringLiteral("ICR.BASE.COSTS.TOTAL"), QStringLiteral("1000000"));
    run({"IC-PCT"});
    EXPECT_TRUE(report().contains(QStringLiteral(
        "IC-PCT - (W) - The percentage of indirect costs before the carry forward adjustment (ICR "
        "Part III, Item C) is either zero or exceeds 10%. Please review the Indirect Cost Rate "
        "worksheet and make any necessary corrections.\tEXCEPTION\r\n\r\n"
        "Total Indirect Costs (Part III, Item A5 on Form ICR)\t      125,000.00\r\n"
        "Total Base Costs (Part III, Item B14 on Form ICR)\t    1,000,000.00\r\n"
        "Percentage of Indirect Costs (Item A5/Item B14)\t\t          12.50%\r\n\r\n")))
        << report().toStdString();
    // 125000/1000000 stores 0.125, shown as 12.50% and flagged because it exceeds 10%.
    EXPECT_EQ(values("IC-PCT"), QStringList{"125000|1000000|0|0|0.125"});

    // In the report's type the three figures end at one place on the line.
    QTextDocument& document = engine->report().document();
    // Asking for the size lays the document out, so each block's layout has lines to measure
    // below.
    document.size();
    QList<qreal> ends;
    // For each of the three labelled lines, records the x position just after its last character,
    // which is where its figure ends.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (const char* label : {"Total Indirect Costs", "Total Base Costs", "Percentage of"}) {
            if (text.startsWith(QLatin1String(label)))
                ends << block.layout()->lineAt(0).cursorToX(int(text.size()));
        }
    }
    // Exactly one block per label must exist, or the comparisons below would index past the list.
    ASSERT_EQ(ends.size(), 3);
    // Equal end positions show the three figures are right-aligned to one column in the report's
    // font, not just padded to equal character counts.
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(ends[1], ends[2]);
}

} // namespace wexo::review::test
