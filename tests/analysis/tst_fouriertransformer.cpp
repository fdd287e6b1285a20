/*
 * Checks FourierTransformer against references computed here on their own: window weights from
 * their cosine formulas and a direct DFT, both in long double. A test signal goes through
 * forwardTransform(), which multiplies the input by the window in place and writes a packed array
 * of N doubles; unpack() then spreads that array into N/2 + 1 complex bins. Buffers are often
 * longer than N and filled with a sentinel, so that a write outside the N values shows. Other
 * tests cover which sizes and window names are accepted and what stays in force after a refusal.
 */
#include "analysis/fouriertransformer.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace {

// Far from the values the tests compute, so an element that still holds it was not written.
constexpr double sentinel = 12345.678;
// Number of extra elements placed behind a buffer to catch writes past its end.
constexpr int guard = 8;

using LongComplex = std::complex<long double>;

// Reference weight for index i of n. Names match without regard to case, and a name not listed
// here, including the empty one, weighs 1. n must be at least 2, because the phase is divided by n
// - 1.
long double windowWeight(const QString& window, int i, int n)
{
    // Dividing by n - 1 makes the window symmetric: the first and the last sample have phases 0
    // and 2 pi and so the same weight. For Hamming that is 0.54 - 0.46 = 0.08 at both ends.
    const long double phase = 2.0L * 3.14159265358979323846264338327950288L * i / (n - 1);
    const long double c = std::cos(phase);
    // At i = 0 the terms give 0.35875 - 0.48829 + 0.14128 - 0.01168 = 0.00006, the 6e-5 that
    // windowWeights() expects at the edge.
    if (window.compare("Blackman-Harris", Qt::CaseInsensitive) == 0)
        return 0.35875L - 0.48829L * c + 0.14128L * std::cos(2 * phase) - 0.01168L * std::cos(3 * phase);
    if (window.compare("Hamming", Qt::CaseInsensitive) == 0)
        return 0.54L - 0.46L * c;
    if (window.compare("Hann", Qt::CaseInsensitive) == 0)
        return 0.5L * (1.0L - c);
    return 1.0L;
}

// Textbook DFT, X[k] = sum x[n] e^(-2 pi i k n / N), for k = 0 .. N/2, in
// extended precision.
std::vector<LongComplex> directDft(const std::vector<long double>& x)
{
    const int n = int(x.size());
    const long double twoPi = 2.0L * 3.14159265358979323846264338327950288L;
    // One turn of cosine and sine in n steps holds every factor the sums need, so the double loop
    // below calls no trigonometric function.
    std::vector<long double> cosines(static_cast<size_t>(n)), sines(static_cast<size_t>(n));
    for (int m = 0; m < n; ++m) {
        cosines[size_t(m)] = std::cos(twoPi * m / n);
        sines[size_t(m)] = std::sin(twoPi * m / n);
    }
    // A real input has a conjugate-symmetric spectrum, so the bins above n/2 would add nothing.
    std::vector<LongComplex> result(size_t(n / 2 + 1));
    for (int k = 0; k <= n / 2; ++k) {
        long double re = 0, im = 0;
        for (int j = 0; j < n; ++j) {
            // The factor repeats every n steps, so k * j is reduced to a table index: for n = 8, k
            // = 3 and j = 5, 15 becomes 7. The product is formed in 64 bits because it can exceed
            // an int for large n.
            const size_t m = size_t((qint64(k) * j) % n);
            re += x[size_t(j)] * cosines[m];
            // Subtracted because e^(-i t) = cos t - i sin t.
            im -= x[size_t(j)] * sines[m];
        }
        result[size_t(k)] = LongComplex(re, im);
    }
    return result;
}

// `frequency` counts cycles over the n samples, so a whole number falls exactly on the bin of that
// number. Only "sine" uses it, and an unknown kind gives silence.
std::vector<double> makeSignal(const QString& kind, int n, double frequency)
{
    std::vector<double> x(size_t(n), 0.0);
    if (kind == "impulse") {
        x[0] = 1.0;
    } else if (kind == "sine") {
        for (int i = 0; i < n; ++i)
            x[size_t(i)] = 0.8 * std::sin(2.0 * M_PI * frequency * i / n);
    } else if (kind == "random") {
        // The fixed seed repeats the same noise on each run, so a failure can be reproduced;
        // adding n gives each size its own sequence.
        std::mt19937 generator(20240611u + unsigned(n));
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        for (double& value : x)
            value = uniform(generator);
    }
    return x;
}

} // namespace

// Qt Test runs a slot once for each row of the function with the same name plus _data, and QFETCH
// reads the columns of the current row by name.
class TestFourierTransformer : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void setSize_data();
    void setSize();
    void windowNames_data();
    void windowNames();
    void windowWeights_data();
    void windowWeights();
    void forwardMatchesDirectDft_data();
    void forwardMatchesDirectDft();
    void impulseLevels();
    void unpackLayout_data();
    void unpackLayout();
    void withoutSizeNothingIsTouched();
};

void TestFourierTransformer::construction_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<QString>("expectedWindow");

    QTest::newRow("no size, no window") << 0 << QString() << 0 << QString();
    // The name comes back in its standard spelling, not as it was passed in.
    QTest::newRow("2048, hamming") << 2048 << "hamming" << 2048 << "Hamming";
    // This row and the next show that size and window are judged separately: refusing one leaves
    // the other in force.
    QTest::newRow("size refused, window kept") << 1000 << "HANN" << 0 << "Hann";
    QTest::newRow("size kept, window refused") << 8 << "Blackman" << 8 << QString();
}

void TestFourierTransformer::construction()
{
    QFETCH(int, size);
    QFETCH(QString, window);
    QFETCH(int, expectedSize);
    QFETCH(QString, expectedWindow);

    const FourierTransformer transformer(size, window);
    QCOMPARE(transformer.size(), expectedSize);
    QCOMPARE(transformer.windowFunction(), expectedWindow);
}

void TestFourierTransformer::setSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("2") << 2 << true;
    QTest::newRow("8") << 8 << true;
    // setSize() starts from a transformer of size 16, so this row asks for the size already in
    // force, which must still report success.
    QTest::newRow("16, the same size again") << 16 << true;
    QTest::newRow("2048") << 2048 << true;
    QTest::newRow("2^20") << (1 << 20) << true;
    QTest::newRow("0") << 0 << false;
    // 1 is a power of two as well, but the smallest accepted size is 2.
    QTest::newRow("1") << 1 << false;
    QTest::newRow("3") << 3 << false;
    QTest::newRow("1000") << 1000 << false;
    QTest::newRow("2047") << 2047 << false;
    QTest::newRow("-2") << -2 << false;
    // One doubling above the largest accepted size, 2^20.
    QTest::newRow("2^21") << (1 << 21) << false;
    // Has a single bit set, so a check on the bits alone would take it for a power of two.
    QTest::newRow("smallest int") << std::numeric_limits<int>::min() << false;
}

void TestFourierTransformer::setSize()
{
    QFETCH(int, size);
    QFETCH(bool, accepted);

    // Starts with a valid size, so that a refused one can be seen to leave 16 in force. There is
    // no window, which keeps the impulse at 1.0.
    FourierTransformer transformer(16, QString());
    QCOMPARE(transformer.setSize(size), accepted);
    const int n = accepted ? size : 16;
    QCOMPARE(transformer.size(), n);

    // The plan in force transforms an impulse into a flat spectrum of that size.
    std::vector<double> input(size_t(n), 0.0);
    input[0] = 1.0;
    std::vector<double> output(size_t(n), sentinel);
    transformer.forwardTransform(input.data(), output.data());
    // Elements 0 to n/2 hold the real parts and the rest the imaginary ones. For n = 8 that is
    // five ones followed by three zeros.
    for (int k = 0; k <= n / 2; ++k)
        QCOMPARE(output[size_t(k)], 1.0);
    // QCOMPARE allows doubles a relative difference, which is nothing at all around 0.0, so these
    // must be true zeros.
    for (int k = n / 2 + 1; k < n; ++k)
        QCOMPARE(output[size_t(k)], 0.0);
}

void TestFourierTransformer::windowNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("selected");

    QTest::newRow("Hamming") << "Hamming" << true << "Hamming";
    QTest::newRow("hamming") << "hamming" << true << "Hamming";
    QTest::newRow("HANN") << "HANN" << true << "Hann";
    QTest::newRow("rectangular") << "rectangular" << true << "Rectangular";
    QTest::newRow("blackman-harris") << "blackman-harris" << true << "Blackman-Harris";
    // The empty name is a valid choice that switches windowing off, whereas the refused names
    // below leave the earlier "Hann" selected.
    QTest::newRow("empty means none") << "" << true << "";
    QTest::newRow("unknown") << "Blackman" << false << "Hann";
    QTest::newRow("trailing space") << "Hamming " << false << "Hann";
    QTest::newRow("prefix") << "Ham" << false << "Hann";
}

void TestFourierTransformer::windowNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QFETCH(QString, selected);

    FourierTransformer transformer(8, "Hann");
    QCOMPARE(transformer.setWindowFunction(name), accepted);
    QCOMPARE(transformer.windowFunction(), selected);

    // What the name selects is what gets applied.
    std::vector<double> input(8, 1.0);
    std::vector<double> output(8);
    // The input is windowed in place, so an array of ones turns into the weights themselves.
    transformer.forwardTransform(input.data(), output.data());
    for (int i = 0; i < 8; ++i)
        QVERIFY(qAbs(input[size_t(i)] - double(windowWeight(selected, i, 8))) < 1e-15);
}

void TestFourierTransformer::windowWeights_data()
{
    QTest::addColumn<int>("initialSize");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("size");

    // With size 0 there is nothing to compute weights for yet, so they have to be made when
    // setSize() is called.
    QTest::newRow("Hamming chosen before the size") << 0 << "Hamming" << 2048;
    // The weights depend on n, so they must be recomputed on a resize: index 7 is the last one for
    // 8 samples and weighs 0.08, but lies near the middle for 16.
    QTest::newRow("Hamming resized from 8 to 16") << 8 << "Hamming" << 16;
    QTest::newRow("Hann 2048") << 2048 << "Hann" << 2048;
    QTest::newRow("Blackman-Harris 2048") << 2048 << "Blackman-Harris" << 2048;
    // The smallest size has only the two edges of the window, so both samples weigh 0.08.
    QTest::newRow("Hamming 2") << 2 << "Hamming" << 2;
    QTest::newRow("Rectangular 16") << 16 << "Rectangular" << 16;
    QTest::newRow("no window, resized from 4 to 8") << 4 << "" << 8;
}

void TestFourierTransformer::windowWeights()
{
    QFETCH(int, initialSize);
    QFETCH(QString, window);
    QFETCH(int, size);

    FourierTransformer transformer(initialSize, window);
    // In several rows this is the size already in force, which must be accepted and keep the
    // weights right.
    QVERIFY(transformer.setSize(size));

    // Distinct values, so a weight applied to the wrong index shows.
    std::vector<double> input(size_t(size + guard), sentinel);
    // Runs from 1.0 to just under 3.0 for 2048 samples. Dividing by a power of two keeps these
    // values exact in a double.
    for (int i = 0; i < size; ++i)
        input[size_t(i)] = 1.0 + i / 1024.0;
    // forwardTransform() overwrites its input, so the comparison needs this copy.
    const std::vector<double> before = input;
    std::vector<double> output(static_cast<size_t>(size));
    transformer.forwardTransform(input.data(), output.data());

    for (int i = 0; i < size; ++i) {
        const long double expected = before[size_t(i)] * windowWeight(window, i, size);
        // The tolerance grows with the sample, because rounding of the product does too.
        QVERIFY2(qAbs(input[size_t(i)] - double(expected)) <= 1e-15 * before[size_t(i)],
                 qPrintable(QString("weight %1").arg(i)));
    }
    for (int i = size; i < size + guard; ++i)
        QCOMPARE(input[size_t(i)], sentinel);
    // The weights it tells are the ones it applied.
    const std::vector<double>& weights = transformer.windowWeights();
    // An empty list stands for "no multiplication", both for no window and for Rectangular.
    if (window.isEmpty() || window == "Rectangular") {
        QVERIFY(weights.empty());
    } else {
        QCOMPARE(int(weights.size()), size);
        for (int i = 0; i < size; ++i)
            QVERIFY(qAbs(weights[size_t(i)] - double(windowWeight(window, i, size))) <= 1e-15);
    }

    // These checks use literal edge values, so a mistake shared by windowWeight() and the
    // transformer would still show.
    if (window == "Hamming") {
        QVERIFY(qAbs(input[0] - 0.08 * before[0]) < 1e-15);
        // The last sample is nearly 3 for size 2048, hence a wider tolerance than for the first.
        QVERIFY(qAbs(input[size_t(size - 1)] - 0.08 * before[size_t(size - 1)]) < 1e-14);
    } else if (window == "Hann") {
        QVERIFY(qAbs(input[0]) < 1e-15);
    } else if (window == "Blackman-Harris") {
        QVERIFY(qAbs(input[0] - 6e-5 * before[0]) < 1e-15);
        // The window peaks at (size - 1) / 2 = 1023.5, half a sample before index 1024, so the
        // weight there is about 1.4e-6 short of 1. Times the sample value 2.0 that is a difference
        // of about 2.7e-6, inside the limit.
        QVERIFY(qAbs(input[size_t(size / 2)] - before[size_t(size / 2)]) < 1e-5);
    } else {
        QCOMPARE(input, before);
    }
}

void TestFourierTransformer::forwardMatchesDirectDft_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("frequency");
    // -1 skips the peak check: an impulse without a window has a flat spectrum, and noise has no
    // peak known in advance.
    QTest::addColumn<int>("peakBin");
    // In doubles: an input at an odd offset is aligned unlike FFTW's buffers.
    QTest::addColumn<int>("offset");

    QTest::newRow("impulse, Hamming 2048") << 2048 << "Hamming"
                                           << "impulse" << 0.0 << -1 << 0;
    QTest::newRow("impulse, no window 8") << 8 << ""
                                          << "impulse" << 0.0 << -1 << 0;
    // Bins 1 and 1023 border the two bins that have no imaginary part, so their imaginary parts
    // sit at the ends of that section of the output, at indices 1025 and 2047.
    QTest::newRow("sine bin 1, Hamming 2048") << 2048 << "Hamming"
                                              << "sine" << 1.0 << 1 << 0;
    QTest::newRow("sine bin 93, Hamming 2048") << 2048 << "Hamming"
                                               << "sine" << 93.0 << 93 << 0;
    // A frequency between two bins spreads over its neighbours; the nearest bin must still be the
    // loudest.
    QTest::newRow("sine bin 700.3, Hamming 2048") << 2048 << "Hamming"
                                                  << "sine" << 700.3 << 700 << 0;
    QTest::newRow("sine bin 1023, Hamming 2048") << 2048 << "Hamming"
                                                 << "sine" << 1023.0 << 1023 << 0;
    QTest::newRow("sine bin 250, Hann 2048") << 2048 << "Hann"
                                             << "sine" << 250.0 << 250 << 0;
    QTest::newRow("sine bin 20.43, Blackman-Harris 2048") << 2048 << "Blackman-Harris"
                                                          << "sine" << 20.43 << 20 << 0;
    QTest::newRow("random, Blackman-Harris 2048") << 2048 << "Blackman-Harris"
                                                  << "random" << 0.0 << -1 << 0;
    QTest::newRow("sine bin 5, Rectangular 64") << 64 << "Rectangular"
                                                << "sine" << 5.0 << 5 << 0;
    QTest::newRow("random, Hamming 2048") << 2048 << "Hamming"
                                          << "random" << 0.0 << -1 << 0;
    QTest::newRow("random, Hann 4096") << 4096 << "Hann"
                                       << "random" << 0.0 << -1 << 0;
    // For size 2 the output is just two real parts, with no imaginary section.
    QTest::newRow("random, no window 2") << 2 << ""
                                         << "random" << 0.0 << -1 << 0;
    QTest::newRow("random, Hamming 4") << 4 << "Hamming"
                                       << "random" << 0.0 << -1 << 0;
    QTest::newRow("random, Hamming 2048, unaligned") << 2048 << "Hamming"
                                                     << "random" << 0.0 << -1 << 1;
    QTest::newRow("sine bin 93, Hamming 2048, unaligned") << 2048 << "Hamming"
                                                          << "sine" << 93.0 << 93 << 1;
    QTest::newRow("random, no window 64, unaligned") << 64 << ""
                                                     << "random" << 0.0 << -1 << 3;
}

void TestFourierTransformer::forwardMatchesDirectDft()
{
    QFETCH(int, size);
    QFETCH(QString, window);
    QFETCH(QString, kind);
    QFETCH(double, frequency);
    QFETCH(int, peakBin);
    QFETCH(int, offset);

    const std::vector<double> signal = makeSignal(kind, size, frequency);
    std::vector<long double> windowed(static_cast<size_t>(size));
    long double scale = 0;
    for (int i = 0; i < size; ++i) {
        // The reference windows its own copy of the signal, so it does not depend on what the
        // transformer does to its input.
        windowed[size_t(i)] = signal[size_t(i)] * windowWeight(window, i, size);
        // The sum of magnitudes serves as the scale for the tolerance further down.
        scale += qAbs(windowed[size_t(i)]);
    }
    const std::vector<LongComplex> expected = directDft(windowed);

    // Sentinels lie on both sides of the N samples: `offset` of them in front and `guard` behind.
    std::vector<double> buffer(size_t(offset + size + guard), sentinel);
    std::copy(signal.begin(), signal.end(), buffer.begin() + offset);
    double* input = buffer.data() + offset;
    std::vector<double> output(size_t(size + guard), sentinel);

    FourierTransformer transformer(size, window);
    transformer.forwardTransform(input, output.data());

    // Windowed in place; nothing around the N values read into or written.
    for (int i = 0; i < size; ++i)
        QVERIFY(qAbs(input[i] - double(windowed[size_t(i)])) <= 1e-15);
    for (int i = 0; i < offset; ++i)
        QCOMPARE(buffer[size_t(i)], sentinel);
    for (int i = size; i < size + guard; ++i) {
        QCOMPARE(input[i], sentinel);
        QCOMPARE(output[size_t(i)], sentinel);
    }

    // Rounding of an FFT grows far slower than the sum of magnitudes, which
    // bounds every |X[k]|.
    const double tolerance = double(1e-13L * scale) + 1e-15;
    const int half = size / 2;
    // The real parts of bins 0 to half come first in the packed output.
    for (int k = 0; k <= half; ++k)
        QVERIFY2(qAbs(output[size_t(k)] - double(expected[size_t(k)].real())) <= tolerance,
                 qPrintable(QString("real part of bin %1").arg(k)));
    // Compared with a plus sign because the packed output holds the negated imaginary part. For
    // size 8, bins 1 to 3 are at indices 5 to 7; bins 0 and 4 are purely real and have no slot.
    for (int k = 1; k < half; ++k)
        QVERIFY2(qAbs(output[size_t(half + k)] + double(expected[size_t(k)].imag())) <= tolerance,
                 qPrintable(QString("imaginary part of bin %1").arg(k)));

    std::vector<std::complex<double>> spectrum(size_t(half + 1));
    transformer.unpack(output.data(), spectrum.data());
    if (peakBin >= 0) {
        int loudest = 0;
        for (int k = 1; k <= half; ++k) {
            // std::norm is the squared magnitude, which is enough for finding the largest. The
            // strict comparison keeps the lower bin on a tie.
            if (std::norm(spectrum[size_t(k)]) > std::norm(spectrum[size_t(loudest)]))
                loudest = k;
        }
        QCOMPARE(loudest, peakBin);
        const long double expectedPower = std::norm(expected[size_t(peakBin)]);
        // Relative to the power itself, and so a closer check of the peak than the absolute
        // tolerance above.
        QVERIFY(qAbs(std::norm(spectrum[size_t(peakBin)]) - double(expectedPower)) <= 1e-12 * double(expectedPower));
    }
}

void TestFourierTransformer::impulseLevels()
{
    // The Hamming weight at index 0 is 0.08, so every bin has power 0.0064.
    FourierTransformer transformer(0, QString());
    // Size first and window second, the reverse of the "Hamming chosen before the size" row; here
    // choosing the window has to produce the weights.
    transformer.setSize(2048);
    transformer.setWindowFunction("Hamming");

    std::vector<double> input(2048, 0.0);
    input[0] = 1.0;
    std::vector<double> output(2048);
    std::vector<std::complex<double>> spectrum(1025);
    transformer.forwardTransform(input.data(), output.data());
    transformer.unpack(output.data(), spectrum.data());

    // 1e6 times the power 0.0064 is 6400, and its natural logarithm 8.76405 times 20 gives
    // 175.281.
    const double expected = 20.0 * std::log(6400.0);
    // Pins the kind of logarithm: base 10 would give about 76.1.
    QVERIFY(qAbs(expected - 175.281) < 5e-4);
    // Stops before bin 1024, the last one that unpack() fills.
    for (int k = 0; k < 1024; ++k) {
        const double re = spectrum[size_t(k)].real();
        const double im = spectrum[size_t(k)].imag();
        const double level = 20.0 * std::log(1e6 * (im * im + re * re));
        QVERIFY2(qAbs(level - expected) <= 1e-12 * expected, qPrintable(QString("bin %1").arg(k)));
    }
}

void TestFourierTransformer::unpackLayout_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("2") << 2;
    QTest::newRow("8") << 8;
    QTest::newRow("2048") << 2048;
}

void TestFourierTransformer::unpackLayout()
{
    QFETCH(int, size);
    const int half = size / 2;

    std::vector<double> packed(size_t(size + guard), sentinel);
    // Distinct and non-zero, so a value taken from the wrong index or left out changes the result.
    for (int i = 0; i < size; ++i)
        packed[size_t(i)] = 1.5 * (i + 1);
    // Both parts are marked, so a write to just one of them shows as well.
    const std::complex<double> marker(sentinel, -sentinel);
    std::vector<std::complex<double>> spectrum(size_t(half + 1 + guard), marker);

    // unpack() works on a const transformer, and the window set here must have no effect on it.
    const FourierTransformer transformer(size, "Hamming");
    transformer.unpack(packed.data(), spectrum.data());

    QCOMPARE(spectrum[0], std::complex<double>(packed[0], 0.0));
    // The sign is turned back here. For size 8, bin 1 comes from packed[1] = 3.0 and packed[5] =
    // 9.0 and must be (3.0, -9.0).
    for (int k = 1; k < half; ++k)
        QCOMPARE(spectrum[size_t(k)], std::complex<double>(packed[size_t(k)], -packed[size_t(half + k)]));
    // The packed array has no imaginary part for this bin or for bin 0, so unpack() must supply
    // the zero.
    QCOMPARE(spectrum[size_t(half)], std::complex<double>(packed[size_t(half)], 0.0));
    for (int k = half + 1; k < half + 1 + guard; ++k)
        QCOMPARE(spectrum[size_t(k)], marker);
}

void TestFourierTransformer::withoutSizeNothingIsTouched()
{
    // A window name is set but no size, so both calls below must return without reading a length
    // from anywhere else. The buffers would fit a transform of 16, with 16 / 2 + 1 = 9 bins.
    FourierTransformer transformer(0, "Hamming");
    std::vector<double> input(16, 0.25);
    std::vector<double> output(16, sentinel);
    std::vector<std::complex<double>> spectrum(9, std::complex<double>(sentinel, 0.0));

    transformer.forwardTransform(input.data(), output.data());
    transformer.unpack(output.data(), spectrum.data());

    QCOMPARE(input, std::vector<double>(16, 0.25));
    QCOMPARE(output, std::vector<double>(16, sentinel));
    QCOMPARE(spectrum, std::vector<std::complex<double>>(9, std::complex<double>(sentinel, 0.0)));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFourierTransformer)
#include "tst_fouriertransformer.moc"
