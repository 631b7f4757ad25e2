#pragma once

#include "platform/base/RuntimeError.h"

#include <QString>

namespace wexo::review {

// A value a check reads as a number that is none, such as "nine forty"
// typed as an attendance. It is the type mismatch of the check's error path
// (number 13, the value as its source), so that any caller that does not
// know it still stops; the run knows it and logs it as a failure of the
// check instead, naming the value and, once known, its element.
class UnreadableNumber : public RuntimeError
{
public:
    explicit UnreadableNumber(const QString& value, const QString& element = QString())
        : RuntimeError(13, QStringLiteral("Type mismatch"), value), m_value(value),
          m_element(element)
    {}

    // The same value, read from the element.
    UnreadableNumber of(const QString& element) const { return UnreadableNumber(m_value, element); }

    // The line the check's result gives.
    QString detail() const
    {
        const QString value = u'"' + m_value + u'"';
        return (m_element.isEmpty() ? QStringLiteral("The value ") + value
                                    : m_element + QStringLiteral(" holds ") + value) +
               QStringLiteral(", which is not a number: the check could not be made");
    }
    const QString& element() const { return m_element; }

private:
    QString m_value;
    QString m_element;
};

} // namespace wexo::review
