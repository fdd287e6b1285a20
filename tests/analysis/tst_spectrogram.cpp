#include "analysis/fouriertransformer.h"
#include "analysis/spectrogram.h"
#include "recording/track.h"
#include "tests/support/processmemory.h"

#include <QtTest>
#include <QSemaphore>
#include <QThread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int transformSize = 2048;
constexpr int bins = 1024;
constexpr long double pi = 3.14159265358979323846264338327950288L;

QVector<double> result(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(0).value<QVector<double>>();
}

// Stores a recording in the shared track the way the player controls do:
// format first, then the 16-bit little-endian sample bytes.
void loadTrack(int sampleRate, const std::vector<qint16>& pcm, int channels = 1)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec("audio/pcm");
    QByteArray bytes;
    bytes.reserve(int(pcm.size() * 2));
    for (qint16 value : pcm) {
        bytes.append(char(value & 0xff));
        bytes.append(char((value >> 8) & 0xff));
    }
    Track* track = Track::instance();
    track->setFormat(format);
    track->setData(bytes);
}

std::vector<qint16> randomPcm(int count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> uniform(-32768, 32767);
    std::vector<qint16> pcm(static_cast<size_t>(count));
    for (qint16& value : pcm)
        value = qint16(uniform(generator));
    return pcm;
}

std::vector<qint16> sinePcm(int count, double cyclesPerTransform)
{
    std::vector<qint16> pcm(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pcm[size_t(i)] = qint16(std::lround(26000.0 * std::sin(2.0 * M_PI * cyclesPerTransform * i / transformSize)));
    return pcm;
}

long double hammingWeight(int i)
{
    return 0.54L - 0.46L * std::cos(2.0L * pi * i / (transformSize - 1));
}

long double blackmanHarrisWeight(int i)
{
    const long double phase = 2.0L * pi * i / (transformSize - 1);
    return 0.35875L - 0.48829L * std::cos(phase) + 0.14128L * std::cos(2 * phase) - 0.01168L * std::cos(3 * phase);
}

// Powers of bins 0 .. 1023 of one frame buffer, by a textbook DFT of the
// windowed (Hamming unless told), zero-padded buffer in extended precision.
std::vector<long double> oraclePowers(std::vector<long double> buffer, long double (*weight)(int) = hammingWeight)
{
    if (buffer.size() > size_t(transformSize))
        buffer.resize(size_t(transformSize));
    std::vector<long double> cosines(transformSize), sines(transformSize);
    for (int m = 0; m < transformSize; ++m) {
        cosines[size_t(m)] = std::cos(2.0L * pi * m / transformSize);
        sines[size_t(m)] = std::sin(2.0L * pi * m / transformSize);
    }
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] *= weight(int(i));
    std::vector<long double> powers(bins);
    for (int k = 0; k < bins; ++k) {
        long double re = 0, im = 0;
        for (size_t n = 0; n < buffer.size(); ++n) {
            const size_t m = (size_t(k) * n) % transformSize;
            re += buffer[n] * cosines[m];
            im -= buffer[n] * sines[m];
        }
        powers[size_t(k)] = re * re + im * im;
    }
    return powers;
}

// The buffer of frame f: the step's own samples, and for later frames the
// half step before it, with the mean taken out.
std::vector<long double> frameBuffer(const QVector<double>& samples, int step, int overlap, int f)
{
    const int first = f == 0 ? 0 : f * step - overlap;
    const int length = f == 0 ? step : step + overlap;
    std::vector<long double> buffer(samples.begin() + first, samples.begin() + first + length);
    if (f > 0) {
        long double sum = 0;
        for (long double value : buffer)
            sum += value;
        for (long double& value : buffer)
            value -= sum / length;
    }
    return buffer;
}

// Levels agree to a relative 1e-9. A bin far below the loudest one carries the
// transform's absolute rounding error, which the logarithm magnifies: the
// second term allows for it.
bool levelsMatch(const double* levels, const std::vector<long double>& powers, QString* failure)
{
    const long double loudest = *std::max_element(powers.begin(), powers.end());
    for (int k = 0; k < bins; ++k) {
        const long double power = powers[size_t(k)];
        const double actual = levels[k];
        if (power == 0) {
            if (!(std::isinf(actual) && actual < 0)) {
                *failure = QString("bin %1: %2 where -inf was expected").arg(k).arg(actual);
                return false;
            }
            continue;
        }
        const long double expected = 20.0L * std::log(1e6L * power);
        const long double tolerance = 1e-9L * std::max(std::abs(expected), 1.0L) + 1e-10L * std::sqrt(loudest / power);
        if (!(std::abs(actual - expected) <= tolerance)) {
            *failure = QString("bin %1: %2 where %3 was expected")
                           .arg(k)
                           .arg(actual, 0, 'g', 17)
                           .arg(double(expected), 0, 'g', 17);
            return false;
        }
    }
    return true;
}

// The Fine frame f: the transform's 2048 samples centred on the step's start,
// zero beyond the recording's ends, the recording's samples less their mean
// under the Blackman-Harris window.
std::vector<long double> fineBuffer(const QVector<double>& samples, int step, int f)
{
    std::vector<long double> buffer(transformSize, 0.0L);
    std::vector<bool> recorded(transformSize, false);
    long double weighted = 0, weights = 0;
    for (int j = 0; j < transformSize; ++j) {
        const qint64 index = qint64(f) * step - transformSize / 2 + j;
        if (index >= 0 && index < samples.size()) {
            buffer[size_t(j)] = samples[int(index)];
            recorded[size_t(j)] = true;
            weighted += blackmanHarrisWeight(j) * buffer[size_t(j)];
            weights += blackmanHarrisWeight(j);
        }
    }
    for (int j = 0; j < transformSize; ++j)
        if (recorded[size_t(j)])
            buffer[size_t(j)] -= weighted / weights;
    return buffer;
}

// The power of a full-scale sine centred on its bin under the window: 0 dB FS.
long double fullScalePower()
{
    long double sum = 0;
    for (int j = 0; j < transformSize; ++j)
        sum += blackmanHarrisWeight(j);
    return sum * sum / 4;
}

// Fine levels in dB FS against the powers of a direct DFT: the power each level
// stands for within a relative 1e-9, and the transform's absolute rounding
// error allowed for in bins far below the loudest.
bool fineLevelsMatch(const double* levels, const std::vector<long double>& powers, QString* failure)
{
    const long double loudest = *std::max_element(powers.begin(), powers.end());
    const long double reference = fullScalePower();
    for (int k = 0; k < bins; ++k) {
        const long double expected = powers[size_t(k)];
        const long double actual = reference * std::pow(10.0L, levels[k] / 10.0L);
        const long double tolerance = 1e-9L * expected + 1e-10L * std::sqrt(loudest * expected) + 1e-24L * loudest;
        if (!(std::abs(actual - expected) <= tolerance)) {
            *failure = QString("bin %1: %2 dB FS where %3 was expected")
                           .arg(k)
                           .arg(levels[k], 0, 'g', 17)
                           .arg(double(10.0L * std::log10(expected / reference)), 0, 'g', 17);
            return false;
        }
    }
    return true;
}

int loudestBin(const double* levels)
{
    return int(std::max_element(levels, levels + bins) - levels);
}

// How a held result's wait ends.
enum HeldResultEnding
{
    HeldResultLetGo,
    HeldResultStopped,
    HeldResultOvertakenByRecording,
    HeldResultOvertakenByAnalysis
};

class Announcer : public QObject
{
    Q_OBJECT
signals:
    void newTrack();
    void hold();
};

// Lives on the test thread, so that results reach the spy through a queued
// connection, as they reach the spectrogram view.
class Receiver : public QObject
{
    Q_OBJECT
signals:
    void received(QVector<double>);
    void announced(quint64 generation, int analysis);
};

// A worker on a thread of its own, announced to and answering the way the main
// window wires it. The thread starts with start(): connections a test adds to
// run on the worker thread are made before, so that the thread's start orders
// what they hold before their first call there (Qt's own hand-over of a call
// is invisible to ThreadSanitizer). The thread is stopped and waited for
// before the worker is destroyed.
struct ThreadedWorker
{
    ThreadedWorker(Announcer* announcer, const Receiver* receiver)
        : announcer(announcer)
    {
        QObject::connect(announcer, &Announcer::newTrack, &worker, &Spectrogram::computeFFT);
        QObject::connect(&worker, &Spectrogram::dataReady, receiver, &Receiver::received, Qt::QueuedConnection);
        QObject::connect(&worker, &Spectrogram::newResult, receiver, &Receiver::announced, Qt::QueuedConnection);
        QObject::connect(announcer, &Announcer::hold, &worker, [this] {
            held.release();
            gate.tryAcquire(1, 30000);
        });
        worker.moveToThread(&thread);
    }
    ~ThreadedWorker()
    {
        // A test that failed with a result held still ends.
        worker.stopHolding();
        thread.quit();
        thread.wait();
    }
    void start() { thread.start(); }
    // Keeps the worker thread busy until release(): requests made meanwhile
    // queue up behind. False if the thread never got there.
    bool hold()
    {
        emit announcer->hold();
        return held.tryAcquire(1, 30000);
    }
    void release() { gate.release(); }

    Announcer* announcer;
    QSemaphore held, gate;
    Spectrogram worker;
    QThread thread;
};

// A threaded worker asked the way the main window asks it on a choice of
// analysis, with spies on the results and their announcements.
struct AnalysisChoices
{
    AnalysisChoices() { threaded->start(); }
    void choose(int analysis)
    {
        threaded->worker.setAnalysis(analysis);
        threaded->worker.expectRequest();
        emit announcer.newTrack();
    }
    // Ends the worker's thread and takes in what it sent.
    void stop()
    {
        threaded.reset();
        QCoreApplication::processEvents();
    }

    Receiver receiver;
    QSignalSpy results{&receiver, &Receiver::received};
    QSignalSpy announcements{&receiver, &Receiver::announced};
    Announcer announcer;
    std::unique_ptr<ThreadedWorker> threaded = std::make_unique<ThreadedWorker>(&announcer, &receiver);
};

// The result for one recording, computed from the calling thread, its frames
// shared out among `threads` threads (0: the default count).
QVector<double> computedHere(int sampleRate, const std::vector<qint16>& pcm,
                             Spectrogram::Analysis analysis = Spectrogram::Standard, int threads = 0)
{
    loadTrack(sampleRate, pcm);
    Spectrogram reference;
    reference.setAnalysis(analysis);
    reference.setThreadCount(threads);
    QSignalSpy spy(&reference, &Spectrogram::dataReady);
    reference.computeFFT();
    return result(spy, 0);
}

// Thirty seconds of noise with a silent second in it, whose frames have only
// silent bins (-inf), and a quiet stretch, whose levels cross 0.
std::vector<qint16> noiseWithSilence(int sampleRate)
{
    std::vector<qint16> pcm = randomPcm(30 * sampleRate, 4242u);
    std::fill(pcm.begin() + 10 * sampleRate, pcm.begin() + 11 * sampleRate, qint16(0));
    for (int i = 20 * sampleRate; i < 21 * sampleRate; ++i)
        pcm[size_t(i)] = qint16(pcm[size_t(i)] / 4096);
    return pcm;
}

// The standard levels computed frame by frame in the plainest way, with the
// same transform and the C library's scalar logarithm.
std::vector<double> directLevels(const QVector<double>& samples, int step)
{
    const int overlap = int(step * 0.5);
    const int frames = samples.size() / step;
    FourierTransformer transformer(transformSize, QStringLiteral("Hamming"));
    std::vector<double> frame(transformSize), packed(transformSize);
    std::vector<std::complex<double>> spectrum(transformSize / 2 + 1);
    std::vector<double> levels;
    levels.reserve(size_t(frames) * bins);
    for (int f = 0; f < frames; ++f) {
        const int first = f == 0 ? 0 : f * step - overlap;
        const int length = f == 0 ? step : step + overlap;
        double mean = 0.0;
        if (f > 0) {
            double sum = 0.0;
            for (int j = 0; j < length; ++j)
                sum += samples[first + j];
            mean = sum / length;
        }
        std::fill(frame.begin(), frame.end(), 0.0);
        for (int j = 0; j < std::min(length, transformSize); ++j)
            frame[size_t(j)] = samples[first + j] - mean;
        transformer.forwardTransform(frame.data(), packed.data());
        transformer.unpack(packed.data(), spectrum.data());
        for (int k = 0; k < bins; ++k) {
            const double re = spectrum[size_t(k)].real();
            const double im = spectrum[size_t(k)].imag();
            levels.push_back(20.0 * std::log(1e6 * (im * im + re * re)));
        }
    }
    return levels;
}

// The calling thread's niceness (0 where threads have none).
int nicenessOfThisThread()
{
#ifdef Q_OS_LINUX
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
#else
    return 0;
#endif
}

} // namespace

class TestSpectrogram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Track::instance();
        mainNiceness = nicenessOfThisThread();
    }
    void cleanupTestCase() { Track::destroyInstance(); }

    void frameGeometry_data();
    void frameGeometry();
    void frameOneTakesSamples221To881();
    void meanRemovedAfterFrameZero();
    void impulseInFrameZero();
    void sinePeakBin_data();
    void sinePeakBin();
    void unusableRecordingGivesEmptyResult_data();
    void unusableRecordingGivesEmptyResult();
    void resultsAreIndependentCopies();
    void queuedComputationsRunInRequestOrder();
    void twoTracksInQuickSuccession();
    void fineFramesMatchDirectDft_data();
    void fineFramesMatchDirectDft();
    void fineToneIsOneLine_data();
    void fineToneIsOneLine();
    void fullScaleSineReadsZeroDecibels();
    void standardUnchangedAfterFine();
    void threadCountKeepsEveryBit_data();
    void threadCountKeepsEveryBit();
    void levelsWithinLogToleranceOfDirectComputation();
    void requestForReplacedRecordingDoesNotRun();
    void overtakenComputationGivesNoResult_data();
    void overtakenComputationGivesNoResult();
    void fineSteadyFramesAreSilent();
    void requestForReplacedChoiceDoesNotRun();
    void computationOvertakenByAnotherChoiceGivesNoResult_data();
    void computationOvertakenByAnotherChoiceGivesNoResult();
    void computationStandsBackForTheGuiThread();
    void heldResultWaitsUntilLetGo_data();
    void heldResultWaitsUntilLetGo();
    void computationOnTheMainThreadIsNeverHeld();

private:
    // The main thread's niceness as the test began, before any computation.
    int mainNiceness = 0;
};

void TestSpectrogram::frameGeometry_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("pcmFrames");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("overlap");
    QTest::addColumn<int>("frames");

    // The track holds one leading zero per channel ahead of the samples.
    QTest::newRow("44100 Hz, one second") << 44100 << 1 << 44100 << 441 << 220 << 100;
    QTest::newRow("22050 Hz, step truncated") << 22050 << 1 << 22050 << 220 << 110 << 100;
    QTest::newRow("8000 Hz") << 8000 << 1 << 8000 << 80 << 40 << 100;
    QTest::newRow("exact multiple of the step") << 8000 << 1 << 799 << 80 << 40 << 10;
    QTest::newRow("one frame, exactly one step") << 44100 << 1 << 440 << 441 << 220 << 1;
    QTest::newRow("one frame, one sample short of two steps") << 44100 << 1 << 880 << 441 << 220 << 1;
    QTest::newRow("two frames, exactly two steps") << 44100 << 1 << 881 << 441 << 220 << 2;
    QTest::newRow("192000 Hz, frames longer than the transform") << 192000 << 1 << 7680 << 1920 << 960 << 4;
    QTest::newRow("100 Hz, one-sample steps") << 100 << 1 << 9 << 1 << 0 << 10;
    QTest::newRow("350 Hz, three-sample steps") << 350 << 1 << 29 << 3 << 1 << 10;
    QTest::newRow("stereo 44100 Hz, first channel") << 44100 << 2 << 4000 << 441 << 220 << 9;
}

void TestSpectrogram::frameGeometry()
{
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QFETCH(int, pcmFrames);
    QFETCH(int, step);
    QFETCH(int, overlap);
    QFETCH(int, frames);

    loadTrack(sampleRate, randomPcm(pcmFrames * channels, unsigned(sampleRate + pcmFrames)), channels);
    const QVector<double> samples = Track::instance()->getData();
    QCOMPARE(samples.size(), pcmFrames + channels);

    Spectrogram spectrogram;
    QSignalSpy spy(&spectrogram, &Spectrogram::dataReady);
    spectrogram.computeFFT();
    QCOMPARE(spy.count(), 1);
    const QVector<double> levels = result(spy, 0);
    QCOMPARE(levels.size(), frames * bins);

    std::vector<int> checked;
    if (frames <= 10) {
        for (int f = 0; f < frames; ++f)
            checked.push_back(f);
    } else {
        checked = {0, 1, 2, frames / 2, frames - 1};
    }
    for (int f : checked) {
        QString failure;
        QVERIFY2(
            levelsMatch(levels.constData() + f * bins, oraclePowers(frameBuffer(samples, step, overlap, f)), &failure),
            qPrintable(QString("frame %1, %2").arg(f).arg(failure)));
    }

    // The window is applied to private frame buffers, never to the track.
    QCOMPARE(Track::instance()->getData(), samples);
}

void TestSpectrogram::frameOneTakesSamples221To881()
{
    loadTrack(44100, randomPcm(44100, 7u));
    const QVector<double> samples = Track::instance()->getData();
    QCOMPARE(samples.size(), 44101);

    Spectrogram spectrogram;
    QSignalSpy spy(&spectrogram, &Spectrogram::dataReady);
    spectrogram.computeFFT();
    const QVector<double> levels = result(spy, 0);
    QCOMPARE(levels.size(), 102400);

    auto buffer = [&](int first, int last) {
        std::vector<long double> values(samples.begin() + first, samples.begin() + last + 1);
        long double sum = 0;
        for (long double value : values)
            sum += value;
        for (long double& value : values)
            value -= sum / values.size();
        return values;
    };
    QString failure;
    QVERIFY2(levelsMatch(levels.constData() + bins, oraclePowers(buffer(221, 881)), &failure), qPrintable(failure));
    // The comparison tells neighbouring buffers apart.
    QVERIFY(!levelsMatch(levels.constData() + bins, oraclePowers(buffer(220, 880)), &failure));
    QVERIFY(!levelsMatch(levels.constData() + bins, oraclePowers(buffer(222, 882)), &failure));
}

void TestSpectrogram::meanRemovedAfterFrameZero()
{
    // 0x4000 is 0.5; the track starts with one 0.0.
    loadTrack(44100, std::vector<qint16>(44100, qint16(0x4000)));

    Spectrogram spectrogram;
    QSignalSpy spy(&spectrogram, &Spectrogram::dataReady);
    spectrogram.computeFFT();
    const QVector<double> levels = result(spy, 0);
    QCOMPARE(levels.size(), 102400);

    for (int k = 0; k < bins; ++k)
        QVERIFY2(std::isfinite(levels[k]), qPrintable(QString("frame 0, bin %1").arg(k)));
    for (int i = bins; i < levels.size(); ++i)
        QVERIFY2(std::isinf(levels[i]) && levels[i] < 0,
                 qPrintable(QString("frame %1, bin %2").arg(i / bins).arg(i % bins)));
}

void TestSpectrogram::impulseInFrameZero()
{
    // An impulse of -1.0 at index 1 (after the leading zero): every bin of
    // frame 0 has the power of the window weight there; frame 1 is silent.
    std::vector<qint16> pcm(881, 0);
    pcm[0] = qint16(-32768);
    loadTrack(44100, pcm);

    Spectrogram spectrogram;
    QSignalSpy spy(&spectrogram, &Spectrogram::dataReady);
    spectrogram.computeFFT();
    const QVector<double> levels = result(spy, 0);
    QCOMPARE(levels.size(), 2 * bins);

    const long double weight = 0.54L - 0.46L * std::cos(2.0L * pi / (transformSize - 1));
    const double expected = double(20.0L * std::log(1e6L * weight * weight));
    for (int k = 0; k < bins; ++k)
        QVERIFY2(qAbs(levels[k] - expected) <= 1e-12 * qAbs(expected), qPrintable(QString("bin %1").arg(k)));
    for (int k = bins; k < 2 * bins; ++k)
        QVERIFY(std::isinf(levels[k]) && levels[k] < 0);
}

void TestSpectrogram::sinePeakBin_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bin");

    QTest::newRow("bin 40 at 44100 Hz") << 44100 << 40;
    QTest::newRow("bin 93 at 44100 Hz") << 44100 << 93;
    QTest::newRow("bin 500 at 44100 Hz") << 44100 << 500;
    QTest::newRow("bin 1000 at 44100 Hz") << 44100 << 1000;
    QTest::newRow("bin 300 at 8000 Hz") << 8000 << 300;
}

void TestSpectrogram::sinePeakBin()
{
    QFETCH(int, sampleRate);
    QFETCH(int, bin);

    const int step = sampleRate / 100;
    loadTrack(sampleRate, sinePcm(20 * step, bin));
    const QVector<double> samples = Track::instance()->getData();

    Spectrogram spectrogram;
    QSignalSpy spy(&spectrogram, &Spectrogram::dataReady);
    spectrogram.computeFFT();
    const QVector<double> levels = result(spy, 0);
    QCOMPARE(levels.size(), 20 * bins);

    for (int f = 1; f < 20; ++f) {
        const double* frame = levels.constData() + f * bins;
        QCOMPARE(loudestBin(frame), bin);
        const std::vector<long double> powers = oraclePowers(frameBuffer(samples, step, step / 2, f));
        const long double expected = 20.0L * std::log(1e6L * powers[size_t(bin)]);
        QVERIFY(std::abs(frame[bin] - expected) <= 1e-9L * std::abs(expected));
    }
    QString failure;
    QVERIFY2(
        levelsMatch(levels.constData() + 7 * bins, oraclePowers(frameBuffer(samples, step, step / 2, 7)), &failure),
        qPrintable(failure));
}

void TestSpectrogram::unusableRecordingGivesEmptyResult_data()
{
    QTest::addColumn<bool>("defaultFormat");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("pcmFrames");

    QTest::newRow("default format") << true << 0 << 0 << 1000;
    QTest::newRow("sample rate -1 with samples") << false << -1 << 1 << 1000;
    QTest::newRow("sample rate 0") << false << 0 << 1 << 1000;
    QTest::newRow("sample rate 99, step below one sample") << false << 99 << 1 << 1000;
    QTest::newRow("fewer values than one step") << false << 44100 << 1 << 439;
    QTest::newRow("no channels, no values") << false << 44100 << 0 << 1000;
    QTest::newRow("largest sample rate") << false << std::numeric_limits<int>::max() << 1 << 1000;
    // 262 144 frames of 1024 levels would not fit in one vector.
    QTest::newRow("more frames than a vector holds") << false << 100 << 1 << 262143;
}

void TestSpectrogram::unusableRecordingGivesEmptyResult()
{
    QFETCH(bool, defaultFormat);
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QFETCH(int, pcmFrames);

    Spectrogram spectrogram;
    QSignalSpy spy(&spectrogram, &Spectrogram::dataReady);

    // A usable recording first, so that an empty result shows the earlier one
    // is not kept.
    loadTrack(8000, randomPcm(800, 3u));
    spectrogram.computeFFT();
    QCOMPARE(result(spy, 0).size(), 10 * bins);

    if (defaultFormat) {
        Track::instance()->setFormat(QAudioFormat());
        QByteArray bytes(2 * pcmFrames, '\x10');
        Track::instance()->setData(bytes);
    } else {
        loadTrack(sampleRate, randomPcm(pcmFrames * qMax(channels, 1), 5u), channels);
    }
    spectrogram.computeFFT();
    QCOMPARE(spy.count(), 2);
    QVERIFY(result(spy, 1).isEmpty());
}

void TestSpectrogram::resultsAreIndependentCopies()
{
    Spectrogram spectrogram;
    QSignalSpy spy(&spectrogram, &Spectrogram::dataReady);

    loadTrack(44100, randomPcm(2000, 11u));
    spectrogram.computeFFT();
    const QVector<double> first = result(spy, 0);
    const std::vector<double> firstValues(first.begin(), first.end());
    QCOMPARE(first.size(), 4 * bins);

    // The same track again gives the same numbers.
    spectrogram.computeFFT();
    QCOMPARE(result(spy, 1), first);

    // A shorter and then a longer recording: each result holds its own frames
    // only, and the first result is left as it was.
    loadTrack(8000, randomPcm(239, 12u));
    spectrogram.computeFFT();
    QCOMPARE(result(spy, 2).size(), 3 * bins);
    loadTrack(22050, randomPcm(22049, 13u));
    spectrogram.computeFFT();
    QCOMPARE(result(spy, 3).size(), 100 * bins);

    QCOMPARE(std::vector<double>(first.begin(), first.end()), firstValues);
    const QVector<double> firstAgain = result(spy, 0);
    QCOMPARE(std::vector<double>(firstAgain.begin(), firstAgain.end()), firstValues);
}

void TestSpectrogram::queuedComputationsRunInRequestOrder()
{
    const std::vector<qint16> pcmA = randomPcm(4410, 21u);
    const std::vector<qint16> pcmB = randomPcm(8000, 22u);

    const QVector<double> expectedA = computedHere(44100, pcmA);
    const QVector<double> expectedB = computedHere(8000, pcmB);
    QCOMPARE(expectedA.size(), 10 * bins);
    QCOMPARE(expectedB.size(), 100 * bins);

    QSemaphore firstOut, resume;
    Receiver receiver;
    QSignalSpy spy(&receiver, &Receiver::received);
    Announcer announcer;
    {
        ThreadedWorker threaded(&announcer, &receiver);
        // Runs on the worker thread: holds it after the first result until the
        // test thread has stored the second recording.
        int emitted = 0;
        connect(
            &threaded.worker, &Spectrogram::dataReady, &threaded.worker,
            [&](const QVector<double>&) {
                if (++emitted == 1) {
                    firstOut.release();
                    resume.tryAcquire(1, 30000);
                }
            },
            Qt::DirectConnection);
        threaded.start();

        loadTrack(44100, pcmA);
        // Both requests are queued while the worker is held busy.
        QVERIFY(threaded.hold());
        emit announcer.newTrack();
        emit announcer.newTrack();
        threaded.release();

        const bool first = firstOut.tryAcquire(1, 30000);
        if (first)
            loadTrack(8000, pcmB);
        resume.release();
        QVERIFY(first);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 30000);
    }
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(result(spy, 0), expectedA);
    QCOMPARE(result(spy, 1), expectedB);
}

void TestSpectrogram::twoTracksInQuickSuccession()
{
    const std::vector<qint16> pcmA = randomPcm(44100, 31u);
    const std::vector<qint16> pcmB = randomPcm(22050, 32u);

    const QVector<double> expectedA = computedHere(44100, pcmA);
    const QVector<double> expectedB = computedHere(22050, pcmB);

    Receiver receiver;
    QSignalSpy spy(&receiver, &Receiver::received);
    Announcer announcer;
    {
        ThreadedWorker threaded(&announcer, &receiver);
        threaded.start();

        // The second recording may be stored while the first computation is
        // still reading the track; that computation then gives no result.
        loadTrack(44100, pcmA);
        emit announcer.newTrack();
        loadTrack(22050, pcmB);
        emit announcer.newTrack();
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 1 && result(spy, spy.count() - 1) == expectedB, 30000);
    }
    QCoreApplication::processEvents();
    QVERIFY(spy.count() <= 2);
    // The format is stored before the samples, yet a read between the two
    // still gets the first recording whole: never the new rate with the old
    // samples.
    const QVector<double> first = result(spy, 0);
    QVERIFY(first == expectedA || first == expectedB);
    QCOMPARE(result(spy, spy.count() - 1), expectedB);
}

// Requests announced through expectRequest() know their recording: one whose
// recording was replaced before its turn does not run, and the one result is
// announced with its recording's generation.
void TestSpectrogram::requestForReplacedRecordingDoesNotRun()
{
    const std::vector<qint16> pcmA = randomPcm(4410, 41u);
    const std::vector<qint16> pcmB = randomPcm(8000, 42u);
    const QVector<double> expectedB = computedHere(8000, pcmB);

    Receiver receiver;
    QSignalSpy spy(&receiver, &Receiver::received);
    QSignalSpy generations(&receiver, &Receiver::announced);
    Announcer announcer;
    quint64 generationB = 0;
    {
        ThreadedWorker threaded(&announcer, &receiver);
        threaded.start();
        QVERIFY(threaded.hold());

        loadTrack(44100, pcmA);
        threaded.worker.expectRequest();
        emit announcer.newTrack();
        loadTrack(8000, pcmB);
        generationB = Track::instance()->generation();
        threaded.worker.expectRequest();
        emit announcer.newTrack();
        threaded.release();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 30000);

        // The same recording announced again is computed again.
        threaded.worker.expectRequest();
        emit announcer.newTrack();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 30000);
    }
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(result(spy, 0), expectedB);
    QCOMPARE(result(spy, 1), expectedB);
    QCOMPARE(generations.count(), 2);
    QCOMPARE(generations.at(0).at(0).toULongLong(), generationB);
    QCOMPARE(generations.at(1).at(0).toULongLong(), generationB);
}

// A long computation whose recording is replaced while it runs stops without a
// result: storing the short recording takes far less time than computing the
// long one, so only the short one's levels ever come back.
void TestSpectrogram::overtakenComputationGivesNoResult_data()
{
    QTest::addColumn<int>("analysis");
    QTest::newRow("standard") << int(Spectrogram::Standard);
    QTest::newRow("fine") << int(Spectrogram::Fine);
}

void TestSpectrogram::overtakenComputationGivesNoResult()
{
    QFETCH(int, analysis);
    const std::vector<qint16> pcmLong = randomPcm(60 * 44100, 51u);
    const std::vector<qint16> pcmShort = randomPcm(2205, 52u);
    const QVector<double> expectedShort = computedHere(22050, pcmShort, static_cast<Spectrogram::Analysis>(analysis));

    Receiver receiver;
    QSignalSpy spy(&receiver, &Receiver::received);
    Announcer announcer;
    {
        ThreadedWorker threaded(&announcer, &receiver);
        threaded.worker.setAnalysis(analysis);
        threaded.start();
        loadTrack(44100, pcmLong);
        emit announcer.newTrack();
        loadTrack(22050, pcmShort);
        emit announcer.newTrack();
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 1, 30000);
    }
    QCoreApplication::processEvents();
    QVERIFY(spy.count() <= 2);
    for (int i = 0; i < spy.count(); ++i)
        QCOMPARE(result(spy, i), expectedShort);
}

void TestSpectrogram::fineFramesMatchDirectDft_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("pcmFrames");
    QTest::addColumn<int>("frames");

    QTest::newRow("44100 Hz, one second") << 44100 << 44100 << 100;
    QTest::newRow("22050 Hz, step truncated") << 22050 << 22050 << 100;
    QTest::newRow("8000 Hz, frames reach over many steps") << 8000 << 8000 << 100;
    QTest::newRow("one frame, shorter than the transform") << 44100 << 440 << 1;
    QTest::newRow("192000 Hz, steps near the transform size") << 192000 << 7680 << 4;
}

void TestSpectrogram::fineFramesMatchDirectDft()
{
    QFETCH(int, sampleRate);
    QFETCH(int, pcmFrames);
    QFETCH(int, frames);

    loadTrack(sampleRate, randomPcm(pcmFrames, unsigned(3 * sampleRate + pcmFrames)));
    const QVector<double> samples = Track::instance()->getData();
    const int step = sampleRate / 100;

    Spectrogram spectrogram;
    QCOMPARE(spectrogram.analysis(), int(Spectrogram::Standard));
    spectrogram.setAnalysis(Spectrogram::Fine);
    QCOMPARE(spectrogram.analysis(), int(Spectrogram::Fine));
    QSignalSpy spy(&spectrogram, &Spectrogram::dataReady);
    spectrogram.computeFFT();
    QCOMPARE(spy.count(), 1);
    const QVector<double> levels = result(spy, 0);
    // The same frames as the standard analysis gives.
    QCOMPARE(levels.size(), frames * bins);
    QCOMPARE(computedHere(sampleRate, randomPcm(pcmFrames, unsigned(3 * sampleRate + pcmFrames))).size(),
             levels.size());

    std::vector<int> checked;
    if (frames <= 10) {
        for (int f = 0; f < frames; ++f)
            checked.push_back(f);
    } else {
        checked = {0, 1, 2, 3, frames / 2, frames - 3, frames - 1};
    }
    for (int f : checked) {
        QString failure;
        QVERIFY2(fineLevelsMatch(levels.constData() + f * bins,
                                 oraclePowers(fineBuffer(samples, step, f), blackmanHarrisWeight), &failure),
                 qPrintable(QString("frame %1, %2").arg(f).arg(failure)));
    }
    // The comparison tells a frame from its neighbour, and from one windowed
    // as the standard analysis windows.
    QString failure;
    const int middle = frames / 2;
    if (frames > 1)
        QVERIFY(!fineLevelsMatch(levels.constData() + middle * bins,
                                 oraclePowers(fineBuffer(samples, step, middle + 1), blackmanHarrisWeight), &failure));
    QVERIFY(!fineLevelsMatch(levels.constData() + middle * bins, oraclePowers(fineBuffer(samples, step, middle)),
                             &failure));
    QCOMPARE(Track::instance()->getData(), samples);
}

void TestSpectrogram::fineToneIsOneLine_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<double>("frequency");

    QTest::newRow("440 Hz at 44100 Hz") << 44100 << 440.0;
    QTest::newRow("4000.5 Hz at 44100 Hz") << 44100 << 4000.5;
    QTest::newRow("100 Hz at 44100 Hz") << 44100 << 100.0;
    QTest::newRow("1234 Hz at 8000 Hz") << 8000 << 1234.0;
}

void TestSpectrogram::fineToneIsOneLine()
{
    QFETCH(int, sampleRate);
    QFETCH(double, frequency);

    std::vector<qint16> pcm(size_t(sampleRate), 0);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = qint16(std::lround(26000.0 * std::sin(2.0 * M_PI * frequency * double(i) / sampleRate + 0.3)));
    loadTrack(sampleRate, pcm);
    const int step = sampleRate / 100;

    Spectrogram spectrogram;
    spectrogram.setAnalysis(Spectrogram::Fine);
    QSignalSpy spy(&spectrogram, &Spectrogram::dataReady);
    spectrogram.computeFFT();
    const QVector<double> levels = result(spy, 0);
    const int frames = levels.size() / bins;
    QCOMPARE(frames, 100);

    const double binWidth = sampleRate / double(transformSize);
    int framesChecked = 0;
    for (int f = 0; f < frames; ++f) {
        // Away from the ends: frames that lie wholly inside the recording.
        if (f * step - transformSize / 2 < 0 || f * step + transformSize / 2 > sampleRate + 1)
            continue;
        ++framesChecked;
        const double* frame = levels.constData() + f * bins;
        const int peak = loudestBin(frame);
        QVERIFY2(qAbs(peak * binWidth - frequency) <= binWidth,
                 qPrintable(QString("frame %1: peak at bin %2").arg(f).arg(peak)));
        for (int k = 0; k < bins; ++k) {
            if (qAbs(k - peak) > 4)
                QVERIFY2(frame[k] <= frame[peak] - 60.0,
                         qPrintable(QString("frame %1: bin %2 at %3 dB, the peak at %4 dB")
                                        .arg(f)
                                        .arg(k)
                                        .arg(frame[k])
                                        .arg(frame[peak])));
        }
    }
    QVERIFY(framesChecked > frames / 2);

    // The same tone in the standard analysis does not pass, so the check
    // tells the two apart.
    const QVector<double> standard = computedHere(sampleRate, pcm);
    const double* frame = standard.constData() + frames / 2 * bins;
    const int peak = loudestBin(frame);
    bool smeared = false;
    for (int k = 0; k < bins; ++k)
        smeared = smeared || (qAbs(k - peak) > 4 && frame[k] > frame[peak] - 4.6 * 60.0);
    QVERIFY(smeared);
}

void TestSpectrogram::fullScaleSineReadsZeroDecibels()
{
    // Sines centred on bin 20: full scale (32767 of 32768) and half scale.
    const double frequency = 20 * 44100.0 / transformSize;
    for (const double amplitude : {32767.0, 16384.0}) {
        std::vector<qint16> pcm(44100);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = qint16(std::lround(amplitude * std::sin(2.0 * M_PI * frequency * double(i) / 44100)));
        loadTrack(44100, pcm);
        Spectrogram spectrogram;
        spectrogram.setAnalysis(Spectrogram::Fine);
        QSignalSpy spy(&spectrogram, &Spectrogram::dataReady);
        spectrogram.computeFFT();
        const QVector<double> levels = result(spy, 0);
        const double expected = 20 * std::log10(amplitude / 32768);
        for (int f = 5; f < 95; ++f) {
            const double* frame = levels.constData() + f * bins;
            QCOMPARE(loudestBin(frame), 20);
            QVERIFY2(qAbs(frame[20] - expected) < 0.01,
                     qPrintable(QString("frame %1: %2 dB FS, %3 expected").arg(f).arg(frame[20]).arg(expected)));
        }
    }
}

void TestSpectrogram::standardUnchangedAfterFine()
{
    const std::vector<qint16> pcm = randomPcm(22050, 99u);
    const QVector<double> fresh = computedHere(22050, pcm);

    loadTrack(22050, pcm);
    Spectrogram spectrogram;
    QSignalSpy spy(&spectrogram, &Spectrogram::dataReady);
    spectrogram.setAnalysis(Spectrogram::Fine);
    spectrogram.computeFFT();
    // Any other value is the standard analysis.
    spectrogram.setAnalysis(7);
    QCOMPARE(spectrogram.analysis(), int(Spectrogram::Standard));
    spectrogram.computeFFT();
    spectrogram.setAnalysis(Spectrogram::Fine);
    spectrogram.setAnalysis(Spectrogram::Standard);
    spectrogram.computeFFT();
    QCOMPARE(spy.count(), 3);
    QVERIFY(result(spy, 0) != fresh);
    QCOMPARE(result(spy, 1), fresh);
    QCOMPARE(result(spy, 2), fresh);
}

void TestSpectrogram::threadCountKeepsEveryBit_data()
{
    QTest::addColumn<int>("analysis");
    QTest::addColumn<int>("threads");

    // Some 3000 frames: shared out unevenly among 7 threads; more threads than a
    // computation of that size starts; one per processor.
    for (int analysis : {int(Spectrogram::Standard), int(Spectrogram::Fine)}) {
        const char* name = analysis == Spectrogram::Fine ? "fine" : "standard";
        for (int threads : {2, 7, 64, 0})
            QTest::addRow("%s, %d threads", name, threads) << analysis << threads;
    }
}

void TestSpectrogram::threadCountKeepsEveryBit()
{
    QFETCH(int, analysis);
    QFETCH(int, threads);
    const std::vector<qint16> pcm = noiseWithSilence(22050);
    const auto chosen = static_cast<Spectrogram::Analysis>(analysis);
    const QVector<double> single = computedHere(22050, pcm, chosen, 1);
    const QVector<double> shared = computedHere(22050, pcm, chosen, threads);
    const int frames = single.size() / bins;
    QVERIFY2(frames >= 3000 && frames < 3010, qPrintable(QString::number(frames)));
    QCOMPARE(shared.size(), single.size());
    // Bit for bit, -inf of the silent frames included.
    for (int f = 0; f < frames; ++f) {
        const double* one = single.constData() + qint64(f) * bins;
        const double* many = shared.constData() + qint64(f) * bins;
        QVERIFY2(std::memcmp(one, many, bins * sizeof(double)) == 0, qPrintable(QString("frame %1").arg(f)));
    }
    if (chosen == Spectrogram::Standard)
        QVERIFY(std::isinf(single[1050 * bins + 5]) && single[1050 * bins + 5] < 0);
}

// Every level within a relative 1e-12 of the plain computation, equal to it
// where that is 0 or infinite.
void TestSpectrogram::levelsWithinLogToleranceOfDirectComputation()
{
    const std::vector<qint16> pcm = noiseWithSilence(22050);
    const QVector<double> levels = computedHere(22050, pcm);
    const std::vector<double> expected = directLevels(Track::instance()->getData(), 220);
    QCOMPARE(size_t(levels.size()), expected.size());
    int crossings = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const double want = expected[i];
        const double got = levels[int(i)];
        if (i > 0 && (want < 0) != (expected[i - 1] < 0))
            ++crossings;
        const bool exact = want == 0 || std::isinf(want);
        const bool same = exact ? got == want : std::abs(got - want) <= 1e-12 * std::abs(want);
        // The message is built only for a failure: a hundred thousand of them
        // take minutes under the sanitisers.
        if (!same)
            QFAIL(qPrintable(QString("value %1 (frame %2, bin %3): %4 where %5 was expected")
                                 .arg(i)
                                 .arg(i / bins)
                                 .arg(i % bins)
                                 .arg(got, 0, 'g', 17)
                                 .arg(want, 0, 'g', 17)));
    }
    // The quiet stretch does bring levels near 0, where a relative error shows most.
    QVERIFY(crossings > 0);
}

void TestSpectrogram::fineSteadyFramesAreSilent()
{
    // A steady 149 / 32768 after the track's leading zero (a value whose mean
    // under the window does not come out exact): the frames that reach the
    // zero have levels; every later one is steady and, as in the standard
    // analysis, minus infinity throughout.
    loadTrack(44100, std::vector<qint16>(44100, qint16(149)));
    Spectrogram spectrogram;
    spectrogram.setAnalysis(Spectrogram::Fine);
    QSignalSpy spy(&spectrogram, &Spectrogram::dataReady);
    spectrogram.computeFFT();
    const QVector<double> levels = result(spy, 0);
    QCOMPARE(levels.size(), 100 * bins);
    for (int f = 0; f < 100; ++f) {
        const bool reachesTheZero = f * 441 - transformSize / 2 <= 0;
        for (int k = 0; k < bins; ++k) {
            const double level = levels[f * bins + k];
            if (!(reachesTheZero ? std::isfinite(level) : (std::isinf(level) && level < 0)))
                QFAIL(qPrintable(QString("frame %1, bin %2: %3").arg(f).arg(k).arg(level)));
        }
    }
}

// A request made for one choice of analysis does not run once another choice
// came after it; the one result is announced with its analysis.
void TestSpectrogram::requestForReplacedChoiceDoesNotRun()
{
    const std::vector<qint16> pcm = randomPcm(22050, 61u);
    const QVector<double> expectedStandard = computedHere(22050, pcm);
    const QVector<double> expectedFine = computedHere(22050, pcm, Spectrogram::Fine);

    AnalysisChoices choices;
    QSignalSpy& spy = choices.results;
    QSignalSpy& announcements = choices.announcements;
    // Two choices, each with its request, while the worker is busy.
    const auto twoChoices = [&choices](int first, int second) {
        if (!choices.threaded->hold())
            return false;
        choices.choose(first);
        choices.choose(second);
        choices.threaded->release();
        return true;
    };
    QVERIFY(twoChoices(Spectrogram::Fine, Spectrogram::Standard));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 30000);
    // The same choice made again is a new one too.
    QVERIFY(twoChoices(Spectrogram::Fine, Spectrogram::Fine));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 30000);
    choices.stop();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(result(spy, 0), expectedStandard);
    QCOMPARE(result(spy, 1), expectedFine);
    QCOMPARE(announcements.count(), 2);
    QCOMPARE(announcements.at(0).at(1).toInt(), int(Spectrogram::Standard));
    QCOMPARE(announcements.at(1).at(1).toInt(), int(Spectrogram::Fine));
    QCOMPARE(announcements.at(0).at(0).toULongLong(), Track::instance()->generation());
}

// A long computation overtaken by another choice of analysis stops without a
// result: only the levels of the later choice come back.
void TestSpectrogram::computationOvertakenByAnotherChoiceGivesNoResult_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("fine, then standard") << int(Spectrogram::Fine) << int(Spectrogram::Standard);
    QTest::newRow("standard, then fine") << int(Spectrogram::Standard) << int(Spectrogram::Fine);
}

void TestSpectrogram::computationOvertakenByAnotherChoiceGivesNoResult()
{
    QFETCH(int, first);
    QFETCH(int, second);
    const std::vector<qint16> pcm = randomPcm(60 * 44100, 71u);

    loadTrack(44100, pcm);
    AnalysisChoices choices;
    QSignalSpy& spy = choices.results;
    QSignalSpy& announcements = choices.announcements;
    // On one thread the minute takes some 100 ms; 20 ms on, it is under way.
    choices.threaded->worker.setThreadCount(1);
    choices.choose(first);
    QThread::msleep(20);
    choices.choose(second);
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 1, 60000);
    choices.stop();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(announcements.at(0).at(1).toInt(), second);
    // The levels are those of the second choice, as a worker of its own
    // computes them.
    const QVector<double> levels = result(spy, 0);
    QCOMPARE(levels.size(), 6000 * bins);
    Spectrogram reference;
    reference.setAnalysis(second);
    QSignalSpy referenceSpy(&reference, &Spectrogram::dataReady);
    reference.computeFFT();
    QCOMPARE(result(referenceSpy, 0), levels);
}

// The worker's computation is background work: on its own thread it runs at a
// lower priority than the GUI thread, which itself never loses any, not even
// when it computes a recording directly.
void TestSpectrogram::computationStandsBackForTheGuiThread()
{
#ifndef Q_OS_LINUX
    QSKIP("thread priorities are only changed on Linux");
#else
    const int guiNiceness = mainNiceness;
    QCOMPARE(nicenessOfThisThread(), guiNiceness);
    // Long enough to be shared out among threads.
    const std::vector<qint16> pcm = randomPcm(6 * 44100, 41u);
    const QVector<double> expected = computedHere(44100, pcm, Spectrogram::Standard, 3);
    QCOMPARE(nicenessOfThisThread(), guiNiceness);

    Receiver receiver;
    QSignalSpy spy(&receiver, &Receiver::received);
    Announcer announcer;
    ThreadedWorker threaded(&announcer, &receiver);
    threaded.worker.setThreadCount(3);
    threaded.start();
    emit announcer.newTrack();
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 30000);
    QCOMPARE(result(spy, 0), expected);
    // Atomic: Qt's hand-over of the blocking call is invisible to ThreadSanitizer.
    std::atomic<int> workerNiceness{guiNiceness};
    QMetaObject::invokeMethod(
        &threaded.worker, [&workerNiceness] { workerNiceness = nicenessOfThisThread(); }, Qt::BlockingQueuedConnection);
    QCOMPARE(workerNiceness.load(), std::min(guiNiceness + 10, 19));
    QCOMPARE(nicenessOfThisThread(), guiNiceness);
#endif
}

// A result computed while the announcing thread holds results is sent once
// every hold is let go, or once holding stops for good (at teardown); the
// computation meanwhile keeps the worker thread (a call queued behind it does
// not run). A held result that another recording or another choice overtakes
// is no longer wanted: it goes at once, memory and all, not at the let-go,
// which comes only after the next recording has taken its own memory.
void TestSpectrogram::heldResultWaitsUntilLetGo_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("seconds");
    QTest::newRow("let go") << int(HeldResultLetGo) << 1;
    QTest::newRow("holding stopped") << int(HeldResultStopped) << 1;
    // 60 s: a result of 47 MiB beside 20 MiB of samples.
    QTest::newRow("overtaken by another recording") << int(HeldResultOvertakenByRecording) << 60;
    QTest::newRow("overtaken by another analysis") << int(HeldResultOvertakenByAnalysis) << 60;
}

void TestSpectrogram::heldResultWaitsUntilLetGo()
{
    QFETCH(int, ending);
    QFETCH(int, seconds);
    const std::vector<qint16> pcm = randomPcm(seconds * 44100, 51u);
    const QVector<double> expected = computedHere(44100, pcm);

    Receiver receiver;
    QSignalSpy spy(&receiver, &Receiver::received);
    Announcer announcer;
    ThreadedWorker threaded(&announcer, &receiver);
    threaded.start();
    loadTrack(44100, pcm);

    // Two announcements' holds; one let-go covers both.
    threaded.worker.holdResults();
    threaded.worker.holdResults();
    emit announcer.newTrack();

    if (ending == HeldResultOvertakenByRecording || ending == HeldResultOvertakenByAnalysis) {
        QTRY_VERIFY_WITH_TIMEOUT(threaded.worker.resultHeld(), 30000);
#ifndef KORIMO_SANITIZED
        const qint64 heldKiB = settledResidentKiB();
#endif
        if (ending == HeldResultOvertakenByRecording)
            loadTrack(22050, randomPcm(2205, 52u));
        else
            threaded.worker.setAnalysis(Spectrogram::Fine);
        QTRY_VERIFY_WITH_TIMEOUT(!threaded.worker.resultHeld(), 30000);
#ifndef KORIMO_SANITIZED
        const qint64 resultKiB = qint64(seconds) * 100 * bins * qint64(sizeof(double)) / 1024;
        QTRY_VERIFY_WITH_TIMEOUT(settledResidentKiB() < heldKiB - resultKiB * 3 / 4, 30000);
#endif
        threaded.worker.letResultsGo();
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        return;
    }

    emit announcer.hold();
    // A second of sound is computed in milliseconds: the worker is waiting.
    QVERIFY(!threaded.held.tryAcquire(1, 500));
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);

    const bool stopForGood = ending == HeldResultStopped;
    if (stopForGood)
        threaded.worker.stopHolding();
    else
        threaded.worker.letResultsGo();
    QVERIFY(threaded.held.tryAcquire(1, 30000));
    threaded.release();
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 30000);
    QCOMPARE(result(spy, 0), expected);

    // Once stopped, a new hold keeps nothing back.
    if (stopForGood) {
        threaded.worker.holdResults();
        emit announcer.newTrack();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 30000);
        QCOMPARE(result(spy, 1), expected);
    }
}

// The thread that lets results go is the application's main thread: a
// computation called there directly sends its result at once (waiting, it
// would never end).
void TestSpectrogram::computationOnTheMainThreadIsNeverHeld()
{
    const std::vector<qint16> pcm = randomPcm(44100, 52u);
    loadTrack(44100, pcm);
    Spectrogram worker;
    QSignalSpy spy(&worker, &Spectrogram::dataReady);
    worker.holdResults();
    worker.computeFFT();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(result(spy, 0), computedHere(44100, pcm));
}

QTEST_GUILESS_MAIN(TestSpectrogram)
#include "tst_spectrogram.moc"
