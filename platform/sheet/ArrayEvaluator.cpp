#include "ArrayEvaluator.h"

#include "FormulaFunctions.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace wexo::sheet {

namespace {

using Kind = FormulaNode::Kind;

// How a function takes one of its parameters.
enum class Param {
    Single, // a single value: over an array the function applies at each place
    Whole,  // a range or array, whole
    Forced, // an array, whatever is entered: its expression is evaluated as one
};

// The parameters of a function as letters, one per parameter: "s" single,
// "w" whole, "f" forced; the last letter stands for every parameter after
// it, and a pattern ending in "*" repeats its last two letters (SUMIFS's
// ranges and criteria). A function not listed takes single values only.
const QByteArray* patternOf(const QString& function)
{
    static const QHash<QString, QByteArray> patterns{
        {QStringLiteral("SUM"), "w"},           {QStringLiteral("SUMSQ"), "w"},
        {QStringLiteral("AVERAGE"), "w"},       {QStringLiteral("AVERAGEA"), "w"},
        {QStringLiteral("COUNT"), "w"},         {QStringLiteral("COUNTA"), "w"},
        {QStringLiteral("COUNTBLANK"), "w"},    {QStringLiteral("MAX"), "w"},
        {QStringLiteral("MAXA"), "w"},          {QStringLiteral("MIN"), "w"},
        {QStringLiteral("MINA"), "w"},          {QStringLiteral("PRODUCT"), "w"},
        {QStringLiteral("MEDIAN"), "w"},        {QStringLiteral("MODE"), "w"},
        {QStringLiteral("STDEV"), "w"},         {QStringLiteral("STDEVA"), "w"},
        {QStringLiteral("STDEVP"), "w"},        {QStringLiteral("STDEVPA"), "w"},
        {QStringLiteral("VAR"), "w"},           {QStringLiteral("VARA"), "w"},
        {QStringLiteral("VARP"), "w"},          {QStringLiteral("VARPA"), "w"},
        {QStringLiteral("AVEDEV"), "w"},        {QStringLiteral("DEVSQ"), "w"},
        {QStringLiteral("GEOMEAN"), "w"},       {QStringLiteral("HARMEAN"), "w"},
        {QStringLiteral("AND"), "w"},           {QStringLiteral("OR"), "w"},
        {QStringLiteral("XOR"), "w"},           {QStringLiteral("CONCAT"), "w"},
        {QStringLiteral("ROWS"), "w"},          {QStringLiteral("COLUMNS"), "w"},
        {QStringLiteral("AREAS"), "w"},         {QStringLiteral("NPV"), "sw"},
        {QStringLiteral("IRR"), "ws"},          {QStringLiteral("LARGE"), "ws"},
        {QStringLiteral("SMALL"), "ws"},        {QStringLiteral("PERCENTILE"), "ws"},
        {QStringLiteral("QUARTILE"), "ws"},     {QStringLiteral("PERCENTRANK"), "ws"},
        {QStringLiteral("RANK"), "sws"},        {QStringLiteral("INDEX"), "ws"},
        {QStringLiteral("OFFSET"), "ws"},       {QStringLiteral("ROW"), "w"},
        {QStringLiteral("COLUMN"), "w"},        {QStringLiteral("ISREF"), "w"},
        {QStringLiteral("ISFORMULA"), "w"},     {QStringLiteral("FORMULA"), "w"},
        {QStringLiteral("CELL"), "sw"},         {QStringLiteral("SHEET"), "w"},
        {QStringLiteral("COUNTIF"), "ws"},      {QStringLiteral("SUMIF"), "wsw"},
        {QStringLiteral("AVERAGEIF"), "wsw"},   {QStringLiteral("COUNTIFS"), "ws*"},
        {QStringLiteral("SUMIFS"), "wws*"},     {QStringLiteral("AVERAGEIFS"), "wws*"},
        {QStringLiteral("MAXIFS"), "wws*"},     {QStringLiteral("MINIFS"), "wws*"},
        {QStringLiteral("SUBTOTAL"), "sw"},     {QStringLiteral("AGGREGATE"), "ssf"},
        {QStringLiteral("TEXTJOIN"), "wsf"},    {QStringLiteral("SUMPRODUCT"), "f"},
        {QStringLiteral("MATCH"), "sfs"},       {QStringLiteral("LOOKUP"), "sff"},
        {QStringLiteral("VLOOKUP"), "sfs"},     {QStringLiteral("HLOOKUP"), "sfs"},
        {QStringLiteral("XLOOKUP"), "sffs"},    {QStringLiteral("XMATCH"), "sfs"},
        {QStringLiteral("MMULT"), "f"},         {QStringLiteral("TRANSPOSE"), "f"},
        {QStringLiteral("FREQUENCY"), "f"},     {QStringLiteral("CORREL"), "w"},
        {QStringLiteral("COVAR"), "w"},         {QStringLiteral("PEARSON"), "w"},
        {QStringLiteral("SLOPE"), "w"},         {QStringLiteral("INTERCEPT"), "w"},
        {QStringLiteral("RSQ"), "w"},           {QStringLiteral("FORECAST"), "sw"},
        {QStringLiteral("NETWORKDAYS"), "ssw"}, {QStringLiteral("WORKDAY"), "ssw"},
        {QStringLiteral("TYPE"), "w"},          {QStringLiteral("STDEV.S"), "w"},
        {QStringLiteral("MODE.SNGL"), "w"},     {QStringLiteral("PERCENTRANK.INC"), "ws"},
        {QStringLiteral("XNPV"), "sw"},         {QStringLiteral("XIRR"), "wws"},
        {QStringLiteral("MIRR"), "wss"},        {QStringLiteral("RANK.EQ"), "sws"},
        {QStringLiteral("RANK.AVG"), "sws"},    {QStringLiteral("PERCENTILE.INC"), "ws"},
        {QStringLiteral("QUARTILE.INC"), "ws"}, {QStringLiteral("PERCENTILE.EXC"), "ws"},
        {QStringLiteral("QUARTILE.EXC"), "ws"}, {QStringLiteral("PERCENTRANK.EXC"), "ws"},
        {QStringLiteral("TRIMMEAN"), "ws"},     {QStringLiteral("STDEV.P"), "w"},
        {QStringLiteral("VAR.S"), "w"},         {QStringLiteral("VAR.P"), "w"},
        {QStringLiteral("MODE.MULT"), "w"},     {QStringLiteral("STEYX"), "w"},
        {QStringLiteral("COVARIANCE.P"), "w"},  {QStringLiteral("COVARIANCE.S"), "w"},
        {QStringLiteral("SUMX2MY2"), "f"},      {QStringLiteral("SUMX2PY2"), "f"},
        {QStringLiteral("SUMXMY2"), "f"},       {QStringLiteral("DSUM"), "wsw"},
        {QStringLiteral("GCD"), "w"},           {QStringLiteral("LCM"), "w"},
        {QStringLiteral("DAVERAGE"), "wsw"},    {QStringLiteral("DCOUNT"), "wsw"},
        {QStringLiteral("DMAX"), "wsw"},        {QStringLiteral("DMIN"), "wsw"},
    };
    // FORECAST.LINEAR is FORECAST under its newer name.
    const auto found = patterns.constFind(
        function == QLatin1String("FORECAST.LINEAR") ? QStringLiteral("FORECAST") : function);
    return found == patterns.constEnd() ? nullptr : &*found;
}

Param param(const QByteArray* pattern, std::size_t i)
{
    if (!pattern)
        return Param::Single;
    char letter = 0;
    if (pattern->endsWith('*')) {
        const std::size_t body = std::size_t(pattern->size()) - 1;
        letter =
            i < body ? (*pattern)[qsizetype(i)] : (*pattern)[qsizetype(body - 2 + (i - body) % 2)];
    } else
        letter = (*pattern)[qsizetype(std::min(i, std::size_t(pattern->size()) - 1))];
    return letter == 'f' ? Param::Forced : letter == 'w' ? Param::Whole : Param::Single;
}

Param param(const QString& function, std::size_t i)
{
    return param(patternOf(function), i);
}

// The functions that total or count a range at each place of an array
// beside it, as SUMPRODUCT(SUBTOTAL(3,OFFSET(A1,ROW(A1:A9)-1,0))) counts
// the shown rows one by one.
bool countsRangeAtEachPlace(const QString& function)
{
    static const QSet<QString> names{
        QStringLiteral("SUBTOTAL"),   QStringLiteral("COUNTIF"),    QStringLiteral("SUMIF"),
        QStringLiteral("AVERAGEIF"),  QStringLiteral("COUNTIFS"),   QStringLiteral("SUMIFS"),
        QStringLiteral("AVERAGEIFS"), QStringLiteral("COUNTBLANK"),
    };
    return names.contains(function);
}

// The functions that take the numbers of a range or array whole, sorted:
// applied at each place of an array beside it, they read and sort it once
// (see Calculator::keepNumbers), so that such a call reads the range once
// and then each place's own values.
bool readsSortedNumbers(const QString& function)
{
    static const QSet<QString> names{
        QStringLiteral("LARGE"),
        QStringLiteral("SMALL"),
        QStringLiteral("RANK"),
        QStringLiteral("PERCENTILE"),
        QStringLiteral("QUARTILE"),
        QStringLiteral("PERCENTRANK"),
        QStringLiteral("PERCENTRANK.INC"),
        QStringLiteral("RANK.EQ"),
        QStringLiteral("RANK.AVG"),
        QStringLiteral("PERCENTILE.INC"),
        QStringLiteral("PERCENTILE.EXC"),
        QStringLiteral("QUARTILE.INC"),
        QStringLiteral("QUARTILE.EXC"),
        QStringLiteral("PERCENTRANK.EXC"),
        QStringLiteral("TRIMMEAN"),
    };
    return names.contains(function);
}

// Keeps the numbers of the arguments of a call that stay the same at every
// place for as long as the call applies at each place.
class KeptArguments
{
public:
    KeptArguments(Calculator& calc, std::vector<const FormulaNode*> nodes)
        : m_calc(calc), m_nodes(std::move(nodes))
    {
        for (const FormulaNode* node : m_nodes)
            m_calc.keepNumbers(node);
    }
    ~KeptArguments()
    {
        for (const FormulaNode* node : m_nodes)
            m_calc.forgetNumbers(node);
    }
    KeptArguments(const KeptArguments&) = delete;
    KeptArguments& operator=(const KeptArguments&) = delete;

private:
    Calculator& m_calc;
    std::vector<const FormulaNode*> m_nodes;
};

// The functions that ask about a cell, not its value: over a range they
// apply at each place to that place's cell, so that ISBLANK(A1:A10) is
// true where a cell is empty (an empty place of a computed array is no
// empty cell).
bool asksAboutCells(const QString& function)
{
    return function == QLatin1String("ISBLANK");
}

// The functions the reference spreadsheet keeps in its add-in of analysis
// functions, which take single values only and never apply at each place
// of an array: QUOTIENT(A1:A5,2) is "#VALUE!" wherever it stands.
bool refusesArrays(const QString& function)
{
    static const QSet<QString> names{
        QStringLiteral("QUOTIENT"),    QStringLiteral("MROUND"),    QStringLiteral("EDATE"),
        QStringLiteral("EOMONTH"),     QStringLiteral("YEARFRAC"),  QStringLiteral("WEEKNUM"),
        QStringLiteral("NETWORKDAYS"), QStringLiteral("WORKDAY"),   QStringLiteral("DELTA"),
        QStringLiteral("GESTEP"),      QStringLiteral("SERIESSUM"), QStringLiteral("MULTINOMIAL"),
    };
    return names.contains(function);
}

// A node computed from others, as opposed to one that names its value (a
// reference, a name, a constant).
bool isComputed(const FormulaNode& node)
{
    switch (node.kind) {
    case Kind::Function:
    case Kind::Unary:
    case Kind::Percent:
    case Kind::Binary:
    case Kind::Paren:
        return true;
    default:
        return false;
    }
}

// Whether the node may give an array in an ordinary formula: an array
// constant, a name (which may hold one), or something computed from one.
bool mayGiveArray(const FormulaNode& node)
{
    if (node.kind == Kind::Array || node.kind == Kind::Name)
        return true;
    if (node.kind == Kind::Reference)
        return false;
    if (node.kind == Kind::Function &&
        (node.text == QLatin1String("TRANSPOSE") || node.text == QLatin1String("MMULT") ||
         node.text == QLatin1String("FREQUENCY")))
        return true;
    return std::any_of(node.children.begin(), node.children.end(),
                       [](const FormulaNodePtr& child) { return mayGiveArray(*child); });
}

// Rows (columns) where two arrays meet: one of a single row (column)
// spreads over the other's.
int meeting(int a, int b)
{
    return a == 1 ? b : b == 1 ? a : std::min(a, b);
}

// The node a function reads for one value of its array argument.
void holdValue(FormulaNode& node, const CellValue& value)
{
    node.children.clear();
    node.values.reset();
    switch (value.type()) {
    case CellValue::Type::Number:
        node.kind = Kind::Number;
        node.number = value.toNumber();
        break;
    case CellValue::Type::Boolean:
        node.kind = Kind::Boolean;
        node.number = value.toNumber();
        break;
    case CellValue::Type::Text:
        node.kind = Kind::Text;
        node.text = value.textValue();
        break;
    case CellValue::Type::Error:
        node.kind = Kind::Error;
        node.error = value.errorValue();
        break;
    case CellValue::Type::Empty:
        node.kind = Kind::Missing;
        break;
    }
}

// The node a function reads for the cell at a place of a range it asks
// about: the cell at row and col (from 0) of the range; for the places
// past the values held one by one (row -1), the first cell past the used
// rows (or columns) of the sheet, empty as all of them are.
void holdCell(FormulaNode& node, const SheetArea& range, const CellArray& values, int row, int col)
{
    int r = values.rows == 1 ? 0 : row;
    int c = values.cols == 1 ? 0 : col;
    if (row < 0) {
        r = values.blockRows < values.rows ? values.blockRows : 0;
        c = r == 0 && values.blockCols < values.cols ? values.blockCols : 0;
    }
    node.kind = Kind::Reference;
    node.children.clear();
    node.values.reset();
    node.ref = FormulaRef();
    node.ref.sheet = range.sheet;
    node.ref.r1 = node.ref.r2 = range.range.r1 + r;
    node.ref.c1 = node.ref.c2 = range.range.c1 + c;
    node.ref.absR1 = node.ref.absC1 = node.ref.absR2 = node.ref.absC2 = true;
}

FormulaNodePtr referenceNode(const SheetArea& area)
{
    auto node = std::make_shared<FormulaNode>();
    node->kind = Kind::Reference;
    FormulaRef& ref = node->ref;
    ref.sheet = area.sheet;
    ref.r1 = area.range.r1;
    ref.c1 = area.range.c1;
    ref.r2 = area.range.r2;
    ref.c2 = area.range.c2;
    ref.absR1 = ref.absC1 = ref.absR2 = ref.absC2 = true;
    ref.isArea = true;
    return node;
}

// The node that gives the operand as it stands: its value, its reference
// or its array.
void holdOperand(FormulaNode& node, const Operand& operand)
{
    if (operand.array) {
        node.kind = Kind::Array;
        node.children.clear();
        node.values = operand.array;
        node.columns = operand.array->cols;
        return;
    }
    if (!operand.isReference()) {
        holdValue(node, operand.value);
        return;
    }
    node.values.reset();
    node.children.clear();
    if (operand.areas.size() == 1) {
        node = *referenceNode(operand.areas.front());
        return;
    }
    node.kind = Kind::Union;
    node.op = ',';
    for (const SheetArea& area : operand.areas)
        node.children.push_back(referenceNode(area));
}

CellArray tooLarge()
{
    return CellArray::single(CellValue::error(CellValue::Error::Value));
}

Operand toOperand(CellArray&& values)
{
    if (values.isSingle())
        return Operand::of(values.rest);
    return Operand::of(std::move(values));
}

} // namespace

ArrayEvaluator::ArrayEvaluator(Calculator& calc, const EvalContext& context)
    : m_calc(calc), m_context(context)
{}

bool ArrayEvaluator::takesArrays(const FormulaNode& call)
{
    if (refusesArrays(call.text))
        return false;
    const QByteArray* pattern = patternOf(call.text);
    for (std::size_t i = 0; i < call.children.size(); ++i) {
        const FormulaNode& arg = *call.children[i];
        switch (param(pattern, i)) {
        case Param::Forced:
            if (isComputed(arg))
                return true;
            break;
        case Param::Single:
            if (arg.kind != Kind::Reference && mayGiveArray(arg))
                return true;
            break;
        case Param::Whole:
            break;
        }
    }
    return false;
}

CellArray ArrayEvaluator::evaluate(const FormulaNode& node)
{
    return fromOperand(operand(node));
}

Operand ArrayEvaluator::operand(const FormulaNode& node, bool keepReferences)
{
    switch (node.kind) {
    case Kind::Paren:
        return operand(*node.children[0], keepReferences);
    case Kind::Unary:
    case Kind::Percent:
        return toOperand(unary(node, evaluate(*node.children[0])));
    case Kind::Binary:
        // The ends of a range may each give a reference at each place of
        // an array (OFFSET(E1,ROW(1:3),0)): the range holds them all.
        if (node.op == ':')
            return Calculator::rangeBetween(operand(*node.children[0], true),
                                            operand(*node.children[1], true));
        if (node.op != ' ')
            return toOperand(binary(node.op, evaluate(*node.children[0]),
                                    evaluate(*node.children[1]), m_calc.book().caseSensitive()));
        break;
    case Kind::Function:
        if ((node.text == QLatin1String("ROW") || node.text == QLatin1String("COLUMN")) &&
            node.children.size() == 1)
            return toOperand(rowsOrColumns(node));
        if (findFormulaFunction(node.text) && !refusesArrays(node.text))
            return arrayCall(node, keepReferences);
        break;
    default:
        break;
    }
    return m_calc.evaluate(node, m_context);
}

Operand ArrayEvaluator::formulaCall(const FormulaNode& node)
{
    Call call{std::make_shared<FormulaNode>(node), {}, {}, 0};
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const FormulaNode& arg = *node.children[i];
        const Param kind = param(node.text, i);
        if (kind == Param::Forced && isComputed(arg)) {
            holdArgument(call, i, true);
        } else if (kind == Param::Single && arg.kind != Kind::Reference && mayGiveArray(arg)) {
            // Evaluated as in any formula: an array it gives is applied at
            // each place, a range is its one cell.
            const Operand value = m_calc.evaluate(arg, m_context);
            auto holder = std::make_shared<FormulaNode>();
            if (value.array && !value.array->isSingle())
                call.mapped.push_back({holder, *value.array});
            else
                holdOperand(*holder, value);
            call.node->children[i] = holder;
        }
    }
    if (call.mapped.empty()) {
        const FormulaFunction function = findFormulaFunction(node.text);
        return function(m_calc, call.node->children, m_context);
    }
    // What the function takes whole it reads at each place.
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        if (param(node.text, i) == Param::Whole) {
            const Operand whole = m_calc.evaluate(*node.children[i], m_context);
            call.keptCells += cellsRead(whole);
            auto holder = std::make_shared<FormulaNode>();
            holdOperand(*holder, whole);
            call.node->children[i] = holder;
        }
    }
    return applyAtEachPlace(call, false);
}

// The cells of a reference's areas up to the last used row and column of
// their sheets; the values of an array.
double ArrayEvaluator::cellsRead(const Operand& operand) const
{
    if (operand.array)
        return double(operand.array->rows) * operand.array->cols;
    double cells = 0;
    for (const SheetArea& area : operand.areas) {
        const CellRange& r = area.range;
        const int rows = std::clamp(m_calc.lastRow(area.sheet) - r.r1 + 1, 0, r.rows());
        const int cols = std::clamp(m_calc.lastCol(area.sheet) - r.c1 + 1, 0, r.cols());
        cells += double(rows) * cols;
    }
    return cells;
}

CellArray ArrayEvaluator::unary(const FormulaNode& node, const CellArray& operand)
{
    return combine({&operand}, [&](const std::vector<const CellValue*>& v, int, int) {
        return Calculator::unary(node, *v[0]);
    });
}

CellArray ArrayEvaluator::binary(char op, const CellArray& left, const CellArray& right,
                                 bool caseSensitive)
{
    return combine({&left, &right}, [&](const std::vector<const CellValue*>& v, int, int) {
        return Calculator::binary(op, *v[0], *v[1], caseSensitive);
    });
}

CellArray ArrayEvaluator::fromOperand(const Operand& operand)
{
    if (operand.array)
        return *operand.array;
    if (!operand.isReference())
        return CellArray::single(operand.value);
    // Areas of several sheets, or joined, make no array: the reference
    // spreadsheet calls them an error in the list of parameters.
    if (operand.areas.size() != 1)
        return CellArray::single(CellValue::error(CellValue::Error::ParameterList));
    const SheetArea& area = operand.areas.front();
    const CellRange& r = area.range;
    if (r.rows() == 1 && r.cols() == 1)
        return CellArray::single(m_calc.cellValue(area.sheet, r.r1, r.c1));
    CellArray array;
    array.rows = r.rows();
    array.cols = r.cols();
    array.blockRows = std::clamp(m_calc.lastRow(area.sheet) - r.r1 + 1, 0, array.rows);
    array.blockCols = std::clamp(m_calc.lastCol(area.sheet) - r.c1 + 1, 0, array.cols);
    if ((long long)array.blockRows * array.blockCols > MaxCells)
        return tooLarge();
    array.block.resize(std::size_t(array.blockRows) * std::size_t(array.blockCols));
    m_calc.forEachValue(area, [&](int row, int col, const CellValue& value) {
        array.block[std::size_t(row - r.r1) * std::size_t(array.blockCols) +
                    std::size_t(col - r.c1)] = value;
    });
    return array;
}

// ROW or COLUMN of a range: the number of each of its rows (columns).
CellArray ArrayEvaluator::rowsOrColumns(const FormulaNode& node)
{
    const Operand ref = m_calc.evaluate(*node.children[0], m_context);
    if (!ref.isReference() || ref.areas.size() != 1)
        return fromOperand(m_calc.evaluate(node, m_context));
    const CellRange& r = ref.areas.front().range;
    const bool rows = node.text == QLatin1String("ROW");
    CellArray numbers;
    numbers.rows = rows ? r.rows() : 1;
    numbers.cols = rows ? 1 : r.cols();
    if (numbers.isSingle())
        return fromOperand(m_calc.evaluate(node, m_context));
    if ((long long)numbers.rows * numbers.cols > MaxCells)
        return tooLarge();
    numbers.blockRows = numbers.rows;
    numbers.blockCols = numbers.cols;
    const int first = rows ? r.r1 : r.c1;
    for (int i = 0; i < numbers.rows * numbers.cols; ++i)
        numbers.block.push_back(CellValue::number(first + i));
    return numbers;
}

Operand ArrayEvaluator::arrayCall(const FormulaNode& node, bool keepReferences)
{
    Call call{std::make_shared<FormulaNode>(node), {}, {}, 0};
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const FormulaNode& arg = *node.children[i];
        const bool whole = param(node.text, i) != Param::Single;
        // OFFSET over an array where the function counts a range at each
        // place: its arguments are applied at the places of this call.
        if (whole && countsRangeAtEachPlace(node.text) && arg.kind == Kind::Function &&
            arg.text == QLatin1String("OFFSET")) {
            Call offset{std::make_shared<FormulaNode>(arg), {}, {}, 0};
            for (std::size_t j = 0; j < arg.children.size(); ++j)
                holdArgument(offset, j, j == 0);
            if (!offset.mapped.empty()) {
                for (Held& h : offset.mapped)
                    call.mapped.push_back(std::move(h));
                call.rangeAtEachPlace.emplace_back(i, offset.node);
                call.node->children[i] = std::make_shared<FormulaNode>();
                continue;
            }
            call.keptCells += offset.keptCells;
        }
        holdArgument(call, i, whole);
    }
    if (call.mapped.empty())
        return m_calc.evaluate(*call.node, m_context);
    return applyAtEachPlace(call, keepReferences);
}

void ArrayEvaluator::holdArgument(Call& call, std::size_t i, bool whole)
{
    const FormulaNode& arg = *call.node->children[i];
    const Operand value = operand(arg, whole);
    auto holder = std::make_shared<FormulaNode>();
    if (whole) {
        call.keptCells += cellsRead(value);
        holdOperand(*holder, value);
    } else {
        const bool many = value.array
                              ? !value.array->isSingle()
                              : value.areas.size() == 1 && (value.areas.front().range.rows() > 1 ||
                                                            value.areas.front().range.cols() > 1);
        if (many && !value.array && asksAboutCells(call.node->text))
            call.mapped.push_back({holder, fromOperand(value), value.areas.front()});
        else if (many)
            call.mapped.push_back({holder, fromOperand(value), {}});
        else
            holdOperand(*holder, value);
    }
    call.node->children[i] = holder;
}

Operand ArrayEvaluator::applyAtEachPlace(Call& call, bool keepReferences)
{
    std::vector<const CellArray*> operands;
    double rows = 1;
    double cols = 1;
    for (const Held& h : call.mapped) {
        operands.push_back(&h.values);
        rows = meeting(int(rows), h.values.rows);
        cols = meeting(int(cols), h.values.cols);
    }
    // What the call takes whole it reads at every place, or once when it
    // keeps its numbers.
    const bool readsOnce = readsSortedNumbers(call.node->text) && call.rangeAtEachPlace.empty();
    if ((readsOnce ? call.keptCells + rows * cols : rows * cols * call.keptCells) > MaxKeptReads)
        return toOperand(tooLarge());
    std::vector<const FormulaNode*> unchanging;
    if (readsOnce) {
        for (const FormulaNodePtr& child : call.node->children) {
            if (std::none_of(call.mapped.begin(), call.mapped.end(),
                             [&](const Held& h) { return h.node == child; }))
                unchanging.push_back(child.get());
        }
    }
    const KeptArguments kept(m_calc, std::move(unchanging));
    // The ranges OFFSET gives at each place are counted first, which costs
    // no cell read, so that a formula past the bound reads nothing.
    if (!call.rangeAtEachPlace.empty()) {
        double ranges = 0;
        combine(operands, [&](const std::vector<const CellValue*>& at, int row, int col) {
            if (ranges > MaxKeptReads)
                return CellValue();
            holdPlace(call, at, row, col);
            for (const auto& offset : call.rangeAtEachPlace)
                ranges += cellsRead(m_calc.evaluate(*offset.second, m_context));
            return CellValue();
        });
        if (ranges > MaxKeptReads)
            return toOperand(tooLarge());
    }
    const bool withoutElse =
        call.node->text == QLatin1String("IF") && call.node->children.size() == 2;
    double read = 0;
    bool tooMuch = false;
    bool allReferences = true;
    Operand references;
    const CellArray values =
        combine(operands, [&](const std::vector<const CellValue*>& at, int row, int col) {
            if (tooMuch)
                return CellValue();
            holdPlace(call, at, row, col);
            for (auto& [i, offset] : call.rangeAtEachPlace) {
                const Operand range = m_calc.evaluate(*offset, m_context);
                read += cellsRead(range);
                auto holder = std::make_shared<FormulaNode>();
                holdOperand(*holder, range);
                call.node->children[i] = holder;
            }
            if (read > MaxKeptReads) {
                tooMuch = true;
                return CellValue();
            }
            const Operand result = m_calc.evaluate(*call.node, m_context);
            // IF without a value for false leaves such a place empty, so that
            // MIN(IF(A1:A9>2,A1:A9)) passes it over.
            if (withoutElse && result.value.isBoolean() && !result.value.toNumber() &&
                !result.array && !result.isReference())
                return CellValue();
            if (keepReferences && result.isReference()) {
                read += cellsRead(result);
                references.areas.insert(references.areas.end(), result.areas.begin(),
                                        result.areas.end());
            } else
                allReferences = false;
            if (read > MaxKeptReads)
                tooMuch = true;
            return m_calc.scalar(result, m_context);
        });
    if (tooMuch)
        return toOperand(tooLarge());
    // Ranges given at each place of an array that a function takes whole
    // are read together, as one reference of all their areas.
    if (keepReferences && allReferences && !references.areas.empty())
        return references;
    return toOperand(CellArray(values));
}

void ArrayEvaluator::holdPlace(const Call& call, const std::vector<const CellValue*>& at, int row,
                               int col)
{
    for (std::size_t i = 0; i < call.mapped.size(); ++i) {
        const Held& held = call.mapped[i];
        if (held.cells.sheet)
            holdCell(*held.node, held.cells, held.values, row, col);
        else
            holdValue(*held.node, *at[i]);
    }
}

template <class Apply>
CellArray ArrayEvaluator::combine(const std::vector<const CellArray*>& operands, Apply apply)
{
    CellArray out;
    out.rows = operands.front()->rows;
    out.cols = operands.front()->cols;
    for (const CellArray* operand : operands) {
        out.rows = meeting(out.rows, operand->rows);
        out.cols = meeting(out.cols, operand->cols);
    }
    // The values held one by one: wherever an operand holds one, along the
    // whole of a row or column it spreads over.
    for (const CellArray* operand : operands) {
        if (operand->block.empty())
            continue;
        out.blockRows = std::max(out.blockRows, operand->rows == 1 ? out.rows : operand->blockRows);
        out.blockCols = std::max(out.blockCols, operand->cols == 1 ? out.cols : operand->blockCols);
    }
    out.blockRows = std::min(out.blockRows, out.rows);
    out.blockCols = std::min(out.blockCols, out.cols);
    if ((long long)out.blockRows * out.blockCols > MaxCells)
        return tooLarge();
    std::vector<const CellValue*> values(operands.size());
    out.block.reserve(std::size_t(out.blockRows) * std::size_t(out.blockCols));
    for (int r = 0; r < out.blockRows; ++r) {
        for (int c = 0; c < out.blockCols; ++c) {
            for (std::size_t i = 0; i < operands.size(); ++i)
                values[i] = &operands[i]->at(r, c);
            out.block.push_back(apply(values, r, c));
        }
    }
    // The places past the held values, when there are any.
    if (out.blockRows < out.rows || out.blockCols < out.cols || out.block.empty()) {
        for (std::size_t i = 0; i < operands.size(); ++i)
            values[i] = &operands[i]->rest;
        out.rest = apply(values, -1, -1);
    }
    return out;
}

} // namespace wexo::sheet
