#pragma once

#include <QtGlobal>
#include <vector>

namespace wexo {

// Row numbers by the 64-bit hash of their key, in one open-addressing table
// (linear probing, at most half full). Equal hashes do not make equal keys:
// find() asks the caller to compare the keys of each row whose hash matches.
class RowKeyIndex
{
public:
    void clear();

    // The row whose hash matches and of which same(row) holds; -1 for none.
    template <typename Same> qsizetype find(quint64 hash, Same same) const
    {
        if (m_slots.empty())
            return -1;
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.rowPlusOne == 0)
                return -1;
            if (slot.tag == tagOf(hash) && same(qsizetype(slot.rowPlusOne - 1)))
                return qsizetype(slot.rowPlusOne - 1);
        }
    }

    // Adds a row under its hash; rows are added in order, from 0.
    void insert(quint64 hash, qsizetype row);

private:
    struct Slot
    {
        quint32 tag = 0;
        quint32 rowPlusOne = 0;
    };

    static quint32 tagOf(quint64 hash) { return quint32(hash >> 32); }
    void place(quint64 hashLow, quint32 tag, quint32 rowPlusOne);
    void grow();

    std::vector<Slot> m_slots;
    std::vector<quint64> m_hashes; // by row, to rebuild the table when it grows
    std::size_t m_mask = 0;
};

} // namespace wexo
