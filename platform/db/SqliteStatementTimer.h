#pragma once

#include <chrono>

struct sqlite3;

namespace wexo::db {

// Stops an SQLite statement that runs longer than the command timeout. The
// library's busy timeout bounds only the wait for another connection's
// lock; a statement that works without end (a recursive query that never
// stops) needs this. The library calls back every so many steps of a
// running statement, and one whose run began more than the timeout ago is
// interrupted: it fails with SQLITE_INTERRUPT, as a statement that waited
// too long for a lock fails with SQLITE_BUSY. The time counts per run of a
// statement: a run begins when a statement starts or starts again after a
// reset (the library's statement trace), so a long series of short
// statements, such as an import's inserts, is never stopped.
class SqliteStatementTimer
{
public:
    SqliteStatementTimer() = default;
    SqliteStatementTimer(const SqliteStatementTimer&) = delete;
    SqliteStatementTimer& operator=(const SqliteStatementTimer&) = delete;

    // Watches the statements of handle, taking its statement trace and
    // progress handler; the timer must outlive the handle.
    void install(sqlite3* handle);
    // 0 lets statements run without limit.
    void setTimeout(int seconds);
    // Whether the timer stopped the statement that ran last.
    bool stopped() const { return m_stopped; }

private:
    static int traced(unsigned event, void* timer, void* statement, void* text);
    static int progress(void* timer);

    std::chrono::milliseconds m_timeout{0};
    std::chrono::steady_clock::time_point m_start;
    bool m_stopped = false;
};

} // namespace wexo::db
