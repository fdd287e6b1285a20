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
    // Zero-pads the frame to the transform size when it is shorter, transforms
    // it (the window is applied to the frame in place) and appends its levels.
    void appendSpectrum(QVector<double>& frame);

    QVector<double> values;
    FourierTransformer transformer{0, QString()};

    // Working buffers, kept from frame to frame and from one computation to the
    // next so that a frame costs no allocation.
    QVector<double> frameBuffer;
    std::vector<double> packed;
    std::vector<std::complex<double>> spectrum;
};

#endif
