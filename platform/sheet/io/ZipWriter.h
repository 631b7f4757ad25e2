#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace wexo::sheet {

// Writes a zip package in memory, entry after entry in the order added,
// each under a header of its own (no extra fields, no data descriptors),
// then the directory.
class ZipWriter
{
public:
    // An entry stored as it is.
    void addStored(const QByteArray& name, QByteArrayView data);
    // An entry whose bytes are packed already, by method (8 deflated), with
    // the CRC-32 and size of what they expand to.
    void addPacked(const QByteArray& name, quint16 method, QByteArrayView packed, quint32 crc,
                   quint32 size);
    // The package; the writer is empty after.
    QByteArray finish();

    static quint32 crc32(QByteArrayView data);

private:
    QByteArray m_package;
    QByteArray m_directory;
    int m_entries = 0;
};

} // namespace wexo::sheet
