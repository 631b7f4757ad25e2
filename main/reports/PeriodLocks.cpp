#include "PeriodLocks.h"

#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "util/PeriodDataSets.h"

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
    QString found;
    for (const QString& name : lockNames) {
        for (const QString& year : years)
            found += locks.CheckLock(state.CurrentLEA, year, state.CurrentPeriod, QString(), name);
    }
    return found;
}

} // namespace wexo::reports
