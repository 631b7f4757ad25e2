/*
 * Tests the code tables of WexoUtilities, which map period and column codes to an index,
 * description, fiscal year and column code, and turn the LEA, adoption and district type codes
 * held in WexoVars into display names. The fixture links one shared WexoVars with distinct years
 * into the utilities, so year lookups read whatever that object holds when called. Unknown codes
 * give 0, an empty string or "Unknown ..." text. Index lookups of unknown codes also show a
 * message box, which each test scripts beforehand through ScopedDialogScript.
 */
#include "platform/ui/ScopedDialogScript.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"

#include <gtest/gtest.h>

using namespace wexo;
using namespace wexo::ui;

namespace {

class CodeTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The three years differ so each period case shows which year it reads: budget periods
        // give 2003, actuals 2002 and interims 2004.
        m_vars->setBudgetFY("2003");
        m_vars->setActualsFY("2002");
        m_vars->setInterimFY("2004");
        // Linked after the years are set, so the Periods cases see these values.
        m_utilities.LinkVars(m_vars);
    }

    // Expects the box an index operation shows for an unknown code.
    static void expectUnknown(ScopedDialogScript& dialogs, const QString& text)
    {
        // The title, Ok-only buttons and absent icon must all match the box that is shown.
        dialogs->expectMessage("WexoUtil", text).buttons(Buttons::Ok).icon(Icon::None);
    }

    // Shared so a test can change a year after linking and the utilities see it, as
    // PeriodYearFollowsTheSharedState relies on.
    std::shared_ptr<WexoVars> m_vars = std::make_shared<WexoVars>();
    WexoUtilities m_utilities;
};

} // namespace

TEST_F(CodeTablesTest, Periods)
{
    const struct
    {
        QString period;
        int index;
        QString description, year, colCode;
    } cases[] = {
        {"BS1", 1, "July 1 Budget (Single Adoption)", "2003", "BB"},
        {"BD1", 2, "July 1 Budget (Dual Adoption)", "2003", "BB"},
        {"BD2", 3, "Sept 8 Budget (Dual Adoption)", "2003", "BB"},
        {"A", 4, "Unaudited Actuals", "2002", "BA"},
        {"I1", 5, "First Interim", "2004", "IA"},
        {"I2", 6, "Second Interim", "2004", "IA"},
        {"I3", 7, "End of Year Projection", "2004", "IA"},
    };
    // Declared with no expected message, so a box raised for any known period would be unscripted.
    ScopedDialogScript dialogs;
    for (const auto& c : cases) {
        EXPECT_EQ(m_utilities.PeriodIndex(c.period), c.index) << c.period.toStdString();
        EXPECT_EQ(WexoUtilities::PeriodDesc(c.period), c.description);
        EXPECT_EQ(m_utilities.PeriodYear(c.period), c.year);
        EXPECT_EQ(WexoUtilities::PeriodColCode(c.period), c.colCode);
    }
}

TEST_F(CodeTablesTest, UnknownPeriods)
{
    // Matching is exact: lower case, a leading or trailing blank, the empty string and an interim
    // past I3 all count as unknown.
    for (const QString period : {"a", " A", "A ", "bs1", "", "I4"}) {
        // A fresh script per period, since each unknown PeriodIndex call shows its own box.
        ScopedDialogScript dialogs;
        expectUnknown(dialogs, "Unknown Period passed to PeriodIndex");
        EXPECT_EQ(m_utilities.PeriodIndex(period), 0);
        EXPECT_EQ(WexoUtilities::PeriodDesc(period), QStringLiteral("Unknown Period"));
        EXPECT_EQ(m_utilities.PeriodYear(period), QString());
        EXPECT_EQ(WexoUtilities::PeriodColCode(period), QString());
    }
}

TEST_F(CodeTablesTest, PeriodYearFollowsTheSharedState)
{
    // Set after LinkVars, so "A" giving 2001 shows the year is read at call time, not kept from
    // linking.
    m_vars->setActualsFY("2001");
    EXPECT_EQ(m_utilities.PeriodYear("A"), QStringLiteral("2001"));
}

TEST_F(CodeTablesTest, ColumnCodes)
{
    const struct
    {
        QString code;
        int index;
        QString description;
    } cases[] = {
        {"BB", 1, "Budget"},
        {"BE", 2, "Estimated Actuals"},
        {"BA", 3, "Unaudited Actuals"},
        {"IO", 4, "Original Budget"},
        {"IB", 5, "Board Approved Operating Budget"},
        {"IA", 6, "Actuals to Date"},
        // Described but not indexed.
        {"IP", 0, "Projected Totals"},
        {"bb", 0, "Unknown Type of Data"},
        {"BB ", 0, "Unknown Type of Data"},
        {"", 0, "Unknown Type of Data"},
    };
    for (const auto& c : cases) {
        ScopedDialogScript dialogs;
        // Index 0 marks the cases where ColCodeIndex shows a box; "IP" has a description yet still
        // counts as unknown to the index.
        if (c.index == 0) {
            expectUnknown(dialogs, "Unknown ColCode passed to ColCodeIndex");
        }
        EXPECT_EQ(m_utilities.ColCodeIndex(c.code), c.index) << c.code.toStdString();
        EXPECT_EQ(WexoUtilities::ColCodeDesc(c.code), c.description);
    }
}

TEST_F(CodeTablesTest, LEATypes)
{
    const struct
    {
        QString type, name, caps;
    } cases[] = {
        {"D", "School District", "DISTRICT"}, {"C", "County Office of Education", "COUNTY"},
        {"J", "Joint Powers Agency", "JPA"},  {"", "Unknown LEA Type", "UNKNOWN"},
        {"d", "Unknown LEA Type", "UNKNOWN"},
    };
    for (const auto& c : cases) {
        m_vars->setCurrentLEAType(c.type);
        // Reset before each call so a write to the header by LEATypeName would show up; the caps
        // abbreviation, by contrast, is expected to change.
        m_vars->setLEATypeNameHeader("kept");
        EXPECT_EQ(m_utilities.LEATypeName(), c.name) << c.type.toStdString();
        EXPECT_EQ(m_vars->LEATypeNameAbbrCAPS(), c.caps);
        EXPECT_EQ(m_vars->LEATypeNameHeader(), QStringLiteral("kept"));
    }
}

TEST_F(CodeTablesTest, AdoptionAndDistrictTypes)
{
    const struct
    {
        QString code, text;
    } adoptions[] = {
        {"S", "Single Budget Adoption"},
        {"D", "Dual Budget Adoption"},
        {"s", "Unknown Adoption Type"},
        {"", "Unknown Adoption Type"},
    };
    for (const auto& c : adoptions) {
        m_vars->setCurrentAdoptionType(c.code);
        EXPECT_EQ(m_utilities.AdoptionDesc(), c.text) << c.code.toStdString();
    }
    const struct
    {
        QString code, text;
    } districts[] = {
        {"00", "County Office"},
        {"42", "Joint Powers Agency"},
        {"48", "Administrative Agency"},
        {"52", "Elementary"},
        {"54", "Unified"},
        {"56", "High School"},
        {"12", "Unknown District Type"},
        {"0", "Unknown District Type"},
    };
    // District codes compare as whole text, so "0" does not match "00".
    for (const auto& c : districts) {
        m_vars->setCurrentDistrictType(c.code);
        EXPECT_EQ(m_utilities.DistrictTypeName(), c.text) << c.code.toStdString();
    }
}

// No LinkVars call: the utilities use their own WexoVars, where no year or LEA type is set, so
// both lookups fall to their empty or unknown results.
TEST(CodeTablesUnlinked, OwnSharedStateHoldsNoYears)
{
    WexoUtilities utilities;
    EXPECT_EQ(utilities.PeriodYear("BS1"), QString());
    EXPECT_EQ(utilities.LEATypeName(), QStringLiteral("Unknown LEA Type"));
    EXPECT_EQ(utilities.Vars().LEATypeNameAbbrCAPS(), QStringLiteral("UNKNOWN"));
}
