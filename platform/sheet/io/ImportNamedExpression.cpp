#include "ImportNamedExpression.h"

#include "ImportContext.h"

namespace wexo::sheet {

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
    if (!m_name.isEmpty())
        m_context.names.push_back({m_name, m_definition, m_scope, m_range});
    m_name.clear();
    m_definition.clear();
}

} // namespace wexo::sheet
