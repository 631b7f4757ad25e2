#pragma once

#include "LockService.h"

#include <functional>

namespace wexo {
class WexoUtilities;
}

namespace wexo::shell {

// The main program's data-set locks. They run through the program's linked
// WexoUtilities: its shared state holds the same years, user and command
// line as the program's (start-up copies them, the preferences dialog writes
// both) and its database object runs on the program's one connection, so a
// lock the program takes is the one the libraries see.
class MainLocks : public LockService
{
public:
    // utilities: the linked services in force at each call.
    explicit MainLocks(std::function<WexoUtilities&()> utilities);

    QString CheckLock(const QString& strLeaid, const QString& strFiscalYear,
                      const QString& strPeriod, const QString& strColCode,
                      const QString& strElementAbbreviationToLock) override;
    QString SetOrReleaseLock(const QString& strLockType, const QString& strLeaid,
                             const QString& strPeriod, const QString& strElementNameToLock,
                             const QString& strColCode, const QString& strFiscalYear) override;

private:
    std::function<WexoUtilities&()> m_utilities;
};

} // namespace wexo::shell
