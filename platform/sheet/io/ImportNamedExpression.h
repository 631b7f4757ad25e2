/*
 * Declares the receiver of defined names for one scope. It holds the current name, its definition,
 * its range flag and its base cell until commit stores them in the shared ImportContext.
 */
#pragma once

#include <QString>
#include <orcus/spreadsheet/import_interface.hpp>

namespace wexo::sheet {

struct ImportContext;

// Defined names of the workbook (scope 0) or of one sheet.
class ImportNamedExpression : public orcus::spreadsheet::iface::import_named_expression
{
public:
    ImportNamedExpression(ImportContext& context, int scope) : m_context(context), m_scope(scope) {}

    void set_base_position(const orcus::spreadsheet::src_address_t& position) override;
    void set_named_expression(std::string_view name, std::string_view expression) override;
    void set_named_range(std::string_view name, std::string_view range) override;
    void commit() override;

private:
    ImportContext& m_context;
    // Passed unchanged into every entry commit stores.
    int m_scope;
    QString m_name;
    QString m_definition;
    bool m_range = false;
    // The base cell is 1-based. It is 1,1 until set_base_position runs, and each commit returns it
    // there.
    int m_baseRow = 1;
    int m_baseCol = 1;
};

} // namespace wexo::sheet
