/*
 * Drives an F1Book window through Qt Test's simulated keys, mouse clicks, clipboard and grabbed
 * images, and checks with GoogleTest what reaches the current sheet of its Book and what its
 * SheetView shows. Each test starts from the F1BookTest fixture, whose window is shown and exposed
 * before A1 gets 5 and A2 the formula =A1*2, so many checks read A2 as 10 or as twice a new A1. A
 * ui::ScopedDialogScript in a scope names the messages, notices, inputs and file dialogs expected
 * there and their answers. Tests find the in-cell editor as the viewport's QLineEdit child and the
 * entry bar by the object name "entry". Parameterised suites run the same steps over a table of
 * entries and over zooms and scroll positions.
 */
#include "platform/sheet/widget/F1Book.h"

#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/widget/SheetView.h"
#include "platform/ui/CallByName.h"
#include "platform/ui/NoticeBalloon.h"
#include "platform/ui/ScopedDialogScript.h"
#include "platform/ui/StoredTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace wexo::sheet {
namespace {

using ui::Answer;
using ui::TextMatch;

// A key that types a character beyond ASCII, as a keyboard layout gives it.
void typeKey(QWidget* widget, const QString& text)
{
    // QTest's key helpers need a Qt::Key, so the event is built by hand: Key_unknown with only the
    // text is how a character from a keyboard layout arrives. sendEvent delivers it at once,
    // bypassing the focus window.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    // The release follows the press so the widget sees a whole keystroke.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// Gives every test a shown F1Book and two cells: a number in A1 and a formula that depends on it
// in A2.
class F1BookTest : public ::testing::Test
{
protected:
    // The window must be exposed before any click or grab lands on it; a failure here is reported
    // while the test still runs.
    F1BookTest()
    {
        control.resize(800, 600);
        control.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&control));
        Sheet& s = sheet();
        // Rows and columns count from 1: (1, 1) is A1 and (2, 1) is A2, as the selection strings
        // in later tests bear out, such as "C2" for (2, 3).
        s.setText(1, 1, QStringLiteral("5"));
        s.setText(2, 1, QStringLiteral("=A1*2"));
    }

    // Always the book's current sheet, so after a sheet switch it refers to the new one.
    Sheet& sheet() { return control.book().current(); }
    SheetView* grid() { return control.view(); }

    // Makes the cell unlocked so that it stays editable under protection.
    void unlock(int row, int col)
    {
        // The whole format is read and written back so that only the locked flag changes.
        CellFormat format = sheet().format(row, col);
        format.locked = false;
        sheet().setFormat(row, col, format);
    }

    // Keys sent to the grid open the in-cell editor with them. Return is sent only if an editor is
    // then showing: where the cell refuses the edit, no editor opens and nothing more is sent.
    void type(int row, int col, const QString& keys)
    {
        control.setActiveCell(row, col);
        grid()->setFocus();
        QTest::keyClicks(grid(), keys);
        // Takes the first QLineEdit under the viewport, which is the in-cell editor.
        if (auto* editor = grid()->viewport()->findChild<QLineEdit*>();
            editor && editor->isVisible()) {
            // Return commits the entry and moves the active cell down, as EnterMovesDown checks.
            QTest::keyClick(editor, Qt::Key_Return);
        }
    }

    // Built before the fixture's body runs; every test reaches the book and the view through it.
    F1Book control;
};

// One row of the entry table: the sheet's protection, whether A1 is unlocked, the keys typed, the
// expected A1 and A2, and whether a refusal is expected.
struct EntryCase
{
    const char* name;
    bool protectedSheet;
    bool unlocked;
    const char* keys;
    double a1; // A1 afterwards
    double a2; // its dependant =A1*2 afterwards
    bool refused;
};

// Lets GoogleTest print a failing case by its name rather than as raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

class F1BookEntry : public F1BookTest, public ::testing::WithParamInterface<EntryCase>
{
};

// Typing into A1 either changes it and its dependant A2 together and marks the book modified, or,
// on a locked cell of a protected sheet, changes nothing and shows the "Locked" message.
TEST_P(F1BookEntry, TypedEntryReachesTheModelUnlessTheCellIsLocked)
{
    const EntryCase& c = GetParam();
    sheet().setProtected(c.protectedSheet);
    if (c.unlocked) {
        unlock(1, 1);
    }
    // Cleared so that the check below sees only what this typing did.
    control.setModified(false);
    ui::ScopedDialogScript dialogs;
    // Only the refused case expects a dialog; in the others the script expects none.
    if (c.refused) {
        dialogs
            ->expectMessage(TextMatch(QStringLiteral("Sorry...")),
                            TextMatch::contains(QStringLiteral("Locked")))
            .answer(Answer::Ok);
    }

    type(1, 1, QString::fromUtf8(c.keys));

    // For "Formula", "=3+4" gives A1 7 and A2 7 * 2 = 14; for the locked case A1 stays 5 and A2
    // 10.
    EXPECT_DOUBLE_EQ(sheet().number(1, 1), c.a1);
    EXPECT_DOUBLE_EQ(sheet().number(2, 1), c.a2);
    // The modified flag rises exactly when the entry went in.
    EXPECT_EQ(control.isModified(), !c.refused);
    EXPECT_FALSE(grid()->isEditing());
    dialogs.verify();
}

// Instances are named by each case's name, which is made of letters only so it can serve as a test
// name.
INSTANTIATE_TEST_SUITE_P(Cells, F1BookEntry,
                         ::testing::Values(EntryCase{"OpenSheet", false, false, "7", 7, 14, false},
                                           EntryCase{"UnlockedCellOfProtectedSheet", true, true,
                                                     "12.5", 12.5, 25, false},
                                           EntryCase{"Formula", false, false, "=3+4", 7, 14, false},
                                           EntryCase{"LockedCellOfProtectedSheet", true, false, "9",
                                                     5, 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The formula is stored without its "=": "=A2+1" is kept as "A2+1" and gives A2's 10 + 1 = 11, and
// Return leaves row 4 active.
TEST_F(F1BookTest, EnterMovesDownAndFormulaEntryIsStoredAsFormula)
{
    type(3, 1, QStringLiteral("=A2+1"));
    EXPECT_EQ(sheet().formula(3, 1), QStringLiteral("A2+1"));
    EXPECT_DOUBLE_EQ(sheet().number(3, 1), 11);
    EXPECT_EQ(control.activeRow(), 4);
}

// Under protection Tab visits only the unlocked, shown cells, row by row across the used area, and
// wraps at its end. Here they are C2 and B4; A3 lies in a hidden row.
TEST_F(F1BookTest, TabOnAProtectedFormGoesFromInputCellToInputCell)
{
    Sheet& s = sheet();
    // Without this text the used area would not reach row 4 and B4's place in the round would not
    // be tested.
    s.setText(4, 3, QStringLiteral("x")); // the form reaches to C4
    unlock(2, 3);
    unlock(4, 2);
    s.setRowHidden(3, true);
    unlock(3, 1); // hidden: never reached
    s.setProtected(true);
    control.setActiveCell(1, 1);
    grid()->setFocus();

    QTest::keyClick(grid(), Qt::Key_Tab);
    EXPECT_EQ(control.selection(), QStringLiteral("C2"));
    // A typed key on the active C2 opens its editor with that key.
    QTest::keyClicks(grid(), QStringLiteral("8"));
    auto* editor = grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Tab); // ends the entry and moves on
    EXPECT_DOUBLE_EQ(s.number(2, 3), 8);
    EXPECT_EQ(control.selection(), QStringLiteral("B4"));
    QTest::keyClick(grid(), Qt::Key_Tab); // round to the first again
    EXPECT_EQ(control.selection(), QStringLiteral("C2"));
    // Backtab runs the same round backwards, so from C2 it wraps back to B4.
    QTest::keyClick(grid(), Qt::Key_Backtab);
    EXPECT_EQ(control.selection(), QStringLiteral("B4"));
}

// An entry longer than a cell holds (typed or pasted, in the cell or in the
// entry bar), counted as its row stores it, is refused with a word and stays
// whole where it was typed; an entry of the longest length is taken. So is
// an entry that the submission file or the store would give back as another
// text: the word names what.
TEST_F(F1BookTest, AnEntryACellCannotHoldIsRefusedWholeWithAWord)
{
    // The tail of a refusal wherever apostrophes, quotes or line breaks change the stored count.
    const QString counted = QStringLiteral(
        " as stored, where each apostrophe or double quote counts four characters and each line "
        "break two.");
    const QString longer = QStringLiteral("holds at most 32,767 characters; ");
    // Each case gives an entry a cell cannot hold, the words of its refusal, and the longest entry
    // of the same kind that is taken.
    const struct
    {
        // Counts as stored: 32,800 plain characters; 32,766 + one apostrophe at 4 = 32,770; 32,000
        // + 200 apostrophes at 4 = 32,800; 32,766 + one line break at 2 = 32,768.
        QString tooLong;
        QString refusal;
        // Each counts 32,767 as stored: 32,763 + 4; two quotes at 4 each + 1 + 32,758; 32,765 + 2.
        // The last two cases take the text without its two carets or with a plain apostrophe.
        QString longest;
    } cases[] = {
        {QString(32800, u'x'), longer + QStringLiteral("this entry has 32,800. Shorten it"),
         QString(32767, u'y')},
        // A quote is stored as four characters.
        {QString(32766, u'x') + u'\'', longer + QStringLiteral("this entry has 32,770") + counted,
         QString(32763, u'y') + u'\''},
        {QString(32000, u'x') + QString(200, u'\''),
         longer + QStringLiteral("this entry has 32,800") + counted,
         QStringLiteral("\"y\"") + QString(32758, u'y')},
        // A line break is written as two.
        {QString(32766, u'x') + u'\n', longer + QStringLiteral("this entry has 32,768") + counted,
         QString(32765, u'y') + u'\n'},
        // A text the file or the store would give back as another: the
        // file's mark of a line break, the store's escape of an apostrophe.
        {QStringLiteral("x^^y"),
         QStringLiteral("cannot hold \"^^\" (two carets), which a submission file writes for a "
                        "line break, so the import would give back a line break in their place. "
                        "Remove or replace it, or press Esc"),
         QStringLiteral("x^y")},
        {QStringLiteral("C:\\x27path"),
         QStringLiteral("cannot hold \"\\x27\", which the database stores for an apostrophe, so "
                        "it would be read back as an apostrophe. Remove or replace it, or press "
                        "Esc"),
         QStringLiteral("C:'path")},
    };
    // Opens the in-cell editor on A1 by typing "a" into the grid and returns it.
    const auto cellEditor = [this] {
        control.setActiveCell(1, 1);
        grid()->setFocus();
        QTest::keyClicks(grid(), QStringLiteral("a"));
        return grid()->viewport()->findChild<QLineEdit*>();
    };
    // Makes A1 active and returns the entry bar, which then shows A1's entry.
    const auto entryBar = [this] {
        control.setActiveCell(1, 1);
        return control.findChild<QLineEdit*>(QStringLiteral("entry"));
    };
    // Held as std::function so that one loop runs every case through both editors.
    const std::function<QLineEdit*()> editors[] = {cellEditor, entryBar};
    for (const auto& c : cases) {
        for (const auto& open : editors) {
            QLineEdit* editor = open();
            ASSERT_TRUE(editor && editor->isVisible());
            // Replacing the whole text with one insert puts in a long entry at once. It relies on
            // the editor taking more than a cell holds (SheetView::EditorLength), so that the
            // refusal on Return, not the editor's own bound, decides.
            editor->selectAll();
            // As a paste puts it.
            editor->insert(c.tooLong);
            {
                // Scoped so that the refusal must come during this Return.
                ui::ScopedDialogScript dialogs;
                dialogs->expectMessage(TextMatch::any(),
                                       TextMatch::contains(QStringLiteral("A cell ") + c.refusal));
                QTest::keyClick(editor, Qt::Key_Return);
            }
            // A refused entry leaves the editor open with every character of it, and A1 still at
            // 5.
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->text(), c.tooLong);
            EXPECT_DOUBLE_EQ(sheet().number(1, 1), 5);

            // Then the longest entry of the same kind is taken on Return.
            editor->selectAll();
            editor->insert(c.longest);
            QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_EQ(sheet().entry(1, 1), c.longest);
            // A1 is reset so that the next run starts from 5 again.
            sheet().setText(1, 1, QStringLiteral("5"));
        }
    }
}

// A character the submission file cannot carry is refused where it is typed
// or pasted, in the cell, in the entry bar and into the cells: nothing of
// that typing or paste goes in, and one notice names every such character
// with its code and says so. An entry stored with one before is refused
// whole when entered again, every one named, and may be mended in the
// editor.
TEST_F(F1BookTest, ACharacterTheFileCannotCarryIsRefusedWhereTypedOrPasted)
{
    // Shared by every expected text below; the plural forms append "s" to its closing word
    // "character".
    const QString page = QStringLiteral(
        ": the state's submission file is written in the Windows-1252 code page, which has no "
        "such character");
    // The notice for a single refused character, naming it and its code.
    const QString one = QStringLiteral("A cell cannot hold the character \"\u2265\" (U+2265)") +
                        page +
                        QStringLiteral(", so the export could not carry it. Nothing of that "
                                       "typing or paste went in: type or paste the text without "
                                       "it.");
    // The notice for two different refused characters, each named once.
    const QString both = QStringLiteral("A cell cannot hold the characters \"\u2265\" (U+2265) "
                                        "and \"\u2713\" (U+2713)") +
                         page +
                         QStringLiteral("s, so the export could not carry them. Nothing of that "
                                        "typing or paste went in: type or paste the text without "
                                        "them.");
    // A key that would start the cell's editing opens no editor.
    control.setActiveCell(1, 1);
    // Focus makes the grid the widget whose keys start an edit.
    grid()->setFocus();
    {
        ui::ScopedDialogScript dialogs;
        // A refused character raises a notice, not a message box.
        dialogs->expectNotice(TextMatch::any(), TextMatch::exact(one));
        typeKey(grid(), QStringLiteral("\u2265"));
    }
    // The refused key opened no editor and changed nothing.
    EXPECT_FALSE(grid()->isEditing());
    EXPECT_DOUBLE_EQ(sheet().number(1, 1), 5);
    // Nor does a paste into the cells: nothing of it goes in, the cells
    // before the one refused neither.
    for (const QString& pasted :
         {QStringLiteral("\u2265 5 \u2713"), QStringLiteral("7\t\u2265 5 \u2713")}) {
        // The second paste would fill A1 with 7 and B1 with the rest, since a tab separates
        // columns; the whole paste is refused, so A1 stays 5 and B1 (1, 2) stays empty.
        ui::ScopedDialogScript dialogs;
        dialogs->expectNotice(
            TextMatch::any(),
            TextMatch::exact(QStringLiteral("A cell cannot hold the characters \"\u2265\" "
                                            "(U+2265) and \"\u2713\" (U+2713)") +
                             page +
                             QStringLiteral("s, so the export could not carry them. Nothing was "
                                            "pasted.")));
        // The clipboard is filled first; the platform's Paste key sequence then brings it into the
        // grid.
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keySequence(grid(), QKeySequence::Paste);
        EXPECT_DOUBLE_EQ(sheet().number(1, 1), 5);
        EXPECT_TRUE(sheet().entry(1, 2).isEmpty());
    }

    // Typing "R" opens A1's editor holding "R".
    const auto cellEditor = [this] {
        control.setActiveCell(1, 1);
        grid()->setFocus();
        QTest::keyClicks(grid(), QStringLiteral("R"));
        return grid()->viewport()->findChild<QLineEdit*>();
    };
    // Focus and select-all let the typed "R" replace A1's "5" in the entry bar.
    const auto entryBar = [this] {
        control.setActiveCell(1, 1);
        auto* entry = control.findChild<QLineEdit*>(QStringLiteral("entry"));
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, QStringLiteral("R"));
        return entry;
    };
    const std::function<QLineEdit*()> editors[] = {cellEditor, entryBar};
    for (const auto& open : editors) {
        QLineEdit* editor = open();
        ASSERT_TRUE(editor && editor->isVisible());
        // Makes the editor's text "Ratio ".
        QTest::keyClicks(editor, QStringLiteral("atio "));
        {
            ui::ScopedDialogScript dialogs;
            dialogs->expectNotice(TextMatch::any(), TextMatch::exact(one));
            typeKey(editor, QStringLiteral("\u2265"));
            // Runs pending events so that whatever the refused key leads to is handled inside this
            // script's scope.
            QCoreApplication::processEvents();
        }
        // Nothing of the refused key went in.
        EXPECT_EQ(editor->text(), QStringLiteral("Ratio "));
        {
            // A paste holding two, one of them twice.
            ui::ScopedDialogScript dialogs;
            // The paste holds "≥" twice and "✓" once; the notice names each of the two once.
            dialogs->expectNotice(TextMatch::any(), TextMatch::exact(both));
            QGuiApplication::clipboard()->setText(QStringLiteral("\u2265 5 \u2713 \u2265"));
            QTest::keySequence(editor, QKeySequence::Paste);
            QCoreApplication::processEvents();
        }
        // Nothing of the refused paste went in either.
        EXPECT_EQ(editor->text(), QStringLiteral("Ratio "));
        // Characters the code page has, here the plus-minus sign, an em dash and the euro sign,
        // are taken.
        QGuiApplication::clipboard()->setText(QStringLiteral("\u00B1 5 \u2014 \u20AC"));
        QTest::keySequence(editor, QKeySequence::Paste);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor's text went into A1 whole.
        EXPECT_EQ(sheet().entry(1, 1), QStringLiteral("Ratio \u00B1 5 \u2014 \u20AC"));
        sheet().setText(1, 1, QStringLiteral("5"));
    }

    // setText bypasses the editors' typing check, so A1 holds characters the editors would refuse.
    sheet().setText(1, 1, QStringLiteral("Ratio \u2265 5 \u2713"));
    control.setActiveCell(1, 1);
    grid()->setFocus();
    // F2 opens the editor on the cell's stored entry.
    QTest::keyClick(grid(), Qt::Key_F2);
    auto* editor = grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    {
        ui::ScopedDialogScript dialogs;
        // On commit the refusal is a message naming both characters, and the entry stays in the
        // editor to be mended.
        dialogs->expectMessage(
            TextMatch::any(),
            TextMatch::contains(QStringLiteral("A cell cannot hold the characters \"\u2265\" "
                                               "(U+2265) and \"\u2713\" (U+2713)") +
                                page +
                                QStringLiteral("s, so the export could not carry them. Remove or "
                                               "replace them, or press Esc")));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(editor->isVisible());
    // Mending: End then Backspace removes "✓", giving "Ratio ≥ 5 "; Home and six Rights step over
    // "Ratio "; Delete removes "≥"; ">=" is typed in its place.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Home);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(editor, Qt::Key_Right);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, QStringLiteral(">="));
    QTest::keyClick(editor, Qt::Key_Return);
    // The mended entry commits and the editor closes.
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(sheet().entry(1, 1), QStringLiteral("Ratio >= 5 "));
}

// Keys typed at a typist's pace, one every interval: each reaches the
// window that has the keyboard when it comes (a window a box blocks takes
// none), as a keyboard's keys do. Returns when the last has come.
void typeAtPace(const QString& keys, std::chrono::milliseconds interval)
{
    // A box that waits for a key left unanswered is closed, so that a
    // typing it swallowed ends.
    QTimer closer;
    // Closes whatever modal box is open when the timer runs out.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    // Time enough for every key plus two intervals: 11 keys at 80 ms give 13 × 80 = 1,040 ms.
    closer.start(interval * (keys.size() + 2));
    // Captured by reference: the pace timer advances it and the wait below reads it.
    qsizetype typed = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        const QChar c = keys.at(typed++);
        // A space maps to Key_Space and an ASCII letter or digit to its upper-case code, as Qt's
        // key codes for those equal the characters; anything else goes as Key_unknown with its
        // text.
        int key = Qt::Key_unknown;
        if (c == u' ')
            key = Qt::Key_Space;
        else if (c.unicode() < 128 && c.isLetterOrNumber())
            key = c.toUpper().unicode();
        // The key goes to whatever window has focus at that moment, through the window-system
        // entry point, so a box that has taken the keyboard receives it as it would from a real
        // keyboard.
        if (QWindow* window = QGuiApplication::focusWindow()) {
            qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        }
    });
    pace.start(interval);
    // Waits up to four times the nominal time: 11 keys × 80 ms × 4 = 3,520 ms.
    const bool all = QTest::qWaitFor([&] { return typed == keys.size(); },
                                     int(interval.count() * keys.size()) * 4);
    pace.stop();
    EXPECT_TRUE(all);
    // One more interval so that the last key's effects are handled before the caller checks.
    QTest::qWait(int(interval.count()));
}

// "MYP \u2265 3 yrs" typed at a typist's pace into the explanation box, a
// cell's editor and the entry bar: the refused "\u2265" is named in a notice
// beside the typing, which takes no key, so every other key typed on goes in
// and the editor keeps the keyboard.
TEST_F(F1BookTest, KeysTypedOnAfterARefusedCharacterGoIn)
{
    // A separate top-level window holding stored text, typed into as the first of the three
    // editors.
    ui::StoredTextEdit explanation;
    explanation.setHolder(QStringLiteral("An explanation"));
    explanation.resize(400, 200);
    auto* entry = control.findChild<QLineEdit*>(QStringLiteral("entry"));
    ASSERT_TRUE(entry);
    const QString typed = QStringLiteral("MYP \u2265 3 yrs");
    // Each editor: how to give it the keyboard, where it is, and the text it holds.
    const struct
    {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> editor;
        std::function<QString()> text;
    } editors[] = {
        {"explanation box",
         [&] {
             explanation.show();
             explanation.activateWindow();
             explanation.setFocus();
         },
         [&]() -> QWidget* { return &explanation; }, [&] { return explanation.toPlainText(); }},
        {"cell editor",
         [&] {
             control.activateWindow();
             control.setActiveCell(1, 1);
             grid()->setFocus();
         },
         [&]() -> QWidget* { return grid()->viewport()->findChild<QLineEdit*>(); },
         [&] { return grid()->viewport()->findChild<QLineEdit*>()->text(); }},
        {"entry bar",
         [&] {
             control.activateWindow();
             control.setActiveCell(1, 1);
             entry->setFocus();
             entry->clear();
         },
         [&]() -> QWidget* { return entry; }, [&] { return entry->text(); }},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.name);
        e.open();
        // Falls back to the control's window when the editor is still null, as the cell editor is
        // here.
        QWidget* window = e.editor() ? e.editor()->window() : &control;
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        typeAtPace(typed, std::chrono::milliseconds(80));
        // Only "≥" is missing; both spaces around it stay, hence the double space.
        EXPECT_EQ(e.text(), QStringLiteral("MYP  3 yrs"));
        // The notice took no keyboard focus, so the editor still has it.
        EXPECT_EQ(QApplication::focusWidget(), e.editor());
        const ui::NoticeBalloon* notice = ui::NoticeBalloon::shown();
        ASSERT_TRUE(notice && notice->isVisible());
        EXPECT_TRUE(notice->findChild<QLabel*>(QStringLiteral("text"))
                        ->text()
                        .contains(QStringLiteral("\"\u2265\" (U+2265)")));
        // shown() gives a const pointer, hence the cast; the notice is closed before the next
        // editor's round.
        const_cast<ui::NoticeBalloon*>(notice)->close();
        // Escape ends each editing without keeping it.
        QTest::keyClick(e.editor(), Qt::Key_Escape);
    }
}

// Escape closes the editor and A1 keeps its 5 instead of the typed 99.
TEST_F(F1BookTest, EscapeLeavesTheCellAsItWas)
{
    control.setActiveCell(1, 1);
    grid()->setFocus();
    QTest::keyClicks(grid(), QStringLiteral("99"));
    auto* editor = grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(sheet().number(1, 1), 5);
    EXPECT_FALSE(grid()->isEditing());
}

// A Delete over A1:A2 on a protected sheet is refused whole because A2 is locked, though A1 is
// unlocked. Alone, A1 clears, and A2's =A1*2 then reads 0.
TEST_F(F1BookTest, DeleteClearsOnlyWhenEveryCellMayChange)
{
    sheet().setProtected(true);
    unlock(1, 1);
    control.setSelection(QStringLiteral("A1:A2"));
    {
        ui::ScopedDialogScript dialogs;
        dialogs->expectMessage(TextMatch(QStringLiteral("Sorry...")),
                               TextMatch::contains(QStringLiteral("Locked")));
        QTest::keyClick(grid(), Qt::Key_Delete);
    }
    EXPECT_DOUBLE_EQ(sheet().number(1, 1), 5);

    control.setSelection(QStringLiteral("A1"));
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_TRUE(sheet().entry(1, 1).isEmpty());
    EXPECT_DOUBLE_EQ(sheet().number(2, 1), 0);
}

// With design changes off, the formula entry is refused with the "Formulas" message and A3 stays
// empty, while the number 3 goes into A2 and replaces its formula. One script covers the whole
// test, so exactly that one message is expected.
TEST_F(F1BookTest, WithoutDesignChangesValuesGoInButFormulasDoNot)
{
    sheet().options().allowDesignChanges = false;
    ui::ScopedDialogScript dialogs;
    dialogs->expectMessage(TextMatch(QStringLiteral("Sorry...")),
                           TextMatch::contains(QStringLiteral("Formulas")));
    type(3, 1, QStringLiteral("=A1*3"));
    EXPECT_TRUE(sheet().entry(3, 1).isEmpty());
    type(2, 1, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(sheet().number(2, 1), 3);
    EXPECT_TRUE(sheet().formula(2, 1).isEmpty());
}

// Reads pixels of the grabbed viewport: a solid fill at the cell's centre, a thick blue bottom
// border on its bottom pixel row, and at a plain cell's corner either the background or the grid
// line colour.
TEST_F(F1BookTest, FillsBordersAndGridLinesArePaintedWhereTheCellLies)
{
    CellFormat shaded = sheet().format(3, 2);
    shaded.patternStyle = CellFormat::Solid;
    shaded.patternForeground = QColor(0xDD, 0xDD, 0xDD);
    shaded.patternBackground = QColor(Qt::white);
    shaded.borders[CellFormat::Bottom] = {CellFormat::Thick, QColor(Qt::blue)};
    sheet().setFormat(3, 2, shaded);
    // The switch is changed directly on the sheet's options; the next grab's painting takes it up.
    sheet().options().showGridLines = false;

    const QRect cell = grid()->cellRect(3, 2);
    QImage image = grid()->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(cell.center()), QColor(0xDD, 0xDD, 0xDD));
    EXPECT_EQ(image.pixelColor(cell.center().x(), cell.bottom()), QColor(Qt::blue));
    const QRect plain = grid()->cellRect(5, 5);
    EXPECT_EQ(image.pixelColor(plain.bottomRight()), sheet().backgroundColor());

    sheet().options().showGridLines = true;
    image = grid()->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(plain.bottomRight()), sheet().gridColor());
}

// A text of several lines (a contact pasted with its line breaks) is
// painted within its cell, or its merged area, whatever its lines, its
// alignment and its row: nothing outside that area changes.
TEST_F(F1BookTest, ATextOfSeveralLinesIsPaintedWithinItsCell)
{
    // Each case varies the row's height mode, wrapping, vertical alignment and merging of D6:E6.
    struct Case
    {
        const char* name;
        bool fittedRow; // a row of automatic height
        bool wrapped;
        int vertical;
        bool merged; // D6:E6
    };
    const Case cases[] = {
        {"bottom, row of automatic height", true, false, CellFormat::AlignBottom, false},
        {"bottom, wrapped", true, true, CellFormat::AlignBottom, false},
        {"top, row of automatic height", true, false, CellFormat::AlignTop, false},
        {"middle, row of fixed height", false, false, CellFormat::AlignMiddle, false},
        {"bottom, merged area", true, false, CellFormat::AlignBottom, true},
    };
    // Five lines, the last long, so that both height and width exceed a cell.
    const QString contact = QStringLiteral("Ann Lee\n12 Main St\nSpringfield\nCA 95814\n"
                                           "Phone 555 0100 extension 12345");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh F1Book per case, so that one case's merge or format does not carry into the
        // next.
        F1Book book;
        book.resize(800, 600);
        book.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&book));
        Sheet& s = book.book().current();
        // Column A holds text in every row, so that text drawn past its cell would change pixels
        // there.
        for (int row = 1; row <= 12; ++row)
            s.setText(row, 1, QStringLiteral("Row %1").arg(row));
        if (c.fittedRow)
            s.setRowHeightFitted(6);
        if (c.merged)
            s.merge({6, 4, 6, 5});
        CellFormat format = s.format(6, 4);
        format.wrapText = c.wrapped;
        format.verticalAlignment = c.vertical;
        s.setFormat(6, 4, format);
        book.setActiveCell(1, 1);
        // The pixels before the text is set, compared with those after it.
        const QImage before = book.view()->viewport()->grab().toImage();

        s.setText(6, 4, contact);
        const QImage after = book.view()->viewport()->grab().toImage();
        // Uniting with an empty QRect leaves the rectangle as it is, so this is D6 alone or D6:E6.
        const QRect cell =
            book.view()->cellRect(6, 4).united(c.merged ? book.view()->cellRect(6, 5) : QRect());
        ASSERT_EQ(before.size(), after.size());
        int changedOutside = 0;
        bool changedInside = false;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                // Only pixels that differ are counted, inside or outside the cell.
                if (before.pixel(x, y) == after.pixel(x, y))
                    continue;
                if (cell.contains(x, y))
                    changedInside = true;
                else
                    ++changedOutside;
            }
        }
        EXPECT_TRUE(changedInside);
        EXPECT_EQ(changedOutside, 0) << "pixels changed outside " << cell.x() << "," << cell.y()
                                     << " " << cell.width() << "x" << cell.height();
    }
}

// Hidden rows and columns get an empty rect and take no room, and the arrow keys skip them.
TEST_F(F1BookTest, HiddenRowsAndColumnsAreNotShown)
{
    sheet().setRowHidden(2, true);
    sheet().setColHidden(2, true);
    EXPECT_TRUE(grid()->cellRect(2, 1).isEmpty());
    EXPECT_TRUE(grid()->cellRect(1, 2).isEmpty());
    // Row 3 follows row 1 directly, column C follows column A.
    EXPECT_EQ(grid()->cellRect(3, 1).top(), grid()->cellRect(1, 1).bottom() + 1);
    EXPECT_EQ(grid()->cellRect(1, 3).left(), grid()->cellRect(1, 1).right() + 1);
    // The keyboard steps over them too.
    control.setActiveCell(1, 1);
    // Down from A1 skips row 2 and lands in A3; Right skips column B and lands in C3.
    QTest::keyClick(grid(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_Right);
    EXPECT_EQ(control.activeRow(), 3);
    EXPECT_EQ(control.activeCol(), 3);
}

TEST_F(F1BookTest, ClickingACellMakesItActiveAndShiftClickSelectsARange)
{
    // A click makes B3 active; the shift-click extends the selection from it to D5 and keeps row 3
    // active.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->cellRect(3, 2).center());
    EXPECT_EQ(control.activeRow(), 3);
    EXPECT_EQ(control.activeCol(), 2);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      grid()->cellRect(5, 4).center());
    EXPECT_EQ(control.selection(), QStringLiteral("B3:D5"));
    EXPECT_EQ(control.activeRow(), 3);
}

TEST_F(F1BookTest, AMergedAreaIsOneCellToClickEditAndLeave)
{
    // Every cell of a merged area reports the area's rect; a click in it activates its top-left
    // cell B3 and selects the whole area; typing at C4 goes to B3.
    sheet().merge(CellRange{3, 2, 4, 4}); // B3:D4
    EXPECT_EQ(grid()->cellRect(4, 3), grid()->cellRect(3, 2));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->cellRect(4, 4).center());
    EXPECT_EQ(control.activeRow(), 3);
    EXPECT_EQ(control.activeCol(), 2);
    EXPECT_EQ(control.selection(), QStringLiteral("B3:D4"));
    type(4, 3, QStringLiteral("Heading"));
    EXPECT_EQ(sheet().entry(3, 2), QStringLiteral("Heading"));
    EXPECT_TRUE(sheet().entry(4, 3).isEmpty());
    // The arrows step out of the area from its far edge.
    control.setActiveCell(3, 2);
    grid()->setFocus();
    // Right from B3 leaves past D, landing in column E (5); Down leaves past row 4, landing in row
    // 5.
    QTest::keyClick(grid(), Qt::Key_Right);
    EXPECT_EQ(control.activeCol(), 5);
    control.setActiveCell(3, 2);
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_EQ(control.activeRow(), 5);
}

// A zoom and a scroll of the grid that stops part-way into a row and a column.
struct ScrollCase
{
    const char* name;
    int zoom;
    int rowsDown; // whole rows scrolled past, then part of the next
    int colsAcross;
};

void PrintTo(const ScrollCase& c, std::ostream* os)
{
    *os << c.name;
}

class F1BookScrolled : public F1BookTest, public ::testing::WithParamInterface<ScrollCase>
{
protected:
    // Fills 80 rows by 20 columns, so the grid is larger than the window, applies the zoom, then
    // scrolls so that the viewport's top edge falls halfway into row rowsDown + 1 and its left
    // edge halfway into column colsAcross + 1.
    F1BookScrolled()
    {
        // Text in every cell of a form larger than the window.
        for (int row = 1; row <= 80; ++row) {
            for (int col = 1; col <= 20; ++col) {
                sheet().setText(row, col, QStringLiteral("W%1").arg(row));
            }
        }
        control.setViewScale(GetParam().zoom);
        // The cells begin where the headings end.
        cellsTopLeft = grid()->cellRect(1, 1).topLeft();
        // Part-way into the next row and column.
        const QRect past = grid()->cellRect(GetParam().rowsDown + 1, GetParam().colsAcross + 1);
        // The scroll value is measured in viewport pixels from where the cells begin: that row's
        // offset from the first plus half its height. For HalfTheFirstRow that is half of row 1's
        // height.
        grid()->verticalScrollBar()->setValue(past.top() - cellsTopLeft.y() + past.height() / 2);
        grid()->horizontalScrollBar()->setValue(past.left() - cellsTopLeft.x() + past.width() / 2);
    }

    // The cell shown first, under both headings.
    std::pair<int, int> firstShown()
    {
        // cellAt fills these through its references.
        int row = 0;
        int col = 0;
        EXPECT_TRUE(grid()->cellAt(cellsTopLeft, row, col));
        return {row, col};
    }

    QPoint cellsTopLeft;
};

// The tests expect the view to start at a whole row and column after the one scrolled into, placed
// exactly where the cells begin, with the heading bars unchanged.
TEST_P(F1BookScrolled, FirstRowAndColumnShowWholeAndHeadingsStayInTheirBars)
{
    const auto [row, col] = firstShown();
    EXPECT_EQ(grid()->cellRect(row, col).topLeft(), cellsTopLeft);
    EXPECT_GT(row, GetParam().rowsDown);
    EXPECT_GT(col, GetParam().colsAcross);

    const QImage image = grid()->viewport()->grab().toImage();
    // Nothing is drawn into the corner where the two heading bars meet.
    const QColor face(236, 236, 236);
    // Stops one pixel short of the cells in each direction, so only the corner's face is checked.
    for (int y = 0; y < cellsTopLeft.y() - 1; ++y) {
        for (int x = 0; x < cellsTopLeft.x() - 1; ++x) {
            ASSERT_EQ(image.pixelColor(x, y), face) << "corner pixel " << x << "," << y;
        }
    }
    // The first column's heading letter and the first cell's text show.
    const QRect cell = grid()->cellRect(row, col);
    // Any pixel darker than lightness 100 counts as ink, from text or a heading letter.
    const auto inked = [&image](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixelColor(x, y).lightness() < 100) {
                    return true;
                }
            }
        }
        return false;
    };
    // The first shown column's heading, inset from its edges inside the heading bar, shows its
    // letter.
    EXPECT_TRUE(inked(QRect(cell.left() + 2, 1, cell.width() - 4, cellsTopLeft.y() - 3)));
    // The first shown cell, inset two pixels, shows its text.
    EXPECT_TRUE(inked(cell.adjusted(2, 2, -2, -2)));
}

// Clicks the cell two rows and two columns into the view, types "25", and checks the editor lies
// on that cell. After one scroll step the editor follows the cell, and the row above the clicked
// one becomes the first shown.
TEST_P(F1BookScrolled, TheEditorOpensOnTheClickedCellAndFollowsItWhenScrolled)
{
    const auto [row, col] = firstShown();
    const int target = row + 2;
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                      grid()->cellRect(target, col + 2).center());
    ASSERT_EQ(control.activeRow(), target);
    QTest::keyClicks(grid(), QStringLiteral("25"));
    auto* editor = grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    const QRect cell = grid()->cellRect(target, col + 2);
    EXPECT_EQ(editor->geometry().topLeft(), cell.topLeft());
    EXPECT_EQ(editor->height(), cell.height());
    EXPECT_TRUE(cell.contains(editor->geometry().center()));

    // A row further down, the editor moves with its cell and is still the
    // one being typed into.
    grid()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(editor->geometry().topLeft(), grid()->cellRect(target, col + 2).topLeft());
    // One single step of the scroll bar moves one whole row.
    EXPECT_EQ(grid()->cellRect(target - 1, col + 2).top(), cellsTopLeft.y());
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(sheet().number(target, col + 2), 25);
}

// Zoom is a percentage; each case pairs one with a number of rows and columns scrolled past, such
// as 135 % with 11 rows and 5 columns.
INSTANTIATE_TEST_SUITE_P(ZoomsAndPositions, F1BookScrolled,
                         ::testing::Values(ScrollCase{"HalfTheFirstRow", 100, 0, 0},
                                           ScrollCase{"RowsAndColumns", 100, 4, 2},
                                           ScrollCase{"ZoomedOut", 50, 7, 3},
                                           ScrollCase{"ZoomedIn", 200, 3, 1},
                                           ScrollCase{"OddZoom", 135, 11, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// setProperty returns true only for a declared property. With recalculation off, A1 = 7 leaves A2
// at 10; turning it back on recalculates A2 to 14.
TEST_F(F1BookTest, AutomaticRecalculationIsASwitchReachedByName)
{
    EXPECT_EQ(sheet().number(2, 1), 10);
    ASSERT_TRUE(control.setProperty("autoRecalc", false));
    EXPECT_FALSE(control.book().autoRecalc());
    sheet().setText(1, 1, QStringLiteral("7"));
    EXPECT_EQ(sheet().number(2, 1), 10);
    control.setProperty("autoRecalc", true);
    EXPECT_EQ(sheet().number(2, 1), 14);
}

// At 200 % A1's rect doubles within two pixels of rounding, and zooming does not set the modified
// flag.
TEST_F(F1BookTest, ZoomScalesTheGridAndLeavesTheModifiedFlag)
{
    control.setModified(false);
    const int height = grid()->cellRect(1, 1).height();
    const int width = grid()->cellRect(1, 1).width();
    control.setViewScale(200);
    EXPECT_NEAR(grid()->cellRect(1, 1).height(), 2 * height, 2);
    EXPECT_NEAR(grid()->cellRect(1, 1).width(), 2 * width, 2);
    EXPECT_FALSE(control.isModified());
}

// Sheets count from 1 and tabs from 0: clicking tab 1 makes sheet 2 current, and
// setCurrentSheet(1) selects tab 0.
TEST_F(F1BookTest, TabsFollowTheDisplaySettingAndSwitchSheets)
{
    control.book().addSheet(QStringLiteral("Expenses"));
    control.book().setCurrentSheet(1);
    auto* tabs = control.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);

    control.setShowTabs(F1Book::TabsNone);
    EXPECT_FALSE(tabs->isVisible());
    control.setShowTabs(F1Book::TabsTop);
    // Processing events lets the tab bar's new place be laid out before its geometry is read.
    QApplication::processEvents();
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_LT(tabs->geometry().top(), grid()->geometry().top());
    control.setShowTabs(F1Book::TabsBottom);
    QApplication::processEvents();
    EXPECT_GT(tabs->geometry().top(), grid()->geometry().top());
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Expenses"));

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(control.currentSheet(), 2);
    control.setCurrentSheet(1);
    EXPECT_EQ(tabs->currentIndex(), 0);
}

// A button is made for each shown object at its anchor's top-left cell, here C2 of C2:D2; a hidden
// object gets no visible button; a click emits objClick with the object's name and id.
TEST_F(F1BookTest, SheetObjectsAreButtonsThatRaiseTheClick)
{
    SheetObject add;
    add.name = QStringLiteral("AddLine");
    add.id = 7;
    add.anchor = CellRange{2, 3, 2, 4};
    add.caption = QStringLiteral("Add Line");
    sheet().addObject(add);
    SheetObject gone = add;
    gone.name = QStringLiteral("Hidden");
    gone.shown = false;
    sheet().addObject(gone);
    QSignalSpy clicks(&control, &F1Book::objClick);
    // Brings A1 into view, so that the button and C2's rect are compared at the same scroll.
    grid()->ensureVisible(1, 1);

    auto* button = control.findChild<QPushButton*>(QStringLiteral("AddLine"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("Add Line"));
    EXPECT_EQ(button->geometry().topLeft(), grid()->cellRect(2, 3).topLeft());
    auto* hidden = control.findChild<QPushButton*>(QStringLiteral("Hidden"));
    EXPECT_TRUE(hidden == nullptr || !hidden->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toString(), QStringLiteral("AddLine"));
    EXPECT_EQ(clicks.at(0).at(1).toInt(), sheet().object(QStringLiteral("AddLine"))->id);
}

// The double click emits dblClick with the row first and opens the editor on A1's entry.
TEST_F(F1BookTest, DoubleClickRaisesTheEventAndOpensTheEditor)
{
    QSignalSpy clicks(&control, &F1Book::dblClick);
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, grid()->cellRect(1, 1).center());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(grid()->isEditing());
    auto* editor = grid()->viewport()->findChild<QLineEdit*>();
    EXPECT_EQ(editor->text(), QStringLiteral("5"));
}

// The edit is started twice, by the double click and by the host's handler, yet exactly one
// "Locked" message is expected and no editor stays open.
TEST_F(F1BookTest, DoubleClickOnALockedCellIsRefusedOnceEvenWhenTheHostStartsTheEdit)
{
    sheet().setProtected(true);
    // A report window answers the double click by starting the edit itself.
    QObject::connect(&control, &F1Book::dblClick, &control,
                     [this](int, int) { control.startEdit(false, true, false); });
    ui::ScopedDialogScript dialogs;
    dialogs->expectMessage(TextMatch(QStringLiteral("Sorry...")),
                           TextMatch::contains(QStringLiteral("Locked")));
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, grid()->cellRect(1, 1).center());
    EXPECT_FALSE(grid()->isEditing());
}

// Copy carries shown values: A2's formula arrives in C2 as the number 10. On a protected sheet the
// two-row paste at D1 is refused whole, because D2 stays locked.
TEST_F(F1BookTest, CopyAndPasteCarryShownValuesAndRespectLocks)
{
    control.setSelection(QStringLiteral("A1:A2"));
    QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
    control.setActiveCell(1, 3);
    QTest::keyClick(grid(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(sheet().number(1, 3), 5);
    EXPECT_DOUBLE_EQ(sheet().number(2, 3), 10);
    EXPECT_TRUE(sheet().formula(2, 3).isEmpty());

    sheet().setProtected(true);
    unlock(1, 4); // D2 stays locked, so nothing is pasted
    control.setActiveCell(1, 4);
    ui::ScopedDialogScript dialogs;
    dialogs->expectMessage(TextMatch(QStringLiteral("Sorry...")),
                           TextMatch::contains(QStringLiteral("Locked")));
    QTest::keyClick(grid(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(sheet().entry(1, 4).isEmpty());
}

// The edge lies one pixel right of A1's rect at half the heading bar's height, so the press hits
// the column heading's edge.
TEST_F(F1BookTest, HeadingEdgesResizeOnlyWhileResizingIsAllowed)
{
    const double before = sheet().colWidth(1);
    const QRect a1 = grid()->cellRect(1, 1);
    const QPoint edge(a1.right() + 1, a1.top() / 2);
    const auto drag = [&] {
        QTest::mousePress(grid()->viewport(), Qt::LeftButton, {}, edge);
        // QTest cannot move the mouse with a button held, so the move is sent by hand.
        QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(40, 0)), QPointF(),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid()->viewport(), &move);
        QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
    };
    sheet().options().allowResize = false;
    drag();
    EXPECT_DOUBLE_EQ(sheet().colWidth(1), before);
    sheet().options().allowResize = true;
    drag();
    // The drag of 40 pixels widens column A by more than 20 of its width units.
    EXPECT_GT(sheet().colWidth(1), before + 20);
}

// Double-clicking a tab asks for a name through the "Rename Sheet" input and renames the sheet;
// where tab editing is off, no input is expected and the name stays.
TEST_F(F1BookTest, TabsAreRenamedOnlyWhereTheSheetAllowsIt)
{
    control.book().addSheet(QStringLiteral("Sheet2"));
    control.setShowTabs(F1Book::TabsBottom);
    QApplication::processEvents();
    auto* tabs = control.findChild<QTabBar*>();
    ui::ScopedDialogScript dialogs;
    dialogs->expectInput(TextMatch(QStringLiteral("Rename Sheet")), TextMatch::any())
        .answer(QStringLiteral("Revenue"));
    QTest::mouseDClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(control.book().sheet(1).name(), QStringLiteral("Revenue"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Revenue"));

    control.book().sheet(2).options().allowTabEditing = false;
    QTest::mouseDClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(control.book().sheet(2).name(), QStringLiteral("Sheet2"));
}

// The entry bar shows A2's formula with its "="; an entry there commits on Return, so A2 becomes 5
// × 3 = 15. The edit bar switch takes effect on the next paint.
TEST_F(F1BookTest, EntryBarShowsTheEntryAndFollowsItsSwitch)
{
    control.setActiveCell(2, 1);
    auto* entry = control.findChild<QLineEdit*>(QStringLiteral("entry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("=A1*2"));
    entry->setText(QStringLiteral("=A1*3"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(sheet().number(2, 1), 15);

    sheet().options().showEditBar = false;
    grid()->viewport()->repaint();
    EXPECT_FALSE(entry->isVisible());
}

// The workbook is copied under another name and extension to show that reading goes by content;
// read returns 0, and row 10 and column E are hidden.
TEST_F(F1BookTest, ReadsAWorkbookWhateverItsNameWithTabsAndHiddenBands)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FORM.VTS"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(WEXO_SHEET_WORKBOOKS "/form.xlsx"), path));

    EXPECT_EQ(control.read(path), 0);
    EXPECT_FALSE(control.isModified());
    auto* tabs = control.findChild<QTabBar*>();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Form"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Data"));
    EXPECT_TRUE(grid()->cellRect(10, 1).isEmpty());
    EXPECT_TRUE(grid()->cellRect(1, 5).isEmpty());
    EXPECT_FALSE(grid()->cellRect(9, 4).isEmpty());
}

// A book whose month sheets are hidden (hiddensheets.*, see
// make_hidden_sheets.py) shows tabs for its shown sheets only, as the
// reference spreadsheet does: no place along the tab bar opens a hidden
// sheet. A hidden sheet the program puts in view keeps a tab while it is
// there.
TEST_F(F1BookTest, HiddenSheetsShowNoTab)
{
    // The window is made wide, so that every tab lies in view. Clicking every fourth pixel along
    // the bar must never make a hidden sheet current; the last click lands on the last sheet,
    // which is shown.
    for (const char* file : {"hiddensheets.ods", "hiddensheets.xlsx"}) {
        SCOPED_TRACE(file);
        control.read(QStringLiteral(WEXO_SHEET_WORKBOOKS "/") + QLatin1String(file));
        control.setShowTabs(F1Book::TabsBottom);
        control.resize(4000, 400);
        control.show();
        QApplication::processEvents();
        const Book& book = control.book();
        auto* tabs = control.findChild<QTabBar*>();
        ASSERT_EQ(tabs->count(), book.sheetCount());
        QStringList shown;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            // Tabs count from 0 and sheets from 1.
            EXPECT_EQ(tabs->isTabVisible(tab), !book.sheet(tab + 1).isHidden()) << tab;
            if (tabs->isTabVisible(tab))
                shown << tabs->tabText(tab);
        }
        EXPECT_EQ(shown, (QStringList{QStringLiteral("Summary"), QStringLiteral("Notes"),
                                      QStringLiteral("Blank"), QStringLiteral("Totals")}));
        for (int x = 0; x < tabs->width(); x += 4) {
            const int tab = tabs->tabAt(QPoint(x, tabs->height() / 2));
            if (tab < 0)
                continue;
            QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(x, tabs->height() / 2));
            EXPECT_FALSE(book.current().isHidden()) << x;
            EXPECT_EQ(control.currentSheet(), tab + 1);
        }
        EXPECT_EQ(control.currentSheet(), book.sheetCount());

        // Putting hidden sheet 2 in view gives its tab a place; leaving it hides that tab again.
        control.setCurrentSheet(2);
        EXPECT_TRUE(tabs->isTabVisible(1));
        EXPECT_EQ(tabs->currentIndex(), 1);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        EXPECT_EQ(control.currentSheet(), 1);
        EXPECT_FALSE(tabs->isTabVisible(1));
    }
}

// A sheet renamed while its window is hidden (a report window reads its
// form before it is shown, over the tab of the book it started with) shows
// its whole name once the window is shown again.
TEST_F(F1BookTest, ATabRenamedWhileHiddenShowsItsWholeName)
{
    // The rename happens while the window is hidden; once shown, the tab must be wider than the
    // name's text so that no part is cut.
    control.setShowTabs(F1Book::TabsBottom);
    QApplication::processEvents();
    control.hide();
    sheet().setName(QStringLiteral("Components of Ending Fund Balance"));
    control.show();
    QApplication::processEvents();
    auto* tabs = control.findChild<QTabBar*>();
    ASSERT_EQ(tabs->tabText(0), QStringLiteral("Components of Ending Fund Balance"));
    EXPECT_GT(tabs->tabRect(0).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(0)));
}

// A push button drawn in the reference spreadsheet comes with the file, in
// either format, and its click names it.
TEST_F(F1BookTest, ButtonsDrawnInTheFileRaiseTheirClick)
{
    // Both formats must give the same button: cmdAddLine with caption "Add Line" anchored at
    // B2:D3. Reading does not mark the book modified, and clickObject emits objClick with the
    // name.
    for (const char* file : {"buttons.ods", "buttons.xlsx"}) {
        control.read(QStringLiteral(WEXO_SHEET_WORKBOOKS "/") + QLatin1String(file));
        const SheetObject* button = control.book().sheet(1).object(QStringLiteral("cmdAddLine"));
        ASSERT_NE(button, nullptr) << file;
        EXPECT_EQ(button->caption, QStringLiteral("Add Line")) << file;
        EXPECT_EQ(button->anchor, (CellRange{2, 2, 3, 4})) << file;
        EXPECT_FALSE(control.isModified());
        QSignalSpy clicks(&control, &F1Book::objClick);
        control.book().clickObject(QStringLiteral("cmdAddLine"));
        ASSERT_EQ(clicks.size(), 1) << file;
        EXPECT_EQ(clicks[0][0].toString(), QStringLiteral("cmdAddLine"));
    }
}

// A missing path throws SheetError with FileNotOpened; a return instead fails the test.
TEST_F(F1BookTest, ReadingAFileThatIsNoWorkbookFails)
{
    try {
        control.read(QStringLiteral("/nonexistent/FORM.VTS"));
        ADD_FAILURE() << "reading a missing file must fail";
    } catch (const SheetError& error) {
        EXPECT_EQ(error.number(), SheetError::FileNotOpened);
    }
}

// Names reach properties and methods whatever their case: a selection of B2:C3 makes row 2
// current, and SetActiveCell with 4, 3 selects C4.
TEST_F(F1BookTest, CallersReachTheControlByNameWithoutRegardToCase)
{
    using ui::CallByName;
    EXPECT_TRUE(CallByName::setProperty(&control, QStringLiteral("ViewScale"), 150));
    EXPECT_EQ(control.viewScale(), 150);
    EXPECT_TRUE(
        CallByName::setProperty(&control, QStringLiteral("Selection"), QStringLiteral("B2:C3")));
    EXPECT_EQ(CallByName::property(&control, QStringLiteral("Row"))->toInt(), 2);
    EXPECT_TRUE(CallByName::invoke(&control, QStringLiteral("SetActiveCell"), {4, 3}));
    EXPECT_EQ(control.selection(), QStringLiteral("C4"));
    EXPECT_TRUE(CallByName::invoke(&control, QStringLiteral("Recalc")));
}

// Two file dialogs are scripted in order: the first answers a path, the second is cancelled, which
// throws SheetError with LoadCancelled.
TEST_F(F1BookTest, OpenFileDialogAnswersThePathOrCancelled)
{
    ui::ScopedDialogScript dialogs;
    dialogs->expectOpenFile(TextMatch(QStringLiteral("Open Form")))
        .answer(QStringLiteral("/t/a.xlsx"));
    dialogs->expectOpenFile(TextMatch(QStringLiteral("Open Form"))).cancel();
    EXPECT_EQ(control.openFileDialog(QStringLiteral("Open Form")), QStringLiteral("/t/a.xlsx"));
    try {
        control.openFileDialog(QStringLiteral("Open Form"));
        ADD_FAILURE() << "a cancelled dialog must fail";
    } catch (const SheetError& error) {
        EXPECT_EQ(error.number(), SheetError::LoadCancelled);
    }
}

} // namespace
} // namespace wexo::sheet
