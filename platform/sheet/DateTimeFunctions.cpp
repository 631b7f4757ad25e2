// Time and date functions beside DATE, YEAR, MONTH and DAY: TIME, DATEVALUE,
// TIMEVALUE, HOUR, MINUTE, SECOND, EDATE, EOMONTH, WEEKDAY, WEEKNUM,
// ISOWEEKNUM, DAYS, DAYS360, DATEDIF, YEARFRAC, NETWORKDAYS, WORKDAY. Days
// are the day numbers workbook files store: days since 30 December 1899,
// the time of day as the fraction of its day.
#include "DateText.h"
#include "FunctionArgs.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <set>

namespace wexo::sheet::functions {

namespace {

// The days a QDate can hold beyond the years any book writes.
constexpr double FarthestDay = 3e8;

// The argument as a day (its whole part), or the error that prevents one.
bool dayArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx, double& day,
            CellValue& error)
{
    if (!realArg(calc, args, i, ctx, 0, day, error))
        return false;
    if (!within(day, -FarthestDay, FarthestDay)) {
        error = CellValue::error(Error::IllegalArgument);
        return false;
    }
    day = std::floor(day);
    return true;
}

// TIME(hour, minute, second): the fraction of a day, whole days dropped;
// parts of hours, minutes and seconds count.
Operand fnTime(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 3)
        return fail(Error::Value);
    double hour = 0;
    double minute = 0;
    double second = 0;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, hour, error) ||
        !realArg(calc, args, 1, ctx, 0, minute, error) ||
        !realArg(calc, args, 2, ctx, 0, second, error))
        return result(error);
    const double seconds = hour * 3600 + minute * 60 + second;
    if (seconds < 0)
        return fail(Error::IllegalArgument);
    return number(std::fmod(seconds, 86400) / 86400);
}

// DATEVALUE (Day true) and TIMEVALUE: the day (the time of day) of a text
// that holds a date or a time; DATEVALUE wants a date, TIMEVALUE takes
// the time of day a time of more than 24 hours reaches. Anything else,
// numbers too, is an illegal argument.
template <bool Day>
Operand fnDateTimeValue(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const CellValue v = calc.scalar(*args[0], ctx);
    if (v.isError())
        return result(v);
    const auto day = v.isText() ? DateText::dayNumber(v.textValue()) : std::nullopt;
    // A time alone is a time that may follow a date.
    const bool timeAlone =
        Day && day && DateText::dayNumber(QStringLiteral("1/1/2000 ") + v.textValue());
    if (!day || timeAlone)
        return fail(Error::IllegalArgument);
    return number(Day ? std::floor(*day) : *day - std::floor(*day));
}

// HOUR (Unit 3600), MINUTE (60) and SECOND (1) of a time of day: the hours
// and minutes it has reached, the seconds rounded.
template <int Unit> Operand fnTimePart(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double day = 0;
    CellValue error;
    if (args.size() != 1 || !realArg(calc, args, 0, ctx, 0, day, error))
        return args.size() != 1 ? fail(Error::Value) : result(error);
    const double seconds = (day - std::floor(day)) * 86400;
    if (Unit == 1)
        return number(std::fmod(std::round(significant(seconds)), 60));
    return number(std::fmod(std::floor(significant(seconds / Unit)), Unit == 60 ? 60 : 24));
}

// EDATE (EndOfMonth false) and EOMONTH: the same day (the last day) of the
// month the given number of months away.
template <bool EndOfMonth>
Operand fnMonthsAway(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    double day = 0;
    double months = 0;
    CellValue error;
    if (!dayArg(calc, args, 0, ctx, day, error) ||
        !integerArg(calc, args, 1, ctx, 0, months, error))
        return result(error);
    if (!within(months, -12 * 40000, 12 * 40000))
        return fail(Error::IllegalArgument);
    const QDate start = DateText::dateOfDay(day);
    const QDate first = QDate(start.year(), start.month(), 1).addMonths(int(months));
    if (!first.isValid())
        return fail(Error::IllegalArgument);
    const int dayOfMonth =
        EndOfMonth ? first.daysInMonth() : std::min(start.day(), first.daysInMonth());
    return number(DateText::dayNumber(first) + dayOfMonth - 1);
}

// The weekday of a day, 0 for Monday to 6 for Sunday.
int mondayBased(double day)
{
    return DateText::dateOfDay(day).dayOfWeek() - 1;
}

// WEEKDAY(day, type): type 1 counts Sunday 1 to Saturday 7, 2 Monday 1 to
// Sunday 7, 3 Monday 0 to Sunday 6, 11 to 17 from Monday (Tuesday, ...
// Sunday) as 1.
Operand fnWeekday(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 2)
        return fail(Error::Value);
    double day = 0;
    double type = 1;
    CellValue error;
    if (!dayArg(calc, args, 0, ctx, day, error) || !integerArg(calc, args, 1, ctx, 1, type, error))
        return result(error);
    const int weekday = mondayBased(day);
    int first = 0; // the weekday counted as 1, from Monday 0
    int base = 1;
    if (type == 1)
        first = 6;
    else if (type == 3)
        base = 0;
    else if (type >= 11 && type <= 17)
        first = int(type) - 11;
    else if (type != 2)
        return fail(Error::IllegalArgument);
    return number((weekday - first + 7) % 7 + base);
}

// WEEKNUM(day, type): the week of the year, weeks starting on Sunday (types
// 1 and 17), Monday (2 and 11), Tuesday (12) ... Saturday (16), the week
// of 1 January being the first, also for the days of the old year in it;
// type 21 counts ISO weeks.
Operand fnWeekNum(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 2)
        return fail(Error::Value);
    double day = 0;
    double type = 1;
    CellValue error;
    if (!dayArg(calc, args, 0, ctx, day, error) || !integerArg(calc, args, 1, ctx, 1, type, error))
        return result(error);
    const QDate date = DateText::dateOfDay(day);
    if (type == 21)
        return number(date.weekNumber());
    int first = 0;
    if (type == 1 || type == 17)
        first = 6;
    else if (type == 2 || type == 11)
        first = 0;
    else if (type >= 12 && type <= 16)
        first = int(type) - 11;
    else
        return fail(Error::IllegalArgument);
    // The first day of the week a date falls in.
    const auto weekStart = [first](const QDate& d) {
        return d.addDays(-((d.dayOfWeek() - 1 - first + 7) % 7));
    };
    if (weekStart(QDate(date.year() + 1, 1, 1)) <= date)
        return number(1);
    return number(double(weekStart(QDate(date.year(), 1, 1)).daysTo(date) / 7 + 1));
}

// ISOWEEKNUM(day): the week of the year by the ISO rule: weeks start on
// Monday, and the first is the one that holds the year's first Thursday.
Operand fnIsoWeekNum(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    double day = 0;
    CellValue error;
    if (!dayArg(calc, args, 0, ctx, day, error))
        return result(error);
    // QDate's numbering is the ISO one, over the years a day number reaches.
    return number(DateText::dateOfDay(day).weekNumber());
}

// DAYS(end, start): the days between two days, times of day counted.
Operand fnDays(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    double end = 0;
    double start = 0;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, end, error) ||
        !realArg(calc, args, 1, ctx, 0, start, error))
        return result(error);
    return number(end - start);
}

bool lastOfFebruary(const QDate& date)
{
    return date.month() == 2 && date.day() == date.daysInMonth();
}

} // namespace

double days360(const QDate& start, const QDate& end, bool european)
{
    int d1 = start.day();
    int d2 = end.day();
    int m2 = end.month();
    int y2 = end.year();
    if (european) {
        d1 = std::min(d1, 30);
        d2 = std::min(d2, 30);
    } else {
        if (d1 == 31 || lastOfFebruary(start))
            d1 = 30;
        if (d2 == 31) {
            if (d1 < 30) {
                d2 = 1;
                if (++m2 > 12) {
                    m2 = 1;
                    ++y2;
                }
            } else {
                d2 = 30;
            }
        }
    }
    return double(y2 - start.year()) * 360 + double(m2 - start.month()) * 30 + double(d2 - d1);
}

namespace {

// DAYS360(start, end, [european])
Operand fnDays360(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(Error::Value);
    double start = 0;
    double end = 0;
    CellValue error;
    if (!dayArg(calc, args, 0, ctx, start, error) || !dayArg(calc, args, 1, ctx, end, error))
        return result(error);
    bool european = false;
    if (!isMissing(args, 2)) {
        const CellValue b = Calculator::toBoolean(calc.scalar(*args[2], ctx));
        if (b.isError())
            return result(b);
        european = b.booleanValue();
    }
    return number(days360(DateText::dateOfDay(start), DateText::dateOfDay(end), european));
}

// Whole months from start to end, a month counting once its day is reached.
int wholeMonths(const QDate& start, const QDate& end)
{
    int months = (end.year() - start.year()) * 12 + end.month() - start.month();
    if (end.day() < start.day())
        --months;
    return months;
}

// DATEDIF(start, end, unit): the whole days ("d"), months ("m") or years
// ("y") from start to end, the days beyond whole months ("md"), the months
// beyond whole years ("ym"), the days beyond whole years ("yd").
Operand fnDateDif(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 3)
        return fail(Error::Value);
    double startDay = 0;
    double endDay = 0;
    QString unit;
    CellValue error;
    if (!dayArg(calc, args, 0, ctx, startDay, error) ||
        !dayArg(calc, args, 1, ctx, endDay, error) || !textArg(calc, args, 2, ctx, unit, error))
        return result(error);
    if (startDay > endDay)
        return fail(Error::IllegalArgument);
    const QDate start = DateText::dateOfDay(startDay);
    const QDate end = DateText::dateOfDay(endDay);
    unit = unit.toLower();
    const int months = wholeMonths(start, end);
    if (unit == QLatin1String("d"))
        return number(endDay - startDay);
    if (unit == QLatin1String("m"))
        return number(months);
    if (unit == QLatin1String("y"))
        return number(months / 12);
    if (unit == QLatin1String("ym"))
        return number(months % 12);
    if (unit == QLatin1String("md")) {
        // Counted back from the end's day of month over the month before it,
        // which gives a negative count when that month is shorter than the
        // start's day.
        if (end.day() >= start.day())
            return number(end.day() - start.day());
        return number(end.day() + end.addMonths(-1).daysInMonth() - start.day());
    }
    if (unit == QLatin1String("yd")) {
        // From the start's day and month in the last year that reaches it,
        // 29 February being 1 March in a year without it.
        const bool reached =
            std::pair(end.month(), end.day()) >= std::pair(start.month(), start.day());
        const QDate from =
            QDate(end.year() - (reached ? 0 : 1), start.month(), 1).addDays(start.day() - 1);
        return number(double(from.daysTo(end)));
    }
    return fail(Error::IllegalArgument);
}

// The 30/360 days of YEARFRAC's US basis, as the reference spreadsheet
// counts them: a start on the 31st counts as the 30th, and an end on the
// 31st then as the 30th too; else a start on the last day of February
// counts as the 30th, and an end on the last day of February too, while an
// end on the 31st stays the 31st (29 February to 31 March is 31 days).
double usDays360(const QDate& start, const QDate& end)
{
    int d1 = std::min(start.day(), 30);
    int d2 = end.day();
    if (d1 == 30 && d2 == 31) {
        d2 = 30;
    } else if (lastOfFebruary(start)) {
        d1 = 30;
        if (lastOfFebruary(end))
            d2 = 30;
    }
    return double(end.year() - start.year()) * 360 + double(end.month() - start.month()) * 30 +
           double(d2 - d1);
}

bool leapYear(int year)
{
    return QDate::isLeapYear(year);
}

// YEARFRAC(start, end, [basis]): the years between two days, counted by the
// basis: 0 US 30/360, 1 actual days over actual years, 2 actual/360,
// 3 actual/365, 4 European 30/360.
Operand fnYearFrac(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(Error::Value);
    double startDay = 0;
    double endDay = 0;
    double basis = 0;
    CellValue error;
    if (!dayArg(calc, args, 0, ctx, startDay, error) ||
        !dayArg(calc, args, 1, ctx, endDay, error) ||
        !integerArg(calc, args, 2, ctx, 0, basis, error))
        return result(error);
    if (!within(basis, 0, 4))
        return fail(Error::IllegalArgument);
    if (startDay > endDay)
        std::swap(startDay, endDay);
    const QDate start = DateText::dateOfDay(startDay);
    const QDate end = DateText::dateOfDay(endDay);
    const double days = endDay - startDay;
    switch (int(basis)) {
    case 0:
        return number(usDays360(start, end) / 360);
    case 4:
        return number(days360(start, end, true) / 360);
    case 2:
        return number(days / 360);
    case 3:
        return number(days / 365);
    default:
        break;
    }
    if (start.year() == end.year())
        return number(days / (leapYear(start.year()) ? 366 : 365));
    if (start.addYears(1) >= end) {
        // Within a year: 366 days when a 29 February falls between them.
        bool leapDay = false;
        for (int y = start.year(); y <= end.year(); ++y) {
            const QDate feb29(y, 2, 29);
            leapDay = leapDay || (feb29.isValid() && feb29 >= start && feb29 <= end);
        }
        return number(days / (leapDay ? 366 : 365));
    }
    const double years = end.year() - start.year() + 1;
    const double yearDays =
        double(QDate(start.year(), 1, 1).daysTo(QDate(end.year() + 1, 1, 1))) / years;
    return number(days / yearDays);
}

// The holidays of an argument: the days of its numbers. NETWORKDAYS passes
// texts over, WORKDAY (strict) takes one as an illegal argument.
bool holidays(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx,
              bool strict, std::set<double>& out, CellValue& error)
{
    if (isMissing(args, i))
        return true;
    std::vector<double> days;
    visitArgumentValues(calc, Args{args[i]}, ctx, [&](const CellValue& v, bool fromReference) {
        if (v.isText() && !strict && fromReference)
            return true;
        if (v.isError() || v.isText()) {
            error = v.isError() ? v : CellValue::error(Error::IllegalArgument);
            return false;
        }
        days.push_back(v.toNumber());
        return true;
    });
    if (error.isError())
        return false;
    for (const double d : days)
        out.insert(std::floor(d));
    return true;
}

bool workingDay(double day, const std::set<double>& off)
{
    return mondayBased(day) < 5 && !off.count(day);
}

// NETWORKDAYS(start, end, [holidays]): the working days (Monday to Friday,
// holidays left out) from start to end, both counted; negative when end
// comes first.
Operand fnNetworkDays(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(Error::Value);
    double start = 0;
    double end = 0;
    std::set<double> off;
    CellValue error;
    if (!dayArg(calc, args, 0, ctx, start, error) || !dayArg(calc, args, 1, ctx, end, error) ||
        !holidays(calc, args, 2, ctx, false, off, error))
        return result(error);
    const double sign = start > end ? -1 : 1;
    if (start > end)
        std::swap(start, end);
    // Whole weeks at once, the days left one by one.
    const double weeks = std::floor((end - start + 1) / 7);
    double count = weeks * 5;
    const int left = int(end - start + 1 - weeks * 7);
    for (int i = 0; i < left; ++i)
        count += mondayBased(start + weeks * 7 + i) < 5 ? 1 : 0;
    for (const double day : off) {
        if (day >= start && day <= end && mondayBased(day) < 5)
            --count;
    }
    return number(sign * count);
}

// WORKDAY(start, days, [holidays]): the working day the given number of
// working days after (before) start.
Operand fnWorkday(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(Error::Value);
    double day = 0;
    double days = 0;
    std::set<double> off;
    CellValue error;
    if (!dayArg(calc, args, 0, ctx, day, error) ||
        !integerArg(calc, args, 1, ctx, 0, days, error) ||
        !holidays(calc, args, 2, ctx, true, off, error))
        return result(error);
    if (std::fabs(days) > FarthestDay / 2)
        return fail(Error::IllegalArgument);
    const double step = days < 0 ? -1 : 1;
    for (double left = std::fabs(days); left > 0;) {
        // Any seven days hold five working days: whole weeks at once up to
        // the next holiday, so that a far day takes no more steps than the
        // holidays on the way, and at least one day is left to step onto a
        // working day.
        const auto next = step > 0 ? off.upper_bound(day) : off.lower_bound(day);
        const bool holidayAhead = step > 0 ? next != off.end() : next != off.begin();
        const double gap = !holidayAhead ? FarthestDay
                           : step > 0    ? *next - day
                                         : day - *std::prev(next);
        const double weeks = std::min(std::floor((left - 1) / 5), std::floor((gap - 1) / 7));
        if (weeks > 0) {
            day += step * weeks * 7;
            left -= weeks * 5;
        }
        day += step;
        if (workingDay(day, off))
            --left;
    }
    return number(day);
}

} // namespace

void addDateTimeFunctions(Table& table)
{
    table.insert(QStringLiteral("TIME"), fnTime);
    table.insert(QStringLiteral("DATEVALUE"), fnDateTimeValue<true>);
    table.insert(QStringLiteral("TIMEVALUE"), fnDateTimeValue<false>);
    table.insert(QStringLiteral("HOUR"), fnTimePart<3600>);
    table.insert(QStringLiteral("MINUTE"), fnTimePart<60>);
    table.insert(QStringLiteral("SECOND"), fnTimePart<1>);
    table.insert(QStringLiteral("EDATE"), fnMonthsAway<false>);
    table.insert(QStringLiteral("EOMONTH"), fnMonthsAway<true>);
    table.insert(QStringLiteral("WEEKDAY"), fnWeekday);
    table.insert(QStringLiteral("WEEKNUM"), fnWeekNum);
    table.insert(QStringLiteral("ISOWEEKNUM"), fnIsoWeekNum);
    table.insert(QStringLiteral("DAYS"), fnDays);
    table.insert(QStringLiteral("DAYS360"), fnDays360);
    table.insert(QStringLiteral("DATEDIF"), fnDateDif);
    table.insert(QStringLiteral("YEARFRAC"), fnYearFrac);
    table.insert(QStringLiteral("NETWORKDAYS"), fnNetworkDays);
    table.insert(QStringLiteral("WORKDAY"), fnWorkday);
}

} // namespace wexo::sheet::functions
