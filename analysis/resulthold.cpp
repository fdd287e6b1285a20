#include "analysis/resulthold.h"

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

void ResultHold::wait()
{
    std::unique_lock<std::mutex> locker(lock);
    const quint64 madeBefore = made;
    waiting = true;
    lettingGo.wait(locker, [this, madeBefore] { return !holding || gone >= madeBefore; });
    waiting = false;
}

bool ResultHold::held() const
{
    std::lock_guard<std::mutex> locker(lock);
    return waiting && holding && gone < made;
}
