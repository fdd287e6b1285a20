#ifndef KORIMO_RECORDINGLIMITS_H
#define KORIMO_RECORDINGLIMITS_H

// The sizes the structures built from one recording are held to, in one place,
// so that every side that builds one refuses the same recordings and refuses
// them before it allocates anything. No state; usable from any thread.

#include <QtGlobal>

#include <limits>

class RecordingLimits
{
public:
    // Levels per spectrogram frame (bins 0 to 1023 of a 2048-point transform).
    static constexpr int binsPerFrame = 1024;

    // The most frames a spectrogram is made of. The worker's result is one
    // QVector<double> of frames x 1024 levels, whose block (its header
    // included) must stay within an int's byte count; the view's grid holds the
    // same cells, so it is sized within the same count.
    static constexpr int maxFrames =
        int((std::numeric_limits<int>::max() - 64) / qint64(sizeof(double)) / binsPerFrame);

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
    static bool framesFit(qint64 valueCount, int sampleRate)
    {
        return frameCount(valueCount, sampleRate) <= maxFrames;
    }
};

#endif
