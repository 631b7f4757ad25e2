/*
 * Supplies databases for engine-parameterized tests: an SQLite file in a folder, or a PostgreSQL
 * schema named after the process and a counter, made through an admin connection built from
 * environment settings. create chooses the engine and tells a skip (PostgreSQL not configured)
 * from a failure (configured but not working); createForTest turns these into a gtest failure or
 * skip. Tests open connections with connect, which sets the owner prefix that sql puts in place of
 * {P}. The destructor drops the schema and the guard roles named for it; OfficerLogin makes a
 * login holding the guard's grant and drops it again.
 */
#include "TestDatabase.h"

#include "GuardRoles.h"
#include "Recordset.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

namespace wexo::db::test {

const std::vector<TestEngine>& allEngines()
{
    static const std::vector<TestEngine> engines = {TestEngine::SQLite, TestEngine::PostgreSQL};
    return engines;
}

std::string engineName(TestEngine engine)
{
    // Any engine other than SQLite is named PostgreSQL.
    return engine == TestEngine::SQLite ? "SQLite" : "PostgreSQL";
}

// Reads VmHWM, the peak resident set size, from /proc/<pid>/status; gives -1 when the file cannot
// be opened or holds no such line.
qint64 PeakKilobytes(const QString& pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch peak = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB"))
                                             .match(QString::fromLatin1(status.readAll()));
    return peak.hasMatch() ? peak.captured(1).toLongLong() : -1;
}

// A query that fails to open gives one row with one cell, "error: " and the first error, so a
// caller comparing rows sees the error in the result itself.
QList<QStringList> TextRows(const std::shared_ptr<Connection>& connection, const QString& query)
{
    Recordset rs;
    if (!rs.Open(query, connection))
        return {{QStringLiteral("error: ") + connection->Errors().value(0).description}};
    QList<QStringList> result;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList row;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QVariant value = rs.Value(i);
            row.append(value.isNull() ? QStringLiteral("NULL") : ValueText(value));
        }
        result.append(row);
    }
    return result;
}

// gtest's printer hook, so parameterized tests show the engine by name.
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
    // Only the data source goes into the text; user and password are passed to Open on their own.
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") +
           dataSource;
}

bool TestDatabase::available(TestEngine engine)
{
    return engine == TestEngine::SQLite || !PgSettings::fromEnvironment().dataSource.isEmpty();
}

// Three outcomes: a database; null with failed false, meaning skip for reason; null with failed
// true, meaning a broken set-up.
std::unique_ptr<TestDatabase> TestDatabase::create(TestEngine engine, QString& reason, bool& failed)
{
    failed = false;
    if (!available(engine)) {
        reason = QStringLiteral("PostgreSQL not tested: WEXO_TEST_PG_DSN is not set "
                                "(scripts/postgres.sh sets it)");
        return nullptr;
    }
    std::unique_ptr<TestDatabase> database(new TestDatabase(engine));
    const bool created = engine == TestEngine::SQLite ? database->createSqliteFile(reason)
                                                      : database->createPostgresSchema(reason);
    if (created)
        return database;
    // A configured engine that does not work is a broken test set-up, not a
    // reason to skip.
    failed = true;
    return nullptr;
}

std::unique_ptr<TestDatabase> TestDatabase::createForTest(TestEngine engine)
{
    QString reason;
    bool failed = false;
    std::unique_ptr<TestDatabase> database = create(engine, reason, failed);
    if (!database) {
        // FAIL and GTEST_SKIP return from the function they stand in.
        [&] {
            // FAIL returns from the lambda, so a failure is never also reported as a skip.
            if (failed)
                FAIL() << reason.toStdString();
            GTEST_SKIP() << reason.toStdString();
        }();
    }
    // Null in both cases; by then the test is marked failed or skipped.
    return database;
}

bool TestDatabase::createSqliteFile(QString& reason)
{
    // SQLite uses the fixed prefix WEXO., where PostgreSQL uses the schema name.
    m_prefix = QStringLiteral("WEXO.");
    m_file = m_folder.filePath(QStringLiteral("test.sqlite"));
    // The true argument creates the file; this connection is released at once, so only the file
    // remains for connect to open.
    if (Connection::Create()->OpenSqliteFile(m_file, true))
        return true;
    reason = QStringLiteral("cannot create an SQLite file");
    return false;
}

bool TestDatabase::createPostgresSchema(QString& reason)
{
    // Shared by all databases of the process: pid 4242 on its second call gives wexo_t4242_2, so
    // neither parallel processes nor earlier tests clash.
    static std::atomic<int> counter{0};
    const QString schema =
        QStringLiteral("wexo_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    m_pg = PgSettings::fromEnvironment();
    m_admin = Connection::Create();
    m_admin->SetOwnerPrefix(QString());
    if (!m_admin->Open(m_pg.connectionText(), m_pg.user, m_pg.password)) {
        reason = QStringLiteral("PostgreSQL data source %1 does not open: %2")
                     .arg(m_pg.dataSource, m_admin->Errors().value(0).description);
        return false;
    }
    // Clears a leftover schema of the same name; its result is ignored, as there is usually none.
    m_admin->Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    if (!m_admin->Execute(QStringLiteral("CREATE SCHEMA %1").arg(schema))) {
        reason = QStringLiteral("cannot create schema %1").arg(schema);
        // Without m_admin the destructor returns at once and drops nothing.
        m_admin.reset();
        return false;
    }
    // The destructor chops this dot to get the schema name back.
    m_prefix = schema + u'.';
    return true;
}

TestDatabase::~TestDatabase()
{
    // SQLite databases have no admin connection and return here.
    if (!m_admin || !m_admin->IsOpen())
        return;
    const QString schema = m_prefix.chopped(1);
    m_admin->Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    // The roles of a schema's template statements belong to the server:
    // without their schema they hold no rights, and go as well.
    const QString database = TextRows(m_admin, QStringLiteral("SELECT current_database()"))[0][0];
    // The same names the guard set up for this database and schema; only those found in pg_roles
    // are dropped below.
    const GuardRoles roles = GuardRoles::named(database, schema);
    const QList<QStringList> existing = TextRows(
        m_admin, QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname IN ('%1', '%2', '%3')")
                     .arg(roles.reader, roles.writer, roles.program));
    // Their rights on the database belong to its one row, which the tests
    // running beside this one change too.
    // No login holds the roles of the template statements; the test login
    // may create roles, and takes them to drop what they own.
    m_admin->BeginTrans();
    // Taken inside the transaction, so it holds through every grant and drop until the commit.
    m_admin->Execute(GuardRoles::rightsLock());
    for (const QStringList& role : existing)
        m_admin->Execute(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(role.value(0)));
    for (const QStringList& role : existing)
        m_admin->Execute(QStringLiteral("DROP OWNED BY %1").arg(role.value(0)));
    m_admin->CommitTrans();
    // After the commit the roles own nothing more, so they can be dropped.
    for (const QStringList& role : existing)
        m_admin->Execute(QStringLiteral("DROP ROLE %1").arg(role.value(0)));
}

// Each call opens a new connection; a failure is a non-fatal expectation, and the connection is
// still returned.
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

// Replaces every {P}: for SQLite, "select v from {P}T" becomes "select v from WEXO.T".
QString TestDatabase::sql(const QString& text) const
{
    QString result = text;
    return result.replace(QStringLiteral("{P}"), m_prefix);
}

void TestDatabase::addGuard(Connection& connection, const QStringList& tables) const
{
    // SQLite tests run without the guard's roles.
    if (m_engine != TestEngine::PostgreSQL)
        return;
    const std::optional<GuardRoles> roles = GuardRoles::of(connection);
    ASSERT_TRUE(roles) << connection.Errors().value(0).description.toStdString();
    QStringList qualified;
    for (const QString& table : tables)
        qualified.append(m_prefix + table);
    // Role and set-up statements run in one transaction; a failing ASSERT ends this function at
    // that statement.
    ASSERT_TRUE(connection.BeginTrans());
    for (const QString& statement :
         roles->roleStatements(roles->schemaOwner) + roles->setUpStatements(qualified))
        ASSERT_TRUE(connection.Execute(statement).has_value())
            << statement.toStdString() << ": "
            << connection.Errors().value(0).description.toStdString();
    ASSERT_TRUE(connection.CommitTrans());
}

// The pid in the name keeps logins of parallel processes apart; a leftover login of the same name
// is dropped first.
OfficerLogin::OfficerLogin(std::shared_ptr<Connection> admin, const QString& stem)
    : m_admin(std::move(admin)),
      m_name(QStringLiteral("%1_%2").arg(stem).arg(QCoreApplication::applicationPid()))
{
    m_admin->Execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_name));
    EXPECT_TRUE(m_admin->Execute(
        QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(m_name, QuoteLiteral(m_password))))
        << m_admin->Errors().value(0).description.toStdString();
    const std::optional<GuardRoles> roles = GuardRoles::of(*m_admin);
    EXPECT_TRUE(roles) << m_admin->Errors().value(0).description.toStdString();
    if (roles) {
        // Gives the login the grant the guard roles define for a login.
        EXPECT_TRUE(m_admin->Execute(roles->grantStatement(m_name)))
            << m_admin->Errors().value(0).description.toStdString();
    }
}

OfficerLogin::~OfficerLogin()
{
    // PostgreSQL refuses to drop a role that still owns objects, so its objects go first.
    m_admin->Execute(QStringLiteral("DROP OWNED BY %1").arg(m_name));
    m_admin->Execute(QStringLiteral("DROP ROLE %1").arg(m_name));
}

std::shared_ptr<Connection> OfficerLogin::connect() const
{
    auto connection = Connection::Create();
    // Same prefix as the admin connection, so names resolve in the same schema.
    EXPECT_TRUE(connection->SetOwnerPrefix(m_admin->OwnerPrefix()));
    EXPECT_TRUE(
        connection->Open(PgSettings::fromEnvironment().connectionText(), m_name, m_password))
        << connection->Errors().value(0).description.toStdString();
    return connection;
}

void TestDatabase::run(Connection& connection, const QStringList& statements) const
{
    // Each statement passes through sql, so {P} is replaced; the first failure stops the rest.
    for (const QString& statement : statements)
        ASSERT_TRUE(connection.Execute(sql(statement)).has_value())
            << statement.toStdString() << ": "
            << connection.Errors().value(0).description.toStdString();
}

} // namespace wexo::db::test
