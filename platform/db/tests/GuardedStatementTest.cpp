#include "Connection.h"
#include "EngineTest.h"
#include "GuardRoles.h"
#include "Recordset.h"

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

    std::optional<int> write(const QString& sql)
    {
        return connection->ExecuteGuarded({QStringLiteral("USERGL")}, db->sql(sql));
    }

    QString firstError() const { return connection->Errors().value(0).description; }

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

// A function the guard role owns could be changed from inside a write, to
// run the next one as the login: it then runs nothing at all.
TEST_F(GuardedStatementTest, AGuardFunctionChangedFromInsideRunsNothing)
{
    if (!db)
        return;
    addGuard();
    const QString nothing = QStringLiteral("update {P}USERGL set importflag = importflag where ");
    EXPECT_TRUE(
        write(nothing + QStringLiteral("false\nreturning 1) select 1; alter function "
                                       "{P}wexo_guarded_write(text, text[]) security invoker; with "
                                       "wexo_changed as (delete from {P}USERGL where false")));
    EXPECT_FALSE(write(nothing + QStringLiteral("{P}hf_write() = 1")));
    EXPECT_TRUE(firstError().contains(QStringLiteral("was changed"))) << firstError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select name from {P}LEA where leaid = '01234'")),
              QList<QStringList>{{"Alpha Unified"}});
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
    const QString fix = QStringLiteral("\"wexo-createdb %1 --roles\"")
                            .arg(qEnvironmentVariable("WEXO_TEST_PG_DSN"));
    EXPECT_TRUE(firstError().contains(fix)) << firstError().toStdString();
    EXPECT_FALSE(write(
        QStringLiteral("update {P}USERGL set importflag = importflag where {P}hf_write() = 1")));
    EXPECT_TRUE(firstError().contains(fix)) << firstError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select name from {P}LEA where leaid = '01234'")),
              QList<QStringList>{{"Alpha Unified"}});
    EXPECT_EQ(TextRows(other, QStringLiteral("select 1")), QList<QStringList>{{"1"}});
}

} // namespace
} // namespace wexo::db::test
