#include "platform/sheet/widget/SheetPrinter.h"

#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/tests/QStringPrinter.h"
#include "platform/sheet/tests/TsvRows.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/PaperSize.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

namespace wexo::sheet {
namespace {

// Runs a poppler tool and answers its output.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pageText(const QString& pdf, int page)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

int pageCount(const QString& pdf)
{
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

// Width and height of a page in points, as pdfinfo reports them.
QSizeF pageSize(const QString& pdf, int page)
{
    const QString info =
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page),
                                        QStringLiteral("-l"), QString::number(page), pdf});
    const QRegularExpression size(
        QStringLiteral("Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+)").arg(page));
    const auto match = size.match(info);
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

// A two-sheet book: a portrait revenue form with a hidden row and a hidden
// column, and a landscape expense form.
class SheetPrinterTest : public ::testing::Test
{
protected:
    SheetPrinterTest()
    {
        Book& book = control.book();
        book.setTitle(QStringLiteral("District Budget"));
        Sheet& revenue = book.sheet(1);
        revenue.setName(QStringLiteral("Revenue"));
        revenue.setPrintHeader(QStringLiteral("&LForm REV&C&[Title]&RPage &P of &N"));
        revenue.setPrintFooter(QStringLiteral("&CSheet &A"));
        // Wide enough for its labels, which a figure beside them would cut.
        revenue.setColWidth(1, 90);
        revenue.setText(1, 1, QStringLiteral("Property Taxes"));
        revenue.setText(1, 2, QStringLiteral("1250"));
        revenue.setText(2, 1, QStringLiteral("Directive Row"));
        revenue.setRowHidden(2, true);
        revenue.setText(3, 1, QStringLiteral("State Aid"));
        revenue.setText(3, 3, QStringLiteral("Hidden Column"));
        revenue.setColHidden(3, true);
        revenue.setText(4, 1, QStringLiteral("Total Revenue"));
        revenue.setText(4, 2, QStringLiteral("=B1*2"));

        Sheet& expenses = book.addSheet(QStringLiteral("Expenses"));
        expenses.setLandscape(true);
        expenses.setPrintHeader(QStringLiteral("&CPage &P of &N"));
        expenses.setText(1, 1, QStringLiteral("Certificated Salaries"));
        book.setCurrentSheet(1);
        control.setPrintFileName(pdf());
    }

    QString pdf() const { return dir.filePath(QStringLiteral("book.pdf")); }

    QTemporaryDir dir;
    F1Book control;
};

TEST_F(SheetPrinterTest, WholeBookPrintsEverySheetWithHeadersFootersAndOrientation)
{
    control.filePrintEx(false, true);

    ASSERT_EQ(pageCount(pdf()), 2);
    const QString first = pageText(pdf(), 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Form REV")));
    EXPECT_TRUE(first.contains(QStringLiteral("District Budget")));
    EXPECT_TRUE(first.contains(QStringLiteral("Page 1 of 2")));
    EXPECT_TRUE(first.contains(QStringLiteral("Sheet Revenue")));
    EXPECT_TRUE(first.contains(QStringLiteral("Property Taxes")));
    EXPECT_TRUE(first.contains(QStringLiteral("2500")));
    EXPECT_FALSE(first.contains(QStringLiteral("Directive Row")));
    EXPECT_FALSE(first.contains(QStringLiteral("Hidden Column")));
    const QString second = pageText(pdf(), 2);
    EXPECT_TRUE(second.contains(QStringLiteral("Page 2 of 2")));
    EXPECT_TRUE(second.contains(QStringLiteral("Certificated Salaries")));

    // A book that names no paper prints on the locale's.
    const QSizeF paper = QPageSize(ui::PaperSize::Default()).size(QPageSize::Point);
    const QSizeF portrait = pageSize(pdf(), 1);
    const QSizeF landscape = pageSize(pdf(), 2);
    EXPECT_NEAR(portrait.width(), paper.width(), 1);
    EXPECT_NEAR(portrait.height(), paper.height(), 1);
    EXPECT_NEAR(landscape.width(), paper.height(), 1);
    EXPECT_NEAR(landscape.height(), paper.width(), 1);
}

TEST_F(SheetPrinterTest, CurrentSheetOnlyUnlessTheWholeBookIsAsked)
{
    control.setCurrentSheet(2);
    control.filePrint(false);
    ASSERT_EQ(pageCount(pdf()), 1);
    const QString text = pageText(pdf(), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Certificated Salaries")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
    EXPECT_FALSE(text.contains(QStringLiteral("Property Taxes")));
}

TEST_F(SheetPrinterTest, LongSheetsRunOverPagesDownThenAcross)
{
    Sheet& revenue = control.book().sheet(1);
    for (int row = 5; row <= 150; ++row) {
        revenue.setText(row, 1, QStringLiteral("Line %1").arg(row));
    }
    revenue.setColWidth(2, 600); // wider than a page: A, B and D print apart
    revenue.setText(150, 4, QStringLiteral("Far Corner"));
    control.filePrint(false);

    const int pages = pageCount(pdf());
    ASSERT_GE(pages, 4);
    // Rows come down the first column of pages before the next one starts.
    // Column B holds figures on its first rows only and column D one text
    // on the last: their other pages hold nothing and are left out.
    EXPECT_TRUE(pageText(pdf(), 1).contains(QStringLiteral("Line 5")));
    EXPECT_TRUE(pageText(pdf(), pages - 2).contains(QStringLiteral("Line 150")));
    // (Its figures stand right-aligned in the too-wide column, past the paper.)
    const QString columnB = pageText(pdf(), pages - 1);
    EXPECT_TRUE(columnB.contains(QStringLiteral("Page %1 of %2").arg(pages - 1).arg(pages)));
    EXPECT_FALSE(columnB.contains(QStringLiteral("Line")));
    EXPECT_TRUE(pageText(pdf(), pages).contains(QStringLiteral("Far Corner")));
    EXPECT_TRUE(pageText(pdf(), pages).contains(QStringLiteral("Page %1 of %1").arg(pages)));
}

TEST_F(SheetPrinterTest, PrinterDialogChoosesTheFileOrCancels)
{
    const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
    control.setPrintFileName(QString());
    ui::ScopedDialogScript dialogs;
    dialogs->expectPrint().printToPdf(chosen);
    dialogs->expectPrint().cancel();

    control.filePrintEx(true, false);
    EXPECT_EQ(pageCount(chosen), 1);

    QFile::remove(chosen);
    try {
        control.filePrintEx(true, true);
        ADD_FAILURE() << "a cancelled printer dialog must fail";
    } catch (const SheetError& error) {
        EXPECT_EQ(error.number(), SheetError::LoadCancelled);
    }
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST_F(SheetPrinterTest, HiddenObjectsStayOffThePaperAndShownOnesPrint)
{
    Sheet& revenue = control.book().sheet(1);
    SheetObject button;
    button.name = QStringLiteral("AddLine");
    button.anchor = CellRange{5, 1, 5, 1};
    button.caption = QStringLiteral("Add Another Line");
    revenue.addObject(button);
    revenue.setText(6, 1, QStringLiteral("End"));

    control.filePrint(false);
    EXPECT_TRUE(pageText(pdf(), 1).contains(QStringLiteral("Add Another Line")));
    revenue.setObjectShown(QStringLiteral("AddLine"), false);
    control.filePrint(false);
    EXPECT_FALSE(pageText(pdf(), 1).contains(QStringLiteral("Add Another Line")));
}

// Reads a workbook of the test data into the control and prints the current
// sheet, or the whole book, to a PDF file in dir: its path.
// Prints the control's book (or its current sheet) to a PDF file in dir:
// its path.
QString printBook(F1Book& control, const QTemporaryDir& dir, bool wholeBook)
{
    const QString pdf = dir.filePath(QStringLiteral("printout.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    control.printTo(printer, wholeBook);
    return pdf;
}

QString printToPdf(F1Book& control, const QTemporaryDir& dir, const char* workbook, bool wholeBook)
{
    control.read(QStringLiteral(WEXO_SHEET_WORKBOOKS "/") + QLatin1String(workbook));
    return printBook(control, dir, wholeBook);
}

// The page setup a workbook file brings, in the printout (see
// make_workbooks.py): landscape Legal paper, a two-line header, title rows
// repeated on every page, the print area's columns only.
class WorkbookPrintTest : public ::testing::TestWithParam<const char*>
{
protected:
    // Reads the test's workbook and prints it to a PDF file: its path.
    QString printWorkbook() { return printToPdf(control, dir, GetParam(), false); }

    QTemporaryDir dir;
    F1Book control;
};

TEST_P(WorkbookPrintTest, PageSetupOfTheFileShapesThePrintout)
{
    const QString pdf = printWorkbook();

    const int pages = pageCount(pdf);
    ASSERT_GE(pages, 2);
    const QSizeF size = pageSize(pdf, 1);
    EXPECT_NEAR(size.width(), 14 * 72, 2); // Legal, turned
    EXPECT_NEAR(size.height(), 8.5 * 72, 2);
    const QString second = pageText(pdf, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("County Office"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Budget Year")));
    EXPECT_TRUE(second.contains(QStringLiteral("Form R")));
    EXPECT_TRUE(second.contains(QStringLiteral("Page 2 of %1").arg(pages)));
    // The title rows come again above the page's own lines.
    EXPECT_TRUE(second.contains(QStringLiteral("Statement of Revenues")));
    EXPECT_TRUE(second.contains(QStringLiteral("Amount")));
    EXPECT_FALSE(second.contains(QStringLiteral("Line 3\n")));
    EXPECT_TRUE(pageText(pdf, pages).contains(QStringLiteral("Line 90")));
    // The header's two lines stand one above the other.
    const QStringList lines = second.split(QLatin1Char('\n'));
    const auto lineOf = [&](const QString& text) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        return qsizetype(-1);
    };
    EXPECT_GT(lineOf(QStringLiteral("Budget Year")), lineOf(QStringLiteral("County Office")));
    // Column H lies outside the print area.
    EXPECT_FALSE(pageText(pdf, 1).contains(QStringLiteral("padded")));
}

// A page style without a header area (as the reference spreadsheet saves a
// page whose header is switched off) still gives a header set later its own
// room: it prints above the first row, not over it.
class HeaderRoomPrintTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    F1Book control;
};

TEST_F(HeaderRoomPrintTest, HeaderOfAPageWithoutHeaderAreaGetsItsOwnRoom)
{
    control.read(QStringLiteral(WEXO_SHEET_WORKBOOKS "/authored.ods"));
    Sheet& form = control.book().sheet(1);
    ASSERT_DOUBLE_EQ(form.printSettings().headerMargin, form.printSettings().topMargin);
    form.setPrintHeader(QStringLiteral("&CTop Header"));
    form.setPrintFooter(QStringLiteral("&CBottom Footer"));
    const QString pdf = dir.filePath(QStringLiteral("authored.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    control.printTo(printer, false);

    const QStringList lines = pageText(pdf, 1).split(QLatin1Char('\n'));
    const auto lineOf = [&](const QString& text) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        return qsizetype(-1);
    };
    const qsizetype header = lineOf(QStringLiteral("Top Header"));
    ASSERT_GE(header, 0);
    EXPECT_LT(header, lineOf(QStringLiteral("Revenue")));
    EXPECT_FALSE(lines[header].contains(QStringLiteral("Revenue")));
    EXPECT_GT(lineOf(QStringLiteral("Bottom Footer")), lineOf(QStringLiteral("Total")));
}

// The row labels ("Rnnn") of each page of a printout, in order.
QList<QStringList> rowLabels(const QString& pdf)
{
    const QRegularExpression label(QStringLiteral("\\bR\\d{3}\\b"));
    QList<QStringList> pages;
    for (int page = 1; page <= pageCount(pdf); ++page) {
        QStringList labels;
        for (auto it = label.globalMatch(pageText(pdf, page)); it.hasNext();)
            labels << it.next().captured();
        pages << labels;
    }
    return pages;
}

// Title rows inside the print area (titles.*, see make_print_titles.py):
// the rows print in sheet order, the titles in their place on page 1 and
// again at the top of each later page, as in the reference spreadsheet's
// own printout of the file (titles.pdf).
class PrintTitlesTest : public WorkbookPrintTest
{
};

TEST_P(PrintTitlesTest, RowsPrintInSheetOrderAsTheReferencePrintoutShows)
{
    const QString pdf = printWorkbook();

    QStringList sheetOrder;
    for (int row = 2; row <= 94; ++row)
        sheetOrder << QStringLiteral("R%1").arg(row, 3, 10, QLatin1Char('0'));
    const QStringList titles{QStringLiteral("R004"), QStringLiteral("R005")};
    for (const QString& printout : {QStringLiteral(WEXO_SHEET_WORKBOOKS "/titles.pdf"), pdf}) {
        SCOPED_TRACE(printout.toStdString());
        const QList<QStringList> pages = rowLabels(printout);
        ASSERT_GE(pages.size(), 2);
        EXPECT_EQ(pages[0].mid(0, 5), sheetOrder.mid(0, 5));
        QStringList printed = pages[0];
        for (qsizetype page = 1; page < pages.size(); ++page) {
            EXPECT_EQ(pages[page].mid(0, 2), titles) << "page " << page + 1;
            printed += pages[page].mid(2);
        }
        EXPECT_EQ(printed, sheetOrder);
    }
}

// What a page of a printout shows of blankpages.* (see make_blank_pages.py):
// its number, its columns, its first and last row, and the texts it holds.
QStringList pageSummary(const QString& pdf, int page)
{
    const QRegularExpression shown(
        QStringLiteral("Page \\d+ of \\d+|\\bC[B-G]\\b|\\bR\\d{3}\\b|Far Corner|Line \\d+"));
    QStringList all;
    for (auto it = shown.globalMatch(pageText(pdf, page)); it.hasNext();)
        all << it.next().captured();
    QStringList rows = all.filter(QRegularExpression(QStringLiteral("^R")));
    QStringList summary = all.filter(QRegularExpression(QStringLiteral("^(Page|C)")));
    if (!rows.isEmpty())
        summary << rows.first() << rows.last();
    summary += all.filter(QRegularExpression(QStringLiteral("^(Far|Line)")));
    return summary;
}

// Pages that hold nothing of their own but the repeated title row and
// column are left out, and the pages that print are numbered without them,
// as in the reference spreadsheet's own printout of the file
// (blankpages.pdf): a border, or a formula whose result is empty, keeps its
// page; a fill alone does not.
class BlankPagesTest : public WorkbookPrintTest
{
};

TEST_P(BlankPagesTest, PagesWithOnlyRepeatedTitlesAreLeftOutAsInTheReferencePrintout)
{
    const QString pdf = printWorkbook();
    const QString reference = QStringLiteral(WEXO_SHEET_WORKBOOKS "/blankpages.pdf");

    const int pages = pageCount(reference);
    ASSERT_EQ(pageCount(pdf), pages);
    for (int page = 1; page <= pages; ++page)
        EXPECT_EQ(pageSummary(pdf, page), pageSummary(reference, page)) << "page " << page;
}

// A summary whose month sheets are hidden, beside a sheet whose print area
// holds no value and an empty sheet (hiddensheets.*, see
// make_hidden_sheets.py): the whole book prints the pages the reference
// spreadsheet prints (hiddensheets.pdf), the summary and the totals, and
// numbers them without the others ("Page 1 of 2").
class HiddenSheetsTest : public WorkbookPrintTest
{
};

TEST_P(HiddenSheetsTest, HiddenSheetsAndSheetsWithNothingToPrintGiveNoPage)
{
    const QString pdf = printToPdf(control, dir, GetParam(), true);
    EXPECT_TRUE(control.book().sheet(2).isHidden());
    const QString reference = QStringLiteral(WEXO_SHEET_WORKBOOKS "/hiddensheets.pdf");

    const QRegularExpression shown(QStringLiteral(
        "Page \\d+ of \\d+|Year \\w+|Month \\w+|Outside the print area|\\b(Summary|Notes|Blank|"
        "Totals)\\b|\\b10500\\b"));
    const auto summary = [&](const QString& file, int page) {
        QStringList all;
        for (auto it = shown.globalMatch(pageText(file, page)); it.hasNext();)
            all << it.next().captured();
        return all;
    };
    const int pages = pageCount(reference);
    ASSERT_EQ(pageCount(pdf), pages);
    for (int page = 1; page <= pages; ++page)
        EXPECT_EQ(summary(pdf, page), summary(reference, page)) << "page " << page;
}

// Where a word first stands on a page, in points from the paper's top-left
// corner; an empty rectangle when the page lacks it.
QRectF wordBox(const QString& pdf, int page, const QString& word)
{
    const QString boxes =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    const QRegularExpression box(
        QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">%1</word>")
            .arg(QRegularExpression::escape(word)));
    const auto match = box.match(boxes);
    if (!match.hasMatch())
        return QRectF();
    return QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                  QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()));
}

// A book printed beside the reference spreadsheet's own printout of the
// same file: the workbook, and that printout.
struct PrintedReference
{
    const char* workbook;
    const char* printout;
};

void PrintTo(const PrintedReference& reference, std::ostream* out)
{
    *out << reference.workbook;
}

class ReferencePrintTest : public ::testing::TestWithParam<PrintedReference>
{
protected:
    // Reads the test's workbook and prints the whole book to a PDF file: its
    // path.
    QString printWholeBook() { return printToPdf(control, dir, GetParam().workbook, true); }

    static QString reference()
    {
        return QStringLiteral(WEXO_SHEET_WORKBOOKS "/") + QLatin1String(GetParam().printout);
    }

    // Expects the word to stand on the page of the printout where it stands
    // in the reference printout (within 3 points), and with sized, as wide
    // (within 1 point).
    static void expectPlacedAsInReference(const QString& pdf, int page, const char* word,
                                          bool sized = false)
    {
        const QRectF ours = wordBox(pdf, page, QLatin1String(word));
        const QRectF theirs = wordBox(reference(), page, QLatin1String(word));
        ASSERT_FALSE(theirs.isNull()) << word;
        EXPECT_NEAR(ours.left(), theirs.left(), 3) << "page " << page << ": " << word;
        EXPECT_NEAR(ours.top(), theirs.top(), 3) << "page " << page << ": " << word;
        if (sized) {
            EXPECT_NEAR(ours.width(), theirs.width(), 1) << "page " << page << ": " << word;
        }
    }

    QTemporaryDir dir;
    F1Book control;
};

std::string referenceName(const ::testing::TestParamInfo<PrintedReference>& info)
{
    std::string name = info.param.workbook;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// What a page of pagebreaks.* or fitbreaks.* shows (see make_page_breaks.py
// and make_fit_breaks.py): its number, and the first and last cell it holds.
QStringList breakPageSummary(const QString& pdf, int page)
{
    const QRegularExpression shown(QStringLiteral("Page \\d+ of \\d+|\\b[A-Z]?[A-F]\\d{3}\\b"));
    QStringList all;
    for (auto it = shown.globalMatch(pageText(pdf, page)); it.hasNext();)
        all << it.next().captured();
    if (all.size() > 2)
        all = QStringList{all.first(), all[1], all.last()};
    return all;
}

// Expects the printout to hold the pages of the reference printout, each
// with its number and its first and last cell.
void expectPagesAsInReference(const QString& pdf, const QString& reference, int pages)
{
    ASSERT_EQ(pageCount(reference), pages);
    ASSERT_EQ(pageCount(pdf), pages);
    for (int page = 1; page <= pages; ++page)
        EXPECT_EQ(breakPageSummary(pdf, page), breakPageSummary(reference, page))
            << "page " << page;
}

// Manual row and column breaks start new pages, and a sheet whose page
// setup says so numbers its pages from its own first page number, while
// "of n" counts the whole printout, as in the reference spreadsheet's own
// printout of each file.
class PageBreaksTest : public ReferencePrintTest
{
};

TEST_P(PageBreaksTest, BreaksAndPageNumbersAsInTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    expectPagesAsInReference(pdf, reference(), 9);
}

// A sheet fitted to a number of pages leaves its manual breaks out, as the
// reference spreadsheet prints it; one at a fixed scale keeps them.
TEST(FitBreaksTest, AFitLeavesManualBreaksOut)
{
    for (const char* workbook : {"fitbreaks.xlsx", "fitbreaks.ods"}) {
        SCOPED_TRACE(workbook);
        QTemporaryDir dir;
        F1Book control;
        const QString pdf = printToPdf(control, dir, workbook, true);
        expectPagesAsInReference(pdf, QStringLiteral(WEXO_SHEET_WORKBOOKS "/fitbreaks.pdf"), 5);
    }
}

// A sheet fitted to one page across and any number down keeps its row
// breaks: its first page ends at the break though more rows would fit, as
// in the reference spreadsheet's printout of each format.
TEST(FitBreaksTest, AFitAcrossKeepsTheRowBreaks)
{
    for (const PrintedReference reference :
         {PrintedReference{"fitwidthbreak.xlsx", "fitwidthbreak-xlsx.pdf"},
          PrintedReference{"fitwidthbreak.ods", "fitwidthbreak.pdf"}}) {
        SCOPED_TRACE(reference.workbook);
        QTemporaryDir dir;
        F1Book control;
        const QString pdf = printToPdf(control, dir, reference.workbook, true);
        expectPagesAsInReference(
            pdf, QStringLiteral(WEXO_SHEET_WORKBOOKS "/") + QLatin1String(reference.printout), 2);
    }
}

// The file-name field prints the name of the file read, as the reference
// spreadsheet prints it from each format (the footer of pagebreaks.*).
TEST_P(PageBreaksTest, FileNameFieldPrintsTheFileName)
{
    const QString pdf = printWholeBook();

    const QRegularExpression fileName(QStringLiteral("pagebreaks\\.\\w+"));
    for (const int page : {1, 9}) {
        const QString theirs = fileName.match(pageText(reference(), page)).captured();
        ASSERT_FALSE(theirs.isEmpty());
        EXPECT_EQ(fileName.match(pageText(pdf, page)).captured(), theirs) << "page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PageBreaksTest,
                         ::testing::Values(PrintedReference{"pagebreaks.ods", "pagebreaks.pdf"},
                                           PrintedReference{"pagebreaks.xlsx",
                                                            "pagebreaks-xlsx.pdf"}),
                         referenceName);

// A page style that gives no first page number numbers its sheet on from
// the sheet before (pagenumbers.*, see make_page_numbers.py): the whole
// book's printout reads "Page 1 of 4" to "Page 4 of 4", as the reference
// spreadsheet prints it from each format.
class PageNumbersTest : public ReferencePrintTest
{
};

TEST_P(PageNumbersTest, PagesNumberOnAcrossSheetsAsInTheReferencePrintout)
{
    expectPagesAsInReference(printWholeBook(), reference(), 4);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PageNumbersTest,
                         ::testing::Values(PrintedReference{"pagenumbers.ods", "pagenumbers.pdf"},
                                           PrintedReference{"pagenumbers.xlsx", "pagenumbers.pdf"}),
                         referenceName);

// Sheets of several page styles (pagestyles.*, see make_page_styles.py):
// sheets of one style number on; a sheet whose style is not the style of
// the sheet before it begins again at its style's first page number, 1
// where the style gives none; styles that continue number on. The pages
// read 1, 2, 1, 2, 3, 5, 6, 1 of 8, as the reference spreadsheet prints the
// book, and as it saves it as .xlsx (a first page number where a sheet
// begins again).
class PageStylesTest : public ReferencePrintTest
{
};

TEST_P(PageStylesTest, ASheetOfAnotherPageStyleBeginsAgainAsInTheReferencePrintout)
{
    expectPagesAsInReference(printWholeBook(), reference(), 8);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PageStylesTest,
                         ::testing::Values(PrintedReference{"pagestyles.ods", "pagestyles.pdf"},
                                           PrintedReference{"pagestyles.xlsx", "pagestyles.pdf"}),
                         referenceName);

// Whether anything is drawn inside the rectangle (in points) of a page.
bool inkWithin(const QString& pdf, int page, const QRectF& box)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
         QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
         QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, prefix});
    const QImage image(prefix + QStringLiteral(".png"));
    const QRect pixels = box.toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

// A page style that gives no margins prints with the reference
// spreadsheet's default ones, also inside the page's for its header and
// footer (nomargins.*, see make_default_margins.py): the header, the footer
// and the first cell stand where its own printout has them.
class DefaultMarginsTest : public ReferencePrintTest
{
};

TEST_P(DefaultMarginsTest, HeaderFooterAndCellsStandAsInTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    ASSERT_EQ(pageCount(pdf), pageCount(reference()));
    for (const char* word : {"Page", "R001", "LeftFoot", "RightFoot"})
        expectPlacedAsInReference(pdf, 1, word);
}

// The sheet without header or footer holds as many rows on each page as in
// the reference printout.
TEST_P(DefaultMarginsTest, PagesHoldTheRowsOfTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    const QRegularExpression label(QStringLiteral("\\bL\\d{3}\\b"));
    const auto firstAndLast = [&](const QString& printout, int page) {
        QStringList labels;
        for (auto it = label.globalMatch(pageText(printout, page)); it.hasNext();)
            labels << it.next().captured();
        return labels.isEmpty() ? labels : QStringList{labels.first(), labels.last()};
    };
    ASSERT_EQ(firstAndLast(reference(), 2), (QStringList{"L001", "L053"}));
    for (int page = 2; page <= pageCount(reference()); ++page)
        EXPECT_EQ(firstAndLast(pdf, page), firstAndLast(reference(), page)) << "page " << page;
}

// Rows of automatic height take the height of what they hold, as the
// reference spreadsheet fits them on opening the file, though the .ods gives
// them the height of one line of 10-point text; a row of set height keeps
// it (rowheights.*, see make_row_heights.py). The pages break where its own
// printout breaks them.
class RowHeightsTest : public ReferencePrintTest
{
};

TEST_P(RowHeightsTest, PagesBreakAsInTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    const QRegularExpression label(QStringLiteral("\\bH\\d{3}\\b"));
    const auto firstAndLast = [&](const QString& printout, int page) {
        QStringList labels;
        for (auto it = label.globalMatch(pageText(printout, page)); it.hasNext();)
            labels << it.next().captured();
        return labels.isEmpty() ? labels : QStringList{labels.first(), labels.last()};
    };
    ASSERT_EQ(pageCount(reference()), 3);
    ASSERT_EQ(firstAndLast(reference(), 1), (QStringList{"H001", "H033"}));
    ASSERT_EQ(pageCount(pdf), 3);
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(firstAndLast(pdf, page), firstAndLast(reference(), page)) << "page " << page;
}

// A sheet fitted to pages prints at the scale the reference spreadsheet
// gives it, whether its rows or its columns decide the fit (fitscale.*; see
// make_fit_scale.py), title rows counted once on a page that shows them in
// their place: its first and last cells stand where they stand in that
// printout, and as wide.
class FitScaleTest : public ReferencePrintTest
{
};

TEST_P(FitScaleTest, CellsPrintAtTheReferenceScale)
{
    const QString pdf = printWholeBook();

    ASSERT_EQ(pageCount(reference()), 5);
    ASSERT_EQ(pageCount(pdf), 5);
    const std::pair<int, const char*> cells[] = {{1, "A001"}, {1, "F059"}, {2, "A001"},
                                                 {2, "P020"}, {3, "A001"}, {4, "H120"},
                                                 {5, "A001"}, {5, "F059"}};
    for (const auto& [page, cell] : cells)
        expectPlacedAsInReference(pdf, page, cell, true);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, FitScaleTest,
                         ::testing::Values(PrintedReference{"fitscale.ods", "fitscale.pdf"},
                                           PrintedReference{"fitscale.xlsx", "fitscale-xlsx.pdf"}),
                         referenceName);

// A heading row of automatic height that the file gives one line, its
// texts set to wrap over two (wrappedheading.*; see make_wrapped_heading.py):
// printed from the .xlsx, the row keeps its height and the heading's first
// lines stand above it; from the .ods, the row grows to its two lines. Either
// way the heading prints whole on every page, each page ending where the
// reference printout's ends.
class WrappedHeadingTest : public ReferencePrintTest
{
};

TEST_P(WrappedHeadingTest, TheHeadingPrintsWholeOnEveryPage)
{
    const QString pdf = printWholeBook();

    ASSERT_EQ(pageCount(reference()), 2);
    ASSERT_EQ(pageCount(pdf), 2);
    const std::pair<int, const char*> words[] = {
        {1, "Variance"}, {1, "(Unfavorable)"}, {1, "Percent"}, {1, "x003"},
        {2, "Variance"}, {2, "(Unfavorable)"}, {2, "Percent"}, {2, "Budget"}};
    for (const auto& [page, word] : words)
        expectPlacedAsInReference(pdf, page, word);
    const QRegularExpression label(QStringLiteral("\\bx\\d{3}\\b"));
    for (const int page : {1, 2}) {
        QStringList ours;
        QStringList theirs;
        for (auto it = label.globalMatch(pageText(pdf, page)); it.hasNext();)
            ours << it.next().captured();
        for (auto it = label.globalMatch(pageText(reference(), page)); it.hasNext();)
            theirs << it.next().captured();
        EXPECT_EQ(ours, theirs) << "page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothFormats, WrappedHeadingTest,
    ::testing::Values(PrintedReference{"wrappedheading.ods", "wrappedheading.pdf"},
                      PrintedReference{"wrappedheading.xlsx", "wrappedheading-xlsx.pdf"}),
    referenceName);

// A title taller than its row of automatic height (talltext.*; see
// make_tall_text.py): printed from the .xlsx, the row keeps its one line and
// the title prints whole past its top; from the .ods, the row grows to hold
// it. Either way the upper part of its letters prints, where the reference
// printout has it, and the columns of the sheet's default width are as wide
// as there.
class TallTextTest : public ReferencePrintTest
{
};

TEST_P(TallTextTest, TheTitlePrintsWhole)
{
    const QString pdf = printWholeBook();

    const QRectF report = wordBox(reference(), 1, QStringLiteral("Report"));
    ASSERT_FALSE(report.isNull());
    const QRectF upper(report.left(), report.top() + report.height() * 0.2, report.width(),
                       report.height() * 0.2);
    ASSERT_TRUE(inkWithin(reference(), 1, upper));
    EXPECT_TRUE(inkWithin(pdf, 1, upper));
    for (const char* word : {"Report", "Form", "Fund", "x003"})
        expectPlacedAsInReference(pdf, 1, word);
}

TEST_P(TallTextTest, ColumnsOfTheDefaultWidthAreAsWideAsInTheReference)
{
    // "Remarks" stands after six columns of the sheet's default width.
    expectPlacedAsInReference(printWholeBook(), 1, "Remarks");
}

INSTANTIATE_TEST_SUITE_P(BothFormats, TallTextTest,
                         ::testing::Values(PrintedReference{"talltext.ods", "talltext.pdf"},
                                           PrintedReference{"talltext.xlsx", "talltext-xlsx.pdf"}),
                         referenceName);

// A text cut off at a filled neighbour prints cut, and the printout's text
// holds what the page shows of it and nothing of what it hides, as the
// reference printout's text does (cuttext.*; see make_cut_text.py): a search
// of the PDF finds no word a reader cannot see.
class CutTextTest : public ReferencePrintTest
{
};

TEST_P(CutTextTest, ThePrintoutHoldsOnlyTheWordsShown)
{
    const QString pdf = printWholeBook();

    const auto words = [](const QString& printout) {
        return pageText(printout, 1).simplified().split(QLatin1Char(' '));
    };
    ASSERT_TRUE(words(reference()).contains(QStringLiteral("Administration")));
    EXPECT_EQ(words(pdf), words(reference()));
    for (const char* word : {"Administration", "Cutoffnumber", "freely", "ed"})
        expectPlacedAsInReference(pdf, 1, word);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, CutTextTest,
                         ::testing::Values(PrintedReference{"cuttext.ods", "cuttext.pdf"},
                                           PrintedReference{"cuttext.xlsx", "cuttext-xlsx.pdf"}),
                         referenceName);

INSTANTIATE_TEST_SUITE_P(BothFormats, RowHeightsTest,
                         ::testing::Values(PrintedReference{"rowheights.ods", "rowheights.pdf"},
                                           PrintedReference{"rowheights.xlsx", "rowheights.pdf"}),
                         referenceName);

INSTANTIATE_TEST_SUITE_P(BothFormats, DefaultMarginsTest,
                         ::testing::Values(PrintedReference{"nomargins.ods", "nomargins.pdf"},
                                           PrintedReference{"nomargins.xlsx",
                                                            "nomargins-xlsx.pdf"}),
                         referenceName);

// Texts and figures stand where the reference spreadsheet prints them when
// their column's default cell style aligns them (alignment.*, see
// make_column_alignment.py).
class ColumnAlignmentTest : public ReferencePrintTest
{
};

TEST_P(ColumnAlignmentTest, CellsStandAsInTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    for (const char* word : {"LeftText", "RightText", "CentreText", "PlainText", "12345", "23456",
                             "34567", "45678", "OwnStyle", "#DIV/0!", "TRUE"}) {
        const QRectF theirs = wordBox(reference(), 1, QLatin1String(word));
        ASSERT_FALSE(theirs.isNull()) << word;
        EXPECT_NEAR(wordBox(pdf, 1, QLatin1String(word)).center().x(), theirs.center().x(), 3)
            << word;
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, ColumnAlignmentTest,
                         ::testing::Values(PrintedReference{"alignment.ods", "alignment.pdf"},
                                           PrintedReference{"alignment.xlsx", "alignment.pdf"}),
                         referenceName);

// What a printout makes of the sheets of printlooks.* (see
// make_print_looks.py), beside the reference spreadsheet's own printout of
// each file: a text that runs on past the last used column prints whole,
// the header and footer (10-point Arial) of a sheet printed at 50 % shrink
// with it, and columns as wide as the file gives them in characters stand
// where the reference spreadsheet puts them.
class PrintLooksTest : public ReferencePrintTest
{
};

TEST_P(PrintLooksTest, PagesLookAsInTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    ASSERT_EQ(pageCount(reference()), 3);
    ASSERT_EQ(pageCount(pdf), 3);
    // A clipped text is still in the file: its ink tells that it prints.
    const QRectF end = wordBox(reference(), 1, QStringLiteral("END"));
    ASSERT_FALSE(end.isNull());
    EXPECT_TRUE(inkWithin(pdf, 1, end));
    for (const char* word : {"Page", "Footer", "SA001"})
        expectPlacedAsInReference(pdf, 2, word, true);
    for (const char* word : {"WB", "WC", "WD", "WE", "WF"})
        expectPlacedAsInReference(pdf, 3, word);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PrintLooksTest,
                         ::testing::Values(PrintedReference{"printlooks.ods", "printlooks.pdf"},
                                           PrintedReference{"printlooks.xlsx",
                                                            "printlooks-xlsx.pdf"}),
                         referenceName);

// Figures one or two points narrower than their columns show whole, and
// one that does not fit shows "#" signs, as in the reference spreadsheet's
// own printout (numberfit.*, see make_number_fit.py).
class NumberFitTest : public ReferencePrintTest
{
};

TEST_P(NumberFitTest, FiguresThatFitShowAsInTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    const QString ours = pageText(pdf, 1);
    for (const char* figure : {"2024-01-15", "1,234,567.89", "2024-02-29", "-2,345.50", "###"}) {
        ASSERT_TRUE(pageText(reference(), 1).contains(QLatin1String(figure))) << figure;
        EXPECT_TRUE(ours.contains(QLatin1String(figure))) << figure << "\n" << ours.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, NumberFitTest,
                         ::testing::Values(PrintedReference{"numberfit.ods", "numberfit.pdf"},
                                           PrintedReference{"numberfit.xlsx", "numberfit.pdf"}),
                         referenceName);

// General figures, very small and very large, take the scientific form
// where the reference spreadsheet's printout has it, in a column wide enough
// for the whole figure and in narrower ones (generalwidths.*, see
// make_general_widths.py): each row's five widths read as there.
class GeneralWidthsTest : public ReferencePrintTest
{
};

TEST_P(GeneralWidthsTest, FiguresShowAsInTheReferencePrintoutInEachWidth)
{
    const QString pdf = printWholeBook();

    // Each row's line, by its label ("R01").
    const auto figures = [](const QString& printout) {
        const QRegularExpression label(QStringLiteral("\\bR\\d\\d$"));
        QMap<QString, QString> rows;
        for (const QString& line : pageText(printout, 1).split(QLatin1Char('\n'))) {
            const QString simple = line.simplified();
            const auto match = label.match(simple);
            if (match.hasMatch())
                rows.insert(match.captured(), simple);
        }
        return rows;
    };
    const QMap<QString, QString> theirs = figures(reference());
    ASSERT_EQ(theirs.size(), 18);
    ASSERT_TRUE(theirs.value(QStringLiteral("R01")).contains(u"3.33333333333333E-06"));
    ASSERT_TRUE(theirs.value(QStringLiteral("R02")).contains(u"1234567890123456"));
    const QMap<QString, QString> ours = figures(pdf);
    for (auto it = theirs.begin(); it != theirs.end(); ++it)
        EXPECT_EQ(ours.value(it.key()).toStdString(), it.value().toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    BothFormats, GeneralWidthsTest,
    ::testing::Values(PrintedReference{"generalwidths.ods", "generalwidths.pdf"},
                      PrintedReference{"generalwidths.xlsx", "generalwidths.pdf"}),
    referenceName);

// Text set to wrap breaks into the lines the reference spreadsheet prints,
// and General figures in columns too narrow for them show as many digits as
// fit there, as in its own printout (wrapfit.*, see make_wrap_fit.py).
class WrapFitTest : public ReferencePrintTest
{
};

TEST_P(WrapFitTest, WrappedHeadingPrintsOnTheReferenceLines)
{
    const QString pdf = printWholeBook();

    for (const char* word : {"Estimated", "Actuals", "Budget", "Year", "Done"})
        expectPlacedAsInReference(pdf, 1, word);
}

TEST_P(WrapFitTest, NarrowGeneralFiguresShowAsInTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    // The figures' line: "0.3333 0.33333333 ### 1.23E+12 ...".
    const auto figures = [](const QString& printout) {
        for (const QString& line : pageText(printout, 1).split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("0.333")))
                return line.simplified();
        }
        return QString();
    };
    const QString theirs = figures(reference());
    ASSERT_TRUE(theirs.contains(QLatin1String("1000000000000000"))) << theirs.toStdString();
    EXPECT_EQ(figures(pdf), theirs);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, WrapFitTest,
                         ::testing::Values(PrintedReference{"wrapfit.ods", "wrapfit.pdf"},
                                           PrintedReference{"wrapfit.xlsx", "wrapfit.pdf"}),
                         referenceName);

// Texts turned, stacked, shrunk to fit and indented stand where the
// reference spreadsheet prints them, as large (textlayout.*, see
// make_text_layout.py).
class TextLayoutTest : public ReferencePrintTest
{
};

TEST_P(TextLayoutTest, TurnedAndStackedTextsStandAsInTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    // Turned a quarter either way, aligned each way in a tall row: as long
    // up or down the page. (Across it the boxes differ with the fonts'
    // embedding.)
    for (const char* word : {"Upward", "Rising", "Falling", "Topmost", "2024"}) {
        expectPlacedAsInReference(pdf, 1, word);
        EXPECT_NEAR(wordBox(pdf, 1, QLatin1String(word)).height(),
                    wordBox(reference(), 1, QLatin1String(word)).height(), 1.5)
            << word;
    }
    // Turned 45 degrees, the printouts read the word in the same pieces;
    // its first stands where the reference's does.
    expectPlacedAsInReference(pdf, 1, "Sl");
    // A stacked word prints a letter a line.
    for (const char* letter : {"T", "w", "r"})
        expectPlacedAsInReference(pdf, 1, letter);
}

TEST_P(TextLayoutTest, ShrunkTextsFitTheirCellsAsInTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    for (const char* word : {"Shrunken", "width", "1,234,567.50"})
        expectPlacedAsInReference(pdf, 1, word, true);
}

TEST_P(TextLayoutTest, IndentedTextsStandInFromTheirSideAsInTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    for (const char* word : {"Indented", "Deeper", "Rightward"})
        expectPlacedAsInReference(pdf, 1, word);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, TextLayoutTest,
                         ::testing::Values(PrintedReference{"textlayout.ods", "textlayout.pdf"},
                                           PrintedReference{"textlayout.xlsx", "textlayout.pdf"}),
                         referenceName);

// Turned cells written without an alignment of their own keep to the side
// their turn gives, as the reference spreadsheet prints such a file
// (turnedgeneral.*, see make_text_layout.py).
class TurnedGeneralTest : public ReferencePrintTest
{
};

TEST_P(TurnedGeneralTest, TurnedTextsKeepToTheSideTheirTurnGives)
{
    const QString pdf = printWholeBook();

    // Right a quarter up, right 30 degrees down, right stacked, left
    // 45 degrees up though a figure.
    for (const char* word : {"Ninety", "Clo", "P", "l", "20"})
        expectPlacedAsInReference(pdf, 1, word);
}

INSTANTIATE_TEST_SUITE_P(Xlsx, TurnedGeneralTest,
                         ::testing::Values(PrintedReference{"turnedgeneral.xlsx",
                                                            "turnedgeneral.pdf"}),
                         referenceName);

// Texts whose cell style sets a font together with wrapping, turning,
// shrinking or an indent, or takes it from the named style it is built on
// or from its column's default cell style, print as large as in the
// reference printout (cellfonts.*, see make_cell_fonts.py), and on the rows
// it prints them on.
class CellFontsTest : public ReferencePrintTest
{
};

TEST_P(CellFontsTest, TextsPrintAsLargeAsInTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    // The printouts embed fonts whose boxes differ in height; each word is
    // measured against the word "Plain" of its own printout.
    const auto height = [](const QString& printout, const char* word) {
        return wordBox(printout, 1, QLatin1String(word)).height() /
               wordBox(printout, 1, QStringLiteral("Plain")).height();
    };
    for (const char* word : {"Tiny", "Leaning", "Serif", "Shrunk", "Inset", "Inherited", "Named"}) {
        const double theirs = height(reference(), word);
        ASSERT_GT(theirs, 0) << word;
        EXPECT_NEAR(height(pdf, word) / theirs, 1, 0.05) << word;
    }
    // Turned upright, a word is as long up the page as its size makes it.
    EXPECT_NEAR(wordBox(pdf, 1, QStringLiteral("Turned")).height(),
                wordBox(reference(), 1, QStringLiteral("Turned")).height(), 1.5);
    // The rows are as high as their texts: each label stands as far below
    // the first one as in the reference printout.
    const auto below = [](const QString& printout, const char* label) {
        return wordBox(printout, 1, QLatin1String(label)).top() -
               wordBox(printout, 1, QStringLiteral("L01")).top();
    };
    for (const char* label : {"L04", "L07", "L09", "L14"})
        EXPECT_NEAR(below(pdf, label), below(reference(), label), 1.5) << label;
}

INSTANTIATE_TEST_SUITE_P(BothFormats, CellFontsTest,
                         ::testing::Values(PrintedReference{"cellfonts.ods", "cellfonts.pdf"},
                                           PrintedReference{"cellfonts.xlsx", "cellfonts.pdf"}),
                         referenceName);

// How many lines a straight path across a page crosses (dark runs along it,
// the page drawn at four pixels a point); the path runs across or down.
int linesCrossed(const QString& pdf, int page, const QPointF& from, const QPointF& to)
{
    constexpr int PixelsPerPoint = 4;
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(72 * PixelsPerPoint), QStringLiteral("-gray"),
         QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
         QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, prefix});
    const QImage image(prefix + QStringLiteral(".png"));
    const QPoint start = (from * PixelsPerPoint).toPoint();
    const QPoint end = (to * PixelsPerPoint).toPoint();
    const int steps = std::max(std::abs(end.x() - start.x()), std::abs(end.y() - start.y()));
    int lines = 0;
    bool dark = false;
    for (int i = 0; i <= steps; ++i) {
        const QPoint pixel = start + (end - start) * i / std::max(steps, 1);
        const bool ink = image.valid(pixel) && qGray(image.pixel(pixel)) < 160;
        lines += ink && !dark;
        dark = ink;
    }
    return lines;
}

// Cells whose print depends on more than their text, beside the reference
// spreadsheet's own printout of each file (printcells.*, see
// make_print_cells.py).
class PrintCellsTest : public ReferencePrintTest
{
protected:
    // Expects a path across the page, given in points from where the word
    // stands in the reference printout, to cross as many lines in the
    // printout as in the reference one, and that many.
    void expectLinesAsInReference(const QString& pdf, int page, const char* word,
                                  const QPointF& from, const QPointF& to, int lines)
    {
        const QRectF at = wordBox(reference(), page, QLatin1String(word));
        ASSERT_FALSE(at.isNull()) << word;
        const QPointF origin = at.topLeft();
        ASSERT_EQ(linesCrossed(reference(), page, origin + from, origin + to), lines);
        EXPECT_EQ(linesCrossed(pdf, page, origin + from, origin + to), lines)
            << "page " << page << ", from " << word;
    }
};

// A merged area prints its outline whole and nothing inside it: not the
// borders its covered cells keep (.xlsx), and its first cell's border
// along the whole area (.ods).
TEST_P(PrintCellsTest, MergedAreaPrintsItsOutlineOnly)
{
    const QString pdf = printWholeBook();

    // Down through the merged area's second column; across its lower row
    // from past the text to past the area.
    expectLinesAsInReference(pdf, 2, "Merged", {70, -30}, {70, 30}, 2);
    expectLinesAsInReference(pdf, 2, "Merged", {40, 5}, {200, 5}, 1);
}

// Grid lines the file asks to print print over the used cells.
TEST_P(PrintCellsTest, GridLinesPrintWhenTheFileSaysSo)
{
    const QString pdf = printWholeBook();

    // Up column G from below the last row to above the first.
    expectLinesAsInReference(pdf, 1, "End", {-20, 20}, {-20, -200}, 15);
}

// Centred text wider than its cell spreads to both sides; a date too wide
// for its cell shows "###"; the header's time field prints the time as
// hours, minutes and seconds.
TEST_P(PrintCellsTest, TextsStandAsInTheReferencePrintout)
{
    const QString pdf = printWholeBook();

    for (const char* word : {"Centred", "ways", "###"})
        expectPlacedAsInReference(pdf, 1, word, true);
    const QRegularExpression time(QStringLiteral("Printed (\\d\\d:\\d\\d:\\d\\d)\\b"));
    ASSERT_TRUE(time.match(pageText(reference(), 1)).hasMatch());
    EXPECT_TRUE(time.match(pageText(pdf, 1)).hasMatch()) << pageText(pdf, 1).toStdString();
}

// The accounting format fills its cell: the currency sign stands at the
// cell's left edge (after the width of "(") and the amount at its right
// (before the width of ")"), the gap between them blank.
TEST_P(PrintCellsTest, AccountingFillSpreadsTheAmountOverItsCell)
{
    const QString pdf = printWholeBook();

    for (const char* word : {"$", "1,234.50"})
        expectPlacedAsInReference(pdf, 1, word, true);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PrintCellsTest,
                         ::testing::Values(PrintedReference{"printcells.ods", "printcells.pdf"},
                                           PrintedReference{"printcells.xlsx",
                                                            "printcells-xlsx.pdf"}),
                         referenceName);

// Texts that run on over empty neighbours, and merged areas that a page
// break cuts, beside the reference spreadsheet's own printout of each file
// (printruns.*, see make_print_runs.py).
class PrintRunsTest : public PrintCellsTest
{
};

// The grid leaves out its lines between the cells a text runs on over, on
// the side or sides it grows to, and keeps them where a neighbour stops it.
TEST_P(PrintRunsTest, GridLinesStayOutUnderTextsThatRunOn)
{
    const QString pdf = printWholeBook();

    struct Case
    {
        const char* word;
        qreal from; // points across from the word's left, just under the row's top
        qreal to;
        int lines;
    };
    for (const Case& c : {Case{"Left", -7, 390, 6}, Case{"Right", -90, 180, 3},
                          Case{"Centred", -60, 240, 3}, Case{"Stopped", -5, 70, 2}})
        expectLinesAsInReference(pdf, 1, c.word, {c.from, 1.2}, {c.to, 1.2}, c.lines);
}

// A merged area cut by a page break prints on each page the part of it
// that page holds: no outline along the cut, and its text where it stands
// in the whole area, so that it prints on the page that holds that place.
TEST_P(PrintRunsTest, MergedAreaCutByAPageBreakPrintsEachPart)
{
    const QString pdf = printWholeBook();

    ASSERT_EQ(pageCount(reference()), 3);
    ASSERT_EQ(pageCount(pdf), 3);
    // Down through the right half of each area (points on the page).
    struct Down
    {
        int page;
        qreal x;
        qreal from;
        qreal to;
        int lines;
    };
    for (const Down& d : {Down{2, 340, 80, 140, 1}, Down{2, 170, 80, 140, 1},
                          Down{3, 340, 40, 100, 1}, Down{3, 170, 40, 100, 1}}) {
        const QPointF from(d.x, d.from);
        const QPointF to(d.x, d.to);
        ASSERT_EQ(linesCrossed(reference(), d.page, from, to), d.lines);
        EXPECT_EQ(linesCrossed(pdf, d.page, from, to), d.lines)
            << "page " << d.page << " at " << d.x;
    }
    // Inside each part: the text aligned at the bottom prints on the second
    // page of the area, the one aligned at the top on the first.
    struct Inside
    {
        int page;
        QRectF box;
        bool ink;
    };
    for (const Inside& i :
         {Inside{2, {95, 94, 100, 22}, false}, Inside{2, {260, 94, 100, 22}, true},
          Inside{3, {95, 56, 100, 22}, true}, Inside{3, {260, 56, 100, 22}, false}}) {
        ASSERT_EQ(inkWithin(reference(), i.page, i.box), i.ink);
        EXPECT_EQ(inkWithin(pdf, i.page, i.box), i.ink)
            << "page " << i.page << " at " << i.box.left();
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PrintRunsTest,
                         ::testing::Values(PrintedReference{"printruns.ods", "printruns.pdf"},
                                           PrintedReference{"printruns.xlsx",
                                                            "printruns-xlsx.pdf"}),
                         referenceName);

// The file-name field that shows the path prints the file's URL, as the
// reference spreadsheet prints it from each format (filepath.*, see
// make_file_path.py): there the file stood where the script wrote it, here
// where the test reads it.
class FilePathFieldTest : public ReferencePrintTest
{
};

TEST_P(FilePathFieldTest, PrintsTheFileAsAUrl)
{
    const QString pdf = printWholeBook();

    const QRegularExpression field(QStringLiteral("P\\[(\\S+)\\]"));
    const QString theirs = field.match(pageText(reference(), 1)).captured(1);
    const QString name = QLatin1Char('/') + QLatin1String(GetParam().workbook);
    EXPECT_TRUE(theirs.startsWith(QLatin1String("file:///")) && theirs.endsWith(name))
        << theirs.toStdString();
    EXPECT_EQ(field.match(pageText(pdf, 1)).captured(1),
              QUrl::fromLocalFile(QStringLiteral(WEXO_SHEET_WORKBOOKS) + name).toString());
}

INSTANTIATE_TEST_SUITE_P(BothFormats, FilePathFieldTest,
                         ::testing::Values(PrintedReference{"filepath.ods", "filepath.pdf"},
                                           PrintedReference{"filepath.xlsx", "filepath-xlsx.pdf"}),
                         referenceName);

INSTANTIATE_TEST_SUITE_P(BothFormats, BlankPagesTest,
                         ::testing::Values("blankpages.ods", "blankpages.xlsx"),
                         [](const auto& info) { return std::string(info.param).substr(11); });

INSTANTIATE_TEST_SUITE_P(BothFormats, HiddenSheetsTest,
                         ::testing::Values("hiddensheets.ods", "hiddensheets.xlsx"),
                         [](const auto& info) { return std::string(info.param).substr(13); });

INSTANTIATE_TEST_SUITE_P(BothFormats, PrintTitlesTest,
                         ::testing::Values("titles.ods", "titles.xlsx"),
                         [](const auto& info) { return std::string(info.param).substr(7); });

INSTANTIATE_TEST_SUITE_P(BothFormats, WorkbookPrintTest,
                         ::testing::Values("report.xlsx", "report.ods"),
                         [](const auto& info) { return std::string(info.param).substr(7); });

// A printout with nothing to print is one empty page, as the reference
// spreadsheet gives it, never none (which would look like a print that
// failed) nor a page with only its header.
TEST(EmptyPrintoutTest, IsOneEmptyPage)
{
    QTemporaryDir dir;
    F1Book control;
    control.book().current().setPrintHeader(QStringLiteral("&CPage &P of &N"));
    const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
    control.setPrintFileName(pdf);
    control.filePrintEx(false, true);
    EXPECT_EQ(pageCount(pdf), 1);
    EXPECT_EQ(pageText(pdf, 1).trimmed(), QString());
}

// A book of 2 KB whose used area reaches the far corner, A1 and
// XFD1048576 (farcorner.xlsx, see make_far_corner.py): the printout is the
// two pages that hold its cells, found at the cost of the cells rather than
// of the millions of empty pages between (the bound is generous; it took
// minutes).
TEST_F(SheetPrinterTest, CellsAtTheFarCornerPrintTheirPagesInSeconds)
{
    ASSERT_EQ(control.read(QStringLiteral(WEXO_SHEET_WORKBOOKS "/farcorner.xlsx")), 0);
    QElapsedTimer timer;
    timer.start();
    control.filePrint(false);
    EXPECT_LT(timer.elapsed(), 30000);
    ASSERT_EQ(pageCount(pdf()), 2);
    EXPECT_TRUE(pageText(pdf(), 1).contains(QStringLiteral("Near corner")));
    EXPECT_TRUE(pageText(pdf(), 1).contains(QStringLiteral("Page 1 of 2")));
    EXPECT_TRUE(pageText(pdf(), 2).contains(QStringLiteral("Far corner")));
    EXPECT_TRUE(pageText(pdf(), 2).contains(QStringLiteral("Page 2 of 2")));
}

TEST_F(SheetPrinterTest, ABatchOfBooksPrintsToTheOneDeviceGiven)
{
    Book second;
    second.setTitle(QStringLiteral("Second Book"));
    second.sheet(1).setPrintHeader(QStringLiteral("&C&[Title] page &P of &N"));
    second.sheet(1).setText(1, 1, QStringLiteral("Second Book Cell"));
    const QString batch = dir.filePath(QStringLiteral("batch.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(batch);

    SheetPrinter::printBatch(printer, {{&control.book(), {1, 2}}, {&second, {1}}});
    ASSERT_EQ(pageCount(batch), 3);
    EXPECT_TRUE(pageText(batch, 1).contains(QStringLiteral("Property Taxes")));
    EXPECT_TRUE(pageText(batch, 2).contains(QStringLiteral("Page 2 of 2")));
    const QString last = pageText(batch, 3);
    EXPECT_TRUE(last.contains(QStringLiteral("Second Book Cell")));
    EXPECT_TRUE(last.contains(QStringLiteral("Second Book page 1 of 1")));
    // The printer went where it was told, and the control's own file is untouched.
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(SheetPrinterTest, AMergedHeadingPrintsAsOneCell)
{
    Sheet& revenue = control.book().sheet(1);
    revenue.insertRange(1, -1, 1, -1, Sheet::InsertRows);
    revenue.setText(1, 1, QStringLiteral("Statement of Revenues and Other Sources"));
    revenue.setText(1, 2, QStringLiteral("Covered Cell"));
    revenue.merge(CellRange{1, 1, 1, 5});
    control.filePrint(false);
    const QString text = pageText(pdf(), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Statement of Revenues and Other Sources")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Covered Cell")));
}

TEST_F(SheetPrinterTest, TitleColumnsComeAgainOnPagesAcross)
{
    Sheet& revenue = control.book().sheet(1);
    revenue.setColWidth(2, 600); // column B fills a page of its own
    revenue.setText(1, 4, QStringLiteral("Far Column"));
    PrintSettings settings = revenue.printSettings();
    settings.titleColFirst = 1;
    settings.titleColLast = 1;
    revenue.setPrintSettings(settings);
    control.filePrint(false);
    const int pages = pageCount(pdf());
    ASSERT_GE(pages, 2);
    const QString last = pageText(pdf(), pages);
    EXPECT_TRUE(last.contains(QStringLiteral("Far Column")));
    EXPECT_TRUE(last.contains(QStringLiteral("Property Taxes")));
}

TEST_F(SheetPrinterTest, ScaleFitCentringAndPageOrder)
{
    Sheet& revenue = control.book().sheet(1);
    for (int row = 5; row <= 150; ++row)
        revenue.setText(row, 1, QStringLiteral("Line %1").arg(row));
    revenue.setColWidth(2, 600);
    revenue.setText(150, 4, QStringLiteral("Far Corner"));
    PrintSettings settings = revenue.printSettings();
    settings.pageOrder = PrintSettings::AcrossThenDown;
    revenue.setPrintSettings(settings);
    control.filePrint(false);
    const int pages = pageCount(pdf());
    ASSERT_GE(pages, 5);
    // Across first: the second page holds column B's part of the first rows;
    // then the rows come on, column A only, as B and D hold nothing there,
    // until D's one text on the last rows.
    EXPECT_TRUE(pageText(pdf(), 1).contains(QStringLiteral("Line 5")));
    EXPECT_FALSE(pageText(pdf(), 2).contains(QStringLiteral("Line 5")));
    EXPECT_TRUE(pageText(pdf(), 3).contains(QStringLiteral("Line")));
    EXPECT_TRUE(pageText(pdf(), pages - 1).contains(QStringLiteral("Line 150")));
    EXPECT_TRUE(pageText(pdf(), pages).contains(QStringLiteral("Far Corner")));

    settings.fitToPage = true;
    settings.fitWidth = 1;
    settings.fitHeight = 1;
    revenue.setPrintSettings(settings);
    control.filePrint(false);
    ASSERT_EQ(pageCount(pdf()), 1);
    EXPECT_TRUE(pageText(pdf(), 1).contains(QStringLiteral("Far Corner")));

    settings.fitToPage = false;
    settings.scale = 25;
    revenue.setPrintSettings(settings);
    control.filePrint(false);
    EXPECT_EQ(pageCount(pdf()), 1);
}

// The first page of a printout at 144 dots per inch.
QImage firstPage(const QString& pdf)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
         QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// The most saturated colour drawn left of the box (in points) on the page,
// between its top and bottom: the colour of the row's text beside a label
// (black when it has none).
QColor inkLeftOf(const QImage& page, const QRectF& box)
{
    QColor ink(Qt::black);
    int saturation = 96; // less is grey antialiasing of black text
    for (int y = int(box.top() * 2); y < int(box.bottom() * 2) && y < page.height(); ++y) {
        for (int x = 0; x < int((box.left() - 4) * 2) && x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            const int spread = std::max({pixel.red(), pixel.green(), pixel.blue()}) -
                               std::min({pixel.red(), pixel.green(), pixel.blue()});
            if (pixel.red() + pixel.green() + pixel.blue() <= 600 && spread > saturation) {
                saturation = spread;
                ink = pixel;
            }
        }
    }
    return ink;
}

// A number format's colour ([Red], [Blue] ...) prints the cell's text in it,
// as the reference spreadsheet prints formats.* (see
// tests/data/formats/make_formats.py, whose expected.tsv gives the colour of
// each row in its printout).
TEST(NumberFormatColourPrintTest, TextsPrintInTheirFormatsColour)
{
    QFile expected(QStringLiteral(WEXO_SHEET_WORKBOOKS "/../formats/expected.tsv"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<QStringList> rows;
    expected.readLine(); // header
    while (!expected.atEnd())
        rows.append(QString::fromUtf8(expected.readLine()).trimmed().split(QLatin1Char('\t')));
    for (const char* workbook : {"../formats/formats.ods", "../formats/formats.xlsx"}) {
        SCOPED_TRACE(workbook);
        QTemporaryDir dir;
        F1Book control;
        const QString pdf = printToPdf(control, dir, workbook, true);
        const QImage page = firstPage(pdf);
        const int column = QLatin1String(workbook).endsWith(QLatin1String("ods")) ? 5 : 6;
        int coloured = 0;
        for (const QStringList& row : rows) {
            if (row.size() < 7 || row[column] == QLatin1String("#000000"))
                continue;
            ++coloured;
            const QRectF label = wordBox(pdf, 1, QLatin1Char('R') + row[0]);
            ASSERT_FALSE(label.isNull()) << "row " << row[0].toStdString();
            const QColor ink = inkLeftOf(page, label);
            EXPECT_EQ(ink.name().toStdString(), row[column].toStdString())
                << "row " << row[0].toStdString() << " " << row[1].toStdString();
        }
        EXPECT_GE(coloured, 7);
    }
}

// The colour a page (at 144 dots per inch) shows just left of the box (in
// points), at its middle: the fill of the cell a right-aligned figure stands
// in.
QColor fillLeftOf(const QImage& page, const QRectF& box)
{
    return page.pixelColor(int((box.left() - 3) * 2), int(box.center().y() * 2));
}

// Values set into the empty places of a form's formatted columns and row,
// as a template's load sets them (columnlooks.*, see make_column_looks.py),
// print in their place's format and on its fill, as the reference
// spreadsheet prints the form filled so (columnlooks-filled*.pdf).
class ColumnLooksPrintTest : public ReferencePrintTest
{
};

TEST_P(ColumnLooksPrintTest, FilledPlacesPrintTheLooksOfTheirColumnsAndRows)
{
    control.read(QStringLiteral(WEXO_SHEET_WORKBOOKS "/") + QLatin1String(GetParam().workbook));
    Sheet& form = control.book().sheet(1);
    QStringList shown;
    for (const QStringList& place :
         tsvRows(QStringLiteral(WEXO_SHEET_WORKBOOKS "/columnlooks-values.tsv"))) {
        const auto cell = A1Reference::parseArea(place.value(0));
        ASSERT_TRUE(cell) << place.join(u' ').toStdString();
        form.setValueText(cell->r1, cell->c1, place.value(1));
        shown << form.shownText(cell->r1, cell->c1);
    }
    const QString pdf = printBook(control, dir, true);
    const QImage ours = firstPage(pdf);
    const QImage theirs = firstPage(reference());
    for (const QString& figure : shown) {
        const QRectF theirBox = wordBox(reference(), 1, figure);
        ASSERT_FALSE(theirBox.isNull()) << figure.toStdString();
        const QRectF box = wordBox(pdf, 1, figure);
        ASSERT_FALSE(box.isNull()) << figure.toStdString();
        EXPECT_EQ(fillLeftOf(ours, box).name(), fillLeftOf(theirs, theirBox).name())
            << figure.toStdString();
    }
    EXPECT_EQ(shown.size(), 11);
}

INSTANTIATE_TEST_SUITE_P(
    BothFormats, ColumnLooksPrintTest,
    ::testing::Values(PrintedReference{"columnlooks.ods", "columnlooks-filled.pdf"},
                      PrintedReference{"columnlooks.xlsx", "columnlooks-filled-xlsx.pdf"}),
    referenceName);

} // namespace
} // namespace wexo::sheet
