#include "EngineFixture.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/io/WorkbookImport.h"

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
    // An error that an .ods book shows by its number is an error all the same.
    book.setOdsErrorCodes(true);
    book.defineName(QStringLiteral("Root"), QStringLiteral("SQRT(-1)"));
    EXPECT_EQ(engine.FormulaString(QStringLiteral("Root")), QStringLiteral("Err:502"));
    EXPECT_EQ(engine.GetDefinedNameFormulaString(QStringLiteral("Root")),
              QStringLiteral("SQRT(-1)"));
}

// Flags as spreadsheet programs store them: a logical TRUE(), a text
// constant, or the bare word; letter case is left to the name's own rule.
TEST_F(Evaluation, FlagsReadAlikeHoweverStored)
{
    const std::pair<const char*, const char*> cases[] = {
        {"TRUE", "TRUE"},
        {"TRUE()", "TRUE"},
        {"true( )", "TRUE"},
        {"FALSE()", "FALSE"},
        {"\"TRUE\"", "TRUE"},
        {"\"Allow\"", "Allow"},
        {"\"true\"", "true"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"Sheet1!$A$1", "Sheet1!$A$1"},
    };
    for (const auto& [definition, flag] : cases) {
        book.defineName(QStringLiteral("Flag"), QString::fromUtf8(definition));
        EXPECT_EQ(engine.GetDefinedFlag(QStringLiteral("Flag")).toStdString(), flag) << definition;
    }
    EXPECT_EQ(engine.GetDefinedFlag(QStringLiteral("NoSuchFlag")), QString());
}

// The flags of a form saved by the reference spreadsheet switch on what they
// name: landscape printing, the first inserted column, the row-heading save
// switched off, the orientation question.
TEST_F(Evaluation, FlagsOfAnAuthoredFormSwitchOn)
{
    for (const char* file : {"authored.ods", "authored.xlsx"}) {
        sheet::Book authored;
        sheet::WorkbookImport::read(authored, QStringLiteral(WEXO_SHEET_TEST_DATA "/workbooks/") +
                                                  QString::fromUtf8(file));
        engine.setF1Book(&authored);
        engine.RetrieveWorkbookValues();
        EXPECT_TRUE(authored.sheet(1).printSettings().landscape) << file;
        EXPECT_EQ(engine.GetDefinedFlag(QStringLiteral("InsertFirstCol")), QStringLiteral("TRUE"));
        EXPECT_EQ(engine.GetDefinedFlag(QStringLiteral("DisableRowHeaderSave")),
                  QStringLiteral("TRUE"));
        EXPECT_EQ(engine.GetDefinedFlag(QStringLiteral("ChangePrintOrientation")).toUpper(),
                  QStringLiteral("ALLOW"));
        engine.setF1Book(&book);
    }
}

} // namespace
