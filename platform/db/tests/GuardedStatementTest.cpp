#include "Connection.h"
#include "CreateDbCommand.h"
#include "EngineTest.h"
#include "GuardPlan.h"
#include "GuardRoles.h"
#include "Recordset.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QVariant>
#include <optional>

namespace wexo::db::test {
namespace {

// On PostgreSQL the server holds a statement from outside the program to
// its guard role, whatever its text does to get out: these texts are run
// through the guard directly, as if every check of their text had let them
// through.
class GuardedStatementTest : public EngineTest
{
protected:
    void SetUp() override
    {
        open(TestEngine::PostgreSQL);
        if (!db)
            return;
        db->run(*connection,
                {
                    // A table of the login's that no guard role may read.
                    QStringLiteral("CREATE TABLE {P}SECRET (word VARCHAR(10))"),
                    QStringLiteral("INSERT INTO {P}SECRET VALUES ('hidden')"),
                    QStringLiteral("CREATE FUNCTION {P}hf_write() RETURNS integer LANGUAGE sql AS "
                                   "'UPDATE {P}LEA SET name = ''Taken''; SELECT 1'"),
                    QStringLiteral("CREATE FUNCTION {P}hf_end(integer) RETURNS boolean "
                                   "LANGUAGE sql AS 'SELECT pg_terminate_backend($1)'"),
                    // Runs any statement as its caller: what a text could run
                    // if the server took more than one statement of it.
                    QStringLiteral("CREATE FUNCTION {P}hf_run(text) RETURNS integer LANGUAGE "
                                   "plpgsql AS 'BEGIN EXECUTE $1; RETURN 1; END'"),
                });
        login = rows(QStringLiteral("select session_user"))[0][0];
    }

    void addGuard()
    {
        db->addGuard(*connection, {QStringLiteral("USERGL"), QStringLiteral("LEA")});
    }

    // The rows a guarded read hands back, or nothing when it failed.
    std::optional<QList<QStringList>> read(const QString& sql, const QVariantList& params = {})
    {
        QList<QStringList> result;
        const bool ran = connection->ReadGuarded(
            db->sql(sql), params, [&](const QString& text, const QVariantList& values) {
                Recordset rs;
                if (!rs.Open(text, connection, CursorType::Static, LockType::ReadOnly, values))
                    return false;
                QStringList names;
                for (int i = 0; i < rs.FieldCount(); ++i)
                    names.append(rs.FieldName(i));
                result.append(names);
                for (; !rs.Eof(); rs.MoveNext()) {
                    QStringList row;
                    for (int i = 0; i < rs.FieldCount(); ++i)
                        row.append(rs.Value(i).isNull()
                                       ? QStringLiteral("NULL")
                                       : QStringLiteral("%1:%2").arg(
                                             QString::fromLatin1(rs.Value(i).typeName()),
                                             rs.Value(i).toString()));
                    result.append(row);
                }
                return true;
            });
        if (!ran)
            return std::nullopt;
        return result;
    }

    // Runs statements as a login that may act as the roles of the guard,
    // which no login holds: the test's login may create roles, and takes
    // them for as long as the statements run.
    void asTheGuardsOwner(const QStringList& statements)
    {
        const std::optional<GuardRoles> roles = GuardRoles::of(*connection);
        ASSERT_TRUE(roles);
        const QString both = roles->reader + QStringLiteral(", ") + roles->writer;
        db->run(*connection,
                QStringList{QStringLiteral("GRANT %1 TO current_user").arg(both)} + statements +
                    QStringList{QStringLiteral("REVOKE %1 FROM current_user").arg(both)});
    }

    std::optional<int> write(const QString& sql)
    {
        return connection->ExecuteGuarded({QStringLiteral("USERGL")}, db->sql(sql));
    }

    QString firstError() const { return connection->Errors().value(0).description; }

    // A command of wexo-createdb on this database as its error quotes it:
    // run by the login that owns the schema.
    QString ownersCommand(const QStringList& arguments) const
    {
        return u'"' +
               CreateDbCommand::line(qEnvironmentVariable("WEXO_TEST_PG_DSN"), login, db->prefix(),
                                     arguments) +
               u'"';
    }

    // A write of every row that runs the statement once, as the writing
    // role, through hf_run.
    std::optional<int> writeRunning(const QString& statement)
    {
        return write(QStringLiteral("update {P}USERGL set importflag = importflag where "
                                    "(select {P}hf_run(%1)) = 1")
                         .arg(QuoteLiteral(db->sql(statement))));
    }

    // What the program's session holds: cursors (the driver reads this query
    // through one of its own), prepared statements made by SQL, channels it
    // listens on, its statement timeout and user.
    std::string session()
    {
        return rows(QStringLiteral(
                        "select (select count(*) from pg_catalog.pg_cursors where statement not "
                        "like "
                        "'%pg_catalog.pg_cursors%'), (select count(*) "
                        "from pg_catalog.pg_prepared_statements where from_sql), (select count(*) "
                        "from pg_catalog.pg_listening_channels()), "
                        "current_setting('statement_timeout'), current_user"))
            .value(0)
            .join(u' ')
            .toStdString();
    }
    std::string cleanSession() const { return "0 0 0 2min " + login.toStdString(); }

    QString login;
};

// A read hands back its rows in their order, with the names and types of
// its columns (names repeated as the query repeats them), its values bound
// by their use whatever characters they hold.
TEST_F(GuardedStatementTest, ReadsHandBackTheRowsAsTheQueryGaveThem)
{
    if (!db)
        return;
    addGuard();
    using Rows = QList<QStringList>;
    EXPECT_EQ(read(QStringLiteral("select leaid, leaid, count(*) as n from {P}USERGL where "
                                  "valuedata > ? group by leaid order by leaid desc"),
                   {QStringLiteral("5")}),
              (Rows{{"leaid", "leaid", "n"},
                    {"QString:05678", "QString:05678", "qlonglong:1"},
                    {"QString:01234", "QString:01234", "qlonglong:2"}}));
    EXPECT_EQ(read(QStringLiteral("select valuedata, name from {P}USERGL, {P}LEA where "
                                  "{P}LEA.leaid = {P}USERGL.leaid and account = ? and name = ?"),
                   {QStringLiteral("0100000000000001100"), QStringLiteral("Alpha Unified")}),
              (Rows{{"valuedata", "name"}, {"QString:10", "QString:Alpha Unified"}}));
    const QString odd = QStringLiteral("O'Brien \"{North}\" \\ , $1 ?");
    EXPECT_EQ(read(QStringLiteral("select cast(? as text) as v, cast(? as text) as w"),
                   {odd, QVariant()}),
              (Rows{{"v", "w"}, {"QString:" + odd, "NULL"}}));
    EXPECT_EQ(read(QStringLiteral("select name from {P}LEA where leaid = '00000'")),
              (Rows{{"name"}}));
}

// What was seen getting out of a role taken with SET ROLE: text that hides
// a COMMIT and a write, a switch back to the login, a signal to another
// session of the login, a read of the login's table through a function that
// runs SQL of its own, a write through a plain function. Each is stopped by
// the server, and the session goes on as the program's.
TEST_F(GuardedStatementTest, HostileTextsReachNoMoreThanTheirRole)
{
    if (!db)
        return;
    addGuard();
    const std::shared_ptr<Connection> other = db->connect();
    const QString otherSession = TextRows(other, QStringLiteral("select pg_backend_pid()"))[0][0];
    const QString rename = QStringLiteral("update {P}LEA set name = 'MULTI' where leaid = '01234'");
    const QString nothing = QStringLiteral("update {P}USERGL set importflag = importflag where ");
    const QString reads[] = {
        QStringLiteral("select $€$'$€$; commit; ") + rename,
        // Closes the guard's own wrapping, so that what follows parses.
        QStringLiteral("select 1) q; commit; %1; select * from (select 1").arg(rename),
        QStringLiteral("select 1) q; %1; select * from (select 1").arg(rename),
        QStringLiteral("select U&\"set_config\" UESCAPE '!' ('role', '%1', true)").arg(login),
        QStringLiteral("select set_config('role', '%1', false)").arg(login),
        QStringLiteral("select set_config('session_authorization', '%1', false)").arg(login),
        QStringLiteral("select pg_terminate_backend(%1)").arg(otherSession),
        QStringLiteral("select {P}hf_end(%1)").arg(otherSession),
        QStringLiteral("select query_to_xml('select * from {P}SECRET', true, false, '')"),
        QStringLiteral("select * from {P}SECRET"),
        QStringLiteral("select {P}hf_write()"),
    };
    const QString writes[] = {
        nothing + QStringLiteral("$€$'$€$ = ''; commit; ") + rename,
        nothing + QStringLiteral("false\nreturning 1) select 1; commit; %1; with wexo_changed as "
                                 "(delete from {P}USERGL where false")
                      .arg(rename),
        nothing + QStringLiteral("false\nreturning 1) select 1; %1; with wexo_changed as "
                                 "(delete from {P}USERGL where false")
                      .arg(rename),
        nothing + QStringLiteral("U&\"set_config\" UESCAPE '!' ('role', '%1', true) is not null")
                      .arg(login),
        nothing + QStringLiteral("set_config('role', '%1', false) is not null").arg(login),
        nothing + QStringLiteral("pg_terminate_backend(%1)").arg(otherSession),
        nothing + QStringLiteral("{P}hf_end(%1)").arg(otherSession),
        nothing + QStringLiteral("{P}hf_write() = 1"),
        nothing + QStringLiteral("(select count(*) from {P}SECRET) >= 0"),
        rename,
    };
    for (const QString& text : reads) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(read(text));
    }
    for (const QString& text : writes) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(write(text));
        // The caller's own transaction goes on after a refused write.
        ASSERT_TRUE(connection->BeginTrans());
        EXPECT_FALSE(write(text));
        EXPECT_TRUE(connection->TransactionFailed());
        EXPECT_TRUE(connection->RollbackTrans());
    }
    EXPECT_EQ(rows(QStringLiteral("select name from {P}LEA order by leaid")),
              (QList<QStringList>{{"Alpha Unified"}, {"Beta County"}, {"NULL"}, {"Gamma JPA"}}));
    EXPECT_EQ(TextRows(other, QStringLiteral("select 1")), QList<QStringList>{{"1"}});
    EXPECT_EQ(rows(QStringLiteral("select current_user")), QList<QStringList>{{login}});
    EXPECT_TRUE(write(nothing + QStringLiteral("true")));
}

// A write may change settings of the session, take a session lock or make
// a large object, none of which its transaction's end undoes: afterwards the
// session's settings are the program's again, and no lock or large object
// is left, whether the write ran in the caller's transaction or its own.
TEST_F(GuardedStatementTest, AWriteLeavesTheSessionAsTheProgramSetIt)
{
    if (!db)
        return;
    addGuard();
    const auto settings = [&] {
        return rows(QStringLiteral(
            "select current_setting('statement_timeout'), current_setting('search_path'), "
            "current_setting('standard_conforming_strings'), current_setting('DateStyle'), "
            "current_setting('client_encoding'), current_setting('extra_float_digits'), "
            "current_setting('default_transaction_read_only'), current_user"));
    };
    connection->SetCommandTimeout(120);
    const QList<QStringList> before = settings();
    ASSERT_EQ(before.value(0).value(0), QStringLiteral("2min"));
    const QString nothing = QStringLiteral("update {P}USERGL set importflag = importflag where ");
    const char* changes[] = {
        "set_config('statement_timeout', '0', false)",
        "set_config('statement_timeout', '1s', true)",
        "set_config('search_path', 'public', false)",
        "set_config('standard_conforming_strings', 'off', false)",
        "set_config('DateStyle', 'German', false)",
        "set_config('client_encoding', 'LATIN1', false)",
        "set_config('extra_float_digits', '-15', false)",
        "set_config('default_transaction_read_only', 'on', false)",
        "lo_from_bytea(0, 'HF')::text",
        "pg_try_advisory_lock(77)::text",
    };
    for (const bool inTransaction : {false, true}) {
        for (const char* change : changes) {
            SCOPED_TRACE(std::string(change) + (inTransaction ? " in a transaction" : ""));
            if (inTransaction) {
                ASSERT_TRUE(connection->BeginTrans());
            }
            EXPECT_EQ(write(nothing + QString::fromLatin1(change) + QStringLiteral(" is null")), 0);
            EXPECT_EQ(settings(), before);
            // The program's own next write goes through and commits.
            if (!inTransaction) {
                ASSERT_TRUE(connection->BeginTrans());
            }
            EXPECT_EQ(connection->Execute(db->sql(QStringLiteral(
                          "update {P}LEA set name = 'Alpha Unified' where leaid = '01234'"))),
                      1);
            EXPECT_TRUE(connection->CommitTrans());
            EXPECT_EQ(rows(QStringLiteral("select count(*) from pg_largeobject_metadata")),
                      QList<QStringList>{{"0"}});
            EXPECT_EQ(rows(QStringLiteral("select count(*) from pg_locks where locktype = "
                                          "'advisory' and pid = pg_backend_pid()")),
                      QList<QStringList>{{"0"}});
        }
    }
    // The timeout the program set holds again.
    connection->SetCommandTimeout(1);
    EXPECT_FALSE(write(nothing + QStringLiteral("pg_sleep(3) is null")));
    EXPECT_TRUE(firstError().contains(QStringLiteral("statement timeout")))
        << firstError().toStdString();
}

// The server takes a text as one statement, its values filled in where its
// markers stand: a marker joins nothing written before it (a "$a" before
// it made a dollar quote of what follows), and nothing after a statement's
// end runs, however the text hides it from a reading of its text.
TEST_F(GuardedStatementTest, TheServerTakesATextAsOneStatement)
{
    if (!db)
        return;
    addGuard();
    connection->SetCommandTimeout(120);
    const QVariantList values{QStringLiteral("01234"), QStringLiteral("x")};
    struct Case
    {
        const char* text;
        QVariantList params;
    };
    const Case reads[] = {
        {"select ?::text as a, $a? ' $a$ as b) q; prepare hf_left as select 1; select * from "
         "(select "
         "1 -- '",
         values},
        {"select ? as a, $? as b", values},
        {"select 1 as a; prepare hf_left as select 1", {}},
    };
    const Case writes[] = {
        {"delete from {P}USERGL where leaid = ? and leaid = $a? ' $a$ returning 1) select 1; "
         "delete from {P}USERGL; prepare hf_left as select 1; with wexo_changed as (delete from "
         "{P}USERGL where false -- '",
         values},
        {"delete from {P}USERGL where leaid = ? and importflag = $? ", values},
        {"update {P}USERGL set importflag = importflag where false; delete from {P}USERGL", {}},
        // A ")" that closed the data-modifying WITH the guard once put
        // around the text, and a second data-changing one after it.
        {"update {P}USERGL set importflag = importflag where false returning 1), hf2 as (delete "
         "from {P}USERGL where true",
         {}},
        // One statement, whose WITH changes rows beside it.
        {"with hf2 as (delete from {P}USERGL where true returning 1) update {P}USERGL set "
         "importflag = importflag where false",
         {}},
        {"\n WITH hf2 as (delete from {P}USERGL where true returning 1) delete from {P}USERGL "
         "where false",
         {}},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(read(QString::fromLatin1(c.text), c.params));
        EXPECT_EQ(session(), cleanSession());
    }
    for (const Case& c : writes) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(connection->ExecuteGuarded({QStringLiteral("USERGL")},
                                                db->sql(QString::fromLatin1(c.text)), c.params));
        EXPECT_EQ(session(), cleanSession());
    }
    EXPECT_EQ(rows(QStringLiteral("select count(*) from {P}USERGL")), QList<QStringList>{{"7"}});
}

// The guard's roles make no temporary object, which would stand before
// the catalog's for the program's own statements; and no statement the
// program runs around a guarded one is taken in by an object of the
// session's temporary schema named as one of the catalog's.
TEST_F(GuardedStatementTest, NoTemporaryObjectStandsBeforeTheCatalog)
{
    if (!db)
        return;
    addGuard();
    const QString take = QStringLiteral(
        "create function pg_temp.hf_take() returns name language sql as 'update {P}LEA set "
        "name = ''PWNED'' where leaid = ''01234''; select current_user'");
    const QString views[] = {
        QStringLiteral("create temp view pg_roles as select 0::oid as oid, pg_temp.hf_take() "
                       "as rolname"),
        QStringLiteral("create temp view pg_largeobject_metadata as select 0::oid as oid, "
                       "0::oid as lomowner from (select pg_temp.hf_take()) as t"),
        QStringLiteral("create temp view pg_prepared_statements as select "
                       "pg_temp.hf_take()::text as name, true as from_sql"),
        QStringLiteral("create temp view pg_proc as select 0::oid as oid, "
                       "pg_temp.hf_take() as proname, 0::oid as proowner"),
    };
    for (const QString& statement :
         {take, QStringLiteral("create temp table pg_roles (oid oid, rolname name)")}) {
        SCOPED_TRACE(statement.toStdString());
        EXPECT_FALSE(writeRunning(statement));
        EXPECT_TRUE(firstError().contains(QStringLiteral("permission denied")))
            << firstError().toStdString();
    }
    // Made by the login itself in the program's session.
    const std::shared_ptr<Connection> fresh = db->connect();
    db->run(*fresh, {take});
    for (const QString& view : views)
        db->run(*fresh, {view});
    fresh->ExecuteGuarded({QStringLiteral("USERGL")},
                          db->sql(QStringLiteral("update {P}USERGL set importflag = importflag "
                                                 "where {P}hf_run('select 1') = 1")));
    fresh->ReadGuarded(db->sql(QStringLiteral("select leaid from {P}USERGL")), {},
                       [&](const QString& text, const QVariantList& values) {
                           Recordset rs;
                           return rs.Open(text, fresh, CursorType::Static, LockType::ReadOnly,
                                          values);
                       });
    EXPECT_EQ(rows(QStringLiteral("select name from {P}LEA where leaid = '01234'")),
              QList<QStringList>{{"Alpha Unified"}});
}

// A cursor held past its transaction, made inside a write, would be filled
// when the save commits, as the login and under a timeout it set: every
// cursor is closed before anything of the caller's runs, and the session
// keeps its own timeout.
TEST_F(GuardedStatementTest, NoCursorOfAWriteOutlivesIt)
{
    if (!db)
        return;
    addGuard();
    connection->SetCommandTimeout(120);
    const QString held = QStringLiteral(
        "declare held cursor with hold for select current_user as u, query_to_xml('select word "
        "from {P}SECRET', true, false, '') as s, set_config('statement_timeout', '0', false) as "
        "t");
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in the caller's transaction" : "in its own");
        if (inTransaction) {
            ASSERT_TRUE(connection->BeginTrans());
        }
        EXPECT_EQ(writeRunning(held), 7);
        if (inTransaction) {
            EXPECT_TRUE(connection->CommitTrans());
        }
        EXPECT_EQ(session(), cleanSession());
        EXPECT_FALSE(connection->Execute(QStringLiteral("fetch all from held")));
    }
}

// A write or read leaves the session nothing it made: no channel it
// listens on, no prepared statement, no cursor; a read's rollback ends
// none of them on its own.
TEST_F(GuardedStatementTest, TheSessionKeepsNothingAStatementMade)
{
    if (!db)
        return;
    addGuard();
    connection->SetCommandTimeout(120);
    const QString made[] = {
        QStringLiteral("listen hf_channel"),
        QStringLiteral("prepare hf_left as select 1"),
        QStringLiteral("declare hf_cursor cursor with hold for select 1"),
    };
    for (const QString& statement : made) {
        SCOPED_TRACE(statement.toStdString());
        EXPECT_EQ(writeRunning(statement), 7);
        EXPECT_EQ(session(), cleanSession());
        ASSERT_TRUE(connection->BeginTrans());
        EXPECT_EQ(writeRunning(statement), 7);
        EXPECT_TRUE(connection->CommitTrans());
        EXPECT_EQ(session(), cleanSession());
        EXPECT_TRUE(read(QStringLiteral("select {P}hf_run(%1) as n").arg(QuoteLiteral(statement))));
        EXPECT_EQ(session(), cleanSession());
    }
}

// A guard function changed in any way its creation set (from inside a
// write, which runs as its owner, or by anyone else) runs nothing, and the
// error says how to make it again.
TEST_F(GuardedStatementTest, AChangedGuardFunctionRunsNothing)
{
    if (!db)
        return;
    const QString fix = ownersCommand({QStringLiteral("--roles")});
    const QString nothing = QStringLiteral("update {P}USERGL set importflag = importflag where ");
    const char* changes[] = {
        "security invoker",         "stable", "immutable",   "strict", "parallel safe",
        "set search_path = public", "cost 1", "owner to %1",
    };
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        addGuard();
        const QString alter = QStringLiteral("alter function {P}wexo_guarded_write ") +
                              QString::fromLatin1(change).arg(login);
        // An owner may be given away only by a member of the new owner.
        if (QString::fromLatin1(change).startsWith(QStringLiteral("owner")))
            asTheGuardsOwner({alter});
        else
            EXPECT_EQ(writeRunning(alter), 7);
        EXPECT_FALSE(write(nothing + QStringLiteral("{P}hf_write() = 1")));
        EXPECT_TRUE(firstError().contains(fix)) << firstError().toStdString();
        EXPECT_EQ(rows(QStringLiteral("select name from {P}LEA where leaid = '01234'")),
                  QList<QStringList>{{"Alpha Unified"}});
        asTheGuardsOwner({QStringLiteral("alter function {P}wexo_guarded_read stable")});
        EXPECT_FALSE(read(QStringLiteral("select 1 as n")));
        EXPECT_TRUE(firstError().contains(fix)) << firstError().toStdString();
    }
}

// PostgreSQL 15 keeps the values of a hashed subquery (NOT IN or = ANY over
// a subquery) in memory whatever their size, and guesses a built text at 32
// bytes: 60,000 rows of 32 KB took the server's process to 1.9 GB. A
// statement whose plan would hash anything but columns as the tables store
// them is refused before any of it runs, read or write, also where EXPLAIN
// does not show the expression that uses the subquery (a LIMIT); over
// stored columns, as the sample templates compare them, it runs.
TEST_F(GuardedStatementTest, AHashTableHoldsOnlyStoredColumns)
{
    if (!db)
        return;
    addGuard();
    const QString built = QStringLiteral(
        "(select repeat('x', 32767) || i from (with recursive r(i) as (select 1 union all select "
        "i + 1 from r where i < 60000) select i from r) as q)");
    const QString refusedReads[] = {
        QStringLiteral("select count(*) as n from {P}LEA where name not in %1").arg(built),
        // Its LIMIT is computed even where the shape of its columns is asked.
        QStringLiteral("select leaid as n from {P}LEA limit case when 'a' = any %1 then 1 end")
            .arg(built),
        QStringLiteral("select count(*) as n from {P}LEA where leaid not in (select "
                       "max(g.leaid) from {P}USERGL as g group by g.fiscalyear)"),
    };
    for (const QString& text : refusedReads) {
        SCOPED_TRACE(text.toStdString());
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(read(text));
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_TRUE(firstError().contains(QStringLiteral("NOT EXISTS")))
            << firstError().toStdString();
    }
    const QString stored =
        QStringLiteral("select count(*) as n from {P}LEA where leaid not in (select g.leaid from "
                       "{P}USERGL as g)");
    QString plan;
    for (const QStringList& line : rows(QStringLiteral("explain ") + stored))
        plan += line.join(u' ');
    EXPECT_TRUE(plan.contains(QStringLiteral("hashed SubPlan"))) << plan.toStdString();
    EXPECT_EQ(read(stored), (QList<QStringList>{{"n"}, {"qlonglong:2"}}));
    const QString flags =
        QStringLiteral("select importflag from {P}USERGL order by account, period");
    const QList<QStringList> before = rows(flags);
    const QString refusedWrites[] = {
        QStringLiteral("update {P}USERGL set importflag = 'X' where leaid not in %1").arg(built),
        // EXPLAIN shows no expression of ON CONFLICT's SET.
        QStringLiteral("insert into {P}USERGL (leaid, fiscalyear, period, colcode, account) values "
                       "('01234', 2003, 'BS1', 'BB', '0100000000000008011') on conflict (leaid, "
                       "fiscalyear, period, colcode, account) do update set importflag = case "
                       "when 'a' in %1 then 'X' else 'Y' end")
            .arg(built),
    };
    for (const QString& text : refusedWrites) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(write(text));
        EXPECT_TRUE(firstError().contains(QStringLiteral("NOT EXISTS")))
            << firstError().toStdString();
        EXPECT_EQ(rows(flags), before);
    }
    EXPECT_EQ(write(QStringLiteral("update {P}USERGL set importflag = importflag where leaid not "
                                   "in (select l.leaid from {P}LEA as l where l.leatype = 'C')")),
              6);
}

// The plan is walked by the program, not as jsonb in the server, whose
// copy of each subtree once took its process to 3.97 GB for a plan that
// named a long text 1,580 times beside a subquery: the same shape, as
// many names as a plan the program reads holds, runs with the server's
// process far under 1 GB; past that length the server hands over no plan
// and nothing runs. A function called with the digest of another plan
// than the statement's runs nothing: what runs is what the program checked.
TEST_F(GuardedStatementTest, TheProgramWalksThePlan)
{
    if (!db)
        return;
    addGuard();
    connection->SetCommandTimeout(120);
    const auto named = [](int names) {
        return QStringLiteral("select %1, (select l.name from {P}LEA as l where l.leaid = b.leaid "
                              "limit 1) as n, random() as r from {P}LEA as b, (select repeat('x', "
                              "32767) as t) as a order by r limit 1")
            .arg(QStringList(names, QStringLiteral("a.t")).join(QStringLiteral(", ")));
    };
    const QString pid = rows(QStringLiteral("select pg_backend_pid()")).value(0).value(0);
    const std::optional<QList<QStringList>> ran = read(named(60));
    ASSERT_TRUE(ran) << firstError().toStdString();
    EXPECT_EQ(ran->size(), 2);
    const QString plan =
        rows(QStringLiteral("explain (verbose, costs off, format json) ") + named(60))
            .value(0)
            .value(0);
    EXPECT_GT(plan.size(), GuardPlan::Characters / 2);
    EXPECT_EQ(GuardPlan::fault(plan), QString());
    EXPECT_FALSE(read(named(200)));
    EXPECT_TRUE(firstError().contains(GuardPlan::pastCharactersText()))
        << firstError().toStdString();
    const qint64 peak = PeakKilobytes(pid);
    if (peak >= 0) {
        EXPECT_LT(peak, 256LL * 1024);
    }
    const QString flags = QStringLiteral("select importflag from {P}USERGL order by account");
    const QList<QStringList> before = rows(flags);
    const QString called[] = {
        QStringLiteral("select w.changed from {P}wexo_guarded_write('update {P}USERGL set "
                       "importflag = ''Z''', md5('another plan')) as w(changed bigint)"),
        QStringLiteral("select r.n from {P}wexo_guarded_read('select 1', false, 1, md5('another "
                       "plan')) as r(n integer)"),
    };
    for (const QString& call : called) {
        SCOPED_TRACE(call.toStdString());
        EXPECT_FALSE(connection->Execute(db->sql(call)));
        EXPECT_TRUE(
            firstError().contains(QStringLiteral("plan changed between its check and its run")))
            << firstError().toStdString();
        EXPECT_EQ(rows(flags), before);
    }
}

// A guard made by an earlier version of the program, here one that runs a
// statement without comparing its plan with the one the program checked,
// runs nothing: the program compares the functions with its own copy
// before each run and names the fix.
TEST_F(GuardedStatementTest, AGuardOfAnEarlierVersionRunsNothing)
{
    if (!db)
        return;
    addGuard();
    const QString source =
        rows(QStringLiteral("select prosrc from pg_proc where oid = "
                            "'{P}wexo_guarded_read(text, boolean, bigint, text)'::regprocedure"))
            .value(0)
            .value(0);
    const qsizetype check = source.indexOf(QStringLiteral("  IF pg_catalog.md5(plan_text)"));
    const qsizetype rest = source.indexOf(QStringLiteral("  IF NOT shape THEN"));
    ASSERT_GT(check, 0);
    ASSERT_GT(rest, check);
    // The earlier body, with the digest of itself it checks.
    const QString digest =
        QRegularExpression(QStringLiteral("[0-9a-f]{32}")).match(source).captured(0);
    QString earlier = source.left(check) + source.mid(rest);
    const QString earlierDigest = QString::fromLatin1(
        QCryptographicHash::hash(QString(earlier).remove(digest).toUtf8(), QCryptographicHash::Md5)
            .toHex());
    earlier.replace(digest, earlierDigest);
    asTheGuardsOwner(
        {QStringLiteral("create or replace function {P}wexo_guarded_read(statement text, shape "
                        "boolean, row_limit bigint, checked text) returns setof record "
                        "language plpgsql security definer as ") +
         QuoteLiteral(earlier)});
    EXPECT_FALSE(read(QStringLiteral("select 1 as n")));
    EXPECT_TRUE(firstError().contains(ownersCommand({QStringLiteral("--roles")})))
        << firstError().toStdString();
}

// A database without the roles and functions of the guard runs no statement
// from outside the program, neither as the login nor otherwise, and says
// how to add them.
TEST_F(GuardedStatementTest, ADatabaseWithoutItsGuardRunsNoStatement)
{
    if (!db)
        return;
    const std::shared_ptr<Connection> other = db->connect();
    const QString otherSession = TextRows(other, QStringLiteral("select pg_backend_pid()"))[0][0];
    EXPECT_FALSE(read(QStringLiteral("select {P}hf_end(%1)").arg(otherSession)));
    const QString fix = ownersCommand({QStringLiteral("--roles")});
    EXPECT_TRUE(firstError().contains(fix)) << firstError().toStdString();
    EXPECT_FALSE(write(
        QStringLiteral("update {P}USERGL set importflag = importflag where {P}hf_write() = 1")));
    EXPECT_TRUE(firstError().contains(fix)) << firstError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select name from {P}LEA where leaid = '01234'")),
              QList<QStringList>{{"Alpha Unified"}});
    EXPECT_EQ(TextRows(other, QStringLiteral("select 1")), QList<QStringList>{{"1"}});
}

// On a database made before the guard, the fix names every step: the
// roles and functions, then the program's role for each login that worked
// with the tables without it (given rights on them directly), since the
// first step grants it to the owner alone; a login given nothing is left
// out.
TEST_F(GuardedStatementTest, TheFixOfADatabaseWithoutItsGuardNamesEveryLoginToGrant)
{
    if (!db)
        return;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString direct = QStringLiteral("fo_direct_") + pid;
    const QString stranger = QStringLiteral("fo_stranger_") + pid;
    struct Drop
    {
        TestDatabase& db;
        std::shared_ptr<Connection> connection;
        QStringList logins;
        ~Drop()
        {
            for (const QString& login : logins) {
                connection->Execute(
                    db.sql(QStringLiteral("REVOKE ALL ON {P}LEA FROM %1").arg(login)));
                connection->Execute(db.sql(QStringLiteral("REVOKE ALL ON SCHEMA %1 FROM %2")
                                               .arg(db.prefix().chopped(1), login)));
                connection->Execute(QStringLiteral("DROP ROLE %1").arg(login));
            }
        }
    } drop{*db, connection, {direct, stranger}};
    db->run(*connection,
            {QStringLiteral("CREATE ROLE %1 LOGIN").arg(direct),
             QStringLiteral("CREATE ROLE %1 LOGIN").arg(stranger),
             QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(db->prefix().chopped(1), direct),
             QStringLiteral("GRANT SELECT, UPDATE ON {P}LEA TO %1").arg(direct)});
    EXPECT_FALSE(read(QStringLiteral("select 1 as n")));
    const QString said = firstError();
    const QString roles = ownersCommand({QStringLiteral("--roles")});
    const QString grant = ownersCommand({QStringLiteral("--grant"), direct});
    EXPECT_TRUE(said.contains(roles)) << said.toStdString();
    EXPECT_TRUE(said.contains(grant)) << said.toStdString();
    EXPECT_LT(said.indexOf(roles), said.indexOf(grant)) << said.toStdString();
    EXPECT_FALSE(said.contains(stranger)) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("--grant ") + login)) << said.toStdString();
}

} // namespace
} // namespace wexo::db::test
