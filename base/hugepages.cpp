#include "base/hugepages.h"

#include <QtGlobal>

#include <cstdint>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {
constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
// Below this, writing the zeros is cheaper than a system call.
constexpr std::size_t leastBytesGivenBack = std::size_t(1) << 20;

std::uintptr_t systemPageSize()
{
#ifdef Q_OS_LINUX
    return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
#else
    return 4096;
#endif
}
} // namespace

void HugePages::advise(void* start, std::size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(hugePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(start);
    Q_UNUSED(bytes);
#endif
}

void HugePages::zero(void* start, std::size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_DONTNEED)
    const std::uintptr_t page = systemPageSize();
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const auto first = (begin + page - 1) & ~(page - 1);
    const auto end = (begin + bytes) & ~(page - 1);
    // Private anonymous memory, which is what the allocator hands out, reads
    // as zeros once given back; should the system refuse, the zeros are written.
    if (bytes >= leastBytesGivenBack && end > first
        && madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED) == 0) {
        std::memset(start, 0, first - begin);
        std::memset(reinterpret_cast<void*>(end), 0, begin + bytes - end);
        return;
    }
#endif
    std::memset(start, 0, bytes);
}

void HugePages::take(void* start, std::size_t bytes)
{
    const std::size_t page = systemPageSize();
    // Written back as read: a read alone would only map the shared page of
    // zeros.
    auto* const bytesAt = static_cast<volatile unsigned char*>(start);
    for (std::size_t offset = 0; offset < bytes; offset += page)
        bytesAt[offset] = bytesAt[offset];
    if (bytes > 0)
        bytesAt[bytes - 1] = bytesAt[bytes - 1];
}
