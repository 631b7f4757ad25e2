/*
 * Holds the range and text of one array formula from liborcus until commit, which checks the range
 * against the sheet, turns the 0-based positions into 1-based ones on the true column, and queues
 * the formula with its range in the shared ImportContext, where ImportFactory sets it at the end
 * of the file. commit clears the held range and text for the next formula.
 */
#include "ImportArrayFormula.h"

#include "ImportContext.h"
#include "OdsFormula.h"
#include "platform/sheet/A1Reference.h"

#include <stdexcept>

namespace wexo::sheet {

namespace os = orcus::spreadsheet;

ImportArrayFormula::ImportArrayFormula(ImportContext& context, int sheetIndex, QString sheetName)
    : m_context(context), m_index(sheetIndex), m_sheetName(std::move(sheetName))
{}

void ImportArrayFormula::set_range(const os::range_t& range)
{
    m_range = range;
}

void ImportArrayFormula::set_formula(os::formula_grammar_t grammar, std::string_view formula)
{
    // OpenDocument text is turned into A1 syntax here, so the queue holds one syntax.
    m_text = fromUtf8View(formula);
    if (grammar == os::formula_grammar_t::ods)
        m_text = OdsFormula::toA1(m_text);
}

void ImportArrayFormula::commit()
{
    const os::range_t r = m_range;
    m_range = {};
    const QString text = std::exchange(m_text, QString());
    // A range turned inside out or off the sheet is no array formula any
    // spreadsheet writes: the file is refused, naming where. Its cells are
    // counted as the formulas are set (ImportFactory).
    const bool inside = r.first.row >= 0 && r.first.column >= 0 && r.first.row <= r.last.row &&
                        r.first.column <= r.last.column && r.last.row < MaxRow &&
                        r.last.column < MaxCol;
    // Only the first column goes through column(), which corrects .ods columns counted without
    // covered merged cells.
    const CellRange range{int(r.first.row) + 1,
                          m_context.column(m_index, r.first.row + 1, r.first.column + 1),
                          int(r.last.row) + 1, 0};
    const QString where = inside ? A1Reference::cell(range.r1, range.c1)
                                 : QStringLiteral("row %1").arg(qint64(r.first.row) + 1);
    if (!inside)
        throw std::runtime_error(
            QStringLiteral("sheet %1, cell %2: an array formula over a range no sheet holds")
                .arg(m_sheetName, where)
                .toStdString());
    CellRange placed = range;
    // The file's width is kept: columns 0 to 2 whose first column moves to 5 fill 5 to 7, cut at
    // MaxCol.
    placed.c2 = placed.c1 + (r.last.column - r.first.column);
    if (placed.c2 > MaxCol)
        placed.c2 = MaxCol;
    m_context.formulas.push_back({m_index, placed.r1, placed.c1, text, std::nullopt, placed});
}

} // namespace wexo::sheet
