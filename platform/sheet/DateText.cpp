#include "DateText.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace wexo::sheet {

namespace {

const QDate DayZero(1899, 12, 30);

// The month of an English month name or its first three letters, 0 when it
// is none.
int monthOfName(const QString& name)
{
    static const char* const months[] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};
    const QString lower = name.toLower();
    for (int m = 0; m < 12; ++m) {
        const QLatin1String full(months[m]);
        if (lower == full || (lower.size() == 3 && full.startsWith(lower)))
            return m + 1;
    }
    return 0;
}

int fullYear(const QString& digits)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

// The longest text read as a time: as many characters as the reference
// spreadsheet reads in one (a second's fraction of 299 digits is read, one
// of 300 makes the text no time).
constexpr qsizetype MaxTimeText = 308;

// The days a time stands for, nothing when the text is no time. Hours may
// run past 24 ("25:00:00" is a day and an hour) and the time may be
// negative ("-1:30"); a part after the first that is not 0 stays below 60
// ("0:90" is 90 minutes, "1:90" no time). Its seconds may have a fraction
// ("10:20:30.5"); a fraction after two parts makes them minutes and
// seconds ("20:30.5"), as the reference spreadsheet reads them, a point
// with no digits after it leaving them hours and minutes.
std::optional<double> timeOfDay(const QString& text)
{
    static const QRegularExpression time(
        QStringLiteral("^(-?)(\\d{1,15}):(\\d{1,15})(?::(\\d{1,15}))?(?:\\.(\\d*))?"
                       "(?:\\s*([AaPp])[Mm])?$"));
    if (text.size() > MaxTimeText)
        return std::nullopt;
    const auto m = time.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double sign = m.captured(1).isEmpty() ? 1 : -1;
    const QString fraction = QLatin1String("0.") + m.captured(5);
    const QString half = m.captured(6).toUpper();
    double hour = m.captured(2).toDouble();
    double minute = m.captured(3).toDouble();
    double second = m.captured(4).toDouble() + fraction.toDouble();
    if (m.captured(4).isEmpty() && !m.captured(5).isEmpty()) {
        // Minutes and seconds.
        if (!half.isEmpty())
            return std::nullopt;
        second = minute + fraction.toDouble();
        minute = hour;
        hour = 0;
    } else if (!half.isEmpty()) {
        if (sign < 0 || hour < 1 || hour > 12)
            return std::nullopt;
        hour = std::fmod(hour, 12) + (half == QLatin1String("P") ? 12 : 0);
    }
    if ((hour != 0 && minute >= 60) || ((hour != 0 || minute != 0) && second >= 60))
        return std::nullopt;
    return sign * (hour * 3600 + minute * 60 + second) / 86400;
}

// The date a text names; a year of four digits runs on to five, past 9999.
QDate dateOf(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4,5})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4,5}|\\d{2})$"));
    static const QRegularExpression named(
        QStringLiteral("^([A-Za-z]+)\\.? (\\d{1,2}),? (\\d{4}|\\d{2})$"));
    static const QRegularExpression dashed(
        QStringLiteral("^(\\d{1,2})-([A-Za-z]+)-(\\d{4}|\\d{2})$"));
    if (const auto m = iso.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const auto m = us.match(text); m.hasMatch())
        return QDate(fullYear(m.captured(3)), m.captured(1).toInt(), m.captured(2).toInt());
    if (const auto m = named.match(text); m.hasMatch())
        return QDate(fullYear(m.captured(3)), monthOfName(m.captured(1)), m.captured(2).toInt());
    if (const auto m = dashed.match(text); m.hasMatch())
        return QDate(fullYear(m.captured(3)), monthOfName(m.captured(2)), m.captured(1).toInt());
    return QDate();
}

} // namespace

std::optional<double> DateText::dayNumber(const QString& text)
{
    const QString trimmed = text.simplified();
    if (const auto time = timeOfDay(trimmed))
        return time;
    static const QRegularExpression withTime(
        QStringLiteral("^(.+) (\\d{1,2}:\\d{1,2}(?::\\d{1,2})?(?:\\.\\d*)?(?: ?[AaPp][Mm])?)$"));
    QString day = trimmed;
    double fraction = 0;
    if (const auto m = withTime.match(trimmed); m.hasMatch()) {
        const auto time = timeOfDay(m.captured(2));
        if (!time)
            return std::nullopt;
        day = m.captured(1);
        fraction = *time;
    }
    const QDate date = dateOf(day);
    if (!date.isValid())
        return std::nullopt;
    return dayNumber(date) + fraction;
}

double DateText::dayNumber(const QDate& date)
{
    return double(DayZero.daysTo(date));
}

QDate DateText::dateOfDay(double day)
{
    constexpr double FarthestDay = 1e12;
    if (!(day >= -FarthestDay && day <= FarthestDay))
        return QDate();
    return DayZero.addDays(qint64(std::floor(day)));
}

} // namespace wexo::sheet
