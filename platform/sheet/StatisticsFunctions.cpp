// Statistics of the numbers of ranges: LARGE, SMALL, RANK (RANK.EQ),
// RANK.AVG, STDEV (STDEV.S), VAR (VAR.S), STDEVP (STDEV.P), VARP (VAR.P),
// STDEVA, STDEVPA, VARA, VARPA, PERCENTILE (PERCENTILE.INC), QUARTILE
// (QUARTILE.INC), PERCENTILE.EXC, QUARTILE.EXC, PERCENTRANK
// (PERCENTRANK.INC), PERCENTRANK.EXC, MODE, MODE.SNGL, MODE.MULT,
// FREQUENCY, AVERAGEA, MAXA, MINA, DEVSQ, AVEDEV, GEOMEAN, HARMEAN,
// TRIMMEAN, STANDARDIZE, and SUBTOTAL and AGGREGATE, which compute one of
// them over the cells a report shows.
#include "ArrayEvaluator.h"
#include "Book.h"
#include "FunctionArgs.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace wexo::sheet::functions {

namespace {

// Whether the places of an array may each be held as a value: no more than
// an array formula fills (an expression over a whole sheet has billions).
bool heldOneByOne(const CellArray& values)
{
    return values.places() <= double(ArrayEvaluator::MaxCells);
}

// The numbers of the argument at i, sorted, or null with the error that
// stands in their way. Where the calculator keeps the argument's numbers
// (a range a function takes whole beside an array it applies at each place
// of), they are read and sorted once, at the first place.
const std::vector<double>* sortedNumbers(Calculator& calc, const Args& args, std::size_t i,
                                         const EvalContext& ctx, std::vector<double>& own,
                                         CellValue& error)
{
    Calculator::SortedNumbers* kept = calc.keptNumbers(*args[i]);
    if (!kept || !kept->read) {
        std::vector<double>& values = kept ? kept->values : own;
        error = collectSample(calc, Args{args[i]}, ctx, values);
        std::sort(values.begin(), values.end());
        if (!kept)
            return error.isError() ? nullptr : &own;
        kept->error = error;
        kept->read = true;
    }
    error = kept->error;
    return error.isError() ? nullptr : &kept->values;
}

using Collector = CellValue (*)(Calculator&, const Args&, const EvalContext&, std::vector<double>&,
                                ArgumentErrors, ErrorOrder);

// The numbers of all the arguments, in their order, as collect takes them
// (numbers only, or texts and truth values too); the failure to give when
// there are none or one of them is an error, the one the rule settles.
std::optional<Operand> readSample(Calculator& calc, const Args& args, const EvalContext& ctx,
                                  std::vector<double>& values, ArgumentErrors rule,
                                  Collector collect = collectSample)
{
    if (args.empty())
        return fail(Error::Value);
    const CellValue error = collect(calc, args, ctx, values, rule, ErrorOrder::DownColumns);
    if (error.isError())
        return result(error);
    return std::nullopt;
}

double mean(const std::vector<double>& values)
{
    Total sum;
    for (const double x : values)
        sum.add(x);
    return sum.value() / double(values.size());
}

// The variance of the values, of a sample (divided by n - 1) or of the
// whole population; "#DIV/0!" when there are too few values.
CellValue variance(const std::vector<double>& values, bool sample)
{
    const double n = double(values.size());
    if (n < (sample ? 2 : 1))
        return CellValue::error(Error::Div0);
    const double average = mean(values);
    Total squares;
    for (const double x : values)
        squares.add((x - average) * (x - average));
    return CellValue::number(squares.value() / (sample ? n - 1 : n));
}

CellValue deviation(const std::vector<double>& values, bool sample)
{
    const CellValue v = variance(values, sample);
    return v.isError() ? v : CellValue::number(std::sqrt(v.toNumber()));
}

// The value at fraction alpha (0 to 1) of the sorted values, between two
// neighbours in proportion.
double percentile(const std::vector<double>& sorted, double alpha)
{
    const double index = alpha * double(sorted.size() - 1);
    const std::size_t lower = std::size_t(std::floor(index));
    const double fraction = index - double(lower);
    if (fraction == 0 || lower + 1 >= sorted.size())
        return sorted[lower];
    return sorted[lower] + fraction * (sorted[lower + 1] - sorted[lower]);
}

// A number that the statistics functions take as such: a text is an error
// in the list of arguments, not a number.
bool statisticArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx,
                  double& out, CellValue& error)
{
    const CellValue v = calc.scalar(*args[i], ctx);
    error = v.isText() ? CellValue::error(Error::ParameterList) : Calculator::toNumber(v);
    out = error.toNumber();
    return !error.isError();
}

// LARGE (Largest true) and SMALL: the k-th number from the top (bottom).
template <bool Largest> Operand fnNth(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    std::vector<double> own;
    CellValue error;
    double k = 0;
    const std::vector<double>* values = sortedNumbers(calc, args, 0, ctx, own, error);
    if (!values || !statisticArg(calc, args, 1, ctx, k, error))
        return result(error);
    k = std::trunc(significant(k));
    if (!within(k, 1, double(values->size())))
        return fail(Error::Value);
    const std::size_t i = std::size_t(k) - 1;
    return number(Largest ? (*values)[values->size() - 1 - i] : (*values)[i]);
}

// RANK(number, numbers, order) and RANK.EQ: the place the number takes
// among the numbers, from the largest (order 0) or the smallest, whether it
// is among them or lies between two of them; RANK.AVG (Average true) gives
// numbers equal to it the average of the places they take together. A
// number below the smallest or above the largest (or numbers there are
// none of) has no place: "#VALUE!", as the reference spreadsheet gives. An
// empty cell ranks as 0, by all three.
template <bool Average> Operand fnRank(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(Error::Value);
    double x = 0;
    double order = 0;
    std::vector<double> own;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, x, error))
        return result(error);
    const std::vector<double>* values = sortedNumbers(calc, args, 1, ctx, own, error);
    if (!values || !realArg(calc, args, 2, ctx, 0, order, error))
        return result(error);
    if (values->empty() || x < values->front() || x > values->back())
        return fail(Error::Value);
    // The numbers before x: those above it (below it), compared exactly, as
    // the reference spreadsheet ranks 0.3 after 0.1+0.2.
    const auto begin = values->begin();
    const auto end = values->end();
    const std::ptrdiff_t before = order == 0 ? end - std::upper_bound(begin, end, x)
                                             : std::lower_bound(begin, end, x) - begin;
    const std::ptrdiff_t equal = std::upper_bound(begin, end, x) - std::lower_bound(begin, end, x);
    if (Average && equal > 1)
        return number(double(before) + double(equal + 1) / 2);
    return number(double(before) + 1);
}

// STDEV (Deviation true) and VAR, of a sample, and STDEVP and VARP, of the
// whole population.
template <bool Deviation, bool Sample = true>
Operand fnSpread(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> values;
    if (const std::optional<Operand> failed =
            readSample(calc, args, ctx, values, ArgumentErrors::Last))
        return *failed;
    return result(Deviation ? deviation(values, Sample) : variance(values, Sample));
}

// The sorted numbers of the first argument and the fraction the second
// gives (in whole quarters for the quartiles); the error the function gives
// when either fails.
template <bool Quarters>
std::optional<Operand> percentileArgs(Calculator& calc, const Args& args, const EvalContext& ctx,
                                      std::vector<double>& own, const std::vector<double>*& values,
                                      double& alpha)
{
    if (args.size() != 2)
        return fail(Error::Value);
    CellValue error;
    values = sortedNumbers(calc, args, 0, ctx, own, error);
    if (!values || !realArg(calc, args, 1, ctx, 0, alpha, error))
        return result(error);
    if (Quarters)
        alpha = std::trunc(alpha) / 4;
    return std::nullopt;
}

// PERCENTILE (Quarters false) and QUARTILE, of the first argument's numbers.
template <bool Quarters>
Operand fnPercentile(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> own;
    const std::vector<double>* values = nullptr;
    double alpha = 0;
    if (const std::optional<Operand> failed =
            percentileArgs<Quarters>(calc, args, ctx, own, values, alpha))
        return *failed;
    if (values->empty())
        return fail(Error::Value);
    if (!within(alpha, 0, 1))
        return fail(Error::IllegalArgument);
    return number(percentile(*values, alpha));
}

// PERCENTILE.EXC (Quarters false) and QUARTILE.EXC, AGGREGATE's
// functions 18 and 19: the value at fraction
// alpha of the numbers, counting the places before the smallest and after
// the largest as parts of the range; an error in the list of arguments for
// a fraction that falls outside the numbers.
template <bool Quarters>
Operand fnPercentileExclusive(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> own;
    const std::vector<double>* values = nullptr;
    double alpha = 0;
    if (const std::optional<Operand> failed =
            percentileArgs<Quarters>(calc, args, ctx, own, values, alpha))
        return *failed;
    if (!(alpha > 0 && alpha < 1))
        return fail(Error::IllegalArgument);
    const double n = double(values->size());
    const double place = alpha * (n + 1);
    if (values->empty() || place < 1 || place > n)
        return fail(Error::ParameterList);
    const std::size_t lower = std::size_t(std::floor(place)) - 1;
    const double fraction = place - std::floor(place);
    if (fraction == 0 || lower + 1 >= values->size())
        return number((*values)[lower]);
    return number((*values)[lower] + fraction * ((*values)[lower + 1] - (*values)[lower]));
}

// MODE: the number that occurs most often, the smallest of several;
// "#VALUE!" when none occurs twice.
Operand fnMode(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> values;
    if (const std::optional<Operand> failed =
            readSample(calc, args, ctx, values, ArgumentErrors::First))
        return *failed;
    std::sort(values.begin(), values.end());
    std::size_t bestCount = 1;
    double best = 0;
    for (std::size_t i = 0; i < values.size();) {
        std::size_t j = i + 1;
        while (j < values.size() && values[j] == values[i])
            ++j;
        if (j - i > bestCount) {
            bestCount = j - i;
            best = values[i];
        }
        i = j;
    }
    return bestCount > 1 ? number(best) : fail(Error::Value);
}

// How often x occurs among the sorted numbers.
std::ptrdiff_t occurrences(const std::vector<double>& sorted, double x)
{
    const auto [from, to] = std::equal_range(sorted.begin(), sorted.end(), x);
    return to - from;
}

// How often the numbers that occur most often among the sorted numbers
// occur; 1 when none occurs twice.
std::ptrdiff_t mostOccurrences(const std::vector<double>& sorted)
{
    std::ptrdiff_t most = 1;
    for (std::size_t i = 0; i < sorted.size();) {
        const std::ptrdiff_t count = occurrences(sorted, sorted[i]);
        most = std::max(most, count);
        i += std::size_t(count);
    }
    return most;
}

// The numbers of the arguments that occur most often, each once, in the
// order they first occur; "#VALUE!" when none occurs twice.
std::optional<Operand> readModes(Calculator& calc, const Args& args, const EvalContext& ctx,
                                 std::vector<double>& modes)
{
    std::vector<double> values;
    if (std::optional<Operand> failed = readSample(calc, args, ctx, values, ArgumentErrors::First))
        return failed;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::ptrdiff_t most = mostOccurrences(sorted);
    if (most == 1)
        return fail(Error::Value);
    for (const double x : values) {
        if (occurrences(sorted, x) == most &&
            std::find(modes.begin(), modes.end(), x) == modes.end())
            modes.push_back(x);
    }
    return std::nullopt;
}

// MODE.SNGL: the number that occurs most often, the first of them in the
// order of the arguments when several do (where MODE takes the smallest).
Operand fnModeSingle(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> modes;
    if (const std::optional<Operand> failed = readModes(calc, args, ctx, modes))
        return *failed;
    return number(modes.front());
}

// PERCENTRANK(numbers, x, [digits]) and PERCENTRANK.INC: the place of x
// among the numbers as a fraction from 0 (the smallest) to 1 (the largest);
// PERCENTRANK.EXC (Exclusive true): the place as a fraction of one more
// than their count. Between two neighbours in proportion, rounded to
// digits (3 unless given; at least 1) significant digits, as the reference
// spreadsheet rounds all three (3 of 48 numbers is 0.0638); 1 of a single
// number; "#VALUE!" for an x outside them.
template <bool Exclusive>
Operand fnPercentRank(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(Error::Value);
    std::vector<double> own;
    CellValue error;
    double x = 0;
    double digits = 3;
    const std::vector<double>* sorted = sortedNumbers(calc, args, 0, ctx, own, error);
    if (!sorted || !realArg(calc, args, 1, ctx, 0, x, error) ||
        !integerArg(calc, args, 2, ctx, 3, digits, error))
        return result(error);
    const std::vector<double>& values = *sorted;
    if (digits < 1)
        return fail(Error::IllegalArgument);
    if (values.empty() || x < values.front() || x > values.back())
        return fail(Error::Value);
    if (values.size() == 1)
        return number(1);
    const auto below = std::lower_bound(values.begin(), values.end(), x);
    double place = double(below - values.begin()) + (Exclusive ? 1 : 0);
    if (*below != x) {
        const double low = *(below - 1);
        place += (x - low) / (*below - low) - 1;
    }
    const double n = double(values.size());
    const double rank = place / (Exclusive ? n + 1 : n - 1);
    return number(significant(rank, int(std::min(digits, 15.0))));
}

// FREQUENCY(numbers, bins): how many of the numbers fall in each bin, a
// column of one count per bin and a last for the numbers above them all:
// a bin counts the numbers up to it and above the next smaller bin (the
// first of equal bins counts them, the others none), the bins in the order
// given.
Operand fnFrequency(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    std::vector<double> values;
    std::vector<double> bins;
    CellValue error = collectSample(calc, Args{args[0]}, ctx, values);
    if (!error.isError())
        error = collectSample(calc, Args{args[1]}, ctx, bins);
    if (error.isError())
        return result(error);
    if (bins.empty() || double(bins.size()) >= double(ArrayEvaluator::MaxCells))
        return fail(Error::Value);
    std::vector<std::size_t> order(bins.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return bins[a] < bins[b]; });
    std::vector<double> sortedBins;
    for (const std::size_t i : order)
        sortedBins.push_back(bins[i]);
    CellArray counts;
    counts.rows = int(bins.size()) + 1;
    counts.blockRows = counts.rows;
    counts.blockCols = 1;
    counts.block.assign(std::size_t(counts.rows), CellValue::number(0));
    for (const double x : values) {
        const std::size_t k = std::size_t(
            std::lower_bound(sortedBins.begin(), sortedBins.end(), x) - sortedBins.begin());
        CellValue& count = counts.block[k < order.size() ? order[k] : bins.size()];
        count = CellValue::number(count.toNumber() + 1);
    }
    return Operand::of(std::move(counts));
}

// The values of the arguments as AVERAGEA, STDEVA, VARA, MAXA and the like
// take them: numbers, truth values as 1 and 0 and texts, in cells or given
// directly, as 0 (empty cells passed over); the error the rule settles
// instead, if any.
CellValue collectAll(Calculator& calc, const Args& args, const EvalContext& ctx,
                     std::vector<double>& values, ArgumentErrors rule, ErrorOrder order)
{
    return visitSettled(
        calc, args, ctx,
        [&](const CellValue& v, bool, CellValue& problem) {
            if (v.isError()) {
                problem = v;
                return false;
            }
            values.push_back(v.isText() ? 0.0 : v.toNumber());
            return true;
        },
        rule, order);
}

// AVERAGEA: texts count as 0 and truth values as 1 or 0; summed as they
// come, as AVERAGE sums them.
Operand fnAverageA(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty())
        return fail(Error::Value);
    Total sum;
    double count = 0;
    const CellValue error = visitSettled(
        calc, args, ctx,
        [&](const CellValue& v, bool, CellValue& problem) {
            if (v.isError()) {
                problem = v;
                return false;
            }
            sum.add(v.toNumber());
            ++count;
            return true;
        },
        ArgumentErrors::SumsFromLast);
    if (error.isError())
        return result(error);
    return count == 0 ? fail(Error::Div0) : number(sum.value() / count);
}

// STDEVA (Deviation true) and VARA, of a sample, and STDEVPA and VARPA, of
// the whole population, counting texts as 0 and truth values as 1 or 0.
template <bool Deviation, bool Sample>
Operand fnSpreadAll(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> values;
    if (const std::optional<Operand> failed =
            readSample(calc, args, ctx, values, ArgumentErrors::Last, collectAll))
        return *failed;
    return result(Deviation ? deviation(values, Sample) : variance(values, Sample));
}

// MAXA (Largest true) and MINA: texts count as 0 and truth values as 1 or
// 0; 0 when there is nothing.
template <bool Largest>
Operand fnExtremeAll(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> values;
    if (const std::optional<Operand> failed =
            readSample(calc, args, ctx, values, ArgumentErrors::SumsFromLast, collectAll))
        return *failed;
    if (values.empty())
        return number(0);
    return number(Largest ? *std::max_element(values.begin(), values.end())
                          : *std::min_element(values.begin(), values.end()));
}

// DEVSQ (What 0), the sum of the squares of the numbers' deviations from
// their mean, and AVEDEV (1), the mean of their absolute deviations. Of
// errors in several arguments DEVSQ gives the last argument's, AVEDEV the
// one SUM's kin give.
template <int What> Operand fnDeviations(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> values;
    if (const std::optional<Operand> failed =
            readSample(calc, args, ctx, values,
                       What == 0 ? ArgumentErrors::Last : ArgumentErrors::SumsFromLast))
        return *failed;
    if (values.empty())
        return What == 0 ? fail(Error::Div0) : fail(Error::Num);
    const double average = mean(values);
    Total sum;
    for (const double x : values)
        sum.add(What == 0 ? (x - average) * (x - average) : std::fabs(x - average));
    return number(What == 0 ? sum.value() : sum.value() / double(values.size()));
}

// GEOMEAN (Harmonic false), of numbers not below 0 (0 if any is 0), and
// HARMEAN, of numbers above 0; "#NUM!" for none. As the reference
// spreadsheet reads them: from the last argument back, each range down its
// columns up to an error it holds; a number out of the domain is an illegal
// argument, yet the reading goes on to the end of its range, where a 0 read
// first makes GEOMEAN 0; the first error read stops the reading after its
// argument. An error an argument computes is the answer at once.
template <bool Harmonic> Operand fnMean(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty())
        return fail(Error::Value);
    for (const FormulaNodePtr& arg : args) {
        if (arg->kind == FormulaNode::Kind::Reference)
            continue;
        const Operand op = calc.evaluate(*arg, ctx);
        if (!op.isReference() && !op.array && op.value.isError())
            return result(op.value);
    }
    Total sum;
    double n = 0;
    bool zero = false;
    CellValue error;
    const auto failWith = [&error](const CellValue& e) {
        if (!error.isError())
            error = e;
    };
    for (std::size_t k = args.size(); k-- > 0 && !error.isError() && !zero;) {
        visitArgumentValues(calc, Args{args[k]}, ctx, [&](const CellValue& v, bool fromReference) {
            if (v.isError() || (v.isText() && !fromReference)) {
                failWith(v.isError() ? v : CellValue::error(Error::ParameterList));
                return false;
            }
            if (!v.isNumber() && !v.isBoolean())
                return true;
            const double x = v.toNumber();
            if (x > 0) {
                sum.add(Harmonic ? 1 / x : std::log(x));
                ++n;
            } else if (!Harmonic && x == 0) {
                zero = true;
                return false;
            } else {
                failWith(CellValue::error(Error::IllegalArgument));
            }
            return true;
        });
    }
    if (zero)
        return number(0);
    if (error.isError())
        return result(error);
    if (n == 0)
        return fail(Error::Num);
    return number(Harmonic ? n / sum.value() : std::exp(sum.value() / n));
}

// TRIMMEAN(numbers, fraction): the mean of the numbers less the fraction
// of them (0 to below 1) taken off, half at the top and half at the bottom,
// in whole pairs.
Operand fnTrimMean(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    std::vector<double> own;
    CellValue error;
    double fraction = 0;
    const std::vector<double>* values = sortedNumbers(calc, args, 0, ctx, own, error);
    if (!values || !realArg(calc, args, 1, ctx, 0, fraction, error))
        return result(error);
    if (values->empty())
        return fail(Error::Value);
    if (!(fraction >= 0 && fraction < 1))
        return fail(Error::IllegalArgument);
    const std::size_t cut = std::size_t(std::floor(double(values->size()) * fraction / 2));
    Total sum;
    for (std::size_t i = cut; i < values->size() - cut; ++i)
        sum.add((*values)[i]);
    return number(sum.value() / double(values->size() - 2 * cut));
}

// STANDARDIZE(x, mean, deviation): how many deviations x lies from the
// mean; the deviation must be above 0.
Operand fnStandardize(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 3)
        return fail(Error::Value);
    double x = 0;
    double average = 0;
    double spread = 0;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, x, error) ||
        !realArg(calc, args, 1, ctx, 0, average, error) ||
        !realArg(calc, args, 2, ctx, 0, spread, error))
        return result(error);
    if (spread <= 0)
        return fail(spread == 0 ? Error::Div0 : Error::IllegalArgument);
    return number((x - average) / spread);
}

// MODE.MULT: the numbers that occur most often, in the order they first
// occur, as a column; "#VALUE!" when none occurs twice.
Operand fnModeMultiple(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> numbers;
    if (const std::optional<Operand> failed = readModes(calc, args, ctx, numbers))
        return *failed;
    CellArray modes;
    modes.blockCols = 1;
    for (const double x : numbers)
        modes.block.push_back(CellValue::number(x));
    modes.rows = modes.blockRows = int(modes.block.size());
    return Operand::of(std::move(modes));
}

bool holdsSubtotal(const FormulaNode& node)
{
    if (node.kind == FormulaNode::Kind::Function &&
        (node.text == QLatin1String("SUBTOTAL") || node.text == QLatin1String("AGGREGATE")))
        return true;
    return std::any_of(node.children.begin(), node.children.end(),
                       [](const FormulaNodePtr& child) { return holdsSubtotal(*child); });
}

// The error SUBTOTAL's code (1 to 11) gives of those its arguments hold, as
// the function the code names settles it: the last argument's for the
// spreads, as SUM's kin do for the others.
CellValue subtotalError(int code, const std::vector<ArgumentError>& errors)
{
    const bool spread = code == 7 || code == 8 || code == 10 || code == 11;
    return settledError(errors, spread ? ArgumentErrors::Last : ArgumentErrors::SumsFromLast);
}

// What argument i gave of the errors of the cells taken for it, from
// cells[from] on: the first of them, which stands for the first down each
// area's columns (see ErrorsDown).
ArgumentError argumentError(const Args& args, std::size_t i, const Operand& op,
                            const std::vector<CellValue>& cells, std::size_t from)
{
    ArgumentError read{CellValue(), isCellReference(*args[i]), op.isReference() || op.array};
    const auto error = std::find_if(cells.begin() + std::ptrdiff_t(from), cells.end(),
                                    [](const CellValue& v) { return v.isError(); });
    if (error != cells.end())
        read.error = *error;
    return read;
}

// The aggregate of SUBTOTAL's code (1 to 11) over the values of its cells,
// or error, the error its arguments' cells give.
CellValue aggregate(int code, const std::vector<CellValue>& cells, const CellValue& error)
{
    std::vector<double> numbers;
    double filled = 0;
    for (const CellValue& v : cells) {
        if (v.isNumber() || v.isBoolean())
            numbers.push_back(v.toNumber());
        if (!v.isEmpty())
            ++filled;
    }
    if (code == 2)
        return CellValue::number(double(numbers.size()));
    if (code == 3)
        return CellValue::number(filled);
    if (error.isError())
        return error;
    Total sum;
    double product = 1;
    for (const double x : numbers) {
        sum.add(x);
        product *= x;
    }
    switch (code) {
    case 1:
        return numbers.empty() ? CellValue::error(Error::Div0)
                               : CellValue::number(sum.value() / double(numbers.size()));
    case 4:
        return CellValue::number(
            numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end()));
    case 5:
        return CellValue::number(
            numbers.empty() ? 0 : *std::min_element(numbers.begin(), numbers.end()));
    case 6:
        return CellValue::number(numbers.empty() ? 0 : product);
    case 7:
    case 8:
        return deviation(numbers, code == 7);
    case 9:
        return CellValue::number(sum.value());
    default: // 10, 11
        return variance(numbers, code == 10);
    }
}

// While the values of an area are taken into cells row by row, the first
// error taken stands for the first error down the area's columns, which is
// the one the aggregate gives.
class ErrorsDown
{
public:
    explicit ErrorsDown(std::vector<CellValue>& cells) : m_cells(cells) {}
    ErrorsDown(const ErrorsDown&) = delete;
    ErrorsDown& operator=(const ErrorsDown&) = delete;
    // Before the value at row and col is taken.
    void meet(int row, int col, const CellValue& v)
    {
        if (!v.isError())
            return;
        if (!m_first.error.isError())
            m_slot = m_cells.size();
        m_first.meet(row, col, v);
    }
    ~ErrorsDown()
    {
        if (m_first.error.isError())
            m_cells[m_slot] = m_first.error;
    }

private:
    std::vector<CellValue>& m_cells;
    FirstErrorDown m_first;
    std::size_t m_slot = 0;
};

// Takes the values of an array row by row, its first error standing for
// the first down its columns.
template <class Take> void takeArray(const CellArray& values, Take take)
{
    bool firstError = true;
    for (int r = 0; r < values.rows; ++r) {
        for (int c = 0; c < values.cols; ++c) {
            const CellValue& v = values.at(r, c);
            if (v.isError() && firstError) {
                firstError = false;
                take(firstErrorDown(values));
            } else
                take(v);
        }
    }
}

// SUBTOTAL(code, reference, ...): the aggregate of the code (1 AVERAGE,
// 2 COUNT, 3 COUNTA, 4 MAX, 5 MIN, 6 PRODUCT, 7 STDEV, 8 STDEVP, 9 SUM,
// 10 VAR, 11 VARP) over the cells of the references, leaving out cells
// whose formulas hold a SUBTOTAL of their own, so that a total of
// subtotals does not count them twice, and rows a filter hides; codes 101
// to 111 leave out rows hidden by hand too.
Operand fnSubtotal(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2)
        return fail(Error::Value);
    double code = 0;
    CellValue error;
    if (!integerArg(calc, args, 0, ctx, 0, code, error))
        return result(error);
    const bool skipHidden = code > 100;
    const double what = skipHidden ? code - 100 : code;
    if (!within(what, 1, 11) || (code > 11 && !skipHidden))
        return fail(Error::IllegalArgument);
    std::vector<CellValue> cells;
    std::vector<ArgumentError> errors;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const Operand op = calc.evaluate(*args[i], ctx);
        if (op.array && !heldOneByOne(*op.array))
            return fail(Error::Num);
        const std::size_t from = cells.size();
        if (op.array)
            takeArray(*op.array, [&](const CellValue& v) { cells.push_back(v); });
        else if (!op.isReference())
            cells.push_back(op.value);
        for (const SheetArea& area : op.areas) {
            const Sheet& sheet = calc.book().sheet(area.sheet);
            ErrorsDown down(cells);
            calc.forEachValue(area, [&](int row, int col, const CellValue& v) {
                if (calc.isRowHidden(sheet, row, !skipHidden))
                    return;
                const Cell* cell = sheet.cell(row, col);
                if (cell && cell->hasFormula() && holdsSubtotal(*cell->formula()))
                    return;
                down.meet(row, col, v);
                cells.push_back(v);
            });
        }
        errors.push_back(argumentError(args, i, op, cells, from));
    }
    return result(aggregate(int(what), cells, subtotalError(int(what), errors)));
}

// The values AGGREGATE computes over: every cell of its references (of
// rows shown only, with hiddenRows false; without those whose formulas
// hold a SUBTOTAL or an AGGREGATE, with nested false), every value of its
// arrays and its other values; errors left out with errors false, else
// what each argument gave of them appended to argumentErrors. Nothing when
// an array has more places than are held one by one.
std::optional<std::vector<CellValue>> aggregatedValues(Calculator& calc, const Args& args,
                                                       std::size_t from, std::size_t to,
                                                       const EvalContext& ctx, bool hiddenRows,
                                                       bool errors, bool nested,
                                                       std::vector<ArgumentError>& argumentErrors)
{
    std::vector<CellValue> cells;
    const auto take = [&](const CellValue& v) {
        if (errors || !v.isError())
            cells.push_back(v);
    };
    for (std::size_t i = from; i < to; ++i) {
        const Operand op = calc.evaluate(*args[i], ctx);
        if (op.array && !heldOneByOne(*op.array))
            return std::nullopt;
        const std::size_t taken = cells.size();
        if (op.array)
            takeArray(*op.array, take);
        else if (!op.isReference())
            take(op.value);
        for (const SheetArea& area : op.areas) {
            const Sheet& sheet = calc.book().sheet(area.sheet);
            ErrorsDown down(cells);
            calc.forEachValue(area, [&](int row, int col, const CellValue& v) {
                if (!hiddenRows && calc.isRowHidden(sheet, row, false))
                    return;
                const Cell* cell = sheet.cell(row, col);
                if (!nested && cell && cell->hasFormula() && holdsSubtotal(*cell->formula()))
                    return;
                if (errors)
                    down.meet(row, col, v);
                take(v);
            });
        }
        argumentErrors.push_back(argumentError(args, i, op, cells, taken));
    }
    return cells;
}

// AGGREGATE(function, option, reference, ...) and AGGREGATE(function,
// option, array, k): function 1 to 11 as SUBTOTAL's codes, 12 MEDIAN,
// 13 MODE.SNGL, 14 LARGE, 15 SMALL, 16 PERCENTILE, 17 QUARTILE, 18
// PERCENTILE.EXC and 19 QUARTILE.EXC (of k); option 0 to 7 leaves out
// cells whose formulas hold a SUBTOTAL or an AGGREGATE (0 to 3), rows
// hidden by hand or by a filter (1, 3, 5, 7) and errors (2, 3, 6, 7).
Operand fnAggregate(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 3)
        return fail(Error::Value);
    double function = 0;
    double option = 0;
    CellValue error;
    if (!integerArg(calc, args, 0, ctx, 0, function, error) ||
        !integerArg(calc, args, 1, ctx, 0, option, error))
        return result(error);
    if (!within(function, 1, 19) || !within(option, 0, 7))
        return fail(Error::IllegalArgument);
    const bool ofK = function >= 14;
    if (ofK && args.size() != 4)
        return fail(Error::Value);
    const int flags = int(option);
    // Leaving nothing out, a total is SUM's, with the error SUM gives of
    // several.
    if (function == 9 && flags == 4)
        return findFormulaFunction(QStringLiteral("SUM"))(calc, Args(args.begin() + 2, args.end()),
                                                          ctx);
    std::vector<ArgumentError> errors;
    const std::optional<std::vector<CellValue>> taken =
        aggregatedValues(calc, args, 2, ofK ? 3 : args.size(), ctx, flags % 2 == 0,
                         flags != 2 && flags != 3 && flags < 6, flags >= 4, errors);
    if (!taken)
        return fail(Error::Num);
    const std::vector<CellValue>& cells = *taken;
    if (function <= 11)
        return result(aggregate(int(function), cells, subtotalError(int(function), errors)));
    // The others read the values as a range's cells, in an array held for
    // them.
    auto values = std::make_shared<CellArray>();
    values->rows = std::max(1, int(cells.size()));
    values->blockRows = int(cells.size());
    values->blockCols = 1;
    values->block = cells;
    auto held = std::make_shared<FormulaNode>();
    held->kind = FormulaNode::Kind::Array;
    held->values = std::move(values);
    Args inner{held};
    if (ofK)
        inner.push_back(args[3]);
    const FormulaFunction others[] = {
        findFormulaFunction(QStringLiteral("MEDIAN")),
        fnModeSingle,
        fnNth<true>,
        fnNth<false>,
        fnPercentile<false>,
        fnPercentile<true>,
        fnPercentileExclusive<false>,
        fnPercentileExclusive<true>,
    };
    return others[std::size_t(function) - 12](calc, inner, ctx);
}

} // namespace

void addStatisticsFunctions(Table& table)
{
    table.insert(QStringLiteral("LARGE"), fnNth<true>);
    table.insert(QStringLiteral("SMALL"), fnNth<false>);
    table.insert(QStringLiteral("RANK"), fnRank<false>);
    table.insert(QStringLiteral("RANK.EQ"), fnRank<false>);
    table.insert(QStringLiteral("RANK.AVG"), fnRank<true>);
    table.insert(QStringLiteral("STDEV"), fnSpread<true>);
    table.insert(QStringLiteral("VAR"), fnSpread<false>);
    table.insert(QStringLiteral("PERCENTILE"), fnPercentile<false>);
    table.insert(QStringLiteral("QUARTILE"), fnPercentile<true>);
    table.insert(QStringLiteral("MODE"), fnMode);
    table.insert(QStringLiteral("AVERAGEA"), fnAverageA);
    table.insert(QStringLiteral("SUBTOTAL"), fnSubtotal);
    table.insert(QStringLiteral("STDEV.S"), fnSpread<true>);
    table.insert(QStringLiteral("STDEVP"), fnSpread<true, false>);
    table.insert(QStringLiteral("VARP"), fnSpread<false, false>);
    table.insert(QStringLiteral("MODE.SNGL"), fnModeSingle);
    table.insert(QStringLiteral("PERCENTRANK"), fnPercentRank<false>);
    table.insert(QStringLiteral("PERCENTRANK.INC"), fnPercentRank<false>);
    table.insert(QStringLiteral("FREQUENCY"), fnFrequency);
    table.insert(QStringLiteral("AGGREGATE"), fnAggregate);
    table.insert(QStringLiteral("PERCENTILE.INC"), fnPercentile<false>);
    table.insert(QStringLiteral("QUARTILE.INC"), fnPercentile<true>);
    table.insert(QStringLiteral("PERCENTILE.EXC"), fnPercentileExclusive<false>);
    table.insert(QStringLiteral("QUARTILE.EXC"), fnPercentileExclusive<true>);
    table.insert(QStringLiteral("STDEV.P"), fnSpread<true, false>);
    table.insert(QStringLiteral("VAR.S"), fnSpread<false>);
    table.insert(QStringLiteral("VAR.P"), fnSpread<false, false>);
    table.insert(QStringLiteral("STDEVA"), fnSpreadAll<true, true>);
    table.insert(QStringLiteral("STDEVPA"), fnSpreadAll<true, false>);
    table.insert(QStringLiteral("VARA"), fnSpreadAll<false, true>);
    table.insert(QStringLiteral("VARPA"), fnSpreadAll<false, false>);
    table.insert(QStringLiteral("MAXA"), fnExtremeAll<true>);
    table.insert(QStringLiteral("MINA"), fnExtremeAll<false>);
    table.insert(QStringLiteral("DEVSQ"), fnDeviations<0>);
    table.insert(QStringLiteral("AVEDEV"), fnDeviations<1>);
    table.insert(QStringLiteral("GEOMEAN"), fnMean<false>);
    table.insert(QStringLiteral("HARMEAN"), fnMean<true>);
    table.insert(QStringLiteral("TRIMMEAN"), fnTrimMean);
    table.insert(QStringLiteral("STANDARDIZE"), fnStandardize);
    table.insert(QStringLiteral("MODE.MULT"), fnModeMultiple);
    table.insert(QStringLiteral("PERCENTRANK.EXC"), fnPercentRank<true>);
}

} // namespace wexo::sheet::functions
