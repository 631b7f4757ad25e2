/*
 * Keeps RowKeyIndex's table at most half full: insert records each row's hash, and grow rebuilds a
 * table of doubled size from all recorded hashes.
 */
#include "RowKeyIndex.h"

namespace wexo {

void RowKeyIndex::clear()
{
    m_slots.clear();
    m_hashes.clear();
    m_mask = 0;
}

void RowKeyIndex::place(quint64 hash, quint32 tag, quint32 rowPlusOne)
{
    std::size_t i = hash & m_mask;
    // Ends at an empty slot (row 0 is stored as 1), which exists while the table stays under half
    // full.
    while (m_slots[i].rowPlusOne != 0)
        i = (i + 1) & m_mask;
    m_slots[i] = {tag, rowPlusOne};
}

void RowKeyIndex::grow()
{
    const std::size_t size = m_slots.empty() ? 1024 : m_slots.size() * 2;
    m_slots.assign(size, Slot());
    m_mask = size - 1;
    for (std::size_t row = 0; row < m_hashes.size(); ++row)
        place(m_hashes[row], tagOf(m_hashes[row]), quint32(row + 1));
}

void RowKeyIndex::insert(quint64 hash, qsizetype row)
{
    Q_ASSERT(std::size_t(row) == m_hashes.size());
    m_hashes.push_back(hash);
    // The hash is pushed first, so grow also places the new row. On the first insert (2 * 2 > 0)
    // it makes 1024 slots.
    if ((m_hashes.size() + 1) * 2 > m_slots.size())
        grow();
    else
        place(hash, tagOf(hash), quint32(row + 1));
}

} // namespace wexo
