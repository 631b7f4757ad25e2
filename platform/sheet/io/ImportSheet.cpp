#include "ImportSheet.h"

#include "CellTextBound.h"
#include "ImportContext.h"
#include "OdsFormula.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Sheet.h"

#include <QDate>
#include <cmath>

namespace wexo::sheet {

namespace os = orcus::spreadsheet;

ImportSheet::ImportSheet(ImportContext& context, Sheet& sheet, int index)
    : m_context(context), m_sheet(sheet), m_index(index), m_names(context, index),
      m_arrays(context, index, sheet.name())
{}

os::iface::import_sheet_properties* ImportSheet::get_sheet_properties()
{
    return this;
}

os::iface::import_named_expression* ImportSheet::get_named_expression()
{
    return &m_names;
}

os::iface::import_formula* ImportSheet::get_formula()
{
    return this;
}

os::iface::import_array_formula* ImportSheet::get_array_formula()
{
    return &m_arrays;
}

int ImportSheet::column(row_t row, col_t col) const
{
    return m_context.column(m_index, int(row) + 1, int(col) + 1);
}

std::runtime_error ImportSheet::tooLongText(row_t row, col_t col) const
{
    return CellTextBound::tooLong(QStringLiteral("sheet %1").arg(m_sheet.name()),
                                  A1Reference::cell(row + 1, column(row, col)));
}

void ImportSheet::set_auto(row_t row, col_t col, std::string_view s)
{
    if (!CellTextBound::fits(CellTextBound::utf8Characters(s)))
        throw tooLongText(row, col);
    m_sheet.setText(row + 1, column(row, col), fromUtf8View(s));
}

void ImportSheet::set_string(row_t row, col_t col, os::string_id_t sindex)
{
    if (m_context.sharedStringTooLong(sindex))
        throw tooLongText(row, col);
    m_sheet.setConstant(row + 1, column(row, col), CellValue::text(m_context.sharedString(sindex)));
}

void ImportSheet::set_value(row_t row, col_t col, double value)
{
    m_sheet.setNumber(row + 1, column(row, col), value);
}

void ImportSheet::set_bool(row_t row, col_t col, bool value)
{
    m_sheet.setConstant(row + 1, column(row, col), CellValue::boolean(value));
}

void ImportSheet::set_date_time(row_t row, col_t col, int year, int month, int day, int hour,
                                int minute, double second)
{
    // Dates are day numbers counted from 30 December 1899, the time of day
    // their fraction. A day or a time of day that is none ("T25:00:00",
    // "T10:99999999:00") is 0, as the reference spreadsheet reads it.
    const QDate date(year, month, day);
    const bool timeOfDay =
        hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
    if (!date.isValid() || !timeOfDay) {
        m_sheet.setNumber(row + 1, column(row, col), 0);
        return;
    }
    const double days = double(QDate(1899, 12, 30).daysTo(date));
    m_sheet.setNumber(row + 1, column(row, col),
                      days + (hour * 3600 + minute * 60 + second) / 86400.0);
}

void ImportSheet::set_format(row_t row, col_t col, std::size_t xf_index)
{
    const int r = row + 1;
    const int c = column(row, col);
    // A cell next to the one formatted just before, in the same format,
    // lengthens that run: the formats are applied run by run.
    std::vector<ImportContext::Format>& formats = m_context.formats;
    if (!formats.empty()) {
        ImportContext::Format& last = formats.back();
        if (last.sheet == m_index && last.xf == xf_index && last.range.r1 == r &&
            last.range.r2 == r && last.range.c2 + 1 == c) {
            last.range.c2 = c;
            return;
        }
    }
    formats.push_back({m_index, CellRange::cell(r, c), xf_index});
}

void ImportSheet::set_format(row_t row_start, col_t col_start, row_t row_end, col_t col_end,
                             std::size_t xf_index)
{
    m_context.formats.push_back({m_index,
                                 CellRange{row_start + 1, column(row_start, col_start), row_end + 1,
                                           column(row_start, col_end)},
                                 xf_index});
}

void ImportSheet::fill_down_cells(row_t src_row, col_t src_col, row_t range_size)
{
    m_context.fills.push_back({m_index, src_row + 1, column(src_row, src_col), int(range_size)});
}

os::range_size_t ImportSheet::get_sheet_size() const
{
    return {MaxRow, MaxCol};
}

void ImportSheet::set_position(row_t row, col_t col)
{
    m_formulaRow = row + 1;
    m_formulaCol = column(row, col);
}

void ImportSheet::set_formula(os::formula_grammar_t grammar, std::string_view formula)
{
    m_formulaText = fromUtf8View(formula);
    if (grammar == os::formula_grammar_t::ods)
        m_formulaText = OdsFormula::toA1(m_formulaText);
}

void ImportSheet::set_shared_formula_index(std::size_t index)
{
    m_sharedIndex = index;
}

void ImportSheet::commit()
{
    m_context.formulas.push_back(
        {m_index, m_formulaRow, m_formulaCol, m_formulaText, m_sharedIndex, std::nullopt});
    m_formulaText.clear();
    m_sharedIndex.reset();
}

void ImportSheet::set_column_width(col_t col, double width, orcus::length_unit_t unit)
{
    const double points = lengthInPoints(width, unit);
    auto [first, last] = m_context.sizedColumns(m_index, int(col) + 1);
    // The run that reaches the sheet's edge (the filler spreadsheet programs
    // write after the used columns) becomes the sheet's default width rather
    // than thousands of single entries; every column before it has its own.
    if (first <= last && last == MaxCol) {
        m_sheet.setDefaultColWidth(points);
        last = first - 1;
    }
    for (int c = first; c <= last; ++c)
        m_sheet.setColWidth(c, points);
}

void ImportSheet::set_column_hidden(col_t col, bool hidden)
{
    if (hidden)
        m_sheet.setColHidden(col + 1, true);
}

void ImportSheet::set_row_height(row_t row, double height, orcus::length_unit_t unit)
{
    // In whole twips, as the reference spreadsheet keeps a row's height: an
    // .ods file's "0.178in" is 12.8 points there, and a page holds as many
    // rows as it holds there.
    m_sheet.setRowHeight(row + 1, std::round(lengthInPoints(height, unit) * 20) / 20);
}

void ImportSheet::set_row_hidden(row_t row, bool hidden)
{
    if (hidden)
        m_sheet.setRowHidden(row + 1, true);
}

} // namespace wexo::sheet
