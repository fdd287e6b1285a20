#ifndef KORIMO_FOURIERTRANSFORMER_H
#define KORIMO_FOURIERTRANSFORMER_H

// Real-input FFT of a fixed power-of-two size with an optional window, over
// FFTW's real-to-complex transform. Held by value by its user (the spectrogram
// worker). Plans are made only in the constructor and setSize(), under a
// process-wide lock because FFTW's planner is not thread-safe; the transform
// itself may then run on any one thread at a time.

#include <QString>

#include <complex>
#include <vector>

#include <fftw3.h>

class FourierTransformer
{
public:
    // An invalid size leaves the transformer without a size (0); an empty or
    // unknown window name leaves it without a window.
    explicit FourierTransformer(int size = 0, const QString& windowName = QString());
    ~FourierTransformer();

    FourierTransformer(const FourierTransformer&) = delete;
    FourierTransformer& operator=(const FourierTransformer&) = delete;

    // Powers of two from 2 to 2^20. Any other size is refused with false and
    // the transformer keeps its previous size.
    bool setSize(int size);
    int size() const;

    // "Rectangular", "Hamming", "Hann" or "Blackman-Harris" (four terms), in
    // any letter case; the empty name also means no window. An unknown name is
    // refused with false and the previous window stays selected.
    bool setWindowFunction(const QString& name);
    // The selected window's name as listed above, or an empty string for none.
    QString windowFunction() const;
    // The N weights forwardTransform applies, empty when no window is applied.
    const std::vector<double>& windowWeights() const;

    // Multiplies input[0 .. N-1] in place by the window, transforms those N
    // values and writes N doubles to output, packed: output[0 .. N/2] hold the
    // real parts of X[0 .. N/2], output[N/2 + k] the negated imaginary part of
    // X[k] for k = 1 .. N/2 - 1. Nothing past N values is read or written.
    // Does nothing while the size is 0.
    void forwardTransform(double* input, double* output);

    // Turns a packed array of N doubles into the N/2 + 1 values X[0 .. N/2].
    void unpack(const double* packed, std::complex<double>* spectrum) const;

private:
    void computeWindow();
    void release();

    int transformSize = 0;
    QString windowName;
    // Empty when no window is applied.
    std::vector<double> weights;
    // FFTW's own aligned buffers, on which the plan runs.
    double* planInput = nullptr;
    fftw_complex* planOutput = nullptr;
    fftw_plan plan = nullptr;
};

#endif
