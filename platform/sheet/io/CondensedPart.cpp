/*
 * Pieces wait in m_pending, m_head marking how far into it bytes are dealt with and m_keptUpTo the
 * part offset m_head stands for. Keeping copies the dealt-with bytes into m_kept, while leaving
 * out only moves past them. finish keeps what remains and returns the kept bytes.
 */
#include "CondensedPart.h"

#include <algorithm>
#include <utility>

namespace wexo::sheet {

void CondensedPart::append(const QByteArray& piece)
{
    // The dealt-with front is dropped only when a new piece comes, so the buffer is compacted once
    // per piece rather than on each keep.
    if (m_head > 0) {
        m_pending.remove(0, m_head);
        m_head = 0;
    }
    m_pending.append(piece);
}

void CondensedPart::keepUpTo(qint64 offset)
{
    // An offset at or behind m_keptUpTo keeps nothing; one past the waiting bytes keeps only
    // those.
    const qsizetype count =
        qsizetype(std::clamp<qint64>(offset - m_keptUpTo, 0, m_pending.size() - m_head));
    // All that waits, and nothing kept before: the bytes are shared.
    if (m_kept.isEmpty() && m_head == 0 && count == m_pending.size())
        m_kept = std::exchange(m_pending, QByteArray());
    else
        m_kept.append(m_pending.constData() + m_head, count);
    // After the move m_pending is empty, so the head starts again at 0.
    m_head = m_pending.isEmpty() ? 0 : m_head + count;
    m_keptUpTo += count;
}

void CondensedPart::leaveOut(qint64 from, qint64 to)
{
    keepUpTo(from);
    // Clamped the same way: a span reaching past the waiting bytes leaves out only those.
    const qsizetype count =
        qsizetype(std::clamp<qint64>(to - m_keptUpTo, 0, m_pending.size() - m_head));
    m_head += count;
    m_keptUpTo += count;
    m_condensed = m_condensed || count > 0;
}

QByteArray CondensedPart::finish()
{
    // Keeps everything still waiting, then resets so the object can take the next part.
    keepUpTo(m_keptUpTo + m_pending.size() - m_head);
    m_pending.clear();
    m_head = 0;
    m_keptUpTo = 0;
    m_condensed = false;
    return std::exchange(m_kept, QByteArray());
}

} // namespace wexo::sheet
