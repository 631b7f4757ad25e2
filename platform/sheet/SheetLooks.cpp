/*
 * Keeps a look for every place of a sheet as bands of rows, each cut into runs of columns, where
 * each run holds an index into a growing list of distinct formats. apply is the core step: it cuts
 * bands and runs at the area's edges so the area is made of whole runs, gives each run its new
 * look through lookIndex, then joins neighbours that became alike. set and the inserts reuse the
 * same cut, shift and join steps. m_runCount is the total of runs over all bands; splits and joins
 * adjust it as they go, while the inserts recount it because they drop entries pushed past the
 * sheet.
 */
#include "SheetLooks.h"

#include "SheetError.h"

#include <algorithm>
#include <iterator>

namespace wexo::sheet {

// The plain look is index 0, and one band at row 1 with one run at column 1 covers the sheet.
// Joins and inserts never remove the band at row 1 or a band's run at column 1, so the prev of an
// upper_bound of any position of at least 1 always exists.
SheetLooks::SheetLooks() : m_formats{CellFormat()}, m_bands{{1, Runs{{1, 0}}}} {}

const CellFormat& SheetLooks::at(int row, int col) const
{
    // Rows and columns below 1 are read as 1, so the search never steps before the first band or
    // run.
    const auto band = std::prev(m_bands.upper_bound(std::max(row, 1)));
    const auto run = std::prev(band->second.upper_bound(std::max(col, 1)));
    return m_formats[std::size_t(run->second)];
}

int SheetLooks::lookIndex(const CellFormat& format)
{
    // A sheet is given a few looks: they are found by a look through them.
    const auto found = std::find(m_formats.begin(), m_formats.end(), format);
    if (found != m_formats.end())
        return int(found - m_formats.begin());
    // m_formats only grows, so indices already handed out stay valid.
    m_formats.push_back(format);
    return int(m_formats.size() - 1);
}

void SheetLooks::splitBand(int row)
{
    // r2 + 1 reaches MaxRow + 1 when the area ends at the last row, and no band may begin past the
    // sheet.
    if (row > MaxRow)
        return;
    const auto before = std::prev(m_bands.upper_bound(row));
    if (before->first != row) {
        // The new band copies the runs of the band it cuts, so rows on both sides keep their
        // looks; the copied runs add to the count.
        m_bands.emplace_hint(std::next(before), row, before->second);
        m_runCount += before->second.size();
    }
}

void SheetLooks::splitRun(Runs& runs, int col)
{
    if (col > MaxCol)
        return;
    const auto before = std::prev(runs.upper_bound(col));
    if (before->first != col) {
        runs.emplace_hint(std::next(before), col, before->second);
        ++m_runCount;
    }
}

void SheetLooks::joinRuns(Runs& runs, int first, int last)
{
    auto it = runs.upper_bound(first);
    // Starting at the run holding first lets that run join the run before it; the first run has
    // nothing before it.
    if (it != runs.begin() && std::prev(it) != runs.begin())
        --it;
    while (it != runs.end() && it->first <= last) {
        if (it != runs.begin() && it->second == std::prev(it)->second) {
            it = runs.erase(it);
            --m_runCount;
        } else
            ++it;
    }
}

void SheetLooks::joinBands(int first, int last)
{
    auto it = m_bands.upper_bound(first);
    if (it != m_bands.begin() && std::prev(it) != m_bands.begin())
        --it;
    // last + 1 lets the band just below the area join the changed bands.
    while (it != m_bands.end() && it->first <= last + 1) {
        if (it != m_bands.begin() && it->second == std::prev(it)->second) {
            m_runCount -= it->second.size();
            it = m_bands.erase(it);
        } else
            ++it;
    }
}

void SheetLooks::apply(const CellRange& area, const std::function<void(CellFormat&)>& change)
{
    const int r1 = std::max(area.r1, 1);
    const int r2 = std::min(area.r2, MaxRow);
    const int c1 = std::max(area.c1, 1);
    const int c2 = std::min(area.c2, MaxCol);
    if (r1 > r2 || c1 > c2)
        return;
    // On a fresh sheet, for rows 2 to 3 and column 2, bands begin at rows 1, 2 and 4, and band 2
    // has runs at columns 1, 2 and 3. Only the run at column 2 changes, giving 5 runs in all.
    splitBand(r1);
    splitBand(r2 + 1);
    for (auto band = m_bands.find(r1); band != m_bands.end() && band->first <= r2; ++band) {
        Runs& runs = band->second;
        splitRun(runs, c1);
        splitRun(runs, c2 + 1);
        for (auto run = runs.find(c1); run != runs.end() && run->first <= c2; ++run) {
            CellFormat format = m_formats[std::size_t(run->second)];
            change(format);
            run->second = lookIndex(format);
        }
        joinRuns(runs, c1, c2 + 1);
    }
    joinBands(r1, r2);
    // The check runs after the change, so the looks stay changed when it throws.
    if (m_runCount > MostRuns)
        throw SheetError(
            SheetError::BadArgument,
            QStringLiteral("the looks of the sheet take more than %1 runs").arg(qint64(MostRuns)));
}

void SheetLooks::set(const CellRange& area, const CellFormat& format)
{
    apply(area, [&](CellFormat& look) { look = format; });
}

void SheetLooks::insertRows(int first, int count)
{
    splitBand(first);
    std::map<int, Runs> moved;
    for (auto& [row, runs] : m_bands) {
        // The band at row 1 never moves, so row 1 stays covered. The band cut at first moves down,
        // which stretches the band before it over the inserted rows; for example, inserting at row
        // 5 gives them row 4's look, or row 1's when first is 1.
        const int to = row >= first && row > 1 ? row + count : row;
        // Bands pushed past MaxRow are dropped, which is why the count is rebuilt.
        if (to <= MaxRow)
            moved.emplace(to, std::move(runs));
    }
    m_bands = std::move(moved);
    recount();
    // The cut at first may have split one band into two alike bands; this joins them back.
    joinBands(first, first + count);
}

void SheetLooks::insertCols(int first, int count)
{
    for (auto& [row, runs] : m_bands) {
        splitRun(runs, first);
        Runs moved;
        for (const auto& [col, look] : runs) {
            const int to = col >= first && col > 1 ? col + count : col;
            if (to <= MaxCol)
                moved.emplace(to, look);
        }
        runs = std::move(moved);
    }
    recount();
    // Runs dropped off the right edge can leave runs, and whole bands, alike, so everything is
    // joined.
    for (auto& [row, runs] : m_bands)
        joinRuns(runs, 1, MaxCol);
    joinBands(1, MaxRow);
}

void SheetLooks::recount()
{
    m_runCount = 0;
    for (const auto& [row, runs] : m_bands)
        m_runCount += runs.size();
}

} // namespace wexo::sheet
