/*
 * Sets up a scratch database for a bench and removes it again. For SQLite the constructor creates
 * a file in a temporary folder through DatabaseCreator. For PostgreSQL it keeps an admin
 * connection open, recreates a schema named after the process id, points the owner prefix at it
 * and creates the tables through a second connection. connect() opens further connections with the
 * same owner prefix, and sql() rewrites statements written for "WEXO.". Any setup failure prints a
 * message and ends the process with status 1.
 */
#include "BenchDatabase.h"

#include "db/DatabaseCreator.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace wexo::bench {

namespace {

// std::exit does not unwind the stack, so the destructor of a local BenchDatabase does not run
// after a failure.
[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "bench database: %s\n", qPrintable(why));
    std::exit(1);
}

QString pgConnectionText()
{
    // The constructor rejects an unset WEXO_TEST_PG_DSN before this text is first used, but
    // connect() does not check it again.
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") +
           qEnvironmentVariable("WEXO_TEST_PG_DSN");
}

} // namespace

bool BenchDatabase::named(const char* name, Engine& engine)
{
    if (std::strcmp(name, "sqlite") == 0)
        engine = Engine::SQLite;
    else if (std::strcmp(name, "postgres") == 0)
        engine = Engine::PostgreSQL;
    else
        return false;
    return true;
}

BenchDatabase::BenchDatabase(Engine engine, schema::SchemaOptions options)
    : m_engine(engine), m_options(std::move(options))
{
    if (engine == Engine::SQLite) {
        m_folder = std::make_unique<QTemporaryDir>();
        m_connection = schema::DatabaseCreator::CreateSqliteFile(
            m_folder->filePath(QStringLiteral("bench.sqlite")), m_options);
        if (!m_connection)
            fail(QStringLiteral("cannot create the SQLite database"));
        return;
    }
    if (qEnvironmentVariable("WEXO_TEST_PG_DSN").isEmpty())
        fail(QStringLiteral("no PostgreSQL data source: WEXO_TEST_PG_DSN is not set "
                            "(scripts/postgres.sh sets it)"));
    const QString user = qEnvironmentVariable("WEXO_TEST_PG_USER");
    const QString password = qEnvironmentVariable("WEXO_TEST_PG_PASSWORD");
    // Process 4321 gets wexo_bench_4321, so two benches running at once use different schemas; the
    // drop before the create clears one left behind under the same id.
    const QString schema = QStringLiteral("wexo_bench_%1").arg(QCoreApplication::applicationPid());
    m_admin = db::Connection::Create();
    // The admin connection gets an empty owner prefix because it only runs schema statements that
    // already name the schema.
    m_admin->SetOwnerPrefix(QString());
    if (!m_admin->Open(pgConnectionText(), user, password))
        fail(QStringLiteral("the PostgreSQL data source does not open: ") +
             m_admin->Errors().value(0).description);
    m_admin->Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    if (!m_admin->Execute(QStringLiteral("CREATE SCHEMA %1").arg(schema)))
        fail(QStringLiteral("cannot create the schema ") + schema);
    // The prefix becomes "wexo_bench_4321.", and the destructor chops the dot off again to name
    // the schema to drop.
    m_options.ownerPrefix = schema + QLatin1Char('.');
    m_connection = connect();
    if (!schema::DatabaseCreator::Create(*m_connection, m_options))
        fail(QStringLiteral("cannot create the tables: ") +
             m_connection->Errors().value(0).description);
}

std::shared_ptr<db::Connection> BenchDatabase::connect() const
{
    if (m_engine == Engine::SQLite) {
        auto connection = db::Connection::Create();
        if (!connection->OpenSqliteFile(m_folder->filePath(QStringLiteral("bench.sqlite"))) ||
            !connection->SetOwnerPrefix(m_options.ownerPrefix))
            fail(QStringLiteral("cannot open the SQLite database"));
        return connection;
    }
    auto connection = db::Connection::Create();
    if (!connection->Open(pgConnectionText(), qEnvironmentVariable("WEXO_TEST_PG_USER"),
                          qEnvironmentVariable("WEXO_TEST_PG_PASSWORD")) ||
        !connection->SetOwnerPrefix(m_options.ownerPrefix))
        fail(QStringLiteral("the PostgreSQL data source does not open: ") +
             connection->Errors().value(0).description);
    return connection;
}

BenchDatabase::~BenchDatabase()
{
    // Closing and releasing this object's own connection first means the schema is dropped only
    // after that connection has let go of it.
    if (m_connection && m_connection->IsOpen())
        m_connection->Close();
    m_connection.reset();
    // m_admin is set only for PostgreSQL; the SQLite file goes when m_folder's temporary folder is
    // removed.
    if (m_admin && m_admin->IsOpen())
        m_admin->Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE")
                             .arg(m_options.ownerPrefix.chopped(1)));
}

const char* BenchDatabase::name() const
{
    return m_engine == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

QString BenchDatabase::sql(QString statement) const
{
    // Every occurrence is replaced, so "select * from WEXO.LEA" becomes "select * from
    // wexo_bench_4321.LEA".
    return statement.replace(QStringLiteral("WEXO."), m_options.ownerPrefix);
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // getrusage reports ru_maxrss in kilobytes on Linux, so dividing by 1024 gives megabytes.
    return usage.ru_maxrss / 1024.0;
}

} // namespace wexo::bench
