/*
 * Keeps one sheet's cells in a map ordered by row, then column. A cached iterator to the last cell
 * found lets in-order reads, and the writes that follow them, skip the search; the last used
 * column is counted lazily. Places no cell holds take their format from m_looks, and a written
 * cell starts with that look; range formatting switches from one cell per place to looks above
 * LargestCellFormatRange places. Content changes report to the book through contentChanged, while
 * row, column, merge and print changes report through layoutChanged. Inserting lines passes every
 * formula of every sheet and the book's names through the shift before moving cells, looks, runs,
 * sizes and areas; copying snapshots the source before tiling it over the destination.
 */
#include "Sheet.h"

#include "A1Reference.h"
#include "ArrayEvaluator.h"
#include "Book.h"
#include "Calculator.h"
#include "CoveredRuns.h"
#include "FormulaTransform.h"
#include "FormulaWriter.h"
#include "NumberFormat.h"
#include "SheetError.h"

#include <algorithm>
#include <charconv>

namespace wexo::sheet {

namespace {

// A plain decimal ("1234.5", "-0.25", "7."): ASCII digits with at most one
// point and a leading minus at most, short enough to read at once. It reads
// as the decimal it spells, which is what the shown-text reading below gives
// for it, without matching the whole pattern: the template engine writes
// thousands of such values.
std::optional<double> plainDecimal(QStringView text)
{
    // The buffer below holds at most this many characters; longer text skips the fast path and
    // goes to the full shown-text reading.
    constexpr qsizetype MaxLength = 20;
    if (text.size() > MaxLength)
        return std::nullopt;
    char latin[MaxLength];
    bool digit = false;
    bool point = false;
    // Each character is checked and narrowed into latin: digits, one point, and a minus only at
    // index 0. A second point, a later minus or any other character ends the fast path, so "1.2.3"
    // returns at its second point.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else if (c != u'-' || i > 0)
            return std::nullopt;
        latin[i] = char(c);
    }
    // A lone "-" or "." holds no digit and is refused, as is any text from_chars stops short of
    // reading to its end.
    double value = 0;
    const char* end = latin + text.size();
    const auto [stop, error] = std::from_chars(latin, end, value);
    if (!digit || error != std::errc() || stop != end)
        return std::nullopt;
    return value == 0 ? 0.0 : value; // "-0" reads as 0
}

// Typed text that reads as a number. Leading zeros ("0100") keep the text as
// text: such entries are codes, and turning them into numbers would change
// what the cell shows and saves.
std::optional<double> typedNumber(const QString& text)
{
    // firstDigit skips a non-digit prefix such as "$" or "-", so the leading-zero test sees the
    // figures themselves.
    const QString trimmed = text.trimmed();
    qsizetype firstDigit = 0;
    while (firstDigit < trimmed.size() && !trimmed[firstDigit].isDigit())
        ++firstDigit;
    // A zero followed by another digit marks a code, so "0100" and "$0100" stay text. "0.5" and
    // "0" pass, because the next character is a point or nothing.
    if (firstDigit + 1 < trimmed.size() && trimmed[firstDigit] == QLatin1Char('0') &&
        trimmed[firstDigit + 1].isDigit())
        return std::nullopt;
    // The fast path comes first; only text it rejects, such as "1,234" or "50%", is handed to
    // NumberFormat::parseShownText.
    if (const auto plain = plainDecimal(trimmed))
        return plain;
    const auto parsed = NumberFormat::parseShownText(trimmed);
    if (!parsed)
        return std::nullopt;
    return parsed->toDouble();
}

void checkHeaderLength(const QString& text)
{
    // Applied to headers and footers alike; the length is counted in UTF-16 units, as
    // QString::size counts them.
    if (text.size() > PrintSettings::MaxHeaderLength)
        throw SheetError(SheetError::BadArgument,
                         QStringLiteral("Header or footer longer than %1 characters")
                             .arg(PrintSettings::MaxHeaderLength));
}

// Copies a map keyed by line number, moving every key at or past at up by count and dropping keys
// pushed past limit. Example: at 5, count 2, limit 10: key 4 stays, 6 becomes 8, and 9 would
// become 11, so it is dropped.
template <class Map> Map shifted(const Map& map, int at, int count, int limit)
{
    Map out;
    for (const auto& entry : map) {
        const int key = entry.first >= at ? entry.first + count : entry.first;
        if (key <= limit)
            out.emplace(key, entry.second);
    }
    return out;
}

// Runs (first to last) of lines with count lines inserted at at; a run the
// lines go into widens.
std::map<int, int> shiftedRuns(const std::map<int, int>& runs, int at, int count, int limit)
{
    // Example with at 5, count 2, limit 9: run 3–7 straddles the insert and widens to 3–9, while
    // run 6–8 becomes 8–10 and is clamped to 8–9. A run whose start moves past limit is dropped.
    std::map<int, int> out;
    for (const auto& [first, last] : runs) {
        const int from = first >= at ? first + count : first;
        const int to = std::min(last >= at ? last + count : last, limit);
        if (from <= limit)
            out.emplace(from, to);
    }
    return out;
}

// As shifted, but for a set of line numbers. The mapping keeps the order, so each moved key
// belongs at the end and goes in with the end hint.
template <class Keys> Keys shiftedKeys(const Keys& keys, int at, int count, int limit)
{
    Keys out;
    for (const int key : keys) {
        const int moved = key >= at ? key + count : key;
        if (moved <= limit)
            out.insert(out.end(), moved);
    }
    return out;
}

} // namespace

// A sheet is added at the end of its book and never moves.
Sheet::Sheet(Book& book, const QString& name)
    : m_book(book), m_name(name), m_index(book.sheetCount() + 1)
{}

int Sheet::index() const
{
    return m_index;
}

void Sheet::setName(const QString& name)
{
    // sheetIndex gives 0 when no sheet has the name. A blank name, or one another sheet holds, is
    // refused, while the sheet's own name is accepted.
    const int other = m_book.sheetIndex(name);
    if (name.trimmed().isEmpty() || (other && other != index()))
        throw SheetError(SheetError::BadArgument,
                         QStringLiteral("Invalid sheet name: %1").arg(name));
    // The book is told first, while m_name still holds the old name.
    m_book.renameSheet(m_name, name, m_index);
    m_name = name;
    contentChanged();
}

void Sheet::checkPosition(int row, int col) const
{
    if (row < 1 || row > MaxRow || col < 1 || col > MaxCol)
        throw SheetError(
            SheetError::BadArgument,
            QStringLiteral("Cell outside the sheet: row %1, column %2").arg(row).arg(col));
}

const Cell* Sheet::cell(int row, int col) const
{
    // A hit through nearLastFound keeps the cache that call set; a hit through the search becomes
    // the new cached cell, so reading the next cell costs one step.
    const Key key{row, col};
    if (const Cell* near = nearLastFound(key))
        return near;
    const auto it = m_cells.find(key);
    if (it == m_cells.end())
        return nullptr;
    m_lastFound = it;
    m_lastFoundValid = true;
    return &it->second;
}

const Cell* Sheet::nearLastFound(const Key& key) const
{
    // Readers mostly walk the sheet in order, asking for one cell a few
    // times and then for the next: both are found from the last cell found
    // without a search.
    if (!m_lastFoundValid || key < m_lastFound->first)
        return nullptr;
    // A key after the cached one but not adjacent to it returns null even when it exists. Map
    // insertions leave the cached iterator valid; only erasing and the map rebuild in insertRange
    // clear it.
    if (m_lastFound->first == key)
        return &m_lastFound->second;
    const auto next = std::next(m_lastFound);
    if (next == m_cells.end() || next->first != key)
        return nullptr;
    m_lastFound = next;
    return &next->second;
}

Cell& Sheet::cellForWrite(int row, int col)
{
    // cellAt does not check the position, so its other callers check before calling it.
    checkPosition(row, col);
    return cellAt(row, col);
}

Cell& Sheet::cellAt(int row, int col)
{
    const Key key{row, col};
    // A cell just read is mostly the one written next (the map is the
    // sheet's own, so the cell is too).
    if (const Cell* near = nearLastFound(key))
        return const_cast<Cell&>(*near);
    // Files give their cells in row order: a cell past the last one goes in
    // at the end without a search.
    if (m_cells.empty() || m_cells.rbegin()->first < key)
        return addCell(m_cells.end(), key)->second;
    // Otherwise a single lower_bound finds either the cell or the place to insert it before.
    const auto it = m_cells.lower_bound(key);
    return (it != m_cells.end() && it->first == key ? it : addCell(it, key))->second;
}

Sheet::CellMap::iterator Sheet::addCell(CellMap::const_iterator hint, const Key& key)
{
    // While m_lastColKnown is false the next lastCol() recounts, so the running maximum is kept
    // only while it is exact.
    if (m_lastColKnown)
        m_lastCol = std::max(m_lastCol, key.col);
    // try_emplace builds a default Cell at the hint. The new cell then takes the look of its
    // place, which is the format a reader saw there before it existed.
    const auto added = m_cells.try_emplace(hint, key);
    added->second.m_format = m_looks.at(key.row, key.col);
    return added;
}

void Sheet::eraseCell(int row, int col)
{
    // The erase may remove the cached cell, so the cache is dropped first, whether or not a cell
    // is there.
    m_lastFoundValid = false;
    // Removing a cell in the last used column may leave that column empty; the recount is left to
    // the next lastCol().
    if (m_cells.erase(Key{row, col}) && col >= m_lastCol)
        m_lastColKnown = false;
}

void Sheet::contentChanged()
{
    m_book.touch(this);
}

void Sheet::layoutChanged()
{
    m_book.touchLayout(this);
}

QString Sheet::entry(int row, int col) const
{
    const Cell* c = cell(row, col);
    if (!c)
        return QString();
    // A formula wins over a stored value. Booleans are written as TRUE or FALSE here; all other
    // values go through Calculator::toText.
    if (c->m_formula)
        return QLatin1Char('=') + m_book.write(c->m_formula);
    if (c->m_value.isBoolean())
        return c->m_value.booleanValue() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return Calculator::toText(c->m_value);
}

void Sheet::setText(int row, int col, const QString& text)
{
    // A lone "=" is text; longer "=..." text is tried as a formula with names unchecked. Only
    // BadFormula falls back to storing the text as a value; other errors propagate.
    if (text.size() > 1 && text.startsWith(QLatin1Char('='))) {
        try {
            setFormula(row, col, text, false);
            return;
        } catch (const SheetError& e) {
            if (e.number() != SheetError::BadFormula)
                throw;
        }
    }
    setValueText(row, col, text);
}

void Sheet::setValueText(int row, int col, const QString& text)
{
    // Empty text becomes the empty value, which setConstant may turn into erasing the cell.
    if (text.isEmpty()) {
        setConstant(row, col, CellValue());
        return;
    }
    const auto n = typedNumber(text);
    setConstant(row, col, n ? CellValue::number(*n) : CellValue::text(text));
}

void Sheet::setConstant(int row, int col, const CellValue& value)
{
    checkPosition(row, col);
    // An emptied cell without a format of its own is gone, so that it does
    // not count as used.
    if (value.isEmpty()) {
        // The cell is erased when none exists or its format equals the look of its place, since
        // erasing then loses nothing. A cell with a format of its own stays, with empty content.
        const Cell* existing = cell(row, col);
        if (!existing || existing->m_format == m_looks.at(row, col)) {
            eraseCell(row, col);
            contentChanged();
            return;
        }
    }
    Cell& c = cellForWrite(row, col);
    // Formula, array membership and value are all replaced, so a cell that held a formula becomes
    // a constant.
    c.m_formula.reset();
    c.m_array = CellRange{0, 0, 0, 0};
    c.m_value = value;
    c.m_visibility = 0;
    contentChanged();
}

void Sheet::setNumber(int row, int col, double number)
{
    setConstant(row, col, CellValue::number(number));
}

void Sheet::setFormula(int row, int col, const QString& formula, bool checkNames)
{
    checkPosition(row, col);
    setCellFormula(row, col, parseFormula(formula, checkNames));
}

void Sheet::setArrayFormula(const CellRange& range, const QString& formula, bool checkNames)
{
    checkPosition(range.r1, range.c1);
    checkPosition(range.r2, range.c2);
    // Both corners are checked first. The size is multiplied in double so a huge range cannot
    // overflow int before the compare with ArrayEvaluator::MaxCells.
    if (range.r2 < range.r1 || range.c2 < range.c1 ||
        double(range.rows()) * range.cols() > double(ArrayEvaluator::MaxCells))
        throw SheetError(SheetError::BadArgument, QStringLiteral("Invalid array formula range"));
    // Parsed once; every cell of the range shares the same parsed tree.
    const FormulaNodePtr parsed = parseFormula(formula, checkNames);
    for (int r = range.r1; r <= range.r2; ++r) {
        for (int c = range.c1; c <= range.c2; ++c) {
            setCellFormula(r, c, parsed);
            // The range is set after setCellFormula, because that call clears m_array.
            cellForWrite(r, c).m_array = range;
        }
    }
}

std::optional<CellRange> Sheet::arrayRange(int row, int col) const
{
    const Cell* c = cell(row, col);
    if (!c || !c->arrayRange())
        return std::nullopt;
    return *c->arrayRange();
}

FormulaNodePtr Sheet::parseFormula(const QString& formula, bool checkNames) const
{
    // With checkNames, the whole tree is walked. A name is accepted when findName finds it with
    // this sheet's index or with 0; the first name found by neither throws NameNotFound.
    FormulaNodePtr parsed = m_book.parseFormula(formula, index());
    if (checkNames) {
        const int self = index();
        std::function<void(const FormulaNode&)> check = [&](const FormulaNode& node) {
            if (node.kind == FormulaNode::Kind::Name && m_book.findName(node.text, self) < 0 &&
                m_book.findName(node.text, 0) < 0)
                throw SheetError(SheetError::NameNotFound,
                                 QStringLiteral("Name not defined: %1").arg(node.text));
            for (const FormulaNodePtr& child : node.children)
                check(*child);
        };
        check(*parsed);
    }
    return parsed;
}

void Sheet::setUnreadFormula(int row, int col, const QString& formula)
{
    checkPosition(row, col);
    // A hand-built Error node carrying the #NAME? error stands in the parsed tree's place; its
    // text keeps the formula without any leading "=".
    auto unread = std::make_shared<FormulaNode>();
    unread->kind = FormulaNode::Kind::Error;
    unread->error = CellValue::Error::Name;
    unread->text = formula.startsWith(QLatin1Char('=')) ? formula.mid(1) : formula;
    setCellFormula(row, col, std::move(unread));
}

void Sheet::setCellFormula(int row, int col, FormulaNodePtr formula)
{
    // The old value goes with the formula it came from and m_generation is zeroed. Array
    // membership is cleared here and set again by setArrayFormula.
    Cell& c = cellForWrite(row, col);
    c.m_formula = std::move(formula);
    c.m_array = CellRange{0, 0, 0, 0};
    c.m_value = CellValue();
    c.m_generation = 0;
    contentChanged();
}

QString Sheet::formula(int row, int col) const
{
    const Cell* c = cell(row, col);
    return c && c->m_formula ? m_book.write(c->m_formula) : QString();
}

CellValue Sheet::value(int row, int col) const
{
    // Each read builds a fresh Calculator over the book; Calculator::cellValue brings formulas up
    // to date.
    return Calculator(m_book).cellValue(index(), row, col);
}

double Sheet::number(int row, int col) const
{
    return value(row, col).toNumber();
}

QString Sheet::shownText(int row, int col) const
{
    const Cell* c = cell(row, col);
    if (!c)
        return QString();
    // A formula cell formats its computed value and a constant cell its stored one, both with the
    // cell's own number format.
    return m_book.formatValue(c->m_formula ? value(row, col) : c->m_value,
                              c->m_format.numberFormat);
}

QColor Sheet::shownColor(int row, int col) const
{
    const Cell* c = cell(row, col);
    // A place no cell holds shows in its look's font colour.
    if (!c)
        return m_looks.at(row, col).fontColor;
    // formatColor gives a colour only when the number format names one for this value; otherwise
    // value_or falls back to the cell's font colour.
    return m_book.formatColor(c->m_formula ? value(row, col) : c->m_value, c->m_format.numberFormat)
        .value_or(c->m_format.fontColor);
}

QString Sheet::shownTextHolding(int row, int col, QStringView characters) const
{
    const Cell* c = cell(row, col);
    if (!c)
        return QString();
    const CellValue value = c->m_formula ? this->value(row, col) : c->m_value;
    const NumberFormat& format = m_book.numberFormat(c->m_format.numberFormat);
    // Only numbers take the shortcut; a text, truth value or error is always formatted. Example:
    // with characters "[]" and a format for which numberMayShow is false for both, any number
    // gives "".
    if (value.isNumber() && std::none_of(characters.begin(), characters.end(),
                                         [&](QChar ch) { return format.numberMayShow(ch); }))
        return QString();
    return m_book.formatValue(value, format);
}

void Sheet::clearCell(int row, int col)
{
    // Erasing alone would leave the place showing its row or column look, so clearing puts a
    // default-format cell over a non-default look; cellForWrite checks the position here.
    eraseCell(row, col);
    // A place its row or column gives a look keeps a plain cell of its own.
    if (m_looks.at(row, col) != CellFormat())
        cellForWrite(row, col).m_format = CellFormat();
    contentChanged();
}

void Sheet::forEachCell(const std::function<void(int, int, const Cell&)>& visit) const
{
    // Map order is row, then column, as Key's defaulted comparison gives.
    for (const auto& [key, cell] : m_cells)
        visit(key.row, key.col, cell);
}

int Sheet::lastRow() const
{
    // The last key holds the largest row, since rows are compared first.
    return m_cells.empty() ? 0 : m_cells.rbegin()->first.row;
}

int Sheet::lastCol() const
{
    // A full scan, run once after an erase or an insert has made the cached maximum unknown.
    if (!m_lastColKnown) {
        m_lastCol = 0;
        for (const auto& entry : m_cells)
            m_lastCol = std::max(m_lastCol, entry.first.col);
        m_lastColKnown = true;
    }
    return m_lastCol;
}

CellFormat Sheet::format(int row, int col) const
{
    const Cell* c = cell(row, col);
    return c ? c->m_format : m_looks.at(row, col);
}

void Sheet::setFormat(int row, int col, const CellFormat& format)
{
    // A single place always gets a stored cell, even when the format equals its look.
    cellForWrite(row, col).m_format = format;
    contentChanged();
}

void Sheet::setFormat(const CellRange& range, const CellFormat& format)
{
    checkPosition(range.r1, range.c1);
    checkPosition(range.r2, range.c2);
    // Above LargestCellFormatRange places the format becomes a look through changeFormat: 64 by 64
    // (4096) stays per cell, while 65 by 64 does not. qint64 keeps the product from overflowing.
    if (qint64(range.rows()) * range.cols() > LargestCellFormatRange) {
        changeFormat(range, [&](CellFormat& f) { f = format; });
        return;
    }
    // Along each row the cells follow one another in the map: one search
    // finds the row's first, and each next cell is the one after it or goes
    // in just before it.
    for (int r = range.r1; r <= range.r2; ++r) {
        auto it = m_cells.lower_bound(Key{r, range.c1});
        for (int c = range.c1; c <= range.c2; ++c, ++it) {
            // When the iterator is not at this place, a new cell goes in just before it, and ++it
            // returns to the cell that was there. Example: row 3 holds only E3 and the range is
            // C3:E3; C3 and D3 go in before E3, which is then reached and reformatted.
            if (it == m_cells.end() || it->first != Key{r, c})
                it = addCell(it, Key{r, c});
            it->second.m_format = format;
        }
    }
    contentChanged();
}

void Sheet::changeFormat(const CellRange& range, const std::function<void(CellFormat&)>& change)
{
    checkPosition(range.r1, range.c1);
    checkPosition(range.r2, range.c2);
    if (qint64(range.rows()) * range.cols() <= LargestCellFormatRange) {
        // A few places: a cell for each place the change changes.
        for (int r = range.r1; r <= range.r2; ++r) {
            for (int c = range.c1; c <= range.c2; ++c) {
                // The current format (cell or look) is compared with the changed one, so a cell is
                // created only where the change makes a difference.
                const CellFormat was = format(r, c);
                CellFormat changed = was;
                change(changed);
                if (changed != was)
                    cellAt(r, c).m_format = changed;
            }
        }
        contentChanged();
        return;
    }
    // A large range changes the looks, and the cells the range holds one by one.
    changeLooks(range, change);
    contentChanged();
}

void Sheet::changeLooks(const CellRange& range, const std::function<void(CellFormat&)>& change)
{
    // The looks change for every place, then each held cell takes the same change, because a
    // cell's format no longer follows the look once the cell exists.
    m_looks.apply(range, change);
    // The walk starts at the range's first place and stops after row r2. Cells of those rows
    // outside c1..c2 are skipped, so a tall, narrow range still visits every cell of its rows.
    for (auto it = m_cells.lower_bound(Key{range.r1, range.c1});
         it != m_cells.end() && it->first.row <= range.r2; ++it) {
        if (it->first.col >= range.c1 && it->first.col <= range.c2)
            change(it->second.m_format);
    }
}

void Sheet::setColumnFormats(const std::vector<ColumnFormat>& columns)
{
    if (columns.empty())
        return;
    std::vector<std::pair<int, int>> runs;
    for (const ColumnFormat& given : columns) {
        // Each run is checked and set as a look from row 1 to MaxRow in the order given, so a
        // later run overwrites an earlier one where they overlap.
        checkPosition(1, given.first);
        checkPosition(1, given.last);
        m_looks.set(CellRange{1, given.first, MaxRow, given.last}, given.format);
        runs.push_back({given.first, given.last});
    }
    // A cell of the columns takes its place's new look: the format of the
    // last run that gives its column one.
    const CoveredRuns covered(std::move(runs));
    // One pass over the cells: a cell in any covered column rereads its look, which already holds
    // the format of the last run given for that column.
    for (auto& [key, cell] : m_cells) {
        if (covered.covers(key.col))
            cell.m_format = m_looks.at(key.row, key.col);
    }
    contentChanged();
}

void Sheet::changeFormatOfRun(const CellRange& range,
                              const std::function<void(CellFormat&)>& change)
{
    checkPosition(range.r1, range.c1);
    checkPosition(range.r2, range.c2);
    // A single place goes to changeFormat, which creates a cell only when the format changes.
    if (range.r1 == range.r2 && range.c1 == range.c2) {
        changeFormat(range, change);
        return;
    }
    // The last place's cell is made with the look the run had, and changed
    // with the cells.
    cellAt(range.r2, range.c2);
    changeLooks(range, change);
    contentChanged();
}

bool Sheet::isRowHidden(int row) const
{
    // The run that starts at or before row sits just before upper_bound; the row is hidden when
    // that run reaches it.
    const auto after = m_hiddenRows.upper_bound(row);
    return after != m_hiddenRows.begin() && std::prev(after)->second >= row;
}

void Sheet::hideRows(int first, int last)
{
    checkPosition(first, 1);
    checkPosition(last, 1);
    // The runs the new one touches or overlaps join it.
    auto it = m_hiddenRows.upper_bound(first);
    if (it != m_hiddenRows.begin() && std::prev(it)->second >= first - 1)
        --it;
    while (it != m_hiddenRows.end() && it->first <= last + 1) {
        first = std::min(first, it->first);
        last = std::max(last, it->second);
        it = m_hiddenRows.erase(it);
    }
    m_hiddenRows.emplace(first, last);
    // The book is told even when every row was already hidden.
    m_book.rowVisibilityChanged();
    layoutChanged();
}

void Sheet::setRowHidden(int row, bool hidden)
{
    checkPosition(row, 1);
    // Hiding a row already inside a run changes nothing and reports nothing.
    if (hidden) {
        if (!isRowHidden(row))
            hideRows(row, row);
        return;
    }
    // Showing a row clears its filter mark and splits the run that holds it. Example: with run
    // 3–7, showing row 5 leaves 3–4 and 6–7, and showing row 3 leaves only 4–7.
    bool changed = m_filteredRows.erase(row) > 0;
    const auto after = m_hiddenRows.upper_bound(row);
    if (after != m_hiddenRows.begin() && std::prev(after)->second >= row) {
        const auto [first, last] = *std::prev(after);
        m_hiddenRows.erase(std::prev(after));
        if (first < row)
            m_hiddenRows.emplace(first, row - 1);
        if (row < last)
            m_hiddenRows.emplace(row + 1, last);
        changed = true;
    }
    if (changed)
        m_book.rowVisibilityChanged();
    layoutChanged();
}

bool Sheet::isRowFiltered(int row) const
{
    return m_filteredRows.count(row) > 0;
}

void Sheet::setRowFiltered(int row, bool filtered)
{
    // Unfiltering only drops the mark; the row stays hidden until setRowHidden shows it.
    if (!filtered) {
        if (m_filteredRows.erase(row) > 0)
            m_book.rowVisibilityChanged();
        return;
    }
    // A filtered row is hidden first, then marked; each step that changed something tells the
    // book.
    setRowHidden(row, true);
    if (m_filteredRows.insert(row).second)
        m_book.rowVisibilityChanged();
}

bool Sheet::isColHidden(int col) const
{
    return m_hiddenCols.count(col) > 0;
}

void Sheet::setColHidden(int col, bool hidden)
{
    checkPosition(1, col);
    if (hidden)
        m_hiddenCols.insert(col);
    else
        m_hiddenCols.erase(col);
    layoutChanged();
}

double Sheet::rowHeight(int row) const
{
    const auto it = m_rowHeights.find(row);
    // A row never given a height follows m_defaultRowHeight, so setDefaultRowHeight changes every
    // such row.
    return it == m_rowHeights.end() ? m_defaultRowHeight : it->second;
}

void Sheet::setRowHeight(int row, double points)
{
    checkPosition(row, 1);
    // Negative sizes are stored as 0.
    m_rowHeights[row] = std::max(0.0, points);
    layoutChanged();
}

double Sheet::colWidth(int col) const
{
    const auto it = m_colWidths.find(col);
    return it == m_colWidths.end() ? m_defaultColWidth : it->second;
}

void Sheet::setColWidth(int col, double points)
{
    checkPosition(1, col);
    m_colWidths[col] = std::max(0.0, points);
    layoutChanged();
}

void Sheet::setSelection(const QString& reference)
{
    setSelection(A1Reference::parseAreas(reference));
}

void Sheet::setSelection(const QList<CellRange>& areas)
{
    // An empty list is refused, which keeps m_selection non-empty for selectionFormat and the
    // other readers of its first area.
    if (areas.isEmpty())
        throw SheetError(SheetError::BadReference, QStringLiteral("Empty selection"));
    m_selection = areas;
    m_activeRow = areas.front().r1;
    m_activeCol = areas.front().c1;
    emit m_book.viewChanged();
}

CellFormat Sheet::selectionFormat() const
{
    // m_selection is never empty: it starts as A1, setSelection refuses an empty list, and
    // setActiveCell always sets one area.
    return format(m_selection.front().r1, m_selection.front().c1);
}

void Sheet::applySelectionFormat(const CellFormat& format)
{
    // Each area goes through the range setFormat, so an area over LargestCellFormatRange places
    // becomes a look.
    for (const CellRange& area : m_selection)
        setFormat(area, format);
}

void Sheet::setSelectionProtection(bool locked, bool hidden)
{
    for (const CellRange& area : m_selection) {
        // Only locked and hidden change; the rest of each format is kept, through changeFormat's
        // per-place or look path.
        changeFormat(area, [&](CellFormat& f) {
            f.locked = locked;
            f.hidden = hidden;
        });
    }
}

void Sheet::setActiveCell(int row, int col)
{
    checkPosition(row, col);
    // A merged area is one cell: its first cell is the one that is active.
    const CellRange area = mergeAt(row, col).value_or(CellRange::cell(row, col));
    m_activeRow = area.r1;
    m_activeCol = area.c1;
    // The selection becomes that single merged area or cell.
    m_selection = {area};
    emit m_book.viewChanged();
}

void Sheet::setProtected(bool on)
{
    m_protected = on;
    layoutChanged();
}

void Sheet::setHidden(bool on)
{
    m_hidden = on;
    layoutChanged();
}

bool Sheet::isEditable(int row, int col) const
{
    // On a protected sheet, the locked flag is read from the cell's format, or from the look where
    // no cell is held.
    return !m_protected || !format(row, col).locked;
}

void Sheet::setPrintHeader(const QString& text)
{
    checkHeaderLength(text);
    m_print.header = text;
}

void Sheet::setPrintSettings(const PrintSettings& settings)
{
    // Both texts are checked before m_print is replaced, so a failing footer leaves the old
    // settings whole.
    checkHeaderLength(settings.header);
    checkHeaderLength(settings.footer);
    m_print = settings;
}

void Sheet::setPrintFooter(const QString& text)
{
    checkHeaderLength(text);
    m_print.footer = text;
}

void Sheet::addObject(const SheetObject& object)
{
    // Names are compared without case; an object of the same name is replaced in place and keeps
    // its position in the list.
    for (SheetObject& existing : m_objects) {
        if (existing.name.compare(object.name, Qt::CaseInsensitive) == 0) {
            existing = object;
            m_book.redraw(this);
            return;
        }
    }
    m_objects.append(object);
    m_book.redraw(this);
}

const SheetObject* Sheet::object(const QString& name) const
{
    for (const SheetObject& o : m_objects) {
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    }
    return nullptr;
}

void Sheet::setObjectShown(const QString& name, bool shown)
{
    for (SheetObject& o : m_objects) {
        if (o.name.compare(name, Qt::CaseInsensitive) == 0) {
            o.shown = shown;
            m_book.redraw(this);
            return;
        }
    }
    // Reached only when no object has the name.
    throw SheetError(SheetError::BadArgument, QStringLiteral("No object named %1").arg(name));
}

namespace {

bool overlaps(const CellRange& a, const CellRange& b)
{
    // The bounds are inclusive on both axes: A1:B2 and B2:C3 overlap through B2, while A1:B2 and
    // C1:D2 do not.
    return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

} // namespace

void Sheet::merge(const CellRange& range)
{
    checkPosition(range.r1, range.c1);
    checkPosition(range.r2, range.c2);
    if (range.r2 < range.r1 || range.c2 < range.c1)
        throw SheetError(SheetError::BadArgument, QStringLiteral("Invalid merge range"));
    // A single-cell range is valid but stores nothing and reports nothing.
    if (range.rows() == 1 && range.cols() == 1)
        return;
    // Every merged area the new one overlaps is removed before it is added, which keeps the merged
    // areas apart.
    m_merges.removeIf([&](const CellRange& existing) { return overlaps(existing, range); });
    m_merges.append(range);
    layoutChanged();
}

void Sheet::unmerge(const CellRange& range)
{
    // removeIf returns how many areas were removed; the layout is reported only when one was.
    if (m_merges.removeIf([&](const CellRange& existing) { return overlaps(existing, range); }))
        layoutChanged();
}

std::optional<CellRange> Sheet::mergeAt(int row, int col) const
{
    for (const CellRange& area : m_merges) {
        if (area.contains(row, col))
            return area;
    }
    return std::nullopt;
}

void Sheet::copyMerges(const CellRange& target, const Sheet& source, const CellRange& from)
{
    // The merged areas wholly inside the source come along with each copy of
    // it; what was merged in the destination before is split.
    QList<CellRange> copied;
    for (const CellRange& area : source.m_merges) {
        // Only areas wholly inside the source are copied; an area cut by its edge is not.
        if (area.r1 >= from.r1 && area.r2 <= from.r2 && area.c1 >= from.c1 && area.c2 <= from.c2)
            copied.append(area);
    }
    // The destination's overlapping areas are split before the empty check, so they go even when
    // nothing is copied.
    m_merges.removeIf([&](const CellRange& existing) { return overlaps(existing, target); });
    if (copied.isEmpty())
        return;
    // Example: source A1:B2 with A1:B1 merged, target A5:B8. Tiles start at rows 5 and 7, giving
    // A5:B5 and A7:B7; a moved area whose bottom or right edge passes the target is dropped.
    for (int top = target.r1; top <= target.r2; top += from.rows()) {
        for (int left = target.c1; left <= target.c2; left += from.cols()) {
            for (const CellRange& area : copied) {
                const CellRange moved{area.r1 - from.r1 + top, area.c1 - from.c1 + left,
                                      area.r2 - from.r1 + top, area.c2 - from.c1 + left};
                if (moved.r2 <= target.r2 && moved.c2 <= target.c2)
                    m_merges.append(moved);
            }
        }
    }
}

void Sheet::insertRange(int r1, int c1, int r2, int c2, int type)
{
    // Only the rows pair or the columns pair of arguments is read, according to the type.
    const bool rows = type == InsertRows;
    if (!rows && type != InsertColumns)
        throw SheetError(SheetError::BadArgument,
                         QStringLiteral("Unsupported insert type %1").arg(type));
    const int first = rows ? r1 : c1;
    const int last = rows ? r2 : c2;
    const int limit = rows ? MaxRow : MaxCol;
    if (first < 1 || last < first || last > limit)
        throw SheetError(SheetError::BadArgument, QStringLiteral("Invalid insert range"));
    const int count = last - first + 1;
    const int self = index();

    // Formulas of every sheet are passed through insertIntoReferences, with s the sheet holding
    // the formula and self the sheet gaining lines. The book's names are adjusted next; both
    // happen before any cell moves.
    for (int s = 1; s <= m_book.sheetCount(); ++s) {
        for (auto& [key, cell] : m_book.sheet(s).m_cells) {
            if (cell.m_formula)
                cell.m_formula = insertIntoReferences(cell.m_formula, s, self, rows, first, count);
        }
    }
    m_book.adjustNames(self, rows, first, count);

    // The map is rebuilt: each cell moves into a new map under its shifted key. Cells pushed past
    // limit stay behind and go with the old map.
    CellMap moved;
    for (auto& [key, cell] : m_cells) {
        Key k = key;
        int& position = rows ? k.row : k.col;
        if (position >= first)
            position += count;
        if (position <= limit) {
            // The cells of an array formula keep their range where the
            // lines go in, as merged areas do.
            if (cell.arrayRange()) {
                int& from = rows ? cell.m_array.r1 : cell.m_array.c1;
                int& to = rows ? cell.m_array.r2 : cell.m_array.c2;
                // Example: inserting 2 rows at 5, an array range over rows 4–6 becomes 4–8 and one
                // over rows 5–6 becomes 7–8; each end is clamped to limit.
                if (to >= first)
                    to = std::min(to + count, limit);
                if (from >= first)
                    from = std::min(from + count, limit);
            }
            moved.emplace(k, std::move(cell));
        }
    }
    m_cells = std::move(moved);
    // After the rebuild the cached iterator no longer points into m_cells, and the last column
    // must be recounted.
    m_lastFoundValid = false;
    m_lastColKnown = false;
    if (rows)
        m_looks.insertRows(first, count);
    else
        m_looks.insertCols(first, count);
    // Page breaks move with the rows (columns) that begin their pages.
    if (rows) {
        // Runs of hidden rows widen when lines go in among them; the other line sets only move.
        m_hiddenRows = shiftedRuns(m_hiddenRows, first, count, limit);
        m_filteredRows = shiftedKeys(m_filteredRows, first, count, limit);
        m_rowHeights = shifted(m_rowHeights, first, count, limit);
        m_print.rowBreaks = shiftedKeys(m_print.rowBreaks, first, count, limit);
    } else {
        m_hiddenCols = shiftedKeys(m_hiddenCols, first, count, limit);
        m_colWidths = shifted(m_colWidths, first, count, limit);
        m_print.colBreaks = shiftedKeys(m_print.colBreaks, first, count, limit);
    }
    // Objects, merged areas, the print area and the title rows (columns)
    // move with their cells; inserted inside one, lines widen it.
    const auto moveSpan = [&](int& from, int& to) {
        // Each end moves when it is at or past first, so a span starting before first and ending
        // at or after it widens: rows 4–6 with two rows inserted at 5 become rows 4–8.
        if (to >= first)
            to = std::min(to + count, limit);
        if (from >= first)
            from = std::min(from + count, limit);
    };
    const auto move = [&](CellRange& area) {
        moveSpan(rows ? area.r1 : area.c1, rows ? area.r2 : area.c2);
    };
    for (SheetObject& o : m_objects)
        move(o.anchor);
    for (CellRange& area : m_merges)
        move(area);
    if (m_print.printArea)
        move(*m_print.printArea);
    // Title rows or columns move only when set, that is when the first one is above 0.
    if (rows && m_print.titleRowFirst > 0)
        moveSpan(m_print.titleRowFirst, m_print.titleRowLast);
    if (!rows && m_print.titleColFirst > 0)
        moveSpan(m_print.titleColFirst, m_print.titleColLast);
    // Both content and layout are reported, then the book emits linesInserted with the sheet,
    // direction, first line and count.
    contentChanged();
    layoutChanged();
    emit m_book.linesInserted(self, rows, first, count);
}

void Sheet::copyRange(int r1, int c1, int r2, int c2, const Sheet& source, int sr1, int sc1,
                      int sr2, int sc2)
{
    checkPosition(r1, c1);
    checkPosition(r2, c2);
    source.checkPosition(sr1, sc1);
    source.checkPosition(sr2, sc2);
    if (r2 < r1 || c2 < c1 || sr2 < sr1 || sc2 < sc1)
        throw SheetError(SheetError::BadArgument, QStringLiteral("Invalid copy range"));
    // The source size sets the tile; the destination need not be a multiple of it.
    const int height = sr2 - sr1 + 1;
    const int width = sc2 - sc1 + 1;

    // Take the source first: it may overlap the destination.
    std::vector<std::optional<Cell>> block(std::size_t(height) * std::size_t(width));
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            if (const Cell* from = source.cell(sr1 + r, sc1 + c))
                block[std::size_t(r) * std::size_t(width) + std::size_t(c)] = *from;
        }
    }

    std::function<int(int)> remap;
    // Only for a source in another book, remap turns a sheet number of the source book into the
    // index of the sheet with the same name in this book; within one book it stays empty.
    if (&source.m_book != &m_book) {
        const Book& from = source.m_book;
        remap = [this, &from](int sheet) { return m_book.sheetIndex(from.sheet(sheet).name()); };
    }
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            // The modulo picks this tile's source place. Example: a 2-row source starting at row 3
            // and a destination starting at row 10: row 13 gives dr 1, source row 4 and a row
            // shift of 9.
            const int dr = (r - r1) % height;
            const int dc = (c - c1) % width;
            const auto& from = block[std::size_t(dr) * std::size_t(width) + std::size_t(dc)];
            if (!from) {
                // An empty place copies its look.
                eraseCell(r, c);
                const CellFormat& look = source.m_looks.at(sr1 + dr, sc1 + dc);
                // A cell is stored only where the source look differs from the destination look,
                // so matching places stay free of cells.
                if (look != m_looks.at(r, c))
                    cellAt(r, c).m_format = look;
                continue;
            }
            Cell& to = cellAt(r, c);
            // The whole cell is copied, then m_visiting is cleared and m_generation zeroed; a
            // formula's references move by the tile's row and column shift.
            to = *from;
            to.m_visiting = false;
            to.m_generation = 0;
            if (to.m_formula)
                to.m_formula = moveReferences(to.m_formula, r - (sr1 + dr), c - (sc1 + dc), remap);
            // A copied cell of an array formula belongs to the array as
            // copied: its range moves with it.
            if (to.arrayRange()) {
                const int dRow = r - (sr1 + dr);
                const int dCol = c - (sc1 + dc);
                // The array range shifts by the same offset, and is dropped when it no longer
                // holds the copied cell or passes an edge of the sheet.
                to.m_array = CellRange{to.m_array.r1 + dRow, to.m_array.c1 + dCol,
                                       to.m_array.r2 + dRow, to.m_array.c2 + dCol};
                if (!to.m_array.contains(r, c) || to.m_array.r1 < 1 || to.m_array.c1 < 1 ||
                    to.m_array.r2 > MaxRow || to.m_array.c2 > MaxCol)
                    to.m_array = CellRange{0, 0, 0, 0};
            }
        }
    }
    // Merged areas are copied last, after all the cells are written.
    copyMerges(CellRange{r1, c1, r2, c2}, source, CellRange{sr1, sc1, sr2, sc2});
    contentChanged();
}

} // namespace wexo::sheet
