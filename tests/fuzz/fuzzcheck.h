#ifndef KORIMO_FUZZCHECK_H
#define KORIMO_FUZZCHECK_H

// What every fuzz target shares: the libFuzzer entry point it defines and the
// check that turns a broken invariant into an abort, so that libFuzzer (or the
// replay program of the ordinary build) records the input as a finding.
// Each target runs on the one thread that libFuzzer or the replay program calls it on.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Not assert(): the checks must stay in release builds.
#define KORIMO_FUZZ_CHECK(condition)                                                                                   \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);                     \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

#endif
