#include "AppState.h"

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
    if (CurrentPeriod == u"BS1" || CurrentPeriod == u"BD1" || CurrentPeriod == u"BD2")
        return BudgetFY;
    if (CurrentPeriod == u"A")
        return ActualsFY;
    return InterimFY;
}

} // namespace wexo::shell
