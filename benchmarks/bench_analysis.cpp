// Spectrogram of a one-minute 44.1 kHz mono recording: the worker's computeFFT
// beside a plain loop that does the same framing, transform and levels with
// one FFTW plan and standard containers, as the yardstick for its overhead.
#include "spectrogram.h"
#include "track.h"

#include <QAudioFormat>
#include <QByteArray>

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int sampleRate = 44100;
constexpr int seconds = 60;
constexpr int transformSize = 2048;
constexpr int binsKept = 1024;

// A gliding tone over noise, stored in the shared track as the player controls
// store a recording.
void loadOneMinute()
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec("audio/pcm");

    std::mt19937 generator(1234u);
    std::uniform_real_distribution<double> noise(-2000.0, 2000.0);
    const int count = sampleRate * seconds;
    QByteArray bytes(2 * count, '\0');
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double frequency = 200.0 + 8000.0 * i / count;
        phase += 2.0 * M_PI * frequency / sampleRate;
        const auto value = qint16(std::lround(20000.0 * std::sin(phase) + noise(generator)));
        bytes[2 * i] = char(value & 0xff);
        bytes[2 * i + 1] = char((value >> 8) & 0xff);
    }
    Track* track = Track::instance();
    track->setFormat(format);
    track->setData(bytes);
}

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The yardstick: the same computation with one FFTW plan and no Qt container.
class ReferenceSpectrogram
{
public:
    ReferenceSpectrogram()
        : input(fftw_alloc_real(transformSize))
        , output(fftw_alloc_complex(transformSize / 2 + 1))
        , plan(fftw_plan_dft_r2c_1d(transformSize, input, output, FFTW_ESTIMATE))
        , window(transformSize)
    {
        for (int i = 0; i < transformSize; ++i)
            window[size_t(i)] = 0.54 - 0.46 * std::cos(2.0 * M_PI * i / (transformSize - 1));
    }
    ~ReferenceSpectrogram()
    {
        fftw_destroy_plan(plan);
        fftw_free(input);
        fftw_free(output);
    }
    ReferenceSpectrogram(const ReferenceSpectrogram&) = delete;
    ReferenceSpectrogram& operator=(const ReferenceSpectrogram&) = delete;

    std::vector<double> compute(const std::vector<double>& samples, int rate)
    {
        const int step = int(rate * 0.01);
        const int overlap = int(step * 0.5);
        const int frames = int(samples.size()) / step;
        std::vector<double> levels;
        levels.reserve(size_t(frames) * binsKept);
        for (int f = 0; f < frames; ++f) {
            const double* first = samples.data() + (f == 0 ? 0 : f * step - overlap);
            const int length = f == 0 ? step : step + overlap;
            double mean = 0.0;
            if (f > 0) {
                double sum = 0.0;
                for (int j = 0; j < length; ++j)
                    sum += first[j];
                mean = sum / length;
            }
            const int used = std::min(length, transformSize);
            for (int j = 0; j < used; ++j)
                input[j] = (first[j] - mean) * window[size_t(j)];
            std::fill(input + used, input + transformSize, 0.0);
            fftw_execute(plan);
            for (int k = 0; k < binsKept; ++k) {
                const double re = output[k][0];
                const double im = output[k][1];
                levels.push_back(20.0 * std::log(1e6 * (im * im + re * re)));
            }
        }
        return levels;
    }

private:
    double* input;
    fftw_complex* output;
    fftw_plan plan;
    std::vector<double> window;
};

// Null when the worker gives the same levels as the reference, else what differs.
const char* differenceFromWorker(const std::vector<double>& reference)
{
    Spectrogram spectrogram;
    QVector<double> levels;
    QObject::connect(&spectrogram, &Spectrogram::dataReady, [&levels](const QVector<double>& result) {
        levels = result;
    });
    spectrogram.computeFFT();
    if (reference.size() != size_t(levels.size()))
        return "the reference loop gives a result of another size";
    for (size_t i = 0; i < reference.size(); ++i) {
        if (!(std::abs(reference[i] - levels[int(i)]) <= 1e-9 * std::max(1.0, std::abs(reference[i]))))
            return "the reference loop gives other levels";
    }
    return nullptr;
}

void BM_SpectrogramComputeFFT(benchmark::State& state)
{
    loadOneMinute();
    Spectrogram spectrogram;
    QVector<double> result;
    QObject::connect(&spectrogram, &Spectrogram::dataReady, [&result](const QVector<double>& levels) {
        result = levels;
    });
    for (auto _ : state) {
        spectrogram.computeFFT();
        benchmark::DoNotOptimize(result.constData());
    }
    state.counters["frames"] = double(result.size() / binsKept);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

void BM_SpectrogramReferenceLoop(benchmark::State& state)
{
    loadOneMinute();
    const QVector<double> trackSamples = Track::instance()->getData();
    const std::vector<double> samples(trackSamples.begin(), trackSamples.end());
    ReferenceSpectrogram reference;

    // Both sides must do the same work: their results agree.
    if (const char* mismatch = differenceFromWorker(reference.compute(samples, sampleRate))) {
        state.SkipWithError(mismatch);
        return;
    }

    std::vector<double> levels;
    for (auto _ : state) {
        levels = reference.compute(samples, sampleRate);
        benchmark::DoNotOptimize(levels.data());
    }
    state.counters["frames"] = double(levels.size() / binsKept);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

} // namespace

BENCHMARK(BM_SpectrogramComputeFFT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrogramReferenceLoop)->Unit(benchmark::kMillisecond);
