#include "import/submission/SubmissionFormat.h"

#include "platform/base/StoredText.h"
#include "platform/base/Windows1252.h"

#include <gtest/gtest.h>

using namespace wexo::submission;
using wexo::Windows1252;

namespace {

TEST(SubmissionFormat, FiscalYearLabel)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2002", "2002/03"},   {"1999", "1999/00"}, {"2009", "2009/10"},
        {" 2003 ", "2003/04"}, {"2099", "2099/00"},
    };
    for (const auto& [year, label] : cases)
        EXPECT_EQ(fiscalYearLabel(QString::fromLatin1(year)), QString::fromLatin1(label)) << year;
}

TEST(SubmissionFormat, FileNameOfAnLEA)
{
    EXPECT_EQ(countyLEACode(QStringLiteral("12"), QStringLiteral("12345 ")),
              QStringLiteral("1212345"));
    EXPECT_EQ(fileName(QStringLiteral("12"), QStringLiteral(" 12345")),
              QStringLiteral("1212345.DAT"));
}

TEST(SubmissionFormat, LineBreaksBothWays)
{
    struct Case
    {
        QString stored;
        QString written;
        QString readBack;
    };
    const Case cases[] = {
        {"  First.\r\nSecond.  ", "First.^^Second.", "First.\r\nSecond."},
        {"a\r\n\r\nb", "a^^^^b", "a\r\n\r\nb"},
        // A lone CR or LF would end the line inside the item.
        {"a\nb\rc", "a^^b^^c", "a\r\nb\r\nc"},
        {"ends\r\n", "ends^^", "ends\r\n"},
        {"plain", "plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeLineBreaks(c.stored), c.written);
        EXPECT_EQ(decodeLineBreaks(c.written), c.readBack);
    }
}

// A text comes back from a file as it went (its line breaks as the reader
// restores them) exactly when StoredText finds nothing in it that would come
// back otherwise, the rule by which the editors and the export refuse a
// text: every text of up to seven pieces of a letter, a caret and a line
// break, with a break as CR LF (explanations) and as LF (element values).
TEST(SubmissionFormat, TextsComeBackUnlessStoredTextRefusesThem)
{
    for (const QString& lineBreak : {format::CrLf, format::EditorLineBreak}) {
        const QStringList pieces = {QStringLiteral("a"), QStringLiteral("^"), lineBreak};
        QStringList texts{QString()};
        int refused = 0;
        for (qsizetype first = 0; first < texts.size(); ++first) {
            const QString text = texts[first];
            const bool comesBack = decodeLineBreaks(encodeLineBreaks(text), lineBreak) == text;
            const QString changed = wexo::StoredText::changedOnTheWay(text, false);
            EXPECT_EQ(changed.isEmpty(), comesBack) << QString(text)
                                                           .replace(u'\r', QStringLiteral("<CR>"))
                                                           .replace(u'\n', QStringLiteral("<LF>"))
                                                           .toStdString();
            refused += comesBack ? 0 : 1;
            if (text.count(u'a') + text.count(u'^') + text.count(u'\n') < 7)
                for (const QString& piece : pieces)
                    texts << text + piece;
        }
        // Most such texts hold "^^" or a caret before a break.
        EXPECT_GT(refused, texts.size() / 2);
    }
    // The store's escapes are named only where the store keeps its quotes
    // escaped.
    EXPECT_TRUE(wexo::StoredText::changedOnTheWay(u"C:\\x27path", false).isEmpty());
    EXPECT_TRUE(wexo::StoredText::changedOnTheWay(u"C:\\x27path", true).startsWith(u"\"\\x27\""));
    EXPECT_TRUE(wexo::StoredText::changedOnTheWay(u"a\\x22b^^", true).startsWith(u"\"\\x22\""));
    EXPECT_TRUE(wexo::StoredText::changedOnTheWay(u"It's \"ok\" \\x2 7", true).isEmpty());
}

TEST(SubmissionFormat, Windows1252EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Windows1252::decode(all);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x93], QChar(0x201C));
    EXPECT_EQ(text[0x81], QChar(0x0081));
    EXPECT_EQ(text[0xE9], QChar(0x00E9));
    EXPECT_EQ(Windows1252::encode(text), all);
}

// A character the page has no byte for is never written as another: the
// text is refused, and the first such character named whole.
TEST(SubmissionFormat, Windows1252RefusesWhatThePageCannotHold)
{
    struct Case
    {
        QString text;
        QString unheld;
        QStringList every;
    };
    const QList<Case> cases = {
        {QStringLiteral("Caf\u00E9 costs 5% \u2014 \u201Cok\u201D \u20AC"), QString(), {}},
        {QStringLiteral("\u0416\u2014"), QStringLiteral("\u0416"), {QStringLiteral("\u0416")}},
        {QStringLiteral("Caf\u00E9 costs \u2265 5%"),
         QStringLiteral("\u2265"),
         {QStringLiteral("\u2265")}},
        {QStringLiteral("approved \u2713"), QStringLiteral("\u2713"), {QStringLiteral("\u2713")}},
        {QStringLiteral("smile \U0001F600 twice"),
         QStringLiteral("\U0001F600"),
         {QStringLiteral("\U0001F600")}},
        {QStringLiteral("Ratio \u2265 5 \u2713, \u2265 \U0001F600"),
         QStringLiteral("\u2265"),
         {QStringLiteral("\u2265"), QStringLiteral("\u2713"), QStringLiteral("\U0001F600")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Windows1252::firstUnheld(c.text), c.unheld);
        EXPECT_EQ(Windows1252::unheld(c.text), c.every);
        EXPECT_EQ(Windows1252::encode(c.text).has_value(), c.unheld.isEmpty());
        QByteArray out("kept");
        EXPECT_EQ(Windows1252::encodeInto(c.text, out), c.unheld.isEmpty());
        EXPECT_EQ(out == QByteArray("kept"), !c.unheld.isEmpty());
    }
}

} // namespace
