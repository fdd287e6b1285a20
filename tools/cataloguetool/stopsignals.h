#ifndef KORIMO_STOPSIGNALS_H
#define KORIMO_STOPSIGNALS_H

// Catches SIGINT, SIGTERM and SIGHUP while an import runs, so that the import
// stops at its next step and takes away what it wrote instead of dying
// half-way; the handlers only note which signal came. SIGXFSZ is ignored
// meanwhile, so that a file size limit reads as a write error with its reason.
// Once the import has cleaned up, the process ends by the signal it received,
// as it would have without the handlers. One at a time, on the stack of the
// command that imports; main thread.

class StopSignals
{
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal received since construction, 0 if none.
    static int received();
    // Ends the process by the signal received, with the default action; a
    // no-op when none came.
    static void endByReceivedSignal();
};

#endif
