/*
 * Checks WexoReport5, a table-of-contents form that loads each listed form from its template file
 * and prints it, once per database engine. Two plain tests pin the rule for which rows a run
 * prints and the wording of the run's closing message. The fixture writes four one-sheet forms and
 * a contents workbook, TC.xlsx, into a temporary directory used as the workbook path. The
 * contents' defined names give the row range and each column's number. The scripted dialog answers
 * the printer dialog with a PDF path; each form becomes run-<form>.pdf in `out`, and its text is
 * read back with pdftotext.
 */
#include "main/reports/WexoReport5.h"

#include "bench/sheetload/XlsxWriter.h"
#include "db/tests/TestDatabase.h"
#include "main/reports/tests/ReportDatabaseTest.h"
#include "main/reports/tests/ReportTestLocks.h"
#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "main/shell/Module1.h"
#include "main/shell/Progress.h"
#include "main/shell/Wexodb.h"
#include "main/template/F1BookHandler.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace wexo;
using reports::WexoReport5;
using reports::test::ElementLocks;
using reports::test::ReportDatabaseTest;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// The table shows the rule. With `all`, a row prints if the run is blank, or the row has data, or
// it is selected. Without `all`, only selected rows print. For example, (false, false, true,
// false) prints nothing despite its data.
TEST(TableOfContentsRules, WhichFlaggedRowsARunPrints)
{
    struct Case
    {
        bool all, blank, hasData, selected, prints;
    };
    const Case cases[] = {
        {true, true, false, false, true},   {true, false, true, false, true},
        {true, false, false, true, true},   {true, false, false, false, false},
        {false, false, true, false, false}, {false, false, false, true, true},
        {false, true, true, false, false},  {false, true, false, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WexoReport5::PrintsRow(c.all, c.blank, c.hasData, c.selected), c.prints)
            << c.all << c.blank << c.hasData << c.selected;
}

// The contents sheet: column 2 the flag, 3 the code, 4 the description, 5 the
// container type, 6 the sheet, 7 to 9 the county, district and JPA files,
// 10 and 11 the budget and actuals data marks.
class TableOfContents : public ReportDatabaseTest
{
protected:
    // The fixture writes nothing when the base set-up has skipped the test.
    void SetUp() override
    {
        ReportDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        // Points the workbook path at dir, where the forms and the contents are written.
        state.CurrentWorkbookPath = dir.path();
        for (const char* form : {"F1", "F2", "BLANKF1", "BLANKF2"})
            writeForm(QString::fromLatin1(form));
        writeContents();
    }
    void TearDown() override { closeWindow(window); }

    // Each form's body text names its file. A PDF holding "Body of BLANKF1" therefore shows that a
    // blank run printed F1's blank form.
    void writeForm(const QString& name)
    {
        XlsxWriter writer(QStringLiteral("General"));
        const int s = writer.addSheet(QStringLiteral("Form"));
        writer.setText(s, 2, 2, QStringLiteral("Body of %1").arg(name));
        EXPECT_TRUE(writer.save(dir.filePath(name + QStringLiteral(".xlsx"))));
    }

    // StartRow 6 and EndRow 10 cover the five rows below. The column names match the layout
    // described above the class.
    void writeContents()
    {
        XlsxWriter writer(QStringLiteral("General"));
        const int s = writer.addSheet(QStringLiteral("Contents"));
        const char* names[][2] = {{"StartRow", "6"},           {"EndRow", "10"},
                                  {"HideRowFlagCol", "2"},     {"FormCol", "3"},
                                  {"DescriptionDataCol", "4"}, {"ContainerCol", "5"},
                                  {"SheetCol", "6"},           {"CountyFileCol", "7"},
                                  {"DistrictFileCol", "8"},    {"JPAFileCol", "9"},
                                  {"BudgetDataCol", "10"},     {"ActualsDataCol", "11"}};
        for (const auto& [name, value] : names)
            writer.defineName(QString::fromLatin1(name), QString::fromLatin1(value));
        // The legend cell shows "Legend place". Later checks expect it still to show after
        // printing.
        writer.setText(s, 4, 3, QStringLiteral("Legend place"));
        // Row i lands on sheet row 6 + i, so F1 is on row 6, F2 on 7, F3 on 8, SEL on 9 and BAD on
        // 10.
        const char* rows[][7] = {
            // flag, code, container, district file, budget, actuals
            {"N", "F1", "1", "", "G", "", "Form One"},
            {"N", "F2", "2", "F2.xlsx", "", " ", "Form Two"},
            {"Y", "F3", "1", "F1.xlsx", "G", "S", "Form Three"},
            {"N", "SEL", "4", "F1.xlsx", "", "S", "Selection"},
            {"N", "BAD", "7", "F1.xlsx", "G", "", "Unknown"},
        };
        for (int i = 0; i < 5; ++i) {
            const int row = 6 + i;
            const auto text = [&](int col, const char* value) {
                // An empty value leaves its cell blank, while F2's " " writes a single space.
                if (*value)
                    writer.setText(s, row, col, QString::fromLatin1(value));
            };
            text(2, rows[i][0]);
            text(3, rows[i][1]);
            text(4, rows[i][6]);
            text(5, rows[i][2]);
            writer.setNumber(s, row, 6, 1);
            // Row 6's district file comes from firstFormFile, so a test can point F1 at another
            // template.
            text(8, i == 0 ? qPrintable(firstFormFile) : rows[i][3]);
            text(10, rows[i][4]);
            text(11, rows[i][5]);
        }
        EXPECT_TRUE(writer.save(dir.filePath(QStringLiteral("TC.xlsx"))));
    }

    WexoReport5* open()
    {
        window = new WexoReport5(state, *db);
        window->setLockService(&locks);
        window->engine().setMainWindow(&mainWindow);
        window->engine().setClock([this] { return std::chrono::milliseconds(ticks++ * 1000); });
        window->LoadBook(QStringLiteral("Table of Contents"), QStringLiteral("TC"), 1,
                         dir.filePath(QStringLiteral("TC.xlsx")), false, false, true, true);
        return window;
    }

    // PDFs are listed sorted by name, so the expected lists are given in that order.
    QStringList pdfs() const
    {
        return QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
    // pdftotext writes the text to standard output because "-" is its output file.
    QString pdfText(const QString& name) const
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"),
                      {QDir(out.path()).filePath(name), QStringLiteral("-")});
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The template of the contents' first form.
    QString firstFormFile = QStringLiteral("F1.xlsx");
    ElementLocks locks;
    QObject mainWindow;
    qint64 ticks = 0;
    QTemporaryDir dir;
    QTemporaryDir out;
    QPointer<WexoReport5> window;
};

INSTANTIATE_TEST_SUITE_P(Engines, TableOfContents, ::testing::ValuesIn(db::test::allEngines()),
                         [](const auto& info) { return db::test::engineName(info.param); });

// F3 is flagged Y, and it appears neither among the printed forms nor among the forms not printed.
// SEL and BAD are named as not printed only in runs over all rows. With row 7 selected, the
// all-data run prints F2 even though F2 has no data mark. With no row selected, it prints only F1,
// which carries the G mark.
TEST_P(TableOfContents, RunsPrintTheirRowsOnePdfPerFormWithoutLocks)
{
    struct Case
    {
        const char* button;
        int selectedRow; // 0: the sheet's own selection
        QStringList printed;
        bool skippedMessage;
    };
    const QList<Case> cases = {
        {"cmdPrtAllData", 7, {"run-F1.pdf", "run-F2.pdf"}, true},
        {"cmdPrtAllData", 0, {"run-F1.pdf"}, true},
        {"cmdPrtSelData", 7, {"run-F2.pdf"}, false},
        {"cmdPrtSelBlanks", 6, {"run-F1.pdf"}, false},
        {"cmdPrtAllBlanks", 8, {"run-F1.pdf", "run-F2.pdf"}, true},
    };
    ScopedDialogScript dialogs;
    WexoReport5* w = open();
    ASSERT_TRUE(w);
    const auto button = [&](const char* name) {
        return w->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    EXPECT_TRUE(button("cmdPrtAllData")->isEnabled());
    const QString runPdf = QDir(out.path()).filePath(QStringLiteral("run.pdf"));
    for (const Case& c : cases) {
        for (const QString& old : pdfs())
            QFile::remove(QDir(out.path()).filePath(old));
        // The selection sits in the code column, column 3, of the chosen row. The row 0 case
        // selects cell (1, 1), above the contents rows.
        w->F1Book1()->book().current().setSelection(QList<sheet::CellRange>{
            c.selectedRow ? sheet::CellRange{c.selectedRow, 3, c.selectedRow, 3}
                          : sheet::CellRange::cell(1, 1)});
        // Each run shows the printer dialog once and prints to run.pdf. The forms then come out as
        // run-F1.pdf, run-F2.pdf and so on.
        dialogs->expectPrint().printToPdf(runPdf);
        // The run's end says how many forms went where, and which not.
        QString done = QStringLiteral("Printing is done: %1 to PDF files in %2, named "
                                      "run-<form>.pdf.")
                           .arg(c.printed.size() == 1
                                    ? QStringLiteral("1 form was printed")
                                    : QStringLiteral("%1 forms were printed").arg(c.printed.size()),
                                QDir::toNativeSeparators(QFileInfo(runPdf).absolutePath()));
        if (c.skippedMessage)
            done += QStringLiteral("\r\n\r\nThese forms were not printed:\r\nSEL: a form "
                                   "with a selection list cannot be printed "
                                   "unattended\r\nBAD: VB Container Type not found");
        dialogs->expectMessage(state.AppTitle, done);
        button(c.button)->click();
        // Destroys the forms' windows, which were scheduled for deletion during the run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(pdfs(), c.printed) << c.button << " row " << c.selectedRow;
        // pdf.mid(4, 2) takes "F1" from "run-F1.pdf". A blank run must show "Body of BLANKF1", and
        // a data run "Body of F1".
        const bool blank = QString::fromLatin1(c.button).contains(u"Blank");
        for (const QString& pdf : pdfs())
            EXPECT_TRUE(pdfText(pdf).contains(
                (blank ? QStringLiteral("Body of BLANK") : QStringLiteral("Body of ")) +
                pdf.mid(4, 2)))
                << pdf.toStdString();
    }
    // A cancelled printer dialog prints nothing.
    for (const QString& old : pdfs())
        QFile::remove(QDir(out.path()).filePath(old));
    // Cancelling the printer dialog ends the run with no PDF and no closing message.
    dialogs->expectPrint().cancel();
    button("cmdPrtAllBlanks")->click();
    EXPECT_TRUE(pdfs().isEmpty());
    // The forms' windows took and released no lock.
    EXPECT_TRUE(locks.calls.isEmpty());
    // Running forms leaves the contents sheet's legend cell as it was.
    EXPECT_EQ(w->F1Book1()->book().current().shownText(4, 3), QStringLiteral("Legend place"));
}

// A form whose load the user cancels in the progress window is not printed;
// the run goes on with the next row, and its end names the form as
// cancelled among the forms not printed.
TEST_P(TableOfContents, ACancelledFormIsNamedAmongTheFormsNotPrinted)
{
    ScopedDialogScript dialogs;
    WexoReport5* w = open();
    ASSERT_TRUE(w);
    // Cancel is pressed while the second form loads.
    QTimer user;
    // Clicks cancel at most once, and only while the progress window's title shows F2 loading.
    // cancelRequested stops a second click.
    QObject::connect(&user, &QTimer::timeout, [] {
        if (!shell::Module1::progressLoaded())
            return;
        shell::Progress& progress = shell::Module1::progress();
        if (progress.windowTitle().contains(QStringLiteral("...F2-")) &&
            !progress.cancelRequested())
            progress.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    user.start(0);
    // Selecting row 7 makes F2 print in an all-data run, so cancelling it is what keeps it out.
    w->F1Book1()->book().current().setSelection(
        QList<sheet::CellRange>{sheet::CellRange{7, 3, 7, 3}});
    const QString runPdf = QDir(out.path()).filePath(QStringLiteral("run.pdf"));
    dialogs->expectPrint().printToPdf(runPdf);
    dialogs->expectMessage(
        state.AppTitle,
        QStringLiteral("Printing is done: 1 form was printed to PDF files in %1, named "
                       "run-<form>.pdf.\r\n\r\nThese forms were not printed:\r\nF2: cancelled "
                       "while it was loading\r\nSEL: a form with a selection list cannot be "
                       "printed unattended\r\nBAD: VB Container Type not found")
            .arg(QDir::toNativeSeparators(QFileInfo(runPdf).absolutePath())));
    w->findChild<QPushButton*>(QStringLiteral("cmdPrtAllData"))->click();
    user.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Every scripted dialog must have been used; any failures are printed.
    EXPECT_TRUE(dialogs->consumed()) << dialogs->failures().join(u'\n').toStdString();
    EXPECT_EQ(pdfs(), QStringList{QStringLiteral("run-F1.pdf")});
}

// A form of three sheets whose page style gives no first page number
// (pagenumbers.ods, as the reference spreadsheet saved it) numbers its pages
// on across its sheets in a run, as that spreadsheet prints the book.
TEST_P(TableOfContents, AFormNumbersItsPagesOnAcrossItsSheets)
{
    // Row 6 now points at PAGES.ods. The contents are written again so that TC.xlsx names it.
    firstFormFile = QStringLiteral("PAGES.ods");
    ASSERT_TRUE(QFile::copy(QStringLiteral(WEXO_SHEET_WORKBOOKS "/pagenumbers.ods"),
                            dir.filePath(firstFormFile)));
    writeContents();
    ScopedDialogScript dialogs;
    WexoReport5* w = open();
    ASSERT_TRUE(w);
    // Selecting row 6 and printing the selected data prints only F1's row, from PAGES.ods.
    w->F1Book1()->book().current().setSelection(
        QList<sheet::CellRange>{sheet::CellRange{6, 3, 6, 3}});
    dialogs->expectPrint().printToPdf(QDir(out.path()).filePath(QStringLiteral("run.pdf")));
    dialogs->expectMessage(state.AppTitle,
                           TextMatch::contains(QStringLiteral("Printing is done: 1 form")));
    w->findChild<QPushButton*>(QStringLiteral("cmdPrtSelData"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString text = pdfText(QStringLiteral("run-F1.pdf"));
    QStringList numbers;
    const QRegularExpression number(QStringLiteral("Page \\d+ of \\d+"));
    for (auto it = number.globalMatch(text); it.hasNext();)
        numbers << it.next().captured();
    // Four pages across the three sheets are numbered 1 to 4 of 4, not restarted on each sheet.
    EXPECT_EQ(numbers, (QStringList{"Page 1 of 4", "Page 2 of 4", "Page 3 of 4", "Page 4 of 4"}));
}

TEST(TableOfContentsRun, TheEndSaysHowManyFormsWerePrintedAndWhere)
{
    // A count of 0 drops the printer, 1 uses "form was", and an empty printer name reads as the
    // default printer.
    EXPECT_EQ(WexoReport5::PrintedText(0, QStringLiteral("Office"), false),
              QStringLiteral("Printing is done: no form was printed."));
    EXPECT_EQ(WexoReport5::PrintedText(1, QStringLiteral("Office"), false),
              QStringLiteral("Printing is done: 1 form was printed on the printer \"Office\"."));
    EXPECT_EQ(WexoReport5::PrintedText(12, QString(), false),
              QStringLiteral("Printing is done: 12 forms were printed on the default printer."));
}

TEST_P(TableOfContents, PrintShowsTheLegendAndClosingAsksNothing)
{
    ScopedDialogScript dialogs;
    WexoReport5* w = open();
    ASSERT_TRUE(w);
    const QString pdf = QDir(out.path()).filePath(QStringLiteral("tc.pdf"));
    // cmdPrint prints the contents sheet itself to tc.pdf.
    dialogs->expectPrint().printToPdf(pdf);
    w->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
    // The printout shows the legend text, while the cell afterwards still shows "Legend place".
    EXPECT_TRUE(pdfText(QStringLiteral("tc.pdf"))
                    .contains(QStringLiteral("G = General Ledger Data; S = Supplemental Data")));
    EXPECT_EQ(w->F1Book1()->book().current().shownText(4, 3), QStringLiteral("Legend place"));

    // The contents are changed and marked modified. Closing still returns true, and the scripted
    // dialog expects no box.
    w->F1Book1()->book().current().setText(6, 4, QStringLiteral("Changed"));
    w->F1Book1()->setModified(true);
    EXPECT_TRUE(w->close()); // no "Modified..." question
}

} // namespace
