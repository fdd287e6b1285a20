#ifndef KORIMO_RESULTHOLD_H
#define KORIMO_RESULTHOLD_H

// The hand-over that keeps a finished spectrogram back while the GUI thread is
// still busy with the recording it is for. A new recording's announcement keeps
// the GUI thread busy for a while (its samples, its waveform, the map's size),
// and so does drawing its levels: a result that came meanwhile would be drawn
// right after the announcement, in one long stretch, before the window could
// answer a click or redraw. So the announcing thread makes a hold with each
// announcement and lets go from its event loop's next turn, and the worker,
// once its result is ready, waits until every hold made so far is let go.
// Held by value by the Spectrogram worker. hold() on the announcing thread,
// wait() on the worker thread, the others from any thread. No signals.

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>

class ResultHold
{
public:
    void hold();
    // Lets go of every hold made so far.
    void letGo();
    // For good, at teardown: nothing waits from now on.
    void stop();
    // Whether a finished computation is waiting in wait().
    bool held() const;
    // Returns once the holds made before the call are let go, or holding
    // stopped, or superseded() says the result is no longer wanted: it asks
    // every few milliseconds, so that a result another recording or choice
    // overtook goes at once instead of at the let-go, which comes only after
    // the next recording took its own memory. Never on the thread that lets
    // go: it would wait for itself.
    void wait(const std::function<bool()>& superseded);

private:
    mutable std::mutex lock;
    std::condition_variable lettingGo;
    bool waiting = false;
    quint64 made = 0;
    quint64 gone = 0;
    bool holding = true;
};

#endif
