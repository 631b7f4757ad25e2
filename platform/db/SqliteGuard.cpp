/*
 * Answers the SQLite authorizer action by action while a template statement is prepared. Selects,
 * reads and recursive queries pass. A function call passes only when its name is on a sorted
 * allow-list. An insert, update or delete passes only under the WriteRows guard, on a listed table
 * of the main database. Every other action is denied.
 */
#include "SqliteGuard.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <sqlite3.h>
#include <string_view>
#include <utility>

namespace wexo::db {

namespace {

// In the order of std::string_view, so that a name is found by a binary
// search; the library hands the authorizer a function's name in lower case.
constexpr auto AllowedFunctions = std::to_array<std::string_view>({
    "abs",
    "avg",
    "ceil",
    "ceiling",
    "char",
    "coalesce",
    "count",
    "cume_dist",
    "current_date",
    "current_time",
    "current_timestamp",
    "date",
    "datetime",
    "degrees",
    "dense_rank",
    "exp",
    "first_value",
    "floor",
    "glob",
    "group_concat",
    "hex",
    "ifnull",
    "iif",
    "instr",
    "julianday",
    "lag",
    "last_value",
    "lead",
    "length",
    "like",
    "likelihood",
    "likely",
    "ln",
    "log",
    "log10",
    "log2",
    "lower",
    "ltrim",
    "max",
    "min",
    "mod",
    "nth_value",
    "ntile",
    "nullif",
    "percent_rank",
    "pi",
    "pow",
    "power",
    "quote",
    "radians",
    "random",
    "randomblob",
    "rank",
    "replace",
    "round",
    "row_number",
    "rtrim",
    "sign",
    "sqrt",
    "strftime",
    "substr",
    "substring",
    "sum",
    "time",
    "total",
    "trim",
    "trunc",
    "typeof",
    "unicode",
    "unixepoch",
    "unlikely",
    "upper",
    "zeroblob",
});
// Checked at compile time, so a name added out of order breaks the build instead of going unfound
// by the binary search.
static_assert(std::is_sorted(AllowedFunctions.begin(), AllowedFunctions.end()));

} // namespace

SqliteGuard::SqliteGuard(Connection::Guard guard, QStringList writableTables)
    : m_guard(guard), m_writableTables(std::move(writableTables))
{}

bool SqliteGuard::allowedFunction(const char* name)
{
    if (!name)
        return false;
    // Lowering makes the lookup independent of the case passed in, so "SUM" is found as "sum" in
    // the all-lower-case list.
    const QByteArray lower = QByteArray(name).toLower();
    return std::binary_search(AllowedFunctions.begin(), AllowedFunctions.end(),
                              std::string_view(lower.constData(), size_t(lower.size())));
}

int SqliteGuard::authorize(void* data, int action, const char* first, const char* second,
                           const char* database, const char*)
{
    const auto& self = *static_cast<const SqliteGuard*>(data);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        // For a function call the library passes the name in the second argument.
        return allowedFunction(second) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // first is the table and database is the schema, so a writable table's name in a temp or
        // attached schema is still denied. Table names match without regard to case.
        return self.m_guard == Connection::Guard::WriteRows && first && database &&
                       qstrcmp(database, "main") == 0 &&
                       self.m_writableTables.contains(QString::fromUtf8(first), Qt::CaseInsensitive)
                   ? SQLITE_OK
                   : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

} // namespace wexo::db
