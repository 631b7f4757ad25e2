/*
 * Runs a one-row catalog query with its values bound in order and reads the first column as a
 * 64-bit count. A failed prepare, a failed run or a missing row puts the driver's error in the
 * connection's list and gives nothing.
 */
#include "CatalogCount.h"

#include "Connection.h"
#include "DriverErrors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace wexo::db {

std::optional<qint64> CatalogCount(Connection& connection, const QString& sql,
                                   const QVariantList& values)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    const bool prepared = query.prepare(sql);
    if (prepared) {
        for (const QVariant& value : values)
            query.addBindValue(value);
    }
    if (!prepared || !query.exec() || !query.next()) {
        connection.SetErrors(
            {DriverErrors::fromSqlError(query.lastError(), connection.ErrorSource())});
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

} // namespace wexo::db
