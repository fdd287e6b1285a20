#ifndef KORIMO_TEARDOWNDEADLINE_H
#define KORIMO_TEARDOWNDEADLINE_H

// Bounds how long the end of the program may take once its event loop is
// over. The window's teardown waits for Qt Quick's picture-loading thread, and
// neither a decoder at work nor a read from a file that never answers (a dead
// network mount) can be interrupted. korimo holds nothing that needs saving,
// so past the deadline the process ends at once with the status the loop gave,
// instead of staying on after its window is gone, deaf to a first SIGTERM.
// Lives on main()'s stack, before the application object, so that it
// outlasts every teardown; armed on the GUI thread, it watches on a thread of
// its own, which it joins when destroyed in time.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class TeardownDeadline
{
public:
    // 2 s in all for the program to end, with room for the exit itself.
    static constexpr std::chrono::milliseconds defaultDeadline{1500};

    TeardownDeadline() = default;
    TeardownDeadline(const TeardownDeadline&) = delete;
    TeardownDeadline& operator=(const TeardownDeadline&) = delete;
    ~TeardownDeadline();

    // From now on the process has `within` to destroy this object; past
    // that it ends with `status`. Only the first call counts.
    void arm(int status, std::chrono::milliseconds within = defaultDeadline);

private:
    std::mutex lock;
    std::condition_variable ended;
    bool over = false;
    std::thread watch;
};

#endif
