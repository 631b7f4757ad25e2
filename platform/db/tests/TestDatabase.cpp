#include "TestDatabase.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>

namespace wexo::db::test {

std::string engineName(TestEngine engine)
{
    return engine == TestEngine::SQLite ? "SQLite" : "PostgreSQL";
}

void PrintTo(TestEngine engine, std::ostream* out)
{
    *out << engineName(engine);
}

PgSettings PgSettings::fromEnvironment()
{
    return {qEnvironmentVariable("WEXO_TEST_PG_DSN"), qEnvironmentVariable("WEXO_TEST_PG_USER"),
            qEnvironmentVariable("WEXO_TEST_PG_PASSWORD")};
}

QString PgSettings::connectionText() const
{
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") +
           dataSource;
}

std::unique_ptr<TestDatabase> TestDatabase::create(TestEngine engine, QString& reason, bool& failed)
{
    std::unique_ptr<TestDatabase> database(new TestDatabase(engine));
    if (engine == TestEngine::SQLite) {
        database->m_prefix = QStringLiteral("WEXO.");
        database->m_file = database->m_folder.filePath(QStringLiteral("test.sqlite"));
        auto connection = Connection::Create();
        if (!connection->OpenSqliteFile(database->m_file, true)) {
            failed = true;
            reason = QStringLiteral("cannot create an SQLite file");
            return nullptr;
        }
        return database;
    }
    database->m_pg = PgSettings::fromEnvironment();
    if (database->m_pg.dataSource.isEmpty()) {
        reason = QStringLiteral("PostgreSQL not tested: WEXO_TEST_PG_DSN is not set "
                                "(scripts/postgres.sh sets it)");
        return nullptr;
    }
    static std::atomic<int> counter{0};
    const QString schema =
        QStringLiteral("wexo_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    database->m_admin = Connection::Create();
    database->m_admin->SetOwnerPrefix(QString());
    if (!database->m_admin->Open(database->m_pg.connectionText(), database->m_pg.user,
                                 database->m_pg.password)) {
        reason =
            QStringLiteral("PostgreSQL data source %1 does not open: %2")
                .arg(database->m_pg.dataSource, database->m_admin->Errors().value(0).description);
        return nullptr;
    }
    database->m_admin->Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    if (!database->m_admin->Execute(QStringLiteral("CREATE SCHEMA %1").arg(schema))) {
        failed = true;
        reason = QStringLiteral("cannot create schema %1").arg(schema);
        return nullptr;
    }
    database->m_prefix = schema + u'.';
    return database;
}

TestDatabase::~TestDatabase()
{
    if (m_admin && m_admin->IsOpen())
        m_admin->Execute(
            QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_prefix.chopped(1)));
}

std::shared_ptr<Connection> TestDatabase::connect() const
{
    auto connection = Connection::Create();
    EXPECT_TRUE(connection->SetOwnerPrefix(m_prefix));
    const bool opened = m_engine == TestEngine::SQLite
                            ? connection->OpenSqliteFile(m_file)
                            : connection->Open(m_pg.connectionText(), m_pg.user, m_pg.password);
    EXPECT_TRUE(opened) << connection->Errors().value(0).description.toStdString();
    return connection;
}

QString TestDatabase::sql(const QString& text) const
{
    QString result = text;
    return result.replace(QStringLiteral("{P}"), m_prefix);
}

void TestDatabase::run(Connection& connection, const QStringList& statements) const
{
    for (const QString& statement : statements)
        ASSERT_TRUE(connection.Execute(sql(statement)).has_value())
            << statement.toStdString() << ": "
            << connection.Errors().value(0).description.toStdString();
}

QStringList sampleSchema()
{
    const QString glColumns = QStringLiteral(
        "leaid, fiscalyear, period, colcode, account, fundcode, resourcecode, projectyear, "
        "goalcode, functioncode, objectcode, valuedata, importflag");
    auto gl = [&](const char* lea, int year, const char* period, const char* col,
                  const char* account, const char* value, const char* flag) {
        const QString a = QString::fromLatin1(account);
        return QStringLiteral("INSERT INTO {P}USERGL (%1) VALUES ('%2', %3, '%4', '%5', '%6', "
                              "'%7', '%8', '%9', '%10', '%11', '%12', '%13', '%14')")
            .arg(glColumns, QLatin1String(lea), QString::number(year), QLatin1String(period),
                 QLatin1String(col), a, a.mid(0, 2), a.mid(2, 4), a.mid(6, 1))
            .arg(a.mid(7, 4), a.mid(11, 4), a.mid(15, 4), QLatin1String(value),
                 QLatin1String(flag));
    };
    return {
        QStringLiteral("CREATE TABLE {P}USERGL (leaid VARCHAR(5) NOT NULL, fiscalyear INTEGER "
                       "NOT NULL, period VARCHAR(6) NOT NULL, colcode VARCHAR(4) NOT NULL, "
                       "account VARCHAR(19) NOT NULL, fundcode VARCHAR(2), resourcecode "
                       "VARCHAR(4), projectyear VARCHAR(1), goalcode VARCHAR(4), functioncode "
                       "VARCHAR(4), objectcode VARCHAR(4), valuedata NUMERIC(19,4), importflag "
                       "VARCHAR(1), PRIMARY KEY (leaid, fiscalyear, period, colcode, account))"),
        QStringLiteral("CREATE TABLE {P}LEA (leaid VARCHAR(5) NOT NULL PRIMARY KEY, name "
                       "VARCHAR(60), leatype VARCHAR(1))"),
        gl("01234", 2003, "BS1", "BB", "0100000000000008011", "0.1", "I"),
        gl("01234", 2003, " BS1 ", "BB", "0100000000000008012", "0.2", "I"),
        gl("01234", 2003, "BS1", "BB", "0100000000000008013", "-0.3", "E"),
        gl("01234", 2003, "BS1", "BB", "0100000000000001100", "10.00", "I"),
        gl("01234", 2002, "BS1", "BE", "0100000000000009790", "-10.0001", "C"),
        gl("01234", 2003, "BS1", "BB", "130000000000000979Z", "5.55", "I"),
        gl("05678", 2003, "I1", "IO", "0100000000000008011", "100", "I"),
        QStringLiteral("INSERT INTO {P}LEA (leaid, name, leatype) VALUES ('01234', 'Alpha "
                       "Unified', 'D')"),
        QStringLiteral("INSERT INTO {P}LEA (leaid, name, leatype) VALUES ('05678', 'Beta "
                       "County', 'C')"),
        QStringLiteral("INSERT INTO {P}LEA (leaid, name, leatype) VALUES ('09999', 'Gamma "
                       "JPA', 'J')"),
        QStringLiteral("INSERT INTO {P}LEA (leaid, name, leatype) VALUES ('07777', NULL, 'D')"),
    };
}

} // namespace wexo::db::test

#include "Recordset.h"
#include "SqlText.h"

#include <iostream>

namespace wexo::db::test {

const std::vector<TestEngine>& allEngines()
{
    static const std::vector<TestEngine> engines = {TestEngine::SQLite, TestEngine::PostgreSQL};
    return engines;
}

void EngineTest::open(TestEngine engine)
{
    QString reason;
    bool failed = false;
    db = TestDatabase::create(engine, reason, failed);
    if (!db && failed)
        FAIL() << reason.toStdString();
    if (!db)
        GTEST_SKIP() << reason.toStdString();
    std::cout << "[ engine   ] " << engineName(engine) << std::endl;
    connection = db->connect();
    ASSERT_TRUE(connection->IsOpen());
    db->run(*connection, sampleSchema());
}

QList<QStringList> EngineTest::rows(const QString& sql)
{
    Recordset recordset;
    if (!recordset.Open(db->sql(sql), connection)) {
        ADD_FAILURE() << sql.toStdString() << ": "
                      << connection->Errors().value(0).description.toStdString();
        return {};
    }
    QList<QStringList> result;
    for (; !recordset.Eof(); recordset.MoveNext()) {
        QStringList row;
        for (int i = 0; i < recordset.FieldCount(); ++i) {
            const QVariant value = recordset.Value(i);
            row.append(value.isNull() ? QStringLiteral("NULL") : ValueText(value));
        }
        result.append(row);
    }
    return result;
}

} // namespace wexo::db::test
