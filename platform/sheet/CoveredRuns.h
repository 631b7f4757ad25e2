#pragma once

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace wexo::sheet {

// The lines (columns or rows) a set of runs first..last covers, kept as
// sorted runs that neither overlap nor touch: whether a line is covered is
// found by a search, whatever the runs' number and length.
class CoveredRuns
{
public:
    explicit CoveredRuns(std::vector<std::pair<int, int>> runs = {})
    {
        std::sort(runs.begin(), runs.end());
        for (const auto& [first, last] : runs) {
            if (!m_runs.empty() && first <= m_runs.back().second + 1)
                m_runs.back().second = std::max(m_runs.back().second, last);
            else if (first <= last)
                m_runs.push_back({first, last});
        }
    }

    bool covers(int line) const
    {
        const auto after = std::upper_bound(m_runs.begin(), m_runs.end(),
                                            std::pair{line, std::numeric_limits<int>::max()});
        return after != m_runs.begin() && std::prev(after)->second >= line;
    }

private:
    std::vector<std::pair<int, int>> m_runs;
};

} // namespace wexo::sheet
