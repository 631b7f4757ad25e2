#pragma once

#include "ZipDirectory.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

namespace wexo::sheet {

// The expanded bytes of one entry of a zip package, a piece at a time, as
// the zip reader of liborcus 0.17 would give them whole: the packed bytes
// its directory states, after the entry's own header; stored ones as they
// are, deflated ones expanded to at most the size the directory states. A
// large part is read in the memory of a piece; one of no more than
// WholeSize comes whole, in one. Refuses (throws
// std::runtime_error naming the part) packed bytes outside the package, a
// method other than storing and deflating, and deflated bytes that are
// damaged or expand to less than the size stated.
class ZipEntryStream
{
public:
    static constexpr qsizetype PieceSize = 1 << 18;
    static constexpr qsizetype WholeSize = 16 << 20;

    ZipEntryStream(const QByteArray& package, const ZipDirectory& directory,
                   const ZipDirectory::Entry& entry);
    ~ZipEntryStream();
    ZipEntryStream(const ZipEntryStream&) = delete;
    ZipEntryStream& operator=(const ZipEntryStream&) = delete;

    // The next piece, empty at the end.
    QByteArray next();
    // Whether the last piece was given.
    bool atEnd() const { return m_ended; }

private:
    std::runtime_error damaged(const QString& why) const;

    const QByteArray& m_package;
    const ZipDirectory::Entry& m_entry;
    qint64 m_data = 0;  // where the packed bytes begin
    qint64 m_given = 0; // the expanded bytes given so far
    qsizetype m_pieceSize = PieceSize;
    struct Inflater;
    std::unique_ptr<Inflater> m_inflater; // deflated entries only
    bool m_ended = false;
};

} // namespace wexo::sheet
