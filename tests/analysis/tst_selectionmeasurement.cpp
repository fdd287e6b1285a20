// The measurements of stretches of generated recordings whose answers are
// known: tones, two tones under a band, a chirp, silence.
#include "analysis/selectionmeasurement.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// Sum of sines (frequency, amplitude) over `seconds`.
std::vector<double> tones(int rate, double seconds, std::initializer_list<std::pair<double, double>> parts)
{
    // Rounding to the nearest count keeps a product such as rate * seconds from losing a sample to
    // floating-point error. The vector starts at zero, so the loop below can add each sine on top
    // of the ones before it.
    std::vector<double> samples(size_t(std::llround(rate * seconds)));
    for (size_t i = 0; i < samples.size(); ++i)
        for (const auto& [hertz, amplitude] : parts)
            samples[i] += amplitude * std::sin(2 * M_PI * hertz * double(i) / rate);
    return samples;
}

} // namespace

// Each test generates its samples, hands the whole recording to SelectionMeasurement::measure with
// a start and end in seconds, and compares the result with values worked out from the signal's
// formula.
class TestSelectionMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void toneReadsItsFrequencyAndLevels_data();
    void toneReadsItsFrequencyAndLevels();
    void bandBoundsThePeak();
    void chirpPeaksWithinTheSelectedTime_data();
    void chirpPeaksWithinTheSelectedTime();
    void silenceReadsNoLevelAndNoFrequency_data();
    void silenceReadsNoLevelAndNoFrequency();
};

void TestSelectionMeasurement::toneReadsItsFrequencyAndLevels_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("hertz");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("rms");

    QTest::newRow("1 kHz at 44.1 kHz, full scale") << 44100 << 1000.0 << 1.0 << 0.5 << 1.5 << -3.0103;
    QTest::newRow("1 kHz at 48 kHz, between bins") << 48000 << 1000.0 << 1.0 << 0.2 << 0.9 << -3.0103;
    QTest::newRow("1 kHz at 8 kHz, half scale") << 8000 << 1000.0 << 0.5 << 0.0 << 2.0 << -9.0309;
    // 0.03 s at 44100 Hz is 1323 samples, exactly 30 cycles of the tone, so the expected rms is
    // that of a whole sine.
    QTest::newRow("1 kHz, 30 ms: one padded frame") << 44100 << 1000.0 << 1.0 << 1.0 << 1.03 << -3.0103;
    QTest::newRow("3456.7 Hz at 22.05 kHz") << 22050 << 3456.7 << 1.0 << 0.3 << 1.1 << -3.0103;
}

void TestSelectionMeasurement::toneReadsItsFrequencyAndLevels()
{
    QFETCH(int, rate);
    QFETCH(double, hertz);
    QFETCH(double, amplitude);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, rms);

    const std::vector<double> samples = tones(rate, 2.0, {{hertz, amplitude}});
    const SelectionMeasurement m = SelectionMeasurement::measure(samples.data(), qint64(samples.size()), rate, start,
                                                                 end);
    QVERIFY2(std::abs(m.peakHz - hertz) <= 2.0, qPrintable(QString::number(m.peakHz, 'f', 3)));
    QVERIFY2(std::abs(m.rmsLevel - rms) <= 0.02, qPrintable(QString::number(m.rmsLevel, 'f', 3)));
    // The expected peak is the amplitude itself in dB: 0 for full scale, about -6.02 for half
    // scale. The tolerance leaves room for samples that fall slightly beside the sine's crest.
    QVERIFY2(std::abs(m.peakLevel - 20 * std::log10(amplitude)) <= 0.01,
             qPrintable(QString::number(m.peakLevel, 'f', 3)));
}

void TestSelectionMeasurement::bandBoundsThePeak()
{
    // A loud 1 kHz and a quieter 3 kHz: the band above 2 kHz finds the quiet one.
    const int rate = 16000;
    const std::vector<double> samples = tones(rate, 1.0, {{1000, 0.8}, {3000, 0.1}});
    const qint64 count = qint64(samples.size());
    QVERIFY(std::abs(SelectionMeasurement::measure(samples.data(), count, rate, 0, 1).peakHz - 1000) <= 2);
    // The 1 kHz tone is 18 dB louder, so 3 kHz can only win if the band limits keep the louder
    // tone out of the search.
    QVERIFY(std::abs(SelectionMeasurement::measure(samples.data(), count, rate, 0, 1, 2000, 4000).peakHz - 3000) <= 2);
}

void TestSelectionMeasurement::chirpPeaksWithinTheSelectedTime_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::newRow("first quarter") << 0.0 << 0.5;
    // The chirp is at 500 + 1500 t Hz, so this stretch sweeps from 1850 to 2150 Hz.
    QTest::newRow("middle") << 0.9 << 1.1;
    QTest::newRow("last quarter") << 1.5 << 2.0;
}

// A linear chirp from 500 Hz to 3500 Hz over 2 s: a stretch of it peaks
// between the frequencies it sweeps through.
void TestSelectionMeasurement::chirpPeaksWithinTheSelectedTime()
{
    QFETCH(double, start);
    QFETCH(double, end);
    const int rate = 16000;
    const double from = 500;
    const double sweep = 1500; // Hz a second
    std::vector<double> samples(2 * rate);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rate;
        // The phase is the integral of the frequency from + sweep * t, hence the division by 2.
        // Without it the chirp would climb twice as fast and end at 6500 Hz.
        samples[i] = 0.7 * std::sin(2 * M_PI * (from * t + sweep * t * t / 2));
    }
    const SelectionMeasurement m = SelectionMeasurement::measure(samples.data(), qint64(samples.size()), rate, start,
                                                                 end);
    // One bin of slack on either side, because a peak near the edge of the sweep can only be
    // placed to about the spacing of the transform's bins.
    const double bin = double(rate) / SelectionMeasurement::frameSize;
    QVERIFY2(m.peakHz >= from + sweep * start - bin && m.peakHz <= from + sweep * end + bin,
             qPrintable(QString::number(m.peakHz)));
    // Sweeping the frequency leaves the amplitude at 0.7, so every stretch should read about -6.11
    // dB.
    QVERIFY(std::abs(m.rmsLevel - 20 * std::log10(0.7 / std::sqrt(2.0))) <= 0.05);
}

void TestSelectionMeasurement::silenceReadsNoLevelAndNoFrequency_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::newRow("silence") << 0.2 << 0.8;
    // The recording is 8000 samples at 8000 Hz, one second, so this selection contains no samples
    // at all.
    QTest::newRow("past the end") << 5.0 << 6.0;
    QTest::newRow("no length") << 0.5 << 0.5;
}

void TestSelectionMeasurement::silenceReadsNoLevelAndNoFrequency()
{
    QFETCH(double, start);
    QFETCH(double, end);
    const std::vector<double> samples(8000, 0.0);
    const SelectionMeasurement m = SelectionMeasurement::measure(samples.data(), 8000, 8000, start, end);
    // std::isinf accepts either sign, so the comparison with 0 is what demands minus infinity.
    QVERIFY(std::isinf(m.peakLevel) && m.peakLevel < 0);
    QVERIFY(std::isinf(m.rmsLevel) && m.rmsLevel < 0);
    QVERIFY(std::isnan(m.peakHz));
}

QTEST_GUILESS_MAIN(TestSelectionMeasurement)
#include "tst_selectionmeasurement.moc"
