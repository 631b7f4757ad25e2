#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

namespace wexo::sheet {

// The directory of a zip package as the zip reader of liborcus 0.17 reads
// it: the last end record in the file, wherever it stands, and entry after
// entry from where it says the directory begins, for as long as they begin
// like one (whatever count the end record states). Fields are read only
// where they lie inside the package; what is not there is damage.
class ZipDirectory
{
public:
    struct Entry
    {
        QByteArray name;
        quint16 method = 0; // 0 stored, 8 deflated
        quint32 crc = 0;
        quint32 packedSize = 0;
        quint32 size = 0;        // expanded
        quint32 localHeader = 0; // offset of the entry's own header
        // The sizes the entry's own header states, when the package holds it.
        std::optional<std::pair<quint32, quint32>> localSizes; // (packed, expanded)
    };

    // Reads the directory; a package without an end record has none
    // (isZip() false). Throws std::runtime_error for a directory that is
    // damaged, in the 64-bit zip form, or of more than mostEntries entries.
    ZipDirectory(const QByteArray& package, int mostEntries);

    bool isZip() const { return m_isZip; }
    const std::vector<Entry>& entries() const { return m_entries; }
    // The entry the reader takes for a name: the first of that name.
    const Entry* find(const QString& name) const;
    // Where the entry's packed bytes begin, as the reader finds them: after
    // its own header, whose name and extra field lengths it takes; nothing
    // when the header or the bytes lie outside the package.
    std::optional<qint64> dataOffset(const Entry& entry) const;

private:
    const QByteArray& m_package;
    bool m_isZip = false;
    std::vector<Entry> m_entries;
};

} // namespace wexo::sheet
