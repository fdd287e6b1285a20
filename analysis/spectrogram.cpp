#include "spectrogram.h"

#include "recordinglimits.h"
#include "track.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int transformSize = 2048;
constexpr int binsKept = RecordingLimits::binsPerFrame;
// How often a computation looks whether its recording is still current: a
// few milliseconds of work apart.
constexpr int framesBetweenLooks = 256;

} // namespace

Spectrogram::Spectrogram()
    : QObject(nullptr)
    , frameBuffer(fftw_alloc_real(transformSize), fftw_free)
{
    // The result crosses from the worker thread to the GUI thread.
    qRegisterMetaType<QVector<double>>("QVector<double>");

    transformer.setSize(transformSize);
    transformer.setWindowFunction(QStringLiteral("Hamming"));

    // A Hamming window's side lobes stay some 43 dB below a tone's peak for
    // dozens of bins, a skirt that smears every whistle over the whole
    // spectrum; the four-term Blackman-Harris window puts everything more than
    // four bins away from a tone 92 dB down.
    fineTransformer.setSize(transformSize);
    fineTransformer.setWindowFunction(QStringLiteral("Blackman-Harris"));
    // A sine of amplitude 1 centred on bin k gives |X[k]| = (sum of the
    // weights) / 2: that power is 0 dB FS.
    double weightSum = 0.0;
    for (double weight : fineTransformer.windowWeights())
        weightSum += weight;
    fullScalePower = weightSum * weightSum / 4.0;

    packed.resize(transformSize);
    spectrum.resize(transformSize / 2 + 1);
}

void Spectrogram::setAnalysis(int analysis)
{
    chosenAnalysis.store(analysis == Fine ? Fine : Standard);
}

int Spectrogram::analysis() const
{
    return chosenAnalysis.load();
}

void Spectrogram::expectRequest()
{
    const quint64 current = Track::instance()->generation();
    std::lock_guard<std::mutex> locker(requestLock);
    requests.push_back(current);
}

bool Spectrogram::overtaken() const
{
    return Track::instance()->generation() != computing;
}

void Spectrogram::computeFFT()
{
    // A fresh vector rather than clear(): the last result is still shared with
    // the copy that went out with dataReady, and clearing would first copy it.
    values = QVector<double>();

    bool announced = false;
    quint64 requested = 0;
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
    // Another recording came after the one this request was for: its own
    // request is queued behind this one.
    if (announced && requested != recording.generation)
        return;
    computing = recording.generation;
    // A computation that another recording overtook stops early (the loops
    // look now and then); either way its levels go nowhere.
    const auto deliver = [this] {
        if (overtaken()) {
            values = QVector<double>();
            return;
        }
        emit newResult(computing);
        emit dataReady(values);
    };
    const QVector<double>& samples = recording.data;
    const int sampleCount = samples.size();
    const int step = RecordingLimits::frameStep(recording.format.sampleRate());
    const int overlap = int(step * 0.5);

    // Below 100 Hz there is no whole sample per 10 ms step, and a track shorter
    // than one step has no first frame: both give an empty result. So does a
    // recording of more frames than a result holds (the view then shows an
    // empty grid), rather than a failed allocation on this thread.
    if (step < 1 || sampleCount < step || !RecordingLimits::framesFit(sampleCount, recording.format.sampleRate())) {
        deliver();
        return;
    }
    const int frameCount = sampleCount / step;
    values.reserve(frameCount * binsKept);

    const double* source = samples.constData();
    if (chosenAnalysis.load() == Fine) {
        appendFineSpectra(source, sampleCount, step, frameCount);
        deliver();
        return;
    }
    double* frame = frameBuffer.get();

    // Frame 0 has no half step before it and is taken as recorded, mean and
    // all: a recording that opens on a steady offset shows it there instead of
    // minus infinity, and the recording's sequence starts on a zero anyway.
    const int firstLength = std::min(step, transformSize);
    std::copy(source, source + firstLength, frame);
    appendSpectrum(firstLength);

    // Every later frame also takes in the last half step before it, and has its
    // mean removed. Only the first transformSize values of a frame are
    // transformed; the mean is still taken over the whole frame.
    const int length = step + overlap;
    const int used = std::min(length, transformSize);
    for (int i = 1; i < frameCount; ++i) {
        if (i % framesBetweenLooks == 0 && overtaken())
            break;
        const double* first = source + (i * step - overlap);
        double sum = 0.0;
        for (int j = 0; j < length; ++j)
            sum += first[j];
        const double mean = sum / length;
        for (int j = 0; j < used; ++j)
            frame[j] = first[j] - mean;
        appendSpectrum(used);
    }

    deliver();
}

void Spectrogram::appendSpectrum(int length)
{
    double* frame = frameBuffer.get();
    std::fill(frame + length, frame + transformSize, 0.0);

    transformer.forwardTransform(frame, packed.data());
    transformer.unpack(packed.data(), spectrum.data());

    // Written through a pointer: appending one value at a time re-reads and
    // re-writes the vector's size around every logarithm.
    const int offset = values.size();
    values.resize(offset + binsKept);
    double* levels = values.data() + offset;
    const std::complex<double>* bins = spectrum.data();
    for (int k = 0; k < binsKept; ++k) {
        const double re = bins[k].real();
        const double im = bins[k].imag();
        // Not decibels: 20 ln(10^6 p) is 4.6 times the power in dB plus 276.3,
        // the scale the colour range's defaults and steps are set in; the 10^6
        // puts a bin 60 dB below unit power at 0.
        levels[k] = 20.0 * std::log(1e6 * (im * im + re * re));
    }
}

void Spectrogram::appendFineSpectra(const double* samples, int sampleCount, int step, int frameCount)
{
    double* frame = frameBuffer.get();
    const double* weights = fineTransformer.windowWeights().data();
    constexpr int half = transformSize / 2;
    for (int i = 0; i < frameCount; ++i) {
        if (i % framesBetweenLooks == 0 && overtaken())
            break;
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

        // The mean as the window weighs it, taken out of the recording's
        // samples: the windowed frame then holds no constant at all. A plain
        // mean would leave one of its own (a 440 Hz tone's 20 cycles do not
        // average out) and light the lowest bins 30 dB below the tone.
        double weighted = 0.0;
        double weightSum = 0.0;
        for (int j = offset; j < offset + count; ++j) {
            weighted += weights[j] * frame[j];
            weightSum += weights[j];
        }
        const double mean = weightSum > 0 ? weighted / weightSum : 0.0;
        for (int j = offset; j < offset + count; ++j)
            frame[j] -= mean;

        fineTransformer.forwardTransform(frame, packed.data());
        fineTransformer.unpack(packed.data(), spectrum.data());
        const int at = values.size();
        values.resize(at + binsKept);
        double* levels = values.data() + at;
        const std::complex<double>* bins = spectrum.data();
        for (int k = 0; k < binsKept; ++k)
            levels[k] = 10.0 * std::log10(std::norm(bins[k]) / fullScalePower);
    }
}
