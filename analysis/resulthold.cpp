/*
 * Counts holds and remembers the count up to which they were let go, so that a waiter compares two
 * numbers under one mutex instead of tracking single holds.
 */
#include "analysis/resulthold.h"

#include <chrono>

namespace {
// A few milliseconds: next to the hundreds a long recording's load takes.
constexpr std::chrono::milliseconds supersededLookInterval{2};
} // namespace

void ResultHold::hold()
{
    std::lock_guard<std::mutex> locker(lock);
    ++made;
}

void ResultHold::letGo()
{
    {
        std::lock_guard<std::mutex> locker(lock);
        gone = made;
    }
    lettingGo.notify_all();
}

void ResultHold::stop()
{
    {
        std::lock_guard<std::mutex> locker(lock);
        holding = false;
    }
    lettingGo.notify_all();
}

void ResultHold::wait(const std::function<bool()>& superseded)
{
    std::unique_lock<std::mutex> locker(lock);
    // Read once, so later holds don't prolong this wait: entered at 3, it ends when gone reaches
    // 3, even if made is 4 by then.
    const quint64 madeBefore = made;
    waiting = true;
    // superseded() runs with the lock held, so it must not call back into this object.
    while (holding && gone < madeBefore && !superseded())
        lettingGo.wait_for(locker, supersededLookInterval);
    waiting = false;
}

bool ResultHold::held() const
{
    std::lock_guard<std::mutex> locker(lock);
    return waiting && holding && gone < made;
}
