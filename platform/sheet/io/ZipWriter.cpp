#include "ZipWriter.h"

#include <QtEndian>
#include <algorithm>
#include <utility>
#include <zlib.h>

namespace wexo::sheet {

namespace {

void put16(QByteArray& out, quint32 value)
{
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
    for (qsizetype at = 0; at < data.size(); at += Largest)
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(data.data() + at),
                      uInt(std::min(Largest, data.size() - at)));
    return quint32(crc);
}

void ZipWriter::addStored(const QByteArray& name, QByteArrayView data)
{
    addPacked(name, 0, data, crc32(data), quint32(data.size()));
}

void ZipWriter::addPacked(const QByteArray& name, quint16 method, QByteArrayView packed,
                          quint32 crc, quint32 size)
{
    const quint32 offset = quint32(m_package.size());
    QByteArray fields;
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
    m_directory.clear();
    m_entries = 0;
    return std::exchange(m_package, QByteArray());
}

} // namespace wexo::sheet
