/*
 * Implements the lock service by passing every call, with its arguments unchanged, to the
 * WexoUtilities that the stored function returns at that moment.
 */
#include "MainLocks.h"

#include "util/WexoUtilities.h"

namespace wexo::shell {

MainLocks::MainLocks(std::function<WexoUtilities&()> utilities) : m_utilities(std::move(utilities))
{}

QString MainLocks::CheckLock(const QString& strLeaid, const QString& strFiscalYear,
                             const QString& strPeriod, const QString& strColCode,
                             const QString& strElementAbbreviationToLock)
{
    // The function is called on each use rather than once, so a WexoUtilities put in force later
    // is the one used; its answer is returned as is.
    return m_utilities().CheckLock(strLeaid, strFiscalYear, strPeriod, strColCode,
                                   strElementAbbreviationToLock);
}

QString MainLocks::SetOrReleaseLock(const QString& strLockType, const QString& strLeaid,
                                    const QString& strPeriod, const QString& strElementNameToLock,
                                    const QString& strColCode, const QString& strFiscalYear)
{
    return m_utilities().SetOrReleaseLock(strLockType, strLeaid, strPeriod, strElementNameToLock,
                                          strColCode, strFiscalYear);
}

} // namespace wexo::shell
