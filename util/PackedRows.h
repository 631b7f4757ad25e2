#pragma once

#include "WriteValue.h"

#include <QString>
#include <memory>
#include <span>
#include <vector>

namespace wexo {

// Rows of written values packed one after another in large blocks: texts in
// UTF-8, integers in binary. A row is appended whole and replaced by
// appending its new version, so what was handed out stays where it is until
// clear(). Holds a million ledger rows in a fraction of the memory, and none
// of the allocations, of a row of strings each.
class PackedRows
{
public:
    // One packed cell; text points into the block and stays valid until
    // clear().
    struct Cell
    {
        WriteValue::Form form = WriteValue::Form::Null;
        const char* text = nullptr;
        qsizetype size = 0;
        qint64 integer = 0;

        QString toString() const;
    };

    PackedRows();
    ~PackedRows();
    PackedRows(const PackedRows&) = delete;
    PackedRows& operator=(const PackedRows&) = delete;

    qsizetype size() const { return qsizetype(m_rows.size()); }
    // Appends a row and returns its number.
    qsizetype append(std::span<const WriteValue> cells);
    // Gives a row new cells.
    void replace(qsizetype row, std::span<const WriteValue> cells);
    // The cells of a row in order.
    std::vector<Cell> cells(qsizetype row) const;
    // Calls visit(position, cell) for each cell of a row, in order.
    template <typename Visit> void forEachCell(qsizetype row, Visit visit) const
    {
        const char* data = m_rows[std::size_t(row)];
        const int count = cellCount(data);
        data += sizeof(quint16);
        for (int i = 0; i < count; ++i)
            visit(i, next(data));
    }

    void clear();
    void swap(PackedRows& other) noexcept;

private:
    static int cellCount(const char* row);
    static Cell next(const char*& data);
    const char* pack(std::span<const WriteValue> cells);
    char* reserve(qsizetype size);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    qsizetype m_left = 0;
    std::vector<const char*> m_rows;
};

} // namespace wexo
