#include "import/ImportRules.h"

#include <gtest/gtest.h>

using namespace wexo::importrules;

namespace {

TEST(ImportRules, ZeroAmounts)
{
    const std::pair<const char*, bool> cases[] = {
        {"0", true},    {"0.00", true},     {"  -0.0", true}, {"", true},
        {"abc", true},  {"0,500.00", true}, {"0.01", false},  {"1,234.50", false},
        {"+12", false}, {"-0.0001", false}, {"00.", true},    {"5e3", false},
    };
    for (const auto& [text, zero] : cases)
        EXPECT_EQ(leadingNumberIsZero(QString::fromLatin1(text)), zero) << text;
}

TEST(ImportRules, SkippedLinesReservedCodesAndPrefixes)
{
    EXPECT_TRUE(isSkippedBudgetFund("BB", "95"));
    EXPECT_FALSE(isSkippedBudgetFund("BA", "95"));
    EXPECT_TRUE(isSkippedBalanceSheet("IP", "9699"));
    EXPECT_FALSE(isSkippedBalanceSheet("BB", "9700"));
    EXPECT_FALSE(isSkippedBalanceSheet("BE", "9150"));
    for (const char* code : {"IMPORT.LOCKED", "TRC.VALID", "01GL.DATETIME.LAST.SAVED"})
        EXPECT_TRUE(isReservedElement(QString::fromLatin1(code))) << code;
    EXPECT_FALSE(isReservedElement("TRC.VALIDATED"));
    EXPECT_EQ(elementPrefix("SE.FED.CONT"), QStringLiteral("SE."));
    EXPECT_EQ(elementPrefix("NODOT"), QStringLiteral("NODOT"));
    EXPECT_EQ(elementPrefix(".LEAD"), QStringLiteral(".LEAD"));
}

// Each data set once, whatever its number of funds, in the order of the keys.
TEST(ImportRules, RecalculationListHoldsEachDataSetOnce)
{
    const QStringList keys = {"12345   2002A   BA  01", "12345   2002A   BA  13",
                              "12346   2003BS1 BB  01", "12345   2002A   BA  02"};
    EXPECT_EQ(recalculationList(keys), QStringLiteral("12345,2002,A,BA;12346,2003,BS1,BB;"));
    EXPECT_EQ(recalculationList({}), QString());
}

} // namespace
