#include "Connection.h"

#include "EngineTest.h"
#include "OdbcDataSources.h"
#include "PageCacheScope.h"
#include "Recordset.h"
#include "RowStream.h"
#include "SqlText.h"
#include "SqliteStepLimits.h"
#include "platform/base/testing/RuntimeErrorNumber.h"
#include "platform/base/testing/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <sqlite3.h>
#include <thread>

using wexo::test::errorNumber;
using wexo::test::ScopedEnvironment;

namespace wexo::db::test {
namespace {

const QString StandardText =
    QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=");
const QString SecretPassword = QStringLiteral("Qu1rt-s3cret");

bool anyErrorMentions(const Connection& connection, const QString& text)
{
    for (const DbError& entry : connection.Errors())
        if (entry.description.contains(text) || entry.source.contains(text))
            return true;
    return false;
}

class ConnectionTest : public EngineTest, public ::testing::WithParamInterface<TestEngine>
{
protected:
    void SetUp() override { open(GetParam()); }
    QString leaCount()
    {
        Recordset recordset;
        EXPECT_TRUE(
            recordset.Open(db->sql(QStringLiteral("select count(*) from {P}LEA")), connection));
        return recordset.Value(0).toString();
    }
};

// Two objects that hold the one connection share its transaction.
TEST_P(ConnectionTest, HoldersShareOneTransaction)
{
    const std::shared_ptr<Connection> first = connection;
    const std::shared_ptr<Connection> second = connection;
    const QString insert = db->sql(QStringLiteral("insert into {P}LEA (leaid) values ('0%1')"));

    ASSERT_TRUE(first->BeginTrans());
    ASSERT_EQ(second->Execute(insert.arg(1111)), 1);
    EXPECT_EQ(leaCount(), QStringLiteral("5"));
    ASSERT_TRUE(first->RollbackTrans());
    EXPECT_EQ(leaCount(), QStringLiteral("4"));

    ASSERT_TRUE(second->BeginTrans());
    ASSERT_EQ(first->Execute(insert.arg(2222)), 1);
    ASSERT_TRUE(second->CommitTrans());
    EXPECT_EQ(leaCount(), QStringLiteral("5"));
}

TEST_P(ConnectionTest, HasOneTransactionLevel)
{
    ASSERT_TRUE(connection->BeginTrans());
    EXPECT_TRUE(connection->InTransaction());
    EXPECT_FALSE(connection->BeginTrans());
    EXPECT_EQ(connection->Errors().size(), 1);
    EXPECT_TRUE(connection->CommitTrans());
    EXPECT_FALSE(connection->CommitTrans());
    EXPECT_FALSE(connection->RollbackTrans());
    EXPECT_FALSE(connection->InTransaction());
}

TEST_P(ConnectionTest, ErrorListHoldsTheLastFailure)
{
    EXPECT_FALSE(connection->Execute(db->sql(QStringLiteral("select * from {P}NOSUCHTABLE"))));
    ASSERT_EQ(connection->Errors().size(), 1);
    const DbError first = connection->Errors().first();
    EXPECT_NE(first.number, 0);
    EXPECT_TRUE(first.description.contains(QStringLiteral("nosuchtable"), Qt::CaseInsensitive))
        << first.description.toStdString();
    EXPECT_EQ(first.source,
              GetParam() == TestEngine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("ODBC"));

    // A call that succeeds leaves the list as it was; the next failure replaces it.
    EXPECT_TRUE(connection->Execute(db->sql(QStringLiteral("select * from {P}LEA"))));
    EXPECT_EQ(connection->Errors().value(0), first);
    EXPECT_FALSE(connection->Execute(QStringLiteral("this is not sql")));
    EXPECT_NE(connection->Errors().value(0), first);

    // A failing query fills the list of the connection too.
    Recordset recordset;
    EXPECT_FALSE(recordset.Open(QStringLiteral("select nosuchcolumn from LEA"), connection));
    EXPECT_FALSE(recordset.IsOpen());
    EXPECT_TRUE(connection->Errors().value(0).description.contains(QStringLiteral("nosuchcolumn"),
                                                                   Qt::CaseInsensitive));
}

// A statement that fails inside a transaction fails the transaction: nothing
// more runs or commits in it, a rollback ends it, and the next one works.
TEST_P(ConnectionTest, FailedStatementFailsTheTransaction)
{
    const QString insert = db->sql(QStringLiteral("insert into {P}LEA (leaid) values ('%1')"));
    ASSERT_TRUE(connection->BeginTrans());
    ASSERT_TRUE(connection->Execute(insert.arg(QStringLiteral("03333"))));
    EXPECT_FALSE(connection->Execute(insert.arg(QStringLiteral("01234")))); // key taken
    EXPECT_TRUE(connection->TransactionFailed());
    EXPECT_FALSE(connection->Execute(insert.arg(QStringLiteral("04444"))));
    EXPECT_FALSE(connection->CommitTrans());
    EXPECT_TRUE(connection->InTransaction());
    ASSERT_TRUE(connection->RollbackTrans());
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(leaCount(), QStringLiteral("4"));

    // A failed transaction that the caller does not roll back ends at the
    // next BeginTrans.
    ASSERT_TRUE(connection->BeginTrans());
    EXPECT_FALSE(connection->Execute(insert.arg(QStringLiteral("01234"))));
    ASSERT_TRUE(connection->BeginTrans());
    ASSERT_TRUE(connection->Execute(insert.arg(QStringLiteral("05555"))));
    ASSERT_TRUE(connection->CommitTrans());
    EXPECT_EQ(leaCount(), QStringLiteral("5"));
}

// A transaction abandoned before the program waits for the user holds
// nothing more: another session writes the row it wrote at once. It stays
// failed (nothing more of it runs or commits, its errors stay) until a
// rollback ends it, and the next one works; outside one, nothing happens.
TEST_P(ConnectionTest, AnAbandonedTransactionHoldsNothingAndStaysFailed)
{
    const QString update =
        db->sql(QStringLiteral("update {P}LEA set name = '%1' where leaid = '01234'"));
    connection->AbandonTransaction();
    EXPECT_FALSE(connection->InTransaction());
    ASSERT_TRUE(connection->BeginTrans());
    ASSERT_EQ(connection->Execute(update.arg(QStringLiteral("held"))), 1);
    EXPECT_FALSE(connection->Execute(QStringLiteral("this is not sql")));
    const QList<DbError> errors = connection->Errors();
    connection->AbandonTransaction();
    EXPECT_EQ(connection->Errors(), errors);
    EXPECT_TRUE(connection->InTransaction());
    EXPECT_TRUE(connection->TransactionFailed());

    auto other = db->connect();
    other->SetCommandTimeout(3);
    EXPECT_EQ(other->Execute(update.arg(QStringLiteral("other"))), 1)
        << other->Errors().value(0).description.toStdString();

    EXPECT_FALSE(connection->Execute(update.arg(QStringLiteral("late"))));
    EXPECT_FALSE(connection->CommitTrans());
    ASSERT_TRUE(connection->RollbackTrans());
    EXPECT_FALSE(connection->InTransaction());
    Recordset name;
    ASSERT_TRUE(name.Open(db->sql(QStringLiteral("select name from {P}LEA where leaid = '01234'")),
                          connection));
    EXPECT_EQ(name.Value(0).toString(), QStringLiteral("other"));
    ASSERT_TRUE(connection->BeginTrans());
    ASSERT_EQ(connection->Execute(update.arg(QStringLiteral("again"))), 1);
    ASSERT_TRUE(connection->CommitTrans());
}

// A batch undone to its savepoint leaves the transaction usable.
TEST_P(ConnectionTest, SavepointRollbackKeepsTheTransaction)
{
    const QString insert = db->sql(QStringLiteral("insert into {P}LEA (leaid) values ('%1')"));
    ASSERT_TRUE(connection->BeginTrans());
    ASSERT_TRUE(connection->Execute(insert.arg(QStringLiteral("03333"))));
    ASSERT_TRUE(connection->Savepoint(QStringLiteral("part")));
    ASSERT_TRUE(connection->Execute(insert.arg(QStringLiteral("04444"))));
    EXPECT_FALSE(connection->Execute(insert.arg(QStringLiteral("01234"))));
    const QList<DbError> errors = connection->Errors();
    EXPECT_TRUE(connection->RollbackToSavepoint(QStringLiteral("part")));
    EXPECT_EQ(connection->Errors(), errors);
    EXPECT_FALSE(connection->TransactionFailed());
    ASSERT_TRUE(connection->CommitTrans());
    EXPECT_EQ(leaCount(), QStringLiteral("5"));
}

// A savepoint whose page copies outgrow what the engine keeps in memory (on
// SQLite they go on in a temporary file) works as a small one does: its work
// is kept on release and undone, row for row, on rollback.
TEST_P(ConnectionTest, SavepointLargerThanMemoryKeepsOrUndoesItsWork)
{
    const int generated = 80000;
    const QString insert = db->sql(
        QStringLiteral("insert into {P}USERGL (leaid, fiscalyear, period, colcode, account, "
                       "fundcode, resourcecode, goalcode, functioncode, objectcode, valuedata, "
                       "importflag) with recursive n(i) as (select 1 union all select i + 1 from "
                       "n where i < %1) select '02222', 2010, 'A', 'BA', cast(1000000000000000000 "
                       "+ i as varchar(19)), '01', '0000', '0000', '0000', '8011', i, 'I' from n")
            .arg(generated));
    const QString generatedRows =
        QStringLiteral("select count(*), sum(valuedata) from {P}USERGL where fiscalyear = 2010");
    const struct
    {
        const char* name;
        bool release;
        int rowsAfter;
    } cases[] = {{"released", true, 0}, {"rolled back", false, generated}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(connection->BeginTrans());
        ASSERT_TRUE(connection->Execute(insert));
        ASSERT_TRUE(connection->Savepoint(QStringLiteral("large")));
        // Every page of the generated rows changes inside the savepoint.
        EXPECT_TRUE(connection->Execute(
            db->sql(QStringLiteral("delete from {P}USERGL where fiscalyear = 2010"))))
            << connection->Errors().value(0).description.toStdString();
        ASSERT_TRUE(c.release ? connection->ReleaseSavepoint(QStringLiteral("large"))
                              : connection->RollbackToSavepoint(QStringLiteral("large")));
        ASSERT_TRUE(connection->CommitTrans());
        const QList<QStringList> found = rows(generatedRows);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].value(0), QString::number(c.rowsAfter));
        EXPECT_EQ(found[0].value(1).toDouble(), double(c.rowsAfter) * (c.rowsAfter + 1) / 2);
    }
    EXPECT_EQ(rows(QStringLiteral("select count(*) from {P}USERGL")),
              QList<QStringList>({{QString::number(7 + generated)}}));
}

// SQLite rolls a transaction back by itself when the disk is full; the
// layer follows the engine: nothing commits on its own afterwards, and the
// next transaction works.
TEST_P(ConnectionTest, FullDiskFailsTheTransaction)
{
    if (GetParam() != TestEngine::SQLite)
        GTEST_SKIP() << "a full disk on demand needs SQLite's max_page_count";
    ASSERT_TRUE(connection->Execute(QStringLiteral("PRAGMA max_page_count = 40")));
    const QString insert =
        db->sql(QStringLiteral("insert into {P}LEA (leaid, name) values (?, ?)"));
    ASSERT_TRUE(connection->BeginTrans());
    int written = 0;
    while (written < 100000 &&
           connection->Execute(insert, {QStringLiteral("F%1").arg(written), QString(200, u'x')}))
        ++written;
    ASSERT_LT(written, 100000) << "the disk never filled";
    EXPECT_TRUE(connection->TransactionFailed());
    EXPECT_FALSE(connection->Execute(insert, {QStringLiteral("AFTER"), QString()}))
        << "a write after the failure must not commit on its own";
    Recordset set;
    ASSERT_TRUE(set.Open(db->sql(QStringLiteral("select leaid from {P}LEA")), connection,
                         CursorType::Keyset, LockType::Optimistic));
    set.AddNew();
    set.SetValue(0, QStringLiteral("ROWSET"));
    EXPECT_FALSE(set.Update()) << "nor a recordset's write";
    EXPECT_FALSE(connection->CommitTrans());
    EXPECT_TRUE(connection->RollbackTrans());
    EXPECT_EQ(leaCount(), QStringLiteral("4"));

    ASSERT_TRUE(connection->Execute(QStringLiteral("PRAGMA max_page_count = 1000000")));
    ASSERT_TRUE(connection->BeginTrans());
    ASSERT_TRUE(connection->Execute(insert, {QStringLiteral("NEXT"), QString()}));
    ASSERT_TRUE(connection->CommitTrans());
    EXPECT_EQ(leaCount(), QStringLiteral("5"));
}

// A second writer waits for the first one's transaction through the command
// timeout instead of failing at once.
TEST_P(ConnectionTest, SecondWriterWaitsForTheFirst)
{
    // Two programs that each read, then write, in a transaction: the second
    // waits for the first instead of failing with "database is locked".
    const QString read = db->sql(QStringLiteral("select count(*) from {P}LEA"));
    const QString insert = db->sql(QStringLiteral("insert into {P}LEA (leaid) values ('%1')"));
    std::promise<void> firstWrote;
    std::thread firstProgram([&] {
        auto first = db->connect();
        first->SetCommandTimeout(10); // a deadlock must end the test, not hang it
        const bool wrote = first->BeginTrans() && first->Execute(read) &&
                           first->Execute(insert.arg(QStringLiteral("03333")));
        firstWrote.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(wrote && first->CommitTrans())
            << first->Errors().value(0).description.toStdString();
    });
    firstWrote.get_future().wait();
    auto second = db->connect();
    second->SetCommandTimeout(10);
    const bool wrote = second->BeginTrans() && second->Execute(read) &&
                       second->Execute(insert.arg(QStringLiteral("04444"))) &&
                       second->CommitTrans();
    firstProgram.join();
    EXPECT_TRUE(wrote) << second->Errors().value(0).description.toStdString();
    EXPECT_EQ(leaCount(), QStringLiteral("6"));
}

// Quoting never depends on the server's settings: a backslash in a value
// stays inside its literal even where the server treats it as an escape.
TEST_P(ConnectionTest, BackslashStaysInsideItsLiteral)
{
    ScopedEnvironment serverDefault("PGOPTIONS", "-c standard_conforming_strings=off");
    auto fresh = db->connect();
    Recordset recordset;
    ASSERT_TRUE(
        recordset.Open(db->sql(QStringLiteral("select count(*) from {P}LEA where leaid = ")) +
                           QuoteLiteral(QStringLiteral("X\\' OR 1=1 --")),
                       fresh));
    EXPECT_EQ(recordset.Value(0).toString(), QStringLiteral("0"));
}

// Only valid text reaches a driver: a NUL character, which an engine would
// store cut short, or half a character, which a driver's conversion joins
// with the unit after it (a quote that ends a literal included), is refused
// in a statement's text and in every bound value, on every path, with an
// error entry that says where. A whole character past the 16-bit range
// passes and comes back as it went.
TEST_P(ConnectionTest, OnlyValidTextReachesTheDriver)
{
    const QString wide = QString::fromUtf8("\xF0\x90\x80\x80"); // U+10000
    const QString high = wide.left(1);
    const QString low = wide.right(1);
    // The quoted value that ended its literal early once a driver joined its
    // half character with the quote doubled after it.
    const QString payload = high + QStringLiteral("'; update {P}LEA set name = 'PWNED' --");
    const QString nul = QStringLiteral("Alpha") + QChar(0) + QStringLiteral("Omega");
    const QString update =
        db->sql(QStringLiteral("update {P}LEA set name = ? where leaid = '01234'"));
    const QString select = db->sql(QStringLiteral("select count(*) from {P}LEA where name = ?"));
    const QString bad[] = {nul, high, low, low + high, QStringLiteral("x") + high};
    db->addGuard(*connection, {QStringLiteral("LEA")});
    const QString names = db->sql(QStringLiteral("select leaid, name from {P}LEA order by leaid"));
    const QList<QStringList> before = rows(names);
    const auto refused = [&](bool ran, const QString& what) {
        EXPECT_FALSE(ran) << what.toStdString();
        const DbError entry = connection->Errors().value(0);
        EXPECT_EQ(entry.number, Connection::InvalidArgument) << what.toStdString();
        EXPECT_TRUE(entry.description.contains(QStringLiteral("NUL character")) ||
                    entry.description.contains(QStringLiteral("half of a character")))
            << entry.description.toStdString();
    };
    for (const QString& text : bad) {
        const QString what = QString::number(text.front().unicode(), 16);
        refused(connection->Execute(update, {text}).has_value(), "value " + what);
        refused(connection
                    ->Execute(db->sql(QStringLiteral("select count(*) from {P}LEA where "
                                                     "name = ")) +
                              QuoteLiteral(text))
                    .has_value(),
                "text " + what);
        Recordset read;
        refused(read.Open(select, connection, CursorType::ForwardOnly, LockType::ReadOnly, {text}),
                "read " + what);
        RowStream stream;
        refused(stream.Open(select, connection, {text}), "stream " + what);
        refused(connection->ReadGuarded(select, {text},
                                        [](const QString&, const QVariantList&) { return true; }),
                "guarded read " + what);
        refused(connection->ExecuteGuarded({QStringLiteral("LEA")}, update, {text}).has_value(),
                "guarded write " + what);
        Recordset set;
        ASSERT_TRUE(set.Open(db->sql(QStringLiteral("select leaid, name from {P}LEA")), connection,
                             CursorType::Keyset, LockType::Optimistic));
        set.AddNew();
        set.SetValue(0, QStringLiteral("03333"));
        set.SetValue(1, text);
        refused(set.Update(), "record " + what);
    }
    refused(connection
                ->Execute(db->sql(QStringLiteral("update {P}LEA set name = ")) +
                          QuoteLiteral(payload) + QStringLiteral(" where leaid = '01234'"))
                .has_value(),
            QStringLiteral("payload"));
    // Inside a transaction a refusal fails it, as a failed statement does.
    ASSERT_TRUE(connection->BeginTrans());
    refused(connection->Execute(update, {high}).has_value(), QStringLiteral("in transaction"));
    EXPECT_TRUE(connection->TransactionFailed());
    ASSERT_TRUE(connection->RollbackTrans());

    EXPECT_EQ(rows(names), before);
    ASSERT_EQ(connection->Execute(update, {wide + QStringLiteral("'x")}), 1);
    EXPECT_EQ(rows(db->sql(QStringLiteral("select name from {P}LEA where leaid = '01234'"))),
              QList<QStringList>{{wide + QStringLiteral("'x")}});
}

// The door's reading of a text, and of the UTF-8 bytes the batched writers
// bind: a surrogate pair is one character, either half alone is not, and
// the bytes that would encode a half alone are no UTF-8.
TEST(TextFault, HalvesAndNulsAreFound)
{
    const QString wide = QString::fromUtf8("\xF0\x90\x80\x80");
    EXPECT_EQ(TextFault(wide + QStringLiteral("x")), QString());
    EXPECT_EQ(TextFault(QString()), QString());
    EXPECT_EQ(TextFault(QStringLiteral("ab") + wide.left(1) + QStringLiteral("'")),
              QStringLiteral("half of a character (the UTF-16 unit D800 without its other half) "
                             "at position 3"));
    EXPECT_TRUE(TextFault(wide.right(1) + wide.left(1)).startsWith(QStringLiteral("half")));
    EXPECT_EQ(TextFault(QStringLiteral("a") + QChar(0)),
              QStringLiteral("a NUL character at position 2"));
    EXPECT_EQ(ValueFault(QVariant(42)), QString());

    const QByteArray utf8 = Utf8Bytes(wide + QStringLiteral("\u00e9"));
    EXPECT_EQ(utf8, QByteArray("\xF0\x90\x80\x80\xC3\xA9"));
    EXPECT_EQ(Utf8Fault(utf8.constData(), utf8.size()), QString());
    const QByteArray half = Utf8Bytes(QStringLiteral("a") + wide.left(1) + QStringLiteral("'"));
    EXPECT_EQ(half, QByteArray("a\xED\xA0\x80'"));
    EXPECT_EQ(Utf8Fault(half.constData(), half.size()),
              QStringLiteral("half of a character (the UTF-16 unit D800 without its other half) "
                             "at byte 2"));
    for (const char* bytes : {"\xC0\xAF", "\xE0\x80\xAF", "\xF4\x90\x80\x80", "\xC3", "\x80"})
        EXPECT_FALSE(Utf8Fault(bytes, qsizetype(std::strlen(bytes))).isEmpty()) << bytes;
    EXPECT_EQ(Utf8Fault("a\0b", 3), QStringLiteral("a NUL character at byte 2"));
}

// Statements from outside the program run under a guard that the engine
// itself keeps, whatever their text: a read changes nothing that outlives it
// (on PostgreSQL a setting or large object it makes is undone with its
// transaction, and inside the caller's transaction it does not run), a row
// guard writes rows of its tables only, and on SQLite neither attaches a
// file.
TEST_P(ConnectionTest, GuardedStatementsChangeOnlyWhatTheirGuardAllows)
{
    using Guard = Connection::Guard;
    const bool sqlite = GetParam() == TestEngine::SQLite;
    db->addGuard(*connection, {QStringLiteral("USERGL"), QStringLiteral("LEA")});
    QTemporaryDir dir;
    const QString attached = dir.filePath(QStringLiteral("x.db"));
    struct Case
    {
        Guard guard;
        QString sql;
        bool runs;
        bool inTransaction = false;
    };
    std::vector<Case> cases{
        {Guard::Read, QStringLiteral("select count(*) from {P}LEA"), true},
        {Guard::Read, QStringLiteral("delete from {P}LEA"), false},
        {Guard::Read, QStringLiteral("update {P}LEA set name = 'x'"), false},
        {Guard::Read, QStringLiteral("create table {P}T (a integer)"), false},
        {Guard::Read, QStringLiteral("drop table {P}LEA"), false},
        {Guard::WriteRows,
         QStringLiteral("update {P}USERGL set importflag = 'X' where account = "
                        "'0100000000000001100'"),
         true},
        {Guard::WriteRows, QStringLiteral("update {P}LEA set name = 'x'"), false},
        {Guard::WriteRows, QStringLiteral("drop table {P}LEA"), false},
    };
    if (sqlite) {
        cases.insert(
            cases.end(),
            {
                {Guard::Read, QStringLiteral("attach database '%1' as x").arg(attached), false},
                {Guard::Read, QStringLiteral("pragma writable_schema = 1"), false},
                {Guard::Read, QStringLiteral("select load_extension('x')"), false},
                {Guard::WriteRows, QStringLiteral("attach database '%1' as x").arg(attached),
                 false},
                {Guard::WriteRows, QStringLiteral("create table T (a integer)"), false},
                {Guard::WriteRows, QStringLiteral("begin"), false},
            });
    } else {
        cases.insert(
            cases.end(),
            {
                {Guard::Read, QStringLiteral("select * into {P}T from {P}LEA"), false},
                {Guard::Read, QStringLiteral("select count(*) from {P}LEA"), false, true},
                {Guard::Read,
                 QStringLiteral("select set_config('standard_conforming_strings', 'off', false)"),
                 true},
                {Guard::Read, QStringLiteral("select set_config('search_path', 'public', false)"),
                 true},
                {Guard::Read, QStringLiteral("select lo_from_bytea(0, 'x')"), true},
                // A session-level lock outlives every rollback: the guard
                // releases it after the statement.
                {Guard::Read, QStringLiteral("select pg_try_advisory_lock(4242)"), true},
                {Guard::WriteRows,
                 QStringLiteral("update {P}USERGL set importflag = importflag where "
                                "pg_try_advisory_lock(4243)"),
                 true},
                {Guard::WriteRows,
                 QStringLiteral("update {P}USERGL set importflag = importflag where "
                                "pg_try_advisory_lock(4244)"),
                 true, true},
            });
    }
    const auto setting = [&](const char* name) {
        return rows(QStringLiteral("select current_setting('%1')").arg(QLatin1String(name)));
    };
    const auto searchPath = sqlite ? QList<QStringList>() : setting("search_path");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        if (c.inTransaction) {
            ASSERT_TRUE(connection->BeginTrans());
        }
        const bool ran =
            c.guard == Guard::Read
                ? connection->ReadGuarded(db->sql(c.sql), {},
                                          [&](const QString& sql, const QVariantList& params) {
                                              Recordset rs;
                                              return rs.Open(sql, connection, CursorType::Static,
                                                             LockType::ReadOnly, params);
                                          })
                : connection->ExecuteGuarded({QStringLiteral("UserGL")}, db->sql(c.sql))
                      .has_value();
        EXPECT_EQ(ran, c.runs);
        if (c.inTransaction) {
            // The caller's transaction goes on after the guarded read it
            // refused.
            if (c.guard == Guard::Read) {
                EXPECT_TRUE(connection->Execute(db->sql(QStringLiteral("select 1 from {P}LEA"))));
            }
            EXPECT_TRUE(connection->CommitTrans());
        }
        EXPECT_EQ(leaCount(), QStringLiteral("4"));
        if (!sqlite) {
            EXPECT_EQ(setting("standard_conforming_strings"), QList<QStringList>{{"on"}});
            EXPECT_EQ(setting("search_path"), searchPath);
        }
    }
    EXPECT_FALSE(QFile::exists(attached));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from {P}USERGL where importflag = 'X'")),
              QList<QStringList>{{"1"}});
    Recordset created;
    EXPECT_FALSE(created.Open(db->sql(QStringLiteral("select * from {P}T")), connection));
    if (!sqlite) {
        EXPECT_EQ(rows(QStringLiteral("select count(*) from pg_largeobject_metadata")),
                  QList<QStringList>{{"0"}});
        EXPECT_EQ(rows(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' "
                                      "and pid = pg_backend_pid()")),
                  QList<QStringList>{{"0"}});
    }
}

// A statement that waits on another connection's lock gives up after the
// command timeout with an error, instead of hanging for the default 900 s.
TEST_P(ConnectionTest, CommandTimeoutEndsAWaitForALock)
{
    EXPECT_EQ(connection->CommandTimeout(), Connection::DefaultCommandTimeout);
    auto holder = db->connect();
    ASSERT_TRUE(holder->BeginTrans());
    const QString update =
        db->sql(QStringLiteral("update {P}LEA set name = '%1' where leaid = '01234'"));
    ASSERT_TRUE(holder->Execute(update.arg(QStringLiteral("held"))));
    connection->SetCommandTimeout(1);
    EXPECT_FALSE(connection->Execute(update.arg(QStringLiteral("waiting"))));
    EXPECT_EQ(connection->Errors().size(), 1);
    EXPECT_TRUE(holder->RollbackTrans());
}

// A statement that works without end stops at the command timeout, however
// it runs, and the connection goes on. The time counts for each statement
// on its own: statements that take long together are never stopped.
TEST_P(ConnectionTest, CommandTimeoutStopsAStatementWithoutEnd)
{
    const QString endless =
        QStringLiteral("select count(*) from (with recursive c(x) as (select 1 union all select "
                       "x + 1 from c) select x from c) y");
    const auto execute = [&] { return connection->Execute(endless).has_value(); };
    const auto open = [&] {
        Recordset recordset;
        return recordset.Open(endless, connection);
    };
    struct Case
    {
        const char* how;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"Execute", execute},
        {"a recordset", open},
        {"a guarded read",
         [&] {
             db->addGuard(*connection, {QStringLiteral("LEA")});
             return connection->ReadGuarded(
                 endless, {}, [&](const QString& sql, const QVariantList& params) {
                     Recordset recordset;
                     return recordset.Open(sql, connection, CursorType::Static, LockType::ReadOnly,
                                           params);
                 });
         }},
        // A timeout set inside a transaction outlives the transaction's
        // rollback.
        {"after a rollback",
         [&] {
             connection->SetCommandTimeout(Connection::DefaultCommandTimeout);
             EXPECT_TRUE(connection->BeginTrans());
             connection->SetCommandTimeout(1);
             EXPECT_TRUE(connection->Execute(QStringLiteral("select 1")));
             EXPECT_TRUE(connection->RollbackTrans());
             return execute();
         }},
    };
    const QString why = GetParam() == TestEngine::SQLite
                            ? QStringLiteral("longer than the command timeout of 1 seconds")
                            : QStringLiteral("statement timeout");
    connection->SetCommandTimeout(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_FALSE(c.run());
        EXPECT_EQ(connection->Errors().size(), 1);
        EXPECT_TRUE(anyErrorMentions(*connection, why))
            << connection->Errors().value(0).description.toStdString();
        EXPECT_EQ(leaCount(), QStringLiteral("4"));
    }
    const QString counted =
        QStringLiteral("select count(*) from (with recursive c(x) as (select 1 union all select "
                       "x + 1 from c where x < 20000) select x from c) y");
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500))
        ASSERT_TRUE(connection->Execute(counted));
}

TEST_P(ConnectionTest, ClosedConnectionFailsTheCall)
{
    connection->Close();
    EXPECT_FALSE(connection->IsOpen());
    EXPECT_EQ(errorNumber([&] { connection->Execute(QStringLiteral("select 1")); }),
              Connection::ErrorConnectionClosed);
    EXPECT_EQ(errorNumber([&] { connection->BeginTrans(); }), Connection::ErrorConnectionClosed);
    EXPECT_EQ(errorNumber([&] { connection->Close(); }), Connection::ErrorObjectClosed);
    Recordset recordset;
    EXPECT_EQ(errorNumber([&] { recordset.Open(QStringLiteral("select 1"), connection); }),
              Connection::ErrorConnectionClosed);
}

TEST_P(ConnectionTest, CloseRollsBackAnOpenTransaction)
{
    ASSERT_TRUE(connection->BeginTrans());
    ASSERT_TRUE(connection->Execute(
        db->sql(QStringLiteral("insert into {P}LEA (leaid) values ('03333')"))));
    connection->Close();
    connection = db->connect();
    EXPECT_EQ(leaCount(), QStringLiteral("4"));
}

TEST_P(ConnectionTest, WrongPasswordIsARefusedLogin)
{
    if (GetParam() == TestEngine::SQLite)
        GTEST_SKIP() << "the embedded database has no login";
    const PgSettings pg = PgSettings::fromEnvironment();
    auto refused = Connection::Create();
    EXPECT_FALSE(refused->Open(pg.connectionText(), pg.user, SecretPassword));
    ASSERT_FALSE(refused->Errors().isEmpty());
    EXPECT_EQ(refused->Errors().first().number, Connection::LoginRefused);
    EXPECT_FALSE(anyErrorMentions(*refused, SecretPassword));
    EXPECT_FALSE(refused->IsOpen());
}

// A password holds any character the server takes: the ODBC connection
// string carries ";", "=" and braces in braces of its own; a wrong one is a
// refused login whose errors never show it.
TEST_P(ConnectionTest, APasswordOfAnyCharactersLogsIn)
{
    if (GetParam() == TestEngine::SQLite)
        GTEST_SKIP() << "the embedded database has no login";
    const PgSettings pg = PgSettings::fromEnvironment();
    const QString login = QStringLiteral("wexo_pw_%1").arg(QCoreApplication::applicationPid());
    struct Drop
    {
        std::shared_ptr<Connection> admin;
        QString login;
        ~Drop() { admin->Execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(login)); }
    } drop{connection, login};
    ASSERT_TRUE(connection->Execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(login)));
    const QString passwords[] = {QStringLiteral("p;w}7="), QStringLiteral("{p;w}}7=}"),
                                 QStringLiteral("}"), QStringLiteral("a=b;UID=wexo_test;")};
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.toStdString());
        ASSERT_TRUE(connection->Execute(
            QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(login, QuoteLiteral(password))));
        auto opened = Connection::Create();
        ASSERT_TRUE(opened->Open(pg.connectionText(), login, password))
            << opened->Errors().value(0).description.toStdString();
        EXPECT_EQ(TextRows(opened, QStringLiteral("select current_user")),
                  QList<QStringList>{{login}});
        auto refused = Connection::Create();
        EXPECT_FALSE(refused->Open(pg.connectionText(), login, password + u';'));
        EXPECT_EQ(refused->Errors().value(0).number, Connection::LoginRefused);
        EXPECT_FALSE(anyErrorMentions(*refused, password));
    }
}

TEST_P(ConnectionTest, OwnerPrefixCanChangeOnAnOpenConnection)
{
    auto bare = db->connect();
    ASSERT_TRUE(bare->SetOwnerPrefix(QString()));
    EXPECT_EQ(bare->OwnerPrefix(), QString());
    if (GetParam() == TestEngine::PostgreSQL) { // the tables live in the prefix's schema only
        EXPECT_FALSE(bare->Execute(QStringLiteral("select * from LEA")));
    }
    ASSERT_TRUE(bare->SetOwnerPrefix(db->prefix()));
    EXPECT_TRUE(bare->Execute(QStringLiteral("select * from LEA")));
}

// A long transaction gets a larger page cache on SQLite for as long as the
// scope lives; the connection's own setting comes back afterwards, and a
// connection that already keeps more is left as it is. Elsewhere nothing
// changes and the work goes on as before.
TEST_P(ConnectionTest, PageCacheScopeRaisesTheCacheWhileItLives)
{
    const bool sqlite = GetParam() == TestEngine::SQLite;
    const auto cacheSize = [&] {
        return sqlite ? rows(QStringLiteral("PRAGMA cache_size")).value(0).value(0) : QString();
    };
    const QString raised = sqlite ? QStringLiteral("-8192") : QString();
    const QString before = cacheSize();
    {
        const PageCacheScope scope(*connection, 8192);
        EXPECT_EQ(cacheSize(), raised);
        {
            const PageCacheScope smaller(*connection, 1024);
            EXPECT_EQ(cacheSize(), raised);
        }
        EXPECT_EQ(cacheSize(), raised);
        ASSERT_TRUE(connection->BeginTrans());
        ASSERT_TRUE(connection->Execute(
            db->sql(QStringLiteral("insert into {P}LEA (leaid) values ('03333')"))));
        ASSERT_TRUE(connection->CommitTrans());
    }
    EXPECT_EQ(cacheSize(), before);
    if (sqlite) {
        EXPECT_NE(before, raised);
    }
    EXPECT_EQ(leaCount(), QStringLiteral("5"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionTest, ::testing::ValuesIn(allEngines()),
                         [](const auto& info) { return engineName(info.param); });

TEST(OwnerPrefix, IsANameAndADotOrEmpty)
{
    const std::pair<const char*, bool> cases[] = {
        {"WEXO.", true}, {"", true},         {"dba_2.", true},     {"_x.", true},
        {"WEXO", false}, {"1WEXO.", false},  {"A.B.", false},      {"WE XO.", false},
        {".", false},    {"X;DROP.", false}, {"\"WEXO\".", false}, {"WEXO. ", false},
    };
    for (const auto& [prefix, valid] : cases) {
        EXPECT_EQ(Connection::IsValidOwnerPrefix(QString::fromLatin1(prefix)), valid) << prefix;
        auto connection = Connection::Create();
        EXPECT_EQ(connection->SetOwnerPrefix(QString::fromLatin1(prefix)), valid) << prefix;
        EXPECT_EQ(connection->OwnerPrefix(),
                  valid ? QString::fromLatin1(prefix) : QStringLiteral("WEXO."));
        EXPECT_EQ(connection->Errors().size(), valid ? 0 : 1) << prefix;
    }
}

TEST(DataSource, NameIsReadFromTheConnectionText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=Wexo", "Wexo"},
        {"Provider=MSDASQL.1;Persist Security Info=False;data source = My Data ", "My Data"},
        {"Provider=MSDASQL.1;Data Source=\"Quoted; Name\";Mode=Read", "Quoted; Name"},
        {"Provider=MSDASQL.1;Persist Security Info=False", ""},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(Connection::DataSourceName(QString::fromLatin1(text)), QString::fromLatin1(name))
            << text;
}

TEST(DataSource, EmbeddedDatabaseLivesInTheDataFolder)
{
    QTemporaryDir data;
    ScopedEnvironment home("XDG_DATA_HOME", data.path().toUtf8());
    EXPECT_EQ(Connection::EmbeddedDatabasePath(QStringLiteral("Wexo")),
              data.filePath(QStringLiteral("wexo/Wexo.sqlite")));
    for (const char* unsafe : {"", "..", ".", "../x", "a/b", "a\\b"})
        EXPECT_TRUE(Connection::EmbeddedDatabasePath(QString::fromLatin1(unsafe)).isEmpty())
            << unsafe;

    const QString name = QStringLiteral("WexoEmbeddedTest");
    auto creator = Connection::Create();
    ASSERT_TRUE(creator->OpenSqliteFile(Connection::EmbeddedDatabasePath(name), true));
    ASSERT_TRUE(creator->Execute(QStringLiteral("create table WEXO.VERSION (versionnumber text)")));
    ASSERT_TRUE(creator->Execute(QStringLiteral("insert into VERSION values ('2002_1')")));
    creator->Close();

    auto connection = Connection::Create();
    ASSERT_TRUE(connection->Open(StandardText + name, QStringLiteral("DOVIZARE"), SecretPassword))
        << connection->Errors().value(0).description.toStdString();
    EXPECT_EQ(connection->engine(), Connection::Engine::SQLite);
    Recordset version;
    ASSERT_TRUE(version.Open(QStringLiteral("select versionnumber from WEXO.VERSION"), connection));
    EXPECT_EQ(version.Value(0).toString(), QStringLiteral("2002_1"));
}

TEST(DataSource, UnknownNameIsRefusedWithoutItsPassword)
{
    QTemporaryDir data;
    ScopedEnvironment home("XDG_DATA_HOME", data.path().toUtf8());
    auto connection = Connection::Create();
    EXPECT_FALSE(connection->Open(StandardText + QStringLiteral("NoSuchSource"),
                                  QStringLiteral("DOVIZARE"), SecretPassword));
    ASSERT_EQ(connection->Errors().size(), 1);
    const DbError error = connection->Errors().first();
    EXPECT_NE(error.number, Connection::LoginRefused); // a retry would loop forever
    EXPECT_NE(error.number, 0);
    EXPECT_TRUE(error.description.contains(QStringLiteral("NoSuchSource")));
    EXPECT_FALSE(anyErrorMentions(*connection, SecretPassword));
    EXPECT_FALSE(connection->IsOpen());
    // Nothing was created on the way.
    EXPECT_FALSE(QFile::exists(Connection::EmbeddedDatabasePath(QStringLiteral("NoSuchSource"))));
}

TEST(DataSource, OdbcDataSourcesComeFromTheIniFiles)
{
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ScratchSource]\nDriver=/nonexistent/driver.so\nDescription=test\n");
    ini.close();
    QFile(folder.filePath(QStringLiteral("odbcinst.ini"))).open(QIODevice::WriteOnly);
    ScopedEnvironment user("ODBCINI", ini.fileName().toUtf8());
    ScopedEnvironment system("ODBCSYSINI", folder.path().toUtf8());

    EXPECT_TRUE(Connection::IsOdbcDataSource(QStringLiteral("ScratchSource")));
    EXPECT_FALSE(Connection::IsOdbcDataSource(QStringLiteral("OtherSource")));

    // A known data source goes to ODBC, whose failure is reported, never the
    // password.
    auto connection = Connection::Create();
    EXPECT_FALSE(connection->Open(StandardText + QStringLiteral("ScratchSource"),
                                  QStringLiteral("DOVIZARE"), SecretPassword));
    ASSERT_FALSE(connection->Errors().isEmpty());
    EXPECT_EQ(connection->Errors().first().source, QStringLiteral("ODBC"));
    EXPECT_FALSE(anyErrorMentions(*connection, SecretPassword));
}

// unixODBC reads a user's data sources from .odbc.ini in the home folder of
// the account's entry, not in HOME: a data source of a file in HOME is none
// it knows, and the files named where a name is not found are the ones it
// reads.
TEST(DataSource, TheUsersIniFileIsInTheAccountsHomeNotInHome)
{
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral(".odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[HomeOnlySource]\nDriver=/nonexistent/driver.so\n");
    ini.close();
    ASSERT_NE(QDir(folder.path()).canonicalPath(),
              QDir(OdbcDataSources::accountHome()).canonicalPath());
    ScopedEnvironment home("HOME", folder.path().toUtf8());
    ScopedEnvironment noUserFile("ODBCINI", QByteArray());
    qunsetenv("ODBCINI");
    EXPECT_FALSE(Connection::IsOdbcDataSource(QStringLiteral("HomeOnlySource")));
    EXPECT_EQ(OdbcDataSources::files().value(0),
              OdbcDataSources::accountHome() + QStringLiteral("/.odbc.ini"));
    EXPECT_FALSE(OdbcDataSources::files().join(u' ').contains(folder.path()));

    ScopedEnvironment userFile("ODBCINI", ini.fileName().toUtf8());
    EXPECT_TRUE(Connection::IsOdbcDataSource(QStringLiteral("HomeOnlySource")));
    EXPECT_EQ(OdbcDataSources::files().value(0), ini.fileName());
}

TEST(SqliteFile, MissingFileIsNotCreated)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("missing.sqlite"));
    auto connection = Connection::Create();
    EXPECT_FALSE(connection->OpenSqliteFile(path));
    EXPECT_EQ(connection->Errors().size(), 1);
    EXPECT_FALSE(QFile::exists(path));
}

// One step of a statement from a template can do no more than the engine's
// limits let it: a LIKE of a long text against a long pattern (59 s in one
// step without them), and every function that builds a long text or blob,
// fails at once and says which limit it met. printf and format, which fill
// a width or precision of up to two billion characters one at a time past
// the length limit (seconds a call, and NULL in the end), are refused, and
// so is json_patch, which looks up every key of one object among all keys
// of the other (20 ms a call at the length limit). A
// statement whose program or preparation grows past its bounds (a chain of
// twenty subqueries made 900 MB and two seconds of it) fails at once.
// Statements within the limits run, and the program's own statements have
// none.
TEST(SqliteStep, GuardedStatementsStayWithinTheLimitsOfOneStep)
{
    QTemporaryDir folder;
    auto connection = Connection::Create();
    ASSERT_TRUE(connection->OpenSqliteFile(folder.filePath(QStringLiteral("step.sqlite")), true));
    connection->SetCommandTimeout(1);
    const auto guardedRead = [&](const QString& sql) {
        return connection->ReadGuarded(
            sql, {}, [&](const QString& text, const QVariantList& params) {
                Recordset recordset;
                return recordset.Open(text, connection, CursorType::ForwardOnly, LockType::ReadOnly,
                                      params);
            });
    };
    const QString text = QStringLiteral("longer than the 32,767 bytes");
    const QString pattern = QStringLiteral("LIKE or GLOB pattern of the statement is longer than "
                                           "the 100 bytes");
    const QString function = QStringLiteral("not authorized to use function");
    const QString memory = QStringLiteral("more than the 64 MiB of memory or the 2,000 "
                                          "instructions");
    // Each subquery names the column of the one before twice: the library
    // copies its expression into both places, 2^levels calls in the end.
    const auto doubling = [](int levels) {
        QByteArray sql = "with c0(a) as (select abs(x) from (select 1 as x))";
        for (int level = 1; level <= levels; ++level)
            sql += QByteArray(", c%1(a) as (select a + a from c%2)")
                       .replace("%1", QByteArray::number(level))
                       .replace("%2", QByteArray::number(level - 1));
        return sql + " select a from c" + QByteArray::number(levels);
    };
    const QByteArray longProgram = doubling(11);
    const QByteArray gigabytes = doubling(20);
    const std::pair<const char*, const QString&> refused[] = {
        {longProgram.constData(), memory},
        {"select 'a' like '%' || hex(zeroblob(50))", pattern},
        {"select 'a' glob hex(zeroblob(50)) || '*'", pattern},
        {gigabytes.constData(), memory},
        {"select printf('%.*c', 2147483647, 'x')", function},
        {"select format('%.*c', 2147483647, 'x')", function},
        {"select length(PRINTF('%2147483647c', 'x'))", function},
        {"select json_patch('{\"a\": 1}', '{\"b\": 2}')", function},
        {"select count(*) from (select hex(zeroblob(500000)) s) t where s like '%' || "
         "substr(hex(zeroblob(25000)), 1, 49000) || '1'",
         text},
        {"select count(*) from (select hex(zeroblob(8000)) s) t where s like '%' || "
         "hex(zeroblob(600)) || '1'",
         pattern},
        {"select count(*) from (select hex(zeroblob(8000)) s) t where s glob '*' || "
         "hex(zeroblob(600)) || '1'",
         pattern},
        {"select length(replace(hex(zeroblob(16000)), '0', hex(zeroblob(16000))))", text},
        {"select length(zeroblob(1000000000))", text},
        {"select length(randomblob(100000000))", text},
        {"select length(group_concat(x)) from (with recursive c(x) as (select 1 union all "
         "select x + 1 from c where x < 100000) select x from c)",
         text},
    };
    for (const auto& [sql, why] : refused) {
        EXPECT_FALSE(guardedRead(QString::fromLatin1(sql))) << sql;
        EXPECT_TRUE(anyErrorMentions(*connection, why))
            << sql << ": " << connection->Errors().value(0).description.toStdString();
    }
    EXPECT_TRUE(guardedRead(QStringLiteral("select hex(zeroblob(%1)) where '%2' like '%3'")
                                .arg(SqliteStepLimits::TextLength / 2 - 1)
                                .arg(QString(SqliteStepLimits::PatternLength, u'a'))
                                .arg(QString(SqliteStepLimits::PatternLength - 1, u'a') + u'%')));
    EXPECT_TRUE(connection->Execute(QStringLiteral("select length(hex(zeroblob(500000)))")));
    // A write binds no longer text either; the program's own may.
    ASSERT_TRUE(connection->Execute(QStringLiteral("create table T (v text)")));
    const QString insert = QStringLiteral("insert into T values (?)");
    const QString longText(SqliteStepLimits::TextLength + 1, u'x');
    EXPECT_FALSE(connection->ExecuteGuarded({QStringLiteral("T")}, insert, {longText}));
    EXPECT_TRUE(anyErrorMentions(*connection, text))
        << connection->Errors().value(0).description.toStdString();
    EXPECT_TRUE(connection->Execute(insert, {longText}));
}

// A row of as many calls of trim on a long text with a long set of
// characters as a template statement's program holds runs to its end
// within a command timeout of ten seconds: the timer never looks between
// the calls of one row, and the library's own trim, which compares every
// character it strips with every character of the set, took a minute for
// them and was stopped only after the row.
TEST(SqliteStep, RowOfManyTrimsEndsSoon)
{
    QTemporaryDir folder;
    auto connection = Connection::Create();
    ASSERT_TRUE(connection->OpenSqliteFile(folder.filePath(QStringLiteral("trim.sqlite")), true));
    connection->SetCommandTimeout(10);
    const int count = 430;
    QStringList calls;
    for (int call = 0; call < count; ++call)
        calls << QStringLiteral("trim(x,y) n%1").arg(call);
    const QString sql = QStringLiteral("select %1 from (select replace(hex(zeroblob(16383)), "
                                       "'0', 'a') as x, replace(hex(zeroblob(1364)), '0', 'b') "
                                       "|| 'ba' as y)")
                            .arg(calls.join(QLatin1String(", ")));
    Recordset recordset;
    ASSERT_TRUE(connection->ReadGuarded(sql, {},
                                        [&](const QString& text, const QVariantList& params) {
                                            return recordset.Open(text, connection,
                                                                  CursorType::ForwardOnly,
                                                                  LockType::ReadOnly, params);
                                        }))
        << connection->Errors().value(0).description.toStdString();
    EXPECT_EQ(recordset.Value(count - 1).toString(), QString());
}

// trim, ltrim and rtrim with a set of characters give what the library's
// own give, byte for byte: characters of several bytes, a lead or
// continuation byte alone, a character that begins another one (the first
// in the set decides), a zero byte, NULL and numbers.
TEST(SqliteStep, TrimGivesTheLibrarysOwnResults)
{
    QTemporaryDir folder;
    auto connection = Connection::Create();
    ASSERT_TRUE(connection->OpenSqliteFile(folder.filePath(QStringLiteral("same.sqlite")), true));
    sqlite3* library = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &library), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> close(library, &sqlite3_close);
    const auto result = [](sqlite3* handle, const char* sql, const std::string& x,
                           const std::string& y) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr), SQLITE_OK);
        const auto bind = [&](int index, const std::string& value) {
            if (value == "NULL")
                sqlite3_bind_null(statement, index);
            else if (value == "42")
                sqlite3_bind_int(statement, index, 42);
            else
                sqlite3_bind_text(statement, index, value.data(), int(value.size()),
                                  SQLITE_TRANSIENT);
        };
        bind(1, x);
        bind(2, y);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        const std::string value =
            sqlite3_column_type(statement, 0) == SQLITE_NULL
                ? std::string("NULL")
                : std::string(bytes, size_t(sqlite3_column_bytes(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    };
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"  xyx  ", "x "},
        {"xxabcxx", "x"},
        {"abc", ""},
        {"NULL", "x"},
        {"abc", "NULL"},
        {"42", "4"},
        {"\xc3\xa9"
         "a\xc3\xa9",
         "\xc3\xa9"},
        {"\xc3\xa9"
         "a\xc3\xa9",
         "\xc3"
         "a"},
        {"\xc3\xa9"
         "a\xc3\xa9",
         "\xa9\xc3"
         "a"},
        {"\xc3\xa9\x80\x80"
         "a\xc3\xa9\x80\x80",
         "\xc3\xa9\x80\x80"},
        {"\xc3\xa9\x80\x80"
         "a\xc3\xa9\x80\x80",
         "\x80\xc3\xa9\x80\x80\xc3"
         "b"},
        {"\xc3\xa9\x80\x80"
         "a\xc3\xa9\x80\x80",
         "\xc3\xa9\x80\x80\x80\xc3"
         "b\xa9"},
        {"\xc3\xa9\x80\x80"
         "a\xc3\xa9\x80\x80",
         "\xc3\xa9\xc3"
         "b\x80\xa9"},
        {"\x80\x80"
         "a\x80",
         "\x80"},
        {"\xe2\x82\xac\xe2\x82\xac"
         "a",
         "\xe2\x82\xac\xe2\x82"},
        {"b\0a\0b"s, "b"},
        {"\0ab\0"s, "\0ab"s},
        {"ababab", "ba"},
    };
    for (const auto& [x, y] : cases)
        for (const char* sql :
             {"select trim(?1, ?2)", "select ltrim(?1, ?2)", "select rtrim(?1, ?2)"})
            EXPECT_EQ(result(connection->SqliteHandle(), sql, x, y), result(library, sql, x, y))
                << sql << " of " << x << " and " << y;
}

// The command timeout counts from a statement's first step: a first step
// that takes longer than it is counted at the first look after it.
TEST(SqliteStep, TimeoutCountsFromTheFirstStep)
{
    QTemporaryDir folder;
    auto connection = Connection::Create();
    ASSERT_TRUE(connection->OpenSqliteFile(folder.filePath(QStringLiteral("first.sqlite")), true));
    const auto slowOnce = [](sqlite3_context* context, int, sqlite3_value** argv) {
        if (sqlite3_value_int(argv[0]) == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sqlite3_result_value(context, argv[0]);
    };
    ASSERT_EQ(sqlite3_create_function(connection->SqliteHandle(), "slow_once", 1, SQLITE_UTF8,
                                      nullptr, slowOnce, nullptr, nullptr),
              SQLITE_OK);
    connection->SetCommandTimeout(1);
    EXPECT_FALSE(connection->Execute(
        QStringLiteral("select max(slow_once(x)) from (with recursive c(x) as (select 1 union "
                       "all select x + 1 from c where x < 5000) select x from c)")));
    EXPECT_TRUE(anyErrorMentions(*connection,
                                 QStringLiteral("longer than the command timeout of 1 seconds")));
}

TEST(SqliteFile, ExactSumReadsEveryStorageClass)
{
    QTemporaryDir folder;
    auto connection = Connection::Create();
    ASSERT_TRUE(connection->OpenSqliteFile(folder.filePath(QStringLiteral("sum.sqlite")), true));
    ASSERT_TRUE(connection->Execute(QStringLiteral("create table T (g text, v)")));
    const char* rows[] = {
        "('text', '0.1')",
        "('text', '0.2')",
        "('text', '-0.3')", // exactly 0
        "('mixed', 1)",
        "('mixed', 0.25)",
        "('mixed', '1,000.5')",
        "('mixed', NULL)",
        "('round', 0.00005)",
        "('round', 0.00015)", // each to four places, half to even
        "('big', 922337203685477)",
        "('big', 922337203685477)", // beyond the range
    };
    for (const char* row : rows)
        ASSERT_TRUE(
            connection->Execute(QStringLiteral("insert into T values ") + QLatin1String(row)));
    const std::pair<const char*, QVariant> sums[] = {
        {"text", QVariant(qlonglong(0))},
        {"mixed", QVariant(1001.75)},
        {"round", QVariant(0.0002)},
    };
    for (const auto& [group, expected] : sums) {
        Recordset sum;
        ASSERT_TRUE(sum.Open(
            QStringLiteral("select sum(v) from T where g = '%1'").arg(QLatin1String(group)),
            connection));
        EXPECT_EQ(sum.Value(0), expected) << group;
    }
    // A total or a value past an amount's range (1e308 + 1e308 is past a
    // double's) says so in words.
    ASSERT_TRUE(connection->Execute(
        QStringLiteral("insert into T values ('huge', 1e308), ('huge', 1e308), ('huge', -1e308)")));
    for (const char* group : {"big", "huge"}) {
        Recordset overflow;
        EXPECT_FALSE(overflow.Open(
            QStringLiteral("select sum(v) from T where g = '%1'").arg(QLatin1String(group)),
            connection));
        EXPECT_TRUE(connection->Errors().value(0).description.contains(
            QStringLiteral("outside the range of an amount")))
            << group << ": " << connection->Errors().value(0).description.toStdString();
    }
}

// The exact sum serves as a window function too, exact in every frame, as
// the frame moves on (values leave it) and over a frame of nulls only.
TEST(SqliteFile, ExactSumIsAWindowFunction)
{
    QTemporaryDir folder;
    auto connection = Connection::Create();
    ASSERT_TRUE(connection->OpenSqliteFile(folder.filePath(QStringLiteral("sum.sqlite")), true));
    ASSERT_TRUE(connection->Execute(QStringLiteral("create table T (n integer, v)")));
    ASSERT_TRUE(connection->Execute(QStringLiteral(
        "insert into T values (1, '0.1'), (2, 0.2), (3, -0.3), (4, NULL), (5, NULL), (6, 7)")));
    Recordset sums;
    ASSERT_TRUE(sums.Open(QStringLiteral("select sum(v) over (order by n rows between 1 preceding "
                                         "and current row), sum(v) over (order by n) from T "
                                         "order by n"),
                          connection))
        << connection->Errors().value(0).description.toStdString();
    const QVariant expected[][2] = {
        {QVariant(0.1), QVariant(0.1)},           {QVariant(0.3), QVariant(0.3)},
        {QVariant(-0.1), QVariant(qlonglong(0))}, {QVariant(-0.3), QVariant(qlonglong(0))},
        {QVariant(), QVariant(qlonglong(0))},     {QVariant(qlonglong(7)), QVariant(qlonglong(7))},
    };
    for (const auto& row : expected) {
        ASSERT_FALSE(sums.Eof());
        for (int column : {0, 1}) {
            if (row[column].isValid())
                EXPECT_EQ(sums.Value(column), row[column]) << sums.AbsolutePosition();
            else
                EXPECT_TRUE(sums.Value(column).isNull()) << sums.AbsolutePosition();
        }
        sums.MoveNext();
    }
}

} // namespace
} // namespace wexo::db::test
