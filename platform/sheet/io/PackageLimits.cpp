#include "PackageLimits.h"

#include <QtEndian>

namespace wexo::sheet::PackageLimits {

namespace {

constexpr quint32 EndOfDirectory = 0x06054b50;
constexpr quint32 DirectoryEntry = 0x02014b50;
constexpr quint32 LocalHeader = 0x04034b50;
constexpr qsizetype EndRecordSize = 22;
constexpr qsizetype EntrySize = 46;
constexpr qsizetype LocalSize = 30;

// Little-endian fields of the package, read only where they lie inside it.
class Bytes
{
public:
    explicit Bytes(const QByteArray& data) : m_data(data) {}

    bool has(qint64 at, qint64 size) const
    {
        return at >= 0 && size >= 0 && at + size <= m_data.size();
    }
    quint16 u16(qint64 at) const { return qFromLittleEndian<quint16>(m_data.constData() + at); }
    quint32 u32(qint64 at) const { return qFromLittleEndian<quint32>(m_data.constData() + at); }
    qsizetype size() const { return m_data.size(); }

private:
    const QByteArray& m_data;
};

// The end record the zip reader of liborcus takes: the last one in the
// file, wherever it stands (the reader scans back from the end).
qint64 findEndRecord(const Bytes& bytes)
{
    for (qint64 at = bytes.size() - 4; at >= 0; --at) {
        if (bytes.u32(at) == EndOfDirectory)
            return at;
    }
    return -1;
}

QString checkSizes(quint64 packed, quint64 expanded, qint64 packageSize, qint64& total)
{
    if (packed > quint64(packageSize))
        return QStringLiteral("a part claims %1 packed bytes of a smaller package").arg(packed);
    if (expanded > quint64(LargestPart))
        return QStringLiteral("a part expands to %1 bytes").arg(expanded);
    if (expanded > quint64(1024 * 1024) && expanded > packed * quint64(LargestRatio))
        return QStringLiteral("a part claims to expand %1 times").arg(expanded / (packed + 1));
    total += qint64(expanded);
    if (total > LargestTotal)
        return QStringLiteral("the package expands to more than %1 bytes").arg(LargestTotal);
    return QString();
}

} // namespace

QString check(const QByteArray& package)
{
    // Whatever the file's first bytes, the zip reader opens it by its
    // directory: the sizes are checked wherever the reader would find one.
    const Bytes bytes(package);
    const qint64 end = findEndRecord(bytes);
    if (end < 0)
        return QString();
    if (!bytes.has(end, EndRecordSize))
        return QStringLiteral("the package directory is damaged");
    const qint64 directory = bytes.u32(end + 16);
    if (bytes.u16(end + 10) == 0xFFFF || directory == 0xFFFFFFFF)
        return QStringLiteral("the package is in the 64-bit zip form");
    qint64 total = 0;
    qint64 localTotal = 0;
    int parts = 0;
    // The reader takes entry after entry for as long as they begin like
    // one, whatever count the end record states.
    for (qint64 at = directory; bytes.has(at, 4) && bytes.u32(at) == DirectoryEntry;) {
        if (++parts > MostParts)
            return QStringLiteral("the package has more than %1 parts").arg(MostParts);
        if (!bytes.has(at, EntrySize))
            return QStringLiteral("the package directory is damaged");
        const QString why = checkSizes(bytes.u32(at + 20), bytes.u32(at + 24), bytes.size(), total);
        if (!why.isEmpty())
            return why;
        // The part's own header may state other sizes; they must pass too.
        const qint64 local = bytes.u32(at + 42);
        if (bytes.has(local, LocalSize) && bytes.u32(local) == LocalHeader) {
            const QString localWhy =
                checkSizes(bytes.u32(local + 18), bytes.u32(local + 22), bytes.size(), localTotal);
            if (!localWhy.isEmpty())
                return localWhy;
        }
        at += EntrySize + bytes.u16(at + 28) + bytes.u16(at + 30) + bytes.u16(at + 32);
    }
    return QString();
}

} // namespace wexo::sheet::PackageLimits
