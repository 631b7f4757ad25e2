#include "ImportSharedStrings.h"

#include "ImportContext.h"

#include <utility>

namespace wexo::sheet {

ImportSharedStrings::ImportSharedStrings(ImportContext& context, std::size_t count,
                                         const Runs& emptyStrings)
    : m_context(context), m_emptyStrings(emptyStrings)
{
    m_context.strings.reserve(count);
}

bool ImportSharedStrings::nextIsEmpty()
{
    const std::size_t index = m_context.strings.size();
    while (m_nextEmpty < m_emptyStrings.size() &&
           m_emptyStrings[m_nextEmpty].first + m_emptyStrings[m_nextEmpty].second <= index)
        ++m_nextEmpty;
    return m_nextEmpty < m_emptyStrings.size() && m_emptyStrings[m_nextEmpty].first <= index;
}

std::size_t ImportSharedStrings::store(QString text)
{
    const std::size_t index = m_context.strings.size();
    m_context.strings.push_back(std::move(text));
    return index;
}

std::size_t ImportSharedStrings::append(std::string_view s)
{
    return store(nextIsEmpty() ? QString() : fromUtf8View(s));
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
    QString text = std::exchange(m_segments, QString());
    return store(nextIsEmpty() ? QString() : std::move(text));
}

} // namespace wexo::sheet
