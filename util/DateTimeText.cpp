#include "DateTimeText.h"

#include <QLocale>

namespace wexo {

namespace {

// The AM/PM markers of the C locale are "AM" and "PM" whatever the machine's
// own locale says.
const QString& pattern()
{
    static const QString text = QStringLiteral("MM/dd/yyyy hh:mm:ss AP");
    return text;
}

} // namespace

QString DateTimeText::format(const QDateTime& moment)
{
    return QLocale::c().toString(moment, pattern());
}

QDateTime DateTimeText::parse(const QString& text)
{
    return QLocale::c().toDateTime(text, pattern());
}

} // namespace wexo
