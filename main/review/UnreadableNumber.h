#pragma once

#include "CheckNotMade.h"

namespace wexo::review {

// A value a check reads as a number that is none, such as "nine forty"
// typed as an attendance. It is the type mismatch of the check's error path
// (number 13, the value as its source); the run logs it as a check that
// could not be made, naming the value and, once known, its element.
class UnreadableNumber : public CheckNotMade
{
public:
    explicit UnreadableNumber(const QString& value, const QString& element = QString())
        : CheckNotMade(13, QStringLiteral("Type mismatch"), value, element,
                       detailOf(value, element)),
          m_value(value)
    {}

    // The same value, read from the element.
    UnreadableNumber of(const QString& element) const { return UnreadableNumber(m_value, element); }

    const QString& element() const { return key(); }

private:
    static QString detailOf(const QString& value, const QString& element)
    {
        const QString quoted = u'"' + value + u'"';
        return (element.isEmpty() ? QStringLiteral("The value ") + quoted
                                  : element + QStringLiteral(" holds ") + quoted) +
               QStringLiteral(", which is not a number: the check could not be made");
    }

    QString m_value;
};

} // namespace wexo::review
