/*
 * Checks Module1's static lookups that turn short codes into display text. It covers the period
 * and column-code descriptions, and the LEA type name together with the fields LEATypeName writes
 * into the shared AppState. Each table of cases runs through a gtest value-parameterized suite.
 */
#include "TestWindows.h"
#include "main/shell/Module1.h"

#include <gtest/gtest.h>

using namespace wexo::shell;

namespace {

// One raw code and the two descriptions expected for it; all three are Latin-1 literals converted
// inside each assertion.
struct DescCase
{
    const char* code;
    const char* period;
    const char* colCode;
};

class CodeTextTest : public ::testing::TestWithParam<DescCase>
{
};

// Codes read from fixed-width columns carry blanks; letter case still counts.
TEST_P(CodeTextTest, CodesAreTrimmedButCaseCounts)
{
    // The same code feeds both lookups, so each row pins two mappings. " A " trims to a period but
    // is no column code, "BB  " trims to a column code but is no period, and "a" and "bb" match
    // neither.
    const DescCase& c = GetParam();
    EXPECT_EQ(Module1::PeriodDesc(QString::fromLatin1(c.code)), QString::fromLatin1(c.period));
    EXPECT_EQ(Module1::ColCodeDesc(QString::fromLatin1(c.code)), QString::fromLatin1(c.colCode));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CodeTextTest,
    ::testing::Values(DescCase{" A ", "Unaudited Actuals", "Unknown Type of Data"},
                      DescCase{"a", "Unknown Period", "Unknown Type of Data"},
                      DescCase{"BB  ", "Unknown Period", "Budget"},
                      DescCase{"bb", "Unknown Period", "Unknown Type of Data"},
                      DescCase{"I3", "End of Year Projection", "Unknown Type of Data"}));

struct LEATypeCase
{
    const char* type;
    const char* name;
    const char* caps;
    const char* header;
};

class LEATypeNameTest : public ::testing::TestWithParam<LEATypeCase>
{
};

TEST_P(LEATypeNameTest, SetsCapitalsAndHeaderOfAKnownType)
{
    const LEATypeCase& c = GetParam();
    AppState& state = Module1::state();
    // The state is process-wide, so it is reset first. The header is then seeded so the
    // unknown-type row can show that it is left untouched.
    state = AppState();
    state.LEATypeNameHeader = QStringLiteral("as before");
    state.CurrentLEAType = QString::fromLatin1(c.type);
    // LEATypeName returns the name and, as a side effect, sets the capitals and header fields
    // checked next.
    EXPECT_EQ(Module1::LEATypeName(), QString::fromLatin1(c.name));
    EXPECT_EQ(state.LEATypeNameAbbrCAPS, QString::fromLatin1(c.caps));
    EXPECT_EQ(state.LEATypeNameHeader, QString::fromLatin1(c.header));
}

// For "X" the capitals become "UNKNOWN" but the header keeps "as before"; only the known types
// write it.
INSTANTIATE_TEST_SUITE_P(
    Types, LEATypeNameTest,
    ::testing::Values(LEATypeCase{"D", "School District", "DISTRICT", "School District"},
                      LEATypeCase{"C", "County Office of Education", "COUNTY",
                                  "County Office of Education"},
                      LEATypeCase{"J", "Joint Powers Agency", "JPA", "Joint Powers Agency (JPA)"},
                      LEATypeCase{"X", "Unknown LEA Type", "UNKNOWN", "as before"}));

} // namespace
