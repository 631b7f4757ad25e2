#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

namespace wexo::bench {

// How often a timed piece of work runs; the best run counts, so that a busy
// machine disturbs the figures as little as it can.
constexpr int Runs = 3;

// Processor time (user and system) of this process and of its ended
// children so far, in nanoseconds.
inline qint64 processorNanoseconds()
{
    timespec self{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &self);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto ns = [](const timeval& t) {
        return qint64(t.tv_sec) * 1000000000 + t.tv_usec * 1000;
    };
    return qint64(self.tv_sec) * 1000000000 + self.tv_nsec + ns(children.ru_utime) +
           ns(children.ru_stime);
}

// Whether bestOf measures processor time rather than elapsed time
// (WEXO_BENCH_CLOCK=cpu): on a machine others share, elapsed times vary with
// their load far more than processor times do.
inline bool measuresProcessorTime()
{
    static const bool cpu = [] {
        const char* clock = std::getenv("WEXO_BENCH_CLOCK");
        return clock && std::strcmp(clock, "cpu") == 0;
    }();
    return cpu;
}

// The fastest of Runs runs of work, in nanoseconds of elapsed time (or of
// processor time, see measuresProcessorTime); -1 when a run fails (work
// returns false).
template <typename Work> qint64 bestOf(Work work)
{
    qint64 best = -1;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const qint64 processor = processorNanoseconds();
        if (!work())
            return -1;
        const qint64 elapsed =
            measuresProcessorTime() ? processorNanoseconds() - processor : timer.nsecsElapsed();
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
