#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace wexo::sheet {

// Dates and times written as text, read as the reference spreadsheet reads
// them in a criterion under US conventions: "2024-02-01" and "2024-2-1",
// "2/29/2024" and "2/29/24" (years 30 to 99 in the 1900s, the others in the
// 2000s), "Feb 1, 2024", "February 1, 2024" and "1-Feb-2024", each may be
// followed by a time; a time alone: "12:00", "9:30:15", "9:30:15.25"
// (seconds with a fraction), "30:15.25" (minutes and seconds), "1:30 PM". The
// result is the day number workbook files store (days since 30 December
// 1899, the time as the fraction of its day); nothing for a text that is no
// date or time, or names a day that does not exist ("2/30/2024").
class DateText
{
public:
    static std::optional<double> dayNumber(const QString& text);
    // The day number of a date, and the date of a day number's whole part:
    // no date (an invalid one) for a day past the billions of years a date
    // holds, or for a number that is not finite.
    static double dayNumber(const QDate& date);
    static QDate dateOfDay(double day);
};

} // namespace wexo::sheet
