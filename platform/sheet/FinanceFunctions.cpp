// Finance functions: PMT, IPMT, PPMT, PV, FV, NPER, RATE, NPV, IRR, SLN. Amounts
// received are positive, amounts paid out negative; the payment type is 0
// for payments at the end of each period, anything else for payments at
// its start.
#include "FunctionArgs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace wexo::sheet::functions {

namespace {

// Reads the arguments into values, whose entries hold the defaults of
// those left out; the call gives from `required` to values.size()
// arguments.
bool readNumbers(Calculator& calc, const Args& args, const EvalContext& ctx, std::size_t required,
                 std::vector<double>& values, CellValue& error)
{
    if (args.size() < required || args.size() > values.size()) {
        error = CellValue::error(Error::Value);
        return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!realArg(calc, args, i, ctx, values[i], values[i], error))
            return false;
    }
    return true;
}

Operand finite(double x)
{
    return std::isfinite(x) ? number(x) : fail(Error::Num);
}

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
    error = collectSample(calc, Args(args.begin() + 1, args.end()), ctx, values);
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

// SLN(cost, salvage, life): straight-line depreciation per period.
Operand fnSln(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> v{0, 0, 0};
    CellValue error;
    if (!readNumbers(calc, args, ctx, 3, v, error))
        return result(error);
    return v[2] == 0 ? fail(Error::Div0) : number((v[0] - v[1]) / v[2]);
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
}

} // namespace wexo::sheet::functions
