// The fund-balance and other-designation recalculations, run on the linked
// database object's connection with the shared state's owner prefix.

#include "FundBalanceRecalculation.h"
#include "OtherDesignationRecalculation.h"
#include "WexoUtilities.h"
#include "WexoVars.h"

namespace wexo {

int WexoUtilities::CEFBCalculation(const QString& strInLFPCs, QObject* pProgressForm)
{
    FundBalanceRecalculation recalculation(DB(), Vars().DBOwner(), m_clock, pProgressForm);
    return recalculation.run(strInLFPCs);
}

int WexoUtilities::OthDesigCalculation(const QString& strallLFPC, QObject* pProgressForm)
{
    OtherDesignationRecalculation recalculation(DB(), Vars().DBOwner(), pProgressForm);
    return recalculation.run(strallLFPC);
}

} // namespace wexo
