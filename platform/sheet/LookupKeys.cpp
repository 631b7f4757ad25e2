/*
 * Remembers which lookup lines were read before and keeps their computed places, each tagged with
 * a generation and visibility. keep stores places after dropping stale or same-line entries and
 * trimming the oldest to stay within the place and line limits. find answers only for an exact
 * match of line, generation and visibility.
 */
#include "LookupKeys.h"

#include <algorithm>

namespace wexo::sheet {

// The first call for a line answers false and records it; once MaxLines are held, slots are
// overwritten in rotation.
bool LookupKeys::readBefore(const Line& line)
{
    if (std::find(m_read.begin(), m_read.end(), line) != m_read.end())
        return true;
    if (m_read.size() < MaxLines)
        m_read.push_back(line);
    else
        m_read[m_readNext++ % MaxLines] = line;
    return false;
}

LookupKeys::Places LookupKeys::find(const Line& line, std::uint64_t generation,
                                    std::uint64_t visibility) const
{
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept& k) {
        return k.line == line && k.generation == generation && k.visibility == visibility;
    });
    return kept != m_kept.end() ? kept->places : nullptr;
}

void LookupKeys::keep(const Line& line, std::uint64_t generation, std::uint64_t visibility,
                      Places places)
{
    // Null results, or ones larger than MaxPlaces, are not kept.
    if (!places || places->size() > MaxPlaces)
        return;
    // What belongs to another generation or visibility is read no more.
    std::erase_if(m_kept, [&](const Kept& k) {
        // An entry for the same line goes too, so each line is kept at most once.
        const bool old = k.line == line || k.generation != generation || k.visibility != visibility;
        if (old)
            m_places -= k.places->size();
        return old;
    });
    m_places += places->size();
    // The oldest entries go until the places fit and one more line has room.
    while (m_places > MaxPlaces || m_kept.size() >= MaxLines) {
        m_places -= m_kept.front().places->size();
        m_kept.erase(m_kept.begin());
    }
    m_kept.push_back({line, generation, visibility, std::move(places)});
}

} // namespace wexo::sheet
