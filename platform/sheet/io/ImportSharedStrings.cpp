#include "ImportSharedStrings.h"

#include "ImportContext.h"

#include <utility>

namespace wexo::sheet {

std::size_t ImportSharedStrings::store(QString text)
{
    const std::size_t index = m_context.strings.size();
    if (m_nextEmpty < m_emptyStrings.size() && m_emptyStrings[m_nextEmpty] == index) {
        ++m_nextEmpty;
        text.clear();
    }
    m_context.strings.push_back(std::move(text));
    return index;
}

std::size_t ImportSharedStrings::append(std::string_view s)
{
    return store(fromUtf8View(s));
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
    return store(std::exchange(m_segments, QString()));
}

} // namespace wexo::sheet
