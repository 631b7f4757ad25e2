/*
 * Tracks the open style element and its family as the reader reports each element's start and end,
 * throwing when a column or row properties element sits directly inside a style of another family;
 * each start needs its matching end call so the depth resets.
 */
#include "OdsStyleFamilies.h"

#include <stdexcept>

namespace wexo::sheet {

QLatin1StringView OdsStyleFamilies::styleNamespace()
{
    return QLatin1StringView("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
}

void OdsStyleFamilies::start(int depth, QStringView name, QStringView family)
{
    if (name == QLatin1String("style")) {
        m_styleDepth = depth;
        m_family = family.toString();
        return;
    }
    // Only direct children of the open style count; zero means none is open, as the root is depth
    // 1.
    if (m_styleDepth == 0 || depth != m_styleDepth + 1)
        return;
    const bool column = name == QLatin1String("table-column-properties");
    const bool row = name == QLatin1String("table-row-properties");
    if ((column && m_family != QLatin1String("table-column")) ||
        (row && m_family != QLatin1String("table-row")))
        throw std::runtime_error("a style holds the properties of another family");
}

void OdsStyleFamilies::end(int depth)
{
    if (depth == m_styleDepth)
        m_styleDepth = 0;
}

} // namespace wexo::sheet
