#include "main/template/WriteBinding.h"

#include "platform/sheet/Book.h"
#include "util/WexoUtilities.h"

#include <gtest/gtest.h>

using namespace wexo;
using namespace wexo::tmpl;

namespace {

TEST(WriteBinding, NamesGiveTheirCellAndOthersNone)
{
    struct Case
    {
        const char* name;
        bool binding;
        int row = 0, col = 0, sheet = 0;
    };
    const Case cases[] = {
        {"R2__C3__S1", true, 2, 3, 1},
        {"R1000__C20__S12", true, 1000, 20, 12},
        {"R007__C1__S1", true, 7, 1, 1},
        // Too large for a number: it reads 0, as it always did.
        {"R99999999999__C1__S1", true, 0, 1, 1},
        {"R__C3__S1", false},
        {"R2__C3__S", false},
        {"R2__C3__S1x", false},
        {"R2__C3", false},
        {"r2__C3__S1", false},
        {"R2_C3__S1", false},
        {"xR2__C3__S1", false},
        {"R-2__C3__S1", false},
        {"R2__C3__S1 ", false},
        {"", false},
        {"LastCol", false},
    };
    for (const Case& c : cases) {
        const auto binding = WriteBinding::fromName(QString::fromUtf8(c.name));
        ASSERT_EQ(binding.has_value(), c.binding) << c.name;
        if (!binding)
            continue;
        EXPECT_EQ(binding->row, c.row) << c.name;
        EXPECT_EQ(binding->col, c.col) << c.name;
        EXPECT_EQ(binding->sheet, c.sheet) << c.name;
    }
    EXPECT_EQ((WriteBinding{12, 3, 2}.name()), QStringLiteral("R12__C3__S2"));
}

// The call string read straight from a text constant is the one the general
// reading gives: the definition written back, its first token, "~" turned
// into a double quote. Definitions that are no plain text constant take the
// general reading.
TEST(WriteBinding, CallStringIsTheDefinitionsFirstTokenWithQuotesBack)
{
    struct Case
    {
        QString definition;
        bool constant; // read without the general reading
        const char* callString;
    };
    const Case cases[] = {
        {WriteBinding::definitionOf(QStringLiteral("W,,USEL,A.1,2003,BB")), true,
         "W,,USEL,A.1,2003,BB"},
        {WriteBinding::definitionOf(QStringLiteral("W,,EXECUTE,\"update t set a = ?\",2,3")), true,
         "W,,EXECUTE,\"update t set a = ?\",2,3"},
        {WriteBinding::definitionOf(QString()), true, ""},
        {QStringLiteral("\"~\""), true, "\""},
        {QStringLiteral("=\" W ,, USGL \""), true, " W ,, USGL "},
        // A double quote inside the constant: the general reading.
        {QStringLiteral("\"W,,USEL,\"\"A\"\",1\""), false, "W,,USEL,\"A\",1"},
        {QStringLiteral("\"\"\"\""), false, "\"\""},
        // Not one text constant.
        {QStringLiteral("\"W,,USEL\"&\",A.1\""), false, "W,,USEL\"&"},
        {QStringLiteral("Sheet1!$B$2"), false, "Sheet1!$B$2"},
        {QStringLiteral("12"), false, "12"},
        {QStringLiteral("W,,USEL,A.1"), false, "W"},
        {QStringLiteral("=(\"W,,USEL\""), false, "(\"W"},
    };
    sheet::Book book;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition.toStdString());
        book.defineName(QStringLiteral("R2__C2__S1"), c.definition);
        const int index = book.nameCount();
        EXPECT_EQ(book.nameTextAt(index).has_value() && !book.nameTextAt(index)->contains(u'"'),
                  c.constant);
        QString general =
            WexoUtilities::GetToken(book.nameDefinitionAt(index), 1, QStringLiteral(","));
        general.replace(u'~', u'"');
        EXPECT_EQ(WriteBinding::callStringAt(book, index), general);
        EXPECT_EQ(general, QString::fromUtf8(c.callString));
    }
}

} // namespace
