#include "ArrayEvaluator.h"

#include "FormulaFunctions.h"

#include <QSet>
#include <algorithm>

namespace wexo::sheet {

namespace {

using Kind = FormulaNode::Kind;

// The functions whose arguments are single values, applied to each value
// of an array argument (but for those they take as ranges).
bool appliesToEach(const QString& name)
{
    static const QSet<QString> names{
        QStringLiteral("ABS"),       QStringLiteral("LEN"),       QStringLiteral("ROUND"),
        QStringLiteral("ROUNDUP"),   QStringLiteral("ROUNDDOWN"), QStringLiteral("INT"),
        QStringLiteral("TRUNC"),     QStringLiteral("MOD"),       QStringLiteral("SIGN"),
        QStringLiteral("SQRT"),      QStringLiteral("POWER"),     QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),     QStringLiteral("MID"),       QStringLiteral("UPPER"),
        QStringLiteral("LOWER"),     QStringLiteral("TRIM"),      QStringLiteral("VALUE"),
        QStringLiteral("EXACT"),     QStringLiteral("ISNUMBER"),  QStringLiteral("ISTEXT"),
        QStringLiteral("ISERROR"),   QStringLiteral("ISERR"),     QStringLiteral("ISNA"),
        QStringLiteral("ISLOGICAL"), QStringLiteral("ISNONTEXT"), QStringLiteral("NOT"),
        QStringLiteral("IF"),        QStringLiteral("IFERROR"),   QStringLiteral("YEAR"),
        QStringLiteral("MONTH"),     QStringLiteral("DAY"),       QStringLiteral("N"),
        QStringLiteral("FIND"),      QStringLiteral("SEARCH"),    QStringLiteral("SUBSTITUTE"),
        QStringLiteral("TEXT"),      QStringLiteral("EXP"),       QStringLiteral("LN"),
        QStringLiteral("LOG"),       QStringLiteral("LOG10"),     QStringLiteral("FACT"),
        QStringLiteral("ISEVEN"),    QStringLiteral("ISODD"),     QStringLiteral("ODD"),
        QStringLiteral("EVEN"),      QStringLiteral("CODE"),      QStringLiteral("CHAR"),
        QStringLiteral("HOUR"),      QStringLiteral("MINUTE"),    QStringLiteral("SECOND"),
        QStringLiteral("WEEKDAY"),   QStringLiteral("LARGE"),     QStringLiteral("SMALL"),
        QStringLiteral("RANK"),      QStringLiteral("SUBTOTAL"),  QStringLiteral("OFFSET"),
    };
    return names.contains(name);
}

// Whether the function takes its argument i (from 0) as a range, whole:
// the values LARGE, SMALL and RANK rank, those SUBTOTAL totals and the
// base of OFFSET.
bool takesRange(const QString& name, std::size_t i)
{
    if (name == QLatin1String("LARGE") || name == QLatin1String("SMALL") ||
        name == QLatin1String("OFFSET"))
        return i == 0;
    if (name == QLatin1String("RANK"))
        return i == 1;
    return name == QLatin1String("SUBTOTAL") && i > 0;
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

CellArray tooLarge()
{
    return CellArray::single(CellValue::error(CellValue::Error::Value));
}

} // namespace

ArrayEvaluator::ArrayEvaluator(Calculator& calc, const EvalContext& context)
    : m_calc(calc), m_context(context)
{}

CellArray ArrayEvaluator::evaluate(const FormulaNode& node)
{
    switch (node.kind) {
    case Kind::Paren:
        return evaluate(*node.children[0]);
    case Kind::Unary:
    case Kind::Percent:
        return unary(node, evaluate(*node.children[0]));
    case Kind::Binary:
        if (node.op != ' ')
            return binary(node.op, evaluate(*node.children[0]), evaluate(*node.children[1]),
                          m_calc.book().caseSensitive());
        break;
    case Kind::Function:
        if ((node.text == QLatin1String("ROW") || node.text == QLatin1String("COLUMN")) &&
            node.children.size() == 1)
            return rowsOrColumns(node);
        if (appliesToEach(node.text))
            return function(node);
        break;
    default:
        break;
    }
    return fromOperand(m_calc.evaluate(node, m_context));
}

// The cells of a reference's areas up to the last used row and column of
// their sheets.
double ArrayEvaluator::usedCells(const Operand& operand) const
{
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
    return combine({operand}, [&](const std::vector<const CellValue*>& v) {
        return Calculator::unary(node, *v[0]);
    });
}

CellArray ArrayEvaluator::binary(char op, const CellArray& left, const CellArray& right,
                                 bool caseSensitive)
{
    return combine({left, right}, [&](const std::vector<const CellValue*>& v) {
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

CellArray ArrayEvaluator::function(const FormulaNode& node)
{
    std::vector<Held> held;
    double keptCells = 0;
    const FormulaNodePtr call = withHeldArguments(node, held, keptCells);
    if (held.empty())
        return fromOperand(m_calc.evaluate(node, m_context));
    std::vector<CellArray> operands;
    double places = 1;
    for (Held& h : held) {
        places = std::max(places, double(h.values.rows) * h.values.cols);
        operands.push_back(std::move(h.values));
    }
    if (places * keptCells > MaxKeptReads)
        return tooLarge();
    return combine(operands, [&](const std::vector<const CellValue*>& values) {
        for (std::size_t i = 0; i < held.size(); ++i)
            holdValue(*held[i].node, *values[i]);
        return m_calc.scalar(m_calc.evaluate(*call, m_context), m_context);
    });
}

FormulaNodePtr ArrayEvaluator::withHeldArguments(const FormulaNode& node, std::vector<Held>& held,
                                                 double& keptCells)
{
    auto call = std::make_shared<FormulaNode>(node);
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const FormulaNode& arg = *node.children[i];
        if (takesRange(node.text, i)) {
            if (arg.kind == Kind::Function && appliesToEach(arg.text))
                call->children[i] = withHeldArguments(arg, held, keptCells);
            else
                keptCells += usedCells(m_calc.evaluate(arg, m_context));
            continue;
        }
        CellArray values = evaluate(arg);
        if (values.isSingle())
            continue;
        auto holder = std::make_shared<FormulaNode>();
        call->children[i] = holder;
        held.push_back({holder, std::move(values)});
    }
    return call;
}

template <class Apply>
CellArray ArrayEvaluator::combine(const std::vector<CellArray>& operands, Apply apply)
{
    CellArray out = operands.front();
    for (const CellArray& operand : operands) {
        out.rows = meeting(out.rows, operand.rows);
        out.cols = meeting(out.cols, operand.cols);
    }
    // The values held one by one: wherever an operand holds one, along the
    // whole of a row or column it spreads over.
    out.blockRows = 0;
    out.blockCols = 0;
    for (const CellArray& operand : operands) {
        if (operand.block.empty())
            continue;
        out.blockRows = std::max(out.blockRows, operand.rows == 1 ? out.rows : operand.blockRows);
        out.blockCols = std::max(out.blockCols, operand.cols == 1 ? out.cols : operand.blockCols);
    }
    out.blockRows = std::min(out.blockRows, out.rows);
    out.blockCols = std::min(out.blockCols, out.cols);
    if ((long long)out.blockRows * out.blockCols > MaxCells)
        return tooLarge();
    std::vector<const CellValue*> values(operands.size());
    out.block.clear();
    out.block.reserve(std::size_t(out.blockRows) * std::size_t(out.blockCols));
    for (int r = 0; r < out.blockRows; ++r) {
        for (int c = 0; c < out.blockCols; ++c) {
            for (std::size_t i = 0; i < operands.size(); ++i)
                values[i] = &operands[i].at(r, c);
            out.block.push_back(apply(values));
        }
    }
    for (std::size_t i = 0; i < operands.size(); ++i)
        values[i] = &operands[i].rest;
    out.rest = apply(values);
    return out;
}

} // namespace wexo::sheet
