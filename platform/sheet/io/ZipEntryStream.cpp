/*
 * Hands out one entry's bytes a piece at a time. The constructor finds the packed data through the
 * directory and picks a piece size. For a deflated entry it also opens a raw inflate stream over
 * the packed bytes. Each call to next() then either slices the stored bytes or inflates into a
 * buffer no larger than what remains of the stated size. The stream holds references to the
 * package and the entry, so both must outlive it.
 */
#include "ZipEntryStream.h"

#include <algorithm>
#include <new>
#include <zlib.h>

namespace wexo::sheet {

namespace {

constexpr quint16 Stored = 0;
constexpr quint16 Deflated = 8;

} // namespace

struct ZipEntryStream::Inflater
{
    z_stream stream{};
    // Set only after inflateInit2 succeeds, so the destructor ends only an opened stream, even
    // when the constructor throws afterwards.
    bool open = false;
    ~Inflater()
    {
        if (open)
            inflateEnd(&stream);
    }
};

ZipEntryStream::ZipEntryStream(const QByteArray& package, const ZipDirectory& directory,
                               const ZipDirectory::Entry& entry)
    : m_package(package), m_entry(entry)
{
    const std::optional<qint64> data = directory.dataOffset(entry);
    if (!data)
        throw damaged(QStringLiteral("its bytes lie outside the package"));
    m_data = *data;
    // A stored entry is measured by its packed size, a deflated one by its stated expanded size.
    // At or under WholeSize the piece is the whole entry, at least 1 byte: a 1000-byte entry comes
    // as one 1000-byte piece, and an empty one ends on the first call.
    const qint64 size = entry.method == Stored ? entry.packedSize : entry.size;
    if (size <= WholeSize)
        m_pieceSize = qsizetype(std::max<qint64>(size, 1));
    if (entry.method == Stored)
        return;
    if (entry.method != Deflated)
        throw damaged(QStringLiteral("it is packed in a way the reader does not know"));
    m_inflater = std::make_unique<Inflater>();
    m_inflater->stream.next_in =
        reinterpret_cast<Bytef*>(const_cast<char*>(m_package.constData() + m_data));
    m_inflater->stream.avail_in = entry.packedSize;
    // Negative window bits select raw deflate without a zlib header, the form zip entries hold. A
    // failed init is reported as out of memory.
    if (inflateInit2(&m_inflater->stream, -MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
    m_inflater->open = true;
}

ZipEntryStream::~ZipEntryStream() = default;

std::runtime_error ZipEntryStream::damaged(const QString& why) const
{
    return std::runtime_error(QStringLiteral("its part %1 is damaged (%2)")
                                  .arg(QString::fromUtf8(m_entry.name), why)
                                  .toStdString());
}

QByteArray ZipEntryStream::next()
{
    if (m_ended)
        return QByteArray();
    if (!m_inflater) {
        const qint64 size = std::min<qint64>(m_pieceSize, m_entry.packedSize - m_given);
        const QByteArray piece = m_package.mid(m_data + m_given, size);
        m_given += size;
        m_ended = m_given >= m_entry.packedSize;
        return piece;
    }
    // At most the size stated: the reader expands into a buffer of it.
    const qint64 wanted = std::min<qint64>(m_pieceSize, qint64(m_entry.size) - m_given);
    QByteArray piece(wanted, Qt::Uninitialized);
    z_stream& stream = m_inflater->stream;
    stream.next_out = reinterpret_cast<Bytef*>(piece.data());
    stream.avail_out = uInt(wanted);
    // Inflates until the piece is full or the stream ends. Any result other than Z_OK or
    // Z_STREAM_END, such as when truncated input lets zlib make no progress, is reported as
    // damage.
    while (stream.avail_out > 0) {
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK)
            throw damaged(QStringLiteral("its packed bytes do not expand"));
    }
    piece.truncate(wanted - qint64(stream.avail_out));
    m_given += piece.size();
    // An early stream end leaves room in the piece and ends the stream. If that falls short of the
    // stated size it throws: 60 of 100 bytes gives "it expands to 60 of the 100 bytes it states".
    m_ended = m_given >= qint64(m_entry.size) || stream.avail_out > 0;
    if (m_ended && m_given < qint64(m_entry.size))
        throw damaged(QStringLiteral("it expands to %1 of the %2 bytes it states")
                          .arg(m_given)
                          .arg(m_entry.size));
    return piece;
}

} // namespace wexo::sheet
