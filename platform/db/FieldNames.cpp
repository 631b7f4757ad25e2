/*
 * Keeps names in order beside a case-blind map to their positions, and appending a repeated name
 * points it at the newer position.
 */
#include "FieldNames.h"

namespace wexo::db {

void FieldNames::append(const QString& name)
{
    m_positions.insert(Key{name}, int(m_names.size()));
    m_names.append(name);
}

void FieldNames::clear()
{
    m_names.clear();
    m_positions.clear();
}

int FieldNames::indexOf(const QString& name) const
{
    return m_positions.value(Key{name}, -1);
}

} // namespace wexo::db
