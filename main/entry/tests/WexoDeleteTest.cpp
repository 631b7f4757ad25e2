/*
 * Drives the WexoDelete window against a seeded EntryDatabase, once for each database engine the
 * fixture is given, and checks what its list shows, which buttons it allows and which rows each
 * deletion removes. SetUp seeds the tables, create() builds the window and finds its list, and
 * open() shows it and waits until Close is enabled, which is how the tests know the list build has
 * finished. The helpers read the six column texts of every row, select rows by LEA text and year
 * prefix, and count table rows. Any test that expects a message box scripts the answer with
 * ScopedDialogScript before it clicks Delete.
 */
#include "main/entry/WexoDelete.h"

#include "EntryDatabase.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace wexo;
using wexo::entry::WexoDelete;
using wexo::ui::Answer;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// Data sets of several LEAs: ledger lines of 12345 (BS1 budget and A
// actuals), only explanations of 12346, only a check log of 31410 in 1999,
// and ledger lines of an LEA the LEA table does not know.
class WexoDeleteTest : public ::testing::TestWithParam<EntryDatabase::Engine>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE();
        // The "/LOCK" command line is the case in which a deletion has to take its DATASETS.LOCKED
        // lock first, as the read-only test's first case expects.
        data = std::make_unique<EntryDatabase>(GetParam(), QStringLiteral("/LOCK"));
        // The two ledger lines of 12345 differ in year and period, so deleting the 2003 data set
        // can be told apart from the 2002 one, which must survive.
        data->addLine(QStringLiteral("2003"), QStringLiteral("BS1"), QStringLiteral("BB"),
                      QStringLiteral("0100000000000008011"), QStringLiteral("1"),
                      QStringLiteral("E"));
        data->addElement(QStringLiteral("2003"), QStringLiteral("BS1"), QStringLiteral("BB"),
                         QStringLiteral("CEFB.X"), QStringLiteral("1"));
        data->addLine(QStringLiteral("2002"), QStringLiteral("A"), QStringLiteral("BA"),
                      QStringLiteral("0100000000000008011"), QStringLiteral("2"),
                      QStringLiteral("E"));
        data->execute(QStringLiteral("insert into WEXO.EXPLANATION (leaid, fiscalyear, period, "
                                     "ColCode, TRCID, Parm1, Parm2, Parm3, Explanation) values "
                                     "('12346', 2003, 'BS1', 'BB', 'GL-1', '', '', '', 'why')"));
        // This check-log row alone is enough for the 1999/00 data set of 31410 to be listed.
        data->execute(QStringLiteral("insert into WEXO.TRCLOG (leaid, fiscalyear, period, ColCode, "
                                     "TRCID, Parm1, Parm2, Parm3) values ('31410', 1999, 'A', "
                                     "'BA', 'GL-1', '', '', '')"));
        // LEA 99999 is left out of the four listed rows, but its ledger row still counts among the
        // three USERGL rows a cancelled delete must leave.
        data->execute(QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, "
                                     "account, valueDATA, importflag) values ('99999', 2003, "
                                     "'BS1', 'BB', 'x', 1, 'E')"));
    }

    // The window as the menu opens it: shown, then its list built.
    void open()
    {
        create();
        window->show();
        // Close stays disabled while the list is being built, so its enabled state marks the end
        // of the build, and the wait fails the test if it times out.
        ASSERT_TRUE(QTest::qWaitFor([this] { return button("cmdClose")->isEnabled(); }));
    }

    void create()
    {
        // Building the window is kept apart from showing it because the list is only built once
        // the window is shown.
        window = std::make_unique<WexoDelete>(data->context());
        list = window->findChild<QTreeWidget*>(QStringLiteral("ListViewSelect"));
    }

    // Joins the first six column texts of each row with '|', giving the row number, LEA text,
    // name, period name, year and kind, e.g. "  1|12-12345|...|2002/03|Unaudited Actuals".
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < 6; ++c)
                cells << list->topLevelItem(i)->text(c);
            texts << cells.join(u'|');
        }
        return texts;
    }

    // Column 1 has to match exactly and column 4 only by prefix, so "2003" picks "2003/04". Rows
    // are added to the selection and never cleared, so several calls build up a multiple
    // selection.
    void selectLea(const QString& leaText, const QString& year)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (item->text(1) == leaText && item->text(4).startsWith(year))
                item->setSelected(true);
        }
    }

    int count(const QString& where) const
    {
        // The argument is put after "select count(*) from ", so it is a table name that may carry
        // a where clause.
        return data->value(QStringLiteral("select count(*) from ") + where).toInt();
    }

    QPushButton* button(const char* name) const
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    std::unique_ptr<EntryDatabase> data;
    std::unique_ptr<WexoDelete> window;
    QTreeWidget* list = nullptr;
};

TEST_P(WexoDeleteTest, ListsEveryDataSetOfAKnownLea)
{
    open();
    // There is one row per data set of a known LEA, and the seeded data yields four of them.
    EXPECT_EQ(rows(), (QStringList{
                          "  1|12-12345|Brightwater Unified School District|Unaudited "
                          "Actuals|2002/03|Unaudited Actuals",
                          "  2|12-12345|Brightwater Unified School District|July 1 Budget "
                          "(Single Adoption)|2003/04|Budget",
                          "  3|12-12346|Fernhollow Elementary School District|July 1 Budget "
                          "(Single Adoption)|2003/04|Budget",
                          "  4|31-31410|Larkmoor Union Elementary School District|Unaudited "
                          "Actuals|1999/00|Unaudited Actuals",
                      }));
    // With nothing selected yet, Delete starts out disabled.
    EXPECT_FALSE(button("cmdDelete")->isEnabled());
    EXPECT_TRUE(button("cmdClose")->isEnabled());

    // Space in the list flips Delete, whatever the selection.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(button("cmdDelete")->isEnabled());
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(button("cmdDelete")->isEnabled());
}

// The window shows first and builds its list while the user looks on: every
// step of the build's progress is painted in a window already shown, and the
// window cannot be closed until the list is built.
TEST_P(WexoDeleteTest, ShowsItselfBeforeItBuildsItsList)
{
    create();
    // Until the window is shown, the list is empty and Close is disabled.
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(button("cmdClose")->isEnabled());
    // Records whether the window was visible at each change of the progress bar's value.
    QList<bool> shownAtProgress;
    QObject::connect(window->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")),
                     &QProgressBar::valueChanged, window.get(),
                     [&] { shownAtProgress << window->isVisible(); });
    window->show();
    // A close request is refused while the list is still being built.
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(QTest::qWaitFor([this] { return button("cmdClose")->isEnabled(); }));
    EXPECT_EQ(list->topLevelItemCount(), 4);
    // At least four progress steps have to happen, every one of them while the window is visible.
    EXPECT_GE(shownAtProgress.size(), 4);
    EXPECT_FALSE(shownAtProgress.contains(false));
    EXPECT_TRUE(window->close());
}

TEST_P(WexoDeleteTest, DeletesTheSelectedDataSetsAfterSortingAndNamesTheLockedOnes)
{
    // Adds a lock element and moves it to LEA 12346, so that data set is reported as locked rather
    // than deleted, and its explanation row survives.
    data->addElement(QStringLiteral("2003"), QStringLiteral("BS1"), QStringLiteral("BB"),
                     QStringLiteral("FORM-X.LOCKED"), QStringLiteral("other : 12/12/2026"));
    data->execute(QStringLiteral("update WEXO.USERELEMENT set leaid = '12346' where "
                                 "elementCODES = 'FORM-X.LOCKED'"));
    open();
    emit list->header()->sectionClicked(2); // by name: Brightwater, Fernhollow, Larkmoor
    emit list->header()->sectionClicked(4); // by year: 1999, 2002, 2003, 2003
    // The rows are selected by their text after the two sorts, so the selection follows the sorted
    // order and not the seeding order.
    selectLea(QStringLiteral("31-31410"), QStringLiteral("1999"));
    selectLea(QStringLiteral("12-12345"), QStringLiteral("2003"));
    selectLea(QStringLiteral("12-12346"), QStringLiteral("2003"));
    EXPECT_TRUE(button("cmdDelete")->isEnabled());

    ScopedDialogScript dialogs;
    // The scripted boxes come in order: the confirmation, answered OK, and then the report naming
    // the locked 12346 data set.
    dialogs->expectMessage(QStringLiteral("Delete"), TextMatch::contains("OK to Delete?"))
        .buttons(ui::Buttons::OkCancel)
        .answer(Answer::Ok);
    dialogs->expectMessage(QStringLiteral("Locked Datasets"),
                           TextMatch::contains("  For: 12-12346\tFernhollow"));
    button("cmdDelete")->click();

    // The check log of 31410 and the 2003 ledger of 12345 are gone.
    EXPECT_EQ(count(QStringLiteral("WEXO.TRCLOG")), 0);
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where leaid = '12345' and period = 'BS1'")), 0);
    EXPECT_EQ(count(QStringLiteral("WEXO.USERELEMENT where leaid = '12345'")), 0); // the lock too
    // Only the 2003 data set of 12345 was selected, so its 2002 ledger line stays, and so does the
    // explanation of the locked 12346.
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where leaid = '12345' and period = 'A'")), 1);
    EXPECT_EQ(count(QStringLiteral("WEXO.EXPLANATION")), 1);
    // The two deleted data sets leave the list, and with the selection gone Delete is disabled
    // again.
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_FALSE(button("cmdDelete")->isEnabled());
    EXPECT_TRUE(button("cmdClose")->isEnabled());
}

// An officer's login, which holds the program's role alone, deletes data
// sets (ledger, supplemental rows, explanations, check log): the rights the
// program's role holds on the tables are all that a deletion needs.
TEST_P(WexoDeleteTest, AnOfficersLoginDeletesADataSet)
{
    if (GetParam() != EntryDatabase::Engine::PostgreSQL)
        GTEST_SKIP() << "logins and roles are the PostgreSQL server's";
    const db::test::OfficerLogin officer(data->database.connection(),
                                         QStringLiteral("fo_deleting"));
    // The window opened next does its work through the officer's login.
    data->workAs(officer);
    open();
    selectLea(QStringLiteral("12-12345"), QStringLiteral("2003"));
    selectLea(QStringLiteral("31-31410"), QStringLiteral("1999"));
    ScopedDialogScript dialogs;
    dialogs->expectMessage(QStringLiteral("Delete"), TextMatch::contains("OK to Delete?"))
        .buttons(ui::Buttons::OkCancel)
        .answer(Answer::Ok);
    button("cmdDelete")->click();

    EXPECT_EQ(count(QStringLiteral("WEXO.TRCLOG")), 0);
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where leaid = '12345' and period = 'BS1'")), 0);
    EXPECT_EQ(count(QStringLiteral("WEXO.USERELEMENT where leaid = '12345'")), 0);
    // Two of the four data sets were deleted, and the window can be closed afterwards.
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_TRUE(window->close());
}

TEST_P(WexoDeleteTest, AFailingDeleteRollsTheDataSetBack)
{
    // The trigger syntax differs between the engines, but both versions make any delete on TRCLOG
    // fail.
    if (GetParam() == EntryDatabase::Engine::SQLite) {
        data->execute(QStringLiteral("create trigger WEXO.refuse_delete before delete on TRCLOG "
                                     "begin select raise(abort, 'refused'); end"));
    } else {
        data->execute(QStringLiteral("create function WEXO.refuse() returns trigger as $$ begin "
                                     "raise exception 'refused'; end $$ language plpgsql"));
        data->execute(QStringLiteral("create trigger refuse_delete before delete on WEXO.TRCLOG "
                                     "for each row execute function WEXO.refuse()"));
    }
    // Gives the 2003 data set of 12345 a check-log row, so deleting that data set reaches the
    // refusing trigger.
    data->execute(QStringLiteral("insert into WEXO.TRCLOG (leaid, fiscalyear, period, ColCode, "
                                 "TRCID, Parm1, Parm2, Parm3) values ('12345', 2003, 'BS1', "
                                 "'BB', 'GL-1', '', '', '')"));
    open();
    selectLea(QStringLiteral("12-12345"), QStringLiteral("2003"));
    ScopedDialogScript dialogs;
    dialogs->expectMessage(QStringLiteral("Delete"), TextMatch::any()).answer(Answer::Ok);
    dialogs->expectMessage(QStringLiteral("Datasets Not Deleted"),
                           TextMatch::contains("  For: 12-12345\tBrightwater"));
    button("cmdDelete")->click();

    // The ledger and element rows are still there, no DATASETS.LOCKED row is left behind, and the
    // list is unchanged, so the failed data set was left exactly as it was.
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where leaid = '12345' and period = 'BS1'")), 1);
    EXPECT_EQ(count(QStringLiteral("WEXO.USERELEMENT where elementCODES = 'CEFB.X'")), 1);
    EXPECT_EQ(count(QStringLiteral("WEXO.USERELEMENT where elementCODES = 'DATASETS.LOCKED'")), 0);
    EXPECT_EQ(list->topLevelItemCount(), 4);
}

// On a database the user may only read, the run says once per data set
// that it was not deleted and why, and the data set stays listed: with
// "/LOCK" its deletion lock cannot be taken, without it the deletes fail.
TEST_P(WexoDeleteTest, AReadOnlyDatabaseSaysOnceTheDataSetWasNotDeleted)
{
    // Each case pairs a command line with the title and a text fragment of the message its failure
    // must show.
    struct Case
    {
        const char* commandLine;
        const char* title;
        const char* reason;
    };
    const Case cases[] = {
        {"/LOCK", "Locked Datasets", "DATASETS.LOCKED could not be taken: "},
        {"", "Datasets Not Deleted", "  For: 12-12345\tBrightwater"},
    };
    open();
    // Writes are refused only after the list has been built.
    data->refuseWrites(GetParam());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // Switching the command line between rounds sends the delete down the locking path and
        // then the path without a lock.
        data->setCommandLine(QString::fromLatin1(c.commandLine));
        selectLea(QStringLiteral("12-12345"), QStringLiteral("2003"));
        ScopedDialogScript dialogs;
        dialogs->expectMessage(QStringLiteral("Delete"), TextMatch::any()).answer(Answer::Ok);
        dialogs->expectMessage(QString::fromLatin1(c.title),
                               TextMatch::contains(QString::fromLatin1(c.reason)));
        button("cmdDelete")->click();

        // In both cases the ledger row and all four list rows remain.
        EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where leaid = '12345' and period = 'BS1'")), 1);
        EXPECT_EQ(list->topLevelItemCount(), 4);
    }
}

TEST_P(WexoDeleteTest, NothingSelectedOrCancelledDeletesNothing)
{
    open();
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage(QStringLiteral("Delete Data"),
                               QStringLiteral("Nothing Selected to Delete"));
        // Delete is forced on with nothing selected, so clicking it shows the "nothing selected"
        // box and then disables it again.
        button("cmdDelete")->setEnabled(true);
        button("cmdDelete")->click();
    }
    EXPECT_FALSE(button("cmdDelete")->isEnabled());

    // Selecting a row and then cancelling the confirmation leaves Delete enabled and deletes
    // nothing.
    list->topLevelItem(0)->setSelected(true);
    ScopedDialogScript dialogs;
    dialogs->expectMessage(QStringLiteral("Delete"), TextMatch::any()).answer(Answer::Cancel);
    button("cmdDelete")->click();
    EXPECT_EQ(data->paused, QList<double>{2});
    EXPECT_TRUE(button("cmdDelete")->isEnabled());
    // All three seeded USERGL rows remain, the two of 12345 and the one of 99999.
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL")), 3);
}

TEST_P(WexoDeleteTest, ColumnsShareTheListWidthWhenOpenedMaximizedInTheFrame)
{
    QMdiArea frame;
    frame.resize(1000, 560);
    frame.show();
    create();
    QMdiSubWindow* child = frame.addSubWindow(window.get());
    // The window is shown maximized inside a 1000 by 560 MDI area, and the test waits for exposure
    // and for the list build before it measures.
    child->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(QTest::qWaitFor([this] { return button("cmdClose")->isEnabled(); }));

    // The six column widths must fit within the viewport and leave at most 10 pixels unused.
    int total = 0;
    for (int c = 0; c < 6; ++c)
        total += list->columnWidth(c);
    const int width = list->viewport()->width();
    EXPECT_LE(total, width);
    EXPECT_GE(total, width - 10);
    EXPECT_GT(list->columnWidth(2), list->columnWidth(5)); // the name is the widest
    // Removing the internal widget clears its parent, so destroying the local frame does not also
    // delete the window that the fixture's unique_ptr owns.
    frame.removeSubWindow(window.get());
}

ENTRY_ENGINES(WexoDeleteTest);

} // namespace
