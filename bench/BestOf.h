#pragma once

#include <QElapsedTimer>
#include <algorithm>

namespace wexo::bench {

// How often a timed piece of work runs; the best run counts, so that a busy
// machine disturbs the figures as little as it can.
constexpr int Runs = 3;

// The fastest of Runs runs of work, in nanoseconds; -1 when a run fails
// (work returns false).
template <typename Work> qint64 bestOf(Work work)
{
    qint64 best = -1;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!work())
            return -1;
        const qint64 elapsed = timer.nsecsElapsed();
        best = best < 0 ? elapsed : std::min(best, elapsed);
    }
    return best;
}

inline double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

} // namespace wexo::bench
