/*
 * Couples an FFTW real-to-complex plan with an optional table of window weights of the same
 * length. Setting the size builds buffers and plan, and a change of size or of window recomputes
 * the weights, so table and plan agree on N. A transform multiplies by the table, runs the plan
 * into the object's own output buffer and packs the half spectrum into N doubles; unpack()
 * reverses that packing. Because that output buffer is shared, two transforms on one object must
 * not overlap.
 */
#include "analysis/fouriertransformer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr int largestSize = 1 << 20;

// One mutex for all transformers: FFTW's planner state belongs to the process, not to a plan.
// Making and destroying a plan both take it; executing one does not.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

bool isAcceptedSize(int size)
{
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, but 12 & 11 is 8. Zero would
    // pass that test too, so the lower bound has to exclude it.
    return size >= 2 && size <= largestSize && (size & (size - 1)) == 0;
}

} // namespace

FourierTransformer::FourierTransformer(int size, const QString& windowName)
{
    setSize(size);
    setWindowFunction(windowName);
}

FourierTransformer::~FourierTransformer()
{
    release();
}

bool FourierTransformer::setSize(int size)
{
    if (!isAcceptedSize(size))
        return false;
    if (size == transformSize)
        return true;

    // The new buffers and plan are finished before the old ones are touched, so that a failed
    // allocation or plan leaves the previous size usable.
    double* input = fftw_alloc_real(size_t(size));
    fftw_complex* output = fftw_alloc_complex(size_t(size / 2 + 1));
    if (!input || !output) {
        fftw_free(input);
        fftw_free(output);
        return false;
    }
    std::fill(input, input + size, 0.0);

    fftw_plan newPlan = nullptr;
    {
        // FFTW_ESTIMATE plans without running trial transforms on the buffers.
        std::lock_guard<std::mutex> locker(plannerLock());
        newPlan = fftw_plan_dft_r2c_1d(size, input, output, FFTW_ESTIMATE);
    }
    if (!newPlan) {
        fftw_free(input);
        fftw_free(output);
        return false;
    }

    // Must come before the assignments, since it resets the size and pointers to nothing. The
    // window's name survives it, which lets computeWindow() below rebuild the same window for the
    // new length.
    release();
    transformSize = size;
    planInput = input;
    planOutput = output;
    plan = newPlan;
    computeWindow();
    return true;
}

int FourierTransformer::size() const
{
    return transformSize;
}

bool FourierTransformer::setWindowFunction(const QString& name)
{
    static const QString known[] = {QStringLiteral("Rectangular"), QStringLiteral("Hamming"), QStringLiteral("Hann"),
                                    QStringLiteral("Blackman-Harris")};
    if (name.isEmpty()) {
        windowName.clear();
        computeWindow();
        return true;
    }
    for (const QString& candidate : known) {
        if (name.compare(candidate, Qt::CaseInsensitive) == 0) {
            // Keeps the table's spelling, not the caller's: computeWindow() compares
            // case-sensitively, so "hann" has to be stored as "Hann".
            windowName = candidate;
            computeWindow();
            return true;
        }
    }
    return false;
}

QString FourierTransformer::windowFunction() const
{
    return windowName;
}

const std::vector<double>& FourierTransformer::windowWeights() const
{
    return weights;
}

void FourierTransformer::computeWindow()
{
    weights.clear();
    const int n = transformSize;
    const bool hamming = windowName == QLatin1String("Hamming");
    const bool hann = windowName == QLatin1String("Hann");
    const bool blackmanHarris = windowName == QLatin1String("Blackman-Harris");
    // "Rectangular" ends here as well: its empty table makes forwardTransform() skip the
    // multiplication.
    if (n == 0 || (!hamming && !hann && !blackmanHarris))
        return;

    // The taper spans all N points, so that its ends fall on the first and last
    // value of the buffer.
    weights.resize(size_t(n));
    const double twoPi = 2.0 * M_PI;
    for (int i = 0; i < n; ++i) {
        // The divisor is at least 1, as the smallest accepted size is 2. At both ends the cosine
        // is 1, which gives a Hamming weight of 0.08 and a Hann weight of 0.
        const double phase = twoPi * i / (n - 1);
        const double c = std::cos(phase);
        if (blackmanHarris)
            // The four-term window: side lobes 92 dB down, a main lobe four
            // bins wide on each side.
            weights[size_t(i)] = 0.35875 - 0.48829 * c + 0.14128 * std::cos(2 * phase) - 0.01168 * std::cos(3 * phase);
        else
            weights[size_t(i)] = hamming ? 0.54 - 0.46 * c : 0.5 * (1.0 - c);
    }
}

void FourierTransformer::forwardTransform(double* input, double* output)
{
    const int n = transformSize;
    if (n == 0)
        return;

    // An input aligned like the plan's own buffer is transformed where it is
    // (FFTW leaves the input of a real-to-complex transform unchanged); any
    // other is copied into that buffer first. The caller's arrays never overlap
    // the plan's buffers.
    const bool inPlace = fftw_alignment_of(input) == fftw_alignment_of(planInput);
    double* __restrict windowed = input;
    double* __restrict planned = planInput;
    const double* __restrict w = weights.empty() ? nullptr : weights.data();
    if (inPlace) {
        if (w) {
            for (int i = 0; i < n; ++i)
                windowed[i] *= w[i];
        }
        // Running a plan on another array requires the alignment it was planned with, hence the
        // test above.
        fftw_execute_dft_r2c(plan, input, planOutput);
    } else {
        if (w) {
            for (int i = 0; i < n; ++i) {
                const double value = windowed[i] * w[i];
                // Also written back to the caller's array, so that input ends up windowed
                // whichever branch ran.
                windowed[i] = value;
                planned[i] = value;
            }
        } else {
            std::copy(input, input + n, planned);
        }
        fftw_execute(plan);
    }

    const fftw_complex* __restrict transformed = planOutput;
    double* __restrict packed = output;
    const int half = n / 2;
    // For N = 8, slots 0 to 4 take the real parts and slots 5 to 7 the negated imaginary parts of
    // bins 1 to 3. Bins 0 and 4 of a real signal have no imaginary part, so N doubles hold
    // everything.
    for (int k = 0; k <= half; ++k)
        packed[k] = transformed[k][0];
    for (int k = 1; k < half; ++k)
        packed[half + k] = -transformed[k][1];
}

void FourierTransformer::unpack(const double* packed, std::complex<double>* spectrum) const
{
    const int n = transformSize;
    if (n == 0)
        return;
    const int half = n / 2;
    spectrum[0] = std::complex<double>(packed[0], 0.0);
    for (int k = 1; k < half; ++k)
        spectrum[k] = std::complex<double>(packed[k], -packed[half + k]);
    spectrum[half] = std::complex<double>(packed[half], 0.0);
}

void FourierTransformer::release()
{
    if (plan) {
        std::lock_guard<std::mutex> locker(plannerLock());
        fftw_destroy_plan(plan);
    }
    fftw_free(planInput);
    fftw_free(planOutput);
    plan = nullptr;
    planInput = nullptr;
    planOutput = nullptr;
    weights.clear();
    transformSize = 0;
}
