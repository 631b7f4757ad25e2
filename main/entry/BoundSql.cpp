/*
 * Runs the data-entry statements with their values passed as parameters, over the connection the
 * database object hands out. query opens a static, read-only recordset; on failure it calls the
 * database's error routine and returns null. execute wraps tryExecute and calls that routine only
 * when tryExecute reports a failure. A missing connection is thrown as ClosedError on both paths
 * instead of being reported.
 */
#include "BoundSql.h"

#include "main/shell/Wexodb.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace wexo::entry {

std::shared_ptr<db::Recordset> BoundSql::query(shell::Wexodb& database, const QString& sql,
                                               const QVariantList& params, const QString& procedure)
{
    const std::shared_ptr<db::Connection> connection = database.DBConnection();
    // A closed connection is thrown, not reported, so a null result always means the open itself
    // failed.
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
    QString failure;
    const std::optional<int> rows = tryExecute(database, sql, params, failure);
    if (!rows)
        database.ErrorProc(procedure);
    return rows;
}

std::optional<int> BoundSql::tryExecute(shell::Wexodb& database, const QString& sql,
                                        const QVariantList& params, QString& failure)
{
    const std::shared_ptr<db::Connection> connection = database.DBConnection();
    if (!connection)
        throw db::Connection::ClosedError(QStringLiteral("Execute"));
    const std::optional<int> rows = connection->Execute(sql, params);
    // Zero is stored on failure so the database object does not keep the count of an earlier
    // statement.
    database.setRecordsAffected(rows.value_or(0));
    if (!rows)
        failure = BoundSql::failure(*connection);
    return rows;
}

QString BoundSql::failure(const db::Connection& connection)
{
    // value(0) gives an empty error when the list is empty, so the fixed text covers that case
    // too.
    const QString description = connection.Errors().value(0).description;
    return description.isEmpty() ? QStringLiteral("the database refused the statement")
                                 : description;
}

QVariant BoundSql::fiscalYear(const QString& text)
{
    bool ok = false;
    // For example " 2023 " gives 2023, while an empty or non-numeric text leaves ok false.
    const int year = text.trimmed().toInt(&ok);
    return ok ? QVariant(year) : QVariant();
}

} // namespace wexo::entry
