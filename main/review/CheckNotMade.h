#pragma once

#include "platform/base/RuntimeError.h"

#include <QString>

namespace wexo::review {

// A check that could not be made: a value it depends on cannot be used, such
// as a number that is none or a district type the rule has no minimum for.
// It is a run-time error (number and source as its error path gives them),
// so that any caller that does not know it still stops; the run knows it and
// logs it as a fatal result of the check, its detail line saying what could
// not be used and its first key naming where that came from.
class CheckNotMade : public RuntimeError
{
public:
    CheckNotMade(int number, const QString& description, const QString& source, const QString& key,
                 const QString& detail)
        : RuntimeError(number, description, source), m_key(key), m_detail(detail)
    {}

    // The element or column that held what could not be used; may be empty.
    const QString& key() const { return m_key; }
    // The line the check's result gives.
    const QString& detail() const { return m_detail; }

private:
    QString m_key;
    QString m_detail;
};

} // namespace wexo::review
