#include "app/teardowndeadline.h"

#include <cstdlib>

void TeardownDeadline::arm(int status, std::chrono::milliseconds within)
{
    if (watch.joinable())
        return;
    watch = std::thread([this, status, within] {
        std::unique_lock<std::mutex> locked(lock);
        // _Exit, not exit: the handlers and destructors exit() runs could
        // wait on the very thread that is stuck.
        if (!ended.wait_for(locked, within, [this] { return over; }))
            std::_Exit(status);
    });
}

TeardownDeadline::~TeardownDeadline()
{
    {
        const std::lock_guard<std::mutex> locked(lock);
        over = true;
    }
    ended.notify_all();
    if (watch.joinable())
        watch.join();
}
