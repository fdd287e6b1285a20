#ifndef KORIMO_TESTS_PEAKMEMORY_H
#define KORIMO_TESTS_PEAKMEMORY_H

// The test process's peak resident memory so far, in MiB, for tests that
// bound what a step may take. Any thread.

#include <QtGlobal>

#include <sys/resource.h>

inline qint64 peakMemoryMiB()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) / 1024;
}

#endif
