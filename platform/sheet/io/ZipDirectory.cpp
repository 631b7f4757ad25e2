/*
 * Parses the central directory of a zip package held in memory. It scans back for the last end
 * record, reads from it where the directory begins, then walks entries from there for as long as
 * each one starts with the entry signature. For each entry it collects the name, method, CRC,
 * sizes and local header offset. Every field is bounds-checked through Bytes before it is read, so
 * a truncated record raises the damage error instead of reading past the buffer. Bytes and
 * ZipDirectory both keep a reference to the package, so the package must outlive them, and
 * dataOffset reads it again later.
 */
#include "ZipDirectory.h"

#include <QtEndian>
#include <stdexcept>

namespace wexo::sheet {

namespace {

constexpr quint32 EndOfDirectory = 0x06054b50;
constexpr quint32 DirectoryEntry = 0x02014b50;
constexpr quint32 LocalHeader = 0x04034b50;
constexpr qint64 EndRecordSize = 22;
constexpr qint64 EntrySize = 46;
constexpr qint64 LocalSize = 30;

// Little-endian fields of the package, read only where they lie inside it.
class Bytes
{
public:
    explicit Bytes(const QByteArray& data) : m_data(data) {}

    // True when [at, at + size) lies inside the data. u16 and u32 do no checking of their own, so
    // callers test with has first.
    bool has(qint64 at, qint64 size) const
    {
        return at >= 0 && size >= 0 && at + size <= m_data.size();
    }
    quint16 u16(qint64 at) const { return qFromLittleEndian<quint16>(m_data.constData() + at); }
    quint32 u32(qint64 at) const { return qFromLittleEndian<quint32>(m_data.constData() + at); }
    qint64 size() const { return m_data.size(); }

private:
    const QByteArray& m_data;
};

std::runtime_error damaged()
{
    return std::runtime_error("the package directory is damaged");
}

// The end record the reader takes: the last one in the file (it scans back
// from the end).
qint64 findEndRecord(const Bytes& bytes)
{
    // Starting 4 bytes before the end keeps the 32-bit read inside the data. A package under 4
    // bytes never enters the loop and has no end record.
    for (qint64 at = bytes.size() - 4; at >= 0; --at) {
        if (bytes.u32(at) == EndOfDirectory)
            return at;
    }
    return -1;
}

} // namespace

ZipDirectory::ZipDirectory(const QByteArray& package, int mostEntries) : m_package(package)
{
    const Bytes bytes(package);
    const qint64 end = findEndRecord(bytes);
    if (end < 0)
        return;
    m_isZip = true;
    if (!bytes.has(end, EndRecordSize))
        throw damaged();
    const qint64 directory = bytes.u32(end + 16);
    // The 64-bit form marks its entry count or directory offset with all-ones values, and those
    // are refused rather than followed.
    if (bytes.u16(end + 10) == 0xFFFF || directory == 0xFFFFFFFF)
        throw std::runtime_error("the package is in the 64-bit zip form");
    // The count the end record states is not used. The walk stops at the first position without
    // the entry signature, and an offset outside the package leaves the list empty while isZip
    // stays true.
    for (qint64 at = directory; bytes.has(at, 4) && bytes.u32(at) == DirectoryEntry;) {
        // The limit is checked before an entry is parsed. With mostEntries 3, the fourth entry
        // throws; with 0 or less, the first one does.
        if (qsizetype(m_entries.size()) >= mostEntries)
            throw std::runtime_error(QStringLiteral("the package has more than %1 parts")
                                         .arg(mostEntries)
                                         .toStdString());
        if (!bytes.has(at, EntrySize))
            throw damaged();
        Entry entry;
        entry.method = bytes.u16(at + 10);
        entry.crc = bytes.u32(at + 16);
        entry.packedSize = bytes.u32(at + 20);
        entry.size = bytes.u32(at + 24);
        entry.localHeader = bytes.u32(at + 42);
        const qint64 nameLength = bytes.u16(at + 28);
        if (!bytes.has(at + EntrySize, nameLength))
            throw damaged();
        entry.name = package.mid(at + EntrySize, nameLength);
        const qint64 local = entry.localHeader;
        // A missing or unsigned local header is not damage here; localSizes just stays empty.
        if (bytes.has(local, LocalSize) && bytes.u32(local) == LocalHeader)
            entry.localSizes = std::pair{bytes.u32(local + 18), bytes.u32(local + 22)};
        m_entries.push_back(entry);
        // Skips the fixed 46 bytes, then the name, extra field and comment. A 19-byte name with no
        // extra field or comment puts the next entry 65 bytes on.
        at += EntrySize + nameLength + bytes.u16(at + 30) + bytes.u16(at + 32);
    }
}

const ZipDirectory::Entry* ZipDirectory::find(const QString& name) const
{
    const QByteArray key = name.toUtf8();
    for (const Entry& entry : m_entries) {
        if (entry.name == key)
            return &entry;
    }
    return nullptr;
}

std::optional<qint64> ZipDirectory::dataOffset(const Entry& entry) const
{
    const Bytes bytes(m_package);
    const qint64 local = entry.localHeader;
    if (!bytes.has(local, LocalSize))
        return std::nullopt;
    // The data begins after the 30-byte local header and the local name and extra lengths, which
    // need not match the directory's.
    const qint64 data = local + LocalSize + bytes.u16(local + 26) + bytes.u16(local + 28);
    if (!bytes.has(data, entry.packedSize))
        return std::nullopt;
    return data;
}

} // namespace wexo::sheet
