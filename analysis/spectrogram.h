#ifndef KORIMO_SPECTROGRAM_H
#define KORIMO_SPECTROGRAM_H

// Worker that turns the current recording into a spectrogram: one spectrum of
// 1024 levels for every 10 ms step. The main window holds it by value and moves
// it to the worker thread; computeFFT() runs there, reads the current track and
// sends the whole result back with dataReady(), queued to the GUI thread.
// Two analyses: Standard (the levels the colour scale's defaults are set for)
// and Fine (each frame 2048 samples of the recording, levels in dB FS).
// Work for a recording that another one has replaced is dropped: a request
// whose recording is no longer current does not run, a computation that is
// overtaken stops without a result, and every result is announced with the
// generation of its recording (newResult, right before dataReady) so that the
// receiver can drop one that was overtaken on its way.

#include "fouriertransformer.h"

#include <QObject>
#include <QVector>

#include <atomic>
#include <complex>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class Spectrogram : public QObject
{
    Q_OBJECT

public:
    // In the order of the menu's "Analyse" list.
    enum Analysis { Standard = 0, Fine = 1 };

    explicit Spectrogram();

    // The analysis of the computations that start from now on; any other
    // value is taken as Standard. Called from any thread.
    void setAnalysis(int analysis);
    int analysis() const;

    // Called on the announcing thread right before each queued computeFFT()
    // request: the request is for the recording the track holds now. Requests
    // that come without it (direct calls) compute whatever recording is current.
    void expectRequest();

signals:
    void dataReady(QVector<double>);
    // Emitted right before each dataReady: the track generation (see
    // Track::generation) of the recording whose levels it carries.
    void newResult(quint64 generation);

public slots:
    void computeFFT();

private:
    // Transforms the frame held in frameBuffer (its first `length` values,
    // zero-padded to the transform size; the window is applied there in place)
    // and appends its levels.
    void appendSpectrum(int length);
    // Fine: frames of transformSize samples centred on each step, zero only
    // beyond the recording's ends, their mean under the window taken out.
    void appendFineSpectra(const double* samples, int sampleCount, int step, int frameCount);
    // Whether the track holds another recording than the one being computed.
    bool overtaken() const;

    QVector<double> values;
    FourierTransformer transformer{0, QString()};
    // Fine's own window; the power a full-scale sine gives in its bin there.
    FourierTransformer fineTransformer{0, QString()};
    double fullScalePower = 1.0;
    std::atomic<int> chosenAnalysis{Standard};

    // Working buffers, kept from frame to frame and from one computation to the
    // next so that a frame costs no allocation. The frame buffer holds only the
    // values that get transformed, in FFTW's alignment so that the transform
    // reads it where it is.
    std::unique_ptr<double, void (*)(void*)> frameBuffer;
    std::vector<double> packed;
    std::vector<std::complex<double>> spectrum;

    // Track generations of the requests announced through expectRequest() and
    // not yet run, oldest first; written on the announcing thread.
    std::mutex requestLock;
    std::deque<quint64> requests;
    // The track generation of the recording being computed; worker thread only.
    quint64 computing = 0;
};

#endif
