#include "OdbcCancellableCall.h"

#include <QSqlResult>
#include <future>
#include <sql.h>

namespace wexo::db {

namespace {

// The driver's statement handle, which the ODBC driver of Qt hands out as
// its SQLHANDLE; null for any other driver.
SQLHANDLE statementHandle(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return nullptr;
    return *static_cast<const SQLHANDLE*>(handle.constData());
}

} // namespace

bool OdbcCancellableCall::exec(QSqlQuery& query, const std::function<bool()>& check,
                               bool& cancelled)
{
    cancelled = false;
    // A prepared statement keeps its handle through the exec; one that is
    // not yet prepared gets it inside, where no cancel could reach it.
    const SQLHANDLE statement = statementHandle(query);
    if (!check || !statement)
        return query.exec();
    auto running = std::async(std::launch::async, [&query] { return query.exec(); });
    while (running.wait_for(LookInterval) != std::future_status::ready) {
        if (!cancelled && check()) {
            cancelled = true;
            SQLCancel(statement);
        }
    }
    return running.get();
}

} // namespace wexo::db
