#include "EngineFixture.h"
#include "platform/ui/ScopedDialogScript.h"

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::BookFixture;
using wexo::tmpl::test::DatabaseFixture;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

class AppValues : public BookFixture
{
};

TEST_F(AppValues, FollowingYear)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2003", "04"}, {"1999", "00"}, {"2099", "00"}, {"", " 1"}, {"abc", " 1"}};
    for (const auto& [year, expected] : cases)
        EXPECT_EQ(F1BookHandler::FollowingYear2(QString::fromUtf8(year)),
                  QString::fromUtf8(expected))
            << year;
}

TEST_F(AppValues, Placeholders)
{
    state.DBOwner = QStringLiteral("WEXO.");
    state.PrevInterimPeriod = QStringLiteral("I1");
    const std::pair<const char*, const char*> cases[] = {
        {"{FormAbbr}", "01CS"},
        {"{BudgetFY}/{BudgetFY2}", "2003/04"},
        {"{ActualsFY}-{ActualsFY2}", "2002-03"},
        {"{InterimFY2}", "04"},
        {"{LEA} {County}", "12345 12"},
        {"{LEAName}, {CountyName}", "Brightwater Unified School District, Marrow"},
        {"{LEAType}: {LEATypeName}", "D: School District"},
        {"{Period} {PeriodDesc}", "BS1 July 1 Budget (Single Adoption)"},
        {"{ActualsColCode} {ActualsDesc}", "BE Estimated Actuals"},
        {"{InterimIO}|{InterimIB}|{InterimIA}|{InterimIP}",
         "Original Budget|Board Approved Operating Budget|Actuals to Date|Projected Totals"},
        {"{Fund} {FundName}", "01 General Fund"},
        {"{Version}", "1.2.3"},
        {"{PrevInterimPeriod}{BudgetPeriodUsed}", "I1BS1"},
        // The header text comes with the LEA type's name.
        {"{LEATypeNameHeader} {DBOwner}", "School District WEXO."},
        // Exact case only; unknown names and the one without a placeholder stay.
        {"{lea} {Unknown} {OtherDesigDetailTotalOriginal}",
         "{lea} {Unknown} {OtherDesigDetailTotalOriginal}"},
        {"line 1\nline 2", "line 1\rline 2"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(engine.ReplacePlaceholders(QString::fromUtf8(text)), QString::fromUtf8(expected))
            << text;
}

TEST_F(AppValues, NamesAreWrittenAsTextOrBare)
{
    state.CurrentLEAName = QStringLiteral("The \"Best\" District");
    book.defineName(QStringLiteral("Heading"), QStringLiteral("\"{LEAName} for {BudgetFY}\""));
    book.defineName(QStringLiteral("Plain"), QStringLiteral("1+1"));
    engine.LoadAppValues();
    EXPECT_EQ(book.title(), QStringLiteral("Wexo"));
    // Bare names evaluate as numbers, text names as text.
    EXPECT_EQ(book.nameDefinition(QStringLiteral("BudgetFY")), QStringLiteral("2003"));
    EXPECT_DOUBLE_EQ(engine.FormulaNumeric(QStringLiteral("BudgetFY+1")), 2004);
    EXPECT_EQ(book.nameDefinition(QStringLiteral("BudgetFY2")), QStringLiteral("\"04\""));
    EXPECT_EQ(engine.FormulaString(QStringLiteral("Version")), QStringLiteral("Version 1.2.3"));
    // A quote in a value is doubled, so the name still loads.
    EXPECT_EQ(engine.FormulaString(QStringLiteral("LEAName")),
              QStringLiteral("The \"Best\" District"));
    EXPECT_EQ(engine.FormulaString(QStringLiteral("Heading")),
              QStringLiteral("The \"Best\" District for 2003"));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("Plain")), QStringLiteral("1+1"));
}

// The names of a sheet other than the current one, such as the print range
// of a later sheet that the reference spreadsheet keeps as a name of that sheet in an
// .xlsx file, load without a message and get their placeholders too.
TEST_F(AppValues, NamesOfOtherSheetsAreSubstitutedWithoutAMessage)
{
    ScopedDialogScript dialogs;
    book.addSheet(QStringLiteral("Notes"));
    book.defineName(QStringLiteral("_xlnm.Print_Area"), QStringLiteral("Notes!$A$1:$D$20"), 2);
    book.defineName(QStringLiteral("Heading"), QStringLiteral("\"{FormAbbr} notes\""), 2);
    book.setCurrentSheet(1);
    engine.LoadAppValues();
    book.setCurrentSheet(2);
    EXPECT_EQ(book.nameDefinition(QStringLiteral("Heading")), QStringLiteral("\"01CS notes\""));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("_xlnm.Print_Area")),
              QStringLiteral("Notes!$A$1:$D$20"));
}

TEST_F(AppValues, WorkbookValues)
{
    struct Case
    {
        const char* headerFY;      // null: no such name
        const char* headerColCode; // null: no such name
        const char* landscape;
        const char* expectFY;
        const char* expectColCode;
        bool expectLandscape;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "2003", "BB", false},
        // The text "TRUE", as LibreOffice stores a flag, counts like TRUE;
        // in other letter case it does not.
        {"\"\"", "\"\"", "\"TRUE\"", "2003", "BB", true},
        {"\"\"", "\"\"", "\"true\"", "2003", "BB", false},
        {"2002", "\"BA\"", "TRUE", "2002", "BA", true},
        {"\"2004\"", "\"IP\"", "FALSE", "2004", "IP", false},
    };
    for (const Case& c : cases) {
        sheet::Book fresh;
        engine.setF1Book(&fresh);
        if (c.headerFY)
            fresh.defineName(QStringLiteral("HeaderFY"), QString::fromUtf8(c.headerFY));
        if (c.headerColCode)
            fresh.defineName(QStringLiteral("HeaderColCode"), QString::fromUtf8(c.headerColCode));
        if (c.landscape)
            fresh.defineName(QStringLiteral("Landscape"), QString::fromUtf8(c.landscape));
        engine.RetrieveWorkbookValues();
        EXPECT_EQ(engine.HeaderFY(), QString::fromUtf8(c.expectFY));
        EXPECT_EQ(engine.HeaderColCode(), QString::fromUtf8(c.expectColCode));
        EXPECT_EQ(fresh.current().printSettings().landscape, c.expectLandscape);
    }
}

TEST_F(AppValues, PrintHeaderIsCutAt255Characters)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage(TextMatch::exact(QStringLiteral("Print Footer Too Long")),
                           TextMatch::exact(QStringLiteral("Truncated! Press 'OK'")));
    // "{PeriodDesc}" grows from 12 to 31 characters: 255 and 256 after it.
    const QString desc = QStringLiteral("July 1 Budget (Single Adoption)");
    sheet().setPrintHeader(QString(224, u'h') + QStringLiteral("{PeriodDesc}"));
    sheet().setPrintFooter(QString(225, u'f') + QStringLiteral("{PeriodDesc}"));
    engine.LoadSheetValues();
    EXPECT_EQ(sheet().printSettings().header, QString(224, u'h') + desc);
    EXPECT_EQ(sheet().printSettings().footer, QString(225, u'f') + desc.left(30));
}

// A step of the pass that fails is shown under its own title, the text
// naming the sheet; the pass goes on with the next step.
TEST_F(AppValues, SheetValueMessagesNameTheSheet)
{
    ScopedDialogScript dialogs;
    dialogs
        ->expectMessage(TextMatch::exact(QStringLiteral("Print Header Too Long")),
                        TextMatch::exact(QStringLiteral("Truncated! Press 'OK'")))
        .then([] {
            throw RuntimeError(5, QStringLiteral("Invalid procedure call or argument"),
                               QStringLiteral("F1BookHandler"));
        });
    dialogs->expectMessage(
        TextMatch::exact(QStringLiteral("Loading Sheet Values PrintHeader")),
        TextMatch::contains(
            QStringLiteral("Invalid procedure call or argument (sheet %1)").arg(sheet().name())));
    sheet().setPrintHeader(QString(240, u'h') + QStringLiteral("{PeriodDesc}"));
    sheet().setPrintFooter(QStringLiteral("{FormAbbr}"));
    engine.LoadSheetValues();
    EXPECT_EQ(sheet().printSettings().footer, QStringLiteral("01CS"));
}

TEST_F(AppValues, WriteDirectivesAreRecorded)
{
    put(1, 4, QStringLiteral("[RW,,USEL,A,2003,BB]"));       // row 1: none of its own
    put(4, 1, QStringLiteral("[W,,USEL,B,2003,BB]"));        // column 1: none of its own
    put(4, 2, QStringLiteral("[RW,,USEL,\"C,D\",2003,BB]")); // own, quote kept as ~
    put(5, 2, QStringLiteral("[RW,7.2,USEL,E,2003,BB]"));    // own with a position: none
    put(6, 1, QStringLiteral("[RW,7.2,USEL,"));              // split a: named
    put(6, 2, QStringLiteral("F,2003,BB]"));
    put(7, 3, QStringLiteral("[W,,USEL,G,")); // split b with row 1's tail
    put(1, 3, QStringLiteral("2003,BB]"));
    put(8, 2, QStringLiteral("[R,,USEL,H,2003,BB]")); // read only: none
    put(9, 2, QStringLiteral("[RW,,USEL,{FormAbbr}.X,2003,BB]"));
    // A query keeps its placeholders (it binds them); the owner is written in.
    state.DBOwner = QStringLiteral("WEXO.");
    put(11, 2,
        QStringLiteral("[R,,SELECT,\"select 1 from {DBOwner}LEA where LEAID = '{LEA}'\",1]"));
    state.CurrentLEAName = QStringLiteral("The \"Oaks\"");
    put(10, 3, QStringLiteral("=\"{LEAName} budget\""));
    // A figure joins a split directive only by what its format shows.
    sheet::CellFormat closing;
    closing.numberFormat = QStringLiteral("\"BB]\"");
    put(12, 1, QStringLiteral("[RW,,USEL,K,2003,"));
    sheet().setFormat(12, 2, closing);
    sheet().setNumber(12, 2, 1);
    put(13, 1, QStringLiteral("[RW,,USEL,L,2003,"));
    sheet().setNumber(13, 2, 1);
    engine.LoadSheetValues();
    const auto name = [&](const char* n) {
        return book.hasName(QString::fromUtf8(n)) ? book.nameDefinition(QString::fromUtf8(n))
                                                  : QStringLiteral("<none>");
    };
    EXPECT_EQ(name("R4__C2__S1"), QStringLiteral("\"RW,,USEL,~C,D~,2003,BB\""));
    EXPECT_EQ(name("R5__C2__S1"), QStringLiteral("<none>"));
    EXPECT_EQ(name("R6__C2__S1"), QStringLiteral("\"RW,7.2,USEL,F,2003,BB\""));
    EXPECT_EQ(name("R7__C3__S1"), QStringLiteral("\"W,,USEL,G,2003,BB\""));
    EXPECT_EQ(name("R8__C2__S1"), QStringLiteral("<none>"));
    EXPECT_EQ(name("R9__C2__S1"), QStringLiteral("\"RW,,USEL,01CS.X,2003,BB\""));
    EXPECT_EQ(name("R12__C2__S1"), QStringLiteral("\"RW,,USEL,K,2003,BB\""));
    EXPECT_EQ(name("R13__C2__S1"), QStringLiteral("<none>"));
    EXPECT_EQ(sheet().entry(9, 2), QStringLiteral("[RW,,USEL,01CS.X,2003,BB]"));
    EXPECT_EQ(sheet().entry(11, 2),
              QStringLiteral("[R,,SELECT,\"select 1 from WEXO.LEA where LEAID = '{LEA}'\",1]"));
    // A value put into a formula's text constant keeps the formula whole.
    EXPECT_EQ(shown(10, 3), QStringLiteral("The \"Oaks\" budget"));
    for (const char* none : {"R1__C4__S1", "R4__C1__S1", "R6__C1__S1"})
        EXPECT_EQ(name(none), QStringLiteral("<none>")) << none;
}

class DefinedNameValues : public DatabaseFixture
{
};

INSTANTIATE_TEST_SUITE_P(Engines, DefinedNameValues, ::testing::ValuesIn(db::test::allEngines()),
                         wexo::tmpl::test::engineTestName);

TEST_P(DefinedNameValues, PairsStopAtTheFirstGap)
{
    addElement(QStringLiteral("SCHOOL.NAME"), QStringLiteral("Oak \"Main\" Campus"));
    addElement(QStringLiteral("ADA"), QStringLiteral("4125.37"));
    book.defineName(QStringLiteral("ac_1"), QStringLiteral("\"[R,,USEL,SCHOOL.NAME,2003,BB]\""));
    book.defineName(QStringLiteral("ac_2"), QStringLiteral("\"[W,,USEL,ADA,2003,BB]\""));
    // A read that fails gives an empty value; the pass goes on.
    book.defineName(QStringLiteral("ac_3"), QStringLiteral("\"[R,,SELECT,delete from LEA,1]\""));
    // No ac_4: the pass ends there.
    book.defineName(QStringLiteral("ac_5"), QStringLiteral("\"[R,,USEL,ADA,2003,BB]\""));
    book.defineName(QStringLiteral("bc_5"), QStringLiteral("\"untouched\""));
    engine->LoadDefinedNameValues();
    EXPECT_EQ(engine->FormulaString(QStringLiteral("bc_1")), QStringLiteral("Oak \"Main\" Campus"));
    // Not a read directive: an empty text constant.
    EXPECT_EQ(book.nameDefinition(QStringLiteral("bc_2")), QStringLiteral("\"\""));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("bc_3")), QStringLiteral("\"\""));
    EXPECT_FALSE(book.hasName(QStringLiteral("bc_4")));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("bc_5")), QStringLiteral("\"untouched\""));
}

// A statement held in a name binds its placeholders as values, as one in a
// cell does: the county, a code, is compared as a text on both engines, and
// an agency name holding a quote is a value. Pasted into the name, the
// county was a number no text column equals on PostgreSQL, and the quote
// ended the statement's text.
TEST_P(DefinedNameValues, StatementsBindTheirPlaceholders)
{
    state.CurrentCounty = QStringLiteral("12");
    state.CurrentLEAName = QStringLiteral("O'Neil \"Ridge\" District");
    book.defineName(QStringLiteral("ac_1"),
                    QStringLiteral("\"[R,,SELECT,\"\"select count(*) as n from {DBOwner}LEA where "
                                   "CCode = {County} and Name <> '{LEAName}'\"\",n]\""));
    engine->LoadAppValues();
    engine->LoadDefinedNameValues();
    EXPECT_EQ(engine->FormulaString(QStringLiteral("bc_1")), QStringLiteral("4"));
}

} // namespace
