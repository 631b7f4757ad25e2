#include "ImportSharedStrings.h"

#include "ImportContext.h"

namespace wexo::sheet {

std::size_t ImportSharedStrings::append(std::string_view s)
{
    m_context.strings.push_back(fromUtf8View(s));
    return m_context.strings.size() - 1;
}

std::size_t ImportSharedStrings::add(std::string_view s)
{
    return append(s);
}

void ImportSharedStrings::append_segment(std::string_view s)
{
    m_segments += fromUtf8View(s);
}

std::size_t ImportSharedStrings::commit_segments()
{
    m_context.strings.push_back(m_segments);
    m_segments.clear();
    return m_context.strings.size() - 1;
}

} // namespace wexo::sheet
