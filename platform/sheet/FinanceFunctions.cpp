// Finance functions: PMT, IPMT, PPMT, PV, FV, NPER, RATE, NPV, IRR, SLN,
// CUMIPMT, CUMPRINC, XNPV, XIRR, MIRR, the rates EFFECT, NOMINAL and
// TBILLYIELD, and the fractional prices DOLLARDE and DOLLARFR. Amounts
// received are positive, amounts paid out negative; the payment type is 0
// for payments at the end of each period, anything else for payments at
// its start.
#include "ArrayEvaluator.h"
#include "DateText.h"
#include "FunctionArgs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace wexo::sheet::functions {

namespace {

// (1 + rate) to the power nper, less 1, without losing the digits of a small
// rate.
double growthLessOne(double rate, double nper)
{
    return std::expm1(nper * std::log1p(rate));
}

// The payment per period that turns the present value into the future
// value over nper periods.
double payment(double rate, double nper, double pv, double fv, bool start)
{
    if (rate == 0)
        return -(pv + fv) / nper;
    const double grown = growthLessOne(rate, nper);
    return -(fv + pv * (grown + 1)) * rate / ((1 + (start ? rate : 0)) * grown);
}

double futureValue(double rate, double nper, double pmt, double pv, bool start)
{
    if (rate == 0)
        return -(pv + pmt * nper);
    const double grown = growthLessOne(rate, nper);
    return -(pv * (grown + 1) + pmt * (1 + (start ? rate : 0)) * grown / rate);
}

double presentValue(double rate, double nper, double pmt, double fv, bool start)
{
    if (rate == 0)
        return -(fv + pmt * nper);
    const double grown = growthLessOne(rate, nper);
    return -(fv + pmt * (1 + (start ? rate : 0)) * grown / rate) / (grown + 1);
}

// PMT(rate, nper, pv, [fv], [type]), PV(rate, nper, pmt, [fv], [type]) and
// FV(rate, nper, pmt, [pv], [type]): the one of the amounts that Compute
// gives from the others.
template <double (*Compute)(double, double, double, double, bool)>
Operand fnAnnuity(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> v{0, 0, 0, 0, 0};
    CellValue error;
    if (!readNumbers(calc, args, ctx, 3, v, error))
        return result(error);
    return finite(Compute(v[0], v[1], v[2], v[3], v[4] != 0));
}

// The interest part of the payment of period per: what the balance left
// after the payments before it earns in the period (the future value
// enters through the payment); nothing in a first payment made at the
// start.
double interestPart(double rate, double per, double pv, bool start, double pmt)
{
    if (per == 1)
        return start ? 0 : -pv * rate;
    const double balance = start ? futureValue(rate, per - 2, pmt, pv, true) - pmt
                                 : futureValue(rate, per - 1, pmt, pv, false);
    return balance * rate;
}

// IPMT(rate, per, nper, pv, [fv], [type]) and PPMT (Principal): the
// interest, or the repayment, in the payment of period per, which runs
// from 1 to nper.
template <bool Principal>
Operand fnPaymentPart(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> v{0, 0, 0, 0, 0, 0};
    CellValue error;
    if (!readNumbers(calc, args, ctx, 4, v, error))
        return result(error);
    const double rate = v[0];
    const double per = v[1];
    const double nper = v[2];
    const bool start = v[5] != 0;
    if (per < 1 || per > nper)
        return fail(Error::IllegalArgument);
    const double pmt = payment(rate, nper, v[3], v[4], start);
    const double interest = interestPart(rate, per, v[3], start, pmt);
    return finite(Principal ? pmt - interest : interest);
}

// NPER(rate, pmt, pv, [fv], [type]): the number of periods.
Operand fnNper(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> v{0, 0, 0, 0, 0};
    CellValue error;
    if (!readNumbers(calc, args, ctx, 3, v, error))
        return result(error);
    const double rate = v[0];
    const double pmt = v[1];
    if (rate == 0)
        return finite(-(v[2] + v[3]) / pmt);
    const double perRate = pmt * (1 + (v[4] != 0 ? rate : 0)) / rate;
    return finite(std::log((perRate - v[3]) / (perRate + v[2])) / std::log1p(rate));
}

// The rate near the guess at which f is 0, by Newton's method, f giving the
// value and its slope; nothing when the iteration does not settle within
// the steps given, or leaves the rates above -100%.
template <class F> std::optional<double> newton(double guess, int steps, F f)
{
    double x = guess;
    for (int i = 0; i < steps && x > -1; ++i) {
        double slope = 0;
        const double y = f(x, slope);
        if (!std::isfinite(y) || !std::isfinite(slope) || slope == 0)
            return std::nullopt;
        const double next = x - y / slope;
        if (std::fabs(next - x) <= 1e-12 * std::max(1.0, std::fabs(next)))
            return next > -1 ? std::optional(next) : std::nullopt;
        x = next;
    }
    return std::nullopt;
}

// RATE(nper, pmt, pv, [fv], [type], [guess]): the rate per period.
Operand fnRate(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> v{0, 0, 0, 0, 0, 0.1};
    CellValue error;
    if (!readNumbers(calc, args, ctx, 3, v, error))
        return result(error);
    const double nper = v[0];
    const double pmt = v[1];
    const double pv = v[2];
    const double fv = v[3];
    const bool start = v[4] != 0;
    if (nper <= 0)
        return fail(Error::IllegalArgument);
    const auto rate = newton(v[5], 150, [&](double r, double& slope) {
        if (std::fabs(r) < 1e-10) {
            // The limits at rate 0, where the closed form divides by it.
            slope = pv * nper + pmt * nper * (nper - 1) / 2 + (start ? pmt * nper : 0);
            return pv + pmt * nper + fv;
        }
        const double grown = growthLessOne(r, nper);
        const double dGrown = nper * std::pow(1 + r, nper - 1);
        const double annuity = (1 + (start ? r : 0)) * grown / r;
        const double dAnnuity = ((start ? grown : 0) + (1 + (start ? r : 0)) * dGrown) / r -
                                (1 + (start ? r : 0)) * grown / (r * r);
        slope = pv * dGrown + pmt * dAnnuity;
        return pv * (grown + 1) + pmt * annuity + fv;
    });
    return rate ? finite(*rate) : fail(Error::NoConvergence);
}

// NPV(rate, value, ...): the values discounted from the end of the first
// period on.
Operand fnNpv(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2)
        return fail(Error::Value);
    double rate = 0;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, rate, error))
        return result(error);
    std::vector<double> values;
    // The reference spreadsheet reads NPV's ranges row by row, and its
    // arguments' errors as SUM's kin do, from the first argument on.
    error = collectSample(calc, Args(args.begin() + 1, args.end()), ctx, values,
                          ArgumentErrors::SumsFromFirst, ErrorOrder::ByRows);
    if (error.isError())
        return result(error);
    Total sum;
    double factor = 1;
    for (const double x : values) {
        factor *= 1 + rate;
        sum.add(x / factor);
    }
    return finite(sum.value());
}

// IRR(values, [guess]): the rate at which the values (the first at once,
// the others at the end of each period) have a net present value of 0.
Operand fnIrr(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 2)
        return fail(Error::Value);
    std::vector<double> values;
    CellValue error = collectSample(calc, Args{args[0]}, ctx, values);
    double guess = 0.1;
    if (error.isError() || !realArg(calc, args, 1, ctx, 0.1, guess, error))
        return result(error);
    const auto rate = newton(guess, 20, [&](double r, double& slope) {
        double npv = 0;
        slope = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double discount = std::pow(1 + r, double(i));
            npv += values[i] / discount;
            slope -= double(i) * values[i] / (discount * (1 + r));
        }
        return npv;
    });
    return rate ? finite(*rate) : fail(Error::NoConvergence);
}

// Periods a cumulative sum adds one by one; more are summed in closed form,
// so that a book cannot make one formula take a step per period of a
// number of periods without end.
constexpr double MaxSummedPeriods = 4096;

// The interest of the payments from period first to last of a loan of pv
// over nper periods paying pmt: the payments' interest parts one by one,
// as IPMT computes each, or for many in closed form (the balances form a
// geometric series).
double cumulativeInterest(double rate, double nper, double pv, double first, double last,
                          bool start, double pmt)
{
    if (last - first + 1 <= MaxSummedPeriods) {
        // Counted by a whole number: past 2^53 adding 1 to a period no
        // longer changes it, and a loop waiting for it to reach last would
        // never end.
        const int periods = int(last - first + 1);
        Total interest;
        for (int i = 0; i < periods; ++i)
            interest.add(interestPart(rate, first + i, pv, start, pmt));
        return interest.value();
    }
    // A payment at the start of each period pays no interest in the first.
    const double from = start ? std::max(first, 2.0) : first;
    const double shift = start ? 1 : 0;
    return pv * (growthLessOne(rate, last - shift) - growthLessOne(rate, from - 1 - shift)) /
               growthLessOne(rate, nper) +
           (last - from + 1) * pmt;
}

// CUMIPMT(rate, nper, pv, start, end, type) and CUMPRINC (Principal): the
// interest, or the repayment, in the payments of periods start to end (whole
// numbers of periods, 1 to nper) of a loan paid off over nper periods. The
// loan is the positive pv; the type is 0 or 1.
template <bool Principal>
Operand fnCumulative(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> v{0, 0, 0, 0, 0, 0};
    CellValue error;
    if (!readNumbers(calc, args, ctx, 6, v, error))
        return result(error);
    const double rate = v[0];
    const double nper = v[1];
    const double pv = v[2];
    const double first = std::trunc(v[3]);
    const double last = std::trunc(v[4]);
    if (!(rate > 0 && nper > 0 && pv > 0 && first >= 1 && last >= first && last <= nper) ||
        (v[5] != 0 && v[5] != 1))
        return fail(Error::IllegalArgument);
    const bool start = v[5] == 1;
    const double pmt = payment(rate, nper, pv, 0, start);
    const double interest = cumulativeInterest(rate, nper, pv, first, last, start, pmt);
    return finite(Principal ? (last - first + 1) * pmt - interest : interest);
}

// The values of a cash flow argument, a range's cells or an array's values
// column by column, with what is no number among them as 0 (a text, an
// empty cell) or left out (skipGaps); truth values are 1 and 0. An error
// among them is an error in the list of arguments, or with keepErrors
// that error. A single value is one (its error its own); a range of more
// cells than an array may hold is "#VALUE!".
bool cashFlows(Calculator& calc, const FormulaNode& node, const EvalContext& ctx, bool skipGaps,
               bool keepErrors, std::vector<double>& out, CellValue& error)
{
    const auto take = [&](const CellValue& v) {
        if (v.isError()) {
            error = keepErrors ? v : CellValue::error(Error::ParameterList);
            return false;
        }
        if (v.isNumber() || v.isBoolean())
            out.push_back(v.toNumber());
        else if (!skipGaps)
            out.push_back(0);
        return true;
    };
    const Operand op = calc.evaluate(node, ctx);
    if (op.array) {
        const CellArray& values = *op.array;
        if (double(values.rows) * double(values.cols) > double(ArrayEvaluator::MaxCells)) {
            error = CellValue::error(Error::Value);
            return false;
        }
        for (int c = 0; c < values.cols; ++c) {
            for (int r = 0; r < values.rows; ++r) {
                if (!take(values.at(r, c)))
                    return false;
            }
        }
        return true;
    }
    if (!op.isReference()) {
        // A value given as such keeps its own error.
        if (op.value.isError()) {
            error = op.value;
            return false;
        }
        return take(op.value);
    }
    for (const SheetArea& area : op.areas) {
        const CellRange& range = area.range;
        const double cells = double(range.rows()) * double(range.cols());
        if (cells > double(ArrayEvaluator::MaxCells)) {
            error = CellValue::error(Error::Value);
            return false;
        }
        // Every place of the area, empty ones too, by columns.
        std::vector<CellValue> values(static_cast<std::size_t>(cells));
        calc.forEachValue(area, [&](int row, int col, const CellValue& v) {
            values[std::size_t(col - range.c1) * std::size_t(range.rows()) +
                   std::size_t(row - range.r1)] = v;
        });
        for (const CellValue& v : values) {
            if (!take(v))
                return false;
        }
    }
    return true;
}

// The values and days of XNPV and XIRR, as many of each and at least two;
// the days' whole parts.
bool datedFlows(Calculator& calc, const FormulaNode& valueArg, const FormulaNode& dayArg,
                const EvalContext& ctx, std::vector<double>& values, std::vector<double>& days,
                CellValue& error)
{
    if (!cashFlows(calc, valueArg, ctx, false, false, values, error) ||
        !cashFlows(calc, dayArg, ctx, false, false, days, error))
        return false;
    if (values.size() != days.size() || values.size() < 2) {
        error = CellValue::error(Error::IllegalArgument);
        return false;
    }
    for (double& day : days)
        day = std::floor(day);
    return true;
}

// The present value at the first day of values paid on days, at a yearly
// rate over years of 365 days, and its slope by the rate.
double datedPresentValue(const std::vector<double>& values, const std::vector<double>& days,
                         double rate, double& slope)
{
    Total sum;
    Total derivative;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double years = (days[i] - days[0]) / 365;
        const double discounted = values[i] / std::pow(1 + rate, years);
        sum.add(discounted);
        derivative.add(-years * discounted / (1 + rate));
    }
    slope = derivative.value();
    return sum.value();
}

// XNPV(rate, values, days): the values, each paid on its day, discounted
// to the first day at the yearly rate.
Operand fnXnpv(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 3)
        return fail(Error::Value);
    double rate = 0;
    CellValue error;
    std::vector<double> values;
    std::vector<double> days;
    if (!realArg(calc, args, 0, ctx, 0, rate, error) ||
        !datedFlows(calc, *args[1], *args[2], ctx, values, days, error))
        return result(error);
    if (rate <= -1)
        return fail(Error::IllegalArgument);
    double slope = 0;
    return finite(datedPresentValue(values, days, rate, slope));
}

// XIRR(values, days, [guess]): the yearly rate at which the values, each
// paid on its day, are worth 0 on the first day. The values must hold an
// amount received and one paid; a rate not found from the guess is an
// illegal argument, as the reference spreadsheet gives it.
Operand fnXirr(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(Error::Value);
    CellValue error;
    std::vector<double> values;
    std::vector<double> days;
    if (!datedFlows(calc, *args[0], *args[1], ctx, values, days, error))
        return result(error);
    double guess = 0.1;
    if (!isMissing(args, 2)) {
        const CellValue v = numberArg(calc, args, 2, ctx);
        if (v.isError())
            return fail(Error::IllegalArgument);
        guess = v.toNumber();
    }
    const bool received = std::any_of(values.begin(), values.end(), [](double x) { return x > 0; });
    const bool paid = std::any_of(values.begin(), values.end(), [](double x) { return x < 0; });
    if (!received || !paid || guess <= -1)
        return fail(Error::IllegalArgument);
    // Newton's method; a step below -100% goes half the way there instead.
    double rate = guess;
    for (int step = 0; step < 50; ++step) {
        double slope = 0;
        const double value = datedPresentValue(values, days, rate, slope);
        if (!std::isfinite(value) || !std::isfinite(slope) || slope == 0)
            break;
        double next = rate - value / slope;
        if (next <= -1)
            next = (rate - 1) / 2;
        if (std::fabs(next - rate) <= 1e-12 * std::max(1.0, std::fabs(next)))
            return finite(next);
        rate = next;
    }
    return fail(Error::IllegalArgument);
}

// MIRR(values, finance rate, reinvestment rate): the rate per period that
// grows the present value of the amounts paid (at the finance rate) into
// the value at the end of the amounts received (reinvested at the other).
// The values are a range or an array whose texts and empty cells are left
// out; they must hold an amount received and one paid.
Operand fnMirr(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 3)
        return fail(Error::Value);
    if (args[0]->kind == FormulaNode::Kind::Reference && !args[0]->ref.isArea)
        return fail(Error::ParameterList);
    std::vector<double> values;
    double financeRate = 0;
    double reinvestRate = 0;
    CellValue error;
    if (!cashFlows(calc, *args[0], ctx, true, true, values, error) ||
        !realArg(calc, args, 1, ctx, 0, financeRate, error) ||
        !realArg(calc, args, 2, ctx, 0, reinvestRate, error))
        return result(error);
    Total paid;
    Total received;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = values[i];
        if (x < 0)
            paid.add(x / std::pow(1 + financeRate, double(i)));
        else if (x > 0)
            received.add(x / std::pow(1 + reinvestRate, double(i)));
    }
    if (paid.value() == 0 || received.value() == 0)
        return fail(Error::IllegalArgument);
    const double periods = double(values.size()) - 1;
    const double grown = received.value() * std::pow(1 + reinvestRate, periods);
    return finite(std::pow(-grown / paid.value(), 1 / periods) - 1);
}

// SLN(cost, salvage, life): straight-line depreciation per period.
Operand fnSln(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> v{0, 0, 0};
    CellValue error;
    if (!readNumbers(calc, args, ctx, 3, v, error))
        return result(error);
    return v[2] == 0 ? fail(Error::Div0) : number((v[0] - v[1]) / v[2]);
}

// EFFECT(nominal, periods) (Effective true) and NOMINAL(effective,
// periods): the yearly rate that compounding the nominal rate over the
// periods of a year (their whole number, at least 1) gives, and the
// nominal rate that gives an effective one; a nominal rate below 0, an
// effective one not above 0 is an illegal argument.
template <bool Effective>
Operand fnYearlyRate(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    double rate = 0;
    double periods = 0;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, rate, error) ||
        !realArg(calc, args, 1, ctx, 0, periods, error))
        return result(error);
    periods = whole(periods);
    if (periods < 1 || (Effective ? rate < 0 : rate <= 0))
        return fail(Error::IllegalArgument);
    return finite(Effective ? std::pow(1 + rate / periods, periods) - 1
                            : (std::pow(rate + 1, 1 / periods) - 1) * periods);
}

// TBILLYIELD(settlement, maturity, price): the yield of a Treasury bill
// bought at the price per 100, over the days between the two days (their
// whole parts) counted as twelve months of 30 days, and one: at most 360,
// the maturity after the settlement and the price above 0.
Operand fnTbillYield(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 3)
        return fail(Error::Value);
    double settlement = 0;
    double maturity = 0;
    double price = 0;
    CellValue error;
    if (!integerArg(calc, args, 0, ctx, 0, settlement, error) ||
        !integerArg(calc, args, 1, ctx, 0, maturity, error) ||
        !realArg(calc, args, 2, ctx, 0, price, error))
        return result(error);
    const double days =
        days360(DateText::dateOfDay(settlement), DateText::dateOfDay(maturity), false) + 1;
    if (price <= 0 || settlement >= maturity || days > 360)
        return fail(Error::IllegalArgument);
    return finite((100 / price - 1) / days * 360);
}

// DOLLARDE(price, fraction) (Decimal true) and DOLLARFR(price, fraction):
// a price written as a whole and a fraction's numerator after the point
// (1.02 is 1 and 2/16 at fraction 16) as a decimal number, and back; the
// fraction's whole part at least 1.
template <bool Decimal>
Operand fnFractionalPrice(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    double price = 0;
    double fraction = 0;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, price, error) ||
        !integerArg(calc, args, 1, ctx, 0, fraction, error))
        return result(error);
    if (fraction < 1)
        return fail(Error::IllegalArgument);
    double wholePrice = 0;
    const double part = std::modf(price, &wholePrice);
    const double scale = std::pow(10.0, std::ceil(std::log10(fraction)));
    return finite(wholePrice + (Decimal ? part / fraction * scale : part * fraction / scale));
}

} // namespace

void addFinanceFunctions(Table& table)
{
    table.insert(QStringLiteral("PMT"), fnAnnuity<payment>);
    table.insert(QStringLiteral("IPMT"), fnPaymentPart<false>);
    table.insert(QStringLiteral("PPMT"), fnPaymentPart<true>);
    table.insert(QStringLiteral("PV"), fnAnnuity<presentValue>);
    table.insert(QStringLiteral("FV"), fnAnnuity<futureValue>);
    table.insert(QStringLiteral("NPER"), fnNper);
    table.insert(QStringLiteral("RATE"), fnRate);
    table.insert(QStringLiteral("NPV"), fnNpv);
    table.insert(QStringLiteral("IRR"), fnIrr);
    table.insert(QStringLiteral("SLN"), fnSln);
    table.insert(QStringLiteral("CUMIPMT"), fnCumulative<false>);
    table.insert(QStringLiteral("CUMPRINC"), fnCumulative<true>);
    table.insert(QStringLiteral("XNPV"), fnXnpv);
    table.insert(QStringLiteral("XIRR"), fnXirr);
    table.insert(QStringLiteral("MIRR"), fnMirr);
    table.insert(QStringLiteral("EFFECT"), fnYearlyRate<true>);
    table.insert(QStringLiteral("NOMINAL"), fnYearlyRate<false>);
    table.insert(QStringLiteral("TBILLYIELD"), fnTbillYield);
    table.insert(QStringLiteral("DOLLARDE"), fnFractionalPrice<true>);
    table.insert(QStringLiteral("DOLLARFR"), fnFractionalPrice<false>);
}

} // namespace wexo::sheet::functions
