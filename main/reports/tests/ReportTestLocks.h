/*
 * Two lock services for report tests. Each answers every check and every set or release with an
 * empty result. NoLocks keeps nothing. ElementLocks appends each set or release to a list, in call
 * order, for a test to compare.
 */
#pragma once

#include "main/shell/LockService.h"

#include <QStringList>

namespace wexo::reports::test {

// Grants every lock without recording anything.
class NoLocks : public shell::LockService
{
public:
    QString CheckLock(const QString&, const QString&, const QString&, const QString&,
                      const QString&) override
    {
        return {};
    }
    QString SetOrReleaseLock(const QString&, const QString&, const QString&, const QString&,
                             const QString&, const QString&) override
    {
        return {};
    }
};

// Records the type and element of every lock set or released.
class ElementLocks : public shell::LockService
{
public:
    QString CheckLock(const QString&, const QString&, const QString&, const QString&,
                      const QString&) override
    {
        return {};
    }
    QString SetOrReleaseLock(const QString& type, const QString&, const QString&,
                             const QString& element, const QString&, const QString&) override
    {
        // Only the type and the element are kept, joined by one space: type RELEASE and element CS
        // give "RELEASE CS". The other four arguments are dropped.
        calls << type + u' ' + element;
        return {};
    }
    // Grows with each set or release until a test clears it.
    QStringList calls;
};

} // namespace wexo::reports::test
