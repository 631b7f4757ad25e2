#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <sys/resource.h>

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

// Processor time (user and system) of this process or of its ended children.
inline double processorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Elapsed and processor seconds of a piece of work.
struct Timing
{
    double seconds = 0;
    double processor = 0;

    Timing& operator+=(const Timing& other)
    {
        seconds += other.seconds;
        processor += other.processor;
        return *this;
    }
    void keepBest(const Timing& other)
    {
        if (seconds == 0 || other.seconds < seconds)
            seconds = other.seconds;
        if (processor == 0 || other.processor < processor)
            processor = other.processor;
    }
};

template <typename Work> Timing timed(int who, Work work)
{
    const double processor = processorSeconds(who);
    QElapsedTimer timer;
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1e9, processorSeconds(who) - processor};
}

inline double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

} // namespace wexo::bench
