#pragma once

#include <QString>

namespace wexo::shell {

// The data-set locks as the main program's windows use them: CheckLock lists
// the locks that match (one line per lock and holder, each after a line break
// and ending in the data sets it holds in parentheses; empty when nothing is
// locked; WexoUtilities::JoinLockLists joins the lists of several checks) and
// SetOrReleaseLock takes ("SET") or releases ("RELEASE") a lock on every data
// set of the period when no column code is given. Empty text stands for an
// omitted argument.
class LockService
{
public:
    virtual ~LockService() = default;

    virtual QString CheckLock(const QString& strLeaid, const QString& strFiscalYear,
                              const QString& strPeriod, const QString& strColCode,
                              const QString& strElementAbbreviationToLock) = 0;
    virtual QString SetOrReleaseLock(const QString& strLockType, const QString& strLeaid,
                                     const QString& strPeriod, const QString& strElementNameToLock,
                                     const QString& strColCode, const QString& strFiscalYear) = 0;
};

} // namespace wexo::shell
