#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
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
    // An entry deflated, as spreadsheet programs pack theirs (at the
    // fastest level).
    void addDeflated(const QByteArray& name, QByteArrayView data);
    // An entry whose bytes are packed already, by method (8 deflated), with
    // the CRC-32 and size of what they expand to.
    void addPacked(const QByteArray& name, quint16 method, QByteArrayView packed, quint32 crc,
                   quint32 size);
    // The package; the writer is empty after.
    QByteArray finish();

    static quint32 crc32(QByteArrayView data);

    // The package with the entries of the names in replaced (the first of
    // each name, the one a reader takes) holding those bytes, stored or
    // deflated, and every other entry its packed bytes as they are, in the
    // order of its directory. An entry whose bytes lie outside the package
    // is no part to read and is left out. Throws std::runtime_error for a
    // damaged directory (see ZipDirectory).
    enum class Packing { Stored, Deflated };
    static QByteArray replacing(const QByteArray& package,
                                const QHash<QByteArray, QByteArray>& replaced, Packing packing);

private:
    QByteArray m_package;
    QByteArray m_directory;
    int m_entries = 0;
};

} // namespace wexo::sheet
