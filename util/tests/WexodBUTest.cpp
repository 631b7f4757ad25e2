/*
 * Tests WexodBU, a wrapper over a db::Connection that runs SQL, reads single values and
 * recordsets, controls transactions, opens connections from a six-field connection string, and
 * reports provider errors as critical message boxes. The parameterised fixture runs each test on
 * every engine from allEngines(), against a table T of two rows. ScopedDialogScript declares the
 * boxes a call is expected to show and supplies the answers to login prompts. WexodBUConnect
 * creates an embedded SQLite file named after the data source before each test and removes it
 * afterwards. The PostgreSQL tests run only when environment variables name a data source and its
 * login.
 */
#include "util/WexodBU.h"

#include "ScriptedStartup.h"
#include "platform/base/testing/RuntimeErrorNumber.h"
#include "platform/db/tests/TestDatabase.h"
#include "platform/ui/ScopedDialogScript.h"
#include "util/PasswordStore.h"
#include "util/WexoVars.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace wexo;
using namespace wexo::ui;
using wexo::db::test::TestDatabase;
using wexo::db::test::TestEngine;
using wexo::test::errorNumber;
using wexo::test::ScopedSettingsFolder;

namespace {

// A WexodBU on a fresh database of one engine with one small table.
class WexodBUTest : public ::testing::TestWithParam<TestEngine>
{
protected:
    // Row 'a' has v 'one' and n 1; row 'b' has a null v and n 2. Later counts, values and
    // duplicate-key failures rest on these two rows.
    void SetUp() override
    {
        m_database = TestDatabase::createForTest(GetParam());
        if (!m_database)
            return;
        m_connection = m_database->connect();
        m_database->run(*m_connection,
                        {"create table T (k varchar(5) primary key, v varchar(10), n integer)",
                         "insert into T values ('a', 'one', 1), ('b', null, 2)"});
        // The fixture and m_db share one connection, so a test can set errors on m_connection and
        // see how m_db reports them.
        m_db.setDBConnection(m_connection);
    }

    // Reads through m_db, so it uses the same connection and sees any open transaction.
    int count() { return m_db.GetValue("select count(*) from T").toInt(); }

    std::unique_ptr<TestDatabase> m_database;
    std::shared_ptr<db::Connection> m_connection;
    WexodBU m_db;
};

// A query every engine refuses, used wherever a test needs a provider error and its box.
const QString badQuery = QStringLiteral("select * from NoSuchTable");
// Engines differ in the case in which they name the table.
const TextMatch namesBadTable = TextMatch::regex("(?i)nosuchtable");

} // namespace

// Before Post_Init there is neither a connection nor a recordset. Post_Init creates both, and
// leaves each unopened.
TEST(WexodBUState, ConstructionAndPostInit)
{
    WexodBU db;
    EXPECT_EQ(db.DBUVersion(), QStringLiteral("1.14"));
    EXPECT_EQ(db.DBConnection(), nullptr);
    EXPECT_EQ(db.DBRecordset(), nullptr);
    db.Post_Init();
    ASSERT_NE(db.DBConnection(), nullptr);
    EXPECT_FALSE(db.DBConnection()->IsOpen());
    ASSERT_NE(db.DBRecordset(), nullptr);
    EXPECT_FALSE(db.DBRecordset()->IsOpen());
}

// With no connection, calls that need one raise runtime error 91. This holds even for a
// well-formed six-field Connect. Disconnect and ErrorProc return 0 and show no box.
TEST(WexodBUState, CallsWithoutAConnectionFail)
{
    ScopedDialogScript dialogs;
    WexodBU db;
    EXPECT_EQ(errorNumber([&] { db.Execute("delete from T"); }), 91);
    EXPECT_EQ(errorNumber([&] { db.BeginTrans(); }), 91);
    EXPECT_EQ(errorNumber([&] { db.GetRecordset("select 1"); }), 91);
    EXPECT_EQ(errorNumber([&] { db.Connect("a;b;c;d;e;f"); }), 91);
    EXPECT_EQ(db.Disconnect(), 0);
    EXPECT_EQ(db.ErrorProc("x"), 0);
}

// QuoteEscape turns each single quote into \x27 and each double quote into \x22, so the result
// holds neither. QuoteUnEscape reverses this, and a null string stays null.
TEST(WexodBUEscape, RoundTrip)
{
    const QString both = QStringLiteral("O'Brien said \"hi\" ''");
    const QString escaped = WexodBU::QuoteEscape(both);
    EXPECT_FALSE(escaped.contains(QLatin1Char('\'')));
    EXPECT_FALSE(escaped.contains(QLatin1Char('"')));
    EXPECT_EQ(escaped, QStringLiteral("O\\x27Brien said \\x22hi\\x22 \\x27\\x27"));
    EXPECT_EQ(WexodBU::QuoteUnEscape(escaped), both);
    EXPECT_EQ(WexodBU::QuoteUnEscape(QStringLiteral("it\\x27s")), QStringLiteral("it's"));
    EXPECT_EQ(WexodBU::QuoteEscape(QString()), QString());
}

// ErrorProc shows one critical box for each error on the connection and returns the first error's
// number. It returns -1 when that number is 0 and 0 when the list is empty. The list itself stays
// on the connection.
TEST_P(WexodBUTest, ErrorProcShowsOneCriticalBoxPerEntry)
{
    const struct
    {
        const char* name;
        QList<db::DbError> errors;
        int expected;
    } cases[] = {
        {"no entry", {}, 0},
        {"one entry numbered 0", {{0, "Nothing", "src"}}, -1},
        {"three entries",
         {{-103, "Login refused", "ODBC"}, {7, "Second", "S2"}, {8, "Third", "S3"}},
         -103},
    };
    for (const auto& c : cases) {
        ScopedDialogScript dialogs;
        for (const db::DbError& error : c.errors) {
            // The box text puts the number, the description and the source on lines ended by
            // carriage returns. The last two lines are indented by four spaces.
            dialogs
                ->expectMessage("Database Error in Saving",
                                QStringLiteral("Error #%1\r    %2\r    (Source: %3)\r")
                                    .arg(error.number)
                                    .arg(error.description, error.source))
                .buttons(Buttons::Ok)
                .icon(Icon::Critical);
        }
        m_connection->SetErrors(c.errors);
        EXPECT_EQ(m_db.ErrorProc("Saving"), c.expected) << c.name;
        EXPECT_EQ(m_connection->Errors(), c.errors) << "the list is kept: " << c.name;
    }
}

// Without an argument, the title ends in "(unspecified)".
TEST_P(WexodBUTest, ErrorProcDefaultTitle)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in (unspecified)", TextMatch::any());
    m_connection->SetErrors({{5, "x", "y"}});
    EXPECT_EQ(m_db.ErrorProc(), 5);
}

// An empty result and a null field both give an empty QString. With no field named, the first
// column is read. "V" finds column v, so name lookup ignores case, and index 2 reads n.
TEST_P(WexodBUTest, GetValue)
{
    EXPECT_EQ(m_db.GetValue("select v from T where k = 'zz'"), QString());
    EXPECT_EQ(m_db.GetValue("select v from T where k = 'b'"), QString());
    EXPECT_EQ(m_db.GetValue("select count(*) from T"), QStringLiteral("2"));
    EXPECT_EQ(m_db.GetValue("select * from T where k = 'a'", "V"), QStringLiteral("one"));
    EXPECT_EQ(m_db.GetValue("select * from T where k = 'a'", 2), QStringLiteral("1"));
}

// GetValue leaves its recordset open as DBRecordset on the row it read, so other columns of that
// row stay readable.
TEST_P(WexodBUTest, RowOfGetValueStaysReadable)
{
    EXPECT_EQ(m_db.GetValue("select k, v, n from T order by k"), QStringLiteral("a"));
    const auto rs = m_db.DBRecordset();
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->IsOpen());
    EXPECT_EQ(rs->Value("v").toString(), QStringLiteral("one"));
    EXPECT_EQ(rs->Value(2).toInt(), 1);
}

// An unknown or null field name raises ErrorUnknownField without a box. A failing query shows its
// box under the GetRecordsetA title, because GetValue reads through GetRecordsetA, and then raises
// a nonzero error.
TEST_P(WexodBUTest, GetValueFailures)
{
    EXPECT_EQ(errorNumber([&] { m_db.GetValue("select * from T", "NoSuchColumn"); }),
              db::Recordset::ErrorUnknownField);
    EXPECT_EQ(errorNumber([&] { m_db.GetValue("select * from T", QString()); }),
              db::Recordset::ErrorUnknownField);

    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in GetRecordsetA", namesBadTable).icon(Icon::Critical);
    EXPECT_NE(errorNumber([&] { m_db.GetValue(badQuery); }), 0);
}

// Execute drops the held recordset both after success and after failure. Here the update touches
// both rows, giving 2. On failure it returns the first error's number and RecordsAffected becomes
// 0.
TEST_P(WexodBUTest, ExecuteClearsTheRecordsetAlsoOnFailure)
{
    m_db.GetValue("select count(*) from T");
    ASSERT_NE(m_db.DBRecordset(), nullptr);
    EXPECT_EQ(m_db.Execute("update T set v = 'x'"), 0);
    EXPECT_EQ(m_db.RecordsAffected(), 2);
    EXPECT_EQ(m_db.DBRecordset(), nullptr);

    m_db.GetValue("select count(*) from T");
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in Execute", namesBadTable)
        .buttons(Buttons::Ok)
        .icon(Icon::Critical);
    const int result = m_db.Execute("delete from NoSuchTable");
    EXPECT_NE(result, 0);
    EXPECT_EQ(result, m_connection->Errors().value(0).number);
    EXPECT_EQ(m_db.DBRecordset(), nullptr);
    EXPECT_EQ(m_db.RecordsAffected(), 0);
}

// InsertUpdate runs the update first and runs the insert only when the update affected no rows. It
// returns the result of the last statement that ran.
TEST_P(WexodBUTest, InsertUpdate)
{
    // The update finds its row: the insert, which would break the key, never runs.
    EXPECT_EQ(m_db.InsertUpdate("insert into T (k, v) values ('a', 'dup')",
                                "update T set v = 'new' where k = 'a'"),
              0);
    EXPECT_EQ(m_db.GetValue("select v from T where k = 'a'"), QStringLiteral("new"));
    EXPECT_EQ(count(), 2);

    // The update finds none: the insert runs and its result comes back.
    EXPECT_EQ(m_db.InsertUpdate("insert into T (k, v) values ('c', 'three')",
                                "update T set v = 'x' where k = 'c'"),
              0);
    // Counts the insert's one row, not the update's zero.
    EXPECT_EQ(m_db.RecordsAffected(), 1);
    EXPECT_EQ(m_db.GetValue("select v from T where k = 'c'"), QStringLiteral("three"));

    // Here the update finds nothing and the insert repeats key 'a', so the Execute box appears and
    // a nonzero result comes back.
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in Execute", TextMatch::any());
    EXPECT_NE(m_db.InsertUpdate("insert into T (k) values ('a')",
                                "update T set v = 'x' where k = 'none'"),
              0);
}

// Transaction state lives on the shared connection. A rollback issued through m_db undoes writes
// made through other, and a commit through other keeps a write made through m_db.
TEST_P(WexodBUTest, TransactionSpansEveryObjectOnTheConnection)
{
    WexodBU other;
    other.setDBConnection(m_connection);
    EXPECT_EQ(m_db.BeginTrans(), 0);
    EXPECT_EQ(other.Execute("insert into T (k) values ('c')"), 0);
    EXPECT_EQ(other.Execute("delete from T where k = 'a'"), 0);
    EXPECT_EQ(m_db.Rollback(), 0);
    EXPECT_EQ(other.GetValue("select count(*) from T"), QStringLiteral("2"));
    EXPECT_EQ(other.GetValue("select count(*) from T where k = 'a'"), QStringLiteral("1"));

    EXPECT_EQ(other.BeginTrans(), 0);
    EXPECT_EQ(m_db.Execute("insert into T (k) values ('c')"), 0);
    EXPECT_EQ(other.CommitTrans(), 0);
    EXPECT_EQ(count(), 3);
}

// CommitTrans or Rollback with no open transaction fails with its box. A second BeginTrans while
// one is open fails as well, and the final Rollback closes the first.
TEST_P(WexodBUTest, RefusedTransactionCallsShowTheirErrors)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in CommitTrans", TextMatch::any()).icon(Icon::Critical);
    dialogs->expectMessage("Database Error in Rollback", TextMatch::any()).icon(Icon::Critical);
    dialogs->expectMessage("Database Error in BeginTrans", TextMatch::any()).icon(Icon::Critical);
    EXPECT_NE(m_db.CommitTrans(), 0);
    EXPECT_NE(m_db.Rollback(), 0);
    EXPECT_EQ(m_db.BeginTrans(), 0);
    EXPECT_NE(m_db.BeginTrans(), 0);
    EXPECT_EQ(m_db.Rollback(), 0);
}

// A failed read still returns a new, unopened recordset. It also replaces the previously held one
// as DBRecordset, so callers can test IsOpen instead of null.
TEST_P(WexodBUTest, FailedGetRecordsetShowsErrorsAndReturnsAnUnopenedSet)
{
    const struct
    {
        const char* title;
        std::function<std::shared_ptr<db::Recordset>()> read;
    } cases[] = {
        {"Database Error in GetRecordset", [&] { return m_db.GetRecordset(badQuery); }},
        {"Database Error in GetRecordsetA", [&] { return m_db.GetRecordsetA(badQuery, 0, 3, 1); }},
    };
    for (const auto& c : cases) {
        // Gives m_db an open recordset first, so the test can show it gets replaced.
        m_db.GetValue("select count(*) from T");
        const auto before = m_db.DBRecordset();
        ScopedDialogScript dialogs;
        dialogs->expectMessage(c.title, namesBadTable).buttons(Buttons::Ok).icon(Icon::Critical);
        const auto rs = c.read();
        ASSERT_NE(rs, nullptr);
        EXPECT_FALSE(rs->IsOpen());
        EXPECT_EQ(rs, m_db.DBRecordset());
        EXPECT_NE(rs, before);
    }
}

TEST_P(WexodBUTest, GetRecordsetKeepsTheCallersCursorAndLock)
{
    // GetRecordset opens a dynamic cursor with pessimistic locking, and the record count is known:
    // 2.
    const auto dynamic = m_db.GetRecordset("select * from T order by k");
    EXPECT_EQ(dynamic->cursorType(), db::CursorType::Dynamic);
    EXPECT_EQ(dynamic->lockType(), db::LockType::Pessimistic);
    EXPECT_EQ(dynamic->RecordCount(), 2);
    // This call's numeric arguments yield a keyset cursor with batch-optimistic locking. The set
    // becomes DBRecordset.
    const auto batch = m_db.GetRecordsetA("select * from T", 0, 1, 4);
    EXPECT_EQ(batch->cursorType(), db::CursorType::Keyset);
    EXPECT_EQ(batch->lockType(), db::LockType::BatchOptimistic);
    EXPECT_EQ(m_db.DBRecordset(), batch);
    // A caller's own reference outlives the next read.
    m_db.GetValue("select 1");
    EXPECT_TRUE(dynamic->IsOpen());
}

namespace {

// Shaped like the main program's variant, which positions every result set
// that opened so that its record count is known.
class PositioningDb : public WexodBU
{
public:
    // Counts AfterOpen calls, one for each recordset that opened.
    int opened = 0;

protected:
    // Hook run after a recordset opens. Moving to the last row and back makes the record count
    // known and leaves the cursor on the first row. An empty set, already at Eof, is left as is.
    void AfterOpen(db::Recordset& recordset) override
    {
        ++opened;
        if (!recordset.Eof()) {
            recordset.MoveLast();
            recordset.MoveFirst();
        }
    }
};

} // namespace

// AfterOpen runs for GetRecordset and for GetValue, which gives 2. A query that fails to open does
// not run it, so the count stays 2.
TEST_P(WexodBUTest, VariantSeesEveryResultSetThatOpened)
{
    PositioningDb variant;
    variant.setDBConnection(m_connection);
    EXPECT_EQ(variant.GetRecordset("select k from T order by k")->Value(0).toString(),
              QStringLiteral("a"));
    EXPECT_EQ(variant.GetValue("select count(*) from T"), QStringLiteral("2"));
    EXPECT_EQ(variant.opened, 2);

    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in GetRecordset", namesBadTable);
    variant.GetRecordset(badQuery);
    EXPECT_EQ(variant.opened, 2);
}

// Each instantiated test is named after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, WexodBUTest, ::testing::ValuesIn(wexo::db::test::allEngines()),
                         [](const auto& info) { return wexo::db::test::engineName(info.param); });

namespace {

// Connections through the six-field connection string to an embedded
// database named after the data source.
class WexodBUConnect : public ::testing::Test
{
protected:
    // Builds a fresh SQLite file at the data source's embedded path, holding an empty VERSION
    // table, so Connect can open it by name. Post_Init gives m_db an unopened connection to open.
    void SetUp() override
    {
        const QString path = db::Connection::EmbeddedDatabasePath(m_source);
        // Clears any file left over from an earlier run.
        QFile::remove(path);
        auto creator = db::Connection::Create();
        ASSERT_TRUE(creator->OpenSqliteFile(path, true));
        ASSERT_TRUE(creator->Execute("create table VERSION (VersionNumber text)"));
        creator->Close();
        m_db.Post_Init();
    }
    void TearDown() override { QFile::remove(db::Connection::EmbeddedDatabasePath(m_source)); }

    const QString m_source = QStringLiteral("WexodBUConnectTest");
    WexodBU m_db;
};

} // namespace

// The first three fields are the provider parts and the fourth and fifth are user and password.
// The sixth becomes the owner prefix, which qualifies VERSION in the query.
TEST_F(WexodBUConnect, SixFieldsOpenTheDataSourceAndSetTheOwner)
{
    ScopedDialogScript dialogs;
    EXPECT_EQ(m_db.Connect("Provider=MSDASQL.1;Persist Security Info=False;Data Source=" +
                           m_source + ";DOVIZARE;QURT;OTHER."),
              0);
    EXPECT_TRUE(m_db.DBConnection()->IsOpen());
    EXPECT_EQ(m_db.DBConnection()->OwnerPrefix(), QStringLiteral("OTHER."));
    EXPECT_EQ(m_db.GetValue("select count(*) from OTHER.VERSION"), QStringLiteral("0"));
    EXPECT_EQ(m_db.Disconnect(), 0);
    EXPECT_FALSE(m_db.DBConnection()->IsOpen());
}

// Double quotes keep a field's semicolons from splitting it. With only five fields, the owner
// prefix stays empty.
TEST_F(WexodBUConnect, QuotedFieldKeepsItsSeparator)
{
    // Split wrongly, the third field would not name the data source.
    ScopedDialogScript dialogs;
    EXPECT_EQ(m_db.Connect("\"Provider=MSDASQL.1;Mode=Read\";Persist Security Info=False;Data "
                           "Source=" +
                           m_source + ";\"us;er\";pw"),
              0);
    EXPECT_EQ(m_db.DBConnection()->OwnerPrefix(), QString());
}

// Four fields raise error 9 without a box and leave the connection closed.
TEST_F(WexodBUConnect, FewerThanFiveFieldsFailWithoutABox)
{
    ScopedDialogScript dialogs;
    EXPECT_EQ(errorNumber([&] { m_db.Connect("Provider=MSDASQL.1;x;Data Source=" + m_source); }),
              9);
    EXPECT_FALSE(m_db.DBConnection()->IsOpen());
}

// An unknown data source returns ProviderError, and its box names the source. No shown box may
// contain the password field.
TEST_F(WexodBUConnect, UnknownDataSourceShowsItsErrorsWithoutThePassword)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in Connect", TextMatch::contains("NoSuchSource"))
        .buttons(Buttons::Ok)
        .icon(Icon::Critical);
    const int result = m_db.Connect("Provider=MSDASQL.1;Persist Security Info=False;Data "
                                    "Source=NoSuchSource;me;Pa55word;WEXO.");
    EXPECT_EQ(result, db::Connection::ProviderError);
    for (const ShownDialog& shown : dialogs->shown()) {
        EXPECT_FALSE(shown.text.contains(QStringLiteral("Pa55word")));
    }
}

// The text after the password field here holds spaces and semicolons. Connect refuses it with an
// "Owner prefix" box and leaves the connection closed.
TEST_F(WexodBUConnect, InvalidOwnerIsRefused)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in Connect", TextMatch::contains("Owner prefix"));
    EXPECT_NE(m_db.Connect("Provider=MSDASQL.1;Persist Security Info=False;Data Source=" +
                           m_source + ";u;p;WEXO;drop table x;"),
              0);
    EXPECT_FALSE(m_db.DBConnection()->IsOpen());
}

// A refused login asks for a user name and password and tries them; a
// second refusal is -103 without a message, Cancel is 3059.
TEST(WexodBUConnectPostgres, RefusedLoginAsksForALogin)
{
    // Skipped unless the environment names a PostgreSQL data source.
    const QString dsn = qEnvironmentVariable("WEXO_TEST_PG_DSN");
    if (dsn.isEmpty()) {
        GTEST_SKIP() << "WEXO_TEST_PG_DSN names no PostgreSQL data source";
    }
    // Keeps settings written during the test inside a scoped folder.
    ScopedSettingsFolder settings;
    const QString refused = "Provider=MSDASQL.1;Persist Security Info=False;Data Source=" + dsn +
                            ";" + qEnvironmentVariable("WEXO_TEST_PG_USER") + ";wrong;WEXO.";
    const auto prompt = TextMatch::contains("refused the login");
    ScopedDialogScript dialogs;
    WexodBU db;
    db.Post_Init();

    // The wrong password brings up the login prompt. Answering with another refused login gives
    // -103 with no further box, and the connection stays closed.
    dialogs->expectLogin("Login", prompt).login("no_such_login_h2", "wrong");
    EXPECT_EQ(db.Connect(refused), -103);
    EXPECT_FALSE(db.DBConnection()->IsOpen());

    // Cancel gives 3059 and leaves a "Login Cancelled by User" error on the connection.
    dialogs->expectLogin("Login", prompt).cancel();
    EXPECT_EQ(db.Connect(refused), 3059);
    EXPECT_EQ(db.DBConnection()->Errors().value(0).description,
              QStringLiteral("Login Cancelled by User"));

    // Answering with the working login opens the connection and returns 0.
    dialogs->expectLogin("Login", prompt)
        .login(qEnvironmentVariable("WEXO_TEST_PG_USER"),
               qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
    EXPECT_EQ(db.Connect(refused), 0);
    EXPECT_TRUE(db.DBConnection()->IsOpen());
}

// After a refused answer the box comes back with the user name typed and says
// that the server refused it; a login the server accepts keeps its password
// apart, under its user, so that a connection string naming that user opens
// without asking.
TEST(WexodBUConnectPostgres, RefusedAnswerIsAskedAgainAndAnAcceptedOneIsKept)
{
    const QString dsn = qEnvironmentVariable("WEXO_TEST_PG_DSN");
    if (dsn.isEmpty()) {
        GTEST_SKIP() << "WEXO_TEST_PG_DSN names no PostgreSQL data source";
    }
    ScopedSettingsFolder settings;
    const QString user = qEnvironmentVariable("WEXO_TEST_PG_USER");
    const QString password = qEnvironmentVariable("WEXO_TEST_PG_PASSWORD");
    const QString head = "Provider=MSDASQL.1;Persist Security Info=False;Data Source=" + dsn + ";";
    ScopedDialogScript dialogs;
    WexodBU db;
    db.Post_Init();

    // The refused user from the connection string is offered in the first prompt.
    dialogs->expectLogin("Login", TextMatch::contains("refused the login")).login(user, "wrong");
    EXPECT_EQ(db.Connect(head + "no_such_login_h4;;WEXO."), -103);
    EXPECT_EQ(dialogs->shown().last().offered, QStringLiteral("no_such_login_h4"));

    // The second prompt names the user who was just refused, and offers that name.
    dialogs->expectLogin("Login", TextMatch::contains("server refused the login of " + user))
        .login(user, password);
    EXPECT_EQ(db.Connect(head + "no_such_login_h4;;WEXO."), 0);
    EXPECT_EQ(dialogs->shown().last().offered, user);
    // The accepted user is recorded, and its password is stored under that user name.
    EXPECT_EQ(db.AcceptedLoginUser(), user);
    EXPECT_EQ(PasswordStore::read(WexoVars().RegAppName(), user), password);
    dialogs.verify();

    // A new WexodBU naming that user with an empty password opens without a prompt. Because no
    // login was asked for, AcceptedLoginUser stays empty.
    WexodBU next;
    next.Post_Init();
    EXPECT_EQ(next.Connect(head + user + ";;WEXO."), 0);
    EXPECT_TRUE(next.AcceptedLoginUser().isEmpty());
}
