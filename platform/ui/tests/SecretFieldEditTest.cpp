#include "platform/ui/SecretFieldEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

using namespace wexo::ui;

namespace {

// The third ";"-separated field is the secret, as a password field is.
std::pair<qsizetype, qsizetype> thirdField(const QString& text)
{
    qsizetype start = 0;
    for (int field = 1; field < 3; ++field) {
        const qsizetype separator = text.indexOf(QLatin1Char(';'), start);
        if (separator < 0)
            return {text.size(), 0};
        start = separator + 1;
    }
    const qsizetype end = text.indexOf(QLatin1Char(';'), start);
    return {start, (end < 0 ? text.size() : end) - start};
}

class SecretFieldEditTest : public ::testing::Test
{
protected:
    SecretFieldEditTest()
    {
        edit.setSecretSpan(thirdField);
        edit.show();
    }

    // Types text where the cursor is, one key at a time, and checks that no
    // character of the secret shows after any of them.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClicks(&edit, QString(c));
            expectSecretHidden();
        }
    }
    void expectSecretHidden() const
    {
        for (const QChar c : secret)
            EXPECT_FALSE(edit.displayText().contains(c)) << edit.displayText().toStdString();
        EXPECT_EQ(edit.displayText(), edit.text());
    }
    QString mask() const
    {
        return QChar(
            edit.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &edit));
    }

    const QString secret = QStringLiteral("Zq9#Yv");
    SecretFieldEdit edit;
};

} // namespace

TEST_F(SecretFieldEditTest, TypedSecretShowsMaskedAndIsKept)
{
    type(QStringLiteral("a;b;") + secret + QStringLiteral(";d"));
    EXPECT_EQ(edit.value(), QStringLiteral("a;b;Zq9#Yv;d"));
    EXPECT_EQ(edit.displayText(),
              QStringLiteral("a;b;") + mask().repeated(6) + QStringLiteral(";d"));
}

// Edits anywhere keep the value true to what was typed and the secret hidden,
// also when a separator typed before the secret moves it to another field.
TEST_F(SecretFieldEditTest, EditsKeepTheValueAndTheSecretHidden)
{
    const struct
    {
        const char* name;
        std::function<void(SecretFieldEdit&)> edit;
        QString value;
    } cases[] = {
        {"backspace inside the secret",
         [](SecretFieldEdit& e) {
             e.setCursorPosition(7);
             QTest::keyClick(&e, Qt::Key_Backspace);
         },
         QStringLiteral("a;b;Zq#Yv;d")},
        {"the separator before the secret deleted",
         [](SecretFieldEdit& e) {
             e.setCursorPosition(3);
             QTest::keyClick(&e, Qt::Key_Delete);
         },
         QStringLiteral("a;bZq9#Yv;d")},
        {"a separator before the secret",
         [](SecretFieldEdit& e) {
             e.setCursorPosition(1);
             QTest::keyClick(&e, ';');
         },
         QStringLiteral("a;;b;Zq9#Yv;d")},
        {"a selection across the secret's edge replaced",
         [](SecretFieldEdit& e) {
             e.setSelection(2, 4);
             QTest::keyClicks(&e, QStringLiteral("x"));
         },
         QStringLiteral("a;x9#Yv;d")},
        {"the mask typed inside the secret",
         [this](SecretFieldEdit& e) {
             e.setCursorPosition(5);
             // Typed as a key that gives the character (QTest types Latin-1).
             QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, mask());
             QApplication::sendEvent(&e, &key);
         },
         QStringLiteral("a;b;Z") + mask() + QStringLiteral("q9#Yv;d")},
        {"the secret replaced by paste",
         [](SecretFieldEdit& e) {
             QApplication::clipboard()->setText(QStringLiteral("Y#9"));
             e.setSelection(4, 6);
             e.paste();
         },
         QStringLiteral("a;b;Y#9;d")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit.setValue(QStringLiteral("a;b;Zq9#Yv;d"));
        expectSecretHidden();
        c.edit(edit);
        expectSecretHidden();
        EXPECT_EQ(edit.value(), c.value);
        // Nothing to undo: an undo would bring back a text the value does not
        // match.
        EXPECT_FALSE(edit.isUndoAvailable());
    }
}

// What leaves the line through the clipboard is what it shows.
TEST_F(SecretFieldEditTest, CopyTakesTheMask)
{
    edit.setValue(QStringLiteral("a;b;Zq9#Yv;d"));
    edit.selectAll();
    edit.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), edit.displayText());
}
