#include "BatchStatement.h"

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
    if (m_statement)
        sqlite3_bind_null(m_statement, position + 1);
    else
        m_query->bindValue(position, QVariant());
}

void BatchStatement::bindText(int position, const QString& value)
{
    if (!m_statement) {
        // An empty QString is null to Qt; bind empty text, not NULL.
        m_query->bindValue(position, value.isNull() ? QStringLiteral("") : value);
        return;
    }
    // Most values are short ASCII codes: copy them straight into the engine
    // rather than through an intermediate UTF-8 array.
    const qsizetype size = value.size();
    const QChar* utf16 = value.constData();
    bool ascii = size <= 64;
    char buffer[64];
    for (qsizetype i = 0; ascii && i < size; ++i) {
        if (utf16[i].unicode() >= 0x80)
            ascii = false;
        else
            buffer[i] = static_cast<char>(utf16[i].unicode());
    }
    if (ascii) {
        sqlite3_bind_text(m_statement, position + 1, buffer, static_cast<int>(size),
                          SQLITE_TRANSIENT);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(m_statement, position + 1, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

void BatchStatement::bindInteger(int position, qint64 value)
{
    if (m_statement)
        sqlite3_bind_int64(m_statement, position + 1, value);
    else
        m_query->bindValue(position, value);
}

void BatchStatement::bindDouble(int position, double value)
{
    if (m_statement)
        sqlite3_bind_double(m_statement, position + 1, value);
    else
        m_query->bindValue(position, value);
}

bool BatchStatement::exec()
{
    if (m_statement) {
        const int result = sqlite3_step(m_statement);
        const bool ran = result == SQLITE_DONE || result == SQLITE_ROW || failSqlite();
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
