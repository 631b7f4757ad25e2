#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace wexo::sheet {

// The bytes of a part as they stream in, less spans left out: what a reader
// is handed in place of the part. Spans are left out in the order of the
// part, each past what was kept before; a byte of the part is kept once it
// is known to stay, so that only the piece being read waits in memory.
class CondensedPart
{
public:
    // The next piece of the part (shared, not copied, where it can be).
    void append(const QByteArray& piece);
    // Keeps the part's bytes before offset (counted in the part).
    void keepUpTo(qint64 offset);
    // Keeps the part's bytes before from and leaves out those from..to.
    void leaveOut(qint64 from, qint64 to);
    // Whether a span was left out.
    bool condensed() const { return m_condensed; }
    // The bytes kept so far.
    qint64 keptSize() const { return m_kept.size(); }
    // What is kept, with the rest of the part; the object is empty after.
    QByteArray finish();

private:
    QByteArray m_pending; // the part's bytes from m_keptUpTo on, from m_head
    qsizetype m_head = 0;
    qint64 m_keptUpTo = 0;
    QByteArray m_kept;
    bool m_condensed = false;
};

} // namespace wexo::sheet
