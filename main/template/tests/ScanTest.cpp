#include "EngineFixture.h"
#include "platform/db/CreateDbCommand.h"
#include "platform/db/GuardRoles.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QObject>
#include <QRegularExpression>

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::DatabaseFixture;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

class Scan : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped())
            return;
        addElement(QStringLiteral("A"), QStringLiteral("own"));
        addElement(QStringLiteral("B"), QStringLiteral("row"));
        addElement(QStringLiteral("C"), QStringLiteral("column"));
        addElement(QStringLiteral("D"), QStringLiteral("split"));
    }

    // A read the guard refuses shows one box, the database's, naming the
    // fix (the statement and its cell add nothing to it); the form's cell
    // shows the fix, not the directive that could not run, and the scan
    // goes on to the next directive.
    void expectOneBoxNamingTheFix(const QString& fix)
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage(TextMatch::exact(QStringLiteral("Database Error in GetRecordsetA")),
                               TextMatch::contains(fix));
        put(4, 3, QStringLiteral("[R,,SELECT,\"select count(*) as n from {DBOwner}LEA\",n]"));
        put(5, 3, QStringLiteral("[R,,USEL,A,2003,BB]"));
        ASSERT_TRUE(engine->ScanSheet(1, 1));
        EXPECT_TRUE(shown(4, 3).contains(fix)) << shown(4, 3).toStdString();
        EXPECT_EQ(shown(5, 3), QStringLiteral("own"));
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, Scan, ::testing::ValuesIn(db::test::allEngines()),
                         wexo::tmpl::test::engineTestName);

// Which form of directive a cell gets: its own beats its row's, which beats
// its column's; the split forms come last, a before b before c.
TEST_P(Scan, Precedence)
{
    struct Case
    {
        const char* name;
        const char* rowHeading; // cell (3, 1)
        const char* colHeading; // cell (1, 3)
        const char* cell;       // cell (3, 3)
        int row, col;           // where to look
        const char* expected;
    };
    const Case cases[] = {
        {"own beats row", "[R,5,USEL,B,2003,BB]", "", "[R,,USEL,A,2003,BB]", 3, 3, "own"},
        {"row value at its column", "[R,4,USEL,B,2003,BB]", "", "", 3, 4, "row"},
        {"row beats column", "[R,4,USEL,B,2003,BB]", "[R,2,USEL,C,2003,BB]", "x", 3, 3, "x"},
        {"column value at its row", "", "[R,4,USEL,C,2003,BB]", "", 4, 3, "column"},
        {"4a", "[R,,USEL,", "", "D,2003,BB]", 3, 3, "split"},
        {"4a refused when the cell opens too", "[R,,USEL,", "", "[D,2003,BB]", 3, 3, "[D,2003,BB]"},
        {"4b", "", "2003,BB]", "[R,,USEL,D,", 3, 3, "split"},
        {"4b refused when the cell closes", "", "2003,BB]", "[R,,USEL,D,]x", 3, 3, "[R,,USEL,D,]x"},
        {"4c whatever the cell holds", "[R,,USEL,D,", "2003,BB]", "anything", 3, 3, "split"},
        {"a column directive stops 4a below row 2", "[R,,USEL,D,2003,", "[R,2,USEL,C,2003,BB]",
         "BB]", 3, 3, "BB]"},
        {"a column directive stops 4b below row 2", "", "[R,2,USEL,C,2003,BB]", "[R,,USEL,", 3, 3,
         "[R,,USEL,"},
        {"lower-case mode left alone", "", "", "[r,,USEL,A,2003,BB]", 3, 3, "[r,,USEL,A,2003,BB]"},
        {"write-only mode left alone", "", "", "[W,,USEL,A,2003,BB]", 3, 3, "[W,,USEL,A,2003,BB]"},
        {"position elsewhere", "", "", "[R,6.2,USEL,A,2003,BB]", 6, 2, "own"},
        {"directive left in place", "", "", "[R,6.2,USEL,A,2003,BB]", 3, 3,
         "[R,6.2,USEL,A,2003,BB]"},
    };
    for (const Case& c : cases) {
        sheet::Book fresh;
        engine->setF1Book(&fresh);
        sheet::Sheet& s = fresh.current();
        s.setText(3, 1, QString::fromUtf8(c.rowHeading));
        s.setText(1, 3, QString::fromUtf8(c.colHeading));
        s.setText(3, 3, QString::fromUtf8(c.cell));
        s.setText(6, 6, QStringLiteral("end"));
        ASSERT_TRUE(engine->ScanSheet(1, 1));
        EXPECT_EQ(s.shownText(c.row, c.col), QString::fromUtf8(c.expected)) << c.name;
    }
}

// A figure is a directive, or part of one, only through its format's
// literal text; formulas count by what they show.
TEST_P(Scan, FiguresTakePartThroughWhatTheyShow)
{
    struct Case
    {
        const char* name;
        const char* rowHeading; // cell (3, 1)
        const char* colHeading; // cell (1, 3)
        const char* cell;       // cell (3, 3)
        const char* format;     // of cells (1, 3) and (3, 3)
        const char* expected;   // cell (3, 3) after the scan
    };
    const Case cases[] = {
        {"4a figure with a closing format", "[R,,USEL,D,2003,", "", "1", "\"BB]\"", "split"},
        {"4a plain figure", "[R,,USEL,D,2003,", "", "1", "General", "1"},
        {"4a figure under a colour", "[R,,USEL,D,2003,", "", "1", "[Red]0", "1"},
        {"4b heading figure with a closing format", "", "2003", "[R,,USEL,D,", "0\",BB]\"",
         "split"},
        {"4b plain heading figure", "", "2003", "[R,,USEL,D,", "General", "[R,,USEL,D,"},
        {"4c over a figure", "[R,,USEL,D,", "2003,BB]", "5", "General", "split"},
        {"own directive a formula shows", "", "", "=\"[R,,USEL,A,2003,BB]\"", "General", "own"},
        {"figure a formula shows", "[R,,USEL,D,2003,", "", "=1+1", "General", "2"},
    };
    for (const Case& c : cases) {
        sheet::Book fresh;
        engine->setF1Book(&fresh);
        sheet::Sheet& s = fresh.current();
        sheet::CellFormat format;
        format.numberFormat = QString::fromUtf8(c.format);
        s.setFormat(1, 3, format);
        s.setFormat(3, 3, format);
        s.setText(3, 1, QString::fromUtf8(c.rowHeading));
        s.setText(1, 3, QString::fromUtf8(c.colHeading));
        s.setText(3, 3, QString::fromUtf8(c.cell));
        s.setText(6, 6, QStringLiteral("end"));
        ASSERT_TRUE(engine->ScanSheet(1, 1));
        EXPECT_EQ(s.shownText(3, 3), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST_P(Scan, HeadingsAreNeverScannedThemselves)
{
    // Row 2's heading puts its value in the column its token 2 names; one
    // that is not a number is an error of that directive, named with its own
    // cell (A2, not the B2 the scan was at) and the part at fault, and the
    // scan goes on.
    ScopedDialogScript dialogs;
    dialogs->expectMessage(
        TextMatch::exact(QStringLiteral("Loading Workbook...Row 2 Col 2")),
        TextMatch::regex(QStringLiteral(
            "Type mismatch: the position \\(part 2\\) \"x\" .*\\(sheet Sheet1, cell A2\\)")));
    put(1, 1, QStringLiteral("[R,,USEL,A,2003,BB]"));
    put(1, 2, QStringLiteral("[R,,USEL,A,2003,BB]"));
    put(2, 1, QStringLiteral("[R,x,USEL,A,2003,BB]"));
    put(2, 3, QStringLiteral("after"));
    ASSERT_TRUE(engine->ScanSheet(1, 1));
    EXPECT_EQ(shown(1, 2), QStringLiteral("[R,,USEL,A,2003,BB]"));
    EXPECT_EQ(shown(2, 1), QStringLiteral("[R,x,USEL,A,2003,BB]"));
    EXPECT_EQ(shown(2, 3), QStringLiteral("after"));
}

TEST_P(Scan, RefusalNamesSheetAndCell)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage(TextMatch::exact(QStringLiteral("Loading Workbook...Row 4 Col 3")),
                           TextMatch::contains(QStringLiteral("(sheet Sheet1, cell C4)")));
    put(4, 3, QStringLiteral("[R,,SELECT,\"delete from LEA\",1]"));
    put(5, 3, QStringLiteral("[R,,USEL,A,2003,BB]"));
    ASSERT_TRUE(engine->ScanSheet(1, 1));
    EXPECT_EQ(shown(4, 3), QStringLiteral("[R,,SELECT,\"delete from LEA\",1]"));
    EXPECT_EQ(shown(5, 3), QStringLiteral("own"));
}

// A SELECT's column that the query does not return is named, with the
// columns it does return, at its sheet and cell.
TEST_P(Scan, ASelectsMissingColumnIsNamed)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage(
        TextMatch::exact(QStringLiteral("Loading Workbook...Row 4 Col 3")),
        TextMatch::regex(QStringLiteral("The query returns no column \"Nmae\" \\(part 5 of "
                                        "SELECT\\); it returns \"[Nn]ame\", \"[Cc][Cc]ode\" "
                                        "\\(sheet Sheet1, cell C4\\)")));
    put(4, 3,
        QStringLiteral("[R,,SELECT,\"select Name, CCode from %1LEA where LEAID = '12100'\",Nmae]")
            .arg(state.DBOwner));
    put(5, 3,
        QStringLiteral("[R,,SELECT,\"select Name from %1LEA where LEAID = '12100'\",0]")
            .arg(state.DBOwner));
    ASSERT_TRUE(engine->ScanSheet(1, 1));
    dialogs.verify();
    EXPECT_FALSE(shown(5, 3).isEmpty());
}

// A query without end stops at the command timeout; on SQLite one long
// step of a query (a LIKE of a long text against a long pattern ran for a
// minute in one step, which the timer never looked into) stops at once at
// the engine's limits. Both boxes name its sheet and cell, the first what
// stopped it, and the scan goes on.
TEST_P(Scan, StoppedQueryNamesSheetAndCell)
{
    struct Case
    {
        const char* query;
        const char* why;
        bool sqliteOnly;
    };
    const Case cases[] = {
        {"select count(*) as n from (with recursive c(x) as (select 1 union all select x + 1 "
         "from c) select x from c) y",
         "sheet Sheet1, cell C4", false},
        {"select count(*) as n from (select hex(zeroblob(500000)) s) t where s like '%' || "
         "substr(hex(zeroblob(25000)), 1, 49000) || '1'",
         "32,767 bytes", true},
    };
    db->setCommandTimeout(1);
    for (const Case& c : cases) {
        if (c.sqliteOnly && GetParam() != db::test::TestEngine::SQLite)
            continue;
        SCOPED_TRACE(c.query);
        ScopedDialogScript dialogs;
        dialogs->expectMessage(TextMatch::exact(QStringLiteral("Database Error in GetRecordsetA")),
                               TextMatch::contains(QString::fromLatin1(c.why)));
        dialogs->expectMessage(TextMatch::exact(QStringLiteral("Loading Workbook...Row 4 Col 3")),
                               TextMatch::contains(QStringLiteral("(sheet Sheet1, cell C4)")));
        put(4, 3, QStringLiteral("[R,,SELECT,\"%1\",n]").arg(QLatin1String(c.query)));
        put(5, 3, QStringLiteral("[R,,USEL,A,2003,BB]"));
        ASSERT_TRUE(engine->ScanSheet(1, 1));
        // The cell says why the database stopped it, instead of keeping its
        // directive.
        EXPECT_FALSE(shown(4, 3).isEmpty());
        EXPECT_FALSE(shown(4, 3).startsWith(u'[')) << shown(4, 3).toStdString();
        EXPECT_EQ(shown(5, 3), QStringLiteral("own"));
    }
}

// On PostgreSQL a database without the roles and functions that guard
// template statements runs none of them: the one box says how to add them,
// the cell shows it too, nothing runs as the login, and the scan goes on.
TEST_P(Scan, ADatabaseWithoutItsGuardRunsNoTemplateStatement)
{
    if (GetParam() != db::test::TestEngine::PostgreSQL)
        GTEST_SKIP() << "the guard's roles and functions are the PostgreSQL server's";
    addReachingFunctions();
    const std::optional<db::GuardRoles> roles = db::GuardRoles::of(*database->connection());
    ASSERT_TRUE(roles);
    // No login holds the two roles; this one may create roles, and so take
    // them to drop what they own.
    database->execute(
        QStringLiteral("grant %1, %2 to current_user").arg(roles->reader, roles->writer));
    database->execute(QStringLiteral("drop owned by %1, %2").arg(roles->reader, roles->writer));
    database->execute(QStringLiteral("drop role %1, %2").arg(roles->reader, roles->writer));
    // The login that owns the tables is the one to run it.
    expectOneBoxNamingTheFix(
        db::CreateDbCommand::line(qEnvironmentVariable("WEXO_TEST_PG_DSN"),
                                  database->value(QStringLiteral("select session_user")).toString(),
                                  database->owner(), {QStringLiteral("--roles")}));
    EXPECT_EQ(database->value(QStringLiteral("select count(*) from WEXO.LEA where Name = 'Taken'"))
                  .toInt(),
              0);
}

// On PostgreSQL a read whose guard function was changed on the server
// shows one box, the database's, which names the command that makes it
// again; the cell shows it too, and the scan goes on.
TEST_P(Scan, AChangedGuardShowsOneBoxNamingTheFix)
{
    if (GetParam() != db::test::TestEngine::PostgreSQL)
        GTEST_SKIP() << "the guard's roles and functions are the PostgreSQL server's";
    const std::optional<db::GuardRoles> roles = db::GuardRoles::of(*database->connection());
    ASSERT_TRUE(roles);
    // Changed as its owner, which no login is: this one may create roles,
    // and takes the role for the change.
    database->execute(QStringLiteral("grant %1 to current_user").arg(roles->reader));
    database->execute(
        QStringLiteral(
            "ALTER FUNCTION %1(pg_catalog.text, pg_catalog.bool, pg_catalog.int8, pg_catalog.text) "
            "COST 50")
            .arg(roles->readFunction()));
    database->execute(QStringLiteral("revoke %1 from current_user").arg(roles->reader));
    expectOneBoxNamingTheFix(db::CreateDbCommand::line(qEnvironmentVariable("WEXO_TEST_PG_DSN"),
                                                       roles->schemaOwner, database->owner(),
                                                       {QStringLiteral("--roles")}));
}

// On PostgreSQL a template query calls only the functions on the list,
// however it writes their names: any other call is refused before it
// reaches the database, the box names the sheet and cell, nothing runs and
// the scan goes on. A listed function, named as the server reads it, runs.
TEST_P(Scan, AQueryCallsOnlyListedFunctions)
{
    if (GetParam() != db::test::TestEngine::PostgreSQL)
        GTEST_SKIP() << "on SQLite the authorizer holds the engine's own list";
    addReachingFunctions();
    const char* queries[] = {
        "select pg_catalog.pg_read_file('/etc/hostname') as n",
        "select \"\"PG_SLEEP\"\"(1) as n",
        "select U&\"\"\\0070g_sleep\"\"(1) as n",
        "select lo_from_bytea(0, 'x') as n",
        "select set_config('statement_timeout', '1', false) as n",
        "select query_to_xml('select 1', true, false, '') as n",
        "select pg_logical_emit_message(false, 'x', 'y') as n",
        "select {DBOwner}hf_lock() as n",
        "select generate_series(1, 3) as n",
    };
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        ScopedDialogScript dialogs;
        dialogs->expectMessage(
            TextMatch::exact(QStringLiteral("Loading Workbook...Row 4 Col 3")),
            TextMatch::regex(QStringLiteral("may (not call|call a function of no schema but "
                                            "pg_catalog:) \\w+: .*\\(sheet Sheet1, cell C4\\)")));
        put(4, 3, QStringLiteral("[R,,SELECT,\"%1\",n]").arg(QString::fromUtf8(query)));
        put(5, 3, QStringLiteral("[R,,USEL,A,2003,BB]"));
        ASSERT_TRUE(engine->ScanSheet(1, 1));
        EXPECT_TRUE(shown(4, 3).startsWith(u'[')) << shown(4, 3).toStdString();
        EXPECT_EQ(shown(5, 3), QStringLiteral("own"));
    }
    EXPECT_EQ(sessionLocks(), 0);
    put(4, 3,
        QStringLiteral("[R,,SELECT,\"select UPPER (pg_catalog.U&\"\"\\006cower\"\"('Ab')) as "
                       "n\",n]"));
    ASSERT_TRUE(engine->ScanSheet(1, 1));
    EXPECT_EQ(shown(4, 3), QStringLiteral("AB"));
}

// A table the role of template queries may not read is the template's
// fault, not the login's: the box names the role, its function and the
// table, says the login lacks nothing, and offers no grant.
TEST_P(Scan, ARoleRefusedATableIsNamedAsSuch)
{
    if (GetParam() != db::test::TestEngine::PostgreSQL)
        GTEST_SKIP() << "the roles are the PostgreSQL server's";
    addReachingFunctions();
    const std::optional<db::GuardRoles> roles = db::GuardRoles::of(*database->connection());
    ASSERT_TRUE(roles);
    const QString login = database->value(QStringLiteral("select session_user")).toString();
    ScopedDialogScript dialogs;
    dialogs->expectMessage(
        TextMatch::exact(QStringLiteral("Database Error in GetRecordsetA")),
        TextMatch::regex(
            QStringLiteral("^(?!.*(--grant|ADMIN)).*The role %1, as which a "
                           "template's query runs \\(through the function "
                           "%2\\), was refused table hf_secret: .*The login %3 "
                           "lacks no right")
                .arg(roles->reader, QRegularExpression::escape(roles->readFunction()), login)));
    dialogs->expectMessage(TextMatch::exact(QStringLiteral("Loading Workbook...Row 4 Col 3")),
                           TextMatch::contains(QStringLiteral("(sheet Sheet1, cell C4)")));
    put(4, 3, QStringLiteral("[R,,SELECT,\"select word as n from {DBOwner}hf_secret\",n]"));
    ASSERT_TRUE(engine->ScanSheet(1, 1));
}

// A progress window stand-in: the members the scan reaches by name.
class FakeProgress : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Label MEMBER label)
    Q_PROPERTY(bool CancelRequested MEMBER cancel)

public:
    QString label;
    bool cancel = false;
};

// The progress window's bar, recording the figures it is given.
class FakeProgressBar : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)

public:
    explicit FakeProgressBar(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("progressbar"));
    }
    int value() const { return values.isEmpty() ? 0 : values.last(); }
    void setValue(int v) { values.append(v); }
    QList<int> values;
};

// The bar takes each figure of the pass once, in order: the second of two
// sheets runs from 45 to 90.
TEST_P(Scan, ProgressShowsEachFigureOnce)
{
    FakeProgress progress;
    auto* bar = new FakeProgressBar(&progress);
    engine->setProgressWindow(&progress);
    put(200, 2, QStringLiteral("end"));
    ASSERT_TRUE(engine->ScanSheet(2, 2));
    QList<int> expected;
    for (int row = 2; row <= 200; ++row) {
        const int figure =
            int(0.9f * (100.0f * 1.0f / 2.0f + 100.0f * (float(row) / 200.0f) / 2.0f));
        if (expected.isEmpty() || expected.last() != figure)
            expected.append(figure);
    }
    EXPECT_EQ(bar->values, expected);
    EXPECT_EQ(bar->values.first(), 45);
    EXPECT_EQ(bar->values.last(), 90);
}

TEST_P(Scan, CancelStopsAtTheNextRowAndRowsAddedAreScanned)
{
    FakeProgress progress;
    engine->setProgressWindow(&progress);
    engine->setDebugFlag(true);
    // A second passes at every look at the clock: the label shows each row.
    qint64 now = 0;
    engine->setClock([&] { return std::chrono::milliseconds(now += 1000); });
    // A value written below the last used row is scanned in turn.
    put(2, 2, QStringLiteral("[R,3.2,LEA,12345,Name]"));
    put(3, 3, QStringLiteral("[R,,USEL,A,2003,BB]"));
    ASSERT_TRUE(engine->ScanSheet(1, 1));
    EXPECT_EQ(shown(3, 3), QStringLiteral("own"));
    EXPECT_EQ(progress.label, QStringLiteral("Performing Standard Processing...3"));
    put(4, 3, QStringLiteral("[R,,USEL,A,2003,BB]"));
    progress.cancel = true;
    EXPECT_FALSE(engine->ScanSheet(1, 1));
    EXPECT_EQ(shown(4, 3), QStringLiteral("[R,,USEL,A,2003,BB]"));
    engine->setClock(nullptr);
}

} // namespace

#include "ScanTest.moc"
