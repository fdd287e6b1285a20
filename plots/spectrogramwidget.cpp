#include "plots/spectrogramwidget.h"

#include "base/hugepages.h"
#include "plots/kilohertzticker.h"
#include "plots/levelmap.h"
#include "plots/libraryinternals.h"
#include "base/parallelruns.h"
#include "plots/plotreadout.h"
#include "plots/plotstyle.h"
#include "analysis/spectrogramlayout.h"
#include "recording/track.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

using libraryinternals::GridCells;

namespace {
constexpr int binsPerFrame = SpectrogramLayout::binsPerFrame;
// A run of frames worth a thread of its own when the map is filled: a few
// milliseconds.
constexpr qint64 framesPerRun = 2048;
// A run of cells whose memory is worth a thread of its own: a millisecond or so.
constexpr qint64 cellsPerRun = qint64(1) << 18;

// The menu's gradient list, in the order of changeColor's indices.
struct Gradient
{
    const char* name;
    QCPColorGradient::GradientPreset preset;
    // Runs to near black at both ends, where a black cursor would vanish.
    bool darkEnds = false;
};
constexpr Gradient gradients[] = {
    {"Niveaux de gris", QCPColorGradient::gpGrayscale},
    {"Chaud", QCPColorGradient::gpHot},
    {"Froid", QCPColorGradient::gpCold},
    {"Nuit", QCPColorGradient::gpNight},
    {"Bonbon", QCPColorGradient::gpCandy},
    {"Géographie", QCPColorGradient::gpGeography},
    {"Ion", QCPColorGradient::gpIon},
    {"Thermique", QCPColorGradient::gpThermal},
    {"Polaire", QCPColorGradient::gpPolar, true},
    {"Spectre", QCPColorGradient::gpSpectrum},
    {"Jet", QCPColorGradient::gpJet},
    {"Teintes", QCPColorGradient::gpHues},
};
constexpr int gradientCount = int(sizeof(gradients) / sizeof(gradients[0]));
// Polaire, the gradient at start and the one an unknown index falls back to.
constexpr int startGradientIndex = 8;

QPen cursorPenFor(const Gradient& gradient)
{
    return QPen(gradient.darkEnds ? plotstyle::cursorOnDark : plotstyle::cursorOnLight, 1);
}

constexpr double frameSeconds = 0.01;

// Recordings of the usual rates, up to 48 kHz, keep their frequencies in Hz;
// a band reaching past that into ultrasound is read in kHz, on the axis and
// in the readout.
constexpr int hertzBandTop = 24000;

// The colour range until a recording's levels are drawn, which then fit it to
// theirs. At its foot 0, the level of the empty map's cells; at its top the
// Standard level 20 ln(10^6 |X|²) of a bin with |X| near 6.3, the peak of a
// sine some 39 dB below full scale under the analysis' Hamming window.
const QCPRange startLevelRange(0, 350);

// The analyses, in the order of setAnalysis's indices, the names of their
// levels on the colour scale and in the readout, and how far below the loudest
// level the fitted colour range reaches (0: down to the quietest).
struct Analysis
{
    const char* name;
    const char* scaleLabel;
    const char* unit;
    double fittedDepth;
};
// In dB FS the quietest levels lie hundreds of decibels down, where a window
// edge meets digital silence: fitted to them, the colours would spend most of
// their range on nothing. 120 dB holds the 16-bit noise floor below the loudest
// bin.
constexpr Analysis analyses[] = {
    {"Standard", "Niveau", "", 0.0},
    {"Fine", "Niveau (dB FS)", " dB FS", 120.0},
};
constexpr int standardAnalysis = 0;
constexpr int analysisCount = int(sizeof(analyses) / sizeof(analyses[0]));
} // namespace

SpectrogramWidget::SpectrogramWidget()
{
    // The modes the menu's panel shows at start: horizontal on, vertical off,
    // for the wheel and the drag as for the zoom steps.
    zoom(true, false);

    colorMap = levelMap = new LevelMap(customPlot->xAxis, customPlot->yAxis);
    colorScale = new QCPColorScale(customPlot);

    // A cursor for the gradient at start, on the same buffered layer as the
    // one it replaces, above the map.
    makeCursor(cursorPenFor(gradients[startGradientIndex]));

    showFrequencyUnit();
    customPlot->yAxis->setLabelColor(plotstyle::axisInk);
    customPlot->yAxis->setTickLabels(true);

    colorScale->setGradient(QCPColorGradient(gradients[startGradientIndex].preset));
    colorScale->setDataRange(startLevelRange);
    colorScale->setType(QCPAxis::atRight);
    colorScale->setLabel(QString::fromUtf8(analyses[standardAnalysis].scaleLabel));
    // Small and close to the numbers, on a bar a little narrower than the
    // library's 20 pixels: the scale's width comes out of the map's, which
    // beside the open panel has little to spare.
    colorScale->setBarWidth(16);
    colorScale->axis()->setLabelPadding(1);
    QFont labelFont = colorScale->axis()->labelFont();
    labelFont.setPixelSize(plotstyle::scaleLabelPixels);
    colorScale->axis()->setLabelFont(labelFont);

    colorMap->setColorScale(colorScale);

    customPlot->plotLayout()->addElement(0, 1, colorScale);

    auto* marginGroup = new QCPMarginGroup(customPlot);
    customPlot->axisRect(0)->setMarginGroup(QCP::msTop | QCP::msBottom, marginGroup);
    colorScale->setMarginGroup(QCP::msTop | QCP::msBottom, marginGroup);

    customPlot->rescaleAxes(true);
    // No map and no meaningless axes before the first recording.
    showMap(false);

    readout->setTextSource([this](double time, double frequency) { return readoutAt(time, frequency); });
}

QString SpectrogramWidget::readoutAt(double time, double frequency) const
{
    QCPColorMapData* grid = colorMap->data();
    if (frameCount == 0 || grid->keySize() != frameCount || grid->valueSize() != binsPerFrame)
        return QString();
    // The cell drawn under the pointer: the library centres the cells evenly
    // from the lower to the upper bound of each range.
    const auto nearestCell = [](double coordinate, const QCPRange& range, int count) {
        if (count == 1)
            return 0;
        const double index = std::floor((coordinate - range.lower) / range.size() * (count - 1) + 0.5);
        return index >= 0 && index < count ? static_cast<int>(index) : -1;
    };
    const int frame = nearestCell(time, grid->keyRange(), frameCount);
    const int bin = levelMap->logRowsShown() ? levelMap->binDrawn(
                        frame, static_cast<int>(std::floor(customPlot->yAxis->coordToPixel(frequency))))
                                             : nearestCell(frequency, grid->valueRange(), binsPerFrame);
    if (frame < 0 || bin < 0)
        return QString();

    // The frame's own step and the bin's own frequency, not where the map
    // stretches them to.
    const int frameStep = static_cast<int>(shownSampleRate * frameSeconds);
    const double frameTime = double(frame) * frameStep / shownSampleRate;
    const double binFrequency = double(bin) * shownSampleRate / (2 * binsPerFrame);
    const QString frequencyText = kilohertz ? QString::number(binFrequency / 1000.0, 'f', 2) + QStringLiteral(" kHz")
                                            : QString::number(binFrequency, 'f', 1) + QStringLiteral(" Hz");
    return QString("Temps %1\nFréquence %2\nNiveau %3%4")
        .arg(PlotReadout::timeText(frameTime), frequencyText, QString::number(grid->cell(frame, bin), 'f', 1),
             QString::fromUtf8(analyses[shownAnalysis].unit));
}

int SpectrogramWidget::framesFor(const Track::Recording& recording)
{
    const int sampleRate = recording.format.sampleRate();
    const int valueCount = recording.data.size();

    // Below 100 Hz a 10 ms step is less than one sample: the worker makes no
    // frames then, and the frame count below would be meaningless or huge.
    // Frames lie the whole-sample step apart (the worker's step), which is
    // exactly 10 ms when the rate is a multiple of 100 and a little less
    // otherwise (220 samples at 22 050 Hz). The − 1 keeps the map a frame
    // short of what the worker delivers for the same track, so every cell has
    // a frame of the result behind it. A recording of more frames than the
    // worker's result holds gets no levels either: its grid stays empty
    // instead of taking gigabytes of cells.
    const int step = SpectrogramLayout::frameStep(sampleRate);
    double frames = 0;
    if (step > 0 && valueCount > 0 && SpectrogramLayout::framesFit(valueCount, sampleRate))
        frames = std::trunc(valueCount / double(step) - 1.0);
    return frames > 0 ? static_cast<int>(frames) : 0;
}

void SpectrogramWidget::prepareForTrack()
{
    // Cells of the size the new track gets are kept, and shown until its
    // levels come, as setAxis keeps them.
    QCPColorMapData* grid = colorMap->data();
    if (grid->keySize() == framesFor(Track::instance()->recording()) && grid->valueSize() == binsPerFrame)
        return;
    grid->setSize(0, binsPerFrame);
    levelMap->setCleared(true);
    levelMap->releasePicture();
}

void SpectrogramWidget::setAxis()
{
    const Track::Recording recording = Track::instance()->recording();
    const int sampleRate = recording.format.sampleRate();
    const int step = SpectrogramLayout::frameStep(sampleRate);
    frameCount = framesFor(recording);
    shownSampleRate = sampleRate;

    if (frameCount == 0) {
        // Nothing to show: an empty grid, and the axes stay where they are.
        clearTrack();
        return;
    }

    QCPColorMapData* grid = colorMap->data();
    // The library keeps the cells when the size stays, and clears them when it changes.
    if (grid->keySize() != frameCount || grid->valueSize() != binsPerFrame)
        levelMap->setCleared(true);
    if (GridCells::resize(grid, frameCount, binsPerFrame)) {
        untakenCells = GridCells::of(grid);
        firstUntakenCell = 0;
    }
    const QCPRange times(0, frameCount * (step / double(sampleRate)));
    grid->setRange(times, QCPRange(0, sampleRate / 2));
    setTimeSpan(times);
    showMap(true);
    if (kilohertz != (sampleRate / 2 > hertzBandTop)) {
        kilohertz = !kilohertz;
        showFrequencyUnit();
    }
    customPlot->rescaleAxes();
    if (logFrequency) {
        // The linear range a new track would have had comes back on unticking.
        linearFrequencyRange = QCPRange(0, sampleRate / 2);
        showLogFrequencies();
    }
    customPlot->replot();
}

bool SpectrogramWidget::takeCellMemory(qint64 mostBytes)
{
    QCPColorMapData* grid = colorMap->data();
    double* cells = GridCells::of(grid);
    const qint64 count = qint64(grid->keySize()) * grid->valueSize();
    if (cells != untakenCells || firstUntakenCell >= count) {
        untakenCells = nullptr;
        return false;
    }
    const qint64 first = firstUntakenCell;
    const qint64 taken = std::min(count - first, std::max<qint64>(1, mostBytes / qint64(sizeof(double))));
    ParallelRuns::run(taken, cellsPerRun, [from = cells + first](qint64 runFirst, qint64 runLast) {
        HugePages::take(from + runFirst, std::size_t(runLast - runFirst) * sizeof(double));
    });
    firstUntakenCell = first + taken;
    return firstUntakenCell < count;
}

void SpectrogramWidget::setLogFrequency(bool value)
{
    if (value != logFrequency) {
        logFrequency = value;
        QCPAxis* axis = customPlot->yAxis;
        if (value) {
            linearFrequencyRange = axis->range();
            axis->setScaleType(QCPAxis::stLogarithmic);
            showFrequencyUnit();
            showLogFrequencies();
        } else {
            levelMap->setLogRows(false, logBinWidth());
            axis->setScaleType(QCPAxis::stLinear);
            showFrequencyUnit();
            axis->setRange(linearFrequencyRange);
        }
    }
    customPlot->replot();
}

void SpectrogramWidget::showFrequencyUnit()
{
    QCPAxis* axis = customPlot->yAxis;
    axis->setLabel(kilohertz ? QStringLiteral("Fréquence (kHz)") : QStringLiteral("Fréquence (Hz)"));
    QSharedPointer<QCPAxisTicker> ticker;
    if (logFrequency) {
        QSharedPointer<QCPAxisTickerLog> logTicker(kilohertz ? new KilohertzTicker<QCPAxisTickerLog>
                                                             : new QCPAxisTickerLog);
        logTicker->setLogBase(10);
        logTicker->setSubTickCount(8);
        ticker = logTicker;
    } else {
        // Each unit's linear ticker is made once, the one in Hz by the axis
        // itself, so that the axis gets back the very ticker it had.
        QSharedPointer<QCPAxisTicker>& linear = kilohertz ? kilohertzTicker : hertzTicker;
        if (!linear)
            linear = kilohertz ? QSharedPointer<QCPAxisTicker>(new KilohertzTicker<QCPAxisTicker>) : axis->ticker();
        ticker = linear;
    }
    axis->setTicker(ticker);
}

double SpectrogramWidget::logBinWidth() const
{
    // Without a usable track, the bins of the map's own range.
    const double top = colorMap->data()->valueRange().upper;
    if (shownSampleRate >= 100)
        return shownSampleRate / (2.0 * binsPerFrame);
    return top > 0 ? top / binsPerFrame : 1.0;
}

void SpectrogramWidget::showLogFrequencies()
{
    // From the second bin, the first with a frequency above zero, to the top
    // of the map.
    const double binWidth = logBinWidth();
    const double top = colorMap->data()->valueRange().upper;
    levelMap->setLogRows(true, binWidth);
    customPlot->yAxis->setRange(QCPRange(binWidth, top > binWidth ? top : binWidth * binsPerFrame));
}

void SpectrogramWidget::showMap(bool shown)
{
    setBlank(!shown);
    colorMap->setVisible(shown);
    colorScale->setVisible(shown);
}

void SpectrogramWidget::clearTrack()
{
    frameCount = 0;
    setTimeSpan(QCPRange());
    levelMap->setCleared(true);
    colorMap->data()->setSize(0, binsPerFrame);
    // An empty grid is not drawn, so its picture would stay until the next one.
    levelMap->releasePicture();
    customPlot->replot();
}

void SpectrogramWidget::expectResult(quint64 generation, int analysis)
{
    resultAnnounced = true;
    announcedGeneration = generation;
    announcedAnalysis = analysis;
}

void SpectrogramWidget::plot(QVector<qreal> data)
{
    // A result that another recording or another choice of analysis overtook
    // on its way: the result of that recording or choice follows.
    if (resultAnnounced) {
        resultAnnounced = false;
        if (announcedGeneration != Track::instance()->generation()
            || (announcedAnalysis >= 0 && announcedAnalysis != chosenAnalysis))
            return;
    }

    QCPColorMapData* grid = colorMap->data();
    // A late result of an earlier, shorter track may hold fewer frames than
    // the grid: draw those present and clear the rest.
    const int present = std::min(frameCount, data.size() / binsPerFrame);
    const qreal* level = data.constData();
    const std::ptrdiff_t keySize = grid->keySize();
    double* cells = GridCells::of(grid);

    // Bounds as setCell keeps them (every value counts), and the finite ones
    // that the colour range is fitted to.
    QCPRange cellBounds = grid->dataBounds();
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    if (cells && keySize == frameCount) {
        untakenCells = nullptr;
        // The result runs frame after frame and the grid stores bin after bin:
        // a few frames at a time keep both sides of the transposition in cache.
        // The cells are written where the grid keeps them, without setCell's
        // range checks and bookkeeping for each of the millions of cells, and
        // the frames are shared out between threads, each with bounds of its
        // own, merged after.
        struct Bounds
        {
            QCPRange cells;
            double lowest = std::numeric_limits<double>::infinity();
            double highest = -std::numeric_limits<double>::infinity();
        };
        std::vector<Bounds> runBounds(std::size_t(ParallelRuns::threads()) + 1, Bounds{cellBounds});
        std::atomic<int> nextRun{0};
        ParallelRuns::run(present, framesPerRun, [&](qint64 runFirst, qint64 runLast) {
            // Kept on this thread's stack while it runs: the runs' bounds lie
            // side by side, and writing them at every cell would bounce their
            // cache line between the threads.
            Bounds bounds{cellBounds};
            constexpr int framesPerBlock = 16;
            for (qint64 first = runFirst; first < runLast; first += framesPerBlock) {
                const qint64 last = std::min<qint64>(first + framesPerBlock, runLast);
                for (int bin = 0; bin < binsPerFrame; ++bin) {
                    double* row = cells + bin * keySize;
                    for (qint64 frame = first; frame < last; ++frame) {
                        const double value = level[frame * binsPerFrame + bin];
                        row[frame] = value;
                        if (value < bounds.cells.lower)
                            bounds.cells.lower = value;
                        if (value > bounds.cells.upper)
                            bounds.cells.upper = value;
                        if (std::isfinite(value)) {
                            bounds.lowest = std::min(bounds.lowest, value);
                            bounds.highest = std::max(bounds.highest, value);
                        }
                    }
                }
            }
            runBounds[std::size_t(nextRun.fetch_add(1))] = bounds;
        });
        for (const Bounds& bounds : runBounds) {
            cellBounds.lower = std::min(cellBounds.lower, bounds.cells.lower);
            cellBounds.upper = std::max(cellBounds.upper, bounds.cells.upper);
            lowest = std::min(lowest, bounds.lowest);
            highest = std::max(highest, bounds.highest);
        }
        if (present < frameCount) {
            for (int bin = 0; bin < binsPerFrame; ++bin)
                std::fill(cells + bin * keySize + present, cells + (bin + 1) * keySize, 0.0);
            cellBounds.lower = std::min(cellBounds.lower, 0.0);
            cellBounds.upper = std::max(cellBounds.upper, 0.0);
        }
        if (frameCount > 0) {
            GridCells::touch(grid, cellBounds);
            levelMap->setCleared(false);
        }
    }

    levelBoundsKnown = lowest <= highest;
    if (levelBoundsKnown) {
        const double depth = analyses[chosenAnalysis].fittedDepth;
        levelBounds = QCPRange(depth > 0 ? std::max(lowest, highest - depth) : lowest, highest);
        applyColorRange(levelBounds);
    }
    // An empty result (no recording) leaves the scale's numbers, and its name.
    if (present > 0)
        showLevelsOf(chosenAnalysis);
    customPlot->replot();
}

void SpectrogramWidget::setAnalysis(int analysis)
{
    const int chosen = analysis >= 0 && analysis < analysisCount ? analysis : standardAnalysis;
    if (chosen == chosenAnalysis)
        return;
    chosenAnalysis = chosen;
    emit newAnalysis(chosen);
}

void SpectrogramWidget::showLevelsOf(int analysis)
{
    if (analysis == shownAnalysis)
        return;
    shownAnalysis = analysis;
    colorScale->setLabel(QString::fromUtf8(analyses[analysis].scaleLabel));
}

QStringList SpectrogramWidget::analysisNames() const
{
    QStringList names;
    for (const Analysis& analysis : analyses)
        names.append(QLatin1String(analysis.name));
    return names;
}

void SpectrogramWidget::reinit()
{
    if (levelBoundsKnown)
        applyColorRange(levelBounds);
    customPlot->replot();
}

void SpectrogramWidget::changeColorRange(bool value)
{
    const double factor = zoomFactor(value);
    const QCPRange current = colorScale->dataRange();
    const double centre = customPlot->yAxis->range().center();
    // Each bound moves by the power of its ratio to the centre. Real recordings
    // always have negative levels (quiet bins of mean-removed frames), whose ratio
    // has no real power: such a bound is stepped by its magnitude and keeps its
    // sign, so the step works for them too. A centre of 0 or below still gives no
    // number and the range stays.
    const auto step = [factor, centre](double bound) {
        return std::copysign(std::pow(std::abs(bound) / centre, factor) * centre, bound);
    };
    applyColorRange(QCPRange(step(current.lower), step(current.upper)));
    customPlot->replot();
}

void SpectrogramWidget::applyColorRange(const QCPRange& range)
{
    if (QCPRange::validRange(range))
        colorScale->setDataRange(range);
}

void SpectrogramWidget::changeColor(int color)
{
    const Gradient& gradient = gradients[color >= 0 && color < gradientCount ? color : startGradientIndex];
    colorScale->setGradient(QCPColorGradient(gradient.preset));
    cursorLine->setPen(cursorPenFor(gradient));
    customPlot->replot();
}

QStringList SpectrogramWidget::gradientNames() const
{
    QStringList names;
    for (const Gradient& gradient : gradients)
        names.append(QString::fromUtf8(gradient.name));
    return names;
}

int SpectrogramWidget::startGradient() const
{
    return startGradientIndex;
}

void SpectrogramWidget::reverseColor()
{
    const QCPColorGradient gradient = colorScale->gradient();
    colorScale->setGradient(gradient.inverted());
    customPlot->replot();
}

bool SpectrogramWidget::showsFrequencies() const
{
    return true;
}
