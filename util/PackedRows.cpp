/*
 * Packs rows of WriteValue cells into blocks that stay in place until clear: each row is a 16-bit
 * cell count, then per cell a form byte and, by form, an 8-byte integer or a sized UTF-8 text.
 * pack reserves room for the worst case, writes, and keeps only the bytes used; append and replace
 * record the row's start in m_rows, and forEachCell and next read it back with take.
 */
#include "PackedRows.h"

#include "platform/db/SqlText.h"

#include <cstring>
#include <utility>

namespace wexo {

namespace {

// 4 MiB (4 << 20 bytes); a row larger than this gets a block of its own size.
constexpr qsizetype BlockSize = qsizetype(4) << 20;

template <typename T> void put(char*& out, T value)
{
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

// memcpy reads a value at any byte offset, since packed cells are not aligned.
template <typename T> T take(const char*& in)
{
    T value;
    std::memcpy(&value, in, sizeof value);
    in += sizeof value;
    return value;
}

// Text sizes below this take one byte, others five.
constexpr quint8 LongText = 255;

// UTF-8 of a text, written at out after its size; most values are short
// ASCII codes.
void putUtf8(char*& out, QStringView text)
{
    char* const sizeAt = out;
    // 85 units (255 / 3) or more may need 255 bytes or more, which one size byte cannot hold;
    // below that at most 84 × 3 = 252 bytes, so a short size never equals the marker 255.
    const bool isLong = text.size() >= LongText / 3;
    out += isLong ? 1 + sizeof(quint32) : 1;
    char* const start = out;
    for (QChar c : text) {
        // On the first unit of 0x80 or above, the whole text's bytes from db::Utf8Bytes are
        // written from start, over the ASCII bytes already copied.
        if (c.unicode() >= 0x80) {
            const QByteArray utf8 = db::Utf8Bytes(text);
            std::memcpy(start, utf8.constData(), std::size_t(utf8.size()));
            out = start + utf8.size();
            break;
        }
        *out++ = char(c.unicode());
    }
    const quint32 size = quint32(out - start);
    if (isLong) {
        sizeAt[0] = char(LongText);
        std::memcpy(sizeAt + 1, &size, sizeof size);
    } else {
        sizeAt[0] = char(quint8(size));
    }
}

} // namespace

QString PackedRows::Cell::toString() const
{
    switch (form) {
    case WriteValue::Form::Null:
        return QString();
    case WriteValue::Form::Integer:
        return QString::number(integer);
    case WriteValue::Form::Decimal:
        return WriteValue::decimalText(integer);
    case WriteValue::Form::Text:
        break;
    }
    return QString::fromUtf8(text, size);
}

PackedRows::PackedRows() = default;
PackedRows::~PackedRows() = default;

void PackedRows::clear()
{
    m_blocks.clear();
    m_rows.clear();
    m_free = nullptr;
    m_left = 0;
}

char* PackedRows::reserve(qsizetype size)
{
    // When a row does not fit, the rest of the current block stays unused and a new block is
    // taken; earlier rows keep their addresses.
    if (size > m_left) {
        const qsizetype blockSize = std::max(size, BlockSize);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(std::size_t(blockSize)));
        m_free = m_blocks.back().get();
        m_left = blockSize;
    }
    return m_free;
}

const char* PackedRows::pack(std::span<const WriteValue> cells)
{
    // Room for the worst case: three UTF-8 bytes per UTF-16 unit.
    qsizetype room = sizeof(quint16);
    for (const WriteValue& v : cells)
        room += 1 + sizeof(qint64) + 1 + sizeof(quint32) + 3 * v.text().size();
    char* const row = reserve(room);
    char* out = row;
    put(out, quint16(cells.size()));
    for (const WriteValue& v : cells) {
        put(out, quint8(v.form()));
        if (v.form() == WriteValue::Form::Integer || v.form() == WriteValue::Form::Decimal)
            put(out, v.integer());
        else if (v.form() == WriteValue::Form::Text)
            putUtf8(out, v.text());
    }
    // Only the bytes written are taken from the block, so the next row starts right after.
    m_free = out;
    m_left -= out - row;
    return row;
}

qsizetype PackedRows::append(std::span<const WriteValue> cells)
{
    m_rows.push_back(pack(cells));
    return size() - 1;
}

void PackedRows::replace(qsizetype row, std::span<const WriteValue> cells)
{
    // The new version is packed at the end; the old bytes stay in their block, so Cells read from
    // them stay valid.
    m_rows[std::size_t(row)] = pack(cells);
}

int PackedRows::cellCount(const char* row)
{
    return take<quint16>(row);
}

PackedRows::Cell PackedRows::next(const char*& data)
{
    Cell cell;
    // A Null cell is only this form byte.
    cell.form = WriteValue::Form(take<quint8>(data));
    if (cell.form == WriteValue::Form::Integer || cell.form == WriteValue::Form::Decimal) {
        cell.integer = take<qint64>(data);
    } else if (cell.form == WriteValue::Form::Text) {
        const quint8 size = take<quint8>(data);
        // The marker 255 means the real size follows in four bytes, as putUtf8 writes it.
        cell.size = size == LongText ? qsizetype(take<quint32>(data)) : qsizetype(size);
        cell.text = data;
        data += cell.size;
    }
    return cell;
}

std::vector<PackedRows::Cell> PackedRows::cells(qsizetype row) const
{
    std::vector<Cell> result;
    forEachCell(row, [&result](int, const Cell& cell) { result.push_back(cell); });
    return result;
}

void PackedRows::swap(PackedRows& other) noexcept
{
    // Blocks move with their owner, so each m_rows still points into the blocks it travels with.
    m_blocks.swap(other.m_blocks);
    std::swap(m_free, other.m_free);
    std::swap(m_left, other.m_left);
    m_rows.swap(other.m_rows);
}

} // namespace wexo
