/*
 * Points three signals at a handler that only sets a flag, keeps the replaced dispositions in a
 * file-wide array, and restores them on destruction. The flag lives outside the object, so the
 * static functions can still read it after the destructor has run.
 */
#include "tools/cataloguetool/stopsignals.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t receivedSignal = 0;

const std::initializer_list<int> stopSignals = {SIGINT, SIGTERM, SIGHUP};

// Slots 0 to 2 follow the order of stopSignals and slot 3 is for SIGXFSZ, so a longer list needs a
// larger array.
struct sigaction previous[4];

void note(int signal)
{
    receivedSignal = signal;
}

} // namespace

StopSignals::StopSignals()
{
    receivedSignal = 0;
    struct sigaction action = {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    // Reads and writes go on; the import looks at the flag between its steps.
    action.sa_flags = SA_RESTART;
    int i = 0;
    for (const int signal : stopSignals)
        sigaction(signal, &action, &previous[i++]);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previous[i]);
}

StopSignals::~StopSignals()
{
    int i = 0;
    for (const int signal : stopSignals)
        sigaction(signal, &previous[i++], nullptr);
    sigaction(SIGXFSZ, &previous[i], nullptr);
}

int StopSignals::received()
{
    return receivedSignal;
}

void StopSignals::endByReceivedSignal()
{
    const int signal = receivedSignal;
    if (signal == 0)
        return;
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    // While blocked, the raised signal would stay pending and raise would return.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
}
