#include "Connection.h"
#include "Recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace wexo::db::test {
namespace {

// A statement from a template run on an SQLite database of its own.
class SqliteTemplateStatement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connection->OpenSqliteFile(folder.filePath(QStringLiteral("t.sqlite")), true));
        connection->SetCommandTimeout(60);
    }

    bool guardedRead(const QString& sql)
    {
        return connection->ReadGuarded(
            sql, {}, [&](const QString& text, const QVariantList& params) {
                return recordset.Open(text, connection, CursorType::ForwardOnly, LockType::ReadOnly,
                                      params);
            });
    }

    QString firstError() const { return connection->Errors().value(0).description; }

    QTemporaryDir folder;
    std::shared_ptr<Connection> connection = Connection::Create();
    Recordset recordset;
};

// Only the functions on the guard's list run; any other is refused by
// name. fts3_tokenizer, which the text check passes, would set the address
// the connection's tokenizer calls for the rest of its life, or hand a
// template a library address.
TEST_F(SqliteTemplateStatement, CallsOnlyTheFunctionsOnTheList)
{
    const char* refused[][2] = {
        {"select fts3_tokenizer('simple', x'4141414141414141')", "fts3_tokenizer"},
        {"select hex(fts3_tokenizer('simple'))", "fts3_tokenizer"},
        {"select load_extension('x')", "load_extension"},
        {"select sqlite_compileoption_get(0)", "sqlite_compileoption_get"},
        {"select json_extract('{\"a\": 1}', '$.a')", "json_extract"},
        {"select '{\"a\": 1}' -> 'a'", "->"},
        {"select last_insert_rowid()", "last_insert_rowid"},
        {"select printf('%d', 1)", "printf"},
    };
    for (const auto& [sql, name] : refused) {
        EXPECT_FALSE(guardedRead(QString::fromLatin1(sql))) << sql;
        EXPECT_TRUE(firstError().contains(QStringLiteral("not authorized to use function")) &&
                    firstError().contains(QString::fromLatin1(name)))
            << sql << ": " << firstError().toStdString();
    }
    const char* allowed[] = {
        "select count(*), sum(x), total(x), avg(x), min(x), max(x), group_concat(x) from "
        "(select 1 as x union all select 2)",
        "select abs(-1), round(2.5), coalesce(null, 1), ifnull(null, 2), iif(1, 'a', 'b'), "
        "nullif(1, 2), length('ab'), lower('A'), upper('a'), substr('abc', 2), "
        "replace('a', 'a', 'b'), instr('ab', 'b'), trim(' a '), ltrim('xa', 'x'), "
        "rtrim('ax', 'x'), typeof(1), 'a' like 'a%', 'a' glob 'a*'",
        "select date('2003-07-01'), datetime('2003-07-01'), julianday('2003-07-01'), "
        "strftime('%Y', '2003-07-01'), time('12:00')",
        "select x, row_number() over (order by x), rank() over (order by x), "
        "count(*) over (order by x), lag(x) over (order by x) from (select 1 as x union all "
        "select 2)",
    };
    for (const char* sql : allowed)
        EXPECT_TRUE(guardedRead(QString::fromLatin1(sql)))
            << sql << ": " << firstError().toStdString();
    // The program's own statements call whatever they need.
    EXPECT_TRUE(connection->Execute(QStringLiteral("select printf('%d', 1)")));
}

// A template statement's sorts and temporary tables stay in memory, under
// its memory bound: past it the statement fails with the limit's message,
// where it wrote hidden temporary files at hundreds of megabytes a second
// until the disk was full. The connection's own setting comes back
// afterwards.
TEST_F(SqliteTemplateStatement, SortsAndTemporaryTablesStayInMemory)
{
    const QString rows = QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 "
                                        "from r where i < 2300) select i from r");
    const QString large = QStringLiteral("select i from (%1) order by randomblob(30000)").arg(rows);
    const QString memory = QStringLiteral("more than the 64 MiB of memory");
    EXPECT_FALSE(guardedRead(large));
    EXPECT_TRUE(firstError().contains(memory)) << firstError().toStdString();
    EXPECT_FALSE(guardedRead(QStringLiteral("select count(*) from (select distinct "
                                            "randomblob(30000) from (%1))")
                                 .arg(rows)));
    EXPECT_TRUE(firstError().contains(memory)) << firstError().toStdString();
    ASSERT_TRUE(
        guardedRead(QStringLiteral("select i from (%1) order by randomblob(1000)").arg(rows)))
        << firstError().toStdString();
    EXPECT_EQ(recordset.RecordCount(), 2300);

    Recordset setting;
    ASSERT_TRUE(setting.Open(QStringLiteral("pragma temp_store"), connection));
    EXPECT_EQ(setting.Value(0).toInt(), 0);
}

// A template's write may make the database at most 64 MiB larger, in the
// caller's transaction or in one of its own: past the bound it fails with
// the bound's message and changes nothing. The page limit is the
// connection's own again afterwards, so the program's own writes (an
// import, a recalculation) are as large as they need.
TEST_F(SqliteTemplateStatement, AWriteGrowsTheDatabaseByItsBoundOnly)
{
    ASSERT_TRUE(connection->Execute(QStringLiteral("create table T (v)")));
    const auto number = [&](const char* sql) {
        Recordset value;
        EXPECT_TRUE(value.Open(QString::fromLatin1(sql), connection));
        return value.Value(0).toLongLong();
    };
    const qint64 limit = number("pragma max_page_count");
    const qint64 pageSize = number("pragma page_size");
    const QString rows = QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 "
                                        "from r where i < %1) select i from r");
    // 80 MiB of rows, the first time without end.
    const QString endless = QStringLiteral("insert into T select hex(randomblob(16000)) from "
                                           "(with recursive r(i) as (select 1 union all select "
                                           "i + 1 from r) select i from r)");
    const QString large =
        QStringLiteral("insert into T select hex(randomblob(16000)) from (%1)").arg(rows.arg(2600));
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in the caller's transaction" : "on its own");
        const qint64 pages = number("pragma page_count");
        for (const QString& sql : {endless, large}) {
            if (inTransaction) {
                ASSERT_TRUE(connection->BeginTrans());
            }
            EXPECT_FALSE(connection->ExecuteGuarded({QStringLiteral("T")}, sql));
            EXPECT_TRUE(firstError().contains(QStringLiteral("more than the 64 MiB")))
                << firstError().toStdString();
            EXPECT_EQ(number("pragma max_page_count"), limit);
            if (inTransaction) {
                ASSERT_TRUE(connection->RollbackTrans());
            }
            EXPECT_EQ(number("select count(*) from T"), 0);
            EXPECT_LE(number("pragma page_count"), pages + 64 * 1024 * 1024 / pageSize);
        }
    }
    EXPECT_EQ(
        connection->ExecuteGuarded({QStringLiteral("T")},
                                   QStringLiteral("insert into T select hex(randomblob(16000)) "
                                                  "from (%1)")
                                       .arg(rows.arg(100))),
        100);
    EXPECT_EQ(connection->Execute(large), 2600);
    EXPECT_EQ(number("pragma max_page_count"), limit);
}

// A template's write stores no element value holding more than 1,000 digits
// and points in a row, or an exponent of more than three digits after a
// number, however its statement computes it (an update, an insert, an
// upsert; a bound value or one built in SQL), in the caller's transaction
// or in one of its own, as PostgreSQL's check refuses it: the export would
// write it and the import refuse it. The refusal names the element, and
// nothing of the statement stays; the caller's transaction fails, as on a
// failed statement. Any other text is stored, and the program's own
// statements are not read back.
TEST_F(SqliteTemplateStatement, AWriteStoresNoElementValueOfALongerNumber)
{
    ASSERT_TRUE(connection->Execute(QStringLiteral(
        "create table USERELEMENT (leaid text, fiscalyear integer, period text, ColCode text, "
        "elementCODES text, valueDATA text, primary key (leaid, fiscalyear, period, ColCode, "
        "elementCODES))")));
    ASSERT_TRUE(connection->Execute(QStringLiteral(
        "insert into USERELEMENT values ('12345', 2003, 'A', 'BA', 'E.1', 'kept')")));
    const auto stored = [&](const char* code) {
        Recordset value;
        EXPECT_TRUE(value.Open(QStringLiteral("select valueDATA from USERELEMENT where "
                                              "elementCODES = '%1'")
                                   .arg(QLatin1String(code)),
                               connection));
        return value.Eof() ? QString() : value.Value(0).toString();
    };
    const QString update =
        QStringLiteral("update USERELEMENT set valueDATA = %1 where elementCODES = 'E.1'");
    const QString insert = QStringLiteral("insert into USERELEMENT values ('12345', 2003, 'A', "
                                          "'BA', 'E.2', %1)");
    const QString upsert =
        QStringLiteral("insert into USERELEMENT values ('12345', 2003, 'A', 'BA', 'E.1', 'x') "
                       "on conflict (leaid, fiscalyear, period, ColCode, elementCODES) do "
                       "update set valueDATA = %1");
    const QString nines = QStringLiteral("replace(hex(zeroblob(500)), '0', '9')");
    const QString element = QStringLiteral(
        "An element value the statement writes (LEA 12345, fiscal year 2003, period A, column "
        "code BA, element %1) holds ");
    const QString run = QStringLiteral("1,001 digits and points in a row, and a number an "
                                       "element value holds has at most 1,000");
    const QString exponent =
        QStringLiteral("the exponent \"e1000\" of 4 digits after a number, and a number an "
                       "element value holds has an exponent of at most 3");
    const struct
    {
        QString statement;
        QVariantList values;
        QString refusal; // empty: stored
        const char* code;
    } cases[] = {
        {update.arg(QStringLiteral("?")), {QString(1001, u'9')}, element.arg("E.1") + run, "E.1"},
        {update.arg(nines + QStringLiteral(" || '.'")), {}, element.arg("E.1") + run, "E.1"},
        {update.arg(QStringLiteral("'Rate 3.25e' || 1000")),
         {},
         element.arg("E.1") + exponent,
         "E.1"},
        {insert.arg(QStringLiteral("?")),
         {QStringLiteral("1e1000")},
         element.arg("E.2") + exponent,
         "E.2"},
        {upsert.arg(nines + QStringLiteral(" || '9'")), {}, element.arg("E.1") + run, "E.1"},
        {update.arg(nines), {}, {}, "E.1"},
        {update.arg(QStringLiteral("?")), {QStringLiteral("1.5e999")}, {}, "E.1"},
        {insert.arg(QStringLiteral("?")),
         {QStringLiteral("Budget 2003-04: 1,234,567.89 E12345")},
         {},
         "E.2"},
        {upsert.arg(QStringLiteral("'1 e1000'")), {}, {}, "E.1"},
    };
    const QStringList writable{QStringLiteral("USERELEMENT")};
    for (const bool inTransaction : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE((c.statement + (inTransaction ? " in a transaction" : "")).toStdString());
            ASSERT_TRUE(connection->Execute(
                QStringLiteral("update USERELEMENT set valueDATA = 'kept' where elementCODES = "
                               "'E.1'")));
            ASSERT_TRUE(connection->Execute(
                QStringLiteral("delete from USERELEMENT where elementCODES = 'E.2'")));
            if (inTransaction) {
                ASSERT_TRUE(connection->BeginTrans());
            }
            const std::optional<int> changed =
                connection->ExecuteGuarded(writable, c.statement, c.values);
            EXPECT_EQ(changed.has_value(), c.refusal.isEmpty());
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(firstError().toStdString(), c.refusal.toStdString());
            }
            if (inTransaction) {
                EXPECT_EQ(connection->TransactionFailed(), !c.refusal.isEmpty());
                if (c.refusal.isEmpty()) {
                    ASSERT_TRUE(connection->CommitTrans());
                } else {
                    ASSERT_TRUE(connection->RollbackTrans());
                }
            }
            EXPECT_FALSE(connection->InTransaction());
            if (c.refusal.isEmpty())
                EXPECT_NE(stored(c.code), QStringLiteral("kept"));
            else
                EXPECT_EQ(stored(c.code),
                          qstrcmp(c.code, "E.1") == 0 ? QStringLiteral("kept") : QString());
        }
    }
    EXPECT_TRUE(connection->Execute(update.arg(QStringLiteral("?")), {QString(1001, u'9')}));
}

} // namespace
} // namespace wexo::db::test
