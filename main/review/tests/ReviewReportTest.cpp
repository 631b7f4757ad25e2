// The review report of a very long run: the document holds a part of it,
// the whole stays readable.
#include "main/review/ReviewReport.h"

#include <QTextBlock>
#include <gtest/gtest.h>

using wexo::review::ReviewReport;

namespace {

// A line of the report with its number, bold on every third line and with
// its own tab stops on every fifth.
QString LineText(qint64 line)
{
    return QStringLiteral("line %1\tof the report").arg(line, 6, 10, QLatin1Char('0'));
}

void AppendLines(ReviewReport& report, qint64 count)
{
    for (qint64 line = 0; line < count; ++line) {
        report.setTabStops(line % 5 == 0 ? QList<int>{1500, 4000} : QList<int>{0, 8000});
        report.MsgOut(LineText(line) + QStringLiteral("\r\n"), line % 3 == 0, false);
    }
}

// What a line shows: its text, bold, and first tab stop in twips.
struct Shown
{
    QString text;
    bool bold = false;
    qreal firstTab = 0;
    bool operator==(const Shown&) const = default;
};

Shown ShownLine(const QTextBlock& block)
{
    Shown shown{block.text(), false, 0};
    const auto fragments = block.begin();
    if (!fragments.atEnd())
        shown.bold = fragments.fragment().charFormat().fontWeight() >= QFont::Bold;
    const auto tabs = block.blockFormat().tabPositions();
    if (!tabs.isEmpty())
        shown.firstTab = tabs.first().position;
    return shown;
}

} // namespace

TEST(ReviewReport, ALongReportIsHeldInPartsAndReadBackWhole)
{
    constexpr qint64 Lines = 3 * ReviewReport::ShownLines + 123;
    ReviewReport report;
    ReviewReport whole;
    report.clear();
    AppendLines(report, Lines);
    // The reference: the same lines, few enough to be held whole each time.
    whole.clear();
    AppendLines(whole, ReviewReport::ShownLines - 1);

    EXPECT_EQ(report.lineCount(), Lines + 1);
    EXPECT_LE(report.document().blockCount(), ReviewReport::ShownLines);
    EXPECT_TRUE(report.showsEnd());
    EXPECT_EQ(report.document().lastBlock().previous().text(), LineText(Lines - 1));

    const QStringList text = report.plainText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(text.size(), Lines + 1);
    for (qint64 line = 0; line < Lines; line += 997)
        EXPECT_EQ(text[line], LineText(line));

    // Any lines read back show as the report wrote them.
    for (const qint64 first : {qint64(0), qint64(1999), qint64(2000), qint64(4321)}) {
        SCOPED_TRACE(first);
        const auto lines = report.lines(first, 50);
        ASSERT_EQ(lines->blockCount(), 50);
        for (int i = 0; i < 50; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ShownLine(lines->findBlockByNumber(i)),
                      ShownLine(whole.document().findBlockByNumber(int(first) + i)));
        }
    }

    // The box reads back an earlier part and follows the end again once it
    // shows it.
    report.showFrom(ReviewReport::PartLines + 5);
    EXPECT_EQ(report.firstShownLine(), ReviewReport::PartLines);
    EXPECT_FALSE(report.showsEnd());
    EXPECT_EQ(report.document().firstBlock().text(), LineText(ReviewReport::PartLines));
    EXPECT_EQ(ShownLine(report.document().findBlockByNumber(7)),
              ShownLine(whole.document().findBlockByNumber(int(ReviewReport::PartLines) + 7)));
    report.MsgOut(QStringLiteral("written while an earlier part shows"));
    EXPECT_FALSE(report.document().toPlainText().contains(QStringLiteral("while an earlier")));
    report.showFrom(Lines);
    EXPECT_TRUE(report.showsEnd());
    EXPECT_EQ(report.document().lastBlock().text(),
              QStringLiteral("written while an earlier part shows"));
    report.MsgOut(QStringLiteral(" and after"));
    EXPECT_EQ(report.document().lastBlock().text(),
              QStringLiteral("written while an earlier part shows and after"));
}
