// Number, text and date functions beside the main table: TRUNC, CEILING,
// FLOOR, FIXED, DOLLAR, CHAR, PROPER, DATE, YEAR, MONTH, DAY, TODAY, NOW.
#include "DateText.h"
#include "FunctionArgs.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace wexo::sheet::functions {

namespace {

// Day numbers count from 30 December 1899, as workbook files store dates.
constexpr double FirstDay = -693594; // 1 January of the year 1
constexpr double LastDay = 11274306; // 31 December 32767
constexpr int LastYear = 32767;
constexpr double GregorianDay = -115858; // 15 October 1582

// The number rounded half away from zero at digits (to the left of the point
// when negative), read at 15 significant digits first.
double roundedAt(double value, int digits, bool truncate)
{
    const double scale = std::pow(10.0, std::abs(digits));
    const double scaled = significant(digits >= 0 ? value * scale : value / scale);
    const double whole = truncate ? std::trunc(scaled) : std::round(scaled);
    return digits >= 0 ? whole / scale : whole * scale;
}

Operand fnTrunc(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 2)
        return fail(Error::Value);
    double value = 0;
    double digits = 0;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, value, error) ||
        !integerArg(calc, args, 1, ctx, 0, digits, error))
        return result(error);
    return number(digits > 15 ? value : roundedAt(value, int(std::max(digits, -308.0)), true));
}

// CEILING (Up true) and FLOOR: the multiple of the significance at or beyond
// (before) the number; a positive number with a negative significance is
// an illegal argument. Both arguments are required, a significance left
// empty being 0. These are the functions of .xlsx files; the .ods
// reader gives that format's own FLOOR and CEILING the names FLOOR.ODF and
// CEILING.ODF (beside FLOOR.MATH).
template <bool Up> Operand fnMultiple(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    double value = 0;
    double step = 0;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, value, error) ||
        !realArg(calc, args, 1, ctx, 0, step, error))
        return result(error);
    // FLOOR has no multiple of 0 below a number, so the reference
    // spreadsheet refuses that significance; CEILING gives 0.
    if (!Up && step == 0 && value != 0)
        return fail(Error::IllegalArgument);
    if (value == 0 || step == 0)
        return number(0);
    if (value > 0 && step < 0)
        return fail(Error::IllegalArgument);
    const double ratio = significant(value / step);
    // A negative number with a negative significance rounds away from zero
    // for CEILING and towards it for FLOOR; with a positive one, the other
    // way round, as the number line goes.
    const bool awayFromZero = step < 0 ? Up : (Up == (value > 0));
    const double whole = awayFromZero ? std::ceil(std::fabs(ratio)) : std::floor(std::fabs(ratio));
    return number(significant(std::copysign(whole, ratio) * step));
}

// FIXED (Currency false) and DOLLAR: the number rounded to decimals and
// written with thousands separators (FIXED may leave them out); DOLLAR puts
// the currency sign in front, after the minus sign of a negative amount.
template <bool Currency> Operand fnFixed(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > (Currency ? 2u : 3u))
        return fail(Error::Value);
    // An error the number's own expression computes is the answer; else
    // the arguments are read last first, as the reference spreadsheet reads
    // them: decimals it refuses come before an error a cell of the number
    // holds. It takes 15 decimals at most, and rounds at most 15 places
    // before the point.
    const Operand given = calc.evaluate(*args[0], ctx);
    const CellValue number = calc.scalar(given, ctx);
    if (number.isError() && !given.isReference())
        return result(number);
    bool separators = true;
    if (!Currency && !isMissing(args, 2)) {
        const CellValue b = Calculator::toBoolean(calc.scalar(*args[2], ctx));
        if (b.isError())
            return result(b);
        separators = !b.booleanValue();
    }
    double decimals = 2;
    CellValue error;
    if (!integerArg(calc, args, 1, ctx, 2, decimals, error))
        return result(error);
    if (!within(decimals, -15, 15))
        return fail(Error::IllegalArgument);
    const CellValue x = Calculator::toNumber(number);
    if (x.isError())
        return result(x);
    const double value = x.toNumber();
    const int places = int(decimals);
    // A number too large to round at its decimals is no number to show.
    const double rounded = roundedAt(value, places, false);
    if (!std::isfinite(rounded))
        return fail(Error::IllegalArgument);
    QString code = separators ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (places > 0)
        code += QLatin1Char('.') + QString(places, QLatin1Char('0'));
    if (Currency)
        code = QStringLiteral("$%1;-$%1").arg(code);
    return result(calc.book().formatted(CellValue::number(rounded), code));
}

Operand fnChar(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double code = 0;
    CellValue error;
    if (args.size() != 1 || !integerArg(calc, args, 0, ctx, 0, code, error))
        return args.size() != 1 ? fail(Error::Value) : result(error);
    if (code < 1 || code > 255)
        return fail(Error::Value);
    // The code is a byte of the system's text encoding, UTF-8 as the
    // reference spreadsheet reads it on such a system: one byte above 127
    // is no character there and becomes the replacement character, as
    // there (whose CODE is 239).
    return text(code < 128 ? QString(QLatin1Char(char(int(code))))
                           : QString(QChar::ReplacementCharacter));
}

// PROPER: every letter after a character that is no letter upper-case, the
// others lower-case.
Operand fnProper(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    QString value;
    CellValue error;
    if (args.size() != 1 || !textArg(calc, args, 0, ctx, value, error))
        return args.size() != 1 ? fail(Error::Value) : result(error);
    // By character, so that letters past the 16-bit range change case too.
    QString proper;
    proper.reserve(value.size());
    bool start = true;
    for (const char32_t c : value.toUcs4()) {
        const char32_t changed = start ? QChar::toUpper(c) : QChar::toLower(c);
        proper += QStringView(QChar::fromUcs4(changed));
        start = !QChar::isLetter(changed);
    }
    return text(proper);
}

// DATE(year, month, day): years 0 to 29 are those of the 2000s, 30 to 99
// those of the 1900s, as the reference spreadsheet reads two-digit years;
// months and days beyond their range carry into the next (or previous)
// month and year. A day before the Gregorian calendar (15 October 1582)
// or a month carried past the year 32767 is "#VALUE!", a year given past it
// an illegal argument, and days carried past its last day stay on that day,
// as there.
Operand fnDate(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 3)
        return fail(Error::Value);
    double year = 0;
    double month = 0;
    double day = 0;
    CellValue error;
    if (!integerArg(calc, args, 0, ctx, 0, year, error) ||
        !integerArg(calc, args, 1, ctx, 0, month, error) ||
        !integerArg(calc, args, 2, ctx, 0, day, error))
        return result(error);
    if (year < 0 || year > LastYear)
        return fail(Error::IllegalArgument);
    if (std::fabs(month) > 120000 || std::fabs(day) > 3e6)
        return fail(Error::Num);
    if (year < 100)
        year += year < 30 ? 2000 : 1900;
    const double months = year * 12 + month - 1;
    const QDate first(int(std::floor(months / 12)), int(months - std::floor(months / 12) * 12) + 1,
                      1);
    if (!first.isValid())
        return fail(Error::Num);
    const double serial = DateText::dayNumber(first) + day - 1;
    if (first.year() > LastYear || serial < GregorianDay)
        return fail(Error::Value);
    return number(std::min(serial, LastDay));
}

// YEAR (Field 0), MONTH (1) and DAY (2) of a day number; numbers below 0 are
// the days before 30 December 1899. A day past the last (31 December 32767)
// is taken as the last, a number beyond a whole number of 32 bits is an
// illegal argument, as the reference spreadsheet reads them.
template <int Field> Operand fnDatePart(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double serial = 0;
    CellValue error;
    if (args.size() != 1 || !realArg(calc, args, 0, ctx, 0, serial, error))
        return args.size() != 1 ? fail(Error::Value) : result(error);
    if (std::fabs(serial) >= 2147483648.0)
        return fail(Error::IllegalArgument);
    if (serial < FirstDay)
        return fail(Error::Num);
    const QDate date = DateText::dateOfDay(std::min(serial, LastDay));
    return number(Field == 0 ? date.year() : Field == 1 ? date.month() : date.day());
}

// TODAY (WithTime false) and NOW.
template <bool WithTime> Operand fnNow(Calculator&, const Args& args, const EvalContext&)
{
    if (!args.empty())
        return fail(Error::Value);
    const QDateTime now = QDateTime::currentDateTime();
    const double time = WithTime ? now.time().msecsSinceStartOfDay() / 86400000.0 : 0;
    return number(DateText::dayNumber(now.date()) + time);
}

} // namespace

void addNumberTextDateFunctions(Table& table)
{
    table.insert(QStringLiteral("TRUNC"), fnTrunc);
    table.insert(QStringLiteral("CEILING"), fnMultiple<true>);
    table.insert(QStringLiteral("FLOOR"), fnMultiple<false>);
    table.insert(QStringLiteral("FIXED"), fnFixed<false>);
    table.insert(QStringLiteral("DOLLAR"), fnFixed<true>);
    table.insert(QStringLiteral("CHAR"), fnChar);
    table.insert(QStringLiteral("PROPER"), fnProper);
    table.insert(QStringLiteral("DATE"), fnDate);
    table.insert(QStringLiteral("YEAR"), fnDatePart<0>);
    table.insert(QStringLiteral("MONTH"), fnDatePart<1>);
    table.insert(QStringLiteral("DAY"), fnDatePart<2>);
    table.insert(QStringLiteral("TODAY"), fnNow<false>);
    table.insert(QStringLiteral("NOW"), fnNow<true>);
}

} // namespace wexo::sheet::functions
