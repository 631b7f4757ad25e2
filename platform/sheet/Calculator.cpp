#include "Calculator.h"

#include "ArrayEvaluator.h"
#include "DateText.h"
#include "FormulaFunctions.h"
#include "FormulaWriter.h"
#include "FunctionArgs.h"
#include "NumberFormat.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

namespace wexo::sheet {

namespace {

// Names that refer to names stop here rather than loop.
constexpr int MaxNameDepth = 64;

// Cells evaluated out of dependency order, one inside the other, before a
// long cycle is called a cycle rather than followed down the stack.
constexpr int MaxDirectDepth = 256;

// Formulas brought up to date one inside the other, as a reference function
// (OFFSET, INDIRECT, a range end) reaches a stale cell while a formula is
// evaluated, before the one reached is put off: the evaluation under way is
// dropped and done again once the outermost work list has brought that cell
// up to date, so a chain of any length costs no more stack than this.
constexpr int MaxBringDepth = 64;

// The generation of values computed while recalculation is manual: they may
// rest on stale values, so a recalculation computes them again.
constexpr std::uint64_t ManualGeneration = 1;

// The areas whose values the book keeps (see Book::m_settled): only those of
// many cells, which cost more to read again than to keep, and no more values
// in all than about ten megabytes hold.
constexpr std::size_t SettledAreaCells = 64;
constexpr std::size_t SettledValues = 1 << 18;

// How often a recalculation asks the book's interruption question.
constexpr std::chrono::milliseconds AskEvery(100);

// Relative tolerance of equality, as spreadsheets use it: 2^-48.
constexpr double Epsilon = 3.552713678800501e-15;

// A whole number and a fraction ("1 1/2", "-0 3/4"), as a number.
std::optional<double> mixedFraction(const QString& text)
{
    static const QRegularExpression fraction(QStringLiteral("^(-?)(\\d+) (\\d+)/(\\d+)$"));
    const QRegularExpressionMatch m = fraction.match(text);
    if (!m.hasMatch() || m.captured(4).toDouble() == 0)
        return std::nullopt;
    const double size =
        m.captured(2).toDouble() + m.captured(3).toDouble() / m.captured(4).toDouble();
    return m.captured(1).isEmpty() ? size : -size;
}

// A text as formulas read a number in it: as a number is shown, as a date
// or time, or as a whole number and a fraction.
std::optional<double> numberInText(const QString& text)
{
    if (const auto parsed = NumberFormat::parseShownText(text))
        return parsed->toDouble();
    const QString simplified = text.simplified();
    if (const auto day = DateText::dayNumber(simplified))
        return day;
    return mixedFraction(simplified);
}

} // namespace

Calculator::Calculator(const Book& book)
    : m_book(const_cast<Book&>(book)), m_manual(!book.autoRecalc())
{}

Cell* Calculator::findCell(int sheet, int row, int col) const
{
    if (sheet < 1 || sheet > m_book.sheetCount())
        return nullptr;
    // The book is the calculator's to update (see the constructor).
    return const_cast<Cell*>(m_book.m_sheets[std::size_t(sheet - 1)]->cell(row, col));
}

int Calculator::lastRow(int sheet) const
{
    return m_book.sheet(sheet).lastRow();
}

int Calculator::lastCol(int sheet) const
{
    return m_book.sheet(sheet).lastCol();
}

QString Calculator::shownText(int sheet, int row, int col)
{
    const Cell* cell = findCell(sheet, row, col);
    if (!cell)
        return QString();
    return m_book.formatValue(cellValue(sheet, row, col), cell->m_format.numberFormat);
}

bool Calculator::halted()
{
    if (m_book.m_interrupted || m_book.m_asking)
        return true;
    if (!m_book.m_interruption)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_book.m_lastAsked < AskEvery)
        return false;
    {
        const QScopedValueRollback<bool> asking(m_book.m_asking, true);
        m_book.m_interrupted = m_book.m_interruption();
    }
    m_book.m_lastAsked = std::chrono::steady_clock::now();
    return m_book.m_interrupted;
}

CellValue Calculator::cellValue(int sheet, int row, int col)
{
    Cell* cell = findCell(sheet, row, col);
    if (!cell)
        return CellValue();
    if (cell->m_formula && !isCurrent(*cell) && !halted()) {
        if (cell->m_evaluating)
            return CellValue::error(CellValue::Error::Circular);
        // The evaluation under way waits for a cell put off: it is done
        // again, whatever it reads now.
        if (m_putOff.cell)
            return CellValue::error(CellValue::Error::Circular);
        // A cell met while its precedents are still being gathered: the
        // precedents it needs on the branch taken may well be ready, since a
        // reference on a branch not taken makes no cycle.
        if (cell->m_visiting) {
            if (m_directDepth >= MaxDirectDepth)
                return CellValue::error(CellValue::Error::Circular);
            ++m_directDepth;
            evaluateCell(sheet, row, col, *cell);
            --m_directDepth;
        } else if (m_bringDepth >= MaxBringDepth) {
            m_putOff = Precedent{sheet, row, col, cell, {}};
            return CellValue::error(CellValue::Error::Circular);
        } else
            bringUpToDate(sheet, row, col, *cell);
    }
    noteRead(*cell);
    return cell->m_value;
}

void Calculator::evaluateCell(int sheet, int row, int col, Cell& cell)
{
    if (cell.arrayRange()) {
        evaluateArrayFormula(sheet, cell);
        return;
    }
    const FormulaNodePtr formula = cell.m_formula;
    // What this formula reads is noted apart from what the formula that
    // reads it (when one is being evaluated) has read so far.
    const QScopedValueRollback<bool> outer(m_restsOnVisibility, false);
    cell.m_evaluating = true;
    CellValue value = evaluateFormula(*formula, EvalContext{sheet, row, col, 0});
    cell.m_evaluating = false;
    if (m_putOff.cell)
        return; // stays stale, to be evaluated again
    cell.m_value = value;
    cell.m_generation = m_manual ? ManualGeneration : m_book.m_generation;
    cell.m_visibility = m_restsOnVisibility ? m_book.m_visibility : 0;
}

// An array formula is computed once, in the first cell of its range, and
// its values fill the cells that still belong to it: an array of one row
// (column) fills every row (column), places past the array are "#N/A".
void Calculator::evaluateArrayFormula(int sheet, Cell& cell)
{
    const CellRange range = cell.m_array;
    const FormulaNodePtr formula = cell.m_formula;
    std::vector<std::tuple<int, int, Cell*>> members;
    forEachStoredCell(sheet, range, [&](int r, int c, Cell& member) {
        if (member.m_array == range && member.m_formula == formula) {
            member.m_evaluating = true;
            members.emplace_back(r, c, &member);
        }
        return true;
    });
    const EvalContext context{sheet, range.r1, range.c1, 0};
    const CellArray values = ArrayEvaluator(*this, context).evaluate(*formula);
    const std::uint64_t generation = m_manual ? ManualGeneration : m_book.m_generation;
    for (const auto& [r, c, member] : members) {
        if (m_putOff.cell) {
            member->m_evaluating = false; // stays stale, to be evaluated again
            continue;
        }
        const int i = r - range.r1;
        const int j = c - range.c1;
        CellValue value =
            (values.rows > 1 && i >= values.rows) || (values.cols > 1 && j >= values.cols)
                ? CellValue::error(CellValue::Error::NA)
                : values.at(i, j);
        if (value.isEmpty())
            value = CellValue::number(0);
        else if (value.isText() && !functions::fitsText(value.textValue()))
            value = CellValue::error(CellValue::Error::Value);
        member->m_evaluating = false;
        member->m_value = value;
        member->m_generation = generation;
    }
}

void Calculator::recalcAll()
{
    m_manual = false;
    for (int s = 1; s <= m_book.sheetCount(); ++s) {
        for (auto& [key, cell] : m_book.m_sheets[std::size_t(s - 1)]->m_cells) {
            if (cell.m_formula && !isCurrent(cell)) {
                if (halted())
                    return;
                bringUpToDate(s, key.row, key.col, cell);
            }
        }
    }
}

void Calculator::bringUpToDate(int sheet, int row, int col, Cell& start)
{
    struct Item
    {
        Precedent at;
        AreaWalk* walk; // for an area
        bool expanded;
    };
    ++m_bringDepth;
    const auto forgetWalks = qScopeGuard([this] {
        if (--m_bringDepth == 0) {
            m_areaWalks.clear();
            m_putOff = Precedent{}; // an interruption left it
            m_putOffWay.clear();
        }
    });
    std::vector<Item> stack{{{sheet, row, col, &start, {}}, nullptr, false}};
    std::vector<Precedent> stale;
    while (!stack.empty()) {
        if (AreaWalk* walk = stack.back().walk) {
            const Precedent area = stack.back().at;
            int r = 0;
            int c = 0;
            Cell* next = walk->done ? nullptr : nextStale(area, *walk, r, c);
            if (next)
                stack.push_back({{area.sheet, r, c, next, {}}, nullptr, false});
            else {
                walk->done = true;
                stack.pop_back();
            }
            continue;
        }
        Item item = stack.back();
        Cell& cell = *item.at.cell;
        if (isCurrent(cell) || (!item.expanded && cell.m_visiting)) {
            if (item.expanded)
                cell.m_visiting = false;
            stack.pop_back();
            continue;
        }
        if (!item.expanded) {
            stack.back().expanded = true;
            cell.m_visiting = true;
            stale.clear();
            const CellRange* array = cell.arrayRange();
            collectStale(*cell.m_formula,
                         array ? EvalContext{item.at.sheet, array->r1, array->c1, 0}
                               : EvalContext{item.at.sheet, item.at.row, item.at.col, 0},
                         stale);
            for (const Precedent& precedent : stale) {
                if (precedent.cell) {
                    stack.push_back({precedent, nullptr, false});
                } else if (AreaWalk& walk = areaWalk(precedent); !walk.done) {
                    stack.push_back({precedent, &walk, false});
                }
            }
            continue;
        }
        const auto leave = [&stack] {
            // The cells left on the way stay stale, ready for another try.
            for (const Item& left : stack) {
                if (left.at.cell)
                    left.at.cell->m_visiting = false;
            }
        };
        if (halted()) {
            leave();
            return;
        }
        evaluateCell(item.at.sheet, item.at.row, item.at.col, cell);
        if (m_putOff.cell) {
            // A cell put off deeper down: the outermost list takes over the
            // cells on the way to it, so that it brings that cell up to date
            // first, then evaluates each of them that was being evaluated (its
            // other precedents were brought up to date before) and brings the
            // others up to date, and then evaluates this one again. A cell it
            // meets on the way back is in a circle.
            if (m_bringDepth > 1) {
                leave();
                m_putOffWay.push_back({item.at, true});
                if (item.at.cell != &start)
                    m_putOffWay.push_back({{sheet, row, col, &start, {}}, false});
                return;
            }
            for (auto way = m_putOffWay.rbegin(); way != m_putOffWay.rend(); ++way) {
                way->first.cell->m_visiting = way->second;
                stack.push_back({way->first, nullptr, way->second});
            }
            m_putOffWay.clear();
            stack.push_back({std::exchange(m_putOff, Precedent{}), nullptr, false});
            continue;
        }
        cell.m_visiting = false;
        stack.pop_back();
    }
}

Calculator::AreaWalk& Calculator::areaWalk(const Precedent& area)
{
    const CellRange& r = area.range;
    return m_areaWalks
        .try_emplace({area.sheet, r.r1, r.c1, r.r2, r.c2}, AreaWalk{r.r2, r.c2, false})
        .first->second;
}

Cell* Calculator::nextStale(const Precedent& area, AreaWalk& walk, int& row, int& col)
{
    if (area.sheet < 1 || area.sheet > m_book.sheetCount())
        return nullptr;
    auto& cells = m_book.m_sheets[std::size_t(area.sheet - 1)]->m_cells;
    const CellRange& range = area.range;
    // Back from the walk's place: the stored cells at or before it.
    auto it = cells.upper_bound(Sheet::Key{walk.row, walk.col});
    while (it != cells.begin()) {
        --it;
        const Sheet::Key key = it->first;
        if (key.row < range.r1)
            break;
        if (key.col > range.c2 || key.col < range.c1) {
            // The last cell of the area in this row (or the row above) mostly
            // lies a few cells back: stepping to it costs less than a search,
            // which a column of a filled table would make for every row.
            const Sheet::Key last{key.col > range.c2 ? key.row : key.row - 1, range.c2};
            for (int step = 0; step < 4 && it != cells.begin() && last < it->first; ++step)
                --it;
            if (!(last < it->first))
                ++it; // the loop steps back onto it
            else if (it == cells.begin())
                break;
            else
                it = cells.upper_bound(last);
            continue;
        }
        Cell& cell = it->second;
        if (cell.m_formula && !isCurrent(cell) && !cell.m_visiting) {
            walk.row = key.row;
            walk.col = key.col - 1;
            row = key.row;
            col = key.col;
            return &cell;
        }
    }
    return nullptr;
}

void Calculator::collectStale(const FormulaNode& node, const EvalContext& context,
                              std::vector<Precedent>& out)
{
    using Kind = FormulaNode::Kind;
    if (node.kind == Kind::Reference) {
        const Operand target = evaluateReference(node.ref, context);
        for (const SheetArea& area : target.areas) {
            if (settled(area))
                continue;
            const CellRange& r = area.range;
            if (r.r1 != r.r2 || r.c1 != r.c2) {
                out.push_back({area.sheet, r.r1, r.c1, nullptr, r});
                continue;
            }
            Cell* cell = findCell(area.sheet, r.r1, r.c1);
            if (cell && cell->m_formula && !isCurrent(*cell) && !cell->m_visiting)
                out.push_back({area.sheet, r.r1, r.c1, cell, r});
        }
        return;
    }
    if (node.kind == Kind::Name) {
        const DefinedName* name = visibleName(node.text, context.sheet);
        if (name && name->definition && context.depth < MaxNameDepth && !isActive(name)) {
            m_activeNames.push_back(name);
            collectStale(*name->definition, insideName(*name, context), out);
            m_activeNames.pop_back();
        }
        return;
    }
    for (const FormulaNodePtr& child : node.children)
        collectStale(*child, context, out);
}

bool Calculator::forEachStoredCell(int sheet, const CellRange& range,
                                   const std::function<bool(int, int, Cell&)>& visit)
{
    if (sheet < 1 || sheet > m_book.sheetCount())
        return true;
    auto& cells = m_book.m_sheets[std::size_t(sheet - 1)]->m_cells;
    auto it = cells.lower_bound(Sheet::Key{range.r1, range.c1});
    while (it != cells.end() && it->first.row <= range.r2) {
        const Sheet::Key key = it->first;
        if (key.col < range.c1) {
            it = cells.lower_bound(Sheet::Key{key.row, range.c1});
            continue;
        }
        if (key.col > range.c2) {
            if (key.row == range.r2)
                break;
            // The next row's cells mostly follow a few cells on: stepping to
            // them costs less than a search, which a column of a filled
            // table would make for every row.
            const Sheet::Key next{key.row + 1, range.c1};
            for (int step = 0; step < 4 && it != cells.end() && it->first < next; ++step)
                ++it;
            if (it != cells.end() && it->first < next)
                it = cells.lower_bound(next);
            continue;
        }
        if (!visit(key.row, key.col, it->second))
            return false;
        ++it;
    }
    return true;
}

void Calculator::forEachValue(const SheetArea& area,
                              const std::function<void(int, int, const CellValue&)>& visit)
{
    forEachValueWhile(area, [&](int row, int col, const CellValue& value) {
        visit(row, col, value);
        return true;
    });
}

bool Calculator::forEachValueWhile(const SheetArea& area,
                                   const std::function<bool(int, int, const CellValue&)>& visit)
{
    if (const Book::SettledArea* known = settled(area)) {
        m_restsOnVisibility = m_restsOnVisibility || known->visibility != 0;
        for (const auto& [r, c, value] : known->values) {
            if (!visit(r, c, value))
                return false;
        }
        return true;
    }
    // An area is kept when it is read again in the generation: one read
    // once (a running total's own area in each row) is not worth the copy,
    // and is walked as if no area were kept.
    const bool large =
        std::size_t(area.range.rows()) * std::size_t(area.range.cols()) >= SettledAreaCells;
    if (m_manual || !large || !readBefore(area)) {
        return forEachStoredCell(area.sheet, area.range, [&](int r, int c, Cell& cell) {
            if (cell.isBlank())
                return true;
            if (cell.m_formula && !isCurrent(cell))
                return visit(r, c, cellValue(area.sheet, r, c));
            noteRead(cell);
            return visit(r, c, cell.m_value);
        });
    }
    std::vector<std::tuple<int, int, CellValue>> values;
    bool keep = true;
    bool restsOnVisibility = false;
    const bool whole = forEachStoredCell(area.sheet, area.range, [&](int r, int c, Cell& cell) {
        if (cell.isBlank())
            return true;
        const CellValue& value =
            cell.m_formula && !isCurrent(cell) ? cellValue(area.sheet, r, c) : cell.m_value;
        noteRead(cell);
        restsOnVisibility = restsOnVisibility || cell.m_visibility != 0;
        // A cell met while it is being computed (a circle), or left stale by
        // an interruption, gives a value that is not yet its own.
        keep = keep && (!cell.m_formula || isCurrent(cell));
        if (keep)
            values.emplace_back(r, c, value);
        return visit(r, c, value);
    });
    if (whole && keep && values.size() >= SettledAreaCells && values.size() <= SettledValues)
        settle(area, std::move(values), restsOnVisibility);
    return whole;
}

int Calculator::formulaRunEnd(int sheet, int col, int row)
{
    std::map<int, int>& known = m_formulaRuns[{sheet, col}];
    if (auto stretch = known.upper_bound(row); stretch != known.begin()) {
        --stretch;
        if (stretch->second >= row)
            return stretch->second;
    }
    const auto inRun = [&](int r) {
        const Cell* cell = findCell(sheet, r, col);
        return cell && (cell->hasFormula() || cell->storedValue().isError());
    };
    const int last = lastRow(sheet);
    int end = row;
    while (end < last) {
        // A stretch found before, from here on, ends where its run ends.
        if (const auto stretch = known.find(end + 1); stretch != known.end()) {
            end = stretch->second;
            break;
        }
        if (!inRun(end + 1))
            break;
        ++end;
    }
    known[row] = end;
    return end;
}

const Book::SettledArea* Calculator::settled(const SheetArea& area) const
{
    for (const Book::SettledArea& known : m_book.m_settled) {
        if (isCurrent(known) && known.area.sheet == area.sheet && known.area.range == area.range)
            return &known;
    }
    return nullptr;
}

void Calculator::keepLookupKeys(const LookupKeys::Line& line, LookupKeys::Places places)
{
    const CellRange& r = line.area.range;
    if (m_putOff.cell || std::size_t(r.rows()) * std::size_t(r.cols()) < SettledAreaCells ||
        !m_lookupKeys.readBefore(line))
        return;
    const bool current = forEachStoredCell(line.area.sheet, r, [&](int, int, Cell& cell) {
        return !cell.m_formula || isCurrent(cell);
    });
    if (current)
        m_lookupKeys.keep(line, m_book.m_generation, m_book.m_visibility, std::move(places));
}

bool Calculator::isRowHidden(const Sheet& sheet, int row, bool byFilterOnly)
{
    m_restsOnVisibility = true;
    return sheet.isRowFiltered(row) || (!byFilterOnly && sheet.isRowHidden(row));
}

bool Calculator::readBefore(const SheetArea& area)
{
    auto& read = m_book.m_readAreas;
    if (m_book.m_readGeneration != m_book.m_generation) {
        read.fill(SheetArea{});
        m_book.m_readGeneration = m_book.m_generation;
    }
    if (std::find(read.begin(), read.end(), area) != read.end())
        return true;
    read[m_book.m_readNext++ % read.size()] = area;
    return false;
}

void Calculator::settle(const SheetArea& area,
                        std::vector<std::tuple<int, int, CellValue>>&& values,
                        bool restsOnVisibility)
{
    auto& kept = m_book.m_settled;
    std::erase_if(kept, [&](const Book::SettledArea& known) {
        if (isCurrent(known))
            return false;
        m_book.m_settledValues -= known.values.size();
        return true;
    });
    m_book.m_settledValues += values.size();
    while (m_book.m_settledValues > SettledValues) {
        m_book.m_settledValues -= kept.front().values.size();
        kept.erase(kept.begin());
    }
    kept.push_back({area, m_book.m_generation, restsOnVisibility ? m_book.m_visibility : 0,
                    std::move(values)});
}

CellValue Calculator::evaluateFormula(const FormulaNode& formula, const EvalContext& context)
{
    CellValue value = scalar(evaluate(formula, context), context);
    if (value.isEmpty())
        return CellValue::number(0);
    // The functions refuse longer texts before they build them; a text that
    // grew by other means (capitals longer than their small letters) is
    // refused here, so that no cell a formula fills holds more.
    if (value.isText() && !functions::fitsText(value.textValue()))
        return CellValue::error(CellValue::Error::Value);
    return value;
}

const DefinedName* Calculator::visibleName(const QString& name, int sheet) const
{
    const int i = m_book.visibleName(name, sheet);
    return i >= 0 ? &m_book.m_names[std::size_t(i)] : nullptr;
}

namespace {

// A relative position moved by offset, wrapping round the sheet's edge.
int moved(int position, bool absolute, int offset, int limit)
{
    if (absolute || offset == 0)
        return position;
    const int shifted = (position - 1 + offset) % limit;
    return (shifted < 0 ? shifted + limit : shifted) + 1;
}

} // namespace

Operand Calculator::evaluateReference(const FormulaRef& ref, const EvalContext& context)
{
    const int sheet = ref.sheet > 0 ? ref.sheet : context.sheet;
    const int lastSheet = std::max(ref.lastSheet, sheet);
    if (ref.invalid || lastSheet > m_book.sheetCount())
        return Operand::of(CellValue::error(CellValue::Error::Ref));
    CellRange range{ref.r1, ref.c1, ref.r2, ref.c2};
    if (context.baseRow > 0) {
        const int down = context.row - context.baseRow;
        const int across = context.col - context.baseCol;
        if (!ref.wholeCols) {
            range.r1 = moved(ref.r1, ref.absR1, down, MaxRow);
            range.r2 = moved(ref.r2, ref.absR2, down, MaxRow);
        }
        if (!ref.wholeRows) {
            range.c1 = moved(ref.c1, ref.absC1, across, MaxCol);
            range.c2 = moved(ref.c2, ref.absC2, across, MaxCol);
        }
        if (range.r1 > range.r2)
            std::swap(range.r1, range.r2);
        if (range.c1 > range.c2)
            std::swap(range.c1, range.c2);
    }
    Operand target;
    for (int s = sheet; s <= lastSheet; ++s)
        target.areas.push_back(SheetArea{s, range});
    return target;
}

EvalContext Calculator::insideName(const DefinedName& name, const EvalContext& context)
{
    EvalContext inner = context;
    ++inner.depth;
    inner.baseRow = name.baseRow;
    inner.baseCol = name.baseCol;
    return inner;
}

Operand Calculator::evaluateName(const QString& name, const EvalContext& context)
{
    const DefinedName* defined = visibleName(name, context.sheet);
    if (!defined || !defined->definition)
        return Operand::of(CellValue::error(CellValue::Error::Name));
    if (context.depth >= MaxNameDepth || isActive(defined))
        return Operand::of(CellValue::error(CellValue::Error::Circular));
    m_activeNames.push_back(defined);
    Operand result = evaluate(*defined->definition, insideName(*defined, context));
    m_activeNames.pop_back();
    return result;
}

bool Calculator::isActive(const DefinedName* name) const
{
    return std::find(m_activeNames.begin(), m_activeNames.end(), name) != m_activeNames.end();
}

Operand Calculator::evaluate(const FormulaNode& node, const EvalContext& context)
{
    using Kind = FormulaNode::Kind;
    switch (node.kind) {
    case Kind::Number:
        return Operand::of(CellValue::number(node.number));
    case Kind::Text:
        return Operand::of(CellValue::text(node.text));
    case Kind::Boolean:
        return Operand::of(CellValue::boolean(node.number != 0));
    case Kind::Error:
        return Operand::of(CellValue::error(node.error));
    case Kind::Missing:
        return Operand::of(CellValue());
    case Kind::Reference:
        return evaluateReference(node.ref, context);
    case Kind::Name:
        return evaluateName(node.text, context);
    case Kind::Paren:
        return evaluate(*node.children[0], context);
    case Kind::Union: {
        Operand result;
        for (const FormulaNodePtr& child : node.children) {
            Operand part = evaluate(*child, context);
            if (!part.isReference())
                return Operand::of(
                    part.value.isError() ? part.value : CellValue::error(CellValue::Error::Value));
            result.areas.insert(result.areas.end(), part.areas.begin(), part.areas.end());
        }
        return result;
    }
    case Kind::Function: {
        const FormulaFunction function = findFormulaFunction(node.text);
        if (!function)
            return Operand::of(CellValue::error(CellValue::Error::Name));
        if (ArrayEvaluator::takesArrays(node))
            return ArrayEvaluator(*this, context).formulaCall(node);
        return function(*this, node.children, context);
    }
    case Kind::Unary:
    case Kind::Percent:
        return evaluateUnary(node, context);
    case Kind::Binary:
        if (node.op == ' ')
            return evaluateIntersection(node, context);
        if (node.op == ':')
            return evaluateRange(node, context);
        return evaluateBinary(node, context);
    case Kind::Array: {
        if (node.values)
            return Operand{node.values->at(0, 0), {}, node.values};
        CellArray values;
        values.cols = node.columns;
        values.rows = int(node.children.size()) / node.columns;
        values.blockRows = values.rows;
        values.blockCols = values.cols;
        for (const FormulaNodePtr& child : node.children)
            values.block.push_back(evaluate(*child, context).value);
        return Operand::of(std::move(values));
    }
    }
    return Operand::of(CellValue::error(CellValue::Error::Value));
}

Operand Calculator::evaluateIntersection(const FormulaNode& node, const EvalContext& context)
{
    const Operand left = evaluate(*node.children[0], context);
    const Operand right = evaluate(*node.children[1], context);
    for (const Operand* side : {&left, &right}) {
        if (!side->isReference())
            return Operand::of(side->value.isError() ? side->value
                                                     : CellValue::error(CellValue::Error::Value));
    }
    Operand common;
    for (const SheetArea& a : left.areas) {
        for (const SheetArea& b : right.areas) {
            const CellRange r{std::max(a.range.r1, b.range.r1), std::max(a.range.c1, b.range.c1),
                              std::min(a.range.r2, b.range.r2), std::min(a.range.c2, b.range.c2)};
            if (a.sheet == b.sheet && r.r1 <= r.r2 && r.c1 <= r.c2)
                common.areas.push_back({a.sheet, r});
        }
    }
    // Two references that share no cell leave nothing to refer to.
    if (common.areas.empty())
        return Operand::of(CellValue::error(CellValue::Error::Ref));
    return common;
}

Operand Calculator::evaluateRange(const FormulaNode& node, const EvalContext& context)
{
    return rangeBetween(evaluate(*node.children[0], context), evaluate(*node.children[1], context));
}

Operand Calculator::rangeBetween(const Operand& left, const Operand& right)
{
    // An end that is no reference ("1:E3", "E1:\"E3\"") is an illegal
    // argument, an error at an end that error.
    for (const Operand* side : {&left, &right}) {
        if (!side->isReference())
            return Operand::of(side->value.isError()
                                   ? side->value
                                   : CellValue::error(CellValue::Error::IllegalArgument));
    }
    // The range begins on the first end's sheet and spans the sheets up to
    // the last one an end lies on past it: an end on an earlier sheet (an
    // INDEX of the formula's own sheet after a reference to another) takes
    // no sheet before the first end's.
    SheetArea first = left.areas.front();
    for (const SheetArea& area : left.areas)
        first.sheet = std::min(first.sheet, area.sheet);
    int lastSheet = first.sheet;
    for (const Operand* side : {&left, &right}) {
        for (const SheetArea& area : side->areas) {
            lastSheet = std::max(lastSheet, area.sheet);
            first.range = CellRange{
                std::min(first.range.r1, area.range.r1), std::min(first.range.c1, area.range.c1),
                std::max(first.range.r2, area.range.r2), std::max(first.range.c2, area.range.c2)};
        }
    }
    Operand whole;
    for (int s = first.sheet; s <= lastSheet; ++s)
        whole.areas.push_back(SheetArea{s, first.range});
    return whole;
}

Operand Calculator::evaluateUnary(const FormulaNode& node, const EvalContext& context)
{
    const Operand operand = evaluate(*node.children[0], context);
    if (operand.array)
        return Operand::of(ArrayEvaluator::unary(node, *operand.array));
    return Operand::of(unary(node, scalar(operand, context)));
}

Operand Calculator::evaluateBinary(const FormulaNode& node, const EvalContext& context)
{
    const Operand left = evaluate(*node.children[0], context);
    const Operand right = evaluate(*node.children[1], context);
    // An operator that meets an array constant applies at each of its
    // places, a reference beside it giving its one value.
    if (left.array || right.array) {
        const auto values = [&](const Operand& op) {
            return op.array ? *op.array : CellArray::single(scalar(op, context));
        };
        return Operand::of(
            ArrayEvaluator::binary(node.op, values(left), values(right), m_book.caseSensitive()));
    }
    const CellValue a = scalar(left, context);
    const CellValue b = scalar(right, context);
    // An error an operand computes comes before one read from a cell, the
    // left one's first; of two read from cells, the right one's, as the
    // reference spreadsheet meets them.
    if (a.isError() && !left.isReference())
        return Operand::of(a);
    if (b.isError() && !right.isReference())
        return Operand::of(b);
    // Comparisons of texts follow the book's case setting; the functions
    // that compare or match ignore case whatever it says.
    return Operand::of(binary(node.op, a, b, m_book.caseSensitive()));
}

CellValue Calculator::unary(const FormulaNode& node, const CellValue& operand)
{
    const CellValue n = toNumber(operand);
    if (n.isError())
        return n;
    if (node.kind == FormulaNode::Kind::Percent)
        return CellValue::number(n.toNumber() / 100);
    return CellValue::number(node.op == '-' ? -n.toNumber() : n.toNumber());
}

CellValue Calculator::binary(char op, const CellValue& left, const CellValue& right,
                             bool caseSensitive)
{
    // The right operand's error before the left's, as the reference
    // spreadsheet reads its operands.
    if (right.isError())
        return right;
    if (left.isError())
        return left;
    switch (op) {
    case '&': {
        const CellValue a = textOf(left);
        const CellValue b = textOf(right);
        if (!functions::fitsText(double(functions::characterCount(a.textValue())) +
                                 double(functions::characterCount(b.textValue()))))
            return CellValue::error(CellValue::Error::Value);
        return CellValue::text(a.textValue() + b.textValue());
    }
    case '=':
        return CellValue::boolean(compare(left, right, caseSensitive) == 0);
    case 'n':
        return CellValue::boolean(compare(left, right, caseSensitive) != 0);
    case '<':
        return CellValue::boolean(compare(left, right, caseSensitive) < 0);
    case '>':
        return CellValue::boolean(compare(left, right, caseSensitive) > 0);
    case 'l':
        return CellValue::boolean(compare(left, right, caseSensitive) <= 0);
    case 'g':
        return CellValue::boolean(compare(left, right, caseSensitive) >= 0);
    default:
        break;
    }
    const CellValue a = toNumber(left);
    if (a.isError())
        return a;
    const CellValue b = toNumber(right);
    if (b.isError())
        return b;
    const double x = a.toNumber();
    const double y = b.toNumber();
    double result = 0;
    switch (op) {
    case '+':
        result = approxAdd(x, y);
        break;
    case '-':
        result = approxAdd(x, -y);
        break;
    case '*':
        result = x * y;
        break;
    case '/':
        if (y == 0)
            return CellValue::error(CellValue::Error::Div0);
        result = x / y;
        break;
    case '^':
        return power(x, y);
    default:
        return CellValue::error(CellValue::Error::Value);
    }
    return CellValue::number(result);
}

CellValue Calculator::scalar(const Operand& operand, const EvalContext& context)
{
    if (!operand.isReference())
        return operand.value;
    if (operand.areas.size() > 1)
        return CellValue::error(CellValue::Error::Value);
    const SheetArea& area = operand.areas.front();
    const CellRange& r = area.range;
    if (r.r1 == r.r2 && r.c1 == r.c2)
        return cellValue(area.sheet, r.r1, r.c1);
    if (r.c1 == r.c2 && context.row >= r.r1 && context.row <= r.r2)
        return cellValue(area.sheet, context.row, r.c1);
    if (r.r1 == r.r2 && context.col >= r.c1 && context.col <= r.c2)
        return cellValue(area.sheet, r.r1, context.col);
    return CellValue::error(CellValue::Error::Value);
}

CellValue Calculator::toNumber(const CellValue& value)
{
    switch (value.type()) {
    case CellValue::Type::Number:
    case CellValue::Type::Error:
        return value;
    case CellValue::Type::Boolean:
    case CellValue::Type::Empty:
        return CellValue::number(value.toNumber());
    case CellValue::Type::Text: {
        const auto parsed = numberInText(value.textValue());
        if (!parsed)
            return CellValue::error(CellValue::Error::Value);
        return CellValue::number(*parsed);
    }
    }
    return CellValue::error(CellValue::Error::Value);
}

QString Calculator::toText(const CellValue& value)
{
    switch (value.type()) {
    case CellValue::Type::Number:
        return NumberFormat::numberAsText(value.toNumber());
    case CellValue::Type::Text:
        return value.textValue();
    case CellValue::Type::Boolean:
        return value.booleanValue() ? QStringLiteral("1") : QStringLiteral("0");
    case CellValue::Type::Error:
        return CellValue::errorText(value.errorValue());
    case CellValue::Type::Empty:
        break;
    }
    return QString();
}

CellValue Calculator::toBoolean(const CellValue& value)
{
    switch (value.type()) {
    case CellValue::Type::Number:
    case CellValue::Type::Boolean:
    case CellValue::Type::Empty:
        return CellValue::boolean(value.toNumber() != 0);
    case CellValue::Type::Error:
        return value;
    case CellValue::Type::Text:
        if (value.textValue().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return CellValue::boolean(true);
        if (value.textValue().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return CellValue::boolean(false);
        break;
    }
    return CellValue::error(CellValue::Error::Value);
}

int Calculator::compare(const CellValue& a, const CellValue& b, bool caseSensitive)
{
    // Truth values compare as the numbers 1 and 0.
    const auto rank = [](const CellValue& v) { return v.isText() ? 1 : 0; };
    const auto emptyLike = [](const CellValue& other) {
        if (other.isText())
            return CellValue::text(QString());
        if (other.isBoolean())
            return CellValue::boolean(false);
        return CellValue::number(0);
    };
    const CellValue x = a.isEmpty() ? emptyLike(b) : a;
    const CellValue y = b.isEmpty() ? emptyLike(a) : b;
    if (rank(x) != rank(y))
        return rank(x) < rank(y) ? -1 : 1;
    if (x.isText()) {
        const int order = x.textValue().compare(y.textValue(), Qt::CaseInsensitive);
        if (order != 0 || !caseSensitive)
            return order;
        return -x.textValue().compare(y.textValue(), Qt::CaseSensitive);
    }
    const double p = x.toNumber();
    const double q = y.toNumber();
    if (approxEqual(p, q))
        return 0;
    return p < q ? -1 : 1;
}

CellValue Calculator::power(double x, double y)
{
    double result = std::pow(x, y);
    // An odd root of a negative number is the negative root of its size.
    if (x < 0 && y != std::floor(y)) {
        const double root = 1 / y;
        if (approxEqual(root, std::round(root)) && std::fmod(std::round(root), 2) != 0)
            result = -std::pow(-x, y);
    }
    return CellValue::number(result);
}

void Calculator::forgetNumbers(const FormulaNode* node)
{
    const auto kept = std::find_if(m_keptNumbers.rbegin(), m_keptNumbers.rend(),
                                   [node](const auto& entry) { return entry.first == node; });
    if (kept != m_keptNumbers.rend())
        m_keptNumbers.erase(std::next(kept).base());
}

Calculator::SortedNumbers* Calculator::keptNumbers(const FormulaNode& node)
{
    for (auto kept = m_keptNumbers.rbegin(); kept != m_keptNumbers.rend(); ++kept) {
        if (kept->first == &node)
            return kept->second.get();
    }
    return nullptr;
}

bool Calculator::approxEqual(double a, double b)
{
    if (a == b)
        return true;
    const double diff = std::fabs(a - b);
    return diff < std::fabs(a) * Epsilon && diff < std::fabs(b) * Epsilon;
}

double Calculator::approxAdd(double a, double b)
{
    if (((a < 0 && b > 0) || (a > 0 && b < 0)) && approxEqual(a, -b))
        return 0;
    return a + b;
}

} // namespace wexo::sheet
