/*
 * Builds zip packages in memory. Each add appends a local header, the name and the packed bytes to
 * m_package, and a matching directory record to m_directory. finish joins the two with an end
 * record and resets the writer. addStored and addDeflated compute the CRC and packing, then both
 * go through addPacked. replacing rebuilds an existing package through a fresh writer, repacking
 * the chosen entries and copying the others' packed bytes untouched.
 */
#include "ZipWriter.h"

#include "PackageLimits.h"
#include "ZipDirectory.h"

#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <new>
#include <utility>
#include <zlib.h>

namespace wexo::sheet {

namespace {

void put16(QByteArray& out, quint32 value)
{
    // Written little-endian, as zip fields are, whatever the host byte order.
    const quint16 little = qToLittleEndian(quint16(value));
    out.append(reinterpret_cast<const char*>(&little), 2);
}

void put32(QByteArray& out, quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), 4);
}

} // namespace

quint32 ZipWriter::crc32(QByteArrayView data)
{
    uLong crc = ::crc32(0L, nullptr, 0);
    // zlib takes lengths that fit an unsigned int.
    constexpr qsizetype Largest = 1 << 30;
    // Runs the CRC over 1 GiB slices, chaining the running value, which gives the same result as a
    // single pass over the whole view.
    for (qsizetype at = 0; at < data.size(); at += Largest)
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(data.data() + at),
                      uInt(std::min(Largest, data.size() - at)));
    return quint32(crc);
}

void ZipWriter::addStored(const QByteArray& name, QByteArrayView data)
{
    addPacked(name, 0, data, crc32(data), quint32(data.size()));
}

void ZipWriter::addDeflated(const QByteArray& name, QByteArrayView data)
{
    z_stream stream{};
    // Raw deflate (negative window bits) at the fastest level, since zip entries carry no zlib
    // header. A failed init is reported as out of memory.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    QByteArray packed;
    QByteArray piece(1 << 16, Qt::Uninitialized);
    // zlib takes lengths that fit an unsigned int: the data goes in a
    // slice at a time.
    constexpr qsizetype Slice = 1 << 30;
    qsizetype given = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // New input is supplied only once zlib has used up the previous slice. Z_FINISH is passed
        // once the last slice has been given and is repeated until zlib reports the stream end,
        // each call emptying the 64 KiB piece into packed. Empty data finishes on the first call.
        if (stream.avail_in == 0 && given < data.size()) {
            const qsizetype size = std::min(Slice, data.size() - given);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + given));
            stream.avail_in = uInt(size);
            given += size;
        }
        stream.next_out = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_out = uInt(piece.size());
        result = deflate(&stream, given < data.size() ? Z_NO_FLUSH : Z_FINISH);
        packed.append(piece.constData(), piece.size() - qsizetype(stream.avail_out));
    }
    deflateEnd(&stream);
    addPacked(name, 8, packed, crc32(data), quint32(data.size()));
}

QByteArray ZipWriter::replacing(const QByteArray& package,
                                const QHash<QByteArray, QByteArray>& replaced, Packing packing)
{
    // A package without an end record yields no entries, so the result holds only the 22-byte end
    // record.
    const ZipDirectory directory(package, PackageLimits::MostParts);
    ZipWriter writer;
    QSet<QByteArray> done;
    for (const ZipDirectory::Entry& entry : directory.entries()) {
        const auto given = replaced.constFind(entry.name);
        // done lets only the first entry of a name take the new bytes; a later entry of the same
        // name is copied as it is. A name in replaced that no entry has is not added.
        if (given != replaced.constEnd() && !done.contains(entry.name)) {
            done.insert(entry.name);
            if (packing == Packing::Deflated)
                writer.addDeflated(entry.name, *given);
            else
                writer.addStored(entry.name, *given);
        } else if (const std::optional<qint64> data = directory.dataOffset(entry)) {
            // Copied entries keep the method, CRC and size from the directory, not those of their
            // local header.
            writer.addPacked(entry.name, entry.method,
                             QByteArrayView(package).sliced(*data, entry.packedSize), entry.crc,
                             entry.size);
        }
    }
    return writer.finish();
}

void ZipWriter::addPacked(const QByteArray& name, quint16 method, QByteArrayView packed,
                          quint32 crc, quint32 size)
{
    // Offset of this entry's local header, which its directory record points back to.
    const quint32 offset = quint32(m_package.size());
    QByteArray fields;
    // These 26 bytes go into both records. With its 4-byte signature the local header is 30 bytes.
    // The directory record adds made-by, comment, disk, attributes and offset to reach 46.
    put16(fields, 20); // version needed to extract
    put16(fields, 0);  // flags
    put16(fields, method);
    put32(fields, 0); // time and date
    put32(fields, crc);
    put32(fields, quint32(packed.size()));
    put32(fields, size);
    put16(fields, quint32(name.size()));
    put16(fields, 0); // extra field

    put32(m_package, 0x04034b50);
    m_package += fields;
    m_package += name;
    m_package.append(packed);

    put32(m_directory, 0x02014b50);
    put16(m_directory, 20); // made by
    m_directory += fields;
    put16(m_directory, 0); // comment
    put16(m_directory, 0); // disk
    put16(m_directory, 0); // internal attributes
    put32(m_directory, 0); // external attributes
    put32(m_directory, offset);
    m_directory += name;
    ++m_entries;
}

QByteArray ZipWriter::finish()
{
    // The directory follows the last entry. The end record gives the entry count twice (on this
    // disk and in all), then the directory's size and offset.
    const quint32 directoryOffset = quint32(m_package.size());
    m_package += m_directory;
    put32(m_package, 0x06054b50);
    put16(m_package, 0); // disk
    put16(m_package, 0); // disk of the directory
    put16(m_package, quint32(m_entries));
    put16(m_package, quint32(m_entries));
    put32(m_package, quint32(m_directory.size()));
    put32(m_package, directoryOffset);
    put16(m_package, 0); // comment
    // Cleared so the same writer can build another package.
    m_directory.clear();
    m_entries = 0;
    return std::exchange(m_package, QByteArray());
}

} // namespace wexo::sheet
