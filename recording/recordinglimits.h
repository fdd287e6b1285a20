#ifndef KORIMO_RECORDINGLIMITS_H
#define KORIMO_RECORDINGLIMITS_H

// The sizes the structures built from one recording's samples are held to, in
// one place, so that every side that builds one refuses the same recordings and
// refuses them before it allocates anything. The spectrogram's own bound, and
// the admission that takes both, are in analysis/spectrogramlayout.h. No state;
// usable from any thread.

#include <QtGlobal>

#include <limits>

class RecordingLimits
{
public:
    // Qt's containers (QByteArray, QVector) hold one block whose size,
    // header included, stays within an int's byte count.
    static constexpr qint64 containerBytes = std::numeric_limits<int>::max() - 64;

    // The sample bytes, read into one byte array.
    static constexpr qint64 maxSampleBytes = containerBytes;

    // Sample values: one double each in the record, and one point (a key and
    // a value, 16 bytes) each in the waveform's container, which binds first.
    static constexpr qint64 maxValues = containerBytes / (2 * qint64(sizeof(double)));

    // Whether the values of so many samples and their waveform points fit.
    static bool valuesFit(qint64 valueCount) { return valueCount <= maxValues; }
};

#endif
