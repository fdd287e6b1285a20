/*
 * Turns a time range into sample indices and takes peak and RMS from those samples in one pass.
 * The same stretch is then cut into windowed frames whose power spectra are summed, and the
 * loudest bin inside the band, shifted by a parabola fit, gives the peak frequency. The result
 * starts out as silence, so each early return leaves what could not be measured at NaN or minus
 * infinity.
 */
#include "analysis/selectionmeasurement.h"

#include "analysis/fouriertransformer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace {

double decibels(double amplitude)
{
    return amplitude > 0 ? 20.0 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

} // namespace

SelectionMeasurement SelectionMeasurement::measure(const double* samples, qint64 count, int sampleRate, double start,
                                                   double end, double lowHz, double highHz)
{
    SelectionMeasurement result;
    result.peakHz = std::numeric_limits<double>::quiet_NaN();
    result.peakLevel = result.rmsLevel = -std::numeric_limits<double>::infinity();
    // Written as a negation so that a NaN bound is turned away too.
    if (sampleRate <= 0 || !(end > start))
        return result;
    const qint64 first = std::clamp<qint64>(std::llround(start * sampleRate), 0, count);
    // Clamped from first upwards, so the length can't be negative; a range wholly past the
    // recording's end gives 0.
    const qint64 last = std::clamp<qint64>(std::llround(end * sampleRate), first, count);
    const qint64 length = last - first;
    if (length <= 0)
        return result;

    double peak = 0;
    double squares = 0;
    for (qint64 i = first; i < last; ++i) {
        peak = std::max(peak, std::abs(samples[i]));
        squares += samples[i] * samples[i];
    }
    result.peakLevel = decibels(peak);
    result.rmsLevel = decibels(std::sqrt(squares / double(length)));
    if (peak == 0)
        return result;

    // Frames from the stretch's start, half overlapping, the last one ending
    // at its end; a stretch shorter than a frame is one frame, zero-padded.
    FourierTransformer transformer(frameSize, QStringLiteral("Blackman-Harris"));
    const std::vector<double>& weights = transformer.windowWeights();
    std::vector<double> frame(frameSize);
    std::vector<double> packed(frameSize);
    std::vector<std::complex<double>> spectrum(frameSize / 2 + 1);
    std::vector<double> power(frameSize / 2 + 1, 0.0);
    const qint64 hop = frameSize / 2;
    // The division rounds up, so that no tail is left out. For 5000 samples it gives 1 + 3975 /
    // 1024 = 4 frames, starting at 0, 1024, 2048 and, pulled back to end with the stretch, 2952.
    const qint64 frames = length <= frameSize ? 1 : 1 + (length - frameSize + hop - 1) / hop;
    for (qint64 f = 0; f < frames; ++f) {
        const qint64 from = f + 1 == frames && frames > 1 ? last - frameSize : first + f * hop;
        const qint64 taken = std::min<qint64>(frameSize, last - from);
        std::fill(frame.begin(), frame.end(), 0.0);
        std::copy(samples + from, samples + from + taken, frame.begin());
        // The mean as the window weighs it, taken out, as the Fine analysis
        // does: an offset would otherwise light the lowest bins.
        double weighted = 0;
        double weightSum = 0;
        // Just the samples taken are weighed and shifted, so the padding of a short frame stays
        // zero.
        for (qint64 j = 0; j < taken; ++j) {
            weighted += weights[j] * frame[j];
            weightSum += weights[j];
        }
        const double mean = weightSum > 0 ? weighted / weightSum : 0;
        for (qint64 j = 0; j < taken; ++j)
            frame[j] -= mean;
        transformer.forwardTransform(frame.data(), packed.data());
        transformer.unpack(packed.data(), spectrum.data());
        // A plain sum serves as the average here: dividing by the number of frames would not move
        // the peak.
        for (int k = 0; k <= frameSize / 2; ++k)
            power[k] += std::norm(spectrum[k]);
    }

    const double binHz = double(sampleRate) / frameSize;
    // The first and last bins are left out, so that the loudest one has a neighbour on both sides
    // for the parabola.
    int lowest = 1;
    int highest = frameSize / 2 - 1;
    if (highHz > lowHz) {
        // Rounds inwards to bins that lie within the band: at 48000 Hz a bin is 23.4375 Hz wide,
        // so 1000 to 2000 Hz becomes bins 43 to 85.
        lowest = std::max(lowest, int(std::ceil(lowHz / binHz)));
        highest = std::min(highest, int(std::floor(highHz / binHz)));
    }
    // A band that falls between two bins holds none: the frequency stays NaN while the levels
    // already measured are returned.
    if (lowest > highest)
        return result;
    const int loudest = int(std::max_element(power.begin() + lowest, power.begin() + highest + 1) - power.begin());
    if (!(power[loudest] > 0))
        return result;
    // The parabola through the levels (in dB) of the loudest bin and its
    // neighbours peaks within half a bin of it.
    double offset = 0;
    const double left = power[loudest - 1];
    const double right = power[loudest + 1];
    if (left > 0 && right > 0) {
        const double a = std::log(left);
        const double b = std::log(power[loudest]);
        const double c = std::log(right);
        const double curve = a - 2 * b + c;
        // A negative curve means the parabola has a maximum, and it rules out a division by zero.
        // The logarithm's base cancels in the quotient, so natural logarithms do as well as dB.
        // With a = -1, b = 0 and c = -2 the curve is -3 and the offset about -0.17, towards the
        // louder left neighbour.
        if (curve < 0)
            offset = std::clamp(0.5 * (a - c) / curve, -0.5, 0.5);
    }
    result.peakHz = (loudest + offset) * binHz;
    return result;
}
