#ifndef KORIMO_SPECTROGRAMLAYOUT_H
#define KORIMO_SPECTROGRAMLAYOUT_H

// The shape of the spectrogram's result (levels per frame, the frame step) and
// what follows from it for the recordings that can be admitted, in one place,
// so that the worker, the view that draws its result and the player controls
// that admit a recording count the same frames and refuse the same
// recordings, before they allocate anything. A header alone, so that the
// player and the plots know the shape without linking the computation. No
// state; usable from any thread.

#include "recording/recordinglimits.h"

#include <QtGlobal>

class SpectrogramLayout
{
public:
    // Levels per spectrogram frame (bins 0 to 1023 of a 2048-point transform).
    static constexpr int binsPerFrame = 1024;

    // The most frames a spectrogram is made of. The worker's result is one
    // QVector<double> of frames x 1024 levels; the view's grid holds the same
    // cells (and its picture one pixel each), so it is sized within the same count.
    static constexpr int maxFrames = int(RecordingLimits::containerBytes / qint64(sizeof(double)) / binsPerFrame);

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
    static bool recordingFits(qint64 valueCount, int sampleRate)
    {
        return RecordingLimits::valuesFit(valueCount) && framesFit(valueCount, sampleRate);
    }
};

#endif
