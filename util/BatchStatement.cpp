/*
 * Runs one SQL statement many times with new values, either through SQLite's own C interface when
 * the connection is SQLite or through a QSqlQuery otherwise. Callers prepare once, bind each
 * position (0-based) and call exec for each row. exec resets the SQLite statement, which keeps its
 * bindings until they are bound again. On any failure the error is stored on the connection and
 * the call returns false.
 */
#include "BatchStatement.h"

#include "WriteValue.h"
#include "platform/db/Connection.h"
#include "platform/db/DriverErrors.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace wexo {

namespace {

sqlite3* sqliteHandle(db::Connection& connection)
{
    if (connection.engine() != db::Connection::Engine::SQLite)
        return nullptr;
    const QVariant handle = connection.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant holds a sqlite3 pointer, checked by its type name above, so its data is read as
    // one.
    return *static_cast<sqlite3* const*>(handle.data());
}

} // namespace

BatchStatement::BatchStatement(db::Connection& connection)
    : m_connection(connection), m_sqlite(sqliteHandle(connection))
{}

BatchStatement::~BatchStatement()
{
    finalize();
}

void BatchStatement::finalize()
{
    // Releases the native statement and any QSqlQuery, so prepare can be called again for another
    // statement.
    if (m_statement)
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_query.reset();
}

bool BatchStatement::prepare(const QString& sql)
{
    finalize();
    const QString adapted = m_connection.AdaptSql(sql);
    if (m_sqlite) {
        const QByteArray text = adapted.toUtf8();
        // On failure the native statement is not kept and the error comes from the connection
        // handle.
        if (sqlite3_prepare_v2(m_sqlite, text.constData(), static_cast<int>(text.size()),
                               &m_statement, nullptr) != SQLITE_OK)
            return failSqlite();
        return true;
    }
    m_query.emplace(m_connection.database());
    m_query->setForwardOnly(true);
    if (!m_query->prepare(adapted)) {
        m_connection.SetErrors(
            {db::DriverErrors::fromSqlError(m_query->lastError(), QStringLiteral("ODBC"))});
        return false;
    }
    return true;
}

void BatchStatement::bindNull(int position)
{
    // SQLite positions start at 1, so each bind adds 1 to the 0-based position.
    if (m_statement)
        sqlite3_bind_null(m_statement, position + 1);
    else
        m_query->bindValue(position, QVariant());
}

void BatchStatement::bindUtf8(int position, const char* text, qsizetype size)
{
    // SQLITE_STATIC means the text is not copied, so the caller's bytes must stay valid until
    // exec.
    if (m_statement)
        sqlite3_bind_text(m_statement, position + 1, text, int(size), SQLITE_STATIC);
    else
        // An empty QString would bind as NULL.
        m_query->bindValue(position,
                           size == 0 ? QStringLiteral("") : QString::fromUtf8(text, size));
}

void BatchStatement::bindInteger(int position, qint64 value)
{
    if (m_statement)
        sqlite3_bind_int64(m_statement, position + 1, value);
    else
        m_query->bindValue(position, value);
}

// The amount is a whole number of ten-thousandths: 12345 stands for 1.2345.
void BatchStatement::bindDecimal(int position, qint64 tenThousandths)
{
    // Both operands are exact, so the quotient is the double nearest to the
    // amount, as SQLite would read it from its text.
    if (m_statement)
        sqlite3_bind_double(m_statement, position + 1, double(tenThousandths) / 10000.0);
    else
        m_query->bindValue(position, WriteValue::decimalText(tenThousandths));
}

bool BatchStatement::exec()
{
    if (m_statement) {
        const int result = sqlite3_step(m_statement);
        // failSqlite records the error and returns false, so ran is false only when the step
        // failed.
        const bool ran = result == SQLITE_DONE || result == SQLITE_ROW || failSqlite();
        // Resets after failures too, so the statement can run again with new bindings.
        sqlite3_reset(m_statement);
        return ran;
    }
    if (!m_query->exec()) {
        m_connection.SetErrors(
            {db::DriverErrors::fromSqlError(m_query->lastError(), QStringLiteral("ODBC"))});
        return false;
    }
    return true;
}

bool BatchStatement::failSqlite()
{
    const int code = sqlite3_extended_errcode(m_sqlite);
    m_connection.SetErrors(
        {{code != 0 ? code : db::Connection::ProviderError,
          QString::fromUtf8(sqlite3_errmsg(m_sqlite)), QStringLiteral("SQLite")}});
    return false;
}

} // namespace wexo
