#ifndef KORIMO_PARALLELRUNS_H
#define KORIMO_PARALLELRUNS_H

// Splits one pass over a range into consecutive runs done at once on several
// threads, the calling thread taking one of them, and returns when all are
// done. For the heavy passes a new recording takes on the GUI thread (its
// sample conversion, the waveform's points, the map's cells and picture):
// they write hundreds of MiB of fresh memory, and most of their time goes to
// the first touch of each page, which threads take side by side. No state;
// callable from any thread.

#include <QtGlobal>

#include <functional>

class ParallelRuns
{
public:
    // Calls work(first, last) for runs that together cover [0, count) once,
    // each at least leastPerRun long (but for a shorter count), on no more
    // threads than there are processors to run them.
    static void run(qint64 count, qint64 leastPerRun, const std::function<void(qint64 first, qint64 last)>& work);
    // The same on no more than mostRuns threads, however many processors there
    // are, each run told its index, below runs(count, leastPerRun, mostRuns):
    // no two threads work under the same index at once, so work that keeps
    // buffers of its own can keep one set per index. The calling thread does
    // run 0, and under index 0 also the runs of threads that could not start.
    static void run(qint64 count, qint64 leastPerRun, int mostRuns,
                    const std::function<void(int run, qint64 first, qint64 last)>& work);
    // How many runs run(count, leastPerRun, mostRuns, work) makes.
    static int runs(qint64 count, qint64 leastPerRun, int mostRuns);

    // The processors this process may run on: an affinity mask or a CPU set
    // can leave it fewer than the machine has.
    static int processors();
    // How many threads run() would use at most.
    static int threads();
};

#endif
