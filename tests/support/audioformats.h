#ifndef KORIMO_TESTS_AUDIOFORMATS_H
#define KORIMO_TESTS_AUDIOFORMATS_H

// Audio formats as the WAV reader makes them, for tests and benchmarks that fill
// the current-track record directly. A header alone: those link the record, and
// with it Qt Multimedia's QAudioFormat, while the rest of the tests' support
// links no Multimedia.

#include <QAudioFormat>

// 16-bit signed little-endian PCM, one channel.
inline QAudioFormat monoFormat(int sampleRate)
{
    QAudioFormat format;
    format.setCodec("audio/pcm");
    format.setChannelCount(1);
    format.setSampleRate(sampleRate);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    return format;
}

#endif
