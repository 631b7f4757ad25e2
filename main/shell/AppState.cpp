/*
 * Answers the program's title and version from the Qt application object, and picks which of the
 * shared fiscal years names the current period.
 */
#include "AppState.h"

#include "util/CodeTables.h"

#include <QCoreApplication>

namespace wexo::shell {

QString AppState::programTitle()
{
    return QCoreApplication::applicationName();
}

QString AppState::programVersion()
{
    return QCoreApplication::applicationVersion();
}

QString AppState::periodFiscalYear() const
{
    const CodeTables::Period* period = CodeTables::FindPeriod(CurrentPeriod);
    // A period the code tables do not find counts as interim, so it gets InterimFY.
    switch (period ? period->year : CodeTables::PeriodYear::Interim) {
    case CodeTables::PeriodYear::Budget:
        return BudgetFY;
    case CodeTables::PeriodYear::Actuals:
        return ActualsFY;
    case CodeTables::PeriodYear::Interim:
        break;
    }
    return InterimFY;
}

} // namespace wexo::shell
