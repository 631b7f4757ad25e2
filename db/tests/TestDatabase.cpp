/*
 * Builds a scratch database through the database layer's test helper, creates the program's tables
 * in it with DatabaseCreator, and keeps one connection to it for the test. Helpers rewrite "WEXO."
 * to the owner prefix before running a statement. Any failure is reported as a non-fatal test
 * failure, so the test goes on running.
 */
#include "TestDatabase.h"

#include "db/DatabaseCreator.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

namespace wexo::schema {

namespace {

// Puts each error of the connection on its own line as "number description", for a failure
// message.
QString errorsOf(const db::Connection& connection)
{
    QStringList lines;
    for (const db::DbError& e : connection.Errors())
        lines.append(QStringLiteral("%1 %2").arg(e.number).arg(e.description));
    return lines.join(u'\n');
}

} // namespace

TestDatabase::TestDatabase(Engine engine, SchemaOptions options) : m_options(std::move(options))
{
    QString reason;
    bool failed = false;
    m_scratch = db::test::TestDatabase::create(engine, reason, failed);
    if (!m_scratch) {
        ADD_FAILURE() << engineName(engine) << " test database: " << reason.toStdString();
        // Without a scratch database, an unopened connection still gives connection(), the helpers
        // and the destructor an object to call.
        m_connection = db::Connection::Create();
        return;
    }
    // On PostgreSQL the tables go into the scratch schema; on SQLite the
    // file is the database and the prefix stays the caller's.
    if (engine == Engine::PostgreSQL)
        m_options.ownerPrefix = m_scratch->prefix();
    m_connection = m_scratch->connect();
    // The && stops the tables from being created when the owner prefix cannot be set.
    const bool created = m_connection->SetOwnerPrefix(m_options.ownerPrefix) &&
                         DatabaseCreator::Create(*m_connection, m_options);
    if (!created)
        ADD_FAILURE() << engineName(engine)
                      << " test database: " << errorsOf(*m_connection).toStdString();
}

TestDatabase::~TestDatabase()
{
    // The scratch database drops its schema next, which waits for this
    // connection's locks.
    if (m_connection->InTransaction())
        m_connection->RollbackTrans();
    if (m_connection->IsOpen())
        m_connection->Close();
}

QString TestDatabase::sql(const QString& statement) const
{
    QString text = statement;
    // Each match is replaced, in any letter case and anywhere in the text. With the prefix "X.",
    // "select * from wexo.USERGL" becomes "select * from X.USERGL".
    return text.replace(QStringLiteral("WEXO."), m_options.ownerPrefix, Qt::CaseInsensitive);
}

QVariant TestDatabase::value(const QString& statement) const
{
    db::Recordset rs;
    if (!rs.Open(sql(statement), m_connection)) {
        ADD_FAILURE() << statement.toStdString() << ": " << errorsOf(*m_connection).toStdString();
        return {};
    }
    // Gives a null QVariant when the query returns no row.
    return rs.Eof() ? QVariant() : rs.Value(0);
}

void TestDatabase::execute(const QString& statement) const
{
    if (!m_connection->Execute(sql(statement)))
        ADD_FAILURE() << statement.toStdString() << ": " << errorsOf(*m_connection).toStdString();
}

} // namespace wexo::schema
