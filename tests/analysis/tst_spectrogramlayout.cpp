// Where the limits a recording is admitted under lie: the largest recording
// whose values, waveform points and spectrogram all fit is admitted, one
// sample value more is not, whichever structure binds at that rate.
#include "analysis/spectrogramlayout.h"

#include <QtTest>

class TestSpectrogramLayout : public QObject
{
    Q_OBJECT

private slots:
    void fitsAtTheEdge_data();
    void fitsAtTheEdge();
};

void TestSpectrogramLayout::fitsAtTheEdge_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<qint64>("largestFitting");

    // 262 143 frames of 441 samples, and the 440 samples after the last whole
    // step: 43.7 minutes, the spectrogram's result binds.
    QTest::newRow("44.1 kHz") << 44100 << qint64(262143) * 441 + 440;
    QTest::newRow("22.05 kHz") << 22050 << qint64(262143) * 220 + 219;
    // The waveform's points bind: 134 217 723 of 16 bytes.
    QTest::newRow("96 kHz") << 96000 << qint64(134217723);
    QTest::newRow("192 kHz") << 192000 << qint64(134217723);
    // A frame for every sample.
    QTest::newRow("100 Hz") << 100 << qint64(262143);
    // No frames at all below 100 Hz, nor without a usable rate.
    QTest::newRow("99 Hz") << 99 << qint64(134217723);
    QTest::newRow("rate 0") << 0 << qint64(134217723);
    QTest::newRow("rate -1") << -1 << qint64(134217723);
}

void TestSpectrogramLayout::fitsAtTheEdge()
{
    QFETCH(int, sampleRate);
    QFETCH(qint64, largestFitting);

    QVERIFY(SpectrogramLayout::recordingFits(largestFitting, sampleRate));
    QVERIFY(!SpectrogramLayout::recordingFits(largestFitting + 1, sampleRate));
    QVERIFY(SpectrogramLayout::recordingFits(0, sampleRate));
}

QTEST_APPLESS_MAIN(TestSpectrogramLayout)
#include "tst_spectrogramlayout.moc"
