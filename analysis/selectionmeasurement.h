#ifndef KORIMO_SELECTIONMEASUREMENT_H
#define KORIMO_SELECTIONMEASUREMENT_H

// What a stretch of a recording measures: the peak frequency of its average
// Fine spectrum (2048-sample Blackman-Harris frames, half overlapping), refined
// between bins by a parabola through the loudest bin's level and its
// neighbours', and its peak and RMS sample levels in dB FS (a full-scale sine:
// 0 and -3.01). A band, when given, bounds the bins the peak is looked for in.
// Plain values; measure() runs on any thread, on samples it only reads.

#include <QtGlobal>

class SelectionMeasurement
{
public:
    // Levels of silence are -infinity; the peak frequency of silence, or of a
    // stretch of no samples, is NaN.
    double peakHz = 0;
    double peakLevel = 0;
    double rmsLevel = 0;

    // samples[0 .. count - 1] at `sampleRate`, sample i at i / sampleRate s;
    // the stretch from `start` to `end` seconds, and the band from `lowHz` to
    // `highHz` when highHz > lowHz.
    static SelectionMeasurement measure(const double* samples, qint64 count, int sampleRate, double start, double end,
                                        double lowHz = 0, double highHz = 0);

    static constexpr int frameSize = 2048;
};

#endif
