/*
 * Holds the fixed code vocabularies as constant arrays and answers each lookup by scanning one
 * array in order, comparing the code exactly against each entry's Latin-1 key. Periods, column
 * codes and LEA types answer a pointer to the whole entry. Adoption and district types carry only
 * a text, so they answer that text. Null means the code is unknown, and a returned pointer refers
 * to static data that lives as long as the program.
 */
#include "CodeTables.h"

#include <array>
#include <utility>

namespace wexo {

namespace {

using Year = CodeTables::PeriodYear;

// Each period names the column code its data are kept under, and its index runs 1 to 7 in table
// order.
constexpr std::array<CodeTables::Period, 7> periods{{
    {"BS1", 1, "July 1 Budget (Single Adoption)", Year::Budget, "BB"},
    {"BD1", 2, "July 1 Budget (Dual Adoption)", Year::Budget, "BB"},
    {"BD2", 3, "Sept 8 Budget (Dual Adoption)", Year::Budget, "BB"},
    {"A", 4, "Unaudited Actuals", Year::Actuals, "BA"},
    {"I1", 5, "First Interim", Year::Interim, "IA"},
    {"I2", 6, "Second Interim", Year::Interim, "IA"},
    {"I3", 7, "End of Year Projection", Year::Interim, "IA"},
}};

// IP's index of 0 marks a code that has a description but no index of its own.
constexpr std::array<CodeTables::ColCode, 7> colCodes{{
    {"BB", 1, "Budget"},
    {"BE", 2, "Estimated Actuals"},
    {"BA", 3, "Unaudited Actuals"},
    {"IO", 4, "Original Budget"},
    {"IB", 5, "Board Approved Operating Budget"},
    {"IA", 6, "Actuals to Date"},
    {"IP", 0, "Projected Totals"},
}};

constexpr std::array<CodeTables::LEAType, 3> leaTypes{{
    {"D", "School District", "DISTRICT", "School District"},
    {"C", "County Office of Education", "COUNTY", "County Office of Education"},
    {"J", "Joint Powers Agency", "JPA", "Joint Powers Agency (JPA)"},
}};

constexpr std::array<std::pair<const char*, const char*>, 2> adoptionTypes{{
    {"S", "Single Budget Adoption"},
    {"D", "Dual Budget Adoption"},
}};

// "12" is a district type LEA maintenance accepts, but it has no text.
constexpr std::array<std::pair<const char*, const char*>, 6> districtTypes{{
    {"00", "County Office"},
    {"42", "Joint Powers Agency"},
    {"48", "Administrative Agency"},
    {"52", "Elementary"},
    {"54", "Unified"},
    {"56", "High School"},
}};

// The return type is a pointer to the table's own element type, so one template serves all three
// structured tables. The first entry whose code matches wins.
template <typename Table> auto find(const Table& table, const QString& code) -> decltype(&table[0])
{
    for (const auto& entry : table) {
        if (code == QLatin1String(entry.code)) {
            return &entry;
        }
    }
    return nullptr;
}

// Pair tables hold only a key and a text, so the scan compares the key and answers the text of the
// first match.
template <typename Table> const char* findText(const Table& table, const QString& code)
{
    for (const auto& [key, text] : table) {
        if (code == QLatin1String(key)) {
            return text;
        }
    }
    return nullptr;
}

} // namespace

const CodeTables::Period* CodeTables::FindPeriod(const QString& code)
{
    return find(periods, code);
}

const CodeTables::ColCode* CodeTables::FindColCode(const QString& code)
{
    return find(colCodes, code);
}

const CodeTables::LEAType* CodeTables::FindLEAType(const QString& code)
{
    return find(leaTypes, code);
}

const char* CodeTables::FindAdoptionType(const QString& code)
{
    return findText(adoptionTypes, code);
}

const char* CodeTables::FindDistrictType(const QString& code)
{
    return findText(districtTypes, code);
}

} // namespace wexo
