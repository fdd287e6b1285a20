#ifndef KORIMO_HUGEPAGES_H
#define KORIMO_HUGEPAGES_H

// Asks the system to back a large buffer that is about to be written for the
// first time with huge pages (2 MiB on x86-64 Linux instead of 4 KiB). A new
// recording's structures are hundreds of MiB each; taking their memory one
// small page at a time is most of what writing them costs, and so is giving it
// back. Only advice: where the system has none to give, nothing changes.
// Also zeroes a large buffer by giving its pages back, for one that must read
// as zeros long before it is written. No state; callable from any thread.

#include <cstddef>

class HugePages
{
public:
    // For the whole huge pages inside [start, start + bytes), before anything
    // there is written; smaller buffers are left alone.
    static void advise(void* start, std::size_t bytes);
    // Makes every byte of [start, start + bytes) zero without writing the
    // whole pages inside: those go back to the system, which gives them again,
    // as zeros, when they are first touched. A large buffer that is to read
    // as zeros until it is written costs neither a pass over its memory nor
    // resident memory until then. The caller owns the buffer; the bytes of
    // pages it only partly covers are written.
    static void zero(void* start, std::size_t bytes);
    // Takes the memory of [start, start + bytes) now, each page written once
    // with what it holds: for a buffer whose pages would otherwise be taken
    // one by one, at a worse time, by the pass that first writes it.
    static void take(void* start, std::size_t bytes);
};

#endif
