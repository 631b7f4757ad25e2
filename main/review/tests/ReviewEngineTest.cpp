/*
 * Tests ReviewEngine in two ways: plain tests of its static helpers (column context, amount
 * formatting, severity labels, fund lists), and parameterized tests that run once per database
 * engine and drive whole runs through Start(). The ReviewTest fixture supplies the engine, the app
 * state, registered checks (`calls` records which ran), and helpers that seed catalogue, ledger,
 * log and explanation rows. Each run is judged by its Outcome, the TRCLOG rows, the stored
 * validity of the data set, the report text and its formatting, the progress captions and the
 * dialogs it expects. Tests that change app state call makeEngine() before setting options or
 * adding data.
 */
#include "ReviewFixture.h"
#include "platform/db/Recordset.h"

#include <QTextBlock>
#include <QTextFragment>
#include <new>

using namespace wexo;
using namespace wexo::review;
using namespace wexo::review::test;
using ui::TextMatch;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The data-set fields after SetColumnContext, as one text.
QString ContextText(const ReviewState& s)
{
    // Joins the seven fields in a fixed order, so the expected strings below read positionally.
    // For example "BB|2003|WEXO.USERGL|2002|WEXO.USERGL|BE|" is TRCColCode BB, TRC year 2003, TRC
    // table USERGL, prior year 2002 in USERGL, prior column BE, and an empty prior period.
    return QStringList{s.TRCColCode, s.TRCFiscalYear, s.TRCTable, s.PYFiscalYear,
                       s.PYTable,    s.PYColCode,     s.PYPeriod}
        .join(u'|');
}

// One row of the column table: the current period, the actuals column code, the column option
// chosen, and the seven context fields expected after SetColumnContext.
struct ContextCase
{
    const char* period;
    const char* actuals;
    ColumnOption column;
    const char* expected;
};

TEST(SetColumnContext, PeriodByColumnTable)
{
    // Budget columns give BB for 2003 and compare against the actuals column code of 2002. Actual
    // columns use the actuals code for 2002 and compare with BA of 2001 in STATEGL, period A.
    // Interim periods I1 to I3 fill only the first three fields, with InterimFY 2004. Combinations
    // outside the table, such as BD2 with IA actuals or period X9, leave all seven fields empty.
    const ContextCase cases[] = {
        {"BS1", "BE", ColumnOption::Budget, "BB|2003|WEXO.USERGL|2002|WEXO.USERGL|BE|"},
        {"BD1", "BE", ColumnOption::Actual, "BE|2002|WEXO.USERGL|2001|WEXO.STATEGL|BA|A"},
        {"BD2", "BE", ColumnOption::Budget, "BB|2003|WEXO.USERGL|2002|WEXO.USERGL|BE|"},
        {"BD2", "BE", ColumnOption::Actual, "BE|2002|WEXO.USERGL|2001|WEXO.STATEGL|BA|A"},
        {"BD2", "BA", ColumnOption::Budget, "BB|2003|WEXO.USERGL|2002|WEXO.USERGL|BA|"},
        {"BD2", "BA", ColumnOption::Actual, "BA|2002|WEXO.USERGL|2001|WEXO.STATEGL|BA|A"},
        {"BD2", "IA", ColumnOption::Budget, "||||||"},
        {"A", "BA", ColumnOption::Budget, "BB|2003|WEXO.USERGL|2002|WEXO.USERGL|BA|"},
        {"A", "BA", ColumnOption::ActualToDate, "BA|2002|WEXO.USERGL|2001|WEXO.STATEGL|BA|A"},
        {"I1", "BE", ColumnOption::Budget, "IO|2004|WEXO.USERGL||||"},
        {"I2", "BE", ColumnOption::Actual, "IB|2004|WEXO.USERGL||||"},
        {"I3", "BE", ColumnOption::ActualToDate, "IA|2004|WEXO.USERGL||||"},
        {"I2", "BE", ColumnOption::ProjectedTotals, "IP|2004|WEXO.USERGL||||"},
        {"X9", "BE", ColumnOption::Budget, "||||||"},
    };
    // Each case builds a fresh AppState, Wexodb and engine, so no case sees another's context. The
    // "WEXO." owner prefix is what shows in the expected table names.
    for (const ContextCase& c : cases) {
        shell::AppState app;
        app.DBOwner = QStringLiteral("WEXO.");
        app.InterimFY = QStringLiteral("2004");
        app.CurrentPeriod = QString::fromLatin1(c.period);
        app.CurrentActualsColCode = QString::fromLatin1(c.actuals);
        shell::Wexodb db(app);
        WexoUtilities utils;
        ReviewEngine engine(app, db, utils);
        // Fields of an earlier run never survive into the next.
        engine.state().PYPeriod = QStringLiteral("stale");
        engine.state().TRCColCode = QStringLiteral("stale");
        // The column option must be set before SetColumnContext, which reads it to pick the row of
        // the table.
        engine.options().column = c.column;
        engine.SetColumnContext();
        EXPECT_EQ(ContextText(engine.state()), QString::fromLatin1(c.expected))
            << c.period << " " << c.actuals << " " << int(c.column);
    }
}

TEST(FormatAmount, RightAlignedInSixteenCharacters)
{
    // The amounts are always 16 characters wide, right-aligned, grouped by thousands and shown
    // with two decimals. 1234567.005 rounds to .01; -0.004 keeps its sign as "-0.00"; a missing
    // value prints "(NO VALUE)". A text longer than 16 characters is cut to its first 16, so
    // 123456789012345.67 shows as "123,456,789,012,".
    const struct
    {
        std::optional<Currency> value;
        const char* text;
    } cases[] = {
        {Currency::parse(u"-1234.5"), "       -1,234.50"},
        {Currency(), "            0.00"},
        {std::nullopt, "      (NO VALUE)"},
        {Currency::parse(u"1234567.005"), "    1,234,567.01"},
        {Currency::parse(u"123456789012345.67"), "123,456,789,012,"},
        {Currency::parse(u"-0.004"), "           -0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReviewEngine::FormatAmount(c.value), QString::fromLatin1(c.text));
}

// The known codes WC and F get parentheses. Lowercase "w" is not recognized and yields an empty
// label.
TEST(CheckWording, SeverityLabelsAndFundLists)
{
    EXPECT_EQ(ReviewEngine::SeverityLabel(QStringLiteral("WC")), QStringLiteral("(WC)"));
    EXPECT_EQ(ReviewEngine::SeverityLabel(QStringLiteral("F")), QStringLiteral("(F)"));
    EXPECT_EQ(ReviewEngine::SeverityLabel(QStringLiteral("w")), QString());
    // Fund 01 expands to the general-fund group 01, 03 and 06, written directly into the list with
    // no bound values.
    const ReviewEngine::FundList general = ReviewEngine::GetFundString(QStringLiteral("01"));
    EXPECT_EQ(general.text, QStringLiteral("('01','03','06')"));
    EXPECT_TRUE(general.values.isEmpty());
    // Any other fund code is bound to the list's one marker, never written
    // into the statement.
    const ReviewEngine::FundList other = ReviewEngine::GetFundString(QStringLiteral("0'9"));
    // The quote inside "0'9" travels only as the bound value, so the statement text stays "(?)".
    EXPECT_EQ(other.text, QStringLiteral("(?)"));
    EXPECT_EQ(other.values, QVariantList{QStringLiteral("0'9")});
    // A fiscal year's text is the year, a slash and the last two digits of the next year.
    EXPECT_EQ(ReviewEngine::FiscalYearText(QStringLiteral("2003")), QStringLiteral("2003/04"));
}

// The report with its format runs: bold in [b]...[/b], underline in
// [u]...[/u], centred paragraphs starting with "^", 16-point text in {...}.
QString MarkedUp(const QTextDocument& document)
{
    // Flattens a QTextDocument so that format runs can be compared as text. The markers nest with
    // underline innermost, then bold, then the 16-point braces, so a bold, underlined, large
    // fragment reads {[b][u]text[/u][/b]}, as the legend test expects.
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The test is a bitmask test, so any alignment that includes horizontal centring marks the
        // block with "^".
        if (block.blockFormat().alignment() & Qt::AlignHCenter)
            out += u'^';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QString text = fragment.text();
            if (format.fontUnderline())
                text = QStringLiteral("[u]") + text + QStringLiteral("[/u]");
            if (format.fontWeight() >= QFont::Bold)
                text = QStringLiteral("[b]") + text + QStringLiteral("[/b]");
            if (format.fontPointSize() == 16)
                text = u'{' + text + u'}';
            out += text;
        }
        // Every block ends with a newline, including the last. That is why the interrupt test
        // expects the marked text to end in "[/b]\n".
        out += u'\n';
    }
    return out;
}

class ReviewEngineTest : public ReviewTest
{
protected:
    // When the base set-up has skipped the test, the progress connection is not made, since the
    // test body will not run.
    void SetUp() override
    {
        ReviewTest::SetUp();
        if (IsSkipped())
            return;
        connectProgress();
    }

    void connectProgress()
    {
        // Each progressChanged signal is recorded as "percent caption". For example "0 Checks
        // Aborted." means percent 0 with the caption "Checks Aborted.".
        QObject::connect(engine.get(), &ReviewEngine::progressChanged,
                         [this](int percent, const QString& caption) {
                             progress << QStringLiteral("%1 %2").arg(percent).arg(caption);
                         });
    }

    // A data set of the budget column of BD1 with one ledger row.
    void addBudgetData()
    {
        // As the Materiality test reads it, the account's first two digits are the fund and its
        // last four the object, so this row is 100 in fund 01 against object 1100.
        addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
                  QStringLiteral("0100000000000001100"), QStringLiteral("100"));
    }

    // The plain text keeps the report's CRLF line ends, and the expectations below match them
    // literally.
    QString reportText() const { return engine->report().plainText(); }

    QStringList progress;
};

// Every TEST_P of this fixture runs once for each database engine in allEngines(), and EngineName
// names each instance.
INSTANTIATE_TEST_SUITE_P(Engines, ReviewEngineTest, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

// Without ledger rows for 2003/BD1/BB the run aborts before anything is deleted. No check is
// called, the existing log row survives unchanged, and no validity is ever written, so it reads as
// an empty string.
TEST_P(ReviewEngineTest, NoDataAbortsWithoutTouchingResults)
{
    addCatalogue(QStringLiteral("IMP-A"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addPassingCheck(ReviewPhase::Import, QStringLiteral("IMP-A"));
    addLogRow(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
              QStringLiteral("IMP-A"), QStringLiteral("*"), QStringLiteral("W"),
              QStringLiteral("W"));
    EXPECT_EQ(engine->Start(), ReviewEngine::Outcome::Aborted);
    EXPECT_EQ(reportText(), QStringLiteral("Checks Aborted\r\n\r\nNo Data was found for\r\n"
                                           "Fiscal Year: 2003/04\r\n"
                                           "Lea: Brightwater Unified School District\r\n"
                                           "Period: July 1 Budget (Dual Adoption)\r\n"
                                           "Type of Data: Budget"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(logRows(), QStringList{"IMP-A|*|*|*|W|W|2003|BD1|BB"});
    EXPECT_EQ(progress.last(), QStringLiteral("0 Checks Aborted."));
    EXPECT_EQ(validity(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB")),
              QString());
}

// Interim periods need no ledger data. The engine is rebuilt after CurrentPeriod changes, and its
// column option is set only afterwards so that it applies to the engine that runs.
TEST_P(ReviewEngineTest, InterimRunsWithoutData)
{
    app.CurrentPeriod = QStringLiteral("I2");
    makeEngine();
    engine->options().column = ColumnOption::ProjectedTotals;
    addCatalogue(QStringLiteral("IMP-A"), 1, 1, QStringLiteral("I2"), QStringLiteral("IP"));
    addCatalogue(QStringLiteral("SUP-A"), 3, 1, QStringLiteral("I2"), QStringLiteral("IP"));
    addPassingCheck(ReviewPhase::Import, QStringLiteral("IMP-A"));
    addPassingCheck(ReviewPhase::Supp, QStringLiteral("SUP-A"));
    EXPECT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    EXPECT_EQ(calls, QStringList({"IMP-A", "SUP-A"}));
    EXPECT_EQ(logRows(), QStringList({"IMP-A|*|*|*|W|P|2003|I2|IP", "SUP-A|*|*|*|W|P|2003|I2|IP"}));
    // The interim note, and no supplemental title in interim periods.
    EXPECT_TRUE(reportText().contains(QStringLiteral("NOTE: \tAlthough there is no Official")));
    EXPECT_TRUE(reportText().contains(QStringLiteral("EXPORT CHECKS")));
    EXPECT_FALSE(reportText().contains(QStringLiteral("SUPPLEMENTAL CHECKS")));
    EXPECT_EQ(validity(QStringLiteral("2003"), QStringLiteral("I2"), QStringLiteral("IP")),
              QStringLiteral("TRUE"));
}

// An import-only run deletes the import rows of the current column alone. IMP-A's BB row goes;
// IMP-A's BE row and both GL-A rows stay. IMP-A has no registered check, so nothing replaces its
// deleted row.
TEST_P(ReviewEngineTest, DeletesOnlyResultsOfTheChosenPhase)
{
    addBudgetData();
    addCatalogue(QStringLiteral("IMP-A"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("GL-A"), 2, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    for (const char* colCode : {"BB", "BE"}) {
        for (const char* TRCID : {"IMP-A", "GL-A"})
            addLogRow(QStringLiteral("2003"), QStringLiteral("BD1"), QString::fromLatin1(colCode),
                      QString::fromLatin1(TRCID), QStringLiteral("01"), QStringLiteral("W"),
                      QStringLiteral("W"));
    }
    engine->options().phase = PhaseOption::Import;
    EXPECT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    EXPECT_EQ(logRows(), QStringList({"GL-A|01|*|*|W|W|2003|BD1|BB", "GL-A|01|*|*|W|W|2003|BD1|BE",
                                      "IMP-A|01|*|*|W|W|2003|BD1|BE"}));
}

// IMP-A presses Stop itself, mid-check. Its pass is not logged, IMP-B and GL-A never run, and only
// the untouched BE row remains in the log.
TEST_P(ReviewEngineTest, StopDuringImportEntersLaterPhasesWithoutChecks)
{
    addBudgetData();
    addCatalogue(QStringLiteral("IMP-A"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("IMP-B"), 1, 2, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("GL-A"), 2, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addExplanation(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
                   QStringLiteral("IMP-A"), QStringLiteral("*"), QStringLiteral("kept"));
    addLogRow(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BE"),
              QStringLiteral("IMP-A"), QStringLiteral("*"), QStringLiteral("W"),
              QStringLiteral("P"));
    addCheck(ReviewPhase::Import, QStringLiteral("IMP-A"), [](ReviewEngine& e) {
        e.state().CheckTRCID = QStringLiteral("IMP-A");
        e.state().CheckSeverity = QStringLiteral("W");
        e.TRCManager(ReviewEngine::BeginCheck);
        // The user presses Stop while the check runs: nothing more is logged.
        e.cbStop_Click();
        e.state().CheckStatus = QStringLiteral("P");
        e.TRCManager(ReviewEngine::CheckPassed);
        e.TRCManager(ReviewEngine::EndCheck);
    });
    addPassingCheck(ReviewPhase::Import, QStringLiteral("IMP-B"));
    addPassingCheck(ReviewPhase::GL, QStringLiteral("GL-A"));

    EXPECT_EQ(engine->Start(), ReviewEngine::Outcome::Interrupted);
    EXPECT_EQ(calls, QStringList{"IMP-A"});
    EXPECT_EQ(progress.last(), QStringLiteral("0 Checks Incomplete."));
    // The marked text shows that the interruption line is bold and is the report's last block.
    const QString marked = MarkedUp(engine->report().document());
    EXPECT_TRUE(marked.endsWith(QStringLiteral("\n[b]Checks Interrupted by User.[/b]\n")))
        << marked.toStdString();
    EXPECT_FALSE(reportText().contains(QStringLiteral("GENERAL LEDGER CHECKS")));
    EXPECT_EQ(logRows(), QStringList{"IMP-A|*|*|*|W|P|2003|BD1|BE"});
    // Counted when the import loop ended; no explanation deleted.
    EXPECT_EQ(validity(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB")),
              QStringLiteral("FALSE"));
    EXPECT_EQ(explanationRows(), QStringList{"12345|2003|BB|IMP-A|*"});
}

// The catalogue rows are added out of sequence (IMP-B before IMP-A), yet the checks run in
// sequence order. Each check records the CheckSequence it sees when called.
TEST_P(ReviewEngineTest, DispatcherWalksEachPhaseFromTheTop)
{
    addBudgetData();
    addCatalogue(QStringLiteral("IMP-B"), 1, 2, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("IMP-A"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("GL-A"), 2, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("SUP-A"), 3, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("EXP-A"), 4, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    // Rows of another year, type, period or column are not read.
    addCatalogue(QStringLiteral("IMP-C"), 1, 3, QStringLiteral("BD1"), QStringLiteral("BB"),
                 QStringLiteral("D"), 2004);
    addCatalogue(QStringLiteral("IMP-C"), 1, 3, QStringLiteral("BD1"), QStringLiteral("BB"),
                 QStringLiteral("C"));
    addCatalogue(QStringLiteral("IMP-C"), 1, 3, QStringLiteral("BD1"), QStringLiteral("BE"));
    // The three IMP-C rows differ from the run by year 2004, by type C, or by column BE, so none
    // is read and IMP-C's check is never called.
    QStringList sequences;
    for (const char* TRCID : {"IMP-A", "IMP-B", "IMP-C", "GL-A", "SUP-A", "EXP-A"}) {
        const QString id = QString::fromLatin1(TRCID);
        addCheck(id.startsWith(u'I')   ? ReviewPhase::Import
                 : id.startsWith(u'G') ? ReviewPhase::GL
                 : id.startsWith(u'S') ? ReviewPhase::Supp
                                       : ReviewPhase::Export,
                 id, [&sequences, id](ReviewEngine& e) {
                     sequences << id + QLatin1Char('=') + QString::number(e.state().CheckSequence);
                 });
    }
    EXPECT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    EXPECT_EQ(sequences, QStringList({"IMP-A=1", "IMP-B=2", "GL-A=2", "SUP-A=2", "EXP-A=2"}));
    // Five checks ran, one per matching catalogue row, and each phase title appears exactly once
    // in the report.
    EXPECT_EQ(engine->state().CheckCount, 5);
    const QString text = reportText();
    for (const char* title :
         {"IMPORT CHECKS", "GENERAL LEDGER CHECKS", "SUPPLEMENTAL CHECKS", "EXPORT CHECKS"})
        EXPECT_EQ(text.count(QString::fromLatin1(title)), 1) << title;
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nChecks Completed.")));
    EXPECT_EQ(progress.last(), QStringLiteral("0 Checks Completed."));
}

TEST_P(ReviewEngineTest, ImportOnlyRunUpdatesValidityOnlyWhenItDidNotRunToTheEnd)
{
    addBudgetData();
    engine->options().phase = PhaseOption::Import;
    // No catalogue rows: the loop never runs and the validity is counted.
    engine->Start();
    EXPECT_EQ(validity(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB")),
              QStringLiteral("TRUE"));
    // Every row ran: the import loop ends at the catalogue's end, uncounted,
    // so the verdict stays what the run stored at its start: not valid.
    addCatalogue(QStringLiteral("IMP-A"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addFailingCheck(ReviewPhase::Import, QStringLiteral("IMP-A"), QStringLiteral("W"),
                    {QStringLiteral("01")});
    engine->Start();
    EXPECT_EQ(calls, QStringList{"IMP-A"});
    EXPECT_EQ(validity(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB")),
              QStringLiteral("FALSE"));
}

// With DebugMode on, every step writes "Starting <step> at " into the report. The second run,
// limited to the GL phase, traces its phase as "GL checks".
TEST_P(ReviewEngineTest, DebugModeTracesEachStep)
{
    app.DebugMode = true;
    addBudgetData();
    addCatalogue(QStringLiteral("IMP-A"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addPassingCheck(ReviewPhase::Import, QStringLiteral("IMP-A"));
    engine->Start();
    const QString text = reportText();
    // The legend clears what was traced before it.
    for (const char* step : {"DeleteTRCLog", "GetCheckRS", "IMPORT Checks", "check IMP-A",
                             "EXPORT Checks", "DeleteExplanations", "CommitTrans"})
        EXPECT_TRUE(text.contains(QStringLiteral("Starting %1 at ").arg(QLatin1String(step))))
            << step;
    engine->options().phase = PhaseOption::GeneralLedger;
    engine->Start();
    EXPECT_TRUE(reportText().contains(QStringLiteral("Starting GL checks at ")));
}

// Catalogue TRCIDs are compared exactly: neither "imp-a" nor "IMP-A " reaches the check registered
// as IMP-A. Both rows stay without results, so the data set is stored as not valid.
TEST_P(ReviewEngineTest, TRCIDMatchesExactlyAndUnbuiltChecksStayOpen)
{
    addBudgetData();
    addCatalogue(QStringLiteral("imp-a"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("IMP-A "), 1, 2, QStringLiteral("BD1"), QStringLiteral("BB"));
    addPassingCheck(ReviewPhase::Import, QStringLiteral("IMP-A"));
    EXPECT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_EQ(validity(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB")),
              QStringLiteral("FALSE"));
}

// One severity case: the catalogue and check name, the check's severity, the status it sets before
// reporting each exception, whether an explanation exists, and the status expected in the log.
struct StatusCase
{
    const char* name;
    const char* severity;
    const char* status; // set by the check before each exception
    bool explained;
    const char* logged;
};

TEST_P(ReviewEngineTest, ResultStatusBySeverityAndExplanation)
{
    const StatusCase cases[] = {
        {"F", "F", "", true, "F"},      {"W", "W", "", false, "W"},
        {"WE", "W", "", true, "E"},     {"WCI", "WC", "I", false, "I"},
        {"WCM", "WC", "M", false, "M"}, {"WCE", "WC", "M", true, "E"},
        {"O", "O", "", false, "P"},     {"OE", "O", "", true, "P"},
    };
    addBudgetData();
    int sequence = 0;
    QStringList expected;
    for (const StatusCase& c : cases) {
        const QString id = QStringLiteral("CHK-") + QString::fromLatin1(c.name);
        // Each case gets its own sequence in phase 1, so all eight run in a single import pass.
        addCatalogue(id, 1, ++sequence, QStringLiteral("BD1"), QStringLiteral("BB"));
        addFailingCheck(ReviewPhase::Import, id, QString::fromLatin1(c.severity),
                        {QStringLiteral("01")}, QString::fromLatin1(c.status));
        if (c.explained)
            addExplanation(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"), id,
                           QStringLiteral("01"), QStringLiteral("Known: ") + id);
        expected << id + QStringLiteral("|01|*|*|") + QString::fromLatin1(c.severity) + u'|' +
                        QString::fromLatin1(c.logged) + QStringLiteral("|2003|BD1|BB");
    }
    // A stored key that reads like a pattern explains nothing else.
    addExplanation(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
                   QStringLiteral("CHK-W"), QStringLiteral("0_"), QStringLiteral("Pattern"));
    engine->Start();
    // The order of log rows is not part of the contract, so both lists are sorted before they are
    // compared.
    QStringList logged = logRows();
    logged.sort();
    expected.sort();
    EXPECT_EQ(logged, expected);
    const QString text = reportText();
    EXPECT_TRUE(
        text.contains(QStringLiteral("CHK-WE - (W) - CHK-WE does not hold.\tEXCEPTION\r\n"
                                     "\r\nFUND\r\nFund 01\r\nExplanation:Known: CHK-WE\r\n")))
        << text.toStdString();
    // Fatal results are never explained.
    EXPECT_FALSE(text.contains(QStringLiteral("Known: CHK-F")));
}

// Fund 01 is reported twice. Its first occurrence takes the explanation and status E; the repeat
// adds no explanation and ends its line with a tab. Fund 03, unexplained, logs W.
TEST_P(ReviewEngineTest, SameKeyTwiceKeepsTheStatusAndEndsWithATab)
{
    addBudgetData();
    addCatalogue(QStringLiteral("CHK-W"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addFailingCheck(ReviewPhase::Import, QStringLiteral("CHK-W"), QStringLiteral("W"),
                    {QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("03")});
    addExplanation(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
                   QStringLiteral("CHK-W"), QStringLiteral("01"), QStringLiteral("Because."));
    engine->Start();
    EXPECT_EQ(logRows(),
              QStringList({"CHK-W|01|*|*|W|E|2003|BD1|BB", "CHK-W|03|*|*|W|W|2003|BD1|BB"}));
    EXPECT_TRUE(reportText().contains(
        QStringLiteral("Fund 01\r\nExplanation:Because.\r\n\r\nFund 01\t\r\nFund 03\r\n\r\n")))
        << reportText().toStdString();
}

TEST_P(ReviewEngineTest, ExplanationWithQuotesReportedAsTyped)
{
    addBudgetData();
    addCatalogue(QStringLiteral("CHK-W"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addFailingCheck(ReviewPhase::Import, QStringLiteral("CHK-W"), QStringLiteral("W"),
                    {QStringLiteral("01")});
    // The stored form of an explanation saved by the explanations window.
    addExplanation(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
                   QStringLiteral("CHK-W"), QStringLiteral("01"),
                   QStringLiteral("It\\x27s the \\x22board\\x22."));
    // The stored escapes \x27 and \x22 come out in the report as a plain apostrophe and plain
    // double quotes.
    engine->Start();
    EXPECT_TRUE(reportText().contains(QStringLiteral("Explanation:It's the \"board\".\r\n")))
        << reportText().toStdString();
}

// The PASSED line appears in the report only while exceptionsOnly is off, but the passing result
// is logged either way. The message is bold and the word PASSED is bold and underlined.
TEST_P(ReviewEngineTest, PassedLinesFollowTheDisplayOption)
{
    addBudgetData();
    addCatalogue(QStringLiteral("CHK-P"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addPassingCheck(ReviewPhase::Import, QStringLiteral("CHK-P"));
    const QString passed = QStringLiteral("CHK-P - (W) - CHK-P must hold.\tPASSED\r\n\r\n");
    engine->Start();
    EXPECT_TRUE(reportText().contains(passed));
    EXPECT_TRUE(MarkedUp(engine->report().document())
                    .contains(QStringLiteral(
                        "[b]CHK-P - (W) - CHK-P must hold.\t[/b][b][u]PASSED[/u][/b]")));
    engine->options().exceptionsOnly = true;
    engine->Start();
    EXPECT_FALSE(reportText().contains(passed));
    EXPECT_EQ(logRows(), QStringList{"CHK-P|*|*|*|W|P|2003|BD1|BB"});
}

// CHK-X throws after reporting an exception. The dispatcher shows the error in a dialog titled
// "TRC_" plus the TRCID, keeps the exception line already written, and still runs CHK-Y. Progress
// then reaches 50 and 100 percent over the two checks.
TEST_P(ReviewEngineTest, FailedCheckIsFinishedByTheDispatcher)
{
    addBudgetData();
    addCatalogue(QStringLiteral("CHK-X"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("CHK-Y"), 1, 2, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCheck(ReviewPhase::Import, QStringLiteral("CHK-X"), [](ReviewEngine& e) {
        ReviewState& s = e.state();
        s.CheckTRCID = QStringLiteral("CHK-X");
        s.CheckSeverity = QStringLiteral("W");
        s.CheckMessage = QStringLiteral("X is wrong.");
        s.CheckHeading1.clear();
        e.TRCManager(ReviewEngine::BeginCheck);
        TRCArgs args;
        args.DetailErrorMsg = QStringLiteral("line of X");
        args.Parm1 = QStringLiteral("01");
        e.TRCManager(ReviewEngine::CheckException, args);
        throw RuntimeError(13, QStringLiteral("Type mismatch"), QStringLiteral("test"));
    });
    addPassingCheck(ReviewPhase::Import, QStringLiteral("CHK-Y"));
    (*dialogs)->expectMessage(QStringLiteral("TRC_CHK-X"),
                              TextMatch::contains(QStringLiteral("Type mismatch")));
    engine->Start();
    EXPECT_EQ(calls, QStringList({"CHK-X", "CHK-Y"}));
    EXPECT_TRUE(reportText().contains(
        QStringLiteral("CHK-X - (W) - X is wrong.\tEXCEPTION\r\n\r\nline of X\r\n\r\nCHK-Y")))
        << reportText().toStdString();
    EXPECT_TRUE(progress.contains(QStringLiteral("50 50% Completed")));
    EXPECT_TRUE(progress.contains(QStringLiteral("100 100% Completed")));
}

// The measure is the expenditures of the fund's group: fund 01 includes 03, giving 100 + 9900 =
// 10000, while object 8100 is left out. So 49.99 is 0.4999 per cent, immaterial; 50 is 0.5,
// material. 49.996 gives 0.49996, which rounds to 0.5 and is material. A negative total is
// measured by its size. Fund 09 gives 2777.75 / 55555 = 5 per cent. Fund 10 has no expenditures,
// so it reads "0" and is material.
TEST_P(ReviewEngineTest, Materiality)
{
    addBudgetData(); // 100.00 in fund 01, object 1100
    addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
              QStringLiteral("0300000000000002100"), QStringLiteral("9900"));
    addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
              QStringLiteral("0900000000000001000"), QStringLiteral("55555"));
    addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
              QStringLiteral("0100000000000008100"), QStringLiteral("77777"));
    engine->Start();
    const struct
    {
        const char* fund;
        const char* total;
        const char* result;
        const char* status;
    } cases[] = {
        {"01", "49.99", "0.4999", "I"},  {"01", "50", "0.5", "M"},    {"01", "49.996", "0.5", "M"},
        {"01", "-49.99", "0.4999", "I"}, {"09", "2777.75", "5", "M"}, {"10", "1", "0", "M"},
    };
    for (const auto& c : cases) {
        // The status is made stale first, so each case proves the calculation itself sets
        // CheckStatus.
        engine->state().CheckStatus = QStringLiteral("stale");
        EXPECT_EQ(engine->ImmaterialMaterialCalculation(
                      QString::fromLatin1(c.fund), Currency::parse(QString::fromLatin1(c.total))),
                  QString::fromLatin1(c.result))
            << c.fund << " " << c.total;
        EXPECT_EQ(engine->state().CheckStatus, QString::fromLatin1(c.status)) << c.total;
    }
    // Expenditures that sum to zero are no measure either.
    addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
              QStringLiteral("1100000000000001000"), QStringLiteral("0.1"));
    addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
              QStringLiteral("1100000000000002000"), QStringLiteral("0.2"));
    addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
              QStringLiteral("1100000000000003000"), QStringLiteral("-0.3"));
    engine->state().CheckStatus = QStringLiteral("I");
    EXPECT_EQ(engine->ImmaterialMaterialCalculation(QStringLiteral("11"), Currency::parse(u"1")),
              QStringLiteral("0"));
    EXPECT_EQ(engine->state().CheckStatus, QStringLiteral("M"));
}

// With no matching revenue rows the sum is the text "0". Of the four rows of 100.25 just two
// count, since 200.5 = 2 × 100.25.
TEST_P(ReviewEngineTest, RevenueLimitSources)
{
    addBudgetData();
    engine->Start();
    EXPECT_EQ(engine->GetRevenueLimitSources(), QStringLiteral("0"));
    for (const char* account : {"0100000000000008011", "0600000000000008050", "0100000000000008090",
                                "0900000000000008011"})
        addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
                  QString::fromLatin1(account), QStringLiteral("100.25"));
    EXPECT_EQ(Currency::parse(engine->GetRevenueLimitSources()), Currency::parse(u"200.5"));
}

TEST_P(ReviewEngineTest, ObjectDifferenceBeyondTenIsLogged)
{
    addBudgetData();
    addCatalogue(QStringLiteral("PY-OBJ"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    QStringList details;
    addCheck(ReviewPhase::Import, QStringLiteral("PY-OBJ"), [&details](ReviewEngine& e) {
        ReviewState& s = e.state();
        s.CheckTRCID = QStringLiteral("PY-OBJ");
        s.CheckSeverity = QStringLiteral("W");
        s.CheckMessage = QStringLiteral("Objects differ.");
        e.TRCManager(ReviewEngine::BeginCheck);
        const struct
        {
            const char* object;
            const char* first;
            const char* second;
        } rows[] = {{"9110", "110", "100"},
                    {"9120", "100", "110"},
                    {"9130", "110.01", "100"},
                    {"9140", "100", "110.01"}};
        for (const auto& row : rows)
            details << e.ReportObjectDifference(Currency::parse(QString::fromLatin1(row.first)),
                                                Currency::parse(QString::fromLatin1(row.second)),
                                                QString::fromLatin1(row.object));
        e.TRCManager(ReviewEngine::EndCheck);
    });
    engine->Start();
    EXPECT_EQ(details,
              QStringList({"", "", "9130\t          110.01\t          100.00\t           10.01",
                           "9140\t          100.00\t          110.01\t          -10.01"}));
    EXPECT_EQ(logRows(),
              QStringList({"PY-OBJ|9130|*|*|W|W|2003|BD1|BB", "PY-OBJ|9140|*|*|W|W|2003|BD1|BB"}));
    EXPECT_EQ(database
                  ->value(database->sql(
                      QStringLiteral("select Difference from WEXO.TRCLOG where Parm1 = '9140'")))
                  .toDouble(),
              -10.01);
}

TEST_P(ReviewEngineTest, OpenChecksDecideValidity)
{
    addBudgetData();
    // The empty run sets the data-set context that CountOpenChecks and validity then use.
    engine->Start();
    addCatalogue(QStringLiteral("CHK-1"), 2, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("CHK-2"), 2, 2, QStringLiteral("BD1"), QStringLiteral("BB"));
    const auto log = [this](const char* TRCID, const char* parm1, const char* current) {
        addLogRow(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"),
                  QString::fromLatin1(TRCID), QString::fromLatin1(parm1), QStringLiteral("W"),
                  QString::fromLatin1(current));
    };
    // Only CHK-1 has a result, with status I; CHK-2 has none, so the count reports open checks and
    // stores FALSE.
    log("CHK-1", "01", "I");
    // A catalogue row without any result is open.
    EXPECT_FALSE(engine->CountOpenChecks());
    EXPECT_EQ(validity(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB")),
              QStringLiteral("FALSE"));
    log("CHK-2", "01", "E");
    log("CHK-2", "03", "P");
    EXPECT_TRUE(engine->CountOpenChecks());
    EXPECT_EQ(validity(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB")),
              QStringLiteral("TRUE"));
    log("CHK-2", "06", "M");
    EXPECT_FALSE(engine->CountOpenChecks());
}

// A run rewrites its log outside any transaction, so a run that dies half-way
// (the moment the check below looks) must find its data set already marked
// not valid; and a run in which a check failed with an error ends not valid,
// however few checks it left open.
TEST_P(ReviewEngineTest, TheVerdictIsValidOnlyAfterARunThatCompletedEveryCheck)
{
    addBudgetData();
    addCatalogue(QStringLiteral("CHK-1"), 2, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    // Pass completes a clean run. Observe reads the stored verdict from inside the running check.
    // FailAfterPassing throws after the pass has been logged.
    enum class Mode { Pass, Observe, FailAfterPassing };
    Mode mode = Mode::Pass;
    QString seen;
    const auto verdict = [this] {
        return validity(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"));
    };
    addCheck(ReviewPhase::GL, QStringLiteral("CHK-1"), [&](ReviewEngine& e) {
        if (mode == Mode::Observe)
            seen = verdict();
        ReviewState& s = e.state();
        s.CheckTRCID = QStringLiteral("CHK-1");
        s.CheckSeverity = QStringLiteral("W");
        e.TRCManager(ReviewEngine::BeginCheck);
        s.CheckStatus = QStringLiteral("P");
        e.TRCManager(ReviewEngine::CheckPassed);
        if (mode == Mode::FailAfterPassing)
            throw RuntimeError(13, QStringLiteral("Type mismatch"), QStringLiteral("test"));
        e.TRCManager(ReviewEngine::EndCheck);
    });
    engine->options().phase = PhaseOption::GeneralLedger;
    engine->Start();
    EXPECT_EQ(verdict(), QStringLiteral("TRUE"));

    mode = Mode::Observe;
    engine->Start();
    // While the run is under way the data set reads FALSE; once the run completes it reads TRUE
    // again.
    EXPECT_EQ(seen, QStringLiteral("FALSE"));
    EXPECT_EQ(verdict(), QStringLiteral("TRUE"));

    mode = Mode::FailAfterPassing;
    (*dialogs)->expectMessage(QStringLiteral("TRC_CHK-1"),
                              TextMatch::contains(QStringLiteral("Type mismatch")));
    engine->Start();
    // The pass stays in the log, yet the error in the run leaves the verdict FALSE.
    EXPECT_EQ(results(QStringLiteral("CHK-1")), QStringList{"*|*|*|W|P"});
    EXPECT_EQ(verdict(), QStringLiteral("FALSE"));
}

// A run that runs out of memory goes no further, says so, and leaves its
// data set not valid although the phase before stored it valid; the
// program goes on.
TEST_P(ReviewEngineTest, ARunWhoseMemoryRanOutStopsSaysSoAndLeavesTheDataSetNotValid)
{
    addBudgetData();
    addCatalogue(QStringLiteral("CHK-1"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("CHK-2"), 2, 2, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("CHK-3"), 2, 3, QStringLiteral("BD1"), QStringLiteral("BB"));
    addPassingCheck(ReviewPhase::Import, QStringLiteral("CHK-1"));
    addCheck(ReviewPhase::GL, QStringLiteral("CHK-2"), [](ReviewEngine& e) {
        ReviewState& s = e.state();
        s.CheckTRCID = QStringLiteral("CHK-2");
        s.CheckSeverity = QStringLiteral("W");
        s.CheckMessage = QStringLiteral("Two is wrong.");
        e.TRCManager(ReviewEngine::BeginCheck);
        TRCArgs args;
        args.DetailErrorMsg = QStringLiteral("line of two");
        e.TRCManager(ReviewEngine::CheckException, args);
        throw std::bad_alloc();
    });
    addPassingCheck(ReviewPhase::GL, QStringLiteral("CHK-3"));
    (*dialogs)->expectMessage(
        QStringLiteral("Technical Review"),
        TextMatch::contains(QStringLiteral("The review could not go on: the memory of the "
                                           "computer ran out.")));
    // std::bad_alloc in CHK-2 stops the run. CHK-3 is never called, the report ends with the
    // incomplete notice instead of the user-interrupt line, and the dialog appears under
    // "Technical Review".
    EXPECT_EQ(engine->Start(), ReviewEngine::Outcome::Interrupted);
    EXPECT_EQ(calls, QStringList({"CHK-1", "CHK-2"}));
    EXPECT_TRUE(reportText().endsWith(
        QStringLiteral("Checks Incomplete: The review could not go on: the memory of the "
                       "computer ran out. Its data set stays not valid until a review of it "
                       "completes.")))
        << reportText().toStdString();
    EXPECT_FALSE(reportText().contains(QStringLiteral("Interrupted by User")));
    EXPECT_EQ(validity(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB")),
              QStringLiteral("FALSE"));
    EXPECT_TRUE(progress.contains(QStringLiteral("0 Checks Incomplete.")));
}

// DeleteExplanations removes an explanation only when its result now passes, its original severity
// is not O, and it belongs to the chosen phase and the current data set and LEA.
TEST_P(ReviewEngineTest, DeleteExplanationsOfPassingResultsOfTheDataSetOnly)
{
    addBudgetData();
    addCatalogue(QStringLiteral("CHK-1"), 1, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    addCatalogue(QStringLiteral("CHK-2"), 2, 1, QStringLiteral("BD1"), QStringLiteral("BB"));
    engine->Start();
    const auto result = [this](const char* lea, const char* colCode, const char* TRCID,
                               const char* parm1, const char* original, const char* current) {
        addLogRow(QStringLiteral("2003"), QStringLiteral("BD1"), QString::fromLatin1(colCode),
                  QString::fromLatin1(TRCID), QString::fromLatin1(parm1),
                  QString::fromLatin1(original), QString::fromLatin1(current),
                  QString::fromLatin1(lea));
        addExplanation(QStringLiteral("2003"), QStringLiteral("BD1"), QString::fromLatin1(colCode),
                       QString::fromLatin1(TRCID), QString::fromLatin1(parm1),
                       QStringLiteral("why"), QString::fromLatin1(lea));
    };
    // The row's own comment tells whether its explanation is deleted or kept.
    result("12345", "BB", "CHK-1", "01", "W", "P"); // deleted
    result("12345", "BB", "CHK-1", "03", "O", "P"); // informational: kept
    result("12345", "BB", "CHK-1", "06", "W", "E"); // still explained: kept
    result("12345", "BE", "CHK-1", "01", "W", "P"); // another data set: kept
    result("12346", "BB", "CHK-1", "01", "W", "P"); // another LEA: kept
    result("12345", "BB", "CHK-2", "01", "W", "P"); // phase 2
    engine->options().phase = PhaseOption::Import;
    engine->DeleteExplanations();
    EXPECT_EQ(explanationRows(), QStringList({"12345|2003|BB|CHK-1|03", "12345|2003|BB|CHK-1|06",
                                              "12345|2003|BB|CHK-2|01", "12345|2003|BE|CHK-1|01",
                                              "12346|2003|BB|CHK-1|01"}));
    // The GL phase then removes CHK-2's passed explanation, leaving four of the original six.
    engine->options().phase = PhaseOption::GeneralLedger;
    engine->DeleteExplanations();
    EXPECT_EQ(explanationRows().size(), 4);
    EXPECT_FALSE(explanationRows().contains(QStringLiteral("12345|2003|BB|CHK-2|01")));
}

// The run timestamp is swapped for "<time>" so that the legend compares exactly. The county name
// is cut to 40 characters, ending in "for". The import title is the first 16-point text, bold and
// underlined.
TEST_P(ReviewEngineTest, LegendWithItsFormatRuns)
{
    addBudgetData();
    app.CurrentCountyName = QStringLiteral("A county whose name runs well beyond forty characters");
    engine->Start();
    QString marked = MarkedUp(engine->report().document());
    marked.replace(engine->state().RunTimestamp, QStringLiteral("<time>"));
    const QString expected = QStringLiteral(
        "^[b]<time>\t12 12345[/b]\n"
        "^[b]July 1 Budget (Dual Adoption)[/b]\n"
        "^[b]2003/04 Budget[/b]\n"
        "^[b]Technical Review Checks[/b]\n"
        "[b]Brightwater Unified School District\tA county whose name runs well beyond for[/b]\n"
        "\n"
        "\tFollowing is a chart of the various types  of technical review checks and related "
        "requirements:\n"
        "\n"
        "\t\tF    -\t[u]F[/u]atal (must be corrected; cannot be explained)\n"
        "\t\tW/WC -\t[u]W[/u]arning/[u]W[/u]arning with [u]C[/u]alculation (should be corrected, "
        "if \n"
        "\t\t\t\tappropriate; if not, an explanation must be provided)\n"
        "\t\tO    -\tInf[u]o[/u]rmational (should be corrected, if appropriate; if not, \n"
        "\t\t\t\texplanations are optional, but encouraged)\n"
        "\n"
        "{[b][u]IMPORT CHECKS[/u][/b]}\n");
    EXPECT_TRUE(marked.startsWith(expected)) << marked.toStdString();
}

// Every row of the sample catalogue names a check built for its phase, so
// that a sample data set can pass its official check.
TEST_P(ReviewEngineTest, SampleCatalogueRunsABuiltCheckOnEveryRow)
{
    // Reads the sample catalogue shipped with the test database, independent of the fixture's own
    // catalogue rows.
    const schema::TestDatabase sample(GetParam());
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(sample.sql(QStringLiteral("select distinct TRCID, PHASE from WEXO.TRC")),
                        sample.connection()));
    int checked = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString TRCID = rs.Value(0).toString();
        const QString phaseNumber = rs.Value(1).toString().trimmed();
        ReviewPhase phase{};
        // Phase numbers 1 to 4 map to IMPORT, GL, SUPP and EXPORT. Any other number yields an
        // empty name, so PhaseOf fails and the test stops at that row.
        ASSERT_TRUE(CheckCatalogue::PhaseOf(
            QStringList{"IMPORT", "GL", "SUPP", "EXPORT"}.value(phaseNumber.toInt() - 1), phase))
            << TRCID.toStdString() << " phase " << phaseNumber.toStdString();
        EXPECT_NE(CheckCatalogue::standard().find(phase, TRCID), nullptr) << TRCID.toStdString();
        ++checked;
    }
    // At least one row must be read, so an empty sample catalogue cannot pass unnoticed.
    EXPECT_GT(checked, 0);
}

} // namespace
