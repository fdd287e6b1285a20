// Spectrogram of a 44.1 kHz mono recording: the worker's computeFFT on one
// minute beside a bare loop that does the same framing, transform and levels
// with FFTW and standard containers, as the yardstick for its overhead. The
// bare loop runs on one core and on all of them (one plan per thread, frames
// split into contiguous runs), for one minute and for ten: the whole-program
// loads of bench_app.cpp are measured against those.
#include "analysis/spectrogram.h"
#include "recording/track.h"

#include <QAudioFormat>
#include <QByteArray>

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int sampleRate = 44100;
constexpr int transformSize = 2048;
constexpr int binsKept = 1024;

// A gliding tone over noise, stored in the shared track as the player controls
// store a recording.
void loadMinutes(int minutes)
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
    const int count = sampleRate * 60 * minutes;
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

// One frame's transform: an input and an output buffer of FFTW's alignment
// and the plan between them. Plans are made on the calling thread, before any
// transform runs, since FFTW's planner is not thread-safe.
class ReferenceTransform
{
public:
    ReferenceTransform()
        : input(fftw_alloc_real(transformSize))
        , output(fftw_alloc_complex(transformSize / 2 + 1))
        , plan(fftw_plan_dft_r2c_1d(transformSize, input, output, FFTW_ESTIMATE))
    {
    }
    ~ReferenceTransform()
    {
        fftw_destroy_plan(plan);
        fftw_free(input);
        fftw_free(output);
    }
    ReferenceTransform(const ReferenceTransform&) = delete;
    ReferenceTransform& operator=(const ReferenceTransform&) = delete;

    double* input;
    fftw_complex* output;
    fftw_plan plan;
};

// The yardstick: the same computation with plain FFTW plans and no Qt
// container, over `threads` threads.
class ReferenceSpectrogram
{
public:
    explicit ReferenceSpectrogram(int threads)
        : window(transformSize)
    {
        for (int i = 0; i < transformSize; ++i)
            window[size_t(i)] = 0.54 - 0.46 * std::cos(2.0 * M_PI * i / (transformSize - 1));
        for (int t = 0; t < std::max(1, threads); ++t)
            transforms.push_back(std::make_unique<ReferenceTransform>());
    }

    int threadCount() const { return int(transforms.size()); }

    // Levels of every frame, frame after frame; `frames` gets their number.
    std::unique_ptr<double[]> compute(const std::vector<double>& samples, int rate, int* frames)
    {
        const int step = int(rate * 0.01);
        *frames = int(samples.size()) / step;
        // Not zero-filled: every value is written once, by the thread that owns its frame.
        std::unique_ptr<double[]> levels(new double[size_t(*frames) * binsKept]);
        const int count = threadCount();
        if (count == 1) {
            computeFrames(*transforms.front(), samples, step, 0, *frames, levels.get());
            return levels;
        }
        std::vector<std::thread> workers;
        for (int t = 0; t < count; ++t) {
            const int first = int(qint64(*frames) * t / count);
            const int last = int(qint64(*frames) * (t + 1) / count);
            workers.emplace_back([this, t, &samples, step, first, last, &levels] {
                computeFrames(*transforms[size_t(t)], samples, step, first, last, levels.get());
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        return levels;
    }

private:
    void computeFrames(ReferenceTransform& transform, const std::vector<double>& samples, int step, int firstFrame,
                       int lastFrame, double* levels) const
    {
        const int overlap = int(step * 0.5);
        double* input = transform.input;
        for (int f = firstFrame; f < lastFrame; ++f) {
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
            fftw_execute(transform.plan);
            double* out = levels + size_t(f) * binsKept;
            for (int k = 0; k < binsKept; ++k) {
                const double re = transform.output[k][0];
                const double im = transform.output[k][1];
                out[k] = 20.0 * std::log(1e6 * (im * im + re * re));
            }
        }
    }

    std::vector<double> window;
    std::vector<std::unique_ptr<ReferenceTransform>> transforms;
};

// Null when the worker gives the same levels as the reference, else what differs.
const char* differenceFromWorker(const double* reference, int frames)
{
    Spectrogram spectrogram;
    QVector<double> levels;
    QObject::connect(&spectrogram, &Spectrogram::dataReady,
                     [&levels](const QVector<double>& result) { levels = result; });
    spectrogram.computeFFT();
    if (qint64(frames) * binsKept != levels.size())
        return "the reference loop gives a result of another size";
    for (int i = 0; i < levels.size(); ++i) {
        if (!(std::abs(reference[i] - levels[i]) <= 1e-9 * std::max(1.0, std::abs(reference[i]))))
            return "the reference loop gives other levels";
    }
    return nullptr;
}

void computeOneMinute(benchmark::State& state, int analysis)
{
    loadMinutes(1);
    Spectrogram spectrogram;
    spectrogram.setAnalysis(analysis);
    QVector<double> result;
    QObject::connect(&spectrogram, &Spectrogram::dataReady,
                     [&result](const QVector<double>& levels) { result = levels; });
    for (auto _ : state) {
        spectrogram.computeFFT();
        benchmark::DoNotOptimize(result.constData());
    }
    state.counters["frames"] = double(result.size() / binsKept);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

void BM_SpectrogramComputeFFT(benchmark::State& state)
{
    computeOneMinute(state, Spectrogram::Standard);
}

// The Fine analysis of the same minute: the same transforms, each frame 2048
// samples of the recording.
void BM_SpectrogramComputeFFTFine(benchmark::State& state)
{
    computeOneMinute(state, Spectrogram::Fine);
}

// Arguments: the length in minutes; the number of threads, 0 for one per core.
void BM_SpectrogramReferenceLoop(benchmark::State& state)
{
    const int minutes = int(state.range(0));
    const int threads = state.range(1) > 0 ? int(state.range(1))
                                           : int(std::max(1u, std::thread::hardware_concurrency()));
    loadMinutes(minutes);
    const QVector<double> trackSamples = Track::instance()->getData();
    const std::vector<double> samples(trackSamples.begin(), trackSamples.end());
    ReferenceSpectrogram reference(threads);

    // Both sides must do the same work: their results agree.
    int frames = 0;
    const std::unique_ptr<double[]> first = reference.compute(samples, sampleRate, &frames);
    if (const char* mismatch = differenceFromWorker(first.get(), frames)) {
        state.SkipWithError(mismatch);
        return;
    }

    for (auto _ : state) {
        std::unique_ptr<double[]> levels = reference.compute(samples, sampleRate, &frames);
        benchmark::DoNotOptimize(levels.get());
    }
    state.counters["frames"] = double(frames);
    state.counters["threads"] = double(threads);
    state.counters["peak_rss_MiB"] = peakRssMiB();
    state.SetLabel(std::to_string(minutes) + " min, " + std::to_string(threads)
                   + (threads == 1 ? " thread" : " threads"));
}

} // namespace

BENCHMARK(BM_SpectrogramComputeFFT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrogramComputeFFTFine)->Unit(benchmark::kMillisecond);
// The one-minute runs first: their peak memory counters are the analysis's own.
BENCHMARK(BM_SpectrogramReferenceLoop)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({10, 1})
    ->Args({10, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
