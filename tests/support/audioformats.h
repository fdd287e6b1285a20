#ifndef KORIMO_TESTS_AUDIOFORMATS_H
#define KORIMO_TESTS_AUDIOFORMATS_H

// Audio formats as the WAV reader makes them, for tests and benchmarks that fill
// the current-track record directly.

#include <QAudioFormat>

// 16-bit signed little-endian PCM, one channel.
QAudioFormat monoFormat(int sampleRate);

#endif
