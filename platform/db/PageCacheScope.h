#pragma once

struct sqlite3;

namespace wexo::db {

class Connection;

// While it lives, an SQLite connection keeps at least kib KiB of database
// pages in memory. A transaction that changes more pages than the cache
// holds writes some out before it commits, and syncs its journal to disk
// first each time a page it writes out was journaled since the last sync; a
// larger cache makes that rarer. The connection's own setting comes back
// when the scope ends. Other engines size their caches themselves: there,
// and on a connection that already keeps as much, nothing changes.
class PageCacheScope
{
public:
    PageCacheScope(Connection& connection, int kib);
    ~PageCacheScope();
    PageCacheScope(const PageCacheScope&) = delete;
    PageCacheScope& operator=(const PageCacheScope&) = delete;

private:
    Connection* m_connection = nullptr;
    sqlite3* m_handle = nullptr;
    int m_previous = 0; // as PRAGMA cache_size gives it: pages, or KiB when negative
};

} // namespace wexo::db
