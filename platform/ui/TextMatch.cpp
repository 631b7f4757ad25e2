/*
 * matches and describe switch on the same four modes; describe shows carriage returns as \r.
 */
#include "TextMatch.h"

namespace wexo::ui {

bool TextMatch::matches(const QString& actual) const
{
    switch (m_mode) {
    case Mode::Any:
        return true;
    case Mode::Exact:
        return actual == m_text;
    case Mode::Contains:
        return actual.contains(m_text);
    case Mode::Regex:
        // The pattern is compiled anew on each call and can match anywhere in actual.
        return QRegularExpression(m_text).match(actual).hasMatch();
    }
    // Reached only by a mode value outside the enumeration.
    return false;
}

QString TextMatch::describe() const
{
    // Carriage returns are made visible: the system's texts break lines with them.
    QString shown = m_text;
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    switch (m_mode) {
    case Mode::Any:
        return QStringLiteral("anything");
    case Mode::Exact:
        return QStringLiteral("\"%1\"").arg(shown);
    case Mode::Contains:
        return QStringLiteral("containing \"%1\"").arg(shown);
    case Mode::Regex:
        return QStringLiteral("matching /%1/").arg(shown);
    }
    return QString();
}

} // namespace wexo::ui
