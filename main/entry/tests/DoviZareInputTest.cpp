/*
 * Tests DoviZareInput in two layers. The first checks the rule functions entriesFor and
 * glButtonsFor against tables of cases, with no database. The second runs the whole window on an
 * EntryDatabase for each parameterised engine. The fixture seeds three ledger lines and opens the
 * window with "/LOCK". Tests drive it through buttons and list selections, typing entry-dialog
 * input through whenModal and answering message boxes through ScopedDialogScript. Results are read
 * back as SQL counts on WEXO tables, list column texts and the status label, including the lock
 * rows the window takes and releases.
 */
#include "main/entry/DoviZareInput.h"

#include "EntryDatabase.h"
#include "main/entry/DoviZareSubInput.h"
#include "main/shell/tests/ModalScript.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace wexo;
using wexo::entry::DoviZareInput;
using wexo::entry::DoviZareSubInput;
using wexo::ui::Answer;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// ---- Rules without a database -------------------------------------------

TEST(DoviZareInputRulesTest, EntriesOfEachPeriodAndTheOneChosen)
{
    // Each case gives the period code, the interim year passed last, the expected entry count, the
    // chosen index and that entry's text; the budget year 2003 and prior year 2002 are shared by
    // all cases.
    struct Case
    {
        const char* period;
        const char* interimFY;
        int count;
        int selected;
        const char* selectedText;
    };
    const Case cases[] = {
        {"BS1", "2003", 2, 0, " 2003/04 Budget"},
        {"BD1", "2003", 2, 0, " 2003/04 Budget"},
        {"BD2", "2003", 3, 0, " 2003/04 Budget"},
        {"A", "2003", 2, 0, " 2002/03 Unaudited Actuals"},
        {"I2", "2006", 44, 12, " 2006/07 Original Budget"},
        {"I1", "2001", 44, 0, " 2003/04 Original Budget"},
        {"I3", "2014", 44, 0, " 2003/04 Original Budget"},
        {"X", "2003", 0, -1, nullptr},
    };
    for (const Case& c : cases) {
        const DoviZareInput::Entries entries =
            DoviZareInput::entriesFor(QString::fromLatin1(c.period), QStringLiteral("2003"),
                                      QStringLiteral("2002"), QString::fromLatin1(c.interimFY));
        EXPECT_EQ(entries.entries.size(), c.count) << c.period;
        EXPECT_EQ(entries.selected, c.selected) << c.period;
        // Only cases with a text index the list, so the X case never reads entries[-1].
        if (c.selectedText) {
            EXPECT_EQ(entries.entries[c.selected].text, QString::fromLatin1(c.selectedText))
                << c.period;
        }
    }
    // With an empty interim year, BD2's third entry is the prior year's unaudited actuals, and its
    // fiscal year keeps the leading space that the texts carry.
    const auto bd2 = DoviZareInput::entriesFor(QStringLiteral("BD2"), QStringLiteral("2003"),
                                               QStringLiteral("2002"), QString());
    EXPECT_EQ(bd2.entries[2].text, QStringLiteral(" 2002/03 Unaudited Actuals"));
    EXPECT_EQ(bd2.entries[2].fiscalYear, QStringLiteral(" 2002"));
    // The two-digit suffix wraps at the century: budget year 2000 with prior year 1999 gives
    // "1999/00".
    const auto y2k = DoviZareInput::entriesFor(QStringLiteral("A"), QStringLiteral("2000"),
                                               QStringLiteral("1999"), QString());
    EXPECT_EQ(y2k.entries[0].text, QStringLiteral(" 1999/00 Unaudited Actuals"));
}

TEST(DoviZareInputRulesTest, EditButtonsFollowTheSelection)
{
    // The inputs are whether the clicked row is selected, whether it is editable, how many rows
    // are selected and read-only mode; the rest are the expected enabled states.
    struct Case
    {
        bool clickedSelected, editable;
        int selected;
        bool readOnly;
        bool change, deleteForm, total;
    };
    // Taken together: change needs the clicked row selected, editable and not read-only;
    // delete-form needs a selection outside read-only mode; total needs only a selection.
    const Case cases[] = {
        {true, true, 1, false, true, true, true},     // a hand-entered line
        {true, false, 1, false, false, true, true},   // an imported line
        {false, true, 2, false, false, true, true},   // the clicked row was deselected
        {false, true, 0, false, false, false, false}, // nothing selected
        {true, true, 1, true, false, false, true},    // read-only: no edit, no delete
    };
    for (const Case& c : cases) {
        const auto buttons =
            DoviZareInput::glButtonsFor(c.clickedSelected, c.editable, c.selected, c.readOnly);
        EXPECT_EQ(buttons.change, c.change);
        EXPECT_EQ(buttons.del, c.change);
        EXPECT_EQ(buttons.deleteForm, c.deleteForm);
        EXPECT_EQ(buttons.total, c.total);
    }
}

// ---- The window on a database -------------------------------------------

const QString Budget = QStringLiteral("2003");

// Runs once per EntryDatabase engine from GetParam; each test gets a fresh database, and open()
// builds the window.
class DoviZareInputTest : public ::testing::TestWithParam<EntryDatabase::Engine>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE();
        // The "/LOCK" command line makes the window take lock rows on opening; the read-only
        // database test switches it with setCommandLine.
        data = std::make_unique<EntryDatabase>(GetParam(), QStringLiteral("/LOCK"));
        const QString bs1 = QStringLiteral("BS1"), bb = QStringLiteral("BB");
        // Three BS1 lines: fund 01 object 8011 at 100 and fund 11 object 1100 at -5 are flagged E,
        // treated here as hand-entered; fund 01 object 8091 at 0 is flagged I, the imported one.
        // The account's first two digits are the fund and its last four the object.
        data->addLine(Budget, bs1, bb, QStringLiteral("0100000000000008011"), QStringLiteral("100"),
                      QStringLiteral("E"));
        data->addLine(Budget, bs1, bb, QStringLiteral("0100000000000008091"), QStringLiteral("0"),
                      QStringLiteral("I"));
        data->addLine(Budget, bs1, bb, QStringLiteral("1100000000000001100"), QStringLiteral("-5"),
                      QStringLiteral("E"));
    }

    void open()
    {
        // Each call builds a new window on the fixture's context and finds its ledger and
        // supplemental lists by object name.
        window = std::make_unique<DoviZareInput>(data->context());
        gl = window->findChild<QTreeWidget*>(QStringLiteral("ListViewGL"));
        supp = window->findChild<QTreeWidget*>(QStringLiteral("ListViewSupp"));
    }

    QPushButton* button(const char* name) const
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Selects rows of a list; the last one is the row clicked.
    static void select(QTreeWidget* list, const QList<int>& rows)
    {
        list->clearSelection();
        for (int row : rows) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            // NoUpdate moves the current row without changing the selection, and setSelected then
            // adds the row, so earlier rows stay selected.
            list->selectionModel()->setCurrentIndex(list->indexFromItem(item),
                                                    QItemSelectionModel::NoUpdate);
            item->setSelected(true);
        }
    }

    static QStringList column(QTreeWidget* list, int c)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(c);
        return texts;
    }

    // The table name and any where clause come as one string after "from".
    int count(const QString& where) const
    {
        return data->value(QStringLiteral("select count(*) from ") + where).toInt();
    }

    int lockRows() const
    {
        // The window's own locks are USERDATA.LOCKED rows; a fresh BS1 window holds two, one each
        // for the budget and the estimated actuals.
        return count(QStringLiteral("WEXO.USERELEMENT where elementCODES = 'USERDATA.LOCKED'"));
    }

    // Answers the entry dialog with a line, as the user would type it.
    static void typeLine(const QStringList& fields)
    {
        // The handler must be registered before the click that opens the dialog; a null string
        // leaves that field as the dialog filled it, which the Change test relies on.
        whenModal<DoviZareSubInput>([fields](DoviZareSubInput& dialog) {
            const char* names[] = {"txtFund",     "txtResource", "txtProjectYear", "txtGoal",
                                   "txtFunction", "txtObject",   "txtValue"};
            // Fields map by position to the seven text boxes, so a shorter list leaves the last
            // boxes alone.
            for (int i = 0; i < fields.size(); ++i) {
                if (!fields[i].isNull())
                    dialog.findChild<QLineEdit*>(QString::fromLatin1(names[i]))->setText(fields[i]);
            }
            dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            // A dialog still open after OK has refused the input; rejecting it ends the modal loop
            // instead of hanging the test.
            if (dialog.isVisible())
                dialog.reject();
        });
    }

    std::unique_ptr<EntryDatabase> data;
    std::unique_ptr<DoviZareInput> window;
    QTreeWidget* gl = nullptr;
    QTreeWidget* supp = nullptr;
};

TEST_P(DoviZareInputTest, OpensOnTheBudgetLinesUnderItsLockAndSortsByAmount)
{
    open();
    // With no foreign lock the window is editable, BS1 offers two entries, and the budget year is
    // chosen.
    EXPECT_FALSE(window->ReadOnlyMode());
    EXPECT_EQ(lockRows(), 2); // budget and estimated actuals of BS1
    EXPECT_EQ(window->findChild<QListWidget*>()->count(), 2);
    EXPECT_EQ(window->SelectedFiscalYear(), QStringLiteral(" 2003"));
    // Lines start in account order; positive amounts carry a trailing space, zero shows as ".00 "
    // and negatives are in parentheses.
    EXPECT_EQ(column(gl, 6), (QStringList{"100.00 ", ".00 ", "(5.00)"}));
    EXPECT_TRUE(button("cmdAdd")->isEnabled());
    EXPECT_FALSE(button("cmdChange")->isEnabled());
    EXPECT_EQ(button("cmdDeleteForm")->text(), QStringLiteral("Delete Fund &Group"));

    // A click on the amount heading re-sorts the list from the smallest amount to the largest.
    emit gl->header()->sectionClicked(6);
    EXPECT_EQ(column(gl, 6), (QStringList{"(5.00)", ".00 ", "100.00 "}));

    // After that sort, row 1 is the zero imported line and row 2 the 100 entered line.
    select(gl, {1}); // the imported line
    EXPECT_FALSE(button("cmdChange")->isEnabled());
    EXPECT_TRUE(button("cmdDeleteForm")->isEnabled());
    select(gl, {2}); // hand-entered
    EXPECT_TRUE(button("cmdChange")->isEnabled());
    EXPECT_TRUE(button("cmdTotal")->isEnabled());

    window->close();
    // Closing releases both locks, and with nothing written no data set is queued for
    // recalculation.
    EXPECT_EQ(lockRows(), 0);
    EXPECT_TRUE(data->recalculated.isEmpty());
}

// Switching the kind of data while another child window is open leaves the
// user in this window: the next click lands here, not in the other window.
TEST_P(DoviZareInputTest, SwitchingTheDataKeepsTheWindowInFront)
{
    QMainWindow frame;
    // A second child window with a focusable button competes with the entry window for activation
    // and focus.
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    auto* review = new QWidget;
    auto* start = new QPushButton(QStringLiteral("Start"), review);
    start->setFocusPolicy(Qt::StrongFocus);
    area->addSubWindow(review);
    open();
    QMdiSubWindow* entry = area->addSubWindow(window.get());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    area->setActiveSubWindow(entry);
    for (const char* option : {"optElement", "optUserGL", "optElement", "optUserGL"}) {
        SCOPED_TRACE(option);
        auto* radio = window->findChild<QRadioButton*>(QString::fromLatin1(option));
        // Clicks near the radio's left edge at mid height.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(4, radio->height() / 2));
        // The progress window has come and gone: the frame is active again.
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        EXPECT_TRUE(radio->isChecked());
        // Each switch must leave the entry window as the active subwindow, with keyboard focus
        // inside it rather than on the other window's Start button.
        EXPECT_EQ(area->activeSubWindow(), entry);
        EXPECT_TRUE(window->isAncestorOf(QApplication::focusWidget()));
    }
    // The window goes before the frame that holds it.
    area->removeSubWindow(window.get());
    // Unparenting stops the area from deleting, when frame leaves scope, a window that the
    // fixture's unique_ptr still owns.
    window->setParent(nullptr);
    window->close();
}

TEST_P(DoviZareInputTest, AddWritesTheLineAndRecordsTheWrite)
{
    open();
    // The seven parts concatenate into account 1100000000000008011; "(1,234.50)" is a negative
    // amount with a thousands separator and is stored as -1234.5.
    typeLine({"11", "0000", "0", "0000", "0000", "8011", "(1,234.50)"});
    button("cmdAdd")->click();
    EXPECT_EQ(data->value(QStringLiteral("select valueDATA from WEXO.USERGL where account = "
                                         "'1100000000000008011' and importflag = 'E'"))
                  .toDouble(),
              -1234.5);
    EXPECT_EQ(column(gl, 6).last(), QStringLiteral("(1,234.50)"));
    // The write also leaves one import log row, sets TRC.VALID to FALSE and stamps fund 11's
    // last-saved time.
    EXPECT_EQ(count(QStringLiteral("WEXO.IMPORTLOG where leaid = '12345' and colcode = 'BB'")), 1);
    EXPECT_EQ(data->value(QStringLiteral("select valueDATA from WEXO.USERELEMENT where "
                                         "elementCODES = 'TRC.VALID'"))
                  .toString(),
              QStringLiteral("FALSE"));
    EXPECT_EQ(count(QStringLiteral("WEXO.USERELEMENT where elementCODES = "
                                   "'11GL.DATETIME.LAST.SAVED'")),
              1);

    // A refused amount writes nothing.
    {
        ScopedDialogScript dialogs;
        // The refused amount must raise a message that contains "amount"; typeLine then rejects
        // the dialog that stayed open.
        dialogs->expectMessage(QStringLiteral("Value Entry Error"), TextMatch::contains("amount"));
        typeLine({"11", "0000", "0", "0000", "0000", "4300", "12abc"});
        button("cmdAdd")->click();
    }
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where account = '1100000000000004300'")), 0);

    window->close();
    // Closing after a write queues exactly this data set for recalculation and releases the locks.
    EXPECT_EQ(data->recalculated, QStringList{QStringLiteral("12345, 2003,BS1,BB;")});
    EXPECT_EQ(lockRows(), 0);
}

TEST_P(DoviZareInputTest, ChangeRewritesTheOldLineAndStampsBothFunds)
{
    open();
    // The fund changes to 11, the object to 4300 and the amount to 7; the null parts keep what the
    // dialog shows for the old line.
    select(gl, {0}); // fund 01, object 8011, hand-entered
    typeLine({"11", QString(), QString(), QString(), QString(), "4300", "7"});
    button("cmdChange")->click();
    // The old account is gone and the new one is written, and both the old fund 01 and the new
    // fund 11 get a last-saved stamp.
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where account = '0100000000000008011'")), 0);
    EXPECT_EQ(data->value(QStringLiteral("select valueDATA from WEXO.USERGL where account = "
                                         "'1100000000000004300' and fundCODE = '11' and "
                                         "objectCODE = '4300'"))
                  .toDouble(),
              7.0);
    EXPECT_EQ(count(QStringLiteral("WEXO.USERELEMENT where elementCODES in "
                                   "('01GL.DATETIME.LAST.SAVED', '11GL.DATETIME.LAST.SAVED')")),
              2);
    // The changed line shows at the top as fund 11 but unselected, so Change stays disabled until
    // the user selects again.
    EXPECT_EQ(gl->topLevelItem(0)->text(0), QStringLiteral("11"));
    EXPECT_FALSE(gl->topLevelItem(0)->isSelected());
    EXPECT_FALSE(button("cmdChange")->isEnabled());

    // A line that went from the database meanwhile changes and records nothing.
    data->execute(QStringLiteral("delete from WEXO.IMPORTLOG"));
    data->execute(QStringLiteral("delete from WEXO.USERGL where account = '1100000000000001100'"));
    select(gl, {2});
    ScopedDialogScript dialogs;
    dialogs->expectMessage(QStringLiteral("G/L Change"), TextMatch::contains("no longer"));
    typeLine({QString(), QString(), QString(), QString(), QString(), QString(), "8"});
    button("cmdChange")->click();
    EXPECT_EQ(count(QStringLiteral("WEXO.IMPORTLOG")), 0);
    // The list is not refreshed: the vanished line still shows its old amount.
    EXPECT_EQ(gl->topLevelItem(2)->text(6), QStringLiteral("(5.00)"));
}

TEST_P(DoviZareInputTest, DeleteStopsAtTheFirstImportedLine)
{
    open();
    // All three lines in account order, with the imported 8091 line in the middle.
    select(gl, {0, 1, 2});
    ScopedDialogScript dialogs;
    dialogs->expectMessage(QStringLiteral("Delete G/L Detail"), TextMatch::contains("Are you sure"))
        .buttons(ui::Buttons::YesNo)
        .answer(Answer::Yes);
    // Deletion goes in list order: 8011 is removed, 8091 stops it with this message, and the later
    // entered 1100 line survives.
    dialogs->expectMessage(QStringLiteral("G/L Delete"),
                           QStringLiteral("Not hand Entered - no delete allowed - discontinued"));
    button("cmdDelete")->click();
    EXPECT_EQ(column(gl, 5), (QStringList{"8091", "1100"}));
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL")), 2);
    // Even the partial delete marks the data set as modified.
    EXPECT_EQ(window->ModifiedDataSets(), QStringLiteral("12345, 2003,BS1,BB;"));
}

TEST_P(DoviZareInputTest, GroupDeletesTakeWholeFundsAndLiteralFormGroupsLockRowsIncluded)
{
    // The message patterns below treat a form group as the element code before its dot: F_1, FX1
    // and USERDATA here.
    data->addElement(Budget, QStringLiteral("BS1"), QStringLiteral("BB"), QStringLiteral("F_1.A"),
                     QStringLiteral("1"));
    data->addElement(Budget, QStringLiteral("BS1"), QStringLiteral("BB"), QStringLiteral("FX1.B"),
                     QStringLiteral("2"));
    data->addElement(Budget, QStringLiteral("BS1"), QStringLiteral("BB"),
                     QStringLiteral("USERDATA.NOTE"), QStringLiteral("3"));
    open();
    // Deleting the fund group removes every fund 01 line, the imported one included, unlike the
    // line delete above.
    select(gl, {0, 1}); // both lines of fund 01, the imported one included
    {
        ScopedDialogScript dialogs;
        dialogs
            ->expectMessage(QStringLiteral("Delete Fund Group"), TextMatch::regex("^Fund: 01\\t"))
            .answer(Answer::Yes);
        button("cmdDeleteForm")->click();
    }
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where fundCODE = '01'")), 0);
    EXPECT_EQ(column(gl, 0), QStringList{QStringLiteral("11")});

    window->findChild<QRadioButton*>(QStringLiteral("optElement"))->click();
    // The element view changes the window's title.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Supplemental Input"));
    const QStringList codes = column(supp, 0);
    // Selecting F_1.A and the budget's lock row asks once per group, F_1 first and then USERDATA,
    // and the lock group's message names its holder and time.
    select(supp, {int(codes.indexOf(QStringLiteral("F_1.A"))),
                  int(codes.indexOf(QStringLiteral("USERDATA.LOCKED")))});
    {
        ScopedDialogScript dialogs;
        dialogs
            ->expectMessage(QStringLiteral("Delete Form Groups"), TextMatch::regex("^Form: F_1\\t"))
            .answer(Answer::Yes);
        dialogs
            ->expectMessage(QStringLiteral("Delete Form Groups"),
                            TextMatch::regex("^Form: USERDATA\\t.*\r\nLocked by tester since "
                                             "[0-9/]+ [0-9:]+ [AP]M\r\nAre you sure\\?$"))
            .answer(Answer::Yes);
        button("cmdDeleteForm")->click();
    }
    EXPECT_EQ(count(QStringLiteral("WEXO.USERELEMENT where elementCODES = 'F_1.A'")), 0);
    // The underscore in F_1 is matched literally: FX1.B, which the SQL LIKE pattern F_1 would also
    // match, is kept.
    EXPECT_EQ(count(QStringLiteral("WEXO.USERELEMENT where elementCODES = 'FX1.B'")), 1);
    // The lock row of the budget goes with every USERDATA element of it; the
    // estimated actuals keep theirs.
    EXPECT_EQ(count(QStringLiteral("WEXO.USERELEMENT where elementCODES like 'USERDATA.%'")), 1);
    // Of the two lock rows only the estimated actuals' remains, and the supplemental list no
    // longer shows the deleted one.
    EXPECT_EQ(lockRows(), 1);
    EXPECT_FALSE(column(supp, 0).contains(QStringLiteral("USERDATA.LOCKED")));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblStatusBar"))->text(),
              QStringLiteral("Deletes completed"));
}

// A group whose rows are gone already deletes nothing and says so.
TEST_P(DoviZareInputTest, AGroupDeleteThatRemovesNothingIsNotCompleted)
{
    data->addElement(Budget, QStringLiteral("BS1"), QStringLiteral("BB"), QStringLiteral("RL.A"),
                     QStringLiteral("1"));
    open();
    window->findChild<QRadioButton*>(QStringLiteral("optElement"))->click();
    select(supp, {int(column(supp, 0).indexOf(QStringLiteral("RL.A")))});
    // The rows vanish after the list was filled, so the group is still listed and can be selected.
    data->execute(QStringLiteral("delete from WEXO.USERELEMENT where elementCODES = 'RL.A'"));
    ScopedDialogScript dialogs;
    dialogs->expectMessage(QStringLiteral("Delete Form Groups"), TextMatch::regex("^Form: RL\\t"))
        .answer(Answer::Yes);
    button("cmdDeleteForm")->click();
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblStatusBar"))->text(),
              QStringLiteral("No form to Delete"));
    EXPECT_TRUE(column(supp, 0).contains(QStringLiteral("RL.A"))); // not read again
}

// Read-only, the window clears a lock left behind, naming its holder, and
// leaves every other group alone.
TEST_P(DoviZareInputTest, AReadOnlyWindowDeletesOnlyLockGroups)
{
    const QString bs1 = QStringLiteral("BS1"), bb = QStringLiteral("BB");
    // A lock held by another user, stored as "holder : time", opens the window read-only with a
    // Data Locked message.
    data->addElement(Budget, bs1, bb, QStringLiteral("FORM-01.LOCKED"),
                     QStringLiteral("other : 12/12/2026 09:00:00 AM"));
    data->addElement(Budget, bs1, bb, QStringLiteral("RL.A"), QStringLiteral("1"));
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage(QStringLiteral("Data Locked"),
                               TextMatch::contains("FORM-01.LOCKED by other"));
        open();
    }
    ASSERT_TRUE(window->ReadOnlyMode());
    window->findChild<QRadioButton*>(QStringLiteral("optElement"))->click();
    const QStringList codes = column(supp, 0);
    select(supp, {int(codes.indexOf(QStringLiteral("FORM-01.LOCKED"))),
                  int(codes.indexOf(QStringLiteral("RL.A")))});
    // Read-only mode still enables Delete Form for a selection that holds a lock group.
    EXPECT_TRUE(button("cmdDeleteForm")->isEnabled());
    {
        ScopedDialogScript dialogs;
        // Only the FORM-01 group is offered, with holder and time split from the stored value; RL
        // is passed over without asking.
        dialogs
            ->expectMessage(QStringLiteral("Delete Form Groups"),
                            QStringLiteral("Form: FORM-01\t\r\nLocked by other since "
                                           "12/12/2026 09:00:00 AM\r\nAre you sure?"))
            .answer(Answer::Yes);
        button("cmdDeleteForm")->click();
    }
    EXPECT_EQ(count(QStringLiteral("WEXO.USERELEMENT where elementCODES = 'FORM-01.LOCKED'")), 0);
    EXPECT_EQ(count(QStringLiteral("WEXO.USERELEMENT where elementCODES = 'RL.A'")), 1);
    EXPECT_EQ(column(supp, 0).filter(QStringLiteral("LOCK")), QStringList());
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblStatusBar"))->text(),
              QStringLiteral("Deletes completed"));

    // The ledger's fund groups stay out of reach.
    window->findChild<QRadioButton*>(QStringLiteral("optUserGL"))->click();
    select(gl, {0});
    EXPECT_FALSE(button("cmdDeleteForm")->isEnabled());
}

TEST_P(DoviZareInputTest, TotalAddsTheSelectedAmounts)
{
    open();
    // 100.00 and (5.00) add up to 95.00; the item count is printed with a leading space.
    select(gl, {0, 2});
    ScopedDialogScript dialogs;
    dialogs->expectMessage(QStringLiteral("Total Selected Items"),
                           QStringLiteral("The total of  2 G/L item(s) \r\n is 95.00 "));
    button("cmdTotal")->click();
}

TEST_P(DoviZareInputTest, ALockOnAnyDataSetOfThePeriodMakesItReadOnly)
{
    // The lock lies on the estimated actuals, a year before the interim year.
    data->addElement(QStringLiteral("2002"), QStringLiteral("BS1"), QStringLiteral("BE"),
                     QStringLiteral("FORM-CEFB.LOCKED"),
                     QStringLiteral("other : 12/12/2026 09:00:00 AM"));
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage(QStringLiteral("Data Locked"),
                               TextMatch::contains("FORM-CEFB.LOCKED by other"));
        open();
    }
    EXPECT_TRUE(window->ReadOnlyMode());
    // Read-only, the window takes no lock of its own, although the foreign lock is on another data
    // set of the period.
    EXPECT_EQ(lockRows(), 0);
    EXPECT_FALSE(button("cmdAdd")->isEnabled());
    select(gl, {0});
    EXPECT_FALSE(button("cmdChange")->isEnabled());
    EXPECT_FALSE(button("cmdDelete")->isEnabled());
    EXPECT_FALSE(button("cmdDeleteForm")->isEnabled());
    // Total only reads, so it alone stays enabled.
    EXPECT_TRUE(button("cmdTotal")->isEnabled());
    window->close();
    // Closing leaves the other holder's lock in place.
    EXPECT_EQ(count(QStringLiteral("WEXO.USERELEMENT where elementCODES = 'FORM-CEFB.LOCKED'")), 1);
}

// On a database the user may only read, a lock that cannot be taken is told
// once and the window opens read-only; without "/LOCK" there is no lock to
// take. Either way closing releases nothing and shows nothing.
TEST_P(DoviZareInputTest, AReadOnlyDatabaseTellsOnceAndClosesQuietly)
{
    // The database refuses writes for both passes of the loop.
    data->refuseWrites(GetParam());
    for (const bool lockSwitch : {true, false}) {
        SCOPED_TRACE(lockSwitch ? "/LOCK" : "no /LOCK");
        data->setCommandLine(lockSwitch ? QStringLiteral("/LOCK") : QString());
        ScopedDialogScript dialogs;
        if (lockSwitch) {
            dialogs->expectMessage(QStringLiteral("Data Locked"),
                                   TextMatch::contains("USERDATA.LOCKED could not be taken: "));
        }
        open();
        // With /LOCK the failed lock makes the window read-only; without it the window opens with
        // Add enabled.
        EXPECT_EQ(window->ReadOnlyMode(), lockSwitch);
        EXPECT_EQ(button("cmdAdd")->isEnabled(), !lockSwitch);
        window->close();
        // Each pass opens a fresh window; this one is destroyed while this pass's dialog script is
        // still in scope.
        window.reset();
    }
}

TEST_P(DoviZareInputTest, PrintsTheListing)
{
    open();
    QTemporaryDir folder;
    // The PDF goes to a temporary folder that is removed with the test.
    const QString pdf = folder.filePath(QStringLiteral("listing.pdf"));
    select(gl, {2});
    ScopedDialogScript dialogs;
    // The print dialog is scripted to write to that file instead of a printer.
    dialogs->expectPrint().printToPdf(pdf);
    window->PrintMe();
    QProcess text;
    // pdftotext with -layout writes the PDF's text to standard output, where the test searches it.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The heading must carry the district's name; on failure the whole printed text is shown.
    EXPECT_TRUE(printed.contains(QStringLiteral("Brightwater Unified School District")))
        << printed.toStdString();
    // This list was never re-sorted, so the selected row 2 is the (5.00) line.
    EXPECT_TRUE(printed.contains(QStringLiteral("(5.00)")));
    EXPECT_FALSE(printed.contains(QStringLiteral("100.00"))); // the selection only
}

ENTRY_ENGINES(DoviZareInputTest);

} // namespace
