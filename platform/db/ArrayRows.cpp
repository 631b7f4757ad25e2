/*
 * Gathers rows as one PostgreSQL array text per column and runs a write statement with each array
 * bound to its column's "?". rowsSource gives the FROM item that unnests the arrays side by side.
 * Callers append cells through column, then end each row so that full statements go out, and call
 * sendRest at the end. send empties the arrays only after a successful run, so on failure they
 * keep their rows.
 */
#include "ArrayRows.h"

#include "Connection.h"
#include "WriteStatement.h"

namespace wexo::db {

ArrayRows::ArrayRows(QStringList arrayTypes)
    : m_types(std::move(arrayTypes)), m_columns(std::size_t(m_types.size()))
{}

QString ArrayRows::rowsSource() const
{
    // Unnested side by side, the arrays give their n-th elements as row n.
    QStringList arrays;
    for (const QString& type : m_types)
        arrays.append(QStringLiteral("pg_catalog.unnest(?::pg_catalog.%1)").arg(type));
    return QStringLiteral("ROWS FROM (") + arrays.join(u", ") + u')';
}

bool ArrayRows::send(Connection& connection, WriteStatement& statement)
{
    const int columns = int(m_columns.size());
    for (int c = 0; c < columns; ++c) {
        ArrayText& array = m_columns[std::size_t(c)];
        if (!array.fault().isEmpty()) {
            connection.StatementFailed(
                {Connection::InvalidTextError(QStringLiteral("Value %1 of the statement holds ")
                                                  .arg(array.faultElement() * columns + c + 1) +
                                              array.fault())});
            return false;
        }
        const QByteArray& text = array.text();
        statement.bindUtf8(c, text.constData(), text.size());
    }
    if (!statement.exec()) {
        connection.StatementFailed({statement.error()});
        return false;
    }
    for (ArrayText& array : m_columns)
        array.clear();
    m_rows = 0;
    return true;
}

} // namespace wexo::db
