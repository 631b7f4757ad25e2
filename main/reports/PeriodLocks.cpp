#include "PeriodLocks.h"

#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "util/PeriodDataSets.h"
#include "util/WexoUtilities.h"

namespace wexo::reports {

QString CheckPeriodLocks(shell::LockService& locks, const shell::AppState& state,
                         const QStringList& lockNames)
{
    QStringList years;
    for (const PeriodDataSet& dataSet : PeriodDataSets::of(state.CurrentPeriod, state.BudgetFY,
                                                           state.ActualsFY, state.InterimFY)) {
        if (!years.contains(dataSet.fiscalYear))
            years << dataSet.fiscalYear;
    }
    if (years.isEmpty())
        years << state.InterimFY;
    // A lock is written on every data set of the period, so each year's check
    // finds the same holder: it is listed once, with the data sets of both.
    QString found;
    for (const QString& name : lockNames) {
        for (const QString& year : years)
            found = WexoUtilities::JoinLockLists(
                found,
                locks.CheckLock(state.CurrentLEA, year, state.CurrentPeriod, QString(), name));
    }
    return found;
}

QString TakePeriodLock(shell::LockService& locks, const shell::AppState& state,
                       const QString& lockName)
{
    const QString refused =
        locks.SetOrReleaseLock(QStringLiteral("SET"), state.CurrentLEA, state.CurrentPeriod,
                               lockName, QString(), QString());
    if (!refused.isEmpty())
        locks.SetOrReleaseLock(QStringLiteral("RELEASE"), state.CurrentLEA, state.CurrentPeriod,
                               lockName, QString(), QString());
    return refused;
}

} // namespace wexo::reports
