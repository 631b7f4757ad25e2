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

QDateTime DateTimeText::parseWritten(const QString& text)
{
    // A single "M", "d" or "h" reads one digit or two, a leading zero too.
    static const char* const forms[] = {"M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP",
                                        "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm", "M/d/yyyy"};
    const QString trimmed = text.trimmed();
    for (const char* form : forms) {
        const QDateTime moment = QLocale::c().toDateTime(trimmed, QLatin1String(form));
        if (moment.isValid())
            return moment;
    }
    return QDateTime::fromString(trimmed, Qt::ISODate);
}

} // namespace wexo
