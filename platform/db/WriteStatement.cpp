/*
 * Runs one write statement many times, through SQLite's own prepared statement when the connection
 * has a SQLite handle and through a prepared Qt query otherwise. In every method a null
 * m_statement selects the Qt path. Callers prepare once, then bind values and call exec for each
 * row, reading rowsAffected, lastInsertId or error afterwards. Each bind records in m_faults any
 * text the connection would refuse, and exec will not run while one is recorded. Failures of
 * prepare and exec land in m_error, which error returns.
 */
#include "WriteStatement.h"

#include "Connection.h"
#include "Currency.h"
#include "DriverErrors.h"
#include "SqlText.h"

#include <QSqlError>
#include <sqlite3.h>

namespace wexo::db {

namespace {

DbError sqliteError(sqlite3* handle)
{
    // The handle's last extended code and message; a code of 0 is replaced by
    // Connection::ProviderError.
    const int code = sqlite3_extended_errcode(handle);
    return {code != 0 ? code : Connection::ProviderError, QString::fromUtf8(sqlite3_errmsg(handle)),
            QStringLiteral("SQLite")};
}

} // namespace

WriteStatement::WriteStatement(Connection& connection)
    : m_connection(connection), m_query(connection.database())
{
    // A write reads no rows back: no scrollable cursor.
    m_query.setForwardOnly(true);
}

WriteStatement::~WriteStatement()
{
    // sqlite3_finalize does nothing with a null statement, so the Qt path needs no check here.
    sqlite3_finalize(m_statement);
}

bool WriteStatement::prepare(const QString& sql)
{
    // A fault in the statement's own text refuses it before either engine sees it, with the
    // fault's description in the error.
    if (const QString fault = TextFault(sql); !fault.isEmpty()) {
        m_error = Connection::InvalidTextError(QStringLiteral("The statement holds ") + fault);
        return false;
    }
    if (sqlite3* handle = m_connection.SqliteHandle()) {
        const QByteArray text = sql.toUtf8();
        // A null tail pointer means only the first statement of the text is compiled; anything
        // after it is ignored.
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_statement, nullptr) ==
            SQLITE_OK)
            return true;
        m_error = sqliteError(handle);
        return false;
    }
    // Without a SQLite handle the Qt query prepares the text, and its driver error becomes
    // m_error.
    if (m_query.prepare(sql))
        return true;
    m_error = DriverErrors::fromSqlError(m_query.lastError(), m_connection.ErrorSource());
    return false;
}

void WriteStatement::noteFault(int position, const QString& fault)
{
    // Keeps at most one fault per position: a faulty value replaces the earlier one, and a clean
    // value clears it, so binding valid text again lets exec run. The isEmpty test skips the
    // lookup when nothing is recorded.
    if (!fault.isEmpty())
        m_faults.insert(position, fault);
    else if (!m_faults.isEmpty())
        m_faults.remove(position);
}

void WriteStatement::bind(int position, const QVariant& value)
{
    noteFault(position, ValueFault(value));
    if (!m_statement) {
        // On the Qt path BindableValue converts the value, which binds at the same zero-based
        // position.
        m_query.bindValue(position, BindableValue(value));
        return;
    }
    // The library numbers parameters from 1, callers from 0: position 0 binds ?1.
    const int index = position + 1;
    // A null QVariant binds NULL whatever its type, before its type is looked at.
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::UnknownType:
        bindNull(position);
        break;
    // These kinds bind as 64-bit integers through bindInteger; Bool gives 1 or 0.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        bindInteger(position, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(m_statement, index, value.toDouble());
        break;
    case QMetaType::QString: {
        // The row holds the text until the statement ran: no copy.
        const auto* text = static_cast<const QString*>(value.constData());
        // SQLITE_STATIC: the library reads the QString's UTF-16 buffer when exec runs, so the
        // bound variant must stay unchanged until then. The length is given in bytes, two per
        // UTF-16 unit.
        sqlite3_bind_text16(m_statement, index, text->constData(),
                            int(text->size() * sizeof(QChar)), SQLITE_STATIC);
        break;
    }
    case QMetaType::QByteArray: {
        // bytes is a local, so SQLITE_TRANSIENT makes the library copy it.
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    default: {
        // Every other type binds its text form, copied because text is a local.
        const QString text = value.toString();
        sqlite3_bind_text16(m_statement, index, text.utf16(), int(text.size() * sizeof(QChar)),
                            SQLITE_TRANSIENT);
        break;
    }
    }
}

void WriteStatement::bindNull(int position)
{
    noteFault(position, QString());
    if (m_statement)
        sqlite3_bind_null(m_statement, position + 1);
    else
        m_query.bindValue(position, BindableValue(QVariant()));
}

void WriteStatement::bindInteger(int position, qint64 value)
{
    noteFault(position, QString());
    if (m_statement)
        sqlite3_bind_int64(m_statement, position + 1, value);
    else
        m_query.bindValue(position, value);
}

void WriteStatement::bindDecimal(int position, qint64 tenThousandths)
{
    noteFault(position, QString());
    // Both operands are exact, so the quotient is the double nearest to the
    // amount, as SQLite would read it from its text.
    if (m_statement)
        sqlite3_bind_double(m_statement, position + 1, double(tenThousandths) / 10000.0);
    else
        m_query.bindValue(position, Currency::fromRaw(tenThousandths).toString());
}

void WriteStatement::bindUtf8(int position, const char* text, qsizetype size)
{
    noteFault(position, Utf8Fault(text, size));
    if (m_statement)
        sqlite3_bind_text(m_statement, position + 1, text, int(size), SQLITE_STATIC);
    else
        // An empty QString would bind as NULL.
        m_query.bindValue(position, size == 0 ? QStringLiteral("") : QString::fromUtf8(text, size));
}

bool WriteStatement::exec()
{
    // Nothing runs in a failed transaction: the engine may have ended it
    // already, and the row would commit on its own.
    if (m_connection.TransactionFailed()) {
        m_error = Connection::FailedTransactionError();
        return false;
    }
    // The lowest faulty position is reported, counted from 1: a fault at position 2 reads "Value 3
    // of the statement holds …".
    if (!m_faults.isEmpty()) {
        m_error = Connection::InvalidTextError(
            QStringLiteral("Value %1 of the statement holds ").arg(m_faults.firstKey() + 1) +
            m_faults.first());
        return false;
    }
    if (!m_statement) {
        if (m_query.exec())
            return true;
        m_error = DriverErrors::fromSqlError(m_query.lastError(), m_connection.ErrorSource());
        return false;
    }
    // SQLITE_ROW counts as success for a write that returns a row. The error is read before the
    // reset, and the reset follows every step, success or failure, so the next row's run starts
    // fresh; bindings survive a reset.
    const int result = sqlite3_step(m_statement);
    if (result != SQLITE_DONE && result != SQLITE_ROW) {
        m_error = sqliteError(sqlite3_db_handle(m_statement));
    }
    sqlite3_reset(m_statement);
    return result == SQLITE_DONE || result == SQLITE_ROW;
}

qint64 WriteStatement::rowsAffected() const
{
    if (!m_statement)
        return m_query.numRowsAffected();
    // Read from the handle: the changes of the most recently completed insert, update or delete on
    // that connection.
    return sqlite3_changes64(sqlite3_db_handle(m_statement));
}

QVariant WriteStatement::lastInsertId() const
{
    if (!m_statement)
        return m_query.lastInsertId();
    // The rowid of the connection's most recent successful insert, which may belong to another
    // statement run on the same handle.
    return QVariant(qlonglong(sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement))));
}

DbError WriteStatement::error() const
{
    return m_error;
}

} // namespace wexo::db
