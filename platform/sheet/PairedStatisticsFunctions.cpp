// Statistics of pairs of numbers, the first of each pair from one range or
// array and the second from the place of the same order in another: CORREL
// (PEARSON), RSQ, SLOPE, INTERCEPT, FORECAST (FORECAST.LINEAR), STEYX,
// COVAR (COVARIANCE.P) and COVARIANCE.S; and the sums over the pairs
// SUMX2MY2, SUMX2PY2 and SUMXMY2.
#include "ArrayEvaluator.h"
#include "FunctionArgs.h"

#include <cmath>
#include <optional>

namespace wexo::sheet::functions {

namespace {

// The sums of a line through pairs: their count, means and the sums of the
// squares and products of their deviations from the means.
struct PairSums
{
    double n = 0;
    double meanX = 0;
    double meanY = 0;
    double xx = 0;
    double yy = 0;
    double xy = 0;
};

bool isNumeric(const CellValue& v)
{
    return v.isNumber() || v.isBoolean();
}

// The pairs of the arguments at i (the ys) and i + 1 (the xs), taken in the
// order of their places: a pair where either is not a number (a text, an
// empty cell) is passed over, an error is the result. Both are of one shape;
// an illegal argument when they are not, or hold too many places to read.
std::optional<Operand> readPairs(Calculator& calc, const Args& args, std::size_t i,
                                 const EvalContext& ctx, std::vector<double>& xs,
                                 std::vector<double>& ys)
{
    ArrayEvaluator evaluator(calc, ctx);
    const CellArray yArray = evaluator.evaluate(*args[i]);
    const CellArray xArray = evaluator.evaluate(*args[i + 1]);
    if (yArray.rows != xArray.rows || yArray.cols != xArray.cols)
        return fail(Error::IllegalArgument);
    const double count = double(yArray.rows) * yArray.cols;
    const auto take = [&](const CellValue& y, const CellValue& x) -> std::optional<Operand> {
        if (y.isError())
            return result(y);
        if (x.isError())
            return result(x);
        if (isNumeric(x) && isNumeric(y)) {
            xs.push_back(x.toNumber());
            ys.push_back(y.toNumber());
        }
        return std::nullopt;
    };
    // Places past both held blocks hold both rests.
    const int rows = std::min(yArray.rows, std::max({yArray.blockRows, xArray.blockRows, 1}));
    const int cols = std::min(yArray.cols, std::max({yArray.blockCols, xArray.blockCols, 1}));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (auto failed = take(yArray.at(r, c), xArray.at(r, c)))
                return failed;
        }
    }
    const double beyond = count - double(rows) * cols;
    if (beyond > 0 && isNumeric(yArray.rest) && isNumeric(xArray.rest)) {
        if (beyond > double(ArrayEvaluator::MaxCells))
            return fail(Error::IllegalArgument);
        for (double k = 0; k < beyond; ++k)
            take(yArray.rest, xArray.rest);
    }
    return std::nullopt;
}

PairSums pairSums(const std::vector<double>& xs, const std::vector<double>& ys)
{
    PairSums sums;
    sums.n = double(xs.size());
    Total sumX;
    Total sumY;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        sumX.add(xs[k]);
        sumY.add(ys[k]);
    }
    sums.meanX = sumX.value() / sums.n;
    sums.meanY = sumY.value() / sums.n;
    Total xx;
    Total yy;
    Total xy;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        const double dx = xs[k] - sums.meanX;
        const double dy = ys[k] - sums.meanY;
        xx.add(dx * dx);
        yy.add(dy * dy);
        xy.add(dx * dy);
    }
    sums.xx = xx.value();
    sums.yy = yy.value();
    sums.xy = xy.value();
    return sums;
}

enum class Paired { Correlation, Square, Slope, Intercept, Error, Covariance, SampleCovariance };

// What of the line through the pairs; "#DIV/0!" where no pairs or pairs on
// one line across or down leave it undefined, "#VALUE!" where too few pairs
// leave a spread of a sample undefined.
CellValue ofPairs(Paired what, const PairSums& s)
{
    const auto divided = [](double a, double b) {
        return b == 0 || !std::isfinite(a / b) ? CellValue::error(Error::Div0)
                                               : CellValue::number(a / b);
    };
    if (s.n < 1)
        return CellValue::error(Error::Div0);
    switch (what) {
    case Paired::Correlation:
        return divided(s.xy, std::sqrt(s.xx * s.yy));
    case Paired::Square: {
        const CellValue r = divided(s.xy, std::sqrt(s.xx * s.yy));
        return r.isError() ? r : CellValue::number(r.toNumber() * r.toNumber());
    }
    case Paired::Slope:
        return divided(s.xy, s.xx);
    case Paired::Intercept: {
        const CellValue slope = divided(s.xy, s.xx);
        return slope.isError() ? slope : CellValue::number(s.meanY - slope.toNumber() * s.meanX);
    }
    case Paired::Error: {
        if (s.n < 3)
            return CellValue::error(Error::Value);
        const CellValue explained = divided(s.xy * s.xy, s.xx);
        if (explained.isError())
            return explained;
        return CellValue::number(std::sqrt(std::max(0.0, s.yy - explained.toNumber()) / (s.n - 2)));
    }
    case Paired::Covariance:
        return CellValue::number(s.xy / s.n);
    case Paired::SampleCovariance:
        return s.n < 2 ? CellValue::error(Error::Value) : CellValue::number(s.xy / (s.n - 1));
    }
    return CellValue::error(Error::Div0);
}

// CORREL(ys, xs), RSQ, SLOPE, INTERCEPT, STEYX, COVAR and COVARIANCE.S (the
// order of the two matters to SLOPE, INTERCEPT and STEYX only).
template <Paired What> Operand fnPaired(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    std::vector<double> xs;
    std::vector<double> ys;
    if (const std::optional<Operand> failed = readPairs(calc, args, 0, ctx, xs, ys))
        return *failed;
    return result(ofPairs(What, pairSums(xs, ys)));
}

// FORECAST(x, ys, xs) and FORECAST.LINEAR: the y the line through the
// pairs gives at x.
Operand fnForecast(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 3)
        return fail(Error::Value);
    double x = 0;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, x, error))
        return result(error);
    std::vector<double> xs;
    std::vector<double> ys;
    if (const std::optional<Operand> failed = readPairs(calc, args, 1, ctx, xs, ys))
        return *failed;
    const PairSums sums = pairSums(xs, ys);
    const CellValue slope = ofPairs(Paired::Slope, sums);
    if (slope.isError())
        return result(slope);
    return number(sums.meanY + slope.toNumber() * (x - sums.meanX));
}

enum class PairSum { SquaresLess, SquaresPlus, SquaredDifferences };

// SUMX2MY2(xs, ys), SUMX2PY2 and SUMXMY2: the sum over the pairs of the
// places of two arrays or ranges of one shape (else "#VALUE!") of x² - y²,
// x² + y² or (x - y)², as the reference spreadsheet takes them. SUMX2MY2
// and SUMX2PY2 pass over a pair with a text or an empty cell, and give the
// first error of the others down the columns. SUMXMY2 takes the difference
// at each place first, an empty cell as 0 and a text as the number it
// writes: an error there (of both, the second's) is its answer, the first
// down the columns.
template <PairSum What>
Operand fnPairSum(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    ArrayEvaluator evaluator(calc, ctx);
    const CellArray xArray = evaluator.evaluate(*args[0]);
    const CellArray yArray = evaluator.evaluate(*args[1]);
    if (xArray.rows != yArray.rows || xArray.cols != yArray.cols)
        return fail(Error::Value);
    constexpr bool differences = What == PairSum::SquaredDifferences;
    Total sum;
    const auto take = [&](const CellValue& x, const CellValue& y) -> std::optional<Operand> {
        if (differences) {
            const CellValue a = x.isText() ? Calculator::toNumber(x) : x;
            const CellValue b = y.isText() ? Calculator::toNumber(y) : y;
            if (a.isError() || b.isError())
                return result(b.isError() ? b : a);
            sum.add((a.toNumber() - b.toNumber()) * (a.toNumber() - b.toNumber()));
            return std::nullopt;
        }
        if (x.isText() || y.isText() || x.isEmpty() || y.isEmpty())
            return std::nullopt;
        if (x.isError() || y.isError())
            return result(x.isError() ? x : y);
        const double a = x.toNumber();
        const double b = y.toNumber();
        sum.add(What == PairSum::SquaresLess ? a * a - b * b : a * a + b * b);
        return std::nullopt;
    };
    // Places past both held blocks hold both rests; those are empty past
    // the used part of a sheet, which adds nothing.
    const int rows = std::min(xArray.rows, std::max({xArray.blockRows, yArray.blockRows, 1}));
    const int cols = std::min(xArray.cols, std::max({xArray.blockCols, yArray.blockCols, 1}));
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            if (auto failed = take(xArray.at(r, c), yArray.at(r, c)))
                return *failed;
        }
    }
    const double beyond = double(xArray.rows) * xArray.cols - double(rows) * cols;
    if (beyond > 0 && !(xArray.rest.isEmpty() && yArray.rest.isEmpty())) {
        if (beyond > double(ArrayEvaluator::MaxCells))
            return fail(Error::IllegalArgument);
        for (double k = 0; k < beyond; ++k) {
            if (auto failed = take(xArray.rest, yArray.rest))
                return *failed;
        }
    }
    return finite(sum.value());
}

} // namespace

void addPairedStatisticsFunctions(Table& table)
{
    table.insert(QStringLiteral("CORREL"), fnPaired<Paired::Correlation>);
    table.insert(QStringLiteral("PEARSON"), fnPaired<Paired::Correlation>);
    table.insert(QStringLiteral("RSQ"), fnPaired<Paired::Square>);
    table.insert(QStringLiteral("SLOPE"), fnPaired<Paired::Slope>);
    table.insert(QStringLiteral("INTERCEPT"), fnPaired<Paired::Intercept>);
    table.insert(QStringLiteral("STEYX"), fnPaired<Paired::Error>);
    table.insert(QStringLiteral("COVAR"), fnPaired<Paired::Covariance>);
    table.insert(QStringLiteral("COVARIANCE.P"), fnPaired<Paired::Covariance>);
    table.insert(QStringLiteral("COVARIANCE.S"), fnPaired<Paired::SampleCovariance>);
    table.insert(QStringLiteral("FORECAST"), fnForecast);
    table.insert(QStringLiteral("FORECAST.LINEAR"), fnForecast);
    table.insert(QStringLiteral("SUMX2MY2"), fnPairSum<PairSum::SquaresLess>);
    table.insert(QStringLiteral("SUMX2PY2"), fnPairSum<PairSum::SquaresPlus>);
    table.insert(QStringLiteral("SUMXMY2"), fnPairSum<PairSum::SquaredDifferences>);
}

} // namespace wexo::sheet::functions
