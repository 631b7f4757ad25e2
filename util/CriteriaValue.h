#pragma once

#include <QString>

namespace wexo {

// One value handed to a reader of the Get family (and to KeyString) as the
// condition on one column.
//
// Criteria form (the default, what a text converts to): criteria written in
// code and templates. A value that names its own column (written in capitals
// it contains the column's name) is a raw condition; it must pass the raw
// criteria grammar (RawCriteria) or the reader throws RuntimeError 5 naming
// the value. A value holding "%" or "_" is a like pattern; anything else is
// compared for equality.
//
// Equality form (CriteriaValue::Equal, or the free Equal): for values that
// come from data (import files, a user's typing, database rows, the checks).
// The value is always compared for equality, quoted as one literal: never a
// pattern, never a condition, whatever it holds. An empty LEA or period still
// stands for the current one, as in the criteria form.
//
//     db.GetUserElement(Equal(fy), Equal(colCode), Equal(element), Equal(lea));
//     db.GetUserGLSummary("2003", "BA", {}, {}, {}, {}, {}, {}, {}, {},
//                         " OBJECTCODE BETWEEN '8000' AND '8999'");
class CriteriaValue
{
public:
    CriteriaValue() = default;
    CriteriaValue(const QString& text) : m_text(text) {}
    CriteriaValue(const char* text) : m_text(QString::fromUtf8(text)) {}
    CriteriaValue(QLatin1StringView text) : m_text(text) {}

    static CriteriaValue Equal(const QString& value)
    {
        CriteriaValue result(value);
        result.m_equalOnly = true;
        return result;
    }

    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    bool isEqualOnly() const { return m_equalOnly; }

    // Whether the value is a raw condition on the column whose name, in
    // capitals, is marker.
    bool namesColumn(QLatin1StringView marker) const
    {
        return !m_equalOnly && m_text.toUpper().contains(marker);
    }
    // Whether the value is a like pattern.
    bool isPattern() const
    {
        return !m_equalOnly && (m_text.contains(u'%') || m_text.contains(u'_'));
    }

private:
    QString m_text;
    bool m_equalOnly = false;
};

// The equality form of a value from data.
inline CriteriaValue Equal(const QString& value)
{
    return CriteriaValue::Equal(value);
}

} // namespace wexo
