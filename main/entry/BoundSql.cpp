#include "BoundSql.h"

#include "main/shell/Wexodb.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace wexo::entry {

std::shared_ptr<db::Recordset> BoundSql::query(shell::Wexodb& database, const QString& sql,
                                               const QVariantList& params, const QString& procedure)
{
    const std::shared_ptr<db::Connection> connection = database.DBConnection();
    if (!connection)
        throw db::Connection::ClosedError(procedure);
    auto rows = std::make_shared<db::Recordset>();
    if (!rows->Open(sql, connection, db::CursorType::Static, db::LockType::ReadOnly, params)) {
        database.ErrorProc(procedure);
        return nullptr;
    }
    return rows;
}

std::optional<int> BoundSql::execute(shell::Wexodb& database, const QString& sql,
                                     const QVariantList& params, const QString& procedure)
{
    const std::shared_ptr<db::Connection> connection = database.DBConnection();
    if (!connection)
        throw db::Connection::ClosedError(procedure);
    const std::optional<int> rows = connection->Execute(sql, params);
    database.setRecordsAffected(rows.value_or(0));
    if (!rows)
        database.ErrorProc(procedure);
    return rows;
}

QVariant BoundSql::fiscalYear(const QString& text)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    return ok ? QVariant(year) : QVariant();
}

} // namespace wexo::entry
