/*
 * Counts, for each Amount column of every table in DatabaseSchema, the rows whose non-null value
 * fails DatabaseSchema::amountCondition for the connection's engine, and turns each nonzero count
 * into one finding line; a failed query ends the scan with a RuntimeError.
 */
#include "AmountCheck.h"

#include "DatabaseSchema.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace wexo::schema {

QStringList AmountCheck::Run(const std::shared_ptr<db::Connection>& connection)
{
    // Any engine other than SQLite gets the PostgreSQL form of the condition.
    const SqlDialect dialect = connection->engine() == db::Connection::Engine::SQLite
                                   ? SqlDialect::SQLite
                                   : SqlDialect::PostgreSQL;
    QStringList findings;
    for (const TableDefinition& table : DatabaseSchema::tables()) {
        for (const ColumnDefinition& column : table.columns) {
            if (column.type != ColumnType::Amount)
                continue;
            // Null amounts are left out, so only stored values are judged; the owner prefix is
            // joined straight onto the table name.
            const QString sql =
                QStringLiteral("select count(*) from %1%2 where %3 is not null and not %4")
                    .arg(connection->OwnerPrefix(), table.name, column.name,
                         DatabaseSchema::amountCondition(column.name, dialect));
            db::Recordset rows;
            if (!rows.Open(sql, connection)) {
                // Only the first error is passed on; QList::value gives a default DbError when the
                // list is empty.
                const db::DbError error = connection->Errors().value(0);
                throw RuntimeError(error.number, error.description, error.source);
            }
            // count(*) yields one row, read from its first column.
            const qint64 count = rows.Value(0).toLongLong();
            if (count > 0)
                findings.append(QStringLiteral("%1.%2: %3 rows hold a value that is not an amount")
                                    .arg(table.name, column.name)
                                    .arg(count));
        }
    }
    return findings;
}

} // namespace wexo::schema
