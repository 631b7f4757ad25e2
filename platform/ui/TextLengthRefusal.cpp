/*
 * Formats the length refusal with digits grouped by the fixed English locale, whatever the user's
 * locale.
 */
#include "TextLengthRefusal.h"

#include <QLocale>

namespace wexo::ui {

QString TextLengthRefusal(const QString& holder, qsizetype bound, qsizetype length)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("%1 holds at most %2 characters; this entry has %3.")
        .arg(holder, english.toString(qlonglong(bound)), english.toString(qlonglong(length)));
}

} // namespace wexo::ui
