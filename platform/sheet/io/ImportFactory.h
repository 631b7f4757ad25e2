#pragma once

#include "ImportContext.h"
#include "ImportNamedExpression.h"
#include "ImportSharedStrings.h"
#include "ImportSheet.h"
#include "ImportStyles.h"
#include "PackageScan.h"

#include <memory>
#include <orcus/spreadsheet/import_interface.hpp>
#include <vector>

namespace wexo::sheet {

class Book;

// Receives a workbook file from liborcus and fills a book with it. Cell
// values go straight into the sheets; names, formulas and formats are set
// once the whole file is read (finalize), together with what the package
// scan found that liborcus does not pass on.
class ImportFactory : public orcus::spreadsheet::iface::import_factory,
                      private orcus::spreadsheet::iface::import_global_settings,
                      private orcus::spreadsheet::iface::import_reference_resolver
{
public:
    ImportFactory(Book& book, PackageScan scan);

    orcus::spreadsheet::iface::import_global_settings* get_global_settings() override;
    orcus::spreadsheet::iface::import_shared_strings* get_shared_strings() override;
    orcus::spreadsheet::iface::import_named_expression* get_named_expression() override;
    orcus::spreadsheet::iface::import_styles* get_styles() override;
    orcus::spreadsheet::iface::import_reference_resolver*
        get_reference_resolver(orcus::spreadsheet::formula_ref_context_t) override;
    orcus::spreadsheet::iface::import_sheet* append_sheet(orcus::spreadsheet::sheet_t sheet_index,
                                                          std::string_view name) override;
    orcus::spreadsheet::iface::import_sheet* get_sheet(std::string_view name) override;
    orcus::spreadsheet::iface::import_sheet* get_sheet(orcus::spreadsheet::sheet_t index) override;
    void finalize() override;

private:
    // import_global_settings
    void set_origin_date(int, int, int) override {}
    void set_default_formula_grammar(orcus::spreadsheet::formula_grammar_t grammar) override;
    orcus::spreadsheet::formula_grammar_t get_default_formula_grammar() const override;
    void set_character_set(orcus::character_set_t) override {}

    // import_reference_resolver: cell addresses in A1 style.
    orcus::spreadsheet::src_address_t resolve_address(std::string_view address) override;
    orcus::spreadsheet::src_range_t resolve_range(std::string_view range) override;

    void defineNames();
    void setFormulas();
    void fillDown();
    // The rows an .ods file repeats with content take the first one's cells.
    void copyRepeatedRows();
    void applyFormats();
    // The cells' own formats: those the reader gave and those of the empty
    // cells left out of what it read, in the order of their places, runs of
    // cells alike in a row joined as the reader's are.
    std::vector<ImportContext::Format> cellFormats() const;
    // Refuses (throws std::runtime_error) a range whose places, each given a
    // cell, would make the book hold more cells than PackageLimits allows.
    void holdCells(const Sheet& sheet, const CellRange& range) const;
    // Gives every place of the book the book's default format, and the
    // formatted columns theirs, before the formats rows and cells name.
    void applyBookFormat(const CellFormat& format);
    void applyColumnFormats();
    void applyScan();
    void applyCellLooks();
    void applyPrintNames();
    void applyButtons();

    ImportContext m_context;
    PackageScan m_scan;
    ImportSharedStrings m_strings;
    ImportStyles m_styles;
    ImportNamedExpression m_names;
    std::vector<std::unique_ptr<ImportSheet>> m_sheets;
    orcus::spreadsheet::formula_grammar_t m_grammar = orcus::spreadsheet::formula_grammar_t::xlsx;
};

} // namespace wexo::sheet
