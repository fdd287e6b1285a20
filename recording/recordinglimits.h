#ifndef KORIMO_RECORDINGLIMITS_H
#define KORIMO_RECORDINGLIMITS_H

// The sizes the structures built from one recording are held to, in one place,
// so that every side that builds one refuses the same recordings and refuses
// them before it allocates anything: the player controls admit a recording to
// the record only if all of them fit. No state; usable from any thread.

#include <QtGlobal>

#include <limits>

class RecordingLimits
{
public:
    // Levels per spectrogram frame (bins 0 to 1023 of a 2048-point transform).
    static constexpr int binsPerFrame = 1024;

    // Qt's containers (QByteArray, QVector) hold one block whose size,
    // header included, stays within an int's byte count.
    static constexpr qint64 containerBytes = std::numeric_limits<int>::max() - 64;

    // The sample bytes, read into one byte array.
    static constexpr qint64 maxSampleBytes = containerBytes;

    // Sample values: one double each in the record, and one point (a key and
    // a value, 16 bytes) each in the waveform's container, which binds first.
    static constexpr qint64 maxValues = containerBytes / (2 * qint64(sizeof(double)));

    // The most frames a spectrogram is made of. The worker's result is one
    // QVector<double> of frames x 1024 levels; the view's grid holds the same
    // cells (and its picture one pixel each), so it is sized within the same count.
    static constexpr int maxFrames = int(containerBytes / qint64(sizeof(double)) / binsPerFrame);

    // Samples per 10 ms frame step, as the worker takes it: truncated to a
    // whole number, 0 below 100 Hz.
    static int frameStep(int sampleRate) { return sampleRate >= 100 ? int(sampleRate * 0.01) : 0; }

    // Frames the worker makes of `valueCount` sample values: every whole step.
    static qint64 frameCount(qint64 valueCount, int sampleRate)
    {
        const int step = frameStep(sampleRate);
        return step > 0 && valueCount > 0 ? valueCount / step : 0;
    }

    // Whether the spectrogram of so many values at that rate can be held.
    static bool framesFit(qint64 valueCount, int sampleRate) { return frameCount(valueCount, sampleRate) <= maxFrames; }

    // Whether every structure built from a recording of so many sample values
    // at that rate fits: its values, its waveform points, its spectrogram.
    static bool fits(qint64 valueCount, int sampleRate)
    {
        return valueCount <= maxValues && framesFit(valueCount, sampleRate);
    }
};

#endif
