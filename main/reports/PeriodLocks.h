#pragma once

#include <QString>
#include <QStringList>

namespace wexo::shell {
class AppState;
class LockService;
} // namespace wexo::shell

namespace wexo::reports {

// The locks on the current LEA and period that keep a report window from
// opening: for each lock name in turn, the lock lines of every data set of
// the period, each data set under its own fiscal year (the interim year for
// a period without data sets). Empty when nothing is locked.
QString CheckPeriodLocks(shell::LockService& locks, const shell::AppState& state,
                         const QStringList& lockNames);

// Takes the lock on every data set of the current period. When it cannot be
// taken (another program holds it, or the database refuses the write) what
// was taken goes back at once and the reason lines are returned; else empty.
QString TakePeriodLock(shell::LockService& locks, const shell::AppState& state,
                       const QString& lockName);

} // namespace wexo::reports
