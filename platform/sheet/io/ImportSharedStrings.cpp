/*
 * Builds the shared string table in the context. stringPlaces gets one slot per entry, in arrival
 * order, holding an index into texts, NoText or TooLong. Entries the scan covers, empty runs or
 * guided texts, take the scan's text by position. Both scan lists are walked by cursors that only
 * move forward, so they must be ascending.
 */
#include "ImportSharedStrings.h"

#include "CellTextBound.h"
#include "ImportContext.h"

#include <algorithm>
#include <utility>

namespace wexo::sheet {

ImportSharedStrings::ImportSharedStrings(ImportContext& context, std::size_t count,
                                         const Runs& emptyStrings, const Texts& guidedStrings)
    : m_context(context), m_emptyStrings(emptyStrings), m_guidedStrings(guidedStrings)
{
    std::size_t empty = 0;
    for (const auto& [first, length] : emptyStrings)
        empty += length;
    m_context.stringPlaces.reserve(count);
    // Only non-empty entries need room in texts. std::min keeps the subtraction from wrapping:
    // count 10 with 3 empty reserves 7, and count 2 with 5 empty reserves 0.
    m_context.texts.reserve(count - std::min(count, empty));
}

bool ImportSharedStrings::nextIsEmpty()
{
    const std::size_t index = m_context.stringPlaces.size();
    // A run (first, length) covers first through first+length-1. Run (4,2) covers 4 and 5, so at
    // index 6 it is passed.
    while (m_nextEmpty < m_emptyStrings.size() &&
           m_emptyStrings[m_nextEmpty].first + m_emptyStrings[m_nextEmpty].second <= index)
        ++m_nextEmpty;
    return m_nextEmpty < m_emptyStrings.size() && m_emptyStrings[m_nextEmpty].first <= index;
}

std::optional<QString> ImportSharedStrings::scannedText()
{
    const std::size_t index = m_context.stringPlaces.size();
    // An empty run wins over a guided text at the same index.
    if (nextIsEmpty())
        return QString();
    while (m_nextGuided < m_guidedStrings.size() && m_guidedStrings[m_nextGuided].first < index)
        ++m_nextGuided;
    if (m_nextGuided < m_guidedStrings.size() && m_guidedStrings[m_nextGuided].first == index)
        return m_guidedStrings[m_nextGuided].second;
    return std::nullopt;
}

std::size_t ImportSharedStrings::store(QString text, qsizetype length)
{
    const std::size_t index = m_context.stringPlaces.size();
    // The bound is checked first. A text left unbuilt because it was too long is then recorded as
    // TooLong, not NoText.
    if (!CellTextBound::fits(length)) {
        m_context.stringPlaces.push_back(ImportContext::TooLong);
    } else if (text.isEmpty()) {
        m_context.stringPlaces.push_back(ImportContext::NoText);
    } else {
        m_context.stringPlaces.push_back(std::int32_t(m_context.texts.size()));
        m_context.texts.push_back(std::move(text));
    }
    return index;
}

std::size_t ImportSharedStrings::storeScanned(const QString& text)
{
    // A scanned text is counted from the QString itself, since no UTF-8 form exists for it.
    return store(text, CellTextBound::characters(text));
}

std::size_t ImportSharedStrings::append(std::string_view s)
{
    if (const auto scanned = scannedText())
        return storeScanned(*scanned);
    // Counted before it is converted: a text past the bound is never built.
    const qsizetype length = CellTextBound::utf8Characters(s);
    return store(CellTextBound::fits(length) ? fromUtf8View(s) : QString(), length);
}

std::size_t ImportSharedStrings::add(std::string_view s)
{
    return append(s);
}

void ImportSharedStrings::append_segment(std::string_view s)
{
    const qsizetype length = CellTextBound::utf8Characters(s);
    // Every segment is counted, even past the bound, so commit sees the true total. Once the total
    // passes the bound, no later segment is converted.
    m_segmentsLength += length;
    if (CellTextBound::fits(m_segmentsLength))
        m_segments += fromUtf8View(s);
}

std::size_t ImportSharedStrings::commit_segments()
{
    // The buffer is cleared before the scan is asked. The next entry starts empty even when the
    // scan replaces this one.
    QString text = std::exchange(m_segments, QString());
    const qsizetype length = std::exchange(m_segmentsLength, 0);
    if (const auto scanned = scannedText())
        return storeScanned(*scanned);
    return store(std::move(text), length);
}

} // namespace wexo::sheet
