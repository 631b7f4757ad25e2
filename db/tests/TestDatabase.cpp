#include "TestDatabase.h"

#include "db/DatabaseCreator.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace wexo::schema {

namespace {

QString errorsOf(const db::Connection& connection)
{
    QStringList lines;
    for (const db::DbError& e : connection.Errors())
        lines.append(QStringLiteral("%1 %2").arg(e.number).arg(e.description));
    return lines.join(u'\n');
}

QString uniqueSchemaPrefix()
{
    static int counter = 0;
    return QStringLiteral("wexotest_%1_%2.").arg(QCoreApplication::applicationPid()).arg(++counter);
}

} // namespace

std::optional<QString> TestDatabase::postgresDataSource()
{
    const QString dsn = qEnvironmentVariable("WEXO_TEST_PG_DSN");
    if (dsn.isEmpty())
        return std::nullopt;
    return dsn;
}

bool TestDatabase::available(Engine engine)
{
    return engine == Engine::SQLite || postgresDataSource().has_value();
}

QString engineName(TestDatabase::Engine engine)
{
    return engine == TestDatabase::Engine::SQLite ? QStringLiteral("SQLite")
                                                  : QStringLiteral("PostgreSQL");
}

TestDatabase::TestDatabase(Engine engine, SchemaOptions options)
    : m_engine(engine), m_options(std::move(options))
{
    if (engine == Engine::SQLite) {
        m_connection = DatabaseCreator::CreateSqliteFile(
            m_dir.filePath(QStringLiteral("test.sqlite")), m_options);
        return;
    }
    m_options.ownerPrefix = uniqueSchemaPrefix();
    m_connection = db::Connection::Create();
    const bool created = m_connection->Open(QStringLiteral("Data Source=") + *postgresDataSource(),
                                            qEnvironmentVariable("WEXO_TEST_PG_USER"),
                                            qEnvironmentVariable("WEXO_TEST_PG_PASSWORD")) &&
                         m_connection->SetOwnerPrefix(m_options.ownerPrefix) &&
                         DatabaseCreator::Create(*m_connection, m_options);
    if (!created)
        ADD_FAILURE() << "PostgreSQL test database: " << errorsOf(*m_connection).toStdString();
}

TestDatabase::~TestDatabase()
{
    if (m_engine == Engine::PostgreSQL && m_connection && m_connection->IsOpen()) {
        if (m_connection->InTransaction())
            m_connection->RollbackTrans();
        m_connection->Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE")
                                  .arg(m_options.ownerPrefix.chopped(1)));
    }
    if (m_connection && m_connection->IsOpen())
        m_connection->Close();
}

QString TestDatabase::sql(const QString& statement) const
{
    QString text = statement;
    return text.replace(QStringLiteral("WEXO."), m_options.ownerPrefix, Qt::CaseInsensitive);
}

QVariant TestDatabase::value(const QString& statement) const
{
    db::Recordset rs;
    if (!rs.Open(sql(statement), m_connection)) {
        ADD_FAILURE() << statement.toStdString() << ": " << errorsOf(*m_connection).toStdString();
        return {};
    }
    return rs.Eof() ? QVariant() : rs.Value(0);
}

void TestDatabase::execute(const QString& statement) const
{
    if (!m_connection->Execute(sql(statement)))
        ADD_FAILURE() << statement.toStdString() << ": " << errorsOf(*m_connection).toStdString();
}

} // namespace wexo::schema
