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
};

} // namespace wexo
