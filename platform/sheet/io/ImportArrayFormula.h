#pragma once

#include <QString>
#include <orcus/spreadsheet/import_interface.hpp>

namespace wexo::sheet {

struct ImportContext;

// The array formulas of one sheet (entered with Ctrl+Shift+Enter), each
// over the range its results fill, gathered for the end of the file as the
// other formulas are. Positions arrive 0-based.
class ImportArrayFormula : public orcus::spreadsheet::iface::import_array_formula
{
public:
    ImportArrayFormula(ImportContext& context, int sheetIndex, QString sheetName);

    void set_range(const orcus::spreadsheet::range_t& range) override;
    void set_formula(orcus::spreadsheet::formula_grammar_t grammar,
                     std::string_view formula) override;
    // The results the file keeps are computed again.
    void set_result_string(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t,
                           std::string_view) override
    {}
    void set_result_value(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, double) override {}
    void set_result_bool(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, bool) override {}
    void set_result_empty(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t) override {}
    void commit() override;

private:
    ImportContext& m_context;
    int m_index;
    QString m_sheetName;
    orcus::spreadsheet::range_t m_range{};
    QString m_text;
};

} // namespace wexo::sheet
