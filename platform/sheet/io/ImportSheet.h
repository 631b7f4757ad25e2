#pragma once

#include "ImportArrayFormula.h"
#include "ImportNamedExpression.h"

#include <QString>
#include <optional>
#include <orcus/spreadsheet/import_interface.hpp>
#include <stdexcept>

namespace wexo::sheet {

class Sheet;
struct ImportContext;

// One sheet as the file streams in: cell values straight into the sheet
// (a text longer than a cell holds refuses the file, naming the cell),
// formulas and formats gathered for the end, and the sizes and hidden flags
// of rows and columns. Positions arrive 0-based.
class ImportSheet : public orcus::spreadsheet::iface::import_sheet,
                    private orcus::spreadsheet::iface::import_formula,
                    private orcus::spreadsheet::iface::import_sheet_properties
{
public:
    using row_t = orcus::spreadsheet::row_t;
    using col_t = orcus::spreadsheet::col_t;

    ImportSheet(ImportContext& context, Sheet& sheet, int index);

    orcus::spreadsheet::iface::import_sheet_properties* get_sheet_properties() override;
    orcus::spreadsheet::iface::import_named_expression* get_named_expression() override;
    orcus::spreadsheet::iface::import_formula* get_formula() override;
    orcus::spreadsheet::iface::import_array_formula* get_array_formula() override;

    void set_auto(row_t row, col_t col, std::string_view s) override;
    void set_string(row_t row, col_t col, orcus::spreadsheet::string_id_t sindex) override;
    void set_value(row_t row, col_t col, double value) override;
    void set_bool(row_t row, col_t col, bool value) override;
    void set_date_time(row_t row, col_t col, int year, int month, int day, int hour, int minute,
                       double second) override;
    void set_format(row_t row, col_t col, std::size_t xf_index) override;
    void set_format(row_t row_start, col_t col_start, row_t row_end, col_t col_end,
                    std::size_t xf_index) override;
    void fill_down_cells(row_t src_row, col_t src_col, row_t range_size) override;
    orcus::spreadsheet::range_size_t get_sheet_size() const override;

private:
    // import_formula: one formula cell at a time.
    void set_position(row_t row, col_t col) override;
    void set_formula(orcus::spreadsheet::formula_grammar_t grammar,
                     std::string_view formula) override;
    void set_shared_formula_index(std::size_t index) override;
    void set_result_string(std::string_view) override {}
    void set_result_value(double) override {}
    void set_result_bool(bool) override {}
    void set_result_empty() override {}
    void commit() override;

    // The true column of a cell liborcus places at col (see ImportContext).
    int column(row_t row, col_t col) const;
    // The refusal of a cell whose text is longer than a cell holds.
    std::runtime_error tooLongText(row_t row, col_t col) const;

    // import_sheet_properties
    void set_column_width(col_t col, double width, orcus::length_unit_t unit) override;
    void set_column_hidden(col_t col, bool hidden) override;
    void set_row_height(row_t row, double height, orcus::length_unit_t unit) override;
    void set_row_hidden(row_t row, bool hidden) override;
    void set_merge_cell_range(const orcus::spreadsheet::range_t&) override {}

    ImportContext& m_context;
    Sheet& m_sheet;
    int m_index;
    ImportNamedExpression m_names;
    ImportArrayFormula m_arrays;
    int m_formulaRow = 0;
    int m_formulaCol = 0;
    QString m_formulaText;
    std::optional<std::size_t> m_sharedIndex;
};

} // namespace wexo::sheet
