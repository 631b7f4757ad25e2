#include "EngineFixture.h"
#include "FakeReportWindow.h"
#include "RecordingLocks.h"
#include "db/tests/TestDatabase.h"
#include "main/shell/Module1.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/io/WorkbookImport.h"
#include "platform/sheet/tests/TsvRows.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QTimer>
#include <algorithm>
#include <tuple>

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::DatabaseFixture;
using wexo::tmpl::test::FakeReportWindow;
using wexo::tmpl::test::RecordingLocks;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

const QString kFormLock = QStringLiteral("RELEASE|12345|BS1|FORM- 01CS ||");

// A load into a fake window on a book built in the test (the file already
// in the control), with a clock that moves a second per reading.
class LoadBook : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped())
            return;
        engine->setLockService(&locks);
        engine->setMainWindow(&mainWindow);
        engine->setClock([this] { return std::chrono::milliseconds(ticks++ * 1000); });
        resetBook();
    }
    // Two sheets with a directive row and one cell each, no names.
    void resetBook()
    {
        book2().clear();
        book2().addSheet(QStringLiteral("Second"));
        for (int s = 1; s <= 2; ++s) {
            sheet::Sheet& sh = book2().sheet(s);
            sh.setText(1, 1, QStringLiteral("directive row"));
            sh.setText(3, 3, QStringLiteral("cell"));
        }
        control.setShowTabs(sheet::Book::TabsBottom);
    }
    void TearDown() override
    {
        if (shell::Module1::progressLoaded())
            shell::Module1::unloadProgress();
    }

    sheet::Book& book2() { return control.book(); }
    void name(const QString& n, const QString& definition) { book2().defineName(n, definition); }
    void load(std::optional<QString> file = std::nullopt, int sheet = 1)
    {
        engine->LoadBook(&control, QStringLiteral("Cash Summary"), QStringLiteral(" 01CS "),
                         &window, sheet, file, false);
    }
    bool enabled(const char* n) const { return window.control(n)->isEnabled(); }
    bool hidden(const char* n) const { return window.control(n)->isHidden(); }

    sheet::F1Book control;
    FakeReportWindow window;
    RecordingLocks locks;
    QObject mainWindow;
    qint64 ticks = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, LoadBook, ::testing::ValuesIn(db::test::allEngines()),
                         wexo::tmpl::test::engineTestName);

TEST(FundOfForm, TwoLeadingDigitsElseGeneralFund)
{
    const std::pair<const char*, const char*> cases[] = {
        {"01ABC", "01"}, {"12CS", "12"}, {"TC", "01"}, {"SEMOE", "01"}, {"1A", "01"}, {"", "01"}};
    for (const auto& [code, fund] : cases)
        EXPECT_EQ(F1BookHandler::FundOfForm(QString::fromLatin1(code)), QString::fromLatin1(fund))
            << code;
}

TEST_P(LoadBook, BudgetPeriodUsedIsTheFirstBudgetWithLedgerRows)
{
    const auto add = [&](const char* period) {
        database->execute(database->sql(
            QStringLiteral(
                "insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, "
                "fundCODE, resourceCODE, projectyear, goalCODE, functionCODE, "
                "objectCODE, valueDATA, importflag) values ('12345', 2003, '%1', 'BB', "
                "'01000000000000008011', '01', '0000', '0', '0000', '0000', '8011', 1, 'I')")
                .arg(QString::fromLatin1(period))));
    };
    database->execute(database->sql(QStringLiteral("delete from WEXO.USERGL")));
    EXPECT_EQ(engine->FindBudgetPeriodUsed(), QStringLiteral("BS1"));
    add("BD2");
    EXPECT_EQ(engine->FindBudgetPeriodUsed(), QStringLiteral("BD2"));
    add("BD1");
    EXPECT_EQ(engine->FindBudgetPeriodUsed(), QStringLiteral("BD1"));
    add("BS1");
    EXPECT_EQ(engine->FindBudgetPeriodUsed(), QStringLiteral("BS1"));
}

TEST_P(LoadBook, SetsUpEverySheetAndCallsTheHooksInOrder)
{
    ScopedDialogScript dialogs;
    name(QStringLiteral("HiddenRows"), QStringLiteral("$5:$6,$9:$9"));
    bool buttonsOffDuringLoad = false;
    window.pre = [&] { buttonsOffDuringLoad = !enabled("cmdApply") && !enabled("ViewSlider"); };
    load();

    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("Pre"), QStringLiteral("Mid"),
                                         QStringLiteral("Mid"), QStringLiteral("Post")}));
    EXPECT_TRUE(buttonsOffDuringLoad);
    for (const char* n : {"cmdPrint", "cmdApply", "cmdCancel", "ViewSlider"})
        EXPECT_TRUE(enabled(n)) << n;
    EXPECT_TRUE(hidden("cmdInsertRow"));
    for (int s = 1; s <= 2; ++s) {
        const sheet::Sheet& sh = book2().sheet(s);
        EXPECT_TRUE(sh.isProtected());
        EXPECT_TRUE(sh.isRowHidden(1) && sh.isColHidden(1));
        EXPECT_TRUE(sh.isRowHidden(5) && sh.isRowHidden(6) && sh.isRowHidden(9));
        EXPECT_FALSE(sh.isRowHidden(7));
        EXPECT_EQ(sh.gridColor(), QColor(128, 128, 128));
    }
    EXPECT_EQ(engine->FormAbbr(), QStringLiteral("01CS"));
    EXPECT_EQ(engine->Fund(), QStringLiteral("01"));
    EXPECT_EQ(state.BudgetPeriodUsed, QStringLiteral("BS1"));
    EXPECT_EQ(book2().currentSheet(), 1);
    EXPECT_TRUE(locks.calls.isEmpty());
    EXPECT_FALSE(engine->LoadCancelled());
    EXPECT_FALSE(shell::Module1::progressLoaded());
}

TEST_P(LoadBook, WorkbookSettings)
{
    struct Case
    {
        const char* startingCell;
        const char* sheet2Cell;
        const char* showTabs;
        int expectedRow1, expectedCol1, expectedRow2, expectedCol2, tabs;
    };
    const Case cases[] = {
        {"\"[4,3]\"", nullptr, "\"truetop\"", 4, 3, 4, 3, sheet::Book::TabsTop},
        {"\"4,3\"", "\"7,2\"", "\"FALSE\"", 4, 3, 7, 2, sheet::Book::NoTabs},
        {nullptr, "\"7,2\"", "\"HIDE\"", 1, 1, 1, 1, sheet::Book::NoTabs},
        {nullptr, nullptr, "\"sideways\"", 1, 1, 1, 1, sheet::Book::TabsBottom},
    };
    for (const Case& c : cases) {
        resetBook();
        ScopedDialogScript dialogs;
        if (c.startingCell)
            name(QStringLiteral("StartingCell"), QString::fromLatin1(c.startingCell));
        if (c.sheet2Cell)
            name(QStringLiteral("StartingCell2"), QString::fromLatin1(c.sheet2Cell));
        name(QStringLiteral("ShowTabs"), QString::fromLatin1(c.showTabs));
        load();
        const sheet::Sheet& s1 = book2().sheet(1);
        const sheet::Sheet& s2 = book2().sheet(2);
        EXPECT_EQ(std::pair(s1.activeRow(), s1.activeCol()),
                  std::pair(c.expectedRow1, c.expectedCol1))
            << c.showTabs;
        EXPECT_EQ(std::pair(s2.activeRow(), s2.activeCol()),
                  std::pair(c.expectedRow2, c.expectedCol2))
            << c.showTabs;
        EXPECT_EQ(control.showTabs(), c.tabs) << c.showTabs;
    }
}

TEST_P(LoadBook, StartingCellInLettersIsReportedForEverySheet)
{
    ScopedDialogScript dialogs;
    name(QStringLiteral("StartingCell"), QStringLiteral("\"C4\""));
    for (int i = 0; i < 2; ++i)
        dialogs->expectMessage(QStringLiteral("Loading Workbook...SetStartingCell"),
                               TextMatch::any());
    load();
    EXPECT_EQ(window.calls.last(), QStringLiteral("Post"));
}

TEST_P(LoadBook, SaveButtonDisabledReleasesTheFormLock)
{
    ScopedDialogScript dialogs;
    name(QStringLiteral("SaveButtonDisabled"), QStringLiteral("\"TRUE\""));
    name(QStringLiteral("InsertRowBeforeNum"), QStringLiteral("10"));
    load();
    EXPECT_TRUE(hidden("cmdApply"));
    EXPECT_FALSE(hidden("cmdInsertRow"));
    EXPECT_EQ(locks.calls, QStringList{kFormLock});
    EXPECT_FALSE(window.closed);
}

TEST_P(LoadBook, UnreadableFileGivesOneBoxAndNoWindow)
{
    ScopedDialogScript dialogs;
    const QString missing = QStringLiteral("/nonexistent/CS.VTS");
    dialogs->expectMessage(
        QStringLiteral("Error Opening..."),
        QStringLiteral("File ") + missing +
            QStringLiteral(" could not be opened. File may be in use or non-existent."));
    load(missing);
    EXPECT_TRUE(window.closed);
    EXPECT_TRUE(engine->LoadCancelled());
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(locks.calls, QStringList{kFormLock});
}

TEST_P(LoadBook, MidHookCancellingEndsTheLoadAfterThatSheet)
{
    ScopedDialogScript dialogs;
    window.mid = [&] { engine->setPauseStatus(20); };
    load();
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("Pre"), QStringLiteral("Mid")}));
    EXPECT_TRUE(window.closed);
    EXPECT_EQ(locks.calls, QStringList{kFormLock});
    EXPECT_FALSE(book2().sheet(2).isProtected()); // never set up
}

TEST_P(LoadBook, PauseHoldsTheLoadUntilTheWindowGoesOn)
{
    ScopedDialogScript dialogs;
    int midCalls = 0;
    window.mid = [&] {
        if (++midCalls > 1)
            return;
        engine->setPauseStatus(4);
        QTimer::singleShot(0, [&] { engine->setPauseStatus(15); });
    };
    load();
    EXPECT_EQ(window.calls.last(), QStringLiteral("Post"));
    EXPECT_FALSE(window.closed);
}

TEST(PauseStatus, ConvertsToTheNearest16BitInteger)
{
    shell::AppState state;
    shell::Wexodb db{state};
    F1BookHandler engine{state, db};
    EXPECT_EQ(engine.pauseStatus(), 10);
    const std::pair<QVariant, int> cases[] = {
        {1.6, 2}, {-1, -1}, {2.5, 2}, {3.5, 4}, {QStringLiteral("20"), 20}, {32767, 32767}};
    for (const auto& [value, expected] : cases) {
        engine.setProperty("PauseStatus", value);
        EXPECT_EQ(engine.property("PauseStatus").toInt(), expected)
            << value.toString().toStdString();
    }
    EXPECT_THROW(engine.setPauseStatus(40000), RuntimeError);
}

TEST(PauseSeconds, WaitsOnTheClock)
{
    shell::AppState state;
    shell::Wexodb db{state};
    F1BookHandler engine{state, db};
    qint64 now = 86'399'000; // a wait across midnight ends all the same
    int readings = 0;
    engine.setClock([&] {
        ++readings;
        return std::chrono::milliseconds(now += 250);
    });
    engine.PauseSeconds(2);
    EXPECT_GE(now, 86'399'000 + 2000);
    EXPECT_LE(readings, 10);
    readings = 0;
    engine.PauseSeconds(0);
    EXPECT_EQ(readings, 0);
}

// In debug mode every mistake the load passes over is reported once, with
// its place and what was expected, in one box at the end; in normal use the
// same book loads without a word, as before.
TEST_P(LoadBook, DebugModeReportsEachMistakeOnce)
{
    const std::pair<const char*, const char*> cells[] = {
        {"B4", "[R,,USGLL,X,2003,BB]"},
        {"B5", "[X,,USEL,X,2003,BB]"},
        {"C5", "[X,,USEL,X,2003,BB]"},
        {"B6", "[R,,USEL,X,2003,BB"},
        {"B7", "R,,USEL,X,2003,BB]"},
        {"A8", "[I,,SHADECELL,255]"},
        {"B9", "[I,,SHADECELL,red,255,1]"},
        {"B10", "[I,,HIDEROWZ,1]"},
        {"A11", "[R,,USEL,X,"},
        {"B12", "[W,,USELL,X,2003,BB]"},
        {"B13", "[RW,,STEL,X,2003,BB]"},
        {"B14", "[W,14.3,GETGL,8011,,,,,01,2003,BB,,,ValueData,0]"},
        {"A15", "[W,3,SELECT,\"select 1 as n\",n]"},
    };
    const char* expected[] = {
        "Sheet Sheet1, cell A1: the program computes names and formulas in A1, so \"directive "
        "row\" is overwritten",
        "Sheet Sheet1, cell B13: the write directive stores nothing: \"STEL\" only reads; the "
        "keywords that write are USEL, USELU, USGL, USGLU, EXECUTE",
        "Sheet Sheet1, cell B14: the write directive stores nothing: \"GETGL\" only reads",
        "Sheet Sheet1, cell A15: the write directive stores nothing: \"SELECT\" only reads",
        "Sheet Sheet1, cell B4: the keyword \"USGLL\" is none of USEL,",
        "Sheet Sheet1, cell B5: the mode \"X\" is none of R, RW, W or I",
        "Sheet Sheet1, cell C5: the mode \"X\"",
        "Sheet Sheet1, cell B6: \"[R,,USEL,X,2003,BB\" opens a directive that does not end with",
        "Sheet Sheet1, cell B7: \"R,,USEL,X,2003,BB]\" closes a directive that does not begin",
        "Sheet Sheet1, cell A8: an instruction is carried out only in a cell of its own",
        "Sheet Sheet1, cell B9: part 4 (the background colour) of SHADECELL is \"red\", not a "
        "number",
        "Sheet Sheet1, cell B10: the instruction \"HIDEROWZ\" is none of",
        "Sheet Sheet1, cell A11: \"[R,,USEL,X,\" opens a directive",
        "Sheet Sheet1, cell B12: the keyword \"USELL\" is none of USEL, USELU, USGL, USGLU, "
        "EXECUTE",
        "Sheet Sheet1, cell B12: the W directive stands in the cell it writes",
        "Sheet Second, cell A1: the program computes names and formulas in A1",
        "Name Add_button: the button has no command: the book defines no Add_click",
        "Name Go_click: the block group \"Nope\" the button inserts is not defined",
        "Name Odd_click: the command \"insertrow\" is none of SetCell",
        "Name InsertFormRow1_1: the block group \"Missing\" it names is not defined",
        "Name LooseCols: field 6 (the row selected afterwards) is \"x\": only a number at its "
        "start counts, so it is read as 0",
        "Name LooseCols: field 7 (columns per block) is \"2cols\": only a number at its start "
        "counts, so it is read as 2",
        "Name LooseRows: field 7 (rows per block) is \"1 row\": only a number at its start "
        "counts, so it is read as 1",
        "Name ac_1: no bc_1 receives its value",
        "Name ac_3: no bc_3 receives its value",
        "Name ac_3: it is never read: the pairs end at the missing ac_2",
    };
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "normal");
        resetBook();
        for (const auto& [reference, text] : cells) {
            const auto area = sheet::A1Reference::parseArea(QString::fromUtf8(reference));
            book2().sheet(1).setText(area->r1, area->c1, QString::fromUtf8(text));
        }
        name(QStringLiteral("Add_button"), QStringLiteral("Sheet1!$H$4"));
        name(QStringLiteral("Go_click"), QStringLiteral("\"InsertRow;Nope\""));
        name(QStringLiteral("Odd_click"), QStringLiteral("\"insertrow;Nope\""));
        name(QStringLiteral("InsertFormRow1_1"), QStringLiteral("Missing"));
        name(QStringLiteral("Loose_click"), QStringLiteral("\"InsertCol;LooseCols\""));
        name(QStringLiteral("LooseCols"), QStringLiteral("\"x;C2;C3;5;N;x;2cols\""));
        name(QStringLiteral("InsertFormRow2_1"), QStringLiteral("LooseRows"));
        name(QStringLiteral("LooseRows"), QStringLiteral("\"x;C2;C3;5;N;1;1 row\""));
        name(QStringLiteral("ac_1"), QStringLiteral("\"[R,,USEL,X,2003,BB]\""));
        name(QStringLiteral("ac_3"), QStringLiteral("\"[R,,USEL,X,2003,BB]\""));
        engine->setDebugFlag(debug);
        ScopedDialogScript dialogs;
        if (debug)
            dialogs->expectMessage(
                TextMatch::exact(QStringLiteral("Loading Workbook...Template Mistakes")),
                TextMatch::any());
        load();
        dialogs.verify();
        const QString report =
            dialogs->shown().isEmpty() ? QString() : dialogs->shown().last().text;
        EXPECT_EQ(window.calls.last(), QStringLiteral("Post"));
        if (!debug) {
            EXPECT_TRUE(engine->Mistakes().isEmpty());
            continue;
        }
        const QStringList lines = report.split(u'\r');
        for (const char* note : expected) {
            const QString text = QString::fromUtf8(note);
            EXPECT_EQ(lines.filter(text).size(), 1) << note;
        }
        EXPECT_EQ(engine->Mistakes().size(), int(std::size(expected)))
            << engine->Mistakes().join(u'\n').toStdString();
    }
}

// Directives that can only read nothing, an RW directive whose cell the
// user cannot type in and a W directive that writes its own cell: the
// load goes on as ever, and debug mode lists each with its cell; the
// save stores nothing of the W directive's own text.
TEST_P(LoadBook, DebugModeListsReadsOfNothingAndCellsNobodyTypesIn)
{
    const std::pair<const char*, const char*> cells[] = {
        {"B3", "[RW,,USEL,R.OPEN,2003,BB]"},
        {"B4", "[RW,,USEL,R.SHUT,2003,BB]"},
        {"B5", "[W,,USEL,M2D.WSELF,2003,BB]"},
        {"B6", "[R,,USSUMM,801,,,,,01,2003,BB]"},
        {"B7", "[R,,USSUMM,8011,,,,,1,2003,BB]"},
        {"B8", "[R,,USEL,X,{budgetFY},BB]"},
        {"B9", "[R,,USEL,X,BudgetFY,BB]"},
        {"B10", "[R,,USEL, X,2003,BB]"},
        {"B11", "[R,,USEL,X,2003,]"},
        {"B12", "[R,,USSUMM,OBJEKTCODE = '8011',,,,,01,2003,BB]"},
        {"B13", "[R,,USSUMM,OBJECTCODE = '8011',,,,,01,2003,BB]"},
        {"B14", "[R,,USSUMM,80%,,,,,01,2003,BB]"},
        {"B15", "[R,,USEL,{FormAbbr}.X,{InterimFY},BB]"},
        {"B16", "[W,16.3,USEL,M2D.TYPED,2003,BB]"},
    };
    const char* expected[] = {
        "Sheet Sheet1, cell B4: the RW directive's cell B4 is locked, so the user cannot type in "
        "it (\"Locked cells cannot be changed.\"); unlock the cell in the template, or make the "
        "directive R if it only shows a value",
        "Sheet Sheet1, cell B5: the W directive stands in the cell it writes, so that cell holds "
        "the directive and the save stores nothing; give it the position of the cell the user "
        "types in (row.column, for example 7.3)",
        "Sheet Sheet1, cell B6: the object \"801\" (part 4 of USSUMM) is no code of 4 digits, "
        "so it matches no line",
        "Sheet Sheet1, cell B7: the fund \"1\" (part 9 of USSUMM) is no code of 2 digits, so "
        "it matches no line",
        "Sheet Sheet1, cell B8: \"{budgetFY}\" (part 5 of USEL) is no placeholder the program "
        "fills (letter case counts: {BudgetFY}), so the directive reads nothing",
        "Sheet Sheet1, cell B9: the fiscal year \"BudgetFY\" (part 5 of USEL) is no year of "
        "four digits, so the directive reads nothing; a placeholder is written in braces: "
        "{BudgetFY}",
        "Sheet Sheet1, cell B10: the element code \" X\" (part 4 of USEL) begins or ends with "
        "a blank, which is part of the code, so it matches no element",
        "Sheet Sheet1, cell B11: the column code (part 6 of USEL) is empty, so the directive "
        "reads nothing",
        "Sheet Sheet1, cell B12: the object \"OBJEKTCODE = '8011'\" (part 4 of USSUMM) is read "
        "as a code, not as a condition (a condition names its column, OBJECTCODE), so it matches "
        "no line",
    };
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "normal");
        resetBook();
        sheet::Sheet& sh = book2().sheet(1);
        for (const auto& [reference, text] : cells) {
            const auto area = sheet::A1Reference::parseArea(QString::fromUtf8(reference));
            sh.setText(area->r1, area->c1, QString::fromUtf8(text));
        }
        sheet::CellFormat open = sh.format(3, 2);
        open.locked = false;
        sh.setFormat(3, 2, open);
        sh.setFormat(16, 3, open);
        engine->setDebugFlag(debug);
        ScopedDialogScript dialogs;
        // PostgreSQL refuses a fiscal year that is no number, naming the cell,
        // in one box: the read it left undone adds none.
        if (GetParam() == db::test::TestEngine::PostgreSQL) {
            for (int row : {8, 9})
                dialogs->expectMessage(
                    TextMatch::exact(QStringLiteral("Database Error in GetRecordsetA")),
                    TextMatch::contains(QStringLiteral("sheet Sheet1, cell B%1").arg(row)));
        }
        if (debug)
            dialogs->expectMessage(
                TextMatch::exact(QStringLiteral("Loading Workbook...Template Mistakes")),
                TextMatch::any());
        load();
        dialogs.verify();
        // The load reads as ever: the reads of nothing show nothing, or 0.
        EXPECT_EQ(sh.shownText(6, 2), QStringLiteral("0"));
        EXPECT_TRUE(sh.shownText(10, 2).isEmpty());
        EXPECT_EQ(sh.shownText(5, 2), QStringLiteral("[W,,USEL,M2D.WSELF,2003,BB]"));
        if (!debug) {
            EXPECT_TRUE(engine->Mistakes().isEmpty());
            continue;
        }
        const QString report = dialogs->shown().last().text;
        for (const char* note : expected)
            EXPECT_TRUE(report.contains(QString::fromUtf8(note))) << note;
        // And the notes of the text in A1 of both sheets.
        EXPECT_EQ(engine->Mistakes().size(), int(std::size(expected)) + 2)
            << engine->Mistakes().join(u'\n').toStdString();
    }
    // The save stores what the user typed, never a directive's own text.
    book2().sheet(1).setText(16, 3, QStringLiteral("typed"));
    ASSERT_EQ(db->BeginTrans(), 0);
    EXPECT_TRUE(engine->SaveBook());
    ASSERT_EQ(db->CommitTrans(), 0);
    const auto stored = [&](const char* code) {
        return db->GetUserElement(QStringLiteral("2003"), QStringLiteral("BB"),
                                  QString::fromUtf8(code), QString(), QString(), "ValueData");
    };
    EXPECT_EQ(stored("M2D.TYPED"), QStringLiteral("typed"));
    EXPECT_TRUE(stored("M2D.WSELF").isEmpty());
}

// Entry cells in the lines a list appends are each bound to the element of
// their own line: read at load and written at save, whether the template
// line lies ahead of the list's directive (row list) or the scan has read
// it before the list copied it (H3 of the column list), and so are those of
// a line a button appends after the load.
TEST_P(LoadBook, EntryCellsOfAppendedListLinesAreReadAndSaved)
{
    const auto build = [&] {
        resetBook();
        sheet::Sheet& sh = book2().sheet(1);
        const std::pair<const char*, const char*> cells[] = {
            {"C2", "0"},
            {"D2", "0"},
            {"C3", "10"},
            {"D3", "8"},
            {"H3", "[RW,,USEL,{FormAbbr}.RES.{LINE}.FTE,2003,BB]"},
            {"B4", "[I,,CLOADRS,\"select LEAID from {DBOwner}LEA where CCode = '47' order by "
                   "LEAID\",Cols]"},
            {"H5", "[RW,,USEL,{FormAbbr}.RES.{LINE}.NOTE,2003,BB]"},
            {"B6", "[I,,LOADRS,\"select LEAID from {DBOwner}LEA where CCode = '31' order by "
                   "LEAID\",Rows]"},
            {"E10", "[RW,,USEL,{FormAbbr}.LINE.{LINE}.NOTE,2003,BB]"},
            {"F10", "[RW,,USEL,{FormAbbr}.LINE.{LINE}.ADJ,2003,BB]"},
        };
        for (const auto& [reference, text] : cells) {
            const auto area = sheet::A1Reference::parseArea(QString::fromUtf8(reference));
            sh.setText(area->r1, area->c1, QString::fromUtf8(text));
        }
        name(QStringLiteral("Rows"), QStringLiteral("\"x;C2;C3;10;ROWS.COUNT;2;1\""));
        name(QStringLiteral("Cols"), QStringLiteral("\"x;D2;D3;8;COLS.COUNT;2;1\""));
    };
    // Each entry: its cell after the load, the text typed there, its element.
    const std::tuple<const char*, const char*, const char*> entries[] = {
        {"E11", "State aid per P-2", "01CS.LINE.001.NOTE"},
        {"F12", "1950.5", "01CS.LINE.002.ADJ"},
        {"F13", "-3", "01CS.LINE.003.ADJ"},
        {"I3", "1.5", "01CS.RES.001.FTE"},
        {"J5", "second resource", "01CS.RES.002.NOTE"},
    };
    const auto at = [&](const char* reference) {
        const auto area = sheet::A1Reference::parseArea(QString::fromUtf8(reference));
        return std::pair{area->r1, area->c1};
    };
    const auto stored = [&](const char* code) {
        return db->GetUserElement(QStringLiteral("2003"), QStringLiteral("BB"),
                                  QString::fromUtf8(code), QString(), QString(), "ValueData");
    };
    ScopedDialogScript dialogs;
    build();
    load();
    sheet::Sheet& sh = book2().sheet(1);
    ASSERT_EQ(sh.shownText(13, 2), QStringLiteral("31420"));
    ASSERT_EQ(sh.shownText(4, 10), QStringLiteral("47801"));
    for (const auto& [reference, typed, code] : entries) {
        const auto [row, col] = at(reference);
        EXPECT_TRUE(sh.shownText(row, col).isEmpty()) << reference;
        sh.setText(row, col, QString::fromUtf8(typed));
    }
    // A line a sheet button appends to the list is bound too.
    name(QStringLiteral("More_click"), QStringLiteral("\"InsertRow;Rows\""));
    engine->F1Book1_ObjClick_Handler(QStringLiteral("More"), 1);
    sh.setText(14, 5, QStringLiteral("added"));
    book2().setModified(true);
    ASSERT_EQ(db->BeginTrans(), 0);
    EXPECT_TRUE(engine->SaveBook());
    ASSERT_EQ(db->CommitTrans(), 0);
    EXPECT_EQ(stored("01CS.LINE.004.NOTE"), QStringLiteral("added"));
    for (const auto& [reference, typed, code] : entries)
        EXPECT_EQ(stored(code), QString::fromUtf8(typed)) << code;
    EXPECT_EQ(database
                  ->value(database->sql(QStringLiteral(
                      "select count(*) from WEXO.USERELEMENT where elementCODES like '%{LINE}%'")))
                  .toInt(),
              0);

    // Opened again, every entry shows in its line.
    build();
    load();
    dialogs.verify();
    for (const auto& [reference, typed, code] : entries) {
        const auto [row, col] = at(reference);
        EXPECT_EQ(book2().sheet(1).entry(row, col), QString::fromUtf8(typed)) << reference;
    }
}

// A form as a hostile author writes it (halfchar.ods, which the reference
// spreadsheet wrote): each directive puts LEFT of a character past the
// 16-bit range before a quote and a payload, in an LEA identifier, a
// validation code and raw element and object criteria. A LEFT that kept
// half of the character once made the driver join that half with the quote
// after it, so that the payload ran as the login: it renamed an LEA, read
// the login's own table into the cell or called a function that writes.
// LEFT keeps the character whole and every value is bound: each read finds
// nothing. A text that holds half a character all the same (D10 set to one
// here) never reaches the database: each cell shows the refusal, and its
// database error names the sheet and the cell.
TEST_P(LoadBook, AHostileFormChangesNothingAndReadsNothing)
{
    addReachingFunctions();
    const QString names = database->sql(
        QStringLiteral("select count(*) from WEXO.LEA where Name like 'PWNED%' or Name = 'Taken'"));
    const QString brightwater =
        database->sql(QStringLiteral("select Name from WEXO.LEA where LEAID = '12100'"));
    const QVariant before = database->value(brightwater);
    const QString file = QStringLiteral(WEXO_TEMPLATE_TEST_DATA "/halfchar.ods");
    const int rows[] = {2, 3, 4, 5, 6};
    const auto shownCells = [&] {
        QStringList cells;
        for (int row : rows)
            cells.append(control.book().sheet(1).shownText(row, 2));
        return cells;
    };
    {
        ScopedDialogScript dialogs;
        load(file);
        dialogs.verify();
        EXPECT_EQ(shownCells(), (QStringList{"", "", "", "", "0"}));
    }
    EXPECT_EQ(database->value(names).toInt(), 0);
    EXPECT_EQ(database->value(brightwater), before);

    auto script = std::make_unique<ui::ScriptedDialogService>();
    const ui::ScriptedDialogService& shown = *script;
    auto previous = ui::DialogService::install(std::move(script));
    sheet::WorkbookImport::read(book2(), file);
    book2().sheet(1).setText(10, 4, QString::fromUtf8("\xF0\x90\x80\x80").left(1) + u'x');
    load();
    // The scripted service handed back is kept: `shown` reads its boxes below.
    const auto scripted = ui::DialogService::install(std::move(previous));
    for (int row : rows) {
        const QString place = QStringLiteral("sheet Form, cell B%1").arg(row);
        EXPECT_TRUE(control.book().sheet(1).shownText(row, 2).contains(
            QStringLiteral("half of a character")))
            << place.toStdString() << ": "
            << control.book().sheet(1).shownText(row, 2).toStdString();
        EXPECT_TRUE(std::any_of(shown.shown().begin(), shown.shown().end(), [&](const auto& box) {
            return box.title.startsWith(QStringLiteral("Database Error")) &&
                   box.text.contains(place) &&
                   box.text.contains(QStringLiteral("half of a character"));
        })) << place.toStdString();
    }
    EXPECT_EQ(database->value(names).toInt(), 0);
    EXPECT_EQ(database->value(brightwater), before);
}

// A form whose columns and one row carry formats of their own, as the
// reference spreadsheet saves it (columnlooks.*, see make_column_looks.py:
// in the .xlsx whole columns and a row given a cell format, and no cell for
// an empty place): the values the load reads into empty places show as that
// spreadsheet shows them once set there (columnlooks-filled*.tsv), a
// currency, a percentage and a date under their columns, the row's "0.0"
// and green where it crosses them, a cell's own format over both; and they
// take the fill of their place as it prints them (columnlooks-filled*.pdf).
TEST_P(LoadBook, FormattedColumnsAndRowsShowOnThePlacesTheLoadFills)
{
    const QString data = QStringLiteral(WEXO_SHEET_TEST_DATA "/workbooks/");
    for (const QStringList& place : tsvRows(data + QStringLiteral("columnlooks-values.tsv")))
        addElement(QStringLiteral("LOOK.") + place.value(0), place.value(1));
    const QColor yellow(0xff, 0xff, 0x99);
    const QColor green(0xcc, 0xff, 0xcc);
    const std::pair<const char*, QColor> fills[] = {
        {"B4", {}},    {"C4", {}}, {"D4", {}},    {"E4", yellow}, {"F4", {}}, {"B6", green},
        {"C6", green}, {"D6", {}}, {"F6", green}, {"B8", {}},     {"E8", {}}, {"E12", yellow}};
    for (const char* file : {"columnlooks.xlsx", "columnlooks.ods"}) {
        SCOPED_TRACE(file);
        const QString shownFile = QString::fromLatin1(file).endsWith(QLatin1String(".xlsx"))
                                      ? QStringLiteral("columnlooks-filled-xlsx.tsv")
                                      : QStringLiteral("columnlooks-filled.tsv");
        {
            ScopedDialogScript dialogs;
            load(data + QLatin1String(file));
            dialogs.verify();
        }
        const sheet::Sheet& form = book2().sheet(1);
        const QList<QStringList> shown = tsvRows(data + shownFile);
        ASSERT_EQ(shown.size(), 12);
        for (int row = 1; row <= shown.size(); ++row) {
            // Cell A1 is the program's (it computes there).
            for (int col = row == 1 ? 2 : 1; col <= shown[row - 1].size(); ++col)
                EXPECT_EQ(form.shownText(row, col), shown[row - 1][col - 1])
                    << sheet::A1Reference::cell(row, col).toStdString();
        }
        for (const auto& [place, fill] : fills) {
            const sheet::CellRange at = *sheet::A1Reference::parseArea(QLatin1String(place));
            const sheet::CellFormat format = form.format(at.r1, at.c1);
            EXPECT_EQ(format.patternStyle == sheet::CellFormat::Solid ? format.patternForeground
                                                                      : QColor(),
                      fill)
                << place;
        }
        EXPECT_TRUE(form.format(8, 2).bold);
    }
}

// The sample templates, as authors should write them, hold no mistake. (The
// fund-balance template needs its own window, which fills its placeholders.)
TEST_P(LoadBook, SampleTemplatesHoldNoMistakes)
{
    engine->setDebugFlag(true);
    for (const char* file : {"01ENT.xlsx", "01EXP.xlsx", "01REV.xlsx", "01SUM.xlsx", "AGYLIST.ods",
                             "SELLEA.xlsx", "TC.vts", "TCI.vts"}) {
        SCOPED_TRACE(file);
        ScopedDialogScript dialogs;
        // The agency list asks for its preparer while it loads.
        if (QLatin1String(file) == QLatin1String("AGYLIST.ods"))
            dialogs->expectInput(TextMatch::exact(QStringLiteral("Preparer")), TextMatch::any())
                .answer(QStringLiteral("Pat"));
        engine->LoadBook(&control, QStringLiteral("Sample"), QStringLiteral("01ENT"), &window, 1,
                         QStringLiteral(WEXO_TEMPLATES_DIR "/") + QString::fromUtf8(file), false);
        dialogs.verify();
        EXPECT_TRUE(engine->Mistakes().isEmpty()) << engine->Mistakes().join(u'\n').toStdString();
    }
}

} // namespace
