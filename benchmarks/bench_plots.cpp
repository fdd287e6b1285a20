// Plots on a one-minute 44.1 kHz mono recording, both views shown at 1800 x 450:
// loading the waveform against a bare bulk load of the same points, a cursor
// move redrawn on its own layer against a whole replot, the same for a pointer
// move with the values under it, and loading a one-minute spectrogram (6000
// frames of 1024 levels) into the colour map.
#include "tests/support/audioformats.h"
#include "plots/audiowidget.h"
#include "plots/spectrogramwidget.h"
#include "recording/track.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int sampleRate = 44100;
constexpr int recordingFrames = 60 * sampleRate;
constexpr int resultFrames = 6000;
constexpr int bins = 1024;
constexpr double recordingSeconds = 60.0;

void loadOneMinute()
{
    QByteArray bytes(recordingFrames * 2, Qt::Uninitialized);
    for (int i = 0; i < recordingFrames; ++i) {
        // A chirp with a slow swell, so that every pixel column has a span.
        const double t = double(i) / sampleRate;
        const double level = 0.6 * std::sin(2 * M_PI * (200 + 30 * t) * t) * (0.5 + 0.5 * std::sin(t));
        const quint16 raw = static_cast<quint16>(static_cast<qint16>(level * 32767));
        bytes[2 * i] = static_cast<char>(raw & 0xff);
        bytes[2 * i + 1] = static_cast<char>(raw >> 8);
    }
    Track::instance()->setFormat(monoFormat(sampleRate));
    Track::instance()->setData(bytes);
}

QVector<qreal> oneMinuteResult()
{
    QVector<qreal> levels(resultFrames * bins);
    for (int frame = 0; frame < resultFrames; ++frame)
        for (int bin = 0; bin < bins; ++bin)
            levels[frame * bins + bin] = 150 + 100 * std::sin(frame * 0.013 + bin * 0.021) - bin * 0.05;
    return levels;
}

// Both views loaded with the recording and shown; made once and deleted with
// the application object.
struct Scene
{
    AudioWidget audio;
    SpectrogramWidget spectrogram;
    QVector<qreal> result = oneMinuteResult();
};

Scene* scene = nullptr;

Scene& shownScene()
{
    if (!scene) {
        loadOneMinute();
        scene = new Scene;
        for (AbstractPlot* view :
             {static_cast<AbstractPlot*>(&scene->audio), static_cast<AbstractPlot*>(&scene->spectrogram)}) {
            view->resize(1800, 450);
            view->show();
        }
        QCoreApplication::processEvents();
        scene->audio.updateGraph();
        scene->spectrogram.setAxis();
        scene->spectrogram.plot(scene->result);
        QCoreApplication::processEvents();
        qAddPostRoutine([] {
            delete scene;
            scene = nullptr;
        });
    }
    return *scene;
}

QCustomPlot* plotOf(QWidget* view)
{
    return view->findChild<QCustomPlot*>();
}

QCPItemLine* cursorOf(QCustomPlot* plot)
{
    return qobject_cast<QCPItemLine*>(plot->layer("cursor")->children().value(0));
}

// The cursor walks on in 50 ms steps, over a pixel column of these plots (60 s
// over some 1750 pixels) each, so that every move is redrawn: of the player's
// 10 ms reports, those that fall in the column already drawn cost nothing.
double nextPosition(double& position)
{
    position += 0.05;
    if (position > recordingSeconds)
        position = 0;
    return position;
}

void BM_WaveformUpdateGraph(benchmark::State& state)
{
    Scene& shown = shownScene();
    for (auto _ : state) {
        shown.audio.updateGraph();
        QCoreApplication::processEvents();
    }
    state.counters["points"] = plotOf(&shown.audio)->graph(0)->dataCount();
}
BENCHMARK(BM_WaveformUpdateGraph)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same points given to the graph in its bulk form, with the keys and values
// made beforehand: the floor that updateGraph is measured against.
void BM_WaveformBareSetData(benchmark::State& state)
{
    Scene& shown = shownScene();
    const QVector<qreal> values = Track::instance()->getData();
    QVector<double> keys(values.size());
    const double step = 1.0 / sampleRate;
    for (int i = 0; i < keys.size(); ++i)
        keys[i] = i * step;
    QCPGraph* graph = plotOf(&shown.audio)->graph(0);
    const bool withReplot = state.range(0) != 0;
    for (auto _ : state) {
        graph->setData(keys, values, true);
        if (withReplot) {
            plotOf(&shown.audio)->replot();
            QCoreApplication::processEvents();
        }
    }
    state.SetLabel(withReplot ? "with replot" : "data only");
    shown.audio.updateGraph();
}
BENCHMARK(BM_WaveformBareSetData)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Cursor moves on the given views: Arg 0 replots the whole plot, as every
// move did before the cursor had a layer of its own; Arg 1 is updateCursor.
void cursorMoves(benchmark::State& state, const QList<AbstractPlot*>& views)
{
    const bool layered = state.range(0) != 0;
    double position = 0;
    for (auto _ : state) {
        const double x = nextPosition(position);
        for (AbstractPlot* view : views) {
            if (layered) {
                view->updateCursor(x);
            } else {
                QCustomPlot* plot = plotOf(view);
                QCPItemLine* cursor = cursorOf(plot);
                cursor->start->setCoords(x, -1e250);
                cursor->end->setCoords(x, 1e250);
                plot->replot();
            }
        }
        // Paints what the layer replots asked for; the whole replots painted at once.
        QCoreApplication::processEvents();
    }
    state.SetLabel(layered ? "cursor layer" : "whole replot");
}

void BM_CursorWaveform(benchmark::State& state)
{
    Scene& shown = shownScene();
    cursorMoves(state, {&shown.audio});
}
BENCHMARK(BM_CursorWaveform)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CursorSpectrogram(benchmark::State& state)
{
    Scene& shown = shownScene();
    cursorMoves(state, {&shown.spectrogram});
}
BENCHMARK(BM_CursorSpectrogram)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CursorBothPlots(benchmark::State& state)
{
    Scene& shown = shownScene();
    cursorMoves(state, {&shown.audio, &shown.spectrogram});
}
BENCHMARK(BM_CursorBothPlots)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Pointer moves over one view, each showing the values under the pointer:
// Arg 0 replots the whole plot after each, as a readout drawn with the plot
// would need; Arg 1 is the readout's own layer alone. The pointer sweeps the
// axis rectangle in 3-pixel steps and crosses its middle, so the label also
// jumps from corner to corner.
void pointerMoves(benchmark::State& state, AbstractPlot* view)
{
    const bool layered = state.range(0) != 0;
    QCustomPlot* plot = plotOf(view);
    const QRect area = plot->axisRect(0)->rect();
    int step = 0;
    for (auto _ : state) {
        const int x = area.left() + 1 + (step * 3) % (area.width() - 2);
        const int y = area.top() + 1 + (step * 7) % (area.height() - 2);
        ++step;
        QMouseEvent move(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
        if (!layered)
            plot->replot();
        QCoreApplication::processEvents();
    }
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plot, &leave);
    QCoreApplication::processEvents();
    state.SetLabel(layered ? "readout layer" : "whole replot");
}

void BM_PointerWaveform(benchmark::State& state)
{
    pointerMoves(state, &shownScene().audio);
}
BENCHMARK(BM_PointerWaveform)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PointerSpectrogram(benchmark::State& state)
{
    pointerMoves(state, &shownScene().spectrogram);
}
BENCHMARK(BM_PointerSpectrogram)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A new track's spectrogram: sizing the map, filling it from a one-minute
// result and the first replot, which recolours the map.
void BM_SpectrogramLoad(benchmark::State& state)
{
    Scene& shown = shownScene();
    for (auto _ : state) {
        state.PauseTiming();
        // An unusable rate empties the grid, so each round sizes it anew.
        Track::instance()->setFormat(monoFormat(0));
        shown.spectrogram.setAxis();
        Track::instance()->setFormat(monoFormat(sampleRate));
        QCoreApplication::processEvents();
        state.ResumeTiming();

        shown.spectrogram.setAxis();
        shown.spectrogram.plot(shown.result);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SpectrogramLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
