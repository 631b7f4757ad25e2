// Depreciation schedules: DB (fixed declining balance), DDB (double, or any
// factor, declining balance), SYD (sum of the years' digits) and VDB (a
// declining balance over any span of periods, switching to straight line
// where that depreciates more), as the reference spreadsheet computes them.
#include "FunctionArgs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace wexo::sheet::functions {

namespace {

// The most periods DB takes and the most VDB walks one by one: a
// schedule of a century in months, or in days for VDB, where a book could
// otherwise make one formula step through 1E+300 periods.
constexpr double MaxDbLife = 1200;
constexpr double MaxVdbPeriods = 100000;

// The four amounts a depreciation schedule starts from, and DB's months or
// DDB's factor (extra, which holds its default when left out).
struct Schedule
{
    double cost = 0;
    double salvage = 0;
    double life = 0;
    double period = 0;
    double extra = 0;
};

// Reads cost, salvage, life and period, and with an extra default one more
// argument that may be left out.
bool readSchedule(Calculator& calc, const Args& args, const EvalContext& ctx,
                  std::optional<double> extra, Schedule& schedule, CellValue& error)
{
    std::vector<double> v{0, 0, 0, 0};
    if (extra)
        v.push_back(*extra);
    if (!readNumbers(calc, args, ctx, 4, v, error))
        return false;
    schedule = {v[0], v[1], v[2], v[3], extra ? v[4] : 0};
    return true;
}

// DB(cost, salvage, life, period, [months]): the depreciation of the period
// at a fixed rate, rounded to three decimals, that brings the cost down to
// the salvage over the life, the first year holding the months given (12
// unless given) and a last period past the life the rest of that year.
Operand fnDb(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    Schedule v;
    CellValue error;
    if (!readSchedule(calc, args, ctx, 12, v, error))
        return result(error);
    const double cost = v.cost;
    const double salvage = v.salvage;
    const double life = v.life;
    const double period = v.period;
    const double months = whole(v.extra);
    if (months < 1 || months > 12 || life > MaxDbLife || salvage < 0 || period > life + 1 ||
        salvage > cost || cost <= 0 || life <= 0 || period <= 0)
        return fail(Error::IllegalArgument);
    const double rate = std::floor((1 - std::pow(salvage / cost, 1 / life)) * 1000 + 0.5) / 1000;
    const double first = cost * rate * months / 12;
    if (whole(period) == 1)
        return finite(first);
    double taken = first;
    double depreciation = 0;
    const double last = whole(std::min(life, period));
    for (double i = 2; i <= last; ++i) {
        depreciation = (cost - taken) * rate;
        taken += depreciation;
    }
    if (period > life)
        depreciation = (cost - taken) * rate * (12 - months) / 12;
    return finite(depreciation);
}

// The depreciation of a period by declining balance at factor / life of the
// value left, never below the salvage.
double decliningBalance(double cost, double salvage, double life, double period, double factor)
{
    double rate = factor / life;
    double before = 0;
    if (rate >= 1) {
        rate = 1;
        before = period == 1 ? cost : 0;
    } else {
        before = cost * std::pow(1 - rate, period - 1);
    }
    const double after = cost * std::pow(1 - rate, period);
    const double depreciation = after < salvage ? before - salvage : before - after;
    return std::max(depreciation, 0.0);
}

// DDB(cost, salvage, life, period, [factor]): the declining balance's
// depreciation in the period (1 to the life, fractions too) at factor / life
// (2 unless given).
Operand fnDdb(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    Schedule v;
    CellValue error;
    if (!readSchedule(calc, args, ctx, 2, v, error))
        return result(error);
    if (v.cost < 0 || v.salvage < 0 || v.extra <= 0 || v.salvage > v.cost || v.period < 1 ||
        v.period > v.life)
        return fail(Error::IllegalArgument);
    return finite(decliningBalance(v.cost, v.salvage, v.life, v.period, v.extra));
}

// SYD(cost, salvage, life, period): the sum of the years' digits'
// depreciation in the period, which no bound holds (a period past the life
// gives less than nothing, a life of 0 no number).
Operand fnSyd(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    Schedule v;
    CellValue error;
    if (!readSchedule(calc, args, ctx, std::nullopt, v, error))
        return result(error);
    return finite(((v.cost - v.salvage) * (v.life - v.period + 1)) / ((v.life * (v.life + 1)) / 2));
}

// The declining balance's depreciation over the first periods of a life
// (a fraction of the last counting in part), switching to straight line
// over the rest of life1 once that depreciates more.
double spanDepreciation(double cost, double salvage, double life, double life1, double periods,
                        double factor)
{
    const double end = std::ceil(periods);
    double left = cost - salvage;
    double straight = 0;
    bool straightLine = false;
    double total = 0;
    for (double i = 1; i <= end; ++i) {
        double term = straight;
        if (!straightLine) {
            const double declining = decliningBalance(cost, salvage, life, i, factor);
            straight = left / (life1 - (i - 1));
            straightLine = straight > declining;
            term = straightLine ? straight : declining;
            if (!straightLine)
                left -= declining;
        }
        if (i == end)
            term *= periods + 1 - end;
        total += term;
    }
    return total;
}

// VDB with no switch to straight line: the declining balance's periods
// from start to end, the partial first and last ones in part.
double vdbWithoutSwitch(double cost, double salvage, double life, double start, double end,
                        double factor)
{
    const double firstWhole = std::floor(start);
    const double lastWhole = std::ceil(end);
    double total = 0;
    for (double i = firstWhole + 1; i <= lastWhole; ++i) {
        double term = decliningBalance(cost, salvage, life, i, factor);
        if (i == firstWhole + 1)
            term *= std::min(end, firstWhole + 1) - start;
        else if (i == lastWhole)
            term *= end + 1 - lastWhole;
        total += term;
    }
    return total;
}

// VDB(cost, salvage, life, start, end, [factor], [noSwitch]): the
// depreciation from the end of period start to the end of period end
// (fractions of periods too) by declining balance at factor / life (2
// unless given), switching to straight line where that depreciates more
// unless noSwitch is true.
Operand fnVdb(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 5 || args.size() > 7)
        return fail(Error::Value);
    std::vector<double> v{0, 0, 0, 0, 0, 2};
    CellValue error;
    if (!readNumbers(calc,
                     Args(args.begin(),
                          args.begin() + std::ptrdiff_t(std::min<std::size_t>(args.size(), 6))),
                     ctx, 5, v, error))
        return result(error);
    bool noSwitch = false;
    if (!isMissing(args, 6)) {
        const CellValue b = Calculator::toBoolean(calc.scalar(*args[6], ctx));
        if (b.isError())
            return result(b);
        noSwitch = b.booleanValue();
    }
    double cost = v[0];
    const double salvage = v[1];
    const double life = v[2];
    const double start = v[3];
    const double end = v[4];
    const double factor = v[5];
    if (start < 0 || end < start || end > life || cost < 0 || salvage > cost || factor <= 0)
        return fail(Error::IllegalArgument);
    if (end > MaxVdbPeriods)
        return fail(Error::IllegalArgument);
    if (noSwitch)
        return finite(vdbWithoutSwitch(cost, salvage, life, start, end, factor));
    const double firstWhole = std::floor(start);
    const double lastWhole = std::ceil(end);
    // The parts of the first and last periods outside the span.
    double outside = 0;
    if (start != firstWhole) {
        const double value = cost - spanDepreciation(cost, salvage, life, life, firstWhole, factor);
        outside += (start - firstWhole) *
                   spanDepreciation(value, salvage, life, life - firstWhole, 1, factor);
    }
    if (end != lastWhole) {
        const double before = lastWhole - 1;
        const double value = cost - spanDepreciation(cost, salvage, life, life, before, factor);
        outside +=
            (lastWhole - end) * spanDepreciation(value, salvage, life, life - before, 1, factor);
    }
    cost -= spanDepreciation(cost, salvage, life, life, firstWhole, factor);
    return finite(
        spanDepreciation(cost, salvage, life, life - firstWhole, lastWhole - firstWhole, factor) -
        outside);
}

} // namespace

void addDepreciationFunctions(Table& table)
{
    table.insert(QStringLiteral("DB"), fnDb);
    table.insert(QStringLiteral("DDB"), fnDdb);
    table.insert(QStringLiteral("SYD"), fnSyd);
    table.insert(QStringLiteral("VDB"), fnVdb);
}

} // namespace wexo::sheet::functions
