#pragma once

#include "db/tests/TestDatabase.h"
#include "main/shell/AppState.h"
#include "main/shell/MainLocks.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <memory>

// The program's own lock service, started with "/LOCK" as the user "tester",
// on a scratch database and the years, LEA and period of a window's state.
class ProgramLocks
{
public:
    ProgramLocks(const wexo::schema::TestDatabase& database, const wexo::shell::AppState& state)
        : vars(std::make_shared<wexo::WexoVars>()), dbu(std::make_shared<wexo::WexodBU>()),
          utilities(std::make_shared<wexo::WexoUtilities>()),
          locks([this]() -> wexo::WexoUtilities& { return *utilities; })
    {
        dbu->setDBConnection(database.connection());
        dbu->LinkVars(vars);
        dbu->LinkUtils(utilities);
        utilities->LinkVars(vars);
        utilities->LinkDB(dbu);
        vars->setDBOwner(state.DBOwner);
        vars->setBudgetFY(state.BudgetFY);
        vars->setActualsFY(state.ActualsFY);
        vars->setInterimFY(state.InterimFY);
        vars->setCurrentUser(QStringLiteral("tester"));
        vars->setCurrentLEA(state.CurrentLEA);
        vars->setCurrentPeriod(state.CurrentPeriod);
        vars->setCommandLine(QStringLiteral("/LOCK"));
    }

    std::shared_ptr<wexo::WexoVars> vars;
    std::shared_ptr<wexo::WexodBU> dbu;
    std::shared_ptr<wexo::WexoUtilities> utilities;
    wexo::shell::MainLocks locks;
};
