#include "db/SampleData.h"
#include "db/tests/TestDatabase.h"
#include "main/reports/ReportKinds.h"
#include "main/reports/WexoCEFB.h"
#include "main/reports/WexoReport4.h"
#include "main/reports/WexoReport5.h"
#include "main/reports/tests/ReportDatabaseTest.h"
#include "main/reports/tests/ReportTestLocks.h"
#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "main/shell/Module1.h"
#include "main/shell/Wexodb.h"
#include "main/template/F1BookHandler.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/io/WorkbookImport.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/sheet/widget/SheetView.h"
#include "platform/ui/ScopedDialogScript.h"
#include "util/WexoUtilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <limits>

using namespace wexo;
using reports::test::NoLocks;
using reports::test::ReportDatabaseTest;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// Where the words of a printout stand, in points: its page count, the width
// of its paper, how far left and right its words reach, where its first
// budget column begins (its heading "Budget" and a year) and how far right
// the labels below that heading, left of it, reach.
struct PrintedWords
{
    int pages = 0;
    double pageWidth = 0;
    double left = std::numeric_limits<double>::max();
    double right = 0;
    double figuresLeft = std::numeric_limits<double>::max();
    double labelsRight = 0;
};

PrintedWords printedWords(const QString& pdf)
{
    QProcess text;
    text.start("pdftotext", {"-bbox", pdf, "-"});
    text.waitForFinished();
    const QString layout = QString::fromUtf8(text.readAllStandardOutput());
    PrintedWords words;
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\""));
    for (auto match = page.globalMatch(layout); match.hasNext(); ++words.pages)
        words.pageWidth = match.next().captured(1).toDouble();
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)<"));
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}-[0-9]{2}$"));
    QList<QRegularExpressionMatch> found;
    for (auto match = word.globalMatch(layout); match.hasNext();)
        found << match.next();
    double headingTop = std::numeric_limits<double>::max();
    for (qsizetype i = 0; i < found.size(); ++i) {
        words.left = std::min(words.left, found[i].captured(1).toDouble());
        words.right = std::max(words.right, found[i].captured(3).toDouble());
        if (headingTop == std::numeric_limits<double>::max() && i + 1 < found.size() &&
            found[i].captured(4) == u"Budget" && year.match(found[i + 1].captured(4)).hasMatch()) {
            words.figuresLeft = found[i].captured(1).toDouble();
            headingTop = found[i].captured(2).toDouble();
        }
    }
    // A label is a line below the heading that begins at the left margin;
    // its words left of the budget column are the label's.
    QMap<double, double> lineStarts;
    for (const QRegularExpressionMatch& w : std::as_const(found)) {
        const double top = w.captured(2).toDouble();
        lineStarts[top] =
            std::min(lineStarts.value(top, w.captured(1).toDouble()), w.captured(1).toDouble());
    }
    for (const QRegularExpressionMatch& w : std::as_const(found)) {
        const double top = w.captured(2).toDouble();
        if (top > headingTop + 1 && lineStarts.value(top) < words.left + 1 &&
            w.captured(1).toDouble() < words.figuresLeft)
            words.labelsRight = std::max(words.labelsRight, w.captured(3).toDouble());
    }
    return words;
}

// The labels of a form's template that a printout could cut short: texts of
// more than one word in columns the form shows and not wrapped within their
// column, which are no directive or placeholder of the template.
QStringList templateLabels(const QString& code)
{
    sheet::Book book;
    const QDir templates(QStringLiteral(WEXO_TEMPLATES_DIR));
    const QString xlsx = templates.filePath(code + QStringLiteral(".xlsx"));
    sheet::WorkbookImport::read(
        book, QFileInfo::exists(xlsx) ? xlsx : templates.filePath(code + QStringLiteral(".ods")));
    QStringList labels;
    for (int index = 1; index <= book.sheetCount(); ++index) {
        const sheet::Sheet& sheet = book.sheet(index);
        for (int row = 1; row <= sheet.lastRow(); ++row)
            for (int col = 1; col <= sheet.lastCol(); ++col) {
                const QString text = sheet.shownText(row, col).trimmed();
                if (!sheet.isColHidden(col) && !sheet.format(row, col).wrapText &&
                    text.contains(u' ') &&
                    !text.contains(QRegularExpression(QStringLiteral("[][{}]"))))
                    labels << text;
            }
    }
    return labels;
}

// The labels a printed page shows cut short: a text of a line (texts stand
// apart by two spaces or more) that holds a label up to its last word and a
// part of that word, but not the whole of it.
QStringList cutLabels(const QString& page, const QStringList& labels)
{
    QStringList cut;
    static const QRegularExpression apart(QStringLiteral("\\s{2,}"));
    for (const QString& line : page.split(u'\n'))
        for (const QString& text : line.trimmed().split(apart, Qt::SkipEmptyParts))
            for (const QString& label : labels)
                if (text != label && label.startsWith(text) &&
                    text.size() > label.lastIndexOf(u' ') + 1)
                    cut << text;
    return cut;
}

// The sample kit's forms of each window kind, filled for the sample agency.
class SampleForms : public ReportDatabaseTest
{
protected:
    void SetUp() override
    {
        if (!openSampleKit(QStringLiteral("12346"),
                           QStringLiteral("Fernhollow Elementary School District"),
                           QStringLiteral("12")))
            return;
        state.CurrentActualsColCode = QStringLiteral("BE");
        utilities = std::make_shared<WexoUtilities>();
        utilities->LinkDB(db);
    }
    void TearDown() override { closeWindow(window); }

    template <typename Window> Window* prepare(Window* w)
    {
        window = w;
        w->setLockService(&locks);
        w->engine().setMainWindow(&mainWindow);
        w->engine().setClock([this] { return std::chrono::milliseconds(ticks++ * 1000); });
        return w;
    }
    const sheet::Sheet& load(reports::ReportKind kind, const char* form)
    {
        reports::ReportWindow* w = prepare(reports::CreateReportWindow(kind, state, *db));
        const QString code = QString::fromLatin1(form);
        w->LoadBook(code, code, 1, QDir(state.CurrentWorkbookPath).filePath(code + ".xlsx"));
        return w->F1Book1()->book().current();
    }
    static QStringList cells(const sheet::Sheet& sheet, int row, std::initializer_list<int> cols)
    {
        QStringList texts;
        for (int col : cols)
            texts << sheet.shownText(row, col);
        return texts;
    }
    // The row of a form on the contents sheet; 0 when it is not listed.
    static int contentsRow(const sheet::Sheet& sheet, const char* form)
    {
        for (int row = 1; row <= sheet.lastRow(); ++row)
            if (sheet.shownText(row, 3) == QLatin1String(form))
                return row;
        return 0;
    }
    // Columns 1 to `last` that the user sees; the form's helper columns stay hidden.
    static QList<int> shownCols(const sheet::Sheet& sheet, int last)
    {
        QList<int> shown;
        for (int col = 1; col <= last; ++col)
            if (!sheet.isColHidden(col))
                shown << col;
        return shown;
    }

    std::shared_ptr<WexoUtilities> utilities;
    NoLocks locks;
    QObject mainWindow;
    qint64 ticks = 0;
    QPointer<reports::ReportWindow> window;
};

INSTANTIATE_TEST_SUITE_P(Engines, SampleForms, ::testing::ValuesIn(db::test::allEngines()),
                         [](const auto& info) { return db::test::engineName(info.param); });

TEST_P(SampleForms, RevenuesByRestriction)
{
    ScopedDialogScript dialogs;
    const sheet::Sheet& sheet = load(reports::ReportKind::Report2, "01REV");
    EXPECT_EQ(cells(sheet, 4, {9, 10}), (QStringList{"6,412,350.00", "0.00"}));
    EXPECT_EQ(cells(sheet, 6, {9, 10}), (QStringList{"0.00", "412,600.00"}));
    EXPECT_EQ(cells(sheet, 12, {9, 10}), (QStringList{"8,932,300.00", "1,067,800.00"}));
    EXPECT_EQ(sheet.format(4, 10).patternStyle, sheet::CellFormat::Solid);
    EXPECT_TRUE(sheet.isRowHidden(11));
    EXPECT_EQ(shownCols(sheet, 13), (QList<int>{2, 9, 10}));
    // The row marking the columns stays out of sight; the title shows above it.
    EXPECT_TRUE(sheet.isRowHidden(2));
    EXPECT_EQ(sheet.shownText(1, 2), QStringLiteral("General Fund Revenues by Restriction"));
}

// A form's printout carries the form's code and name, which printing to a
// file offers as the file's name, where every form's was the program's
// title and each printout replaced the last.
TEST_P(SampleForms, APrintoutIsNamedAfterItsForm)
{
    ScopedDialogScript dialogs;
    reports::ReportWindow* w =
        prepare(reports::CreateReportWindow(reports::ReportKind::Report2, state, *db));
    w->LoadBook(QStringLiteral("Revenues: Restricted/Unrestricted"), QStringLiteral("01REV"), 1,
                QDir(state.CurrentWorkbookPath).filePath(QStringLiteral("01REV.xlsx")));
    dialogs->expectPrint().cancel();
    w->PrintMe(true, false);
    ASSERT_FALSE(dialogs->shown().isEmpty());
    EXPECT_EQ(dialogs->shown().last().text,
              QStringLiteral("01REV - Revenues- Restricted-Unrestricted"));
}

TEST_P(SampleForms, ExpendituresWithDesignationRows)
{
    ScopedDialogScript dialogs;
    const sheet::Sheet& sheet = load(reports::ReportKind::Report3, "01EXP");
    // Each line sums its object in every program, and its label says so: the
    // teachers' line holds the regular and the special programs' salaries.
    EXPECT_EQ(cells(sheet, 4, {2, 9, 10}),
              (QStringList{"Certificated teachers' salaries, all programs (1100)", "5,591,340.00",
                           "5,452,000.00"}));
    for (int row = 4; row <= 9; ++row)
        EXPECT_TRUE(sheet.shownText(row, 2).endsWith(u'(' + sheet.shownText(row, 8) + u')')) << row;
    EXPECT_TRUE(sheet.isRowHidden(10));
    EXPECT_EQ(shownCols(sheet, 12), (QList<int>{2, 9, 10}));
    EXPECT_EQ(cells(sheet, 15, {2, 9, 10}),
              (QStringList{"Board designation for textbooks", "", "80,000.00"}));
    EXPECT_EQ(cells(sheet, 16, {2, 9, 10}),
              (QStringList{"Special education carry-over", "", "96,400.00"}));
    EXPECT_EQ(cells(sheet, 17, {2, 9, 10}),
              (QStringList{"Reserve for economic uncertainties", "310,000.00", ""}));
    EXPECT_EQ(cells(sheet, 19, {2, 9, 10}),
              (QStringList{"Total designations", "310,000.00", "176,400.00"}));
}

TEST_P(SampleForms, ChosenAgencies)
{
    ScopedDialogScript dialogs;
    auto* w = prepare(new reports::WexoReport4(state, *db));
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (w->engine().pauseStatus() != reports::WexoReport4::PauseWaiting)
            return;
        auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(
                QStringList{"12345", "12346"}.contains(list->topLevelItem(i)->text(0)));
        w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    answer.start(0);
    w->LoadBook("SELLEA", "SELLEA", 1, QDir(state.CurrentWorkbookPath).filePath("SELLEA.xlsx"));
    const sheet::Sheet& sheet = w->F1Book1()->book().current();
    EXPECT_EQ(sheet.shownText(4, 3), QStringLiteral("'12345','12346'"));
    EXPECT_EQ(sheet.shownText(5, 3), QStringLiteral("Fernhollow Elementary School District"));
}

// The components of each fund and resource show the designations stored
// for them, and "Other designations" their total; "New Designation" adds one.
TEST_P(SampleForms, FundBalanceComponents)
{
    ScopedDialogScript dialogs;
    auto* w = prepare(new reports::WexoCEFB(state, *db, *utilities, locks, {}));
    ASSERT_TRUE(w->LoadList());
    const sheet::Sheet& sheet = w->F1Book1()->book().current();
    EXPECT_EQ(sheet.shownText(3, 4),
              QStringLiteral("Fund 01 General Fund - Resource 0000 Unrestricted"));
    // The data set is named as the list names it, not by its column code.
    EXPECT_EQ(sheet.shownText(4, 4), QStringLiteral("Estimated Actuals 2002-03"));
    EXPECT_EQ(cells(sheet, 6, {6}), QStringList{"15,000.00"});
    EXPECT_EQ(cells(sheet, 16, {4, 6}),
              (QStringList{"Board designation for textbooks", "80,000.00"}));
    EXPECT_EQ(cells(sheet, 9, {4, 6}), (QStringList{"Other designations", "80,000.00"}));
    EXPECT_EQ(cells(sheet, 18, {4, 6}), (QStringList{"Total other designations", "80,000.00"}));
    // The components add up to the ledger's ending balance.
    EXPECT_EQ(cells(sheet, 10, {6}), QStringList{"2,533,500.00"});
    EXPECT_EQ(cells(sheet, 11, {6}), QStringList{"2,670,500.00"});
    // The template row and the directives' row stay out of sight.
    EXPECT_TRUE(sheet.isRowHidden(1));
    EXPECT_TRUE(sheet.isRowHidden(15));
    auto* insert = w->findChild<QPushButton*>(QStringLiteral("cmdInsertRow"));
    EXPECT_TRUE(insert->isVisibleTo(w));
    EXPECT_EQ(insert->text(), QStringLiteral("&New Designation"));
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("cmdDeleteDesig"))->isVisibleTo(w));

    // The budget's reserve, in the data set it was stored in.
    auto* list = w->findChild<QListWidget*>(QStringLiteral("FundResourceList"));
    int budget = 0;
    while (budget < list->count() &&
           !list->item(budget)->text().startsWith(QStringLiteral("2003/04")))
        ++budget;
    w->ChooseLine(budget);
    EXPECT_EQ(w->F1Book1()->book().current().shownText(4, 4), QStringLiteral("Budget 2003-04"));
    EXPECT_EQ(cells(w->F1Book1()->book().current(), 16, {4, 6}),
              (QStringList{"Reserve for economic uncertainties", "310,000.00"}));
    EXPECT_EQ(cells(w->F1Book1()->book().current(), 10, {6}), QStringList{"4,270,910.00"});
    EXPECT_EQ(cells(w->F1Book1()->book().current(), 11, {6}), QStringList{"4,580,910.00"});

    // A new designation, titled and given an amount, is stored with the rest.
    insert->click();
    sheet::Sheet& current = w->F1Book1()->book().current();
    current.setText(17, 4, QStringLiteral("Board reserve for buses"));
    current.setText(17, 6, QStringLiteral("1250"));
    EXPECT_EQ(cells(current, 9, {6}), QStringList{"311,250.00"});
    EXPECT_TRUE(w->SaveCEFBBook());
    EXPECT_EQ(db->GetUserElement(Equal(QStringLiteral("2003")), Equal(QStringLiteral("BB")),
                                 Equal(QStringLiteral("CEFB:01:0000.1.R.002.HEADING")),
                                 Equal(QStringLiteral("12346")), Equal(QStringLiteral("BS1")),
                                 QStringLiteral("ValueData")),
              QStringLiteral("Board reserve for buses"));
    // After the save the row of other designations still adds them up, and
    // a designation changed and saved again reaches the ledger's 9780.
    EXPECT_EQ(current.formula(9, 6), QStringLiteral("OtherDesigDetailTotal"));
    current.setText(17, 6, QStringLiteral("2000"));
    EXPECT_EQ(cells(current, 9, {6}), QStringList{"312,000.00"});
    EXPECT_TRUE(w->SaveCEFBBook());
    EXPECT_EQ(db->GetUserGL(Equal(QStringLiteral("2003")), Equal(QStringLiteral("BB")),
                            Equal(QStringLiteral("12346")), Equal(QStringLiteral("BS1")),
                            QStringLiteral("0100000000000009780"), {}, {}, {}, {}, {}, {},
                            "ValueData")
                  .toDouble(),
              312000);
}

// The kit's ledger is what the program makes of it, so that the components
// form adds up: its other designations (9780) are the designations stored
// for the form, its ending balances, undesignated amounts and the budget's
// beginning balances those the recalculations of an import give. Run on the
// kit's data sets, they change nothing.
TEST_P(SampleForms, TheKitsBalancesAreThoseTheRecalculationsGive)
{
    const auto ledger = [this] {
        QStringList lines;
        auto rs = db->GetRecordset(database->sql(QStringLiteral(
            "select fiscalyear, ColCode, account, cast(valueDATA * 100 as bigint), importflag "
            "from WEXO.USERGL where leaid = '12346' order by fiscalyear, ColCode, account")));
        for (; rs && rs->IsOpen() && !rs->Eof(); rs->MoveNext()) {
            QStringList line;
            for (int i = 0; i < rs->FieldCount(); ++i)
                line << rs->Value(i).toString().trimmed();
            lines << line.join(u' ');
        }
        return lines;
    };
    const QStringList kit = ledger();
    ASSERT_FALSE(kit.isEmpty());
    for (const char* colCode : {"BE", "BB"})
        ASSERT_EQ(db->PutImportLog(
                      QLatin1String(colCode) == QLatin1String("BB") ? QStringLiteral("2003")
                                                                    : QStringLiteral("2002"),
                      QLatin1String(colCode), QStringLiteral("12346"), QStringLiteral("BS1")),
                  0);
    const QString dataSets = QStringLiteral("12346,2002,BS1,BE;12346,2003,BS1,BB;");
    ASSERT_EQ(utilities->OthDesigCalculation(dataSets), 0);
    ASSERT_EQ(utilities->CEFBCalculation(dataSets), 0);
    EXPECT_EQ(ledger().join(u'\n').toStdString(), kit.join(u'\n').toStdString());
}

// "Print All Forms with Data" prints the forms whose data the agency holds in
// the data sets of the period: a fund form by its fund's ledger lines, a
// supplemental form by its elements with a value, whatever stamps, locks
// and review flags the data set holds besides.
TEST_P(SampleForms, TableOfContentsPrintsTheFormsWithData)
{
    const struct
    {
        const char* lea;
        const char* name;
        QStringList elements; // fiscal year, column code, element, value
        QStringList ledger;   // fiscal year, column code, account, amount
        QStringList printed;
    } agencies[] = {
        {"12346",
         "Fernhollow Elementary School District",
         {},
         {},
         {"contents-01.pdf", "contents-01ENT.pdf", "contents-01EXP.pdf", "contents-01REV.pdf",
          "contents-01SUM.pdf"}},
        {"12345",
         "Brightwater Unified School District",
         {"2003|BB|CA.DATETIME.LAST.SAVED|01/02/2003 10:00:00 AM", "2003|BB|TRC.VALID|TRUE",
          "2002|BE|FORM-CA.LOCKED|dana : 01/02/2003 10:00:00 AM", "2002|BE|CA.LOCKED|dana",
          "2002|BE|SE.ENT.TOTAL.ALLOWANCE|"},
         // A fund form saved with empty cells, and a computed line of nothing.
         {"2003|BB|0100000000000008011|NULL", "2002|BE|010000000000000979Z|0"},
         {}},
        {"12345",
         "Brightwater Unified School District",
         {"2002|BE|CA.ADOPTION.CYCLE|S", "2003|BB|RL.ADA|940", "2002|BE|A.K12.TOTAL.RL|940",
          "2003|BB|CB.CONTACT.1|dana", "2002|BE|ICR.TOTAL|8000", "2003|BB|SE.ENT.BASE.ALLOWANCE|5",
          "2002|BE|DEBT.BONDS|5", "2003|BB|JUV.OTHER|5", "2002|BE|ROP.OTHER|5"},
         {},
         {"contents-A.pdf", "contents-CA.pdf", "contents-CB.pdf", "contents-DEBT.pdf",
          "contents-ICR.pdf", "contents-JUV.pdf", "contents-RL.pdf", "contents-ROP.pdf",
          "contents-SE.pdf"}},
    };
    for (const auto& agency : agencies) {
        SCOPED_TRACE(agency.lea);
        state.CurrentLEA = QLatin1String(agency.lea);
        state.CurrentLEAName = QLatin1String(agency.name);
        for (const QString& element : agency.elements) {
            const QStringList part = element.split(u'|');
            database->execute(database->sql(
                QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                               "elementCODES, valueDATA) values ('%1', %2, 'BS1', '%3', '%4', "
                               "'%5')")
                    .arg(state.CurrentLEA, part[0], part[1], part[2], part[3])));
        }
        for (const QString& line : agency.ledger) {
            const QStringList part = line.split(u'|');
            database->execute(database->sql(
                QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, "
                               "account, fundCODE, resourceCODE, projectyear, goalCODE, "
                               "functionCODE, objectCODE, valueDATA, importflag) values ('%1', "
                               "%2, 'BS1', '%3', '%4', '%5', '%6', '%7', '%8', '%9', '%10', %11, "
                               "'E')")
                    .arg(state.CurrentLEA, part[0], part[1], part[2], part[2].mid(0, 2),
                         part[2].mid(2, 4), part[2].mid(6, 1), part[2].mid(7, 4),
                         part[2].mid(11, 4))
                    .arg(part[2].mid(15, 4), part[3])));
        }
        ScopedDialogScript dialogs;
        QTemporaryDir out;
        auto* w = prepare(new reports::WexoReport5(state, *db));
        w->LoadBook("Table of Contents", "TC", 1,
                    QDir(state.CurrentWorkbookPath).filePath("TC.vts"), false, false, true, true);
        dialogs->expectPrint().printToPdf(out.filePath("contents.pdf"));
        // The run ends saying how many forms it printed.
        dialogs->expectMessage(
            state.AppTitle,
            TextMatch::contains(agency.printed.isEmpty()
                                    ? QStringLiteral("no form was printed")
                                    : QStringLiteral("%1 forms were printed to PDF files in ")
                                          .arg(agency.printed.size())));
        w->findChild<QPushButton*>(QStringLiteral("cmdPrtAllData"))->click();
        EXPECT_EQ(QDir(out.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name), agency.printed);
        // Each form fits one page, its headings and labels whole: no column
        // spills onto a second page, no text runs on past the right margin,
        // no label into the figures beside it.
        for (const QString& file : agency.printed) {
            const PrintedWords words = printedWords(out.filePath(file));
            EXPECT_EQ(words.pages, 1) << file.toStdString();
            EXPECT_LE(words.right, words.pageWidth - words.left) << file.toStdString();
            EXPECT_LE(words.labelsRight, words.figuresLeft) << file.toStdString();
        }
        closeWindow(window);
    }
}

// The interim contents mark each of the four data sets of the period.
TEST_P(SampleForms, InterimContentsMarkEachDataSet)
{
    state.CurrentPeriod = QStringLiteral("I2");
    database->execute(database->sql(QStringLiteral(
        "insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, fundCODE, "
        "resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, valueDATA, importflag) "
        "values ('12346', 2003, 'I2', 'IA', '0100000000000008011', '01', '0000', '0', '0000', "
        "'0000', '8011', 5, 'I')")));
    database->execute(database->sql(
        QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                       "elementCODES, valueDATA) values ('12346', 2003, 'I2', 'IP', 'RL.ADA', "
                       "'940')")));
    ScopedDialogScript dialogs;
    auto* w = prepare(new reports::WexoReport5(state, *db));
    w->LoadBook("Table of Contents", "TCI", 1, QDir(state.CurrentWorkbookPath).filePath("TCI.vts"),
                false, false, true, true);
    const sheet::Sheet& contents = w->F1Book1()->book().current();
    // Columns J to M: IA, IB, IO, IP.
    EXPECT_EQ(cells(contents, contentsRow(contents, "01SUM"), {10, 11, 12, 13}),
              (QStringList{"G", "", "", ""}));
    EXPECT_EQ(cells(contents, contentsRow(contents, "RL"), {10, 11, 12, 13}),
              (QStringList{"", "", "", "S"}));
    EXPECT_EQ(cells(contents, contentsRow(contents, "A"), {10, 11, 12, 13}),
              (QStringList{"", "", "", ""}));
    EXPECT_EQ(cells(contents, contentsRow(contents, "AGYLIST"), {10, 11, 12, 13}),
              (QStringList{"", "", "", ""}));
}

// In the actuals period the fund 01 summaries head each column with its data
// set and read the period's actuals.
TEST_P(SampleForms, FundSummariesInTheActualsPeriod)
{
    state.CurrentPeriod = QStringLiteral("A");
    state.CurrentActualsColCode = QStringLiteral("BA");
    for (const char* line : {"'0100000000000008011', '8011', '0000', '0000'",
                             "'0100000111010001100', '1100', '1000', '1110'"})
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, "
                           "objectCODE, functionCODE, goalCODE, fundCODE, resourceCODE, "
                           "projectyear, valueDATA, importflag) values ('12346', 2002, 'A', "
                           "'BA', %1, '01', '0000', '0', 1000, 'I')")
                .arg(QLatin1String(line))));
    const struct
    {
        reports::ReportKind kind;
        const char* form;
        std::vector<std::pair<int, int>> cells; // row, column
        QStringList shown;
    } forms[] = {
        {reports::ReportKind::Report1,
         "01SUM",
         {{5, 3}, {5, 4}, {6, 4}, {12, 4}},
         {"Budget 2003-04", "Unaudited Actuals 2002-03", "1,000.00", "1,000.00"}},
        {reports::ReportKind::Report2,
         "01REV",
         {{3, 9}, {3, 10}},
         {"Budget 2003-04 Unrestricted", "Budget 2003-04 Restricted"}},
        {reports::ReportKind::Report3,
         "01EXP",
         {{3, 9}, {3, 10}, {4, 10}, {11, 10}},
         {"Budget 2003-04", "Unaudited Actuals 2002-03", "1,000.00", "1,000.00"}},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        ScopedDialogScript dialogs;
        const sheet::Sheet& sheet = load(f.kind, f.form);
        QStringList shown;
        for (const auto& [row, col] : f.cells)
            shown << sheet.shownText(row, col);
        EXPECT_EQ(shown, f.shown);
        EXPECT_EQ(sheet.printSettings().header,
                  QStringLiteral("&CFernhollow Elementary School District (12346) - %1 - "
                                 "Unaudited Actuals")
                      .arg(QLatin1String(f.form)));
        closeWindow(window);
    }
}

// Each column of the fund summary reads the one data set its heading names:
// in the actuals period its budget column is the period's own budget, for
// every row alike, whatever the sample's July 1 budget of the agency holds.
TEST_P(SampleForms, EachSummaryColumnReadsTheDataSetItsHeadingNames)
{
    state.CurrentPeriod = QStringLiteral("A");
    state.CurrentActualsColCode = QStringLiteral("BA");
    const struct
    {
        const char* year;
        const char* period;
        const char* colCode;
        const char* object;
        const char* amount;
    } lines[] = {
        {"2003", "A", "BB", "8011", "500"},
        {"2003", "A", "BB", "1100", "700"},
        {"2002", "A", "BA", "8011", "40"},
        {"2002", "A", "BA", "1100", "60"},
    };
    for (const auto& l : lines) {
        const QString object = QLatin1String(l.object);
        // The teachers' salaries line: goal 1110, function 1000.
        const QString goal = object == u"1100" ? QStringLiteral("1110") : QStringLiteral("0000");
        const QString function =
            object == u"1100" ? QStringLiteral("1000") : QStringLiteral("0000");
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, "
                           "fundCODE, resourceCODE, projectyear, goalCODE, functionCODE, "
                           "objectCODE, valueDATA, importflag) values ('12346', %1, '%2', '%3', "
                           "'0100000%4%5%6', '01', '0000', '0', '%4', '%5', '%6', %7, 'I')")
                .arg(QLatin1String(l.year), QLatin1String(l.period), QLatin1String(l.colCode), goal,
                     function, object, QLatin1String(l.amount))));
    }
    ScopedDialogScript dialogs;
    const sheet::Sheet& sheet = load(reports::ReportKind::Report1, "01SUM");
    EXPECT_EQ(cells(sheet, 5, {3, 4}),
              (QStringList{"Budget 2003-04", "Unaudited Actuals 2002-03"}));
    // Revenue limit, total revenues, certificated salaries, teachers.
    for (const int row : {6, 11, 12, 14})
        EXPECT_EQ(cells(sheet, row, {3, 4}),
                  (row == 6 || row == 11 ? QStringList{"500.00", "40.00"}
                                         : QStringList{"700.00", "60.00"}))
            << row;
}

TEST_P(SampleForms, TableOfContentsPrintsEveryFormBlank)
{
    ScopedDialogScript dialogs;
    QTemporaryDir out;
    auto* w = prepare(new reports::WexoReport5(state, *db));
    w->LoadBook("Table of Contents", "TC", 1, QDir(state.CurrentWorkbookPath).filePath("TC.vts"),
                false, false, true, true);
    // The user leaves a form out by its flag, which the sheet lets them type.
    const sheet::Sheet& contents = w->F1Book1()->book().current();
    const int rop = contentsRow(contents, "ROP");
    ASSERT_GT(rop, 0);
    ASSERT_TRUE(w->F1Book1()->view()->enterText(rop, 2, QStringLiteral("Y")));
    dialogs->expectPrint().printToPdf(out.filePath("blank.pdf"));
    dialogs->expectMessage(state.AppTitle, TextMatch::contains("SELLEA: a form with a selection"));
    w->findChild<QPushButton*>(QStringLiteral("cmdPrtAllBlanks"))->click();
    EXPECT_EQ(QDir(out.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name),
              (QStringList{"blank-01.pdf", "blank-01ENT.pdf", "blank-01EXP.pdf", "blank-01REV.pdf",
                           "blank-01SUM.pdf", "blank-A.pdf", "blank-AGYLIST.pdf", "blank-CA.pdf",
                           "blank-CB.pdf", "blank-CC.pdf", "blank-DEBT.pdf", "blank-ICR.pdf",
                           "blank-JUV.pdf", "blank-RL.pdf", "blank-SE.pdf"}));
    // Blank forms carry their layout and no figures.
    QProcess text;
    text.start("pdftotext", {out.filePath("blank-01REV.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("Revenue limit state aid"));
    EXPECT_FALSE(printed.contains("6,412,350.00"));
}

// A printed form shows what a finance officer reads: no placeholder of the
// template ("{LINE}", "{LEA}"), no instruction or directive cell ("[I,...]")
// and none of the cells the engine keeps for itself (the base rows and
// columns of the lists, the agency code a statement is given), and every
// label whole, where a figure stands beside it too. Every form of the kit is
// printed blank and filled.
TEST_P(SampleForms, NoPrintedFormShowsTheTemplatesOwnParts)
{
    database->execute(database->sql(QStringLiteral(
        "insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, elementCODES, "
        "valueDATA) values ('12346', 2003, 'BS1', 'BB', '01ENT.PREPARER', 'Pat Doe')")));
    QTemporaryDir out;
    for (const char* button : {"cmdPrtSelData", "cmdPrtAllBlanks"}) {
        SCOPED_TRACE(button);
        ScopedDialogScript dialogs;
        auto* w = prepare(new reports::WexoReport5(state, *db));
        w->LoadBook("Table of Contents", "TC", 1,
                    QDir(state.CurrentWorkbookPath).filePath("TC.vts"), false, false, true, true);
        w->F1Book1()->book().current().setSelection(QStringLiteral("B1:B200"));
        dialogs->expectPrint().printToPdf(out.filePath(QLatin1String(button) + ".pdf"));
        if (QLatin1String(button) == QLatin1String("cmdPrtSelData")) {
            dialogs->expectInput(TextMatch::exact(QStringLiteral("Preparer")), TextMatch::any())
                .answer(QStringLiteral("Dana Whitcomb"));
        }
        dialogs->expectMessage(state.AppTitle, TextMatch::contains("SELLEA"));
        w->findChild<QPushButton*>(QLatin1String(button))->click();
        closeWindow(window);
    }
    const QStringList printed = QDir(out.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    ASSERT_GE(printed.size(), 30) << printed.join(u' ').toStdString();
    QMap<QString, QString> texts;
    for (const QString& file : printed) {
        QProcess text;
        text.start("pdftotext", {"-layout", out.filePath(file), "-"});
        ASSERT_TRUE(text.waitForFinished());
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        texts[file] = page;
        static const QRegularExpression templatePart(QStringLiteral("[][{}]"));
        EXPECT_FALSE(page.contains(templatePart)) << file.toStdString() << "\n"
                                                  << page.toStdString();
        // Every label prints whole, the one beside a figure too.
        const QString code = QFileInfo(file).completeBaseName().section(u'-', 1);
        EXPECT_EQ(cutLabels(page, templateLabels(code)).join(u'|').toStdString(), "")
            << file.toStdString();
    }
    for (const char* kind : {"cmdPrtSelData", "cmdPrtAllBlanks"}) {
        SCOPED_TRACE(kind);
        const QString list = texts.value(QLatin1String(kind) + "-AGYLIST.pdf");
        ASSERT_TRUE(list.contains(QStringLiteral("Agencies listed")));
        // The forms' labels print beside the forms on every page that holds
        // them, and not over the agency list, whose heading they are not.
        static const QRegularExpression formHeading(QStringLiteral("Form [0-9]{3}"));
        for (const QString& page : list.split(u'\f')) {
            if (page.contains(QStringLiteral("Agencies listed"))) {
                EXPECT_FALSE(page.contains(QStringLiteral("Description"))) << page.toStdString();
            }
            if (!page.contains(formHeading))
                continue;
            for (const char* label : {"Forms on file", "Code", "Description"})
                EXPECT_TRUE(page.contains(QLatin1String(label))) << label << "\n"
                                                                 << page.toStdString();
        }
        EXPECT_FALSE(list.contains(QStringLiteral("First form column")));
        EXPECT_FALSE(list.contains(QStringLiteral("Block base row")));
        // The entry form's lines show their labels and what the user typed.
        const QStringList lines = texts.value(QLatin1String(kind) + "-01ENT.pdf").split(u'\n');
        for (const QString& line : lines) {
            const QString trimmed = line.simplified();
            if (trimmed.startsWith(QStringLiteral("Preparer"))) {
                EXPECT_TRUE(trimmed == u"Preparer" || trimmed == u"Preparer Pat Doe")
                    << trimmed.toStdString();
            }
            if (trimmed.startsWith(QStringLiteral("Salaries of added staff"))) {
                EXPECT_FALSE(trimmed.contains(QRegularExpression(QStringLiteral("[0-9]"))))
                    << trimmed.toStdString();
            }
        }
        // A sheet button is a control: its caption stays off the paper.
        EXPECT_FALSE(texts.value(QLatin1String(kind) + "-01ENT.pdf")
                         .contains(QStringLiteral("Add a staff line")));
    }
    // The list of forms shows every form's description whole, each word of
    // it uncut (a description may wrap within its column).
    const QString list = texts.value(QStringLiteral("cmdPrtSelData-AGYLIST.pdf"));
    for (const schema::SampleTable& t :
         schema::SampleData::load(true, schema::SampleData::Set::Forms)) {
        if (t.table != u"FORM")
            continue;
        for (const QVariantList& row : t.rows) {
            const QString description =
                row[t.columns.indexOf(QLatin1String("Description"))].toString();
            static const QRegularExpression separators(QStringLiteral("[\\s/]+"));
            for (const QString& word : description.split(separators, Qt::SkipEmptyParts))
                EXPECT_TRUE(list.contains(QRegularExpression(QStringLiteral("(?<!\\w)") +
                                                             QRegularExpression::escape(word) +
                                                             QStringLiteral("(?!\\w)"))))
                    << description.toStdString() << ": " << word.toStdString() << "\n"
                    << list.toStdString();
        }
    }
}

TEST_P(SampleForms, BothTablesOfContentsListEverySampleForm)
{
    QStringList forms;
    for (const schema::SampleTable& t :
         schema::SampleData::load(true, schema::SampleData::Set::Forms)) {
        if (t.table == u"FORM")
            for (const QVariantList& row : t.rows)
                forms << row[t.columns.indexOf(QLatin1String("Form"))].toString();
    }
    ASSERT_FALSE(forms.isEmpty());
    for (const char* file : {"TC.vts", "TCI.vts"}) {
        ScopedDialogScript dialogs;
        auto* w = prepare(new reports::WexoReport5(state, *db));
        w->LoadBook("Table of Contents", "TC", 1, QDir(state.CurrentWorkbookPath).filePath(file),
                    false, false, true, true);
        const sheet::Sheet& contents = w->F1Book1()->book().current();
        for (const QString& form : forms) {
            const int row = contentsRow(contents, form.toLatin1().constData());
            EXPECT_GT(row, 0) << file << " " << form.toStdString();
            EXPECT_TRUE(contents.isEditable(row, 2)) << file << " " << form.toStdString();
        }
        closeWindow(window);
    }
}

// The supplemental forms the review reads, offered in the budget and the
// actuals periods, keep what the user types in both data sets of the period.
TEST_P(SampleForms, SupplementalFormsKeepWhatTheReviewReads)
{
    const struct
    {
        const char* period;
        const char* actualsColCode;
        const char* actualsYearColumn; // fiscal year and column of the actuals
        QStringList offered;
    } periods[] = {
        {"BS1", "BE", "2002 BE", {"A", "CA", "CB", "CC", "DEBT", "JUV", "RL", "ROP", "SE"}},
        {"A", "BA", "2002 BA", {"A", "CA", "DEBT", "ICR", "JUV", "RL", "ROP", "SE"}}};
    for (const auto& p : periods) {
        SCOPED_TRACE(p.period);
        state.CurrentPeriod = QLatin1String(p.period);
        state.CurrentActualsColCode = QLatin1String(p.actualsColCode);
        QStringList offered;
        auto rows = db->GetRecordset(QStringLiteral("select Form from ") + state.DBOwner +
                                     QStringLiteral("FORM where FormType = 'S' and ") +
                                     (QLatin1String(p.period) == QLatin1String("A")
                                          ? QStringLiteral("ReqActuals <> ''")
                                          : QStringLiteral("ReqBudget <> ''")) +
                                     QStringLiteral(" order by Form"));
        ASSERT_TRUE(rows && rows->IsOpen());
        if (rows->RecordCount() > 0)
            rows->MoveFirst();
        for (; !rows->Eof(); rows->MoveNext())
            offered << rows->Value(0).toString().trimmed();
        EXPECT_EQ(offered, p.offered);

        // Each form: what is typed into its entry cells (the budget, then the
        // actuals) and the element the review reads.
        const struct
        {
            const char* form;
            int columns;
            const char* typed;
            const char* element;
            const char* stored; // null: any text (a save stamp)
        } entries[] = {
            {"CA", 2, "S", "CA.ADOPTION.CYCLE", "S"},
            {"SE", 2, "1200", "SE.ENT.TOTAL.ALLOWANCE", "1,200.00"},
            {"DEBT", 2, "0", "DEBT.DATETIME.LAST.SAVED", nullptr},
            {"ROP", 2, "0", "ROP.DATETIME.LAST.SAVED", nullptr},
            {"JUV", 2, "0", "JUV.DATETIME.LAST.SAVED", nullptr},
        };
        for (const auto& e : entries) {
            SCOPED_TRACE(e.form);
            ScopedDialogScript dialogs;
            reports::ReportWindow* w =
                prepare(reports::CreateReportWindow(reports::ReportKind::Report1, state, *db));
            const QString code = QLatin1String(e.form);
            w->LoadBook(code, code, 1, QDir(state.CurrentWorkbookPath).filePath(code + ".xlsx"));
            for (int col = 3; col < 3 + e.columns; ++col)
                ASSERT_TRUE(w->F1Book1()->view()->enterText(6, col, QLatin1String(e.typed)));
            w->findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
            EXPECT_FALSE(w->F1Book1()->isModified());
            for (const QString& yearColumn :
                 {QStringLiteral("2003 BB"), QString::fromLatin1(p.actualsYearColumn)}) {
                const QString value = db->GetUserElement(
                    yearColumn.section(u' ', 0, 0), yearColumn.section(u' ', 1, 1),
                    QLatin1String(e.element), QString(), QString(), "ValueData");
                if (e.stored)
                    EXPECT_EQ(value, QLatin1String(e.stored)) << yearColumn.toStdString();
                else
                    EXPECT_FALSE(value.isEmpty()) << yearColumn.toStdString();
            }
            closeWindow(window);
        }
    }
}

} // namespace
