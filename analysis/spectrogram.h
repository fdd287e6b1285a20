#ifndef KORIMO_SPECTROGRAM_H
#define KORIMO_SPECTROGRAM_H

// Worker that turns the current recording into a spectrogram: one spectrum of
// 1024 levels for every 10 ms step. The main window holds it by value and moves
// it to the worker thread; computeFFT() runs there, reads the current track and
// sends the whole result back with dataReady(), queued to the GUI thread.

#include "fouriertransformer.h"

#include <QObject>
#include <QVector>

#include <complex>
#include <memory>
#include <vector>

class Spectrogram : public QObject
{
    Q_OBJECT

public:
    explicit Spectrogram();

signals:
    void dataReady(QVector<double>);

public slots:
    void computeFFT();

private:
    // Transforms the frame held in frameBuffer (its first `length` values,
    // zero-padded to the transform size; the window is applied there in place)
    // and appends its levels.
    void appendSpectrum(int length);

    QVector<double> values;
    FourierTransformer transformer{0, QString()};

    // Working buffers, kept from frame to frame and from one computation to the
    // next so that a frame costs no allocation. The frame buffer holds only the
    // values that get transformed, in FFTW's alignment so that the transform
    // reads it where it is.
    std::unique_ptr<double, void (*)(void*)> frameBuffer;
    std::vector<double> packed;
    std::vector<std::complex<double>> spectrum;
};

#endif
