#include "SqliteStatementTimer.h"

#include <sqlite3.h>

namespace wexo::db {

namespace {

// Steps of the library's virtual machine between two looks at the clock: a
// look costs about as much as a few dozen steps, and a thousand steps take
// a few microseconds, so a stop comes at once and the looks cost nothing
// measurable.
constexpr int StepsBetweenLooks = 1000;

} // namespace

void SqliteStatementTimer::install(sqlite3* handle)
{
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &SqliteStatementTimer::traced, this);
    sqlite3_progress_handler(handle, StepsBetweenLooks, &SqliteStatementTimer::progress, this);
}

void SqliteStatementTimer::setTimeout(int seconds)
{
    // A statement that is already running counts from now.
    m_timeout = std::chrono::seconds(seconds);
    m_start = std::chrono::steady_clock::now();
}

int SqliteStatementTimer::traced(unsigned, void* timer, void*, void*)
{
    // The clock starts with the statement's first step, which may itself
    // be the long one: a look after it must count it.
    auto& self = *static_cast<SqliteStatementTimer*>(timer);
    self.m_stopped = false;
    self.m_cancelled = false;
    if (self.m_timeout.count() != 0)
        self.m_start = std::chrono::steady_clock::now();
    return 0;
}

int SqliteStatementTimer::progress(void* timer)
{
    auto& self = *static_cast<SqliteStatementTimer*>(timer);
    if (self.m_timeout.count() == 0 && !self.m_cancelCheck)
        return 0;
    const auto now = std::chrono::steady_clock::now();
    if (self.m_timeout.count() != 0 && now - self.m_start > self.m_timeout)
        self.m_stopped = true;
    else if (self.m_cancelCheck && now - self.m_lastCancelLook >= CancelLookInterval) {
        self.m_lastCancelLook = now;
        self.m_cancelled = self.m_cancelCheck();
        self.m_stopped = self.m_cancelled;
    }
    return self.m_stopped ? 1 : 0;
}

void SqliteStatementTimer::setCancelCheck(std::function<bool()> check)
{
    m_cancelCheck = std::move(check);
    m_lastCancelLook = {};
}

} // namespace wexo::db
