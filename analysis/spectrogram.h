#ifndef KORIMO_SPECTROGRAM_H
#define KORIMO_SPECTROGRAM_H

// Worker that turns the current recording into a spectrogram: one spectrum of
// 1024 levels for every 10 ms step. The main window holds it by value and moves
// it to the worker thread; computeFFT() runs there, reads the current track and
// sends the whole result back with dataReady(), queued to the GUI thread.
// Two analyses: Standard (the levels the colour scale's defaults are set for)
// and Fine (each frame 2048 samples of the recording, levels in dB FS).
// Work for a recording that another one has replaced, or for an analysis that
// another choice has replaced, is dropped: a request whose recording or choice
// is no longer current does not run, a computation that is overtaken stops
// without a result, and every result is announced with the generation of its
// recording and its analysis (newResult, right before dataReady) so that the
// receiver can drop one that was overtaken on its way.
// A computation shares its frames out among threads of its own, each with its
// own FFT plans, and waits for them: the result is the same for any number.
// Its threads run at a lower priority than the GUI thread.

#include "analysis/fouriertransformer.h"
#include "analysis/resulthold.h"

#include <QObject>
#include <QVector>

#include <atomic>
#include <complex>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Spectrogram : public QObject
{
    Q_OBJECT

public:
    // In the order of the menu's "Analyse" list.
    enum Analysis
    {
        Standard = 0,
        Fine = 1
    };

    // Made on the GUI thread, then moved to the worker thread.
    explicit Spectrogram();

    // Called on the GUI thread, the one that announces recordings; those that
    // say so may also be called from any other thread.

    // The analysis of the computations that start from now on; any other
    // value is taken as Standard. Every call is a new choice, which overtakes
    // the computations and requests made before it. Any thread.
    void setAnalysis(int analysis);
    int analysis() const;

    // Called right before each queued computeFFT() request: the request is for
    // the recording the track holds now, in the analysis chosen last. Requests
    // that come without it (direct calls) compute whatever recording and
    // analysis are current.
    void expectRequest();

    // How many threads a computation shares its frames out among: 0, the
    // default, for one per processor this process may run on but one; a
    // computation of few frames uses fewer. Takes effect from the next
    // computation. Any thread.
    void setThreadCount(int count);

    // The announcing thread holds the results with each announcement and lets
    // them go from its event loop's next turn: a result ready before then is
    // sent once every hold made so far is let go (see ResultHold). A
    // computation run on the application's main thread never waits.
    void holdResults();
    // Any thread.
    void letResultsGo();
    // Whether a finished computation is waiting for its result to be let go.
    bool resultHeld() const;
    // For good, at teardown: nothing waits from now on.
    void stopHolding();

    // Called and emitted on the worker thread.

signals:
    void dataReady(QVector<double>);
    // Emitted right before each dataReady: the track generation (see
    // Track::generation) of the recording whose levels it carries, and the
    // analysis they were computed with.
    void newResult(quint64 generation, int analysis);

public slots:
    void computeFFT();
    // Lets go of the last result: once the receivers have let go of their
    // copies, its memory is given back here. Called queued, by name, from the
    // thread that drew the result.
    void releaseResult();

private:
    // What one thread of a computation works with: FFT plans of its own, one
    // per analysis, and working buffers kept from frame to frame and from one
    // computation to the next so that a frame costs no allocation. The frame
    // buffer holds only the values that get transformed, in FFTW's alignment
    // so that the transform reads it where it is.
    struct Lane
    {
        Lane();

        // Transforms the frame held in frameBuffer (its first `length` values,
        // zero-padded to the transform size; the window is applied there in
        // place) and writes its 1024 levels at `levels`.
        void standardLevels(int length, double* levels);
        // Fine: frame `i`, transformSize samples centred on its step, zero only
        // beyond the recording's ends, its mean under the window taken out;
        // writes its 1024 levels at `levels`.
        void fineLevels(const double* samples, int sampleCount, int step, int i, double fullScalePower, double* levels);

        FourierTransformer transformer{0, QString()};
        FourierTransformer fineTransformer{0, QString()};
        std::unique_ptr<double, void (*)(void*)> frameBuffer;
        std::vector<double> packed;
        std::vector<std::complex<double>> spectrum;
    };

    // Calls frames(lane, first, last) on contiguous runs of frames that
    // together make 0 .. frameCount - 1, shared out by ParallelRuns, each run
    // with the lane of its index. Returns when all are done.
    void shareFrames(int frameCount, const std::function<void(Lane&, int, int)>& frames);
    // Whether the track holds another recording than the one being computed,
    // or another analysis was chosen since it started.
    bool overtaken() const;
    // A computation is background work: its threads stand back for the GUI
    // thread's work (drawing the very recording it is for, with threads of
    // its own) and for the other programs the user runs, and take what they
    // leave. Called on each of its threads but the application's main thread.
    static void yieldToForeground();

    QVector<double> values;
    // lanes[0] comes with the worker; the others are made on the worker thread
    // when a computation first needs them, and kept, so that plans are made once.
    std::vector<std::unique_ptr<Lane>> lanes;
    std::atomic<int> threadCount{0};
    // The power a full-scale sine gives in its bin under Fine's window.
    double fullScalePower = 1.0;
    // The analysis chosen last in its lowest bit, above it the count of
    // choices made: one value, read at once with the choice it counts.
    std::atomic<quint64> choice{Standard};

    // What the requests announced through expectRequest() and not yet run are
    // for, oldest first; written on the announcing thread.
    struct Request
    {
        quint64 generation = 0;
        quint64 choice = 0;
    };
    std::mutex requestLock;
    std::deque<Request> requests;

    ResultHold resultHold;
    // The track generation of the recording being computed, and the choice it
    // is computed for; worker thread only (the frame threads only read them
    // while it waits for them).
    quint64 computing = 0;
    quint64 computingChoice = 0;
};

#endif
