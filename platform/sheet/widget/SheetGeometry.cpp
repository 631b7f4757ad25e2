/*
 * Builds, once, the rounded start of every band, plus the end of the last, and answers lookups by
 * binary search over that sorted list. Rounding the running sum keeps edges from drifting: three
 * bands of 10.4 units start at 0, 10, 21 and end at 31, where summing rounded sizes would end at
 * 30.
 */
#include "SheetGeometry.h"

#include <algorithm>
#include <cmath>

namespace wexo::sheet {

SheetGeometry::SheetGeometry(int count, const SizeOf& sizeOf, const HiddenOf& hiddenOf,
                             double unitsPerPoint)
{
    m_starts.reserve(static_cast<size_t>(count) + 1);
    double position = 0;
    for (int band = 1; band <= count; ++band) {
        if (!hiddenOf(band)) {
            position += sizeOf(band) * unitsPerPoint;
        }
        // A hidden band adds nothing, so it starts where the next one starts and its extent is 0.
        m_starts.push_back(static_cast<int>(std::lround(position)));
    }
}

int SheetGeometry::start(int band) const
{
    // Bands out of range read the run's first start or its total.
    const int clamped = std::clamp(band, 1, count() + 1);
    return m_starts[static_cast<size_t>(clamped) - 1];
}

int SheetGeometry::bandAt(int position) const
{
    if (position < 0) {
        return 0;
    }
    // The first band whose end lies beyond the position; hidden bands end
    // where they start, so they are never the answer.
    const auto end = std::upper_bound(m_starts.begin() + 1, m_starts.end(), position);
    // The found index equals the band number. With starts {0,10,10,25}, position 12 gives band 3,
    // skipping hidden band 2.
    return static_cast<int>(end - m_starts.begin());
}

int SheetGeometry::edgeAtOrBefore(int position) const
{
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    return after == m_starts.begin() ? m_starts.front() : *(after - 1);
}

int SheetGeometry::edgeAtOrAfter(int position) const
{
    const auto edge = std::lower_bound(m_starts.begin(), m_starts.end(), position);
    return edge == m_starts.end() ? m_starts.back() : *edge;
}

int SheetGeometry::nextShown(int band) const
{
    for (int next = band + 1; next <= count(); ++next) {
        if (extent(next) > 0) {
            return next;
        }
    }
    return band;
}

int SheetGeometry::previousShown(int band) const
{
    for (int previous = band - 1; previous >= 1; --previous) {
        if (extent(previous) > 0) {
            return previous;
        }
    }
    return band;
}

} // namespace wexo::sheet
