#include "PageCacheScope.h"

#include "Connection.h"

#include <QByteArray>
#include <optional>
#include <sqlite3.h>

namespace wexo::db {

namespace {

// The value of a pragma that answers one number, or nothing when it cannot
// be read.
std::optional<qint64> pragmaValue(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    std::optional<qint64> value;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// The cache_size setting in KiB: a positive setting counts pages.
qint64 kibOf(sqlite3* handle, qint64 setting)
{
    if (setting <= 0)
        return -setting;
    return setting * pragmaValue(handle, "PRAGMA page_size").value_or(0) / 1024;
}

bool setCacheSize(sqlite3* handle, qint64 setting)
{
    const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(setting);
    return sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

PageCacheScope::PageCacheScope(Connection& connection, int kib)
{
    sqlite3* handle = connection.SqliteHandle();
    if (!handle)
        return;
    const std::optional<qint64> previous = pragmaValue(handle, "PRAGMA cache_size");
    if (!previous || kibOf(handle, *previous) >= kib || !setCacheSize(handle, -qint64(kib)))
        return;
    m_connection = &connection;
    m_handle = handle;
    m_previous = int(*previous);
}

PageCacheScope::~PageCacheScope()
{
    // A connection closed or opened again meanwhile has its own setting anew.
    if (m_connection && m_connection->SqliteHandle() == m_handle)
        setCacheSize(m_handle, m_previous);
}

} // namespace wexo::db
