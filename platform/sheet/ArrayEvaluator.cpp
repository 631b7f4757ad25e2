#include "ArrayEvaluator.h"

#include "FormulaFunctions.h"

#include <QSet>
#include <algorithm>

namespace wexo::sheet {

namespace {

// The functions whose arguments are single values, applied to each value
// of an array argument.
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
        QStringLiteral("TEXT"),
    };
    return names.contains(name);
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
    using Kind = FormulaNode::Kind;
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
    using Kind = FormulaNode::Kind;
    switch (node.kind) {
    case Kind::Paren:
        return evaluate(*node.children[0]);
    case Kind::Unary:
    case Kind::Percent:
        return combine({evaluate(*node.children[0])}, [&](const std::vector<const CellValue*>& v) {
            return Calculator::unary(node, *v[0]);
        });
    case Kind::Binary:
        if (node.op != ' ') {
            const bool caseSensitive = m_calc.book().caseSensitive();
            return combine({evaluate(*node.children[0]), evaluate(*node.children[1])},
                           [&](const std::vector<const CellValue*>& v) {
                               return Calculator::binary(node.op, *v[0], *v[1], caseSensitive);
                           });
        }
        break;
    case Kind::Function:
        if (appliesToEach(node.text))
            return function(node);
        break;
    default:
        break;
    }
    return fromOperand(m_calc.evaluate(node, m_context));
}

CellArray ArrayEvaluator::fromOperand(const Operand& operand)
{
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

CellArray ArrayEvaluator::function(const FormulaNode& node)
{
    std::vector<CellArray> operands;
    bool single = true;
    for (const FormulaNodePtr& arg : node.children) {
        operands.push_back(evaluate(*arg));
        single = single && operands.back().isSingle();
    }
    if (single)
        return fromOperand(m_calc.evaluate(node, m_context));
    // The function reads each value through nodes that hold it; an argument
    // left out stays left out.
    std::vector<std::shared_ptr<FormulaNode>> held;
    std::vector<FormulaNodePtr> args;
    for (const FormulaNodePtr& arg : node.children) {
        held.push_back(arg->kind == FormulaNode::Kind::Missing ? nullptr
                                                               : std::make_shared<FormulaNode>());
        args.push_back(held.back() ? FormulaNodePtr(held.back()) : arg);
    }
    const FormulaFunction apply = findFormulaFunction(node.text);
    return combine(operands, [&](const std::vector<const CellValue*>& values) {
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (held[i])
                holdValue(*held[i], *values[i]);
        }
        return m_calc.scalar(apply(m_calc, args, m_context), m_context);
    });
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
