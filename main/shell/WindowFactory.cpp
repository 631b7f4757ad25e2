/*
 * Keeps one creator per window kind in a map. Adding a kind again replaces its creator, and
 * creating an unregistered kind answers null without calling anything.
 */
#include "WindowFactory.h"

namespace wexo::shell {

void WindowFactory::add(WindowKind kind, Creator creator)
{
    m_creators[kind] = std::move(creator);
}

bool WindowFactory::contains(WindowKind kind) const
{
    return m_creators.count(kind) != 0;
}

QWidget* WindowFactory::create(WindowKind kind, QWidget* parent) const
{
    const auto it = m_creators.find(kind);
    return it == m_creators.end() ? nullptr : it->second(parent);
}

} // namespace wexo::shell
