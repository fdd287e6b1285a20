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

    // The processors this process may run on: an affinity mask or a CPU set
    // can leave it fewer than the machine has.
    static int processors();
    // How many threads run() would use at most.
    static int threads();
};

#endif
