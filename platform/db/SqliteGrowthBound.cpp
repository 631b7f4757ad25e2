#include "SqliteGrowthBound.h"

#include "DriverErrors.h"

#include <QByteArray>
#include <algorithm>
#include <sqlite3.h>

namespace wexo::db {

namespace {

// The number a PRAGMA gives (setting it when it has a value), or -1 when
// the library refused it.
long long pragma(sqlite3* handle, const QByteArray& statementText)
{
    sqlite3_stmt* statement = nullptr;
    long long value = -1;
    // A prepare or step that fails leaves the value at -1.
    if (sqlite3_prepare_v2(handle, statementText.constData(), -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

} // namespace

SqliteGrowthBound::SqliteGrowthBound(sqlite3* handle)
    : m_handle(handle), m_maxPages(pragma(handle, "PRAGMA max_page_count"))
{
    const long long pages = pragma(handle, "PRAGMA page_count");
    const long long pageSize = pragma(handle, "PRAGMA page_size");
    if (m_maxPages <= 0 || pages < 0 || pageSize <= 0)
        return;
    const long long bound = std::min(m_maxPages, pages + GrowthBudget / pageSize);
    m_set = pragma(handle, "PRAGMA max_page_count = " + QByteArray::number(bound)) == bound;
}

SqliteGrowthBound::~SqliteGrowthBound()
{
    if (m_maxPages > 0)
        pragma(m_handle, "PRAGMA max_page_count = " + QByteArray::number(m_maxPages));
}

DbError SqliteGrowthBound::notSetError()
{
    return DriverErrors::layerError(QStringLiteral("The statement cannot run: the bound on what "
                                                   "it may add to the database cannot be set"),
                                    SQLITE_ERROR);
}

void SqliteGrowthBound::describe(QList<DbError>& errors)
{
    for (DbError& entry : errors) {
        if (entry.number == SQLITE_FULL)
            entry.description = QStringLiteral("The statement was stopped: it would make the "
                                               "database more than the %1 MiB larger that a "
                                               "template statement may add (or the disk is full)")
                                    .arg(GrowthBudget / (1024 * 1024));
    }
}

} // namespace wexo::db
