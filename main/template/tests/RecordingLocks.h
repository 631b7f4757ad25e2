/*
 * A test lock service that returns an empty string from every check and every set-or-release, and
 * records each set-or-release request in calls.
 */
#pragma once

#include "main/shell/LockService.h"

#include <QStringList>

namespace wexo::tmpl::test {

// Records every lock call.
class RecordingLocks : public shell::LockService
{
public:
    QString CheckLock(const QString&, const QString&, const QString&, const QString&,
                      const QString&) override
    {
        return {};
    }
    QString SetOrReleaseLock(const QString& type, const QString& lea, const QString& period,
                             const QString& element, const QString& colCode,
                             const QString& year) override
    {
        // The six arguments are joined with '|' in parameter order, so a test compares one string
        // per request.
        calls << QStringList{type, lea, period, element, colCode, year}.join(u'|');
        return {};
    }
    QStringList calls;
};

} // namespace wexo::tmpl::test
