#ifndef KORIMO_TESTS_PROCESSMEMORY_H
#define KORIMO_TESTS_PROCESSMEMORY_H

// Memory figures of the test process, for tests and benchmarks that check what
// a recording's structures take and that it is given back (Linux). Any thread.
// KORIMO_SANITIZED is defined in sanitizer builds, whose allocators keep
// memory of their own and make such figures meaningless.

#include <QByteArray>
#include <QFile>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORIMO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORIMO_SANITIZED 1
#endif
#endif

// A figure of /proc/self/status in KiB, such as "VmRSS" (resident now) or
// "VmHWM" (the resident peak); -1 where there is none.
inline qint64 statusKiB(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resident memory once freed blocks have gone back to the system, so that what
// remains is what is still held.
inline qint64 settledResidentKiB()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return statusKiB("VmRSS");
}

// Forgets the resident peak so far, so that the next peak is of what follows.
inline void resetResidentPeak()
{
    QFile clearRefs("/proc/self/clear_refs");
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

#endif
