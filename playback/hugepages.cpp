/*
 * Asks Linux to back a buffer with 2 MiB pages; does nothing elsewhere.
 */
#include "hugepages.h"

#include <QtGlobal>

#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {
constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
} // namespace

void HugePages::advise(void* start, std::size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    // The start rounds up and the end down, keeping neighbouring memory out: 1 to 7 MiB becomes 2
    // to 6.
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(hugePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(start);
    Q_UNUSED(bytes);
#endif
}
