/*
 * Cuts a count into near-equal consecutive runs, starts a thread for each after the first, and
 * works run 0 on the caller. The run() without an index wraps its callback and delegates to the
 * indexed one. Joining comes last, so the callback need only live until run() returns.
 */
#include "base/parallelruns.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {
// More threads than this take page faults no faster: they queue on the same
// memory-map lock.
constexpr int mostThreads = 8;
} // namespace

int ParallelRuns::processors()
{
#ifdef Q_OS_LINUX
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int ParallelRuns::threads()
{
    return std::min(processors(), mostThreads);
}

int ParallelRuns::runs(qint64 count, qint64 leastPerRun, int mostRuns)
{
    // Rounding down keeps runs from falling below leastPerRun: with mostRuns 8, 2500 by 1000 gives
    // 2 runs, 999 gives 1.
    return int(std::max<qint64>(1, std::min<qint64>(mostRuns, count / std::max<qint64>(1, leastPerRun))));
}

void ParallelRuns::run(qint64 count, qint64 leastPerRun, const std::function<void(qint64, qint64)>& work)
{
    run(count, leastPerRun, threads(), [&work](int, qint64 first, qint64 last) { work(first, last); });
}

void ParallelRuns::run(qint64 count, qint64 leastPerRun, int mostRuns,
                       const std::function<void(int, qint64, qint64)>& work)
{
    if (count <= 0)
        return;
    const int runCount = runs(count, leastPerRun, mostRuns);
    // Multiplying before dividing spreads the remainder and leaves no gap: 10 in 3 runs splits at
    // 0, 3, 6 and 10.
    const auto runStart = [count, runCount](int run) { return count * run / runCount; };

    std::vector<std::thread> helpers;
    int started = 1;
    for (; started < runCount; ++started) {
        try {
            helpers.emplace_back(work, started, runStart(started), runStart(started + 1));
        } catch (const std::system_error&) {
            break;
        }
    }
    work(0, 0, runStart(1));
    // The runs of threads that could not be started are done here.
    if (started < runCount)
        work(0, runStart(started), count);
    for (std::thread& helper : helpers)
        helper.join();
}
