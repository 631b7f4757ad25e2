#include "EngineFixture.h"
#include "platform/sheet/SheetError.h"

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::BookFixture;

namespace {

class Evaluation : public BookFixture
{
};

TEST_F(Evaluation, FormulasAreComputedInTheEvaluationCell)
{
    put(1, 1, QStringLiteral("template text"));
    put(3, 2, QStringLiteral("40"));
    EXPECT_DOUBLE_EQ(engine.FormulaNumeric(QStringLiteral("B3+2")), 42);
    EXPECT_EQ(sheet().formula(1, 1), QStringLiteral("B3+2"));
    // A text or error result reads 0 as a number.
    EXPECT_DOUBLE_EQ(engine.FormulaNumeric(QStringLiteral("\"abc\"")), 0);
    EXPECT_DOUBLE_EQ(engine.FormulaNumeric(QStringLiteral("1/0")), 0);
    EXPECT_EQ(engine.FormulaString(QStringLiteral("1/0")), QStringLiteral("#DIV/0!"));
    // The shown text follows the evaluation cell's number format.
    sheet::CellFormat format = sheet().format(1, 1);
    format.numberFormat = QStringLiteral("0.00");
    sheet().setFormat(1, 1, format);
    EXPECT_EQ(engine.FormulaString(QStringLiteral("B3/4")), QStringLiteral("10.00"));
    // Evaluating "" leaves the cell empty.
    engine.FormulaString(QString());
    EXPECT_EQ(sheet().entry(1, 1), QString());
    // A name that does not exist is the component's 20006.
    try {
        engine.FormulaNumeric(QStringLiteral("NoSuchName"));
        FAIL() << "expected 20006";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), sheet::SheetError::NameNotFound);
    }
}

TEST_F(Evaluation, DefinedNames)
{
    book.defineName(QStringLiteral("Title"), QStringLiteral("\"Budget\""));
    book.defineName(QStringLiteral("Broken"), QStringLiteral("1/0"));
    book.defineName(QStringLiteral("Sum"), QStringLiteral("1+2"));
    EXPECT_EQ(engine.GetDefinedName(QStringLiteral("Title")), QStringLiteral("\"Budget\""));
    EXPECT_EQ(engine.GetDefinedName(QStringLiteral("Missing")), QString());
    struct Case
    {
        const char* name;
        const char* value;
    };
    const Case cases[] = {{"Title", "Budget"}, {"Broken", "1/0"}, {"Sum", "3"}, {"Missing", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(engine.GetDefinedNameFormulaString(QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.value))
            << c.name;
}

} // namespace
