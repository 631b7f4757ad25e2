// One data set reviewed on every engine gives one report: the same lines in
// the same order, byte for byte.
#include "ReviewFixture.h"

#include <QRegularExpression>

namespace wexo::review::test {

namespace {

// A district's data set whose resource codes are none of them valid and
// whose object 8101 is not, its rows stored in no order of theirs.
class CodeReview
{
public:
    // Empties VALIDATION, STATEGL and TRC so that only the codes and checks inserted here take
    // part. The app state must be filled before m_db is built from it, and the connection set
    // before LinkDB hands m_db to m_utils.
    explicit CodeReview(Engine engine) : m_database(engine)
    {
        for (const char* table : {"VALIDATION", "STATEGL", "TRC"})
            m_database.execute(
                m_database.sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        m_app.DBOwner = m_database.owner();
        m_app.blnFiscalYearExists = true;
        m_app.CurrentLEA = QStringLiteral("12345");
        m_app.CurrentCounty = QStringLiteral("12");
        m_app.CurrentCountyName = QStringLiteral("Marrow");
        m_app.CurrentPeriod = QStringLiteral("BD1");
        m_app.CurrentActualsColCode = QStringLiteral("BE");
        m_app.InterimFY = QStringLiteral("2003");
        m_db = std::make_shared<shell::Wexodb>(m_app);
        m_db->setDBConnection(m_database.connection());
        m_utils.LinkDB(m_db);

        // Funds 01, 03 and 06, goal and function 0000, and objects 1100 and 4300 are valid. No
        // resource code is valid, so resources 0001 and 0002 are both flagged, along with object
        // 8101.
        const char* const valid[][2] = {{"FU", "01"},   {"FU", "03"},   {"FU", "06"},
                                        {"GO", "0000"}, {"FN", "0000"}, {"OB", "1100"},
                                        {"OB", "4300"}};
        for (const auto& code : valid)
            m_database.execute(m_database.sql(
                QStringLiteral("insert into WEXO.VALIDATION (leatype, validationtype, element1, "
                               "element2, name, codegroup, beginuse, enduse) values ('D', '%1', "
                               "'%2', '0000', '', '', null, null)")
                    .arg(QLatin1String(code[0]), QLatin1String(code[1]))));
        // Five rows, inserted out of account order, so the report's order has to come from the
        // engine rather than from insertion. All five have invalid resources; two have object
        // 8101.
        const char* const rows[][4] = {{"06", "0002", "8101", "6.25"},
                                       {"01", "0001", "8101", "102.01"},
                                       {"01", "0002", "4300", "-7.50"},
                                       {"03", "0001", "1100", "40.00"},
                                       {"01", "0001", "4300", "12.00"}};
        for (const auto& row : rows) {
            const QString account =
                Account(QLatin1String(row[0]), QLatin1String(row[1]), QStringLiteral("0000"),
                        QStringLiteral("0000"), QLatin1String(row[2]));
            // All rows go into fiscal year 2003, period BD1, column BB, with project year 0 and
            // importflag 'Y'.
            m_database.execute(m_database.sql(
                QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, "
                               "account, fundCODE, resourceCODE, projectyear, goalCODE, "
                               "functionCODE, objectCODE, valueDATA, importflag) values "
                               "('12345', 2003, 'BD1', 'BB', '%1', '%2', '%3', '0', '0000', "
                               "'0000', '%4', %5, 'Y')")
                    .arg(account, QLatin1String(row[0]), QLatin1String(row[1]),
                         QLatin1String(row[2]), QLatin1String(row[3]))));
        }
        // Sequences 1 and 2 in phase 1 put the resource check's lines before the object check's.
        int sequence = 0;
        for (const char* TRCID : {"CHECKRESOURCE", "CHECKOBJECT"})
            m_database.execute(m_database.sql(
                QStringLiteral("insert into WEXO.TRC (TRCID, LEATYPE, PERIOD, COLCODE, PHASE, "
                               "SEQUENCE, fiscalyear) values ('%1', 'D', 'BD1', 'BB', '1', %2, "
                               "2003)")
                    .arg(QLatin1String(TRCID))
                    .arg(++sequence)));
    }

    // The report of a run of the import phase, without its first line (the
    // time of the run).
    QString report()
    {
        // A new engine per call, limited to the import phase where both checks are catalogued.
        ReviewEngine engine(m_app, *m_db, m_utils);
        engine.options().phase = PhaseOption::Import;
        EXPECT_EQ(engine.Start(), ReviewEngine::Outcome::Completed);
        const QString text = engine.report().plainText();
        // Drops the time line but keeps the CRLF that ended it.
        return text.mid(text.indexOf(QStringLiteral("\r\n")));
    }

private:
    schema::TestDatabase m_database;
    shell::AppState m_app;
    std::shared_ptr<shell::Wexodb> m_db;
    WexoUtilities m_utils;
};

// The detail lines of the report, in order.
QStringList DetailLines(const QString& report)
{
    // Matches the start of a formatted account such as "01-0001-0-"; headers and totals do not
    // match and are dropped.
    static const QRegularExpression account(QStringLiteral("^\\d\\d-\\d{4}-\\d-"));
    QStringList lines;
    for (const QString& line : report.split(QStringLiteral("\r\n")))
        if (account.match(line).hasMatch())
            lines << line;
    return lines;
}

} // namespace

// Resource lines are grouped by code (0001, then 0002), each group in account order. The two
// object lines follow. Amounts are right-aligned in 16 characters, for example 11 blanks before
// "12.00".
TEST(ReportAcrossEnginesTest, CodeChecksListEachCodeByAccount)
{
    ui::ScopedDialogScript dialogs;
    // A code's accounts in account order, codes in their order; a line of
    // the same code as the line before ends with a tab.
    const QStringList expected{
        "01-0001-0-0000-0000-4300\t0001  \t           12.00",
        "01-0001-0-0000-0000-8101\t0001  \t          102.01\t",
        "03-0001-0-0000-0000-1100\t0001  \t           40.00\t",
        "01-0002-0-0000-0000-4300\t0002  \t           -7.50",
        "06-0002-0-0000-0000-8101\t0002  \t            6.25\t",
        "01-0001-0-0000-0000-8101\t8101  \t          102.01",
        "06-0002-0-0000-0000-8101\t8101  \t            6.25",
    };
    // An engine with no test data source is skipped instead of failing the test.
    for (const Engine engine : db::test::allEngines()) {
        if (!schema::TestDatabase::available(engine))
            continue;
        SCOPED_TRACE(db::test::engineName(engine));
        CodeReview review(engine);
        EXPECT_EQ(DetailLines(review.report()), expected);
    }
}

TEST(ReportAcrossEnginesTest, SameDataSetGivesTheSameReportOnEveryEngine)
{
    // Only PostgreSQL can be absent here; the skip message names the environment variable that
    // supplies it.
    if (!schema::TestDatabase::available(Engine::PostgreSQL))
        GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
    ui::ScopedDialogScript dialogs;
    // Both reports have their time line removed, so the run times cannot differ.
    const QString sqlite = CodeReview(Engine::SQLite).report();
    const QString postgres = CodeReview(Engine::PostgreSQL).report();
    // Guards against two empty reports comparing equal.
    ASSERT_FALSE(DetailLines(sqlite).isEmpty());
    // Compares the UTF-8 bytes, so differences in blanks, tabs or line ends also fail the test.
    EXPECT_EQ(sqlite.toUtf8(), postgres.toUtf8());
}

} // namespace wexo::review::test
