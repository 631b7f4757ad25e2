#include "RowStream.h"

#include "EngineTest.h"
#include "platform/base/RuntimeError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace wexo::db::test {
namespace {

class RowStreamTest : public EngineTest, public ::testing::WithParamInterface<TestEngine>
{
protected:
    void SetUp() override { open(GetParam()); }

    // Each value of the query as "type null text", read through the row
    // stream or through the Qt driver.
    QStringList streamed(const QString& sql, const QVariantList& params = {},
                         RowStream::Rows kind = RowStream::Rows::Paged)
    {
        RowStream rows;
        QStringList result;
        EXPECT_TRUE(rows.Open(db->sql(sql), connection, params, kind))
            << connection->Errors().value(0).description.toStdString();
        const int columns = int(sql.section(QStringLiteral(" from "), 0, 0).count(u',') + 1);
        while (rows.Next()) {
            for (int i = 0; i < columns; ++i) {
                const QVariant value = rows.Value(i);
                result.append(described(value));
                expectFieldMatches(rows.Field(i), value);
            }
        }
        EXPECT_FALSE(rows.failed());
        return result;
    }

    QStringList driven(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery query(connection->database());
        QStringList result;
        EXPECT_TRUE(query.prepare(connection->AdaptSql(db->sql(sql))));
        for (qsizetype i = 0; i < params.size(); ++i)
            query.bindValue(int(i), params[i]);
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        while (query.next()) {
            for (int i = 0; i < query.record().count(); ++i)
                result.append(described(query.value(i)));
        }
        return result;
    }

    static QString described(const QVariant& value)
    {
        return QStringLiteral("%1 %2 %3")
            .arg(QLatin1String(value.typeName()))
            .arg(value.isNull())
            .arg(value.toString());
    }

    // The view of a value holds the same value, a text as its UTF-8 bytes.
    static void expectFieldMatches(const FieldView& field, const QVariant& value)
    {
        if (value.isNull()) {
            EXPECT_TRUE(field.isNull());
        } else if (field.kind == FieldView::Kind::Integer) {
            EXPECT_EQ(field.integer, value.toLongLong());
        } else if (field.kind == FieldView::Kind::Real) {
            EXPECT_EQ(field.real, value.toDouble());
        } else {
            ASSERT_EQ(field.kind, FieldView::Kind::Text);
            EXPECT_EQ(field.text.toByteArray(), value.toString().toUtf8());
        }
    }
};

// On SQLite the stream steps the library's statement itself; every engine
// must read what the driver reads: the same types, nulls and texts, with
// values bound to the markers.
TEST_P(RowStreamTest, ReadsWhatTheDriverReads)
{
    db->run(*connection,
            {QStringLiteral("insert into {P}LEA (leaid, name, leatype) values ('01111', "
                            "'Caf\u00e9 \u20ac \U0001D11E \"quoted\"', 'D')")});
    db->run(*connection, {QStringLiteral("insert into {P}USERGL (leaid, fiscalyear, period, "
                                         "colcode, account) values ('01111', 2003, 'BS1', 'BB', "
                                         "'0100000000000008011')")});
    // Texts longer than their room in a block (and a line break), nulls of
    // each kind, 32- and 64-bit integers, and on PostgreSQL a boolean, which
    // only the Qt driver reads as it reads it.
    const QString longName = QStringLiteral("name || ' ' || name || ' ' || name || ' ' || name || "
                                            "' ' || name || ' ' || name || ' ' || name || ' ' || "
                                            "name || ' ' || name || '\n' || name");
    const QString sql[] = {
        QStringLiteral("select leaid, fiscalyear, period, account, valuedata, importflag from "
                       "{P}USERGL where leaid = ? and fiscalyear = ? order by account"),
        QStringLiteral("select leaid, name, leatype from {P}LEA where leaid >= ? order by leaid"),
        QStringLiteral("select leaid, ") + longName +
            QStringLiteral(", length(name) from {P}LEA where leaid >= ? order by leaid"),
        QStringLiteral("select count(*), sum(valuedata) from {P}USERGL where leaid >= ?"),
        QStringLiteral("select leaid, leaid = '01234' from {P}LEA where leaid >= ? order by leaid"),
    };
    const QVariantList params[] = {{QStringLiteral("01234"), 2003},
                                   {QStringLiteral("0")},
                                   {QStringLiteral("0")},
                                   {QStringLiteral("0")},
                                   {QStringLiteral("0")}};
    // Read a page at a time, or whole.
    for (const RowStream::Rows kind : {RowStream::Rows::Paged, RowStream::Rows::Few}) {
        for (int i = 0; i < 5; ++i) {
            const QStringList expected = driven(sql[i], params[i]);
            EXPECT_FALSE(expected.isEmpty());
            EXPECT_EQ(streamed(sql[i], params[i], kind).join(u'|').toStdString(),
                      expected.join(u'|').toStdString());
        }
    }
    // Values of each kind bound, a text with quotes, a backslash, braces and
    // characters beyond ASCII among them, and a null.
    const QVariantList bound = {QStringLiteral("O'Brien \\ {\"x\"} Caf\u00e9 \U0001D11E"),
                                QVariant(),
                                qlonglong(1) << 40,
                                2003,
                                2.5,
                                QStringLiteral("01234")};
    const QString boundSql = QStringLiteral(
        "select leaid, cast(? as varchar(40)), cast(? as varchar(9)), cast(? as "
        "bigint), fiscalyear + ?, cast(? as numeric) from {P}USERGL where leaid = ?");
    const QStringList expected = driven(boundSql, bound);
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const QString& value) {
        return value.section(u' ', 1, 1) == QLatin1String("1");
    }));
    for (const RowStream::Rows kind : {RowStream::Rows::Paged, RowStream::Rows::Few}) {
        EXPECT_EQ(streamed(boundSql, bound, kind).join(u'|').toStdString(),
                  expected.join(u'|').toStdString());
    }
    // No rows: the first Next ends the read without a failure.
    EXPECT_TRUE(streamed(sql[1], {QStringLiteral("A")}).isEmpty());
    if (GetParam() == TestEngine::PostgreSQL) {
        // A decimal longer than its room, and kinds the Qt driver reads.
        for (const QString& server :
             {QStringLiteral(
                  "select 12345678901234567890123456789012345678901.23456789012345678901234567890::"
                  "numeric, 2.5::float8, -1e300::float8 from {P}LEA where leaid = ?"),
              QStringLiteral("select date '2020-01-02' from {P}LEA where leaid = ?")}) {
            EXPECT_EQ(streamed(server, {QStringLiteral("01234")}).join(u'|').toStdString(),
                      driven(server, {QStringLiteral("01234")}).join(u'|').toStdString());
        }
    }
}

// A read of many rows holds a page of them, not the result: on PostgreSQL
// the query runs as a server cursor, which the end of the read or its close
// lets go of. Every row comes once, in order.
TEST_P(RowStreamTest, ReadsManyRowsInPagesAndLetsGoOfTheCursor)
{
    const QString sql = QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
        "select i, 'row ' || i from n order by i");
    const auto openCursors = [this] {
        if (GetParam() != TestEngine::PostgreSQL)
            return qlonglong(0);
        QSqlQuery query(connection->database());
        EXPECT_TRUE(query.exec(QStringLiteral("select count(*) from pg_catalog.pg_cursors")));
        return query.next() ? query.value(0).toLongLong() : qlonglong(-1);
    };
    // A wide row comes in blocks smaller than a page.
    const QString wide = QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
        "select i, 'row ' || i, 'a' || i, 'b' || i, 'c' || i, 'd' || i from n order by i");
    for (const auto& [count, query] :
         {std::pair(qlonglong(1), sql), std::pair(qlonglong(1000), sql),
          std::pair(qlonglong(1001), sql), std::pair(qlonglong(2500), sql),
          std::pair(qlonglong(2500), wide)}) {
        SCOPED_TRACE(count);
        RowStream rows;
        ASSERT_TRUE(rows.Open(query, connection, {count}))
            << connection->Errors().value(0).description.toStdString();
        qlonglong read = 0;
        while (rows.Next()) {
            ++read;
            ASSERT_EQ(rows.Value(0).toLongLong(), read);
            ASSERT_EQ(rows.Value(1).toString(), QStringLiteral("row %1").arg(read));
            ASSERT_EQ(QString::fromUtf8(rows.Field(1).text.toByteArray()),
                      QStringLiteral("row %1").arg(read));
            if (read == 1) {
                EXPECT_EQ(openCursors(), GetParam() == TestEngine::PostgreSQL ? 1 : 0);
            }
        }
        EXPECT_FALSE(rows.failed());
        EXPECT_EQ(read, count);
        EXPECT_EQ(openCursors(), 0);
    }
    RowStream rows;
    ASSERT_TRUE(rows.Open(sql, connection, {qlonglong(2500)}));
    ASSERT_TRUE(rows.Next());
    rows.Close();
    EXPECT_EQ(openCursors(), 0);
}

// A text comes whole and unchanged whatever its length: around the room a
// value has in a block of rows, and around the parts a driver reads it in.
TEST_P(RowStreamTest, ReadsTextsOfAnyLengthWhole)
{
    const QString sql = db->sql(
        QStringLiteral("select leaid, ? || name from {P}LEA where leaid >= ? order by leaid"));
    for (const qsizetype length : {255, 256, 257, 1023, 1024, 4095, 4096, 4097, 20000}) {
        SCOPED_TRACE(length);
        QString text(length, u'x');
        // Characters of two, three and four bytes, and a line break.
        text.replace(length / 3, 1, QStringLiteral("\u00e9"));
        text.replace(length / 2, 2, QStringLiteral("\U0001D11E"));
        text.replace(length - 2, 1, QStringLiteral("\u20ac"));
        text.replace(1, 1, QStringLiteral("\n"));
        RowStream rows;
        ASSERT_TRUE(rows.Open(sql, connection, {text, QStringLiteral("05678")}))
            << connection->Errors().value(0).description.toStdString();
        QStringList read;
        while (rows.Next()) {
            read << rows.Value(1).toString();
            EXPECT_EQ(rows.Field(1).text.toByteArray(), rows.Value(1).toString().toUtf8());
        }
        EXPECT_FALSE(rows.failed());
        // 07777 has no name.
        ASSERT_EQ(read.size(), 3);
        EXPECT_TRUE(read[0] == text + QStringLiteral("Beta County"));
        EXPECT_TRUE(read[1] == QString());
        EXPECT_TRUE(read[2] == text + QStringLiteral("Gamma JPA"));
    }
}

TEST_P(RowStreamTest, FailuresFillTheErrorListAndStopTheRead)
{
    RowStream rows;
    EXPECT_FALSE(rows.Open(db->sql(QStringLiteral("select nocolumn from {P}LEA")), connection));
    EXPECT_TRUE(rows.failed());
    EXPECT_FALSE(connection->Errors().isEmpty());
    EXPECT_FALSE(rows.Next());

    // A NUL character in a bound text is refused before anything runs.
    EXPECT_FALSE(rows.Open(db->sql(QStringLiteral("select leaid from {P}LEA where name = ?")),
                           connection, {QStringLiteral("ab").insert(1, QChar(0))}));
    EXPECT_EQ(connection->Errors().value(0).number, Connection::InvalidArgument);

    // A value that fails while the rows are read: the read stops failed.
    const QString overflow = db->sql(
        QStringLiteral("select leaid, case when leaid = '09999' then abs(-9223372036854775807 - 1) "
                       "else 1 end from {P}LEA order by leaid"));
    bool failed = !rows.Open(overflow, connection);
    while (!failed && rows.Next()) {
    }
    failed = failed || rows.failed();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(connection->Errors().isEmpty());

    // The stream runs again after a failure.
    EXPECT_TRUE(rows.Open(db->sql(QStringLiteral("select count(*) from {P}LEA")), connection));
    ASSERT_TRUE(rows.Next());
    EXPECT_EQ(rows.Value(0).toLongLong(), 4);
    EXPECT_EQ(rows.FieldIndex(QStringLiteral("nofield")), -1);

    connection->Close();
    EXPECT_THROW(rows.Open(QStringLiteral("select 1"), connection), RuntimeError);
}

INSTANTIATE_TEST_SUITE_P(Engines, RowStreamTest, ::testing::ValuesIn(allEngines()),
                         [](const auto& info) { return engineName(info.param); });

} // namespace
} // namespace wexo::db::test
