#pragma once

#include <QDateTime>
#include <QString>

namespace wexo {

// The one text form of a date and time that the system writes into stored
// records (date-time stamps, lock values): "MM/DD/YYYY hh:mm:ss AM/PM" with
// the hour of the 12-hour clock. Independent of the machine's locale.
class DateTimeText
{
public:
    static QString format(const QDateTime& moment);
    // Reads what format writes; an invalid QDateTime for any other text.
    static QDateTime parse(const QString& text);
    // Reads a date and time in any of the forms people write them: month/day/
    // year with or without leading zeros, alone or with a time of the 12-hour
    // clock (AM or PM) or of the 24-hour clock, seconds optional; or ISO 8601
    // ("2003-03-15", "2003-03-15T14:30:00", a blank for the "T"). Blanks
    // around the text do not count. An invalid QDateTime for any other text
    // and for a day that does not exist.
    static QDateTime parseWritten(const QString& text);
};

} // namespace wexo
