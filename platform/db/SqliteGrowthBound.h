#pragma once

#include "DbError.h"

#include <QList>

struct sqlite3;

namespace wexo::db {

// Bounds how much a statement from outside the program may add to the
// database file while it runs. An insert of generated rows (a recursive
// query without end, each row a long text) grew a file by hundreds of
// megabytes a second until the command timeout: with the bound it fails
// once the database holds GrowthBudget bytes more than when the object was
// made. The library's own page limit holds it (max_page_count, set to the
// pages the database holds now plus the budget's and put back when the
// object goes): the library refuses the page past it before it reaches the
// file, as it does at a full disk (SQLITE_FULL), which fails the caller's
// transaction. Free pages the file holds already are used first: only
// growth counts.
class SqliteGrowthBound
{
public:
    static constexpr long long GrowthBudget = 64LL * 1024 * 1024;

    explicit SqliteGrowthBound(sqlite3* handle);
    ~SqliteGrowthBound();
    SqliteGrowthBound(const SqliteGrowthBound&) = delete;
    SqliteGrowthBound& operator=(const SqliteGrowthBound&) = delete;

    // Whether the bound could be set; a statement runs only when it was.
    bool holds() const { return m_set; }
    static DbError notSetError();

    // Says of each full-database entry that a statement met the bound.
    static void describe(QList<DbError>& errors);

private:
    sqlite3* m_handle;
    long long m_maxPages;
    bool m_set = false;
};

} // namespace wexo::db
