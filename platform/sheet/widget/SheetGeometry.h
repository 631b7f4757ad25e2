#pragma once

#include <functional>
#include <vector>

namespace wexo::sheet {

// Where the rows (or the columns) of a sheet lie on a device: band n, counted
// from 1, starts at start(n) and is extent(n) device units wide; hidden bands
// take no room. Offsets are accumulated before rounding so that a long run of
// bands does not drift.
class SheetGeometry
{
public:
    using SizeOf = std::function<double(int)>;
    using HiddenOf = std::function<bool(int)>;

    SheetGeometry() = default;
    // count bands, each sizeOf(n) points wide unless hiddenOf(n); unitsPerPoint
    // converts points to device units (zoom included).
    SheetGeometry(int count, const SizeOf& sizeOf, const HiddenOf& hiddenOf, double unitsPerPoint);

    int count() const { return static_cast<int>(m_starts.size()) - 1; }
    int start(int band) const;
    int extent(int band) const { return start(band + 1) - start(band); }
    int total() const { return m_starts.back(); }
    // The shown band that covers the position, or 0 before the first and
    // count() + 1 past the last.
    int bandAt(int position) const;
    // The nearest band edge at or before (at or after) the position; the
    // ends of the run bound both. A view scrolled to an edge shows its first
    // band whole.
    int edgeAtOrBefore(int position) const;
    int edgeAtOrAfter(int position) const;
    // The next (previous) shown band after (before) band; band itself when
    // there is none.
    int nextShown(int band) const;
    int previousShown(int band) const;

private:
    std::vector<int> m_starts{0}; // m_starts[n - 1] is the start of band n
};

} // namespace wexo::sheet
