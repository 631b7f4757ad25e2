/*
 * Tests for the technical review window, built on Google Test and Qt widgets. The first test
 * builds a bare window for each reporting period and checks which options it selects and enables.
 * The fixture tests run once per database engine: each fills the ledger, catalogue and checks,
 * then clicks Start. A run finishes before the click returns, so each test reads the report, log,
 * progress label and button states straight after it.
 */
#include "main/review/WexoTech1.h"

#include "ReviewFixture.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace wexo;
using namespace wexo::review;
using namespace wexo::review::test;

namespace {

// Looks a widget up by object name, and records a non-fatal failure naming it when no such child
// exists.
template <typename T> T* child(QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

struct OptionCase
{
    // Period code stored in AppState::CurrentPeriod before the window is built.
    const char* period;
    const char* actuals;
    const char* checked; // the selected option of each frame, sorted
    // Expected caption of rb_Actual; budgetCaption is the same for rb_Budget.
    const char* actualCaption;
    const char* budgetCaption;
    // Expected enabled state of rb_Supplemental; toDate is the same for rb_ActualToDate.
    bool supplemental;
    bool toDate;
};

TEST(WexoTech1Options, PerPeriod)
{
    // For example, period "I2" selects rb_ProjectedTotals rather than rb_Budget, renames both
    // captions, disables the supplemental option and enables the to-date one, while "A" selects
    // rb_Actual.
    const OptionCase cases[] = {
        {"BS1", "BE", "rb_AllTechChecks rb_Budget rb_all", "Estimated Actuals", "Budget", true,
         false},
        {"BD2", "BA", "rb_AllTechChecks rb_Budget rb_all", "Unaudited Actuals", "Budget", true,
         false},
        {"BD2", "IA", "rb_AllTechChecks rb_Budget rb_all", "Actuals", "Budget", true, false},
        {"A", "BA", "rb_Actual rb_AllTechChecks rb_all", "Unaudited Actuals", "Budget", true,
         false},
        {"I2", "BE", "rb_AllTechChecks rb_ProjectedTotals rb_all",
         "Board Approved Operating Budget", "Original Budget", false, true},
    };
    for (const OptionCase& c : cases) {
        // Each case gets its own state, database and window, and the options are read right after
        // construction, so the constructor must set them from the period alone.
        shell::AppState app;
        app.CurrentPeriod = QString::fromLatin1(c.period);
        app.CurrentActualsColCode = QString::fromLatin1(c.actuals);
        shell::Wexodb db(app);
        WexoUtilities utils;
        WexoTech1 window(app, db, utils);
        QStringList checked;
        for (QRadioButton* option : window.findChildren<QRadioButton*>()) {
            if (option->isChecked())
                checked << option->objectName();
        }
        // Sorting makes the joined list independent of the order in which findChildren returns the
        // frames.
        checked.sort();
        EXPECT_EQ(checked.join(u' '), QString::fromLatin1(c.checked)) << c.period;
        EXPECT_EQ(child<QRadioButton>(window, "rb_Actual")->text(),
                  QString::fromLatin1(c.actualCaption));
        EXPECT_EQ(child<QRadioButton>(window, "rb_Budget")->text(),
                  QString::fromLatin1(c.budgetCaption));
        EXPECT_EQ(child<QRadioButton>(window, "rb_Supplemental")->isEnabled(), c.supplemental);
        EXPECT_EQ(child<QRadioButton>(window, "rb_ActualToDate")->isEnabled(), c.toDate);
        EXPECT_FALSE(child<QPushButton>(window, "cbStop")->isEnabled());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Technical Review"));
    }
}

class WexoTech1Test : public ReviewTest
{
protected:
    void SetUp() override
    {
        ReviewTest::SetUp();
        // A skipped base setup leaves no window to build.
        if (IsSkipped())
            return;
        window = std::make_unique<WexoTech1>(app, *db, *utils);
        // The window's engine must use the fixture's catalogue so the addCatalogue entries below
        // apply to its runs.
        window->engine().setCatalogue(catalogue);
    }

    void TearDown() override
    {
        // The window was given the database and utilities at construction, so it is destroyed
        // before the base teardown runs.
        window.reset();
        ReviewTest::TearDown();
    }

    // A budget data set with checks that pass, fail, are explained and are
    // graded by materiality.
    void addReviewedDataSet()
    {
        // Each row is "account|amount", split on the bar into the two ledger arguments.
        for (const char* row : {"0100000000000001100|10000", "0165000500110001100|2500.5",
                                "0300000000000009791|-1250.25", "1300000000000008011|320"})
            addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
                      QString::fromLatin1(row).section(u'|', 0, 0),
                      QString::fromLatin1(row).section(u'|', 1, 1));
        addCatalogue(QStringLiteral("CHK-PASS"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
        addCatalogue(QStringLiteral("CHK-FUNDS"), 1, 2, QStringLiteral("BD1"),
                     QStringLiteral("BB"));
        addCatalogue(QStringLiteral("CHK-RATIO"), 2, 1, QStringLiteral("BD1"),
                     QStringLiteral("BB"));
        addCatalogue(QStringLiteral("CHK-NOTYET"), 3, 1, QStringLiteral("BD1"),
                     QStringLiteral("BB"));
        addPassingCheck(ReviewPhase::Import, QStringLiteral("CHK-PASS"));
        // CHK-FUNDS fails on "01" and "13"; only "13" gets an explanation below, so the log marks
        // it E while "01" keeps W.
        addFailingCheck(ReviewPhase::Import, QStringLiteral("CHK-FUNDS"), QStringLiteral("W"),
                        {QStringLiteral("01"), QStringLiteral("13")});
        addExplanation(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
                       QStringLiteral("CHK-FUNDS"), QStringLiteral("13"),
                       QStringLiteral("Cafeteria fund closes in June."));
        // CHK-RATIO drives the engine by hand, in the order BeginCheck, CheckException, EndCheck,
        // with a materiality grade, which the log records as M.
        addCheck(ReviewPhase::GL, QStringLiteral("CHK-RATIO"), [](ReviewEngine& e) {
            ReviewState& s = e.state();
            s.CheckTRCID = QStringLiteral("CHK-RATIO");
            s.CheckSeverity = QStringLiteral("WC");
            s.CheckMessage = QStringLiteral("Fund balance differs.");
            // The tab in each heading lines up with the 1800 tab stop set just below.
            s.CheckHeading1 = QStringLiteral("FUND\t      DIFFERENCE");
            s.CheckHeading2 = QStringLiteral("____\t________________");
            e.report().setTabStops({1800});
            e.TRCManager(ReviewEngine::BeginCheck);
            const Currency difference = Currency::parse(u"-1250.25");
            TRCArgs args;
            args.ExpTransUse = e.ImmaterialMaterialCalculation(QStringLiteral("01"), difference);
            args.DetailErrorMsg = QStringLiteral("01\t") + ReviewEngine::FormatAmount(difference);
            args.Parm1 = QStringLiteral("01");
            args.Parm1Description = QStringLiteral("FUND");
            args.ErrorMessage = s.CheckMessage;
            args.Difference = difference.toString();
            e.TRCManager(ReviewEngine::CheckException, args);
            e.TRCManager(ReviewEngine::EndCheck);
        });
    }

    // The whole run happens inside this click.
    void start() { child<QPushButton>(*window, "cbStart")->click(); }

    std::unique_ptr<WexoTech1> window;
};

// Runs every fixture test once per database engine, naming each instance with EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, WexoTech1Test, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

TEST_P(WexoTech1Test, ReviewReportMatchesItsGoldenText)
{
    addReviewedDataSet();
    start();
    QString text = window->engine().report().plainText();
    // The run timestamp is replaced so the text matches the stored golden file on every run.
    text.replace(window->engine().state().RunTimestamp, QStringLiteral("<run time>"));
    ExpectGoldenText(QStringLiteral("review-report.txt"), text);
    // The box holds the same text as the report, but with "\n" line ends where the report has
    // "\r\n".
    EXPECT_EQ(
        child<QTextEdit>(*window, "Text1")->toPlainText().replace(u'\n', QStringLiteral("\r\n")),
        window->engine().report().plainText());
    EXPECT_EQ(logRows(),
              QStringList({"CHK-FUNDS|01|*|*|W|W|2003|BD1|BB", "CHK-FUNDS|13|*|*|W|E|2003|BD1|BB",
                           "CHK-PASS|*|*|*|W|P|2003|BD1|BB", "CHK-RATIO|01|*|*|WC|M|2003|BD1|BB"}));
    EXPECT_EQ(child<QLabel>(*window, "ProgressBarLabel")->text(),
              QStringLiteral("Checks Completed."));
    // The bar is back at zero once the run ends, while the label keeps the outcome.
    EXPECT_EQ(child<QProgressBar>(*window, "ProgressBar1")->value(), 0);
    for (const char* idle : {"cbStart", "cbClose", "cmdExplanations", "cbPrint"})
        EXPECT_TRUE(child<QPushButton>(*window, idle)->isEnabled()) << idle;
    EXPECT_FALSE(child<QPushButton>(*window, "cbStop")->isEnabled());
}

// A report whose lines are wider than a portrait page prints in landscape;
// the window grows so that its box shows those lines whole, as they print.
TEST_P(WexoTech1Test, TheReportBoxShowsItsLinesWhole)
{
    addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
              QStringLiteral("0100000000000001100"), QStringLiteral("1"));
    addCatalogue(QStringLiteral("CHK-WIDE"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCheck(ReviewPhase::Import, QStringLiteral("CHK-WIDE"), [](ReviewEngine& e) {
        ReviewState& s = e.state();
        s.CheckTRCID = QStringLiteral("CHK-WIDE");
        s.CheckSeverity = QStringLiteral("W");
        s.CheckMessage = QStringLiteral("A wide table.");
        e.report().setTabStops({3000, 6000, 9000});
        e.TRCManager(ReviewEngine::BeginCheck);
        TRCArgs args;
        args.DetailErrorMsg = QStringLiteral("01-0000-0-0000-0000-8011\tRevenue\tExpense\t"
                                             "Difference between them");
        args.Parm1 = QStringLiteral("01");
        args.ErrorMessage = s.CheckMessage;
        e.TRCManager(ReviewEngine::CheckException, args);
        e.TRCManager(ReviewEngine::EndCheck);
    });
    // Showing the window gives the box a real viewport width to compare with its wrap width.
    window->show();
    auto* box = child<QTextEdit>(*window, "Text1");
    // Before any run, the box already shows a whole line.
    EXPECT_GE(box->viewport()->width(), box->lineWrapColumnOrWidth());
    start();
    // Three tab stops push the report past nine inches at the box's DPI, so the wrap width must
    // grow to match.
    EXPECT_GT(box->lineWrapColumnOrWidth(), 9 * box->logicalDpiX());
    EXPECT_GE(box->viewport()->width(), box->lineWrapColumnOrWidth());
}

TEST_P(WexoTech1Test, WhileRunningOnlyStopActs)
{
    addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
              QStringLiteral("0100000000000001100"), QStringLiteral("1"));
    addCatalogue(QStringLiteral("CHK-A"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("CHK-B"), 1, 2, QStringLiteral("BD1"), QStringLiteral("BB"));
    QStringList seen;
    addCheck(ReviewPhase::Import, QStringLiteral("CHK-A"), [&](ReviewEngine&) {
        // close() returns false when the window refuses, so a refused close records 1.
        seen << QStringLiteral("close refused: %1").arg(!window->close());
        seen << QStringLiteral("start enabled: %1")
                    .arg(child<QPushButton>(*window, "cbStart")->isEnabled());
        // Stopping inside CHK-A means CHK-B is never called.
        child<QPushButton>(*window, "cbStop")->click();
    });
    addPassingCheck(ReviewPhase::Import, QStringLiteral("CHK-B"));
    start();
    EXPECT_EQ(seen, QStringList({"close refused: 1", "start enabled: 0"}));
    // The fixture's calls list shows that only CHK-A ran.
    EXPECT_EQ(calls, QStringList{"CHK-A"});
    EXPECT_EQ(child<QLabel>(*window, "ProgressBarLabel")->text(),
              QStringLiteral("Checks Incomplete."));
}

TEST_P(WexoTech1Test, PrintsTheReportWithItsTitle)
{
    addReviewedDataSet();
    start();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("review.pdf"));
    (*dialogs)->expectPrint().cancel();
    window->PrintMe(true);
    EXPECT_FALSE(QFile::exists(pdf));
    (*dialogs)->expectPrint().printToPdf(pdf);
    // Calling PrintMe through the meta-object uses its default argument and shows that it is
    // invokable by name.
    QMetaObject::invokeMethod(window.get(), "PrintMe");
    QProcess process;
    // pdftotext writes the PDF's text to standard output ("-"), which is searched for the page
    // label, a check's heading line and the run's outcome.
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CHK-FUNDS - (W) - CHK-FUNDS does not hold.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Checks Completed.")));
}

} // namespace
