/*
 * Exercises the selection lists that a template's RPT_<sheet>_<entry>_* defined names make
 * WexoReport4 show while it loads a workbook, once for each database engine. writeTemplate builds
 * the xlsx with those names, and load opens it. During the load, a zero-interval timer answers
 * each list once the engine's pause status reads waiting, taking the queued answers in order. A
 * list with no answer left fails the test and is cancelled. Results are read back as the book's
 * RPT_..._RET_n names, while ElementLocks records every lock call and the clock advances one
 * second per reading.
 */
#include "main/reports/WexoReport4.h"

#include "bench/sheetload/XlsxWriter.h"
#include "db/tests/TestDatabase.h"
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
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace wexo;
using reports::WexoReport4;
using reports::test::ElementLocks;
using reports::test::ReportDatabaseTest;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// What the user does each time a list waits for an answer.
using Answer = std::function<void(WexoReport4&)>;

// Each test gets a fresh window per load. Tests that load more than once delete the previous
// window before the next load, because load overwrites the window pointer.
class SelectionList : public ReportDatabaseTest
{
protected:
    // window is a QPointer, so a window the engine already closed reaches closeWindow as null.
    void TearDown() override { closeWindow(window); }

    // Writes a "General" sheet plus `sheets` sheets named Part1, Part2, and so on, each with
    // "Agencies" at row 2, column 2. Each name is defined as a quoted text formula, so
    // {"RPT_1_1_TYPE", "LVMULTI"} defines RPT_1_1_TYPE as "LVMULTI" with its quotes.
    QString writeTemplate(int sheets, const QList<std::pair<QString, QString>>& names)
    {
        XlsxWriter writer(QStringLiteral("General"));
        for (int s = 1; s <= sheets; ++s) {
            const int sheet = writer.addSheet(QStringLiteral("Part%1").arg(s));
            writer.setText(sheet, 2, 2, QStringLiteral("Agencies"));
        }
        for (const auto& [name, definition] : names)
            writer.defineName(name, u'"' + definition + u'"');
        // Every call writes the same SEL.xlsx, so a later template replaces the earlier one.
        const QString path = dir.filePath(QStringLiteral("SEL.xlsx"));
        EXPECT_TRUE(writer.save(path));
        return path;
    }

    // Loads the form, answering each list that comes up with the next answer.
    WexoReport4* load(const QString& path, QList<Answer> answers)
    {
        window = new WexoReport4(state, *db);
        window->setLockService(&locks);
        window->engine().setMainWindow(&mainWindow);
        // Each reading returns ticks seconds and then increments ticks, so the readings are 0 ms,
        // 1000 ms, 2000 ms and so on.
        window->engine().setClock([this] { return std::chrono::milliseconds(ticks++ * 1000); });
        // The timer fires only while events are processed, so the answers are given from within
        // LoadBook while it waits on a list.
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // window reads null once the engine has deleted it, and the timer does nothing unless
            // a list is waiting.
            if (!window || window->engine().pauseStatus() != WexoReport4::PauseWaiting)
                return;
            ++listsShown;
            // A surplus list is cancelled so that the load can end instead of waiting forever.
            if (answers.isEmpty()) {
                ADD_FAILURE() << "a list more than expected";
                window->findChild<QPushButton*>(QStringLiteral("cmdCancel1"))->click();
                return;
            }
            // takeFirst removes the answer before running it, so the check after LoadBook counts
            // only the answers no list used.
            answers.takeFirst()(*window);
        });
        driver.start(0);
        window->LoadBook(QStringLiteral("Agencies"), QStringLiteral("SEL"), 1, path);
        EXPECT_TRUE(answers.isEmpty()) << answers.size() << " answers left";
        // Destroys windows scheduled for deletion now, so a window the engine closed leaves window
        // null for the caller to check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window;
    }

    static QTreeWidget* list(WexoReport4& w)
    {
        return w.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    }
    // The returned answer marks the given top-level rows selected and then presses OK.
    static Answer pick(QList<int> rows)
    {
        return [rows](WexoReport4& w) {
            for (int row : rows)
                list(w)->topLevelItem(row)->setSelected(true);
            w.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        };
    }
    // Returns the name's definition text, or an empty string when the window is gone or the name
    // is undefined. An empty result therefore means no such chunk exists.
    QString name(const QString& n) const
    {
        if (!window || !window->F1Book1()->book().hasName(n))
            return {};
        return window->F1Book1()->book().nameDefinition(n);
    }

    // Records lock calls so tests can check which calls were made, or that none were.
    ElementLocks locks;
    QObject mainWindow;
    qint64 ticks = 0;
    // Counts the lists that came up while waiting, including any surplus list that was cancelled.
    int listsShown = 0;
    QTemporaryDir dir;
    QPointer<WexoReport4> window;
};

// Runs every SelectionList test once per engine from allEngines, labelled by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, SelectionList, ::testing::ValuesIn(db::test::allEngines()),
                         [](const auto& info) { return db::test::engineName(info.param); });

// Entry 1 is skipped and entry 2 is the list; entry 3's "none" stops the walk. The query is the
// three SQL_n parts joined, and COLCT 3 with COLSELECTED 2 returns the Name column. Picking the
// first and last rows returns two names: each is wrapped in single quotes with its quotes doubled,
// and its double quotes are doubled again in the stored definition.
TEST_P(SelectionList, EntriesInOrderUntilNoneWithColumnsAndQuotedValues)
{
    database->execute(database->sql(
        QStringLiteral("insert into WEXO.LEA (LEAID, Name, CCode, LEAType, DistrictType) values "
                       "('12999', 'O''Neil \"Ridge\" District', '12', 'D', '54')")));
    const QString sql = QStringLiteral("select LEAID, Name, CCode from ") + database->owner() +
                        QStringLiteral("LEA ");
    const QString path = writeTemplate(1, {{"RPT_1_1_TYPE", "SKIP"},
                                           {"RPT_1_2_TYPE", "LVMULTI"},
                                           {"RPT_1_2_SQL_1", sql},
                                           {"RPT_1_2_SQL_2", "where LEAID like '12%' "},
                                           {"RPT_1_2_SQL_3", "order by LEAID"},
                                           {"RPT_1_2_COLCT", "3"},
                                           {"RPT_1_2_COLTITLE_2", "Name"},
                                           {"RPT_1_2_COLSELECTED", "2"},
                                           {"RPT_1_3_TYPE", "none"},
                                           {"RPT_1_4_TYPE", "LVMULTI"}});
    // Clicking OK with nothing selected must raise exactly this box.
    ScopedDialogScript dialogs;
    dialogs->expectMessage(QStringLiteral("Nothing Selected"),
                           QStringLiteral("Click OK, \r\nthen make selection(s)"));
    // rows is filled by the answer so that it can pick the last row.
    int rows = 0;
    WexoReport4* w =
        load(path, {[&](WexoReport4& r) {
                 EXPECT_TRUE(r.isVisible());
                 // The print button stays hidden while the list waits.
                 EXPECT_TRUE(r.findChild<QWidget*>(QStringLiteral("cmdPrint"))->isHidden());
                 QTreeWidget* l = list(r);
                 rows = l->topLevelItemCount();
                 EXPECT_EQ(l->columnCount(), 3);
                 // COLTITLE_2 names the header of the second column, at index 1.
                 EXPECT_EQ(l->headerItem()->text(1), QStringLiteral("Name"));
                 EXPECT_EQ(l->topLevelItem(0)->text(0), QStringLiteral("12100"));
                 EXPECT_EQ(l->topLevelItem(0)->text(2), QStringLiteral("12"));
                 // Nothing selected: the list stays up.
                 r.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
                 // The refused OK leaves the engine waiting, so the same answer goes on to make
                 // the real pick.
                 EXPECT_EQ(r.engine().pauseStatus(), WexoReport4::PauseWaiting);
                 pick({0, rows - 1})(r);
             }});
    ASSERT_TRUE(w);
    EXPECT_EQ(listsShown, 1); // entry 4 after NONE is never reached
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("ListView1"))->isVisible());
    // Once the list is answered, the list is hidden again and the print button comes back.
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("cmdPrint"))->isHidden());
    // Return width 0: every value is a chunk of its own.
    EXPECT_EQ(name(QStringLiteral("RPT_1_2_RET_1")),
              QStringLiteral("\"'Marrow County Office of Education'\""));
    EXPECT_EQ(name(QStringLiteral("RPT_1_2_RET_2")),
              QStringLiteral("\"'O''Neil \"\"Ridge\"\" District'\""));
    // The engine reads the formula back without the outer quotes and with its double quotes
    // undoubled.
    EXPECT_EQ(w->engine().GetDefinedNameFormulaString(QStringLiteral("RPT_1_2_RET_2")),
              QStringLiteral("'O''Neil \"Ridge\" District'"));
    // Loading a list takes and releases no lock.
    EXPECT_TRUE(locks.calls.isEmpty());
}

// The quoted values are 'A' (3 characters), 'BB' (4) and 'CCCC' (6), so 'A','BB' is 8 characters
// long. At width 8 that chunk closes, and 'CCCC' starts the next one. At width 10 the chunk is
// still under the width after 'BB', so 'CCCC' joins it and makes one chunk of 15. An empty width
// puts each value in a chunk of its own.
TEST_P(SelectionList, ChunksCloseAtTheReturnWidth)
{
    struct Case
    {
        const char* width;
        QList<int> picked;
        QStringList chunks;
    };
    const QList<Case> cases = {
        {"10", {0, 1, 2}, {"'A','BB','CCCC'"}},
        {"", {0, 2}, {"'A'", "'CCCC'"}},
        {"8", {0, 1, 2}, {"'A','BB'", "'CCCC'"}},
        {"100", {1}, {"'BB'"}},
    };
    const QString values = QStringLiteral("select 'A' union all select 'BB' union all select "
                                          "'CCCC' order by 1");
    for (const Case& c : cases) {
        const QString path = writeTemplate(1, {{"RPT_1_1_TYPE", "LVMULTI"},
                                               {"RPT_1_1_SQL_1", values},
                                               {"RPT_1_1_COLSELECTED", "1"},
                                               {"RPT_1_1_RETWIDTH", QString::fromLatin1(c.width)}});
        load(path, {pick(c.picked)});
        // The loop runs one past the expected chunks, so it also checks that no extra RET name was
        // defined.
        for (int i = 0; i <= c.chunks.size(); ++i) {
            const QString n = QStringLiteral("RPT_1_1_RET_%1").arg(i + 1);
            EXPECT_EQ(name(n), i < c.chunks.size() ? u'"' + c.chunks[i] + u'"' : QString())
                << "width " << c.width << " " << n.toStdString();
        }
        // Each load builds a new window, so the previous one is deleted first.
        delete window.data();
    }
}

// Sheet 1 and sheet 2 each hold one list entry over the same two values. Each sheet's list comes
// up in turn, so two answers are consumed.
TEST_P(SelectionList, EachSheetAsksInTurnAndCancelOrCloseAbandonsTheLoad)
{
    const QString values = QStringLiteral("select 'A' union all select 'B' order by 1");
    const QString path = writeTemplate(2, {{"RPT_1_1_TYPE", "LVMULTI"},
                                           {"RPT_1_1_SQL_1", values},
                                           {"RPT_1_1_COLSELECTED", "1"},
                                           {"RPT_2_1_TYPE", "lvmulti"},
                                           {"RPT_2_1_SQL_1", values},
                                           {"RPT_2_1_COLSELECTED", "1"}});
    // Lower-case LVMULTI shows its list but hands nothing back.
    load(path, {pick({0}), pick({1})});
    // Row 0 of "select 'A' union all select 'B'" is 'A'.
    EXPECT_EQ(name(QStringLiteral("RPT_1_1_RET_1")), QStringLiteral("\"'A'\""));
    EXPECT_EQ(name(QStringLiteral("RPT_2_1_RET_1")), QString());
    delete window.data();

    // The two ways of abandoning the load are the cancel button and closing the window.
    const std::pair<const char*, Answer> abandons[] = {
        {"cmdCancel1",
         [](WexoReport4& r) { r.findChild<QPushButton*>(QStringLiteral("cmdCancel1"))->click(); }},
        {"close", [](WexoReport4& r) { r.close(); }},
    };
    for (const auto& [how, answer] : abandons) {
        // The recorder is cleared so that only this load's lock calls are compared.
        locks.calls.clear();
        ScopedDialogScript dialogs;
        load(path, {answer});
        // After the deferred deletes in load, the QPointer reads null.
        EXPECT_FALSE(window) << how << ": the engine closes the window";
        // Abandoning the load records exactly one call, the release of the SEL form's lock.
        EXPECT_EQ(locks.calls, QStringList{"RELEASE FORM-SEL"}) << how;
    }
}

// A list's query binds its placeholders as values, as a directive's
// statement does: the guide's "where CCode = {County}" lists the county's
// agencies on both engines (PostgreSQL was given the county as a number,
// which no text column equals), and an agency name holding a quote is a
// value (it ended the quoted text it was pasted into).
TEST_P(SelectionList, PlaceholdersAreBoundAsValues)
{
    // {County} and {LEAName} take these values. The name holds both kinds of quote and sits inside
    // single quotes in the template.
    state.CurrentCounty = QStringLiteral("12");
    state.CurrentLEAName = QStringLiteral("O'Neil \"Ridge\" District");
    const QString path =
        writeTemplate(1, {{"RPT_1_1_TYPE", "LVMULTI"},
                          {"RPT_1_1_SQL_1", "select LEAID, Name from {DBOwner}LEA "},
                          {"RPT_1_1_SQL_2", "where CCode = {County} and Name <> '{LEAName}' "},
                          {"RPT_1_1_SQL_3", "order by LEAID"},
                          {"RPT_1_1_COLCT", "2"},
                          {"RPT_1_1_COLSELECTED", "1"}});
    ScopedDialogScript dialogs;
    QStringList listed;
    load(path, {[&](WexoReport4& r) {
             for (int i = 0; i < list(r)->topLevelItemCount(); ++i)
                 listed << list(r)->topLevelItem(i)->text(0);
             pick({0})(r);
         }});
    dialogs.verify();
    // Only the county's agencies are listed, in LEAID order.
    EXPECT_EQ(listed, (QStringList{"12100", "12345", "12346", "12347"}));
    EXPECT_EQ(name(QStringLiteral("RPT_1_1_RET_1")), QStringLiteral("\"'12100'\""));
}

// A list's failure names the sheet and the list's entry, as a directive's
// names its sheet and cell: a query the database fails (SQLite) or the
// check refuses, and one the check refuses on both.
TEST_P(SelectionList, ErrorBoxesNameTheSheetAndTheEntry)
{
    // The first query names a missing column. The second appends a delete after the select.
    const char* queries[] = {
        "select NoSuchColumn from {DBOwner}LEA",
        "select LEAID from {DBOwner}LEA; delete from {DBOwner}LEA",
    };
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        const QString path = writeTemplate(1, {{"RPT_1_1_TYPE", "LVMULTI"},
                                               {"RPT_1_1_SQL_1", QString::fromLatin1(query)},
                                               {"RPT_1_1_COLSELECTED", "1"}});
        ScopedDialogScript dialogs;
        // Any title is accepted, but the text must name the sheet, the entry and the name that
        // holds its query.
        dialogs->expectMessage(TextMatch::any(),
                               TextMatch::contains(QStringLiteral(
                                   "sheet Part1, list entry RPT_1_1, its query in RPT_1_1_SQL_1")));
        load(path, {[](WexoReport4& r) {
                 // After the failure the list still comes up, empty, and is cancelled.
                 EXPECT_EQ(list(r)->topLevelItemCount(), 0);
                 r.findChild<QPushButton*>(QStringLiteral("cmdCancel1"))->click();
             }});
        dialogs.verify();
    }
}

// The list's query is the template's: one that is no query is refused,
// the box names the entry, the list stays empty and nothing changes.
TEST_P(SelectionList, StatementThatIsNoQueryIsRefused)
{
    // Counts the LEA rows before and after, so a delete that had run would change the count.
    const auto leas = [&] {
        return database->value(database->sql(QStringLiteral("select count(*) from WEXO.LEA")));
    };
    const QVariant before = leas();
    const QString path = writeTemplate(
        1, {{"RPT_1_1_TYPE", "LVMULTI"},
            {"RPT_1_1_SQL_1", QStringLiteral("delete from ") + database->owner() + "LEA"},
            {"RPT_1_1_COLSELECTED", "1"}});
    ScopedDialogScript dialogs;
    // The box's title names the entry being loaded.
    dialogs->expectMessage(TextMatch::exact(QStringLiteral("Loading Workbook...RPT_1_1")),
                           TextMatch::contains(QStringLiteral("Only a query may run")));
    load(path, {[](WexoReport4& r) {
             EXPECT_EQ(list(r)->topLevelItemCount(), 0);
             r.findChild<QPushButton*>(QStringLiteral("cmdCancel1"))->click();
         }});
    EXPECT_EQ(leas(), before);
}

} // namespace
