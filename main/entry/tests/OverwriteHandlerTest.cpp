/*
 * Checks OverwriteHandler on a real shown window built the way the entry dialog is, with two line
 * edits, a multi-line box and a button. setForm attaches the handler to the whole window. The
 * tests then cover how typing replaces characters, how Insert toggles the mode and the caret
 * width, what each default mode does on a focus change, that line breaks survive overwrite, and
 * that buttons are ignored.
 */
#include "main/entry/OverwriteHandler.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using wexo::entry::OverwriteHandler;

namespace {

// The handler shows the mode through the caret width the widget's style reports, so this reads
// what the user would see.
int caretWidth(QWidget* box)
{
    return box->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, box);
}

// A window with two line edits, a multi-line box and a button, hooked the way
// the entry dialog hooks itself.
class OverwriteHandlerTest : public ::testing::Test
{
protected:
    // The window must be shown and active before any key clicks, and the first box already has
    // focus when the handler is attached. The default mode of 2 keeps the current mode across
    // focus changes.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        first = new QLineEdit(QStringLiteral("abcd"));
        second = new QLineEdit(QStringLiteral("wxyz"));
        lines = new QPlainTextEdit(QStringLiteral("ab\ncd"));
        button = new QPushButton(QStringLiteral("OK"));
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second),
                           static_cast<QWidget*>(lines), static_cast<QWidget*>(button)})
            layout->addWidget(w);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        focus(first);
        handler.setForm(&window);
        handler.setBlockCaret(true);
        handler.setDefaultOverWriteMode(2);
        handler.setOverwriteMode(true);
    }

    void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        // Lets the focus-in event reach the handler before the next step relies on it.
        QCoreApplication::processEvents();
    }

    void typeAt(QLineEdit* box, int position, const char* text)
    {
        focus(box);
        box->setCursorPosition(position);
        QTest::keyClicks(box, QString::fromLatin1(text));
    }

    QWidget window;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QPlainTextEdit* lines = nullptr;
    QPushButton* button = nullptr;
    OverwriteHandler handler;
};

TEST_F(OverwriteHandlerTest, OverwriteReplacesAppendsAndReplacesASelection)
{
    // In "abcd" with the caret at 1, "XY" replaces "b" and "c".
    typeAt(first, 1, "XY");
    EXPECT_EQ(first->text(), QStringLiteral("aXYd"));
    typeAt(first, 3, "PQ"); // replaces "d", then appends at the end
    EXPECT_EQ(first->text(), QStringLiteral("aXYPQ"));

    // A selection of "aXY" is replaced by the single typed "z" as a whole, not character by
    // character.
    first->setSelection(0, 3);
    QTest::keyClicks(first, QStringLiteral("z"));
    EXPECT_EQ(first->text(), QStringLiteral("zPQ"));

    // Backspace (below code 32) never selects the next character.
    first->setCursorPosition(1);
    // Backspace at 1 in "zPQ" deletes "z" like a normal backspace and replaces nothing.
    QTest::keyClick(first, Qt::Key_Backspace);
    EXPECT_EQ(first->text(), QStringLiteral("PQ"));
}

TEST_F(OverwriteHandlerTest, InsertTogglesOnlyWithoutModifiersAndTheCaretFollows)
{
    EXPECT_EQ(caretWidth(first), OverwriteHandler::BlockCaretWidth);
    // Insert with Shift, Ctrl or Alt leaves the mode alone; only a plain Insert toggles it.
    for (Qt::KeyboardModifier modifier :
         {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        QTest::keyClick(first, Qt::Key_Insert, modifier);
        EXPECT_TRUE(handler.OverwriteMode()) << modifier;
    }
    QTest::keyClick(first, Qt::Key_Insert);
    EXPECT_FALSE(handler.OverwriteMode());
    EXPECT_EQ(caretWidth(first), OverwriteHandler::ThinCaretWidth);
    // In insert mode "X" at 1 pushes the rest right.
    typeAt(first, 1, "X");
    EXPECT_EQ(first->text(), QStringLiteral("aXbcd"));

    QTest::keyClick(first, Qt::Key_Insert);
    EXPECT_TRUE(handler.OverwriteMode());
    // Without the block caret, even overwrite mode shows the thin caret.
    handler.setBlockCaret(false);
    EXPECT_EQ(caretWidth(first), OverwriteHandler::ThinCaretWidth);
}

TEST_F(OverwriteHandlerTest, TheDefaultModeDecidesWhatAFocusChangeDoes)
{
    focus(second);
    EXPECT_TRUE(handler.OverwriteMode()); // 2 keeps the mode
    // The box that lost focus gets back the style's default caret width, taken here without a
    // widget argument.
    EXPECT_EQ(caretWidth(first), first->style()->pixelMetric(QStyle::PM_TextCursorWidth));

    // Mode 0 turns overwrite off on each focus change, and mode 1 turns it on.
    handler.setDefaultOverWriteMode(0);
    focus(first);
    EXPECT_FALSE(handler.OverwriteMode());
    typeAt(first, 0, "Z");
    EXPECT_EQ(first->text(), QStringLiteral("Zabcd"));

    handler.setDefaultOverWriteMode(1);
    focus(second);
    EXPECT_TRUE(handler.OverwriteMode());
}

TEST_F(OverwriteHandlerTest, AtALineEndTheBreakStays)
{
    // At the end of "ab", "X" is added before the line break instead of replacing it. At the start
    // of "cd", "Y" replaces "c".
    focus(lines);
    QTextCursor cursor = lines->textCursor();
    cursor.setPosition(2); // after "ab"
    lines->setTextCursor(cursor);
    QTest::keyClicks(lines, QStringLiteral("X"));
    EXPECT_EQ(lines->toPlainText(), QStringLiteral("abX\ncd"));
    cursor.setPosition(4); // before "cd"
    lines->setTextCursor(cursor);
    QTest::keyClicks(lines, QStringLiteral("Y"));
    EXPECT_EQ(lines->toPlainText(), QStringLiteral("abX\nYd"));
}

TEST_F(OverwriteHandlerTest, ButtonsAreLeftAlone)
{
    // Insert on a button neither toggles the mode nor changes any text box.
    focus(button);
    QTest::keyClick(button, Qt::Key_Insert);
    EXPECT_TRUE(handler.OverwriteMode());
    EXPECT_EQ(first->text(), QStringLiteral("abcd"));
}

} // namespace
