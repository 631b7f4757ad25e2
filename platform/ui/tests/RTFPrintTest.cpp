/*
 * Prints text documents through RTFPrint into Letter-size PDF files in temporary folders and reads
 * them back with the external pdftotext tool, whose form feeds mark page ends. The checks cover
 * page count, "Page N" lines, the title on later pages only, every line printed once in order, and
 * identical output whether a text comes whole or in parts. Parameterised tables check that rows
 * stay on one line and that orientation follows table width. Smaller tests cover the line width,
 * the wrap width of an edit box, and the message for an unwritable file.
 */
#include "platform/ui/RTFPrint.h"

#include "platform/ui/ScopedDialogScript.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using wexo::ui::RTFPrint;

namespace {

// The text of a PDF as pdftotext reads it, page breaks as form feeds.
QString PdfText(const QString& path)
{
    QProcess process;
    // "-layout" keeps the columns in place and "-" sends the text to standard output; without
    // pdftotext the result is empty and the checks fail.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What print printed on a Letter printer into a PDF file of that name.
QString PrintedText(const QTemporaryDir& dir, const QString& name,
                    const std::function<bool(QPrinter&)>& print)
{
    const QString path = dir.filePath(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // EXPECT rather than ASSERT, so the text is still read and shown when printing fails.
    EXPECT_TRUE(print(printer));
    return PdfText(path);
}

QString PrintToPdf(const QTextDocument& document, const QTemporaryDir& dir, const QString& title)
{
    return PrintedText(dir, QStringLiteral("report.pdf"), [&](QPrinter& printer) {
        // All four margins are 1440 twips, one inch.
        return RTFPrint::PrintRTF(document, printer, 1440, 1440, 1440, 1440, title);
    });
}

TEST(RTFPrint, LineWidthIsThePageLessBothMargins)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Letter is 8.5 inches, or 12240 twips, so less two 1440-twip margins the line is 9360.
    // Margins of 7000 each total 14000, more than the page, and give 0 rather than a negative
    // width.
    EXPECT_EQ(RTFPrint::LineWidth(printer, 1440, 1440), 8.5 * 1440 - 2880);
    EXPECT_EQ(RTFPrint::LineWidth(printer, 7000, 7000), 0);
}

TEST(RTFPrint, ThreePagesPrintEveryLineOnceInOrderWithPageLinesAndTitles)
{
    QTemporaryDir dir;
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Report line %1 of the review").arg(i, 3, 10, QLatin1Char('0'));
    document.setPlainText(lines.join(u'\n'));

    const QString text =
        PrintToPdf(document, dir, QStringLiteral("12-12345-Title line\r\nRun at noon"));
    // SkipEmptyParts drops the empty piece after the last form feed, so the count is the page
    // count.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3) << text.toStdString();
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1").arg(p + 1)));
        // The two title lines appear only from the second page on, while every page has its "Page
        // N" line.
        EXPECT_EQ(pages[p].contains(QStringLiteral("12-12345-Title line")), p > 0);
        EXPECT_EQ(pages[p].contains(QStringLiteral("Run at noon")), p > 0);
    }
    static const QRegularExpression line(QStringLiteral("Report line (\\d{3}) of the review"));
    QList<int> seen;
    // Collects the line numbers in printed order; equality with 1 to 150 shows that no line was
    // lost, repeated or reordered across page breaks.
    for (auto match = line.globalMatch(text); match.hasNext();)
        seen << match.next().captured(1).toInt();
    QList<int> expected;
    for (int i = 1; i <= 150; ++i)
        expected << i;
    EXPECT_EQ(seen, expected) << text.toStdString();
}

// A text printed in parts prints as the same text laid out whole: the pages
// run on from one part to the next, a paragraph that wraps over a page
// break included, whatever size the parts have.
TEST(RTFPrint, TextInPartsPrintsAsTheWholeText)
{
    QTemporaryDir dir;
    QStringList lines;
    for (int i = 1; i <= 400; ++i)
        lines << (i % 37 == 0 ? QStringLiteral("Long line %1 ").arg(i).repeated(30)
                              : QStringLiteral("Line %1 of the report").arg(i));
    // Builds one part from lines first to first + count; mid() stops at the end of the list.
    const auto document = [&lines](qsizetype first, qsizetype count) {
        auto part = std::make_unique<QTextDocument>();
        part->setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
        part->setPlainText(lines.mid(first, count).join(u'\n'));
        return part;
    };
    const QString title = QStringLiteral("12-12345-Title line\r\nRun at noon");
    const auto print = [&](const RTFPrint::TextParts& parts, const QString& name) {
        return PrintedText(dir, name, [&](QPrinter& printer) {
            return RTFPrint::PrintRTF(parts, printer, 1440, 1440, 1440, 1440, title);
        });
    };
    const QString whole = PrintToPdf(*document(0, lines.size()), dir, title);
    // At least five page breaks, so the part sizes below fall in the middle of pages.
    ASSERT_GE(whole.count(u'\f'), 5);
    // 57 and 130 split the text in the middle of pages, and 400 gives a single part holding
    // everything.
    for (const qsizetype size : {qsizetype(57), qsizetype(130), qsizetype(400)}) {
        SCOPED_TRACE(size);
        const QString parted = print(
            [&](qint64 first) {
                RTFPrint::TextPart part;
                if (first < lines.size()) {
                    part.document = document(first, size);
                    part.last = first + size >= lines.size();
                }
                return part;
            },
            QStringLiteral("parts%1.pdf").arg(size));
        // The parted PDF must read exactly like the whole one.
        EXPECT_EQ(parted, whole);
    }
}

// A review-style report: a long title and a table whose rows are as wide as
// its tab stops make them.
struct TableCase
{
    const char* name;
    QList<int> tabStops; // twips
    // Portrait or landscape, as the printer must be left after printing.
    bool landscape;      // the paper the table needs
};

// Lets gtest print a case by its name.
void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.name;
}

class RTFPrintTable : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(RTFPrintTable, RowsKeepToOneLineOnPaperThatHoldsThemAndTheTitlePrintsWhole)
{
    QTemporaryDir dir;
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
    QTextCursor cursor(&document);
    QTextBlockFormat block;
    QList<QTextOption::Tab> tabs;
    for (int twips : GetParam().tabStops)
        tabs << QTextOption::Tab(twips * 96 / 1440.0, QTextOption::LeftTab);
    block.setTabPositions(tabs);
    cursor.setBlockFormat(block);
    cursor.insertText(QStringLiteral("FD - RS - PY - GO - FN - OB\tFUND\tGOAL\t     VALUE_____"));
    for (int i = 1; i <= 3; ++i)
        cursor.insertText(
            QStringLiteral("\n01-0000-0-000%1-1100-1100\t01\t000%1\t    -612,300.1%1").arg(i));
    const QString title = QStringLiteral(
        "12-12345-Brightwater Unified School District-Unaudited Actuals 2002/03 Unaudited "
        "Actuals, a title longer than any line\r\nRun at noon");
    // Enough lines for a second page, which carries the title.
    for (int i = 1; i <= 80; ++i)
        cursor.insertText(QStringLiteral("\nline %1").arg(i));

    const QString path = dir.filePath(QStringLiteral("table.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    ASSERT_TRUE(RTFPrint::PrintRTF(document, printer, 1440, 1440, 1440, 1440, title));
    // The narrow stops end at 4320 twips and the wide ones at 8640, against a 9360-twip portrait
    // line, and the printer's orientation must change only for the wide table.
    EXPECT_EQ(printer.pageLayout().orientation(),
              GetParam().landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

    const QString text = PdfText(path);
    // Each row on one line, its columns in order.
    static const QRegularExpression row(
        QStringLiteral("01-0000-0-000(\\d)-1100-1100 +01 +000\\1 +-612,300\\.1\\1"));
    EXPECT_EQ(text.count(row), 3) << text.toStdString();
    // The title is broken into lines, not cut.
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("a title longer than any line")))
        << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RTFPrintTable,
    ::testing::Values(TableCase{"NarrowTablePortrait", {2880, 3600, 4320}, false},
                      TableCase{"WideTableLandscape", {4320, 6480, 8640}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RTFPrint, EmptyReportPrintsOnePageWithItsPageLineOnly)
{
    QTemporaryDir dir;
    QTextDocument document;
    const QString text = PrintToPdf(document, dir, QStringLiteral("Title"));
    EXPECT_EQ(text.split(u'\f', Qt::SkipEmptyParts).size(), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1")));
    // The title prints only from the second page on, so a one-page report never shows it.
    EXPECT_FALSE(text.contains(QStringLiteral("Title")));
}

// A file that cannot be opened is named with the reason.
TEST(RTFPrint, PrinterThatCannotStartIsReported)
{
    // The scoped script stands in for the dialog service and expects the one message that names
    // the file and the reason.
    wexo::ui::ScopedDialogScript dialogs;
    dialogs->expectMessage(
        QStringLiteral("Print..."),
        wexo::ui::TextMatch::contains(
            QStringLiteral("\"/nonexistent-folder/report.pdf\" could not be written (its folder "
                           "\"/nonexistent-folder\" does not exist), so nothing was printed.")));
    QTextDocument document(QStringLiteral("text"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/nonexistent-folder/report.pdf"));
    EXPECT_FALSE(RTFPrint::PrintRTF(document, printer, 1440, 1440, 1440, 1440, QString()));
}

TEST(RTFPrint, BoxWrapsAtThePrintedLineWidth)
{
    QTextEdit edit;
    const int width = RTFPrint::WYSIWYG_RTF(edit, 1440, 1440);
    ASSERT_GT(width, 0);
    EXPECT_EQ(edit.lineWrapMode(), QTextEdit::FixedPixelWidth);
    // The edit wraps at the returned width converted at the edit's horizontal DPI, plus the
    // document margin on both sides; for example, 9360 twips at 96 DPI gives 624 pixels before the
    // margins.
    EXPECT_EQ(edit.lineWrapColumnOrWidth(),
              qRound(width * edit.logicalDpiX() / 1440.0 + 2 * edit.document()->documentMargin()));
}

} // namespace
