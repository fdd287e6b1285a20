#include "analysis/spectrogram.h"

#include "base/freshvector.h"
#include "analysis/levelscale.h"
#include "base/parallelruns.h"
#include "analysis/spectrogramlayout.h"
#include "recording/track.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

constexpr int transformSize = 2048;
constexpr int binsKept = SpectrogramLayout::binsPerFrame;
// How often a computation looks whether its recording is still current: a
// few milliseconds of work apart.
constexpr int framesBetweenLooks = 256;
// A thread is worth starting for a few seconds of frames, not for fewer.
constexpr int leastFramesPerThread = 256;
// How far a computation's threads stand back: at 10 a thread gets about a
// tenth of a processor that a thread of normal priority also wants.
constexpr int backgroundNiceness = 10;

} // namespace

Spectrogram::Lane::Lane()
    : frameBuffer(fftw_alloc_real(transformSize), fftw_free)
{
    transformer.setSize(transformSize);
    transformer.setWindowFunction(QStringLiteral("Hamming"));

    // A Hamming window's side lobes stay some 43 dB below a tone's peak for
    // dozens of bins, a skirt that smears every whistle over the whole
    // spectrum; the four-term Blackman-Harris window puts everything more than
    // four bins away from a tone 92 dB down.
    fineTransformer.setSize(transformSize);
    fineTransformer.setWindowFunction(QStringLiteral("Blackman-Harris"));

    packed.resize(transformSize);
    spectrum.resize(transformSize / 2 + 1);
}

Spectrogram::Spectrogram()
    : QObject(nullptr)
{
    // The result crosses from the worker thread to the GUI thread.
    qRegisterMetaType<QVector<double>>("QVector<double>");

    lanes.push_back(std::make_unique<Lane>());
    // A sine of amplitude 1 centred on bin k gives |X[k]| = (sum of the
    // weights) / 2: that power is 0 dB FS.
    double weightSum = 0.0;
    for (double weight : lanes.front()->fineTransformer.windowWeights())
        weightSum += weight;
    fullScalePower = weightSum * weightSum / 4.0;
}

void Spectrogram::setThreadCount(int count)
{
    threadCount = std::max(0, count);
}

namespace {

int analysisOf(quint64 choice)
{
    return int(choice & 1);
}

// Whether this is the application's main thread (the GUI thread), which
// neither waits for itself nor stands back.
bool onApplicationThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

void Spectrogram::setAnalysis(int analysis)
{
    const quint64 chosen = analysis == Fine ? Fine : Standard;
    quint64 previous = choice.load();
    while (!choice.compare_exchange_weak(previous, ((previous >> 1) + 1) << 1 | chosen)) {
    }
}

int Spectrogram::analysis() const
{
    return analysisOf(choice.load());
}

void Spectrogram::expectRequest()
{
    const Request request{Track::instance()->generation(), choice.load()};
    std::lock_guard<std::mutex> locker(requestLock);
    requests.push_back(request);
}

void Spectrogram::holdResults()
{
    resultHold.hold();
}

void Spectrogram::letResultsGo()
{
    resultHold.letGo();
}

void Spectrogram::stopHolding()
{
    resultHold.stop();
}

bool Spectrogram::resultHeld() const
{
    return resultHold.held();
}

void Spectrogram::releaseResult()
{
    values = QVector<double>();
}

bool Spectrogram::overtaken() const
{
    return Track::instance()->generation() != computing || choice.load() != computingChoice;
}

void Spectrogram::computeFFT()
{
    // A fresh vector rather than clear(): the last result is still shared with
    // the copy that went out with dataReady, and clearing would first copy it.
    values = QVector<double>();

    bool announced = false;
    Request requested;
    {
        std::lock_guard<std::mutex> locker(requestLock);
        if (!requests.empty()) {
            announced = true;
            requested = requests.front();
            requests.pop_front();
        }
    }

    // Samples and format of one and the same recording, read together. The
    // samples are only read, so sharing the track's block is as good as a copy.
    const Track::Recording recording = Track::instance()->recording();
    const quint64 chosen = choice.load();
    // Another recording or another choice came after the one this request was
    // for, or the next recording is being stored right now: its own request is
    // queued behind this one or follows.
    if ((announced && (requested.generation != recording.generation || requested.choice != chosen))
        || recording.replacing)
        return;
    computing = recording.generation;
    computingChoice = chosen;
    // A computation that another recording overtook stops early (the loops
    // look now and then); either way its levels go nowhere.
    const auto deliver = [this] {
        // The main thread is the one that lets go: waiting there would never end.
        if (!overtaken() && !onApplicationThread())
            resultHold.wait([this] { return overtaken(); });
        if (overtaken()) {
            values = QVector<double>();
            return;
        }
        emit newResult(computing, analysisOf(computingChoice));
        emit dataReady(values);
    };
    const QVector<double>& samples = recording.data;
    const int sampleCount = samples.size();
    const int step = SpectrogramLayout::frameStep(recording.format.sampleRate());
    const int overlap = int(step * 0.5);

    // Below 100 Hz there is no whole sample per 10 ms step, and a track shorter
    // than one step has no first frame: both give an empty result. So does a
    // recording of more frames than a result holds (the view then shows an
    // empty grid), rather than a failed allocation on this thread.
    if (step < 1 || sampleCount < step || !SpectrogramLayout::framesFit(sampleCount, recording.format.sampleRate())) {
        deliver();
        return;
    }
    const int frameCount = sampleCount / step;
    // Every value is written below, each frame's by the thread that computes
    // it, so the block is not filled with zeros first (a pass over hundreds of
    // MiB). Each thread looks on its own whether the recording is still
    // current; the values of a computation that stops early go nowhere.
    values = FreshVector<double>::ofSize(frameCount * binsKept);
    double* const levels = values.data();
    const double* const source = samples.constData();

    if (analysisOf(computingChoice) == Fine) {
        shareFrames(frameCount, [&](Lane& lane, int firstFrame, int lastFrame) {
            for (int i = firstFrame; i < lastFrame; ++i) {
                if (i % framesBetweenLooks == 0 && overtaken())
                    break;
                lane.fineLevels(source, sampleCount, step, i, fullScalePower, levels + qint64(i) * binsKept);
            }
        });
        deliver();
        return;
    }

    // Every frame but frame 0 also takes in the last half step before it, and
    // has its mean removed. Only the first transformSize values of a frame are
    // transformed; the mean is still taken over the whole frame.
    const int length = step + overlap;
    const int used = std::min(length, transformSize);
    shareFrames(frameCount, [&](Lane& lane, int firstFrame, int lastFrame) {
        double* frame = lane.frameBuffer.get();
        for (int i = firstFrame; i < lastFrame; ++i) {
            if (i % framesBetweenLooks == 0 && overtaken())
                break;
            double* frameLevels = levels + qint64(i) * binsKept;
            if (i == 0) {
                // Frame 0 has no half step before it and is taken as recorded,
                // mean and all: a recording that opens on a steady offset shows
                // it there instead of minus infinity, and the recording's
                // sequence starts on a zero anyway.
                const int firstLength = std::min(step, transformSize);
                std::copy(source, source + firstLength, frame);
                lane.standardLevels(firstLength, frameLevels);
                continue;
            }
            const double* first = source + (i * step - overlap);
            double sum = 0.0;
            for (int j = 0; j < length; ++j)
                sum += first[j];
            const double mean = sum / length;
            for (int j = 0; j < used; ++j)
                frame[j] = first[j] - mean;
            lane.standardLevels(used, frameLevels);
        }
    });

    deliver();
}

void Spectrogram::shareFrames(int frameCount, const std::function<void(Lane&, int, int)>& frames)
{
    yieldToForeground();
    // By default one processor is left to the GUI thread, which draws the
    // waveform and sizes the map while the worker computes: on two processors
    // a second thread of frames would only take turns with it.
    const int threads = threadCount > 0 ? threadCount.load() : std::max(1, ParallelRuns::processors() - 1);
    const int count = ParallelRuns::runs(frameCount, leastFramesPerThread, threads);
    while (int(lanes.size()) < count)
        lanes.push_back(std::make_unique<Lane>());
    ParallelRuns::run(frameCount, leastFramesPerThread, threads, [this, &frames](int run, qint64 first, qint64 last) {
        yieldToForeground();
        frames(*lanes[size_t(run)], int(first), int(last));
    });
}

void Spectrogram::yieldToForeground()
{
#ifdef Q_OS_LINUX
    // On Linux each thread has a niceness of its own. Raising it needs no
    // right, and a thread keeps it for the rest of its life: the application's
    // main thread, which may call a computation directly, is left as it is.
    thread_local bool lowered = false;
    if (lowered || onApplicationThread())
        return;
    lowered = true;
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int niceness = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(niceness + backgroundNiceness, 19));
#endif
}

void Spectrogram::Lane::standardLevels(int length, double* levels)
{
    double* frame = frameBuffer.get();
    std::fill(frame + length, frame + transformSize, 0.0);

    transformer.forwardTransform(frame, packed.data());
    transformer.unpack(packed.data(), spectrum.data());
    LevelScale::fromSpectrum(spectrum.data(), binsKept, levels);
}

void Spectrogram::Lane::fineLevels(const double* samples, int sampleCount, int step, int i, double fullScalePower,
                                   double* levels)
{
    double* frame = frameBuffer.get();
    const double* weights = fineTransformer.windowWeights().data();
    constexpr int half = transformSize / 2;
    // Centred on the step's own time, where the map draws the frame: the
    // recording's samples i * step - 1024 to i * step + 1023.
    const qint64 start = qint64(i) * step - half;
    const int first = int(std::max<qint64>(start, 0));
    const int end = int(std::min<qint64>(start + transformSize, sampleCount));
    const int offset = int(first - start);
    const int count = end - first;
    std::fill(frame, frame + offset, 0.0);
    std::copy(samples + first, samples + end, frame + offset);
    std::fill(frame + offset + count, frame + transformSize, 0.0);

    // The mean as the window weighs it, taken out of the recording's samples:
    // the windowed frame then holds no constant at all. A plain mean would
    // leave one of its own (a 440 Hz tone's 20 cycles do not average out) and
    // light the lowest bins 30 dB below the tone.
    double weighted = 0.0;
    double weightSum = 0.0;
    bool constant = true;
    for (int j = offset; j < offset + count; ++j) {
        weighted += weights[j] * frame[j];
        weightSum += weights[j];
        constant = constant && frame[j] == frame[offset];
    }
    // A steady value (digital silence) leaves nothing, exactly: the weighted
    // mean's rounding would otherwise read as -330 dB.
    const double mean = constant ? frame[offset] : weighted / weightSum;
    for (int j = offset; j < offset + count; ++j)
        frame[j] -= mean;

    fineTransformer.forwardTransform(frame, packed.data());
    fineTransformer.unpack(packed.data(), spectrum.data());
    const std::complex<double>* bins = spectrum.data();
    // 10 log10(p / p0) through the natural logarithm, which the C library
    // computes several times faster than log10.
    const double decibelsPerNeper = 10.0 / std::log(10.0);
    const double fullScaleLog = std::log(fullScalePower);
    for (int k = 0; k < binsKept; ++k)
        levels[k] = decibelsPerNeper * (std::log(std::norm(bins[k])) - fullScaleLog);
}
