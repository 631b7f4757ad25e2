#pragma once

#include <chrono>
#include <functional>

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
//
// While a cancel check is set the timer also asks it, at most every
// CancelLookInterval, and stops the statement when it answers true (the
// user pressed Cancel): it fails with SQLITE_INTERRUPT as well.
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
    // Whether the timer stopped the statement that ran last, past the
    // timeout or because the cancel check said so.
    bool stopped() const { return m_stopped; }
    bool cancelled() const { return m_cancelled; }

    static constexpr std::chrono::milliseconds CancelLookInterval{50};
    // Empty: nothing is asked.
    void setCancelCheck(std::function<bool()> check);

private:
    static int traced(unsigned event, void* timer, void* statement, void* text);
    static int progress(void* timer);

    std::chrono::milliseconds m_timeout{0};
    std::chrono::steady_clock::time_point m_start;
    bool m_stopped = false;
    bool m_cancelled = false;
    std::function<bool()> m_cancelCheck;
    std::chrono::steady_clock::time_point m_lastCancelLook;
};

} // namespace wexo::db
