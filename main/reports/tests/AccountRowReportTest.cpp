/*
 * Tests how report windows read account rows and designation rows. The static rule tests come
 * first: merging a row's six segment cells into a directive's ledger criteria, and the column
 * names, directives, resources and fund lists of designations. The parameterised fixture then
 * works on each test engine. It seeds ledger rows and builds a template whose defined names locate
 * the data, segment, flag and hide columns. It loads that template into a WexoReport3 or
 * WexoReport2 with no locks and a stepping clock, then checks shown text, shading, hidden rows and
 * the rows inserted for designations.
 */
#include "bench/sheetload/XlsxWriter.h"
#include "db/tests/TestDatabase.h"
#include "main/reports/DesignationRows.h"
#include "main/reports/WexoReport2.h"
#include "main/reports/WexoReport3.h"
#include "main/reports/tests/ReportDatabaseTest.h"
#include "main/reports/tests/ReportTestLocks.h"
#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "main/shell/Module1.h"
#include "main/shell/Wexodb.h"
#include "main/template/F1BookHandler.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wexo;
using reports::AccountRowReport;
using reports::test::NoLocks;
using reports::test::ReportDatabaseTest;
using wexo::ui::ScopedDialogScript;

namespace {

TEST(AccountRowReportRules, RowSegmentsMergeIntoTheLedgerCriteria)
{
    // The empty array below stands for a row with no segment cells, so nothing is merged from it.
    const std::array<QString, 6> row{"8011", "0000", "0000", "0", "0000", "03"};
    const std::array<QString, 6> none{};
    struct Case
    {
        const char* call;
        const std::array<QString, 6>& segments;
        const char* merged;
    };
    // Every merged call has sixteen comma tokens: the first three stay bare, each later one is
    // quoted, and missing ones are padded as "". In the first case the six empty criteria after
    // USGL take 8011, 0000, 0000, 0, 0000 and 03 in turn.
    const Case cases[] = {
        // Empty criteria take the row's segments; the rest stay quoted.
        {"R,,USGL,,,,,,,2003,BB", row,
         R"(R,,USGL,"8011","0000","0000","0","0000","03","2003","BB","","","","","")"},
        // A criterion of the directive and the row's segment both apply.
        {"R,,USGL,,,,,,01,2003,BB", row,
         R"(R,,USGL,"8011","0000","0000","0","0000","01 and 03","2003","BB","","","","","")"},
        // No segment columns: the criteria stay as written.
        {"R,5,GETGL,80%,,,,,01,2003,BB,,,COUNT,1,T", none,
         R"(R,5,GETGL,"80%","","","","","01","2003","BB","","","COUNT","1","T")"},
        // A quoted criterion with a comma stays one token.
        {R"(R,,STSUMM,"8011,8012",,,,,,2003,BA)", row,
         R"(R,,STSUMM,"8011,8012 and 8011","0000","0000","0","0000","03","2003","BA","","","","","")"},
    };
    // The streamed call text names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(AccountRowReport::MergeRowSegments(QString::fromUtf8(c.call), c.segments),
                  QString::fromUtf8(c.merged))
            << c.call;
}

TEST(DesignationRowRules, ColumnsDirectivesAndFunds)
{
    using reports::DesignationRows;
    struct Case
    {
        const char* colCode;
        bool split;
        bool restricted;
        const char* name;
    };
    // The trailing space of "BB " is trimmed, but matching is case-sensitive, so "bb" gives no
    // name. BB gives budget names, and both BE and BA give actuals names. Split picks Rest or
    // UnRest by the restricted flag. Unknown codes give an empty name.
    const Case cases[] = {
        {"BB", false, true, "BudgetColNum"},
        {"BB", true, true, "BudgetRestColNum"},
        {"BB ", true, false, "BudgetUnRestColNum"},
        {"BE", true, true, "ActualsRestColNum"},
        {"BA", true, false, "ActualsUnRestColNum"},
        {"BA", false, false, "ActualsColNum"},
        {"IA", true, true, "IAColNum"},
        {"IP", false, false, "IPColNum"},
        {"XX", false, false, ""},
        {"bb", false, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            DesignationRows::ColumnName(QString::fromLatin1(c.colCode), c.split, c.restricted),
            QString::fromLatin1(c.name))
            << c.colCode << c.split << c.restricted;
    // The directive drops the .HEADING suffix of the element code and the trailing space of the
    // column code, then lists the row, USEL, the code, the year and the column.
    EXPECT_EQ(DesignationRows::Directive(QStringLiteral("7"),
                                         QStringLiteral("CEFB:01:2000.1.R.001.HEADING"),
                                         QStringLiteral("2003"), QStringLiteral("BB ")),
              QStringLiteral("[R,7,USEL,CEFB:01:2000.1.R.001,2003,BB]"));
    // The resource is the first dot-separated part after the fund, 2000 here.
    EXPECT_EQ(DesignationRows::Resource(QStringLiteral("CEFB:01:2000.1.R.001.HEADING")),
              QStringLiteral("2000"));
    // Fund 01 expands to the quoted list of 01, 03 and 06.
    EXPECT_EQ(DesignationRows::FundList(QStringLiteral("01")), QStringLiteral("'01','03','06'"));
    // A quote inside the fund is doubled, as SQL string literals need.
    EXPECT_EQ(DesignationRows::FundList(QStringLiteral("1'2")), QStringLiteral("'1''2'"));
}

// An account-row form: column 1 row directives, 2 headings, 3 to 8 the
// segments (fund, resource, project year, goal, function, object), 9 and 10
// the amounts, 11 the shading flag, 12 the hide flag.
class AccountRows : public ReportDatabaseTest
{
protected:
    void SetUp() override
    {
        ReportDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        state.InterimFY = QStringLiteral("2003");
        // Fund and object alone tell these three rows apart: 01/8011 holds 1250, 03/8011 holds 50
        // and 01/8041 holds 300.
        ledger("8011", "01", 1250);
        ledger("8011", "03", 50);
        ledger("8041", "01", 300);
    }
    // Replaces the base TearDown; closeWindow runs deferred deletes first, and the QPointer is
    // null if the window is already gone.
    void TearDown() override { closeWindow(window); }

    void ledger(const char* object, const char* fund, int value)
    {
        // The arg chain fills the lowest remaining placeholders first. Object and fund take %1 and
        // %2, the value takes %3, and the account takes %4: the fund, fourteen zeros and the
        // object, e.g. 01, zeros, 8011.
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, "
                           "fundCODE, resourceCODE, projectyear, goalCODE, functionCODE, "
                           "objectCODE, valueDATA, importflag) values ('12345', 2003, 'BS1', "
                           "'BB', '%4', '%2', '0000', '0', '0000', '0000', "
                           "'%1', %3, 'I')")
                .arg(QString::fromLatin1(object), QString::fromLatin1(fund))
                .arg(value)
                .arg(QString::fromLatin1(fund) + QStringLiteral("00000000000000") +
                     QString::fromLatin1(object))));
    }

    QString writeTemplate(const std::function<void(XlsxWriter&, int)>& cells)
    {
        XlsxWriter writer(QStringLiteral("General"));
        const int s = writer.addSheet(QStringLiteral("Rows"));
        // Data columns are 9 and 10 and segment columns are 3 to 8. The fund-group, restricted and
        // unrestricted flags all share column 11, and the hide flag is column 12.
        const char* names[][2] = {
            {"FirstCol", "9"},    {"LastCol", "10"},       {"FundCol", "3"},
            {"ResourceCol", "4"}, {"ProjectYearCol", "5"}, {"GoalCol", "6"},
            {"FunctionCol", "7"}, {"ObjectCol", "8"},      {"FundGroupCol", "11"},
            {"RestCol", "11"},    {"UnRestCol", "11"},     {"HideRowFlagCol", "12"}};
        for (const auto& [name, value] : names)
            writer.defineName(QString::fromLatin1(name), QString::fromLatin1(value));
        cells(writer, s);
        // The file lives in the fixture's temporary directory and goes with it; a failed save is
        // reported, but the path is still returned.
        const QString path = dir.filePath(QStringLiteral("ROWS.xlsx"));
        EXPECT_TRUE(writer.save(path));
        return path;
    }

    static void account(XlsxWriter& w, int s, int row, const char* fund, const char* object)
    {
        // Only fund and object vary; the four middle segments are the zero values the seeded
        // ledger rows hold.
        const char* segments[] = {fund, "0000", "0", "0000", "0000", object};
        for (int i = 0; i < 6; ++i)
            w.setText(s, row, 3 + i, QString::fromLatin1(segments[i]));
    }

    template <typename Window> sheet::Sheet& open(const QString& path)
    {
        auto* w = new Window(state, *db);
        // The window is held in the QPointer before loading, so TearDown deletes it even when a
        // later assertion fails.
        window = w;
        w->setLockService(&locks);
        w->engine().setMainWindow(&mainWindow);
        // Each call to the clock returns one second more than the last (0 ms, 1000 ms, 2000 ms,
        // ...), so the engine sees time pass by a fixed step.
        w->engine().setClock([this] { return std::chrono::milliseconds(ticks++ * 1000); });
        w->LoadBook(QStringLiteral("Rows"), QStringLiteral("ROWS"), 1, path);
        return w->F1Book1()->book().current();
    }

    // Shading is judged only by a solid fill pattern, not by any colour.
    static bool shaded(const sheet::Sheet& sheet, int row, int col)
    {
        return sheet.format(row, col).patternStyle == sheet::CellFormat::Solid;
    }

    NoLocks locks;
    QObject mainWindow;
    qint64 ticks = 0;
    QTemporaryDir dir;
    QPointer<reports::ReportWindow> window;
};

// Runs every TEST_P of the fixture on each engine from allEngines, naming each instance after its
// engine.
INSTANTIATE_TEST_SUITE_P(Engines, AccountRows, ::testing::ValuesIn(db::test::allEngines()),
                         [](const auto& info) { return db::test::engineName(info.param); });

TEST_P(AccountRows, EveryColumnReadsWithItsRowsSegmentsShadesAndHides)
{
    // A row's segments pick the seeded ledger row whose fund and object they match, which gives
    // the expected amounts below.
    const QString path = writeTemplate([](XlsxWriter& w, int s) {
        const QString own = QStringLiteral("[R,,USGL,,,,,,,2003,BB]");
        account(w, s, 3, "01", "8011");
        w.setText(s, 3, 9, own);
        account(w, s, 4, "03", "8011");
        w.setText(s, 4, 9, own);
        w.setText(s, 4, 11, QStringLiteral("Z"));
        account(w, s, 5, "01", "8041");
        w.setText(s, 5, 9, own);
        w.setText(s, 5, 11, QStringLiteral("z")); // a lower-case flag shades nothing
        w.setText(s, 5, 12, QStringLiteral("Y"));
        // Split between column 1 and the cell, and between the cell and row 1.
        account(w, s, 6, "01", "8041");
        // The row's directive is the joined text of its pieces: column 1 holds the start and the
        // data cell holds the rest.
        w.setText(s, 6, 1, QStringLiteral("[R,,USGL,,,,,,"));
        w.setText(s, 6, 9, QStringLiteral(",2003,BB]"));
        // Row 1 of column 10 supplies the closing piece for the opening piece in row 7 of the same
        // column.
        w.setText(s, 1, 10, QStringLiteral(",2003,BB]"));
        account(w, s, 7, "03", "8011");
        w.setText(s, 7, 10, QStringLiteral("[R,,USGL,,,,,,"));
        // A directive that names its target row, and one not for reading.
        account(w, s, 8, "01", "8011");
        // The target 9.x sends the amount read with row 8's segments into row 9, which has no
        // segments of its own.
        w.setText(s, 8, 9, QStringLiteral("[R,9.x,USGL,,,,,,,2003,BB]"));
        // An X directive is left as typed, and an N hide flag does not hide the row.
        w.setText(s, 10, 9, QStringLiteral("[X,,USGL,,,,,,,2003,BB]"));
        w.setText(s, 10, 12, QStringLiteral("N"));
    });
    ScopedDialogScript dialogs;
    sheet::Sheet& sheet = open<reports::WexoReport3>(path);
    EXPECT_EQ(sheet.shownText(3, 9), QStringLiteral("1250"));
    EXPECT_EQ(sheet.shownText(4, 9), QStringLiteral("50"));
    EXPECT_EQ(sheet.shownText(5, 9), QStringLiteral("300"));
    EXPECT_EQ(sheet.shownText(6, 9), QStringLiteral("300"));
    EXPECT_EQ(sheet.shownText(7, 10), QStringLiteral("50"));
    // 1250 is the fund 01, object 8011 amount, so row 8's segments were used.
    EXPECT_EQ(sheet.shownText(9, 9), QStringLiteral("1250"));
    EXPECT_EQ(sheet.entry(10, 9), QStringLiteral("[X,,USGL,,,,,,,2003,BB]"));
    EXPECT_TRUE(shaded(sheet, 4, 9));
    EXPECT_FALSE(shaded(sheet, 3, 9));
    EXPECT_FALSE(shaded(sheet, 5, 9));
    EXPECT_FALSE(shaded(sheet, 4, 10)); // an empty cell is never shaded
    EXPECT_TRUE(sheet.isRowHidden(5));
    EXPECT_FALSE(sheet.isRowHidden(10));
    // Auto-recalculation is on again after the load.
    EXPECT_TRUE(window->F1Book1()->book().autoRecalc());
}

TEST_P(AccountRows, TheSplitWindowVisitsOnlyMarkedColumns)
{
    const QString path = writeTemplate([](XlsxWriter& w, int s) {
        const QString own = QStringLiteral("[R,,USGL,,,,,,,2003,BB]");
        // The row 2 headings of the data columns mark which columns the split pass visits.
        w.setText(s, 2, 9, QStringLiteral("REST"));
        w.setText(s, 2, 10, QStringLiteral("Unrest"));
        account(w, s, 3, "01", "8011");
        w.setText(s, 3, 9, own);
        w.setText(s, 3, 10, QStringLiteral("[R,,USGL,,,,,,03,2003,BB]"));
        w.setText(s, 3, 11, QStringLiteral("Z"));
    });
    ScopedDialogScript dialogs;
    sheet::Sheet& sheet = open<reports::WexoReport2>(path);
    EXPECT_EQ(sheet.shownText(3, 9), QStringLiteral("1250"));
    EXPECT_TRUE(shaded(sheet, 3, 9));
    // Left to the engine's own pass: read without the row's segments.
    EXPECT_FALSE(shaded(sheet, 3, 10));
    EXPECT_EQ(sheet.shownText(3, 10), QStringLiteral("50"));
}

// Designation headings of the sample agency: budget and actuals years of
// sheet 1, one of sheet 11, one of another fund, one without a column.
TEST_P(AccountRows, DesignationRowsInOrderInTheirDataSetsColumns)
{
    // Each heading lists year, column code, element code, heading text and amount. Of these, only
    // sheet 1 codes in a fund of form 01's list, with a known column, are expected on the form.
    const char* headings[][5] = {
        {"2003", "BB", "CEFB:01:0000.1.R.001", "Budget unrestricted", "11"},
        // Headings are stored with their quotes escaped.
        {"2003", "BB", "CEFB:03:2000.1.R.001", "Board\\x27s restricted", "22"},
        {"2003", "BB", "CEFB:01:0000.11.R.001", "Sheet eleven", "1"},
        {"2003", "BB", "CEFB:09:0000.1.R.001", "Other fund", "1"},
        {"2002", "BE", "CEFB:06:1999.1.R.002", "Actuals unrestricted", "33"},
        {"2002", "XX", "CEFB:01:0000.1.R.003", "No column", "1"},
    };
    for (const auto& h : headings) {
        // Each heading is stored twice: the code plus .HEADING holds the title, and the bare code
        // holds the amount.
        for (const bool heading : {true, false})
            database->execute(database->sql(
                QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                               "elementCODES, valueDATA) values ('12345', %1, 'BS1', '%2', '%3', "
                               "'%4')")
                    .arg(QString::fromLatin1(h[0]), QString::fromLatin1(h[1]),
                         QString::fromLatin1(h[2]) +
                             (heading ? QStringLiteral(".HEADING") : QString()),
                         QString::fromLatin1(heading ? h[3] : h[4]))));
    }
    state.BudgetFY = QStringLiteral("2003");
    state.ActualsFY = QStringLiteral("2002");
    XlsxWriter writer(QStringLiteral("General"));
    const int s = writer.addSheet(QStringLiteral("Rows"));
    // Budget amounts go to column 9 and actuals to column 10. New rows are inserted before row 5
    // as copies of row 4, with their titles in column 2.
    const char* names[][2] = {{"FirstCol", "9"},
                              {"LastCol", "10"},
                              {"BudgetColNum", "9"},
                              {"ActualsColNum", "10"},
                              {"InsertRowBeforeNum", "ROW(Rows!$B$5)"},
                              {"InsertRowCopyNum", "ROW(Rows!$B$4)"},
                              {"InsertRowHeadColNum", "2"}};
    for (const auto& [name, value] : names)
        writer.defineName(QString::fromLatin1(name), QString::fromLatin1(value));
    writer.setText(s, 3, 2, QStringLiteral("Designations"));
    writer.setText(s, 4, 2, QStringLiteral("(template row)"));
    writer.setText(s, 5, 2, QStringLiteral("Total"));
    ASSERT_TRUE(writer.save(dir.filePath(QStringLiteral("DESIG.xlsx"))));

    ScopedDialogScript dialogs;
    // The XX heading has no column name, so the load lists it in a single message instead of
    // placing it.
    dialogs->expectMessage(QStringLiteral("Loading Workbook..."),
                           QStringLiteral("These designations are not shown on the form:\r\n"
                                          "CEFB:01:0000.1.R.003.HEADING: no column for XX"));
    auto* w = new reports::WexoReport3(state, *db);
    window = w;
    w->setLockService(&locks);
    w->engine().setMainWindow(&mainWindow);
    w->engine().setClock([this] { return std::chrono::milliseconds(ticks++ * 1000); });
    w->LoadBook(QStringLiteral("Designations"), QStringLiteral("01"), 1,
                dir.filePath(QStringLiteral("DESIG.xlsx")));
    const sheet::Sheet& sheet = w->F1Book1()->book().current();
    QStringList shown;
    // The three inserted designations push Total from row 5 to row 8; each shown line joins the
    // title, budget and actuals cells.
    for (int row = 5; row <= 7; ++row)
        shown << sheet.shownText(row, 2) + u'|' + sheet.shownText(row, 9) + u'|' +
                     sheet.shownText(row, 10);
    // The stored escaped quote shows as an apostrophe, and the sheet-11 and fund-09 headings do
    // not appear.
    EXPECT_EQ(shown, (QStringList{"Actuals unrestricted||33", "Budget unrestricted|11|",
                                  "Board's restricted|22|"}));
    EXPECT_EQ(sheet.shownText(8, 2), QStringLiteral("Total"));
}

} // namespace
