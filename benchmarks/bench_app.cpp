// The whole program on long recordings: one-minute and ten-minute 44.1 kHz mono
// 16-bit WAV files written once into a temporary catalogue.
//
// - BM_AppLoad: the real main window at 1800 x 900, from the playlist's
//   current-item change to both plots drawn (waveform graph, colour map filled,
//   colour range fitted), with the time spent in each part of the road and the
//   GUI thread's longest block during the load (a 1 ms probe timer) as counters.
// - BM_LoadStage_*: each stage of that road on its own objects, so that a
//   change to one stage shows in one figure.
// - BM_AppPeakMemory: a fresh process of this program that loads the ten-minute
//   recording into the main window (once, or a second ten-minute one after it)
//   and reports its peak resident memory.
// - BM_AppStartup: a fresh process of this program that opens the main window
//   on a catalogue of many families or of one family of many species, and
//   reports how long until the window answers, its longest block in the second
//   after, and its peak resident memory.
// - BM_PlaybackLongestBlock: the GUI thread's longest block and the process's
//   CPU time (all its threads) while the ten-minute recording plays for 10 s,
//   through a PulseAudio server.
//
// These benchmarks replace the current-track record when they tear down a main
// window; they are registered before those of bench_plots.cpp, which load the
// record once for all of theirs.
#include "plots/audiowidget.h"
#include "catalogue/jsoncaretaker.h"
#include "app/mainwidget.h"
#include "playback/playercontrols.h"
#include "tests/support/processmemory.h"
#include "analysis/spectrogram.h"
#include "plots/spectrogramwidget.h"
#include "tests/support/soundserver.h"
#include "recording/track.h"
#include "recording/wavfile.h"
#include "tests/support/soundfilewriter.h"
#include "tests/support/wavwriter.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QPointer>
#include <QProcess>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace {

constexpr int sampleRate = 44100;
constexpr int binsPerFrame = 1024;
// The plots' sizes in the main window at 1800 x 900: the waveform beside the
// menu in the top row, the spectrogram across the bottom row.
const QSize waveformSize(890, 440);
const QSize spectrogramSize(1780, 440);
const QSize windowSize(1800, 900);

const char* speciesOfMinutes(int minutes)
{
    return minutes == 10 ? "Dix minutes" : "Une minute";
}

// Its playlist holds the one-minute recording, then the ten-minute one.
const char* const bothLengths = "Deux longueurs";

QString wavName(int minutes)
{
    return QStringLiteral("/sons/mono-44100hz-16bit-%1min.wav").arg(minutes);
}

// The ten-minute recording decoded through libsndfile: 1 FLAC, 2 MP3.
const char* const decodedForms[] = {nullptr, "flac", "mp3"};
const char* const decodedSpecies[] = {nullptr, "Dix minutes FLAC", "Dix minutes MP3"};

QString decodedName(int form)
{
    return QStringLiteral("/sons/mono-44100hz-10min.%1").arg(QLatin1String(decodedForms[form]));
}

// The same samples as the WAV file, in the decoded form.
void writeDecoded(const QString& wavPath, const QString& path, int form)
{
    const QVector<qreal> values = soundFileValues(wavPath, 0);
    std::vector<double> frames(values.cbegin() + 1, values.cend());
    const int format = form == 1 ? (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) : (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    writeSoundFile(path, format, 1, sampleRate, frames);
}

void writeWav(const QString& path, int frames)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(pcm16Header(sampleRate, 1, quint32(frames) * 2));

    // A tone gliding up over quiet noise, swelling slowly: every pixel column
    // of the waveform and every band of the spectrogram has something in it.
    constexpr int chunkFrames = 1 << 16;
    QByteArray chunk(chunkFrames * 2, '\0');
    quint32 noise = 12345;
    double phase = 0;
    for (int first = 0; first < frames; first += chunkFrames) {
        const int count = std::min(chunkFrames, frames - first);
        auto* out = reinterpret_cast<qint16*>(chunk.data());
        for (int k = 0; k < count; ++k) {
            const double t = double(first + k) / sampleRate;
            phase += 2 * M_PI * (200 + 150 * std::fmod(t, 60.0)) / sampleRate;
            noise = noise * 1664525u + 1013904223u;
            const double level = 0.5 * std::sin(phase) * (0.6 + 0.4 * std::sin(t * 0.7))
                                 + (double(qint32(noise >> 16) - 32768) / 32768.0) * 0.05;
            out[k] = qToLittleEndian(qint16(std::lround(level * 32767)));
        }
        file.write(chunk.constData(), count * 2);
    }
}

// The temporary catalogue: <root>/data/korimo_data.json, one species per
// length whose playlist holds its recording twice, so that moving between the
// two items loads the same file again, and one that holds both lengths.
struct Recordings
{
    QTemporaryDir root{QDir::tempPath() + "/korimo-bench-XXXXXX"};
    QString dataDir = root.path() + "/data";

    Recordings()
    {
        QDir().mkpath(dataDir + "/sons");
        QDir().mkpath(dataDir + "/images");
        QJsonObject family;
        for (int minutes : {1, 10}) {
            writeWav(dataDir + wavName(minutes), minutes * 60 * sampleRate);
            const QString image = QStringLiteral("/images/%1min.png").arg(minutes);
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(QColor(40, 120, 60));
            picture.save(dataDir + image, "PNG");
            QJsonObject species;
            species.insert("image", image);
            species.insert("sons", QJsonArray{wavName(minutes), wavName(minutes)});
            species.insert("credits", "Enregistrement de synth\u00e8se");
            species.insert("description", "Un son glissant, pour mesurer le chargement.");
            family.insert(speciesOfMinutes(minutes), species);
        }
        for (int form : {1, 2}) {
            writeDecoded(dataDir + wavName(10), dataDir + decodedName(form), form);
            QJsonObject species;
            species.insert("sons", QJsonArray{decodedName(form), decodedName(form)});
            family.insert(decodedSpecies[form], species);
        }
        QJsonObject both;
        both.insert("image", "/images/1min.png");
        both.insert("sons", QJsonArray{wavName(1), wavName(10)});
        family.insert(bothLengths, both);
        QFile json(dataDir + "/korimo_data.json");
        if (json.open(QIODevice::WriteOnly))
            json.write(QJsonDocument(QJsonObject{{"Enregistrements longs", family}}).toJson());
    }

    QString path(int minutes) const { return dataDir + wavName(minutes); }
};

Recordings* recordingsInstance = nullptr;

Recordings& recordings()
{
    if (!recordingsInstance) {
        recordingsInstance = new Recordings;
        qAddPostRoutine([] {
            delete recordingsInstance;
            recordingsInstance = nullptr;
        });
    }
    return *recordingsInstance;
}

// The spectrogram plot's colour map (the plot also holds the base's empty graph).
QCPColorMap* colorMapOf(QCustomPlot* plot)
{
    for (int i = 0; i < plot->plottableCount(); ++i) {
        if (auto* map = qobject_cast<QCPColorMap*>(plot->plottable(i)))
            return map;
    }
    return nullptr;
}

void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (clock.elapsed() < milliseconds);
}

// The real main window, shown, with handles on the objects it made.
struct Window
{
    explicit Window(const QString& dataDir)
        : main(dataDir)
    {
        main.resize(windowSize);
        main.show();
        view = main.findChild<QQuickWidget*>();
        catalogue = qobject_cast<JsonCaretaker*>(view->rootContext()->contextProperty("jsoncare").value<QObject*>());
        controls = main.findChild<PlayerControls*>();
        player = controls->findChild<QMediaPlayer*>();
        playlist = player->parent()->findChild<QMediaPlaylist*>();
        audio = main.findChild<AudioWidget*>();
        spectrogram = main.findChild<SpectrogramWidget*>();
        audioPlot = audio->findChild<QCustomPlot*>();
        spectrogramPlot = spectrogram->findChild<QCustomPlot*>();
        colorMap = colorMapOf(spectrogramPlot);
        settle(300);
    }

    bool menuLoaded() const { return view->status() == QQuickWidget::Ready; }

    MainWidget main;
    QQuickWidget* view = nullptr;
    JsonCaretaker* catalogue = nullptr;
    PlayerControls* controls = nullptr;
    QMediaPlayer* player = nullptr;
    QMediaPlaylist* playlist = nullptr;
    AudioWidget* audio = nullptr;
    SpectrogramWidget* spectrogram = nullptr;
    QCustomPlot* audioPlot = nullptr;
    QCustomPlot* spectrogramPlot = nullptr;
    QCPColorMap* colorMap = nullptr;
};

void prepareApplication()
{
    // The menu's style, as the program's main() sets it; taken from the
    // environment so that this program needs no Quick Controls library of its own.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        qputenv("QT_QUICK_CONTROLS_STYLE", "Imagine");
    QIcon::setThemeName("korimo");
}

// Times of one load through the window, in milliseconds from the current-item
// change.
struct LoadTimes
{
    bool finished = false;
    double recordRead = 0;    // newIndexFile: the record holds the new recording
    double waveformDrawn = 0; // the waveform's first replot
    double mapSized = 0;      // the spectrogram's first replot (setAxis)
    double resultArrived = 0; // the worker's result delivered to the GUI thread
    double mapFilled = 0;     // the replot that ends plot()
    int waveformReplots = 0;
    int spectrogramReplots = 0;
    double longestBlock = 0; // the longest the GUI thread went without serving events
};

// Measures the GUI thread's longest block: a 1 ms timer that notes the gaps
// between its firings while it runs, the first counted from start() and the
// last up to stop().
class BlockProbe
{
public:
    BlockProbe()
    {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [this] { note(); });
    }

    void start()
    {
        longest = 0;
        over16 = 0;
        firings = 0;
        clock.start();
        last = 0;
        tick.start();
    }

    void stop()
    {
        tick.stop();
        note();
        --firings;
    }

    double longestMs() const { return longest / 1e6; }
    qint64 gapsOver16ms() const { return over16; }
    qint64 firingCount() const { return firings; }

private:
    void note()
    {
        const qint64 at = clock.nsecsElapsed();
        const qint64 gap = at - last;
        last = at;
        ++firings;
        longest = std::max(longest, gap);
        if (gap > 16000000)
            ++over16;
    }

    QTimer tick;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 over16 = 0;
    qint64 firings = 0;
};

// Follows one load along the road of the new track: the player controls'
// newIndexFile, the plots' replots, and the queued call that delivers the
// worker's result to the spectrogram view.
class LoadProbe : public QObject
{
public:
    explicit LoadProbe(Window& window)
        : window(window)
    {
        // A new playlist announces its index before any recording is read: the
        // last announcement before the waveform is drawn is the one that follows
        // the read.
        connect(window.controls, &PlayerControls::newIndexFile, this, [this] {
            if (running && times.waveformReplots == 0)
                times.recordRead = now();
        });
        connect(window.audioPlot, &QCustomPlot::afterReplot, this, [this] {
            if (!running)
                return;
            if (++times.waveformReplots == 1)
                times.waveformDrawn = now();
        });
        connect(window.spectrogramPlot, &QCustomPlot::afterReplot, this, [this] {
            if (!running)
                return;
            if (++times.spectrogramReplots == 1)
                times.mapSized = now();
            if (delivered && times.mapFilled == 0) {
                times.mapFilled = now();
                times.finished = true;
            }
        });
        window.spectrogram->installEventFilter(this);
    }

    ~LoadProbe() override
    {
        if (window.spectrogram)
            window.spectrogram->removeEventFilter(this);
    }

    // Makes item `index` current and waits until both plots are drawn.
    LoadTimes run(int index)
    {
        return measure([this, index] { window.playlist->setCurrentIndex(index); });
    }

    // Chooses a species, whose first recording the window then makes current
    // by itself, and waits until both plots are drawn.
    LoadTimes choose(const char* species)
    {
        return measure([this, species] { window.catalogue->sendPaths(species); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The only queued call the spectrogram view receives is the worker's result.
        if (running && watched == window.spectrogram && event->type() == QEvent::MetaCall && !delivered) {
            delivered = true;
            times.resultArrived = now();
        }
        return false;
    }

private:
    template<class Step>
    LoadTimes measure(Step step)
    {
        times = LoadTimes();
        delivered = false;
        running = true;
        blocks.start();
        clock.start();
        step();
        while (!times.finished && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        blocks.stop();
        times.longestBlock = blocks.longestMs();
        running = false;
        return times;
    }

    double now() const { return clock.nsecsElapsed() / 1e6; }

    Window& window;
    QElapsedTimer clock;
    BlockProbe blocks;
    LoadTimes times;
    bool running = false;
    bool delivered = false;
};

// Chooses the species of the given length, which loads its first recording.
bool loadSpecies(LoadProbe& probe, int minutes)
{
    return probe.choose(speciesOfMinutes(minutes)).finished;
}

// Arguments: the length in minutes; whether the recording before was of the
// other length (1: the grids change size, as between most recordings) or the
// same file again (0).
void BM_AppLoad(benchmark::State& state)
{
    const int minutes = int(state.range(0));
    const bool afterOther = state.range(1) != 0;
    prepareApplication();
    const QString soundProblem = SoundServer::instance().ensure();
    Window window(recordings().dataDir);
    LoadProbe probe(window);
    const int target = afterOther ? (minutes == 1 ? 0 : 1) : 0;
    bool loaded = false;
    if (afterOther) {
        // The choice loads the one-minute recording, its first.
        loaded = probe.choose(bothLengths).finished;
        if (loaded && target != 0)
            loaded = probe.run(target).finished;
    } else {
        loaded = loadSpecies(probe, minutes);
    }
    if (!loaded) {
        state.SkipWithError("the first load did not finish");
        return;
    }
    const int expectedPoints = minutes * 60 * sampleRate + 1;
    if (window.audioPlot->graph(0)->dataCount() != expectedPoints
        || window.colorMap->data()->keySize() != int(expectedPoints / (sampleRate * 0.01) - 1.0)) {
        state.SkipWithError("the window shows another recording than the one loaded");
        return;
    }
    settle(200);

    LoadTimes sum;
    double worstBlock = 0;
    int loads = 0;
    int index = target;
    for (auto _ : state) {
        if (afterOther) {
            state.PauseTiming();
            probe.run(1 - target);
            settle(100);
            state.ResumeTiming();
        } else {
            index = 1 - index;
        }
        const LoadTimes times = probe.run(afterOther ? target : index);
        if (!times.finished) {
            state.SkipWithError("a load did not finish within two minutes");
            return;
        }
        state.SetIterationTime(times.mapFilled / 1000.0);
        // In the order they happen: the map is sized while the new track is
        // announced, and the waveform drawn as the announcement ends (a long
        // recording's in the turn of the event loop after it).
        const double announced = std::max(times.mapSized, times.waveformDrawn);
        sum.recordRead += times.recordRead;
        sum.mapSized += times.mapSized - times.recordRead;
        sum.waveformDrawn += times.waveformDrawn - times.mapSized;
        sum.resultArrived += times.resultArrived - announced;
        sum.mapFilled += times.mapFilled - times.resultArrived;
        sum.waveformReplots += times.waveformReplots;
        sum.longestBlock += times.longestBlock;
        worstBlock = std::max(worstBlock, times.longestBlock);
        loads += 1;
        state.PauseTiming();
        // Let the media player settle on the new item, outside the measure.
        settle(100);
        state.ResumeTiming();
    }
    state.counters["read_ms"] = sum.recordRead / loads;
    state.counters["waveform_ms"] = sum.waveformDrawn / loads;
    state.counters["sizing_ms"] = sum.mapSized / loads;
    state.counters["worker_wait_ms"] = sum.resultArrived / loads;
    state.counters["fill_replot_ms"] = sum.mapFilled / loads;
    state.counters["waveform_replots"] = double(sum.waveformReplots) / loads;
    state.counters["gui_block_ms"] = sum.longestBlock / loads;
    state.counters["worst_gui_block_ms"] = worstBlock;
    state.counters["menu"] = window.menuLoaded() ? 1 : 0;
    QString label =
        QStringLiteral("%1 min, %2").arg(minutes).arg(afterOther ? "after the other length" : "same file again");
    if (!window.menuLoaded())
        label += QStringLiteral(", without the menu document (resources not linked)");
    if (!soundProblem.isEmpty())
        label += QStringLiteral(", no sound server");
    state.SetLabel(label.toStdString());
}
BENCHMARK(BM_AppLoad)
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({1, 0})
    ->Args({10, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

// The ten-minute load of the same file again, decoded from FLAC (1) or MP3 (2),
// to set beside BM_AppLoad/10/0, the same samples as 16-bit WAV.
void BM_AppLoadDecoded(benchmark::State& state)
{
    const int form = int(state.range(0));
    prepareApplication();
    SoundServer::instance().ensure();
    Window window(recordings().dataDir);
    LoadProbe probe(window);
    if (!probe.choose(decodedSpecies[form]).finished) {
        state.SkipWithError("the first load did not finish");
        return;
    }
    if (window.audioPlot->graph(0)->dataCount() != 10 * 60 * sampleRate + 1) {
        state.SkipWithError("the decoded recording has another length than the WAV one");
        return;
    }
    settle(200);
    double read = 0;
    int loads = 0;
    int index = 0;
    for (auto _ : state) {
        index = 1 - index;
        const LoadTimes times = probe.run(index);
        if (!times.finished) {
            state.SkipWithError("a load did not finish within two minutes");
            return;
        }
        state.SetIterationTime(times.mapFilled / 1000.0);
        read += times.recordRead;
        loads += 1;
        state.PauseTiming();
        settle(100);
        state.ResumeTiming();
    }
    state.counters["read_ms"] = read / loads;
    state.SetLabel(std::string("10 min, same file again, ") + decodedForms[form]);
}
BENCHMARK(BM_AppLoadDecoded)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(3);

// --- The stages on their own objects ----------------------------------------

QAudioFormat formatOf(const QString& path)
{
    WavFile file(nullptr);
    file.load(path);
    return file.audioFormat();
}

QByteArray samplesOf(const QString& path)
{
    WavFile file(nullptr);
    if (!file.load(path) || !file.seek(file.dataOffset()))
        return {};
    return file.readAll();
}

void loadTrack(int minutes)
{
    const QString path = recordings().path(minutes);
    QByteArray bytes = samplesOf(path);
    Track::instance()->setFormat(formatOf(path));
    Track::instance()->setData(bytes);
}

QVector<double> computedLevels()
{
    Spectrogram worker;
    QVector<double> result;
    QObject::connect(&worker, &Spectrogram::dataReady, [&result](const QVector<double>& levels) { result = levels; });
    worker.computeFFT();
    return result;
}

template<class View>
void show(View& view, QSize size)
{
    view.resize(size);
    view.show();
    settle(100);
}

// Reading the file and converting its samples into the record: the player
// controls' load of the current item, with nothing connected to its signals.
void BM_LoadStage_ReadConvert(benchmark::State& state)
{
    const int minutes = int(state.range(0));
    prepareApplication();
    SoundServer::instance().ensure();
    QStringList paths{recordings().path(minutes)};
    Track::instance()->setPaths(paths);
    PlayerControls controls(nullptr);
    controls.loadFiles();
    controls.findChild<QMediaPlaylist*>()->setCurrentIndex(0);
    settle(100);
    for (auto _ : state)
        controls.playlistPositionChanged(0);
    state.counters["values"] = Track::instance()->getData().size();
}
BENCHMARK(BM_LoadStage_ReadConvert)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// The two halves of that stage: the bytes from the file, then the conversion.
void BM_LoadStage_ReadBytes(benchmark::State& state)
{
    const QString path = recordings().path(int(state.range(0)));
    for (auto _ : state) {
        QByteArray bytes = samplesOf(path);
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_LoadStage_ReadBytes)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

void BM_LoadStage_Convert(benchmark::State& state)
{
    const QString path = recordings().path(int(state.range(0)));
    QByteArray bytes = samplesOf(path);
    Track::instance()->setFormat(formatOf(path));
    for (auto _ : state)
        Track::instance()->setData(bytes);
}
BENCHMARK(BM_LoadStage_Convert)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

void BM_LoadStage_Waveform(benchmark::State& state)
{
    loadTrack(int(state.range(0)));
    AudioWidget audio;
    show(audio, waveformSize);
    for (auto _ : state) {
        audio.updateGraph();
        QCoreApplication::processEvents();
    }
    state.counters["points"] = audio.findChild<QCustomPlot*>()->graph(0)->dataCount();
}
BENCHMARK(BM_LoadStage_Waveform)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// Sizing the map for a track of another length than the one before: the grid
// is emptied (outside the measure) before each round.
void BM_LoadStage_Sizing(benchmark::State& state)
{
    const QString path = recordings().path(int(state.range(0)));
    QByteArray bytes = samplesOf(path);
    const QAudioFormat format = formatOf(path);
    QAudioFormat unusable = format;
    unusable.setSampleRate(0);
    SpectrogramWidget spectrogram;
    show(spectrogram, spectrogramSize);
    // The record takes a format with the samples converted after it.
    Track* track = Track::instance();
    for (auto _ : state) {
        state.PauseTiming();
        track->setFormat(unusable);
        track->setData(bytes);
        spectrogram.setAxis();
        track->setFormat(format);
        track->setData(bytes);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        spectrogram.setAxis();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_LoadStage_Sizing)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

void BM_LoadStage_ComputeFFT(benchmark::State& state)
{
    loadTrack(int(state.range(0)));
    Spectrogram worker;
    QVector<double> result;
    QObject::connect(&worker, &Spectrogram::dataReady, [&result](const QVector<double>& levels) { result = levels; });
    for (auto _ : state) {
        worker.computeFFT();
        result = QVector<double>();
    }
}
BENCHMARK(BM_LoadStage_ComputeFFT)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// plot(): the cells filled, the colour range fitted and the replot that ends
// it, which recolours the whole map.
// A spectrogram view shown at its size in the window, sized for the track of
// the given length, with that track's levels computed once.
struct SpectrogramScene
{
    explicit SpectrogramScene(int minutes)
    {
        loadTrack(minutes);
        levels = computedLevels();
        show(view, spectrogramSize);
        view.setAxis();
        plot = view.findChild<QCustomPlot*>();
    }

    QVector<double> levels;
    SpectrogramWidget view;
    QCustomPlot* plot = nullptr;
};

void BM_LoadStage_Fill(benchmark::State& state)
{
    SpectrogramScene scene(int(state.range(0)));
    for (auto _ : state) {
        scene.view.plot(scene.levels);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_LoadStage_Fill)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// The replot after a fill on its own: one changed cell makes the map recolour
// all of them, as it does after plot().
void BM_LoadStage_FirstReplot(benchmark::State& state)
{
    SpectrogramScene scene(int(state.range(0)));
    scene.view.plot(scene.levels);
    QCPColorMapData* cells = colorMapOf(scene.plot)->data();
    for (auto _ : state) {
        cells->setCell(0, 0, cells->cell(0, 0));
        scene.plot->replot();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_LoadStage_FirstReplot)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// A replot of the spectrogram with nothing changed but the time range, as a
// drag or a zoom step makes: no recolouring, only the map's image drawn.
void BM_SpectrogramRangeReplot(benchmark::State& state)
{
    SpectrogramScene scene(int(state.range(0)));
    scene.view.plot(scene.levels);
    const QCPRange whole = scene.plot->xAxis->range();
    bool shifted = false;
    for (auto _ : state) {
        shifted = !shifted;
        scene.view.moveAxis(shifted ? QCPRange(whole.lower + 0.01, whole.upper + 0.01) : whole);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SpectrogramRangeReplot)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// --- Peak memory --------------------------------------------------------------

// Runs this program again with the arguments of one of its probes and reads the
// "name value" lines it prints into `figures`; false if it did not end well.
bool runProbe(const QStringList& arguments, QHash<QString, double>* figures)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return false;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 2)
            figures->insert(QString::fromLatin1(parts[0]), parts[1].toDouble());
    }
    return true;
}

// Runs the memory probe with the given options and gives its figures as counters.
void runPeakMemoryProbeProcess(benchmark::State& state, const QStringList& options, QString label)
{
    prepareApplication();
    const QString soundProblem = SoundServer::instance().ensure();
    const QString dataDir = recordings().dataDir;
    QHash<QString, double> figures;
    for (auto _ : state) {
        if (!runProbe(QStringList{QStringLiteral("--korimo_peak_memory_probe=%1").arg(dataDir)} + options, &figures)) {
            state.SkipWithError("the memory probe process failed");
            return;
        }
        state.SetIterationTime(figures.value("load_ms") / 1000.0);
    }
    for (auto it = figures.constBegin(); it != figures.constEnd(); ++it)
        state.counters[it.key().toStdString()] = it.value();
    if (figures.value("menu") == 0)
        label += QStringLiteral(", without the menu document");
    state.SetLabel(label.toStdString());
}

// Argument: how many ten-minute recordings are loaded one after the other (1 or 2).
void BM_AppPeakMemory(benchmark::State& state)
{
    const int loads = int(state.range(0));
    runPeakMemoryProbeProcess(state, {QStringLiteral("--korimo_peak_memory_loads=%1").arg(loads)},
                              loads == 1 ? QStringLiteral("10 min") : QStringLiteral("10 min after a 10 min"));
}
BENCHMARK(BM_AppPeakMemory)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The ten-minute load with Standard and Fine, and the linear and logarithmic
// frequency axes, switched while it is computed and drawn.
void BM_AppPeakMemorySwitching(benchmark::State& state)
{
    runPeakMemoryProbeProcess(state, {QStringLiteral("--korimo_peak_memory_switching")},
                              QStringLiteral("10 min, analysis and axis switched during the load"));
}
BENCHMARK(BM_AppPeakMemorySwitching)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- The GUI thread while playing ---------------------------------------------

// User and system time of every thread of this process so far, in seconds:
// the menu's rendering may run on threads of its own.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_PlaybackLongestBlock(benchmark::State& state)
{
    prepareApplication();
    const QString soundProblem = SoundServer::instance().ensure();
    if (!soundProblem.isEmpty()) {
        state.SkipWithError(soundProblem.toUtf8().constData());
        return;
    }
    constexpr int minutes = 10;
    constexpr int playMilliseconds = 10000;
    Window window(recordings().dataDir);
    LoadProbe probe(window);
    if (!loadSpecies(probe, minutes)) {
        state.SkipWithError("the ten-minute recording did not load");
        return;
    }

    // Zoomed in to that many seconds from the start, the plots following the
    // playback (0: the whole recording shown).
    const int shownSeconds = int(state.range(0));
    for (auto _ : state) {
        if (shownSeconds > 0) {
            window.spectrogramPlot->xAxis->setRange(0, shownSeconds);
            window.spectrogramPlot->replot();
        }
        int positions = 0;
        QMetaObject::Connection counting = QObject::connect(window.controls, &PlayerControls::newPosition,
                                                            [&positions](double) { ++positions; });
        window.controls->playClicked();
        QElapsedTimer waiting;
        waiting.start();
        while (positions < 5 && waiting.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (positions < 5) {
            QObject::disconnect(counting);
            state.SkipWithError("the player reported no position within 20 s");
            return;
        }

        positions = 0;
        int menuFrames = 0;
        QMetaObject::Connection rendering = QObject::connect(window.view->quickWindow(), &QQuickWindow::afterRendering,
                                                             [&menuFrames] { ++menuFrames; });
        BlockProbe blocks;
        QElapsedTimer clock;
        const double cpuBefore = processCpuSeconds();
        clock.start();
        blocks.start();
        while (clock.elapsed() < playMilliseconds)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        blocks.stop();
        const double cpu = processCpuSeconds() - cpuBefore;
        const double wall = clock.nsecsElapsed() / 1e9;
        QObject::disconnect(counting);
        QObject::disconnect(rendering);
        window.controls->reloadBuffer(false);
        settle(200);

        state.SetIterationTime(blocks.longestMs() / 1e3);
        state.counters["menu_frames"] = double(menuFrames);
        state.counters["longest_block_ms"] = blocks.longestMs();
        state.counters["gaps_over_16ms"] = double(blocks.gapsOver16ms());
        state.counters["probe_firings"] = double(blocks.firingCount());
        state.counters["position_reports"] = double(positions);
        state.counters["cpu_cores"] = cpu / wall;
    }
    // Where it ran: the CPU figure depends on the platform and on how the menu's
    // scene is rendered.
    const bool xDisplay = QGuiApplication::platformName() == QLatin1String("xcb");
    const bool defaultRendering = qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND");
    state.counters["x_display_default_rendering"] = xDisplay && defaultRendering ? 1 : 0;
    QString label = QStringLiteral("10 min, %1 shown, 10 s played, %2, %3")
                        .arg(shownSeconds > 0 ? QStringLiteral("%1 s").arg(shownSeconds) : QStringLiteral("all"),
                             QGuiApplication::platformName(),
                             defaultRendering ? QStringLiteral("default rendering")
                                              : QStringLiteral("Quick backend ") + qgetenv("QT_QUICK_BACKEND"));
    if (!window.menuLoaded())
        label += QStringLiteral(", without the menu document");
    state.SetLabel(label.toStdString());
}
BENCHMARK(BM_PlaybackLongestBlock)
    ->Arg(0)
    ->Arg(30)
    ->Arg(3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- Start-up with a large catalogue ---------------------------------------------

// A catalogue of `families` families of `species` species each, without
// recordings, in a temporary folder of its own.
struct LargeCatalogue
{
    QTemporaryDir root{QDir::tempPath() + "/korimo-bench-XXXXXX"};
    QString dataDir = root.path() + "/data";

    LargeCatalogue(int families, int species)
    {
        QDir().mkpath(dataDir);
        QJsonObject catalogue;
        for (int f = 0; f < families; ++f) {
            QJsonObject family;
            for (int s = 0; s < species; ++s)
                family.insert(QStringLiteral("Espèce %1-%2").arg(f).arg(s), QJsonObject{{"sons", QJsonArray()}});
            catalogue.insert(QStringLiteral("Famille %1").arg(f, 5, 10, QLatin1Char('0')), family);
        }
        QFile json(dataDir + "/korimo_data.json");
        if (json.open(QIODevice::WriteOnly))
            json.write(QJsonDocument(catalogue).toJson(QJsonDocument::Compact));
    }
};

// Arguments: the number of families and of species in each.
void BM_AppStartup(benchmark::State& state)
{
    const int families = int(state.range(0));
    const int species = int(state.range(1));
    prepareApplication();
    const LargeCatalogue catalogue(families, species);
    QHash<QString, double> figures;
    for (auto _ : state) {
        if (!runProbe({QStringLiteral("--korimo_startup_probe=%1").arg(catalogue.dataDir)}, &figures)) {
            state.SkipWithError("the start-up probe process failed");
            return;
        }
        state.SetIterationTime(figures.value("answering_ms") / 1000.0);
    }
    for (auto it = figures.constBegin(); it != figures.constEnd(); ++it)
        state.counters[it.key().toStdString()] = it.value();
    state.SetLabel(QStringLiteral("%1 families of %2 species").arg(families).arg(species).toStdString());
}
// One family of one species is the empty window the others are measured against.
BENCHMARK(BM_AppStartup)
    ->Args({1, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({1, 100000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int runStartupProbe(const QString& dataDir)
{
    prepareApplication();
    QElapsedTimer clock;
    clock.start();
    MainWidget main(dataDir);
    main.resize(windowSize);
    main.show();
    // The window answers once the event loop comes back to a call posted
    // behind the start: the menu loaded, the window shown, its events served.
    bool answered = false;
    QTimer::singleShot(0, [&answered] { answered = true; });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double answeringMs = clock.nsecsElapsed() / 1e6;
    // The second after: the first frames and whatever the menu still makes.
    BlockProbe blocks;
    blocks.start();
    settle(1000);
    blocks.stop();
    // What the menu made for the families: their buttons, in view or not.
    int buttons = 0;
    const std::function<void(QQuickItem*)> count = [&](QQuickItem* item) {
        buttons += item->objectName() == QLatin1String("familyButton") ? 1 : 0;
        for (QQuickItem* child : item->childItems())
            count(child);
    };
    if (auto* view = main.findChild<QQuickWidget*>(); view && view->rootObject())
        count(view->rootObject());
    std::printf("answering_ms %.1f\n", answeringMs);
    std::printf("longest_block_after_ms %.1f\n", blocks.longestMs());
    std::printf("peak_MiB %.1f\n", statusKiB("VmHWM") / 1024.0);
    std::printf("rss_MiB %.1f\n", statusKiB("VmRSS") / 1024.0);
    std::printf("family_buttons_made %d\n", buttons);
    std::fflush(stdout);
    return 0;
}

int runPeakMemoryProbe(const QString& dataDir, int loads, bool switching)
{
    prepareApplication();
    const qint64 before = statusKiB("VmHWM");
    QElapsedTimer clock;
    double loadMs = 0;
    qint64 points = 0, cells = 0, keySize = 0, valueSize = 0, samples = 0, resultValues = 0, pictureBytes = 0;
    bool menu = false;
    qint64 baseline = 0;
    qint64 afterLoadRss = 0;
    {
        Window window(dataDir);
        menu = window.menuLoaded();
        baseline = statusKiB("VmRSS");
        LoadProbe probe(window);
        clock.start();
        // Switched so, the choices come while the load's levels are computed,
        // while they are on their way and after they are drawn, each one
        // overtaking the computation before it: Fine, the logarithmic axis,
        // Standard, the linear axis, twice over.
        constexpr int switchTimesMs[] = {30, 80, 150, 250, 400, 600, 850, 1150};
        int switches = 0;
        if (switching) {
            for (int at : switchTimesMs) {
                QTimer::singleShot(at, window.spectrogram, [&window, &switches] {
                    const int step = switches++;
                    if (step % 2 == 0)
                        window.spectrogram->setAnalysis(step % 4 == 0 ? 1 : 0);
                    else
                        window.spectrogram->setLogFrequency(step % 4 == 1);
                });
            }
        }
        // The choice loads the species' first recording; its playlist holds
        // the ten-minute recording twice, so that the second load replaces one
        // ten-minute recording with another.
        for (int load = 0; load < loads; ++load) {
            const LoadTimes times = load == 0 ? probe.choose(speciesOfMinutes(10)) : probe.run(load % 2);
            if (!times.finished)
                return 1;
            loadMs = times.mapFilled;
            settle(500);
            std::printf("rss_after_load_%d_MiB %.1f\n", load + 1, statusKiB("VmRSS") / 1024.0);
        }
        if (switching) {
            while (switches < int(std::size(switchTimesMs)))
                settle(50);
            // The last choice's levels computed and drawn.
            settle(3000);
        }
        afterLoadRss = statusKiB("VmRSS");
        points = window.audioPlot->graph(0)->dataCount();
        keySize = window.colorMap->data()->keySize();
        // A large map is drawn from a picture of the size it is shown.
        const QRect shown = window.spectrogramPlot->axisRect()->rect();
        const qreal ratio = window.spectrogramPlot->devicePixelRatioF();
        pictureBytes = qint64(shown.width() * ratio) * qint64(shown.height() * ratio) * 4;
        valueSize = window.colorMap->data()->valueSize();
        cells = keySize * valueSize;
        const Track::Recording recording = Track::instance()->recording();
        samples = recording.data.size();
        const int step = int(recording.format.sampleRate() * 0.01);
        resultValues = step > 0 ? qint64(samples / step) * binsPerFrame : 0;
    }
    const auto mib = [](double bytes) { return bytes / (1024.0 * 1024.0); };
    const qint64 fileBytes = QFileInfo(dataDir + wavName(10)).size();
    std::printf("peak_MiB %.1f\n", statusKiB("VmHWM") / 1024.0);
    std::printf("rss_before_MiB %.1f\n", baseline / 1024.0);
    std::printf("rss_loaded_MiB %.1f\n", afterLoadRss / 1024.0);
    std::printf("hwm_at_start_MiB %.1f\n", before / 1024.0);
    std::printf("bytes_read_MiB %.1f\n", mib(double(fileBytes - 44)));
    std::printf("track_samples_MiB %.1f\n", mib(double(samples) * sizeof(double)));
    std::printf("graph_points_MiB %.1f\n", mib(double(points) * sizeof(QCPGraphData)));
    std::printf("map_cells_MiB %.1f\n", mib(double(cells) * sizeof(double)));
    std::printf("map_image_MiB %.1f\n", mib(double(pictureBytes)));
    std::printf("worker_result_MiB %.1f\n", mib(double(resultValues) * sizeof(double)));
    std::printf("load_ms %.1f\n", loadMs);
    std::printf("menu %d\n", menu ? 1 : 0);
    std::fflush(stdout);
    return 0;
}
