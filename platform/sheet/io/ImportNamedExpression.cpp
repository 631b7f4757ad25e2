/*
 * Gathers one defined name at a time: the setters fill the fields, and commit hands a finished
 * entry to the context's names list with this object's scope and 1-based base cell, then resets
 * for the next name.
 */
#include "ImportNamedExpression.h"

#include "ImportContext.h"
#include "platform/sheet/CellRange.h"

#include <algorithm>

namespace wexo::sheet {

void ImportNamedExpression::set_base_position(const orcus::spreadsheet::src_address_t& position)
{
    // The 0-based position becomes 1-based and is clamped to the sheet. Widening to long first
    // keeps the +1 from overflowing. Row 0 gives 1, and a row past MaxRow gives MaxRow.
    m_baseRow = int(std::clamp<long>(long(position.row) + 1, 1, MaxRow));
    m_baseCol = int(std::clamp<long>(long(position.column) + 1, 1, MaxCol));
}

void ImportNamedExpression::set_named_expression(std::string_view name, std::string_view expression)
{
    m_name = fromUtf8View(name);
    m_definition = fromUtf8View(expression);
    m_range = false;
}

void ImportNamedExpression::set_named_range(std::string_view name, std::string_view range)
{
    m_name = fromUtf8View(name);
    m_definition = fromUtf8View(range);
    m_range = true;
}

void ImportNamedExpression::commit()
{
    // A nameless entry is dropped. The reset runs either way, so the next name never inherits this
    // base cell or definition.
    if (!m_name.isEmpty())
        m_context.names.push_back({m_name, m_definition, m_scope, m_range, m_baseRow, m_baseCol});
    m_name.clear();
    m_baseRow = 1;
    m_baseCol = 1;
    m_definition.clear();
}

} // namespace wexo::sheet
