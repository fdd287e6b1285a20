#include "plots/spectrogramwidget.h"
#include "plots/libraryinternals.h"
#include "tests/plots/plotfixture.h"
#include "recording/track.h"

#include <QtTest>
#include <QApplication>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <limits>

using plotfixture::loadTrack;
using plotfixture::plotOf;

Q_DECLARE_METATYPE(QCPRange)

namespace {

constexpr int bins = 1024;
const double minusInfinity = -std::numeric_limits<double>::infinity();

QCPColorMap* mapOf(QCustomPlot* plot)
{
    for (int i = 0; i < plot->plottableCount(); ++i)
        if (auto* map = qobject_cast<QCPColorMap*>(plot->plottable(i)))
            return map;
    return nullptr;
}

// What the widget's plot shows, against what the library draws of the map's
// cells, gradient and colour range there: a plain colour map, from a picture
// of a pixel per cell, in the map's place for one replot.
void checkDrawnAsTheLibrary(QCustomPlot* plot, QCPColorMap* map)
{
    const QImage drawn = plotfixture::picture(plot);
    auto* plain = new QCPColorMap(plot->xAxis, plot->yAxis);
    plain->setLayer(map->layer());
    plain->setData(new QCPColorMapData(*map->data()), false);
    plain->setGradient(map->gradient());
    plain->setDataRange(map->dataRange());
    map->setVisible(false);
    plot->replot();
    const QImage expected = plotfixture::picture(plot);
    map->setVisible(true);
    plot->removePlottable(plain);
    plot->replot();
    plotfixture::checkDrawnAsTheLibraryDraws(expected, drawn);
}

QCPColorScale* scaleOf(QCustomPlot* plot)
{
    return qobject_cast<QCPColorScale*>(plot->plotLayout()->element(0, 1));
}

QCPItemLine* cursorOf(QCustomPlot* plot)
{
    return plotfixture::cursorsOf(plot).value(0);
}

// A worker result in frame-major order, level(frame, bin) for each cell.
QVector<qreal> result(int frames, const std::function<double(int, int)>& level)
{
    QVector<qreal> levels(frames * bins);
    for (int frame = 0; frame < frames; ++frame)
        for (int bin = 0; bin < bins; ++bin)
            levels[frame * bins + bin] = level(frame, bin);
    return levels;
}

// Whether two gradients colour every level alike, to within rounding.
bool sameColours(QCPColorGradient first, QCPColorGradient second)
{
    const QCPRange range(0, 1);
    for (int step = 0; step <= 256; ++step) {
        const QColor a = QColor::fromRgba(first.color(step / 256.0, range));
        const QColor b = QColor::fromRgba(second.color(step / 256.0, range));
        if (qAbs(a.red() - b.red()) > 1 || qAbs(a.green() - b.green()) > 1 || qAbs(a.blue() - b.blue()) > 1)
            return false;
    }
    return true;
}

double rampLevel(int frame, int bin)
{
    return frame * 0.5 + bin * 0.25 + 3;
}

// A Track of the given length and a widget sized for it.
struct SizedSpectrogram
{
    explicit SizedSpectrogram(int sampleRate = 44100, int frames = 44100)
    {
        loadTrack(sampleRate, QVector<qint16>(frames));
        widget.setAxis();
    }
    QCustomPlot* plot() const { return plotOf(&widget); }
    QCPColorMap* map() const { return mapOf(plot()); }
    QCPColorScale* scale() const { return scaleOf(plot()); }

    SpectrogramWidget widget;
};

// Two tones, at 100 Hz and at 10 kHz, as levels: 300 in the bin nearest each
// (bins 5 and 464 at 44.1 kHz), 0 everywhere else.
double twoTones(int, int bin)
{
    return bin == 5 || bin == 464 ? 300 : 0;
}

// One second at 44.1 kHz in grey (black 0, white 300) on logarithmic rows.
struct LogSpectrogram : SizedSpectrogram
{
    explicit LogSpectrogram(const std::function<double(int, int)>& level = twoTones)
    {
        plotfixture::showForPictures(&widget);
        widget.changeColor(0);
        widget.plot(result(100, level));
        widget.setLogFrequency(true);
    }
    // The rows of the axis rectangle that are white (or at least as light as
    // given) in its middle column.
    QVector<int> whiteRows(int lightness = 200) const
    {
        const QImage shown = plotfixture::picture(plot());
        const QRect area = plot()->axisRect(0)->rect();
        QVector<int> rows;
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (shown.pixelColor(area.center().x(), y).lightness() > lightness)
                rows.append(y);
        return rows;
    }
};

// Where a logarithmic axis from `low` to `high` puts a frequency, as a pixel
// height: QCustomPlot's vertical axes run from the axis rectangle's bottom
// row up through its height.
double logHeight(const QRect& area, double low, double high, double frequency)
{
    return area.bottom() - area.height() * std::log(frequency / low) / std::log(high / low);
}

} // namespace

class TestSpectrogramWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QCPRange>("QCPRange"); }
    void cleanup() { Track::destroyInstance(); }

    void constructionSetsUpMapAndScale();
    void blankUntilTheFirstRecording();
    void metaObjectOrderAndNames();
    void zoomStepScalesTimeOnlyAtStart();
    void setAxisSizesMap_data();
    void setAxisSizesMap();
    void setAxisWithoutUsableTrackGivesEmptyGrid_data();
    void setAxisWithoutUsableTrackGivesEmptyGrid();
    void plotFillsFrameMajorAndFitsRange();
    void plotOfShorterResultDrawsFramesPresent();
    void cellMemoryIsTakenInSlicesWithoutChangingTheCells();
    void largeMapSizedFilledAndColouredAsTheLibraryDoes();
    void clearTrackKeepsLateResultOut();
    void announcedResultOfReplacedRecordingIsDropped();
    void silentFramesKeepLevelsButRangeIsFinite();
    void resultWithoutFiniteLevelKeepsRange();
    void reinitRestoresFittedRange();
    void changeColorRangeSteps_data();
    void changeColorRangeSteps();
    void negativeBoundKeepsItsSign();
    void invalidColorRangeStepChangesNothing();
    void changeColorSelectsPresetAndCursor_data();
    void changeColorSelectsPresetAndCursor();
    void reverseColorInvertsAndIsUndone();
    void cursorMoveMatchesWholeReplot();
    void readoutTellsTheCellUnderThePointer_data();
    void readoutTellsTheCellUnderThePointer();
    void logFrequencyAxisSpansTheBinsAndGivesBackTheLinearRange_data();
    void logFrequencyAxisSpansTheBinsAndGivesBackTheLinearRange();
    void frequencyUnitFollowsTheBand_data();
    void frequencyUnitFollowsTheBand();
    void tonesLandAtTheirLogarithmicRows();
    void logRowsKeepTheMapColours();
    void logRowsFollowZoomAndDrag();
    void readoutOnLogarithmicRows_data();
    void readoutOnLogarithmicRows();
    void analysisChoiceNamesTheLevelsThatCome();
    void colourRangeStepsWorkOnFineLevels();
    void readoutNamesFineLevels();
};

void TestSpectrogramWidget::constructionSetsUpMapAndScale()
{
    SpectrogramWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    QCPColorMap* map = mapOf(plot);
    QCPColorScale* scale = scaleOf(plot);
    QVERIFY(map);
    QVERIFY(scale);
    QCOMPARE(map->keyAxis(), plot->xAxis);
    QCOMPARE(map->valueAxis(), plot->yAxis);
    QCOMPARE(map->colorScale(), scale);
    QCOMPARE(scale->type(), QCPAxis::atRight);
    QCOMPARE(scale->gradient(), QCPColorGradient(QCPColorGradient::gpPolar));
    QCOMPARE(map->gradient(), scale->gradient());
    QCOMPARE(scale->dataRange(), QCPRange(0, 350));
    QCOMPARE(map->dataRange(), QCPRange(0, 350));
    QCOMPARE(map->data()->keySize(), 10);
    QCOMPARE(map->data()->valueSize(), 10);
    QVERIFY(map->interpolate());
    QVERIFY(!map->tightBoundary());
    QCOMPARE(plot->plotLayout()->element(0, 0), plot->axisRect(0));

    QCPMarginGroup* group = plot->axisRect(0)->marginGroup(QCP::msTop);
    QVERIFY(group);
    QCOMPARE(plot->axisRect(0)->marginGroup(QCP::msBottom), group);
    QCOMPARE(scale->marginGroup(QCP::msTop), group);
    QCOMPARE(scale->marginGroup(QCP::msBottom), group);

    QCOMPARE(plot->yAxis->label(), QStringLiteral("Fréquence (Hz)"));
    QCOMPARE(plot->yAxis->labelColor(), QColor("#6b7b89"));
    QVERIFY(plot->yAxis->tickLabels());

    // One cursor, white, above the map on its own layer.
    QCOMPARE(plot->itemCount(), 1);
    QCPItemLine* cursor = cursorOf(plot);
    QVERIFY(cursor);
    QCOMPARE(plot->item(0), cursor);
    QCOMPARE(cursor->pen(), QPen(Qt::white, 1));
    QCOMPARE(cursor->start->coords(), QPointF(0, -1e250));
    QCOMPARE(cursor->end->coords(), QPointF(0, 1e250));
    QCOMPARE(map->layer(), plot->layer("main"));
    QCOMPARE(cursor->layer()->index(), map->layer()->index() + 1);
    QCOMPARE(cursor->layer()->mode(), QCPLayer::lmBuffered);
}

void TestSpectrogramWidget::blankUntilTheFirstRecording()
{
    SpectrogramWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    plotfixture::Shown shown = plotfixture::shownBy(plot);
    QVERIFY(!shown.axes);
    QVERIFY(!shown.cursor);
    QCOMPARE(shown.line, QStringLiteral("Choisissez une espèce"));
    QVERIFY(!mapOf(plot)->visible());
    QVERIFY(!scaleOf(plot)->visible());
    // Nothing of the map's colours is drawn: the axis rectangle is white throughout.
    widget.resize(500, 300);
    plot->replot();
    const QImage picture = plot->toPixmap(500, 300).toImage();
    const QRect area = plot->axisRect()->rect();
    QCOMPARE(picture.pixelColor(area.center()), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(area.left() + 5, area.bottom() - 5), QColor(Qt::white));

    // A recording too short for a frame leaves it blank; one with frames shows it.
    loadTrack(44100, QVector<qint16>(100));
    widget.setAxis();
    QVERIFY(!mapOf(plot)->visible());
    loadTrack(44100, QVector<qint16>(44100));
    widget.setAxis();
    shown = plotfixture::shownBy(plot);
    QVERIFY(shown.axes);
    QVERIFY(shown.cursor);
    QCOMPARE(shown.line, QString());
    QVERIFY(mapOf(plot)->visible());
    QVERIFY(scaleOf(plot)->visible());
}

void TestSpectrogramWidget::zoomStepScalesTimeOnlyAtStart()
{
    SpectrogramWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    // In the panel's modes at start, horizontal only: the wheel and the drag
    // go across, as the zoom step does.
    QCOMPARE(plot->interactions(), QCP::Interactions(QCP::iRangeZoom | QCP::iRangeDrag));
    QCOMPARE(plot->axisRect(0)->rangeZoom(), Qt::Orientations(Qt::Horizontal));
    QCOMPARE(plot->axisRect(0)->rangeDrag(), Qt::Orientations(Qt::Horizontal));

    plot->xAxis->setRange(0, 10);
    plot->yAxis->setRange(0, 10);
    widget.zoomSpectro(true);
    QCOMPARE(plot->xAxis->range(), QCPRange(0.75, 9.25));
    QCOMPARE(plot->yAxis->range(), QCPRange(0, 10));

    // One notch of the wheel over the map zooms the time axis alone.
    widget.resize(600, 400);
    plot->replot();
    const QPoint middle = plot->axisRect()->center();
    QWheelEvent wheel(middle, plot->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &wheel);
    QVERIFY(plot->xAxis->range().size() < 8.5);
    QCOMPARE(plot->yAxis->range(), QCPRange(0, 10));
}

void TestSpectrogramWidget::setAxisSizesMap_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<int>("topFrequency");
    QTest::addColumn<double>("seconds"); // where the last frame lies

    // Frames lie a whole number of samples apart: 10 ms at rates that are a
    // multiple of 100, 220 samples (9.977 ms) at 22 050 Hz, 110 at 11 025 Hz.
    QTest::newRow("44100 Hz, one second") << 44100 << 44100 << 99 << 22050 << 99 * 0.01;
    QTest::newRow("48000 Hz, one second") << 48000 << 48000 << 99 << 24000 << 99 * 0.01;
    QTest::newRow("22050 Hz, one second") << 22050 << 22050 << 99 << 11025 << 99 * (220 / 22050.0);
    QTest::newRow("11025 Hz, odd half") << 11025 << 11025 << 99 << 5512 << 99 * (110 / 11025.0);
    QTest::newRow("22050 Hz, a minute") << 22050 << 1323000 << 6012 << 11025 << 6012 * (220 / 22050.0);
    QTest::newRow("8000 Hz, a minute") << 8000 << 480000 << 5999 << 4000 << 5999 * 0.01;
    // Ultrasound recordings up to half their rate, whatever it is.
    for (int rate : {96000, 192000, 250000, 256000, 384000})
        QTest::addRow("%d Hz, a second", rate) << rate << rate << 99 << rate / 2 << 99 * 0.01;
}

void TestSpectrogramWidget::setAxisSizesMap()
{
    QFETCH(int, sampleRate);
    QFETCH(int, frames);
    QFETCH(int, frameCount);
    QFETCH(int, topFrequency);
    QFETCH(double, seconds);

    loadTrack(sampleRate, QVector<qint16>(frames));
    SpectrogramWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    QSignalSpy changes(&widget, &AbstractPlot::axisChange);
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    widget.setAxis();

    QCPColorMapData* grid = mapOf(plot)->data();
    QCOMPARE(grid->keySize(), frameCount);
    QCOMPARE(grid->valueSize(), bins);
    QCOMPARE(grid->keyRange(), QCPRange(0, seconds));
    QCOMPARE(grid->valueRange(), QCPRange(0, topFrequency));
    QCOMPARE(plot->xAxis->range(), QCPRange(0, seconds));
    QCOMPARE(plot->yAxis->range(), QCPRange(0, topFrequency));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<QCPRange>(), QCPRange(0, seconds));
    QCOMPARE(replots.count(), 1);

    // Cells are evenly spread over each range.
    double key = 0, value = 0;
    grid->cellToCoord(frameCount - 1, bins - 1, &key, &value);
    QCOMPARE(key, seconds);
    QCOMPARE(value, double(topFrequency));
}

void TestSpectrogramWidget::setAxisWithoutUsableTrackGivesEmptyGrid_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("frames");

    QTest::newRow("no samples") << 44100 << -1;
    QTest::newRow("shorter than two steps") << 44100 << 500;
    QTest::newRow("rate zero") << 0 << 44100;
    QTest::newRow("rate negative") << -8000 << 44100;
    QTest::newRow("rate below one sample per step") << 50 << 44100;
    // 262 144 frames for the worker, one more than its result holds: it gives
    // no levels, and the grid is not sized for them either.
    QTest::newRow("more frames than a result holds") << 100 << 262143;
}

void TestSpectrogramWidget::setAxisWithoutUsableTrackGivesEmptyGrid()
{
    QFETCH(int, sampleRate);
    QFETCH(int, frames);

    SizedSpectrogram spectrogram;
    spectrogram.widget.plot(result(100, rampLevel));
    const QCPRange timeRange = spectrogram.plot()->xAxis->range();
    const QCPRange levelRange = spectrogram.map()->dataRange();

    if (frames < 0) {
        QAudioFormat format = monoFormat(sampleRate);
        format.setChannelCount(0);
        Track::instance()->setFormat(format);
        QByteArray bytes;
        Track::instance()->setData(bytes);
    } else {
        loadTrack(sampleRate, QVector<qint16>(frames));
    }
    QSignalSpy changes(&spectrogram.widget, &AbstractPlot::axisChange);
    spectrogram.widget.setAxis();

    QCPColorMapData* grid = spectrogram.map()->data();
    QCOMPARE(grid->keySize(), 0);
    QVERIFY(grid->isEmpty());
    QCOMPARE(spectrogram.plot()->xAxis->range(), timeRange);
    QCOMPARE(changes.count(), 0);

    // A late result for the earlier track has no frame to go into.
    spectrogram.widget.plot(result(100, rampLevel));
    QVERIFY(grid->isEmpty());
    QCOMPARE(spectrogram.map()->dataRange(), levelRange);
    spectrogram.plot()->toPixmap(400, 300);
}

void TestSpectrogramWidget::plotFillsFrameMajorAndFitsRange()
{
    SizedSpectrogram spectrogram;
    QCPColorMapData* grid = spectrogram.map()->data();
    QCOMPARE(grid->keySize(), 99);

    // The worker's 100th frame lies past the map: its levels must not count.
    QVector<qreal> levels = result(100, rampLevel);
    for (int bin = 0; bin < bins; ++bin)
        levels[99 * bins + bin] = 1e6;

    QSignalSpy replots(spectrogram.plot(), &QCustomPlot::afterReplot);
    spectrogram.widget.plot(levels);
    QCOMPARE(replots.count(), 1);

    for (int frame : {0, 1, 50, 98})
        for (int bin : {0, 1, 511, 1023})
            QCOMPARE(grid->cell(frame, bin), rampLevel(frame, bin));
    const QCPRange fitted(rampLevel(0, 0), rampLevel(98, 1023));
    QCOMPARE(spectrogram.map()->dataRange(), fitted);
    QCOMPARE(spectrogram.scale()->dataRange(), fitted);
}

// New cells read as zeros before and after their memory is taken, slice by
// slice to the last; cells written by a fill, or kept at the same size, are
// not taken again.
void TestSpectrogramWidget::cellMemoryIsTakenInSlicesWithoutChangingTheCells()
{
    // 30 s at 44.1 kHz: 2999 frames, 23.4 MiB of cells.
    SizedSpectrogram spectrogram(44100, 30 * 44100);
    QCPColorMapData* grid = spectrogram.map()->data();
    QCOMPARE(grid->keySize(), 2999);
    const qint64 bytes = qint64(2999) * bins * qint64(sizeof(double));
    const qint64 slice = qint64(4) << 20;
    int slices = 1;
    while (spectrogram.widget.takeCellMemory(slice))
        QVERIFY(++slices < 100);
    QCOMPARE(slices, int((bytes + slice - 1) / slice));
    QVERIFY(!spectrogram.widget.takeCellMemory(slice));
    for (int frame : {0, 1, 1500, 2998})
        for (int bin : {0, 511, 1023})
            QCOMPARE(grid->cell(frame, bin), 0.0);
    QCOMPARE(grid->dataBounds(), QCPRange(0, 0));

    // Partly taken, then filled: the levels stay as written.
    loadTrack(44100, QVector<qint16>(20 * 44100));
    spectrogram.widget.setAxis();
    QCOMPARE(grid->keySize(), 1999);
    QVERIFY(spectrogram.widget.takeCellMemory(slice));
    spectrogram.widget.plot(result(2000, rampLevel));
    QVERIFY(!spectrogram.widget.takeCellMemory(slice));
    for (int frame : {0, 1000, 1998})
        for (int bin : {0, 511, 1023})
            QCOMPARE(grid->cell(frame, bin), rampLevel(frame, bin));

    // The same size again keeps the cells, levels and all.
    spectrogram.widget.setAxis();
    QVERIFY(!spectrogram.widget.takeCellMemory(slice));
    QCOMPARE(grid->cell(1998, 1023), rampLevel(1998, 1023));
}

void TestSpectrogramWidget::plotOfShorterResultDrawsFramesPresent()
{
    SizedSpectrogram spectrogram;
    QCPColorMapData* grid = spectrogram.map()->data();
    spectrogram.widget.plot(result(100, [](int, int) { return 500.0; }));

    // Ten whole frames and part of an eleventh: only the whole ones are drawn,
    // and the cells of the earlier fill beyond them are cleared.
    QVector<qreal> shorter = result(10, [](int frame, int bin) { return frame * 2.0 + bin * 0.01; });
    shorter.append(QVector<qreal>(300, 1e9));
    spectrogram.widget.plot(shorter);

    QCOMPARE(grid->keySize(), 99);
    QCOMPARE(grid->cell(9, 1023), 18 + 10.23);
    QCOMPARE(grid->cell(0, 0), 0.0);
    for (int frame : {10, 11, 60, 98})
        for (int bin : {0, 1023})
            QCOMPARE(grid->cell(frame, bin), 0.0);
    QCOMPARE(spectrogram.map()->dataRange(), QCPRange(0, 28.23));

    // Nothing at all: no cell is read or kept from before, the range stays.
    spectrogram.widget.plot(QVector<qreal>());
    QCOMPARE(grid->cell(5, 5), 0.0);
    QCOMPARE(spectrogram.map()->dataRange(), QCPRange(0, 28.23));
}

// A recording that is not drawn empties the map, and the result computed for
// the one before, arriving late, is not drawn into it.
void TestSpectrogramWidget::clearTrackKeepsLateResultOut()
{
    SizedSpectrogram spectrogram;
    spectrogram.widget.plot(result(100, rampLevel));
    QCOMPARE(spectrogram.map()->data()->keySize(), 99);

    QSignalSpy replots(spectrogram.plot(), &QCustomPlot::afterReplot);
    spectrogram.widget.clearTrack();
    QCOMPARE(spectrogram.map()->data()->keySize(), 0);
    QCOMPARE(replots.count(), 1);
    spectrogram.widget.plot(result(100, rampLevel));
    QCOMPARE(spectrogram.map()->data()->keySize(), 0);
    QVERIFY(spectrogram.map()->data()->isEmpty());

    // The next track is sized and drawn as usual.
    spectrogram.widget.setAxis();
    spectrogram.widget.plot(result(100, rampLevel));
    QCOMPARE(spectrogram.map()->data()->keySize(), 99);
    QCOMPARE(spectrogram.map()->data()->cell(98, 1023), rampLevel(98, 1023));
}

// The worker announces each result with its recording's generation; a result
// whose recording was replaced while it was on its way leaves the map as it is.
void TestSpectrogramWidget::announcedResultOfReplacedRecordingIsDropped()
{
    SizedSpectrogram spectrogram;
    QCPColorMapData* grid = spectrogram.map()->data();
    const quint64 first = Track::instance()->generation();
    spectrogram.widget.expectResult(first);
    spectrogram.widget.plot(result(100, [](int, int) { return 500.0; }));
    QCOMPARE(grid->cell(50, 50), 500.0);

    // Another recording of the same length replaces it: a late result for the
    // first one is not drawn, and the announcement is used up by it.
    loadTrack(44100, QVector<qint16>(44100, 3));
    spectrogram.widget.setAxis();
    QVERIFY(Track::instance()->generation() != first);
    spectrogram.widget.plot(result(100, [](int, int) { return 600.0; }));
    QCOMPARE(grid->cell(50, 50), 600.0);
    const QCPRange range = spectrogram.map()->dataRange();
    QSignalSpy replots(spectrogram.plot(), &QCustomPlot::afterReplot);
    spectrogram.widget.expectResult(first);
    spectrogram.widget.plot(result(100, [](int frame, int) { return 700.0 + frame; }));
    QCOMPARE(grid->cell(50, 50), 600.0);
    QCOMPARE(spectrogram.map()->dataRange(), range);
    QCOMPARE(replots.count(), 0);

    // Announced for the current recording, or not announced (a direct call): drawn.
    spectrogram.widget.expectResult(Track::instance()->generation());
    spectrogram.widget.plot(result(100, [](int, int) { return 800.0; }));
    QCOMPARE(grid->cell(50, 50), 800.0);
    spectrogram.widget.plot(result(100, [](int, int) { return 900.0; }));
    QCOMPARE(grid->cell(50, 50), 900.0);
}

// A map of millions of cells is sized, filled and coloured in parts side by
// side: all cells 0 after sizing, then each cell its own level, the bounds of
// every level, and what the library draws of the same cells.
void TestSpectrogramWidget::largeMapSizedFilledAndColouredAsTheLibraryDoes()
{
    // A minute at 8000 Hz: 5999 frames, 6.1 M cells.
    SizedSpectrogram spectrogram(8000, 60 * 8000);
    plotfixture::showForPictures(&spectrogram.widget);
    QCPColorMapData* grid = spectrogram.map()->data();
    const int frames = grid->keySize();
    QCOMPARE(frames, 5999);
    for (int frame = 0; frame < frames; ++frame)
        for (int bin = 0; bin < bins; ++bin)
            if (grid->cell(frame, bin) != 0.0)
                QFAIL(qPrintable(QStringLiteral("cell (%1, %2) is not 0 after sizing").arg(frame).arg(bin)));
    QCOMPARE(grid->dataBounds(), QCPRange(0, 0));

    // Distinct levels, a silent frame's -inf among them; one more frame than
    // the map shows, as the worker delivers.
    const auto level = [](int frame, int bin) {
        return frame == 4321 && bin == 17 ? minusInfinity : std::sin(frame * 0.013 + bin * 0.07) * 100 + frame * 0.01;
    };
    spectrogram.widget.plot(result(frames + 1, level));
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (int frame = 0; frame < frames; ++frame) {
        for (int bin = 0; bin < bins; ++bin) {
            const double want = level(frame, bin);
            if (grid->cell(frame, bin) != want)
                QFAIL(qPrintable(QStringLiteral("cell (%1, %2) is not its level").arg(frame).arg(bin)));
            if (std::isfinite(want)) {
                lowest = std::min(lowest, want);
                highest = std::max(highest, want);
            }
        }
    }
    QCOMPARE(spectrogram.map()->dataRange(), QCPRange(lowest, highest));
    QCOMPARE(grid->dataBounds(), QCPRange(minusInfinity, highest));

    // Drawn as the library draws the same cells, gradient and range on the
    // same plot, without a picture of a pixel per cell held at any time.
    QCustomPlot* plot = spectrogram.plot();
    checkDrawnAsTheLibrary(plot, spectrogram.map());
    QVERIFY(libraryinternals::ColorMapAccess::picture(spectrogram.map()).isNull());
    // And so in an export of the plot (whose labels are drawn without the
    // window's cache, a pixel or two apart: the map's rectangle is compared).
    const QRect area = plot->axisRect()->rect();
    const QImage exported = plot->toPixmap(plot->width(), plot->height()).toImage().copy(area);
    QCOMPARE(plotfixture::differenceOf(exported, plotfixture::picture(plot).copy(area)).largest, 0);

    // And again after each change of what is shown.
    spectrogram.widget.changeColor(1);
    checkDrawnAsTheLibrary(plot, spectrogram.map());
    spectrogram.widget.moveAxis(QCPRange(12.5, 30));
    checkDrawnAsTheLibrary(plot, spectrogram.map());
    spectrogram.widget.reverseColor();
    checkDrawnAsTheLibrary(plot, spectrogram.map());
    spectrogram.widget.plot(result(frames + 1, [](int frame, int bin) { return std::cos(frame * 0.02 - bin * 0.05); }));
    checkDrawnAsTheLibrary(plot, spectrogram.map());
    QVERIFY(libraryinternals::ColorMapAccess::picture(spectrogram.map()).isNull());
}

void TestSpectrogramWidget::silentFramesKeepLevelsButRangeIsFinite()
{
    SizedSpectrogram spectrogram;
    spectrogram.widget.plot(result(100, [](int, int) { return 700.0 + 1; }));
    spectrogram.widget.plot(result(100, [](int, int) { return 900.0; }));
    spectrogram.widget.plot(result(100, rampLevel));
    const QCPRange first = spectrogram.map()->dataRange();

    // A second recording, quieter, with digital silence in frames 0 and 40.
    QVector<qreal> levels = result(100, [](int frame, int bin) {
        return frame == 0 || frame == 40 ? minusInfinity : -20.0 + frame * 0.1 - bin * 0.01;
    });
    spectrogram.widget.plot(levels);

    QCPColorMapData* grid = spectrogram.map()->data();
    QCOMPARE(grid->cell(0, 10), minusInfinity);
    QCOMPARE(grid->cell(40, 1023), minusInfinity);
    QCOMPARE(grid->cell(41, 0), -20.0 + 4.1);
    const QCPRange fitted(-20.0 + 0.1 - 10.23, -20.0 + 9.8);
    QVERIFY(spectrogram.map()->dataRange() != first);
    QCOMPARE(spectrogram.map()->dataRange().lower, fitted.lower);
    QCOMPARE(spectrogram.map()->dataRange().upper, fitted.upper);
    QCOMPARE(spectrogram.scale()->dataRange(), spectrogram.map()->dataRange());

    // Drawing the silent cells is sound.
    const QImage image = spectrogram.plot()->toPixmap(500, 300).toImage();
    QVERIFY(!image.isNull());

    spectrogram.widget.reinit();
    QCOMPARE(spectrogram.map()->dataRange().lower, fitted.lower);
    QCOMPARE(spectrogram.scale()->dataRange(), spectrogram.map()->dataRange());
}

void TestSpectrogramWidget::resultWithoutFiniteLevelKeepsRange()
{
    SizedSpectrogram spectrogram;
    spectrogram.widget.plot(result(100, rampLevel));
    const QCPRange fitted = spectrogram.map()->dataRange();

    spectrogram.widget.plot(result(100, [](int, int) { return minusInfinity; }));
    QCOMPARE(spectrogram.map()->data()->cell(7, 7), minusInfinity);
    QCOMPARE(spectrogram.map()->dataRange(), fitted);
    QCOMPARE(spectrogram.scale()->dataRange(), fitted);

    // No bounds known from this fill: a reset leaves the range as it is.
    spectrogram.widget.changeColorRange(true);
    const QCPRange stepped = spectrogram.map()->dataRange();
    QVERIFY(stepped != fitted);
    spectrogram.widget.reinit();
    QCOMPARE(spectrogram.map()->dataRange(), stepped);
    QCOMPARE(spectrogram.scale()->dataRange(), stepped);
}

void TestSpectrogramWidget::reinitRestoresFittedRange()
{
    SizedSpectrogram spectrogram;
    spectrogram.widget.plot(result(100, rampLevel));
    const QCPRange fitted = spectrogram.map()->dataRange();

    QSignalSpy replots(spectrogram.plot(), &QCustomPlot::afterReplot);
    spectrogram.widget.reinit();
    QCOMPARE(spectrogram.map()->dataRange(), fitted);
    QCOMPARE(replots.count(), 1);

    spectrogram.widget.changeColorRange(false);
    spectrogram.widget.changeColorRange(false);
    QVERIFY(spectrogram.map()->dataRange() != fitted);
    spectrogram.widget.reinit();
    QCOMPARE(spectrogram.map()->dataRange(), fitted);
    QCOMPARE(spectrogram.scale()->dataRange(), fitted);
}

void TestSpectrogramWidget::changeColorRangeSteps_data()
{
    QTest::addColumn<bool>("value");
    QTest::addColumn<double>("upper");
    QTest::newRow("plus") << true << 587.24;
    QTest::newRow("moins") << false << 190.40;
}

void TestSpectrogramWidget::changeColorRangeSteps()
{
    QFETCH(bool, value);
    QFETCH(double, upper);

    SizedSpectrogram spectrogram; // frequency axis 0 … 22050
    QCOMPARE(spectrogram.plot()->yAxis->range(), QCPRange(0, 22050));
    QCOMPARE(spectrogram.scale()->dataRange(), QCPRange(0, 350));

    QSignalSpy replots(spectrogram.plot(), &QCustomPlot::afterReplot);
    spectrogram.widget.changeColorRange(value);
    QCOMPARE(replots.count(), 1);
    const QCPRange range = spectrogram.scale()->dataRange();
    QCOMPARE(range.lower, 0.0);
    QVERIFY2(qAbs(range.upper - upper) < 0.01, qPrintable(QString::number(range.upper)));
    QCOMPARE(spectrogram.map()->dataRange(), range);
}

void TestSpectrogramWidget::negativeBoundKeepsItsSign()
{
    SizedSpectrogram spectrogram; // frequency axis 0 … 22050, centre 11025
    // Quiet bins give negative levels, as every real recording has.
    spectrogram.widget.plot(result(100, [](int frame, int bin) { return frame - bin * 0.2; }));
    const QCPRange fitted = spectrogram.map()->dataRange();
    QVERIFY(fitted.lower < 0);

    spectrogram.widget.changeColorRange(true);
    const double centre = 11025;
    const QCPRange stepped(-std::pow(-fitted.lower / centre, 0.85) * centre,
                           std::pow(fitted.upper / centre, 0.85) * centre);
    QCOMPARE(spectrogram.map()->dataRange().lower, stepped.lower);
    QCOMPARE(spectrogram.map()->dataRange().upper, stepped.upper);
    QCOMPARE(spectrogram.scale()->dataRange(), spectrogram.map()->dataRange());
    QVERIFY(spectrogram.map()->dataRange().lower < fitted.lower);
}

void TestSpectrogramWidget::invalidColorRangeStepChangesNothing()
{
    SizedSpectrogram spectrogram;
    // A frequency axis centred at 0 or below gives no number.
    spectrogram.widget.plot(result(100, [](int frame, int bin) { return 10 + frame + bin; }));
    const QCPRange positive = spectrogram.map()->dataRange();
    spectrogram.plot()->yAxis->setRange(-100, 100);
    spectrogram.widget.changeColorRange(false);
    QCOMPARE(spectrogram.map()->dataRange(), positive);
    QCOMPARE(spectrogram.scale()->dataRange(), positive);
    spectrogram.plot()->yAxis->setRange(0, 0.0);
    spectrogram.widget.changeColorRange(true);
    QCOMPARE(spectrogram.map()->dataRange(), positive);
}

void TestSpectrogramWidget::changeColorSelectsPresetAndCursor_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("name"); // the menu's entry at that index; none for an unknown one
    QTest::addColumn<QCPColorGradient::GradientPreset>("preset");
    QTest::addColumn<QColor>("cursor");

    const QColor black(Qt::black);
    QTest::newRow("0 Niveaux de gris") << 0 << QStringLiteral("Niveaux de gris") << QCPColorGradient::gpGrayscale
                                       << black;
    QTest::newRow("1 Chaud") << 1 << QStringLiteral("Chaud") << QCPColorGradient::gpHot << black;
    QTest::newRow("2 Froid") << 2 << QStringLiteral("Froid") << QCPColorGradient::gpCold << black;
    QTest::newRow("3 Nuit") << 3 << QStringLiteral("Nuit") << QCPColorGradient::gpNight << black;
    QTest::newRow("4 Bonbon") << 4 << QStringLiteral("Bonbon") << QCPColorGradient::gpCandy << black;
    QTest::newRow("5 Géographie") << 5 << QStringLiteral("Géographie") << QCPColorGradient::gpGeography << black;
    QTest::newRow("6 Ion") << 6 << QStringLiteral("Ion") << QCPColorGradient::gpIon << black;
    QTest::newRow("7 Thermique") << 7 << QStringLiteral("Thermique") << QCPColorGradient::gpThermal << black;
    QTest::newRow("8 Polaire") << 8 << QStringLiteral("Polaire") << QCPColorGradient::gpPolar << QColor(Qt::white);
    QTest::newRow("9 Spectre") << 9 << QStringLiteral("Spectre") << QCPColorGradient::gpSpectrum << black;
    QTest::newRow("10 Jet") << 10 << QStringLiteral("Jet") << QCPColorGradient::gpJet << black;
    QTest::newRow("11 Teintes") << 11 << QStringLiteral("Teintes") << QCPColorGradient::gpHues << black;
    // An unknown index shows Polar, and the cursor that goes with it.
    QTest::newRow("12 none") << 12 << QString() << QCPColorGradient::gpPolar << QColor(Qt::white);
    QTest::newRow("-1 none") << -1 << QString() << QCPColorGradient::gpPolar << QColor(Qt::white);
}

void TestSpectrogramWidget::changeColorSelectsPresetAndCursor()
{
    QFETCH(int, color);
    QFETCH(QString, name);
    QFETCH(QCPColorGradient::GradientPreset, preset);
    QFETCH(QColor, cursor);

    SpectrogramWidget widget;
    QCOMPARE(widget.gradientNames().size(), 12);
    QCOMPARE(widget.gradientNames().value(color), name);
    QCOMPARE(widget.startGradient(), 8);
    QCustomPlot* plot = plotOf(&widget);
    widget.changeColor(cursor == Qt::white ? 3 : 8); // start from the other cursor colour
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    widget.changeColor(color);
    QCOMPARE(replots.count(), 1);
    QCOMPARE(scaleOf(plot)->gradient(), QCPColorGradient(preset));
    QCOMPARE(mapOf(plot)->gradient(), QCPColorGradient(preset));
    QCOMPARE(cursorOf(plot)->pen(), QPen(cursor, 1));
}

void TestSpectrogramWidget::reverseColorInvertsAndIsUndone()
{
    SpectrogramWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    widget.changeColor(1);
    const QCPColorGradient hot(QCPColorGradient::gpHot);

    widget.reverseColor();
    QCOMPARE(scaleOf(plot)->gradient(), hot.inverted());
    QVERIFY(scaleOf(plot)->gradient() != hot);
    QCOMPARE(mapOf(plot)->gradient(), scaleOf(plot)->gradient());
    QCPColorGradient reversed = scaleOf(plot)->gradient();
    QCPColorGradient plain = hot;
    QCOMPARE(reversed.color(0.0, QCPRange(0, 1)), plain.color(1.0, QCPRange(0, 1)));
    QVERIFY(!sameColours(reversed, hot));
    QCOMPARE(cursorOf(plot)->pen(), QPen(Qt::black, 1));

    // Twice inverted, the stops may differ from the preset's in the last bit
    // of their positions; the colours are those of before.
    widget.reverseColor();
    QVERIFY(sameColours(scaleOf(plot)->gradient(), hot));
    QCOMPARE(mapOf(plot)->gradient(), scaleOf(plot)->gradient());

    widget.reverseColor();
    widget.changeColor(1);
    QCOMPARE(scaleOf(plot)->gradient(), hot);
    QCOMPARE(mapOf(plot)->gradient(), hot);
}

void TestSpectrogramWidget::cursorMoveMatchesWholeReplot()
{
    SizedSpectrogram spectrogram(22050, 22050 * 3);
    plotfixture::showForPictures(&spectrogram.widget);
    spectrogram.widget.plot(
        result(300, [](int frame, int bin) { return 100 + 80 * std::sin(frame * 0.05) * std::cos(bin * 0.01); }));
    plotfixture::checkCursorMoveMatchesWholeReplot(&spectrogram.widget, 0.4, 2.1);
    if (QTest::currentTestFailed())
        return;
    spectrogram.widget.changeColor(3);
    plotfixture::checkCursorMoveMatchesWholeReplot(&spectrogram.widget, 2.1, 1.0);
}

void TestSpectrogramWidget::readoutTellsTheCellUnderThePointer_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("bin");
    QTest::addColumn<QString>("text");

    // Level 2 x frame + 0.1 x bin + 3. The time is where the frame's step
    // begins and the frequency the bin's own, bin x rate / 2048.
    QTest::newRow("first cell") << 44100 << 0 << 0 << "Temps 0:00.000\nFréquence 0.0 Hz\nNiveau 3.0";
    QTest::newRow("inside") << 44100 << 10 << 20 << "Temps 0:00.100\nFréquence 430.7 Hz\nNiveau 25.0";
    QTest::newRow("last cell") << 44100 << 98 << 1023 << "Temps 0:00.980\nFréquence 22028.5 Hz\nNiveau 301.3";
    // 220 samples a step: frame 50 begins at 11 000 / 22 050 s, not at 0.5 s.
    QTest::newRow("22050 Hz") << 22050 << 50 << 100 << "Temps 0:00.499\nFréquence 1076.7 Hz\nNiveau 113.0";
    QTest::newRow("after the last frame") << 44100 << 100 << 20 << "";
    // Past 24 kHz the band is read in kHz.
    QTest::newRow("96 kHz") << 96000 << 10 << 640 << "Temps 0:00.100\nFréquence 30.00 kHz\nNiveau 87.0";
    QTest::newRow("384 kHz, top") << 384000 << 98 << 1023 << "Temps 0:00.980\nFréquence 191.81 kHz\nNiveau 301.3";
    QTest::newRow("48 kHz stays in Hz") << 48000 << 10 << 640 << "Temps 0:00.100\nFréquence 15000.0 Hz\nNiveau 87.0";
}

void TestSpectrogramWidget::readoutTellsTheCellUnderThePointer()
{
    QFETCH(int, sampleRate);
    QFETCH(int, frame);
    QFETCH(int, bin);
    QFETCH(QString, text);

    SizedSpectrogram spectrogram(sampleRate, sampleRate);
    plotfixture::showForPictures(&spectrogram.widget);
    spectrogram.widget.plot(result(100, [](int frame, int bin) { return 2 * frame + 0.1 * bin + 3; }));
    QCustomPlot* plot = spectrogram.plot();
    // The map spreads the cell centres evenly over its ranges; narrow ranges
    // around the cell make a pixel a small part of it.
    const QCPColorMapData* grid = spectrogram.map()->data();
    const double time = frame * grid->keyRange().size() / (grid->keySize() - 1);
    const double frequency = bin * grid->valueRange().size() / (grid->valueSize() - 1);
    // Around the last cell the range reaches past the map's end, as the
    // waveform's range it follows may.
    spectrogram.widget.moveAxis(QCPRange(time - 0.02, time + 0.02));
    plot->yAxis->setRange(frequency - 40, frequency + 40);
    plot->replot();

    QCOMPARE(plotfixture::readoutAt(plot, time, frequency), text);
}

void TestSpectrogramWidget::logFrequencyAxisSpansTheBinsAndGivesBackTheLinearRange_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<double>("secondBin");
    QTest::addColumn<double>("top");

    QTest::newRow("44100 Hz") << 44100 << 44100 / 2048.0 << 22050.0;
    QTest::newRow("22050 Hz") << 22050 << 22050 / 2048.0 << 11025.0;
    QTest::newRow("8000 Hz") << 8000 << 8000 / 2048.0 << 4000.0;
}

void TestSpectrogramWidget::logFrequencyAxisSpansTheBinsAndGivesBackTheLinearRange()
{
    QFETCH(int, sampleRate);
    QFETCH(double, secondBin);
    QFETCH(double, top);

    SizedSpectrogram spectrogram(sampleRate, sampleRate);
    QCustomPlot* plot = spectrogram.plot();
    const QSharedPointer<QCPAxisTicker> linearTicker = plot->yAxis->ticker();
    // A vertical zoom step first: that is the range unticking gives back.
    spectrogram.widget.zoom(true, true);
    spectrogram.widget.zoomSpectro(true);
    const QCPRange time = plot->xAxis->range();
    const QCPRange zoomed = plot->yAxis->range();
    QVERIFY(zoomed != QCPRange(0, top));

    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    spectrogram.widget.setLogFrequency(true);
    QCOMPARE(replots.count(), 1);
    QCOMPARE(plot->yAxis->scaleType(), QCPAxis::stLogarithmic);
    QVERIFY(plot->yAxis->ticker().dynamicCast<QCPAxisTickerLog>());
    QCOMPARE(plot->yAxis->range(), QCPRange(secondBin, top));
    // The time axis and the cells are not touched.
    QCOMPARE(plot->xAxis->range(), time);
    QCOMPARE(spectrogram.map()->data()->valueRange(), QCPRange(0, top));

    spectrogram.widget.setLogFrequency(false);
    QCOMPARE(plot->yAxis->scaleType(), QCPAxis::stLinear);
    QCOMPARE(plot->yAxis->ticker(), linearTicker);
    QCOMPARE(plot->yAxis->range(), zoomed);

    // A new track while logarithmic: its own rows, and on unticking the
    // linear range that track has.
    spectrogram.widget.setLogFrequency(true);
    loadTrack(11025, QVector<qint16>(11025));
    spectrogram.widget.setAxis();
    QCOMPARE(plot->yAxis->range(), QCPRange(11025 / 2048.0, 5512));
    spectrogram.widget.setLogFrequency(false);
    QCOMPARE(plot->yAxis->range(), QCPRange(0, 5512));
}

void TestSpectrogramWidget::frequencyUnitFollowsTheBand_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<bool>("logarithmic");
    QTest::addColumn<QString>("label");
    // A tick that the axis shows, at that many Hz, and its label.
    QTest::addColumn<double>("tick");
    QTest::addColumn<QString>("tickLabel");

    QTest::newRow("44.1 kHz") << 44100 << false << "Fréquence (Hz)" << 10000.0 << "10000";
    QTest::newRow("48 kHz") << 48000 << false << "Fréquence (Hz)" << 10000.0 << "10000";
    QTest::newRow("96 kHz") << 96000 << false << "Fréquence (kHz)" << 40000.0 << "40";
    QTest::newRow("384 kHz") << 384000 << false << "Fréquence (kHz)" << 150000.0 << "150";
    QTest::newRow("44.1 kHz, logarithmic") << 44100 << true << "Fréquence (Hz)" << 1000.0 << "1000";
    QTest::newRow("192 kHz, logarithmic") << 192000 << true << "Fréquence (kHz)" << 10000.0 << "10";
}

void TestSpectrogramWidget::frequencyUnitFollowsTheBand()
{
    QFETCH(int, sampleRate);
    QFETCH(bool, logarithmic);
    QFETCH(QString, label);
    QFETCH(double, tick);
    QFETCH(QString, tickLabel);

    // From a recording in the other unit, so that the unit has to change.
    SizedSpectrogram spectrogram(sampleRate > 48000 ? 44100 : 384000, 44100);
    QCustomPlot* plot = spectrogram.plot();
    spectrogram.widget.setLogFrequency(logarithmic);
    loadTrack(sampleRate, QVector<qint16>(sampleRate));
    spectrogram.widget.setAxis();

    QCOMPARE(plot->yAxis->label(), label);
    const QVector<double> ticks = plot->yAxis->tickVector();
    const QVector<QString> labels = plot->yAxis->tickVectorLabels();
    const int index = ticks.indexOf(tick);
    QVERIFY2(index >= 0, qPrintable(QString("no tick at %1 Hz").arg(tick)));
    QCOMPARE(labels.at(index), tickLabel);
}

void TestSpectrogramWidget::tonesLandAtTheirLogarithmicRows()
{
    LogSpectrogram spectrogram;
    const QRect area = spectrogram.plot()->axisRect(0)->rect();
    const double low = 44100 / 2048.0;
    const QVector<int> rows = spectrogram.whiteRows();
    QVERIFY2(!rows.isEmpty(), "no tone drawn");

    // Two runs of white rows: 10 kHz above, 100 Hz below.
    QVector<QVector<int>> runs;
    for (int row : rows) {
        if (runs.isEmpty() || row != runs.last().last() + 1)
            runs.append(QVector<int>());
        runs.last().append(row);
    }
    QCOMPARE(runs.size(), 2);

    // 10 kHz (bin 464, 9991 Hz, a band far narrower than a row) in the row a
    // logarithmic axis puts it.
    const double height10k = logHeight(area, low, 22050, 9991.4);
    QVERIFY2(runs[0].size() <= 2 && qAbs(runs[0].first() + 0.5 - height10k) <= 1.5,
             qPrintable(QString("10 kHz drawn at rows %1 to %2, expected near %3")
                            .arg(runs[0].first())
                            .arg(runs[0].last())
                            .arg(height10k)));
    // 100 Hz: bin 5's whole band, 96.9 to 118.4 Hz, spread over several rows
    // around where 100 Hz lies.
    const double bandTop = logHeight(area, low, 22050, 5.5 * low);
    const double bandBottom = logHeight(area, low, 22050, 4.5 * low);
    const double at100 = logHeight(area, low, 22050, 100);
    QVERIFY(runs[1].size() >= 5);
    QVERIFY2(qAbs(runs[1].first() - bandTop) <= 1.0 && qAbs(runs[1].last() + 1 - bandBottom) <= 1.0,
             qPrintable(QString("100 Hz drawn at rows %1 to %2, expected %3 to %4")
                            .arg(runs[1].first())
                            .arg(runs[1].last())
                            .arg(bandTop)
                            .arg(bandBottom)));
    QVERIFY(at100 > runs[1].first() && at100 < runs[1].last() + 1);

    // On the linear axis, where a row holds four bins and blends them, the
    // same tones show faintly elsewhere: 100 Hz in the bottom rows.
    spectrogram.widget.setLogFrequency(false);
    const QVector<int> linearRows = spectrogram.whiteRows(20);
    QVERIFY(!linearRows.isEmpty());
    QVERIFY(linearRows.last() >= area.bottom() - 3);
    for (const QVector<int>& run : runs)
        for (int row : run)
            QVERIFY(!linearRows.contains(row));
}

void TestSpectrogramWidget::logRowsKeepTheMapColours()
{
    // A level of its own in every bin, the same in every frame; Polar.
    LogSpectrogram spectrogram([](int, int bin) { return bin * 0.25; });
    spectrogram.widget.changeColor(8);
    const QRect area = spectrogram.plot()->axisRect(0)->rect();
    const QImage shown = plotfixture::picture(spectrogram.plot());
    QCPColorGradient gradient(QCPColorGradient::gpPolar);
    const QCPRange range = spectrogram.scale()->dataRange();
    QCOMPARE(range, QCPRange(0, 1023 * 0.25));
    const double low = 44100 / 2048.0;
    for (int bin : {1, 2, 5, 10, 20}) {
        // Inside the bin's band on the logarithmic rows (bin 1's lower half
        // is below the axis).
        const int row = int(logHeight(area, low, 22050, (bin == 1 ? 1.2 : 1.0) * bin * low));
        const QColor expected = QColor::fromRgba(gradient.color(bin * 0.25, range));
        const QColor drawn = shown.pixelColor(area.center().x(), row);
        QVERIFY2(qAbs(drawn.red() - expected.red()) <= 1 && qAbs(drawn.green() - expected.green()) <= 1
                     && qAbs(drawn.blue() - expected.blue()) <= 1,
                 qPrintable(QString("bin %1: %2 drawn, %3 expected").arg(bin).arg(drawn.name(), expected.name())));
    }
    // A cursor move still shows what a whole replot shows.
    plotfixture::checkCursorMoveMatchesWholeReplot(&spectrogram.widget, 0.2, 0.7);
}

void TestSpectrogramWidget::logRowsFollowZoomAndDrag()
{
    LogSpectrogram spectrogram;
    QCustomPlot* plot = spectrogram.plot();
    QCPAxis* axis = plot->yAxis;
    const auto rowOf = [axis](double frequency) { return int(std::floor(axis->coordToPixel(frequency))); };

    // A vertical zoom step scales the logarithmic range about its centre.
    spectrogram.widget.zoom(true, true);
    const QCPRange before = axis->range();
    spectrogram.widget.zoomSpectro(true);
    const QCPRange zoomed = axis->range();
    QVERIFY(qAbs(std::log(zoomed.upper / zoomed.lower) - 0.85 * std::log(before.upper / before.lower)) < 1e-9);
    QVERIFY(spectrogram.whiteRows().contains(rowOf(9991.4)));

    // A drag upwards by 20 pixels brings lower frequencies into view.
    const QRect area = plot->axisRect(0)->rect();
    const QPoint from(area.center().x(), area.center().y());
    const QPoint to = from + QPoint(0, -20);
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, to);
    QCoreApplication::processEvents();
    const QCPRange dragged = axis->range();
    QVERIFY(dragged.lower < zoomed.lower);
    QVERIFY(qAbs(std::log(dragged.upper / dragged.lower) - std::log(zoomed.upper / zoomed.lower)) < 1e-9);
    const QVector<int> rows = spectrogram.whiteRows();
    QVERIFY(rows.contains(rowOf(9991.4)));
    QVERIFY(rows.contains(rowOf(100)));
}

void TestSpectrogramWidget::readoutOnLogarithmicRows_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<QString>("text");

    // Frame 30 begins at 0.3 s. Bin 5's band spans several rows; near 10 kHz a
    // row holds some ten bins and shows the loudest, the tone's.
    QTest::newRow("100 Hz") << 100.0 << "Temps 0:00.300\nFréquence 107.7 Hz\nNiveau 300.0";
    QTest::newRow("below 100 Hz, still bin 5") << 98.0 << "Temps 0:00.300\nFréquence 107.7 Hz\nNiveau 300.0";
    QTest::newRow("bin 4") << 4 * 44100 / 2048.0 << "Temps 0:00.300\nFréquence 86.1 Hz\nNiveau 0.0";
    QTest::newRow("10 kHz") << 9991.4 << "Temps 0:00.300\nFréquence 9991.4 Hz\nNiveau 300.0";
    QTest::newRow("second bin") << 44100 / 2048.0 * 1.05 << "Temps 0:00.300\nFréquence 21.5 Hz\nNiveau 0.0";
}

void TestSpectrogramWidget::readoutOnLogarithmicRows()
{
    QFETCH(double, frequency);
    QFETCH(QString, text);

    LogSpectrogram spectrogram;
    const double time = 30 * 0.99 / 98;
    QCOMPARE(plotfixture::readoutAt(spectrogram.plot(), time, frequency), text);
}

// A choice of analysis is passed on once; the levels shown and the name of
// the colour scale change only when levels of that analysis come, and levels
// of an analysis since replaced are dropped on their way.
void TestSpectrogramWidget::analysisChoiceNamesTheLevelsThatCome()
{
    SizedSpectrogram spectrogram;
    QCPColorMapData* grid = spectrogram.map()->data();
    QCPColorScale* scale = spectrogram.scale();
    QCOMPARE(scale->label(), QString("Niveau"));
    QCOMPARE(spectrogram.widget.analysisNames(), QStringList({"Standard", "Fine"}));
    const quint64 generation = Track::instance()->generation();
    spectrogram.widget.plot(result(100, [](int, int) { return 250.0; }));

    QSignalSpy choices(&spectrogram.widget, &SpectrogramWidget::newAnalysis);
    spectrogram.widget.setAnalysis(1);
    spectrogram.widget.setAnalysis(1);
    QCOMPARE(choices.count(), 1);
    QCOMPARE(choices.at(0).at(0).toInt(), 1);
    // Still the standard levels until Fine's arrive.
    QCOMPARE(scale->label(), QString("Niveau"));

    // Standard levels computed before the choice, still on their way: dropped.
    spectrogram.widget.expectResult(generation, 0);
    spectrogram.widget.plot(result(100, [](int, int) { return 300.0; }));
    QCOMPARE(grid->cell(50, 50), 250.0);
    QCOMPARE(scale->label(), QString("Niveau"));

    spectrogram.widget.expectResult(generation, 1);
    spectrogram.widget.plot(result(100, [](int frame, int bin) { return -10.0 - 0.1 * bin - frame; }));
    QCOMPARE(grid->cell(50, 50), -65.0);
    QCOMPARE(scale->label(), QString("Niveau (dB FS)"));
    // Fitted to the 120 dB below the loudest level.
    QCOMPARE(spectrogram.scale()->dataRange(), QCPRange(-130.0, -10.0));

    // Any other index is the standard analysis.
    spectrogram.widget.setAnalysis(7);
    QCOMPARE(choices.count(), 2);
    QCOMPARE(choices.at(1).at(0).toInt(), 0);
    spectrogram.widget.expectResult(generation, 0);
    spectrogram.widget.plot(result(100, rampLevel));
    QCOMPARE(scale->label(), QString("Niveau"));
    // The standard range reaches down to the quietest level, as always.
    QCOMPARE(spectrogram.scale()->dataRange(), QCPRange(rampLevel(0, 0), rampLevel(98, 1023)));
}

// In dB FS the colour range steps and its reset work as in the standard levels.
void TestSpectrogramWidget::colourRangeStepsWorkOnFineLevels()
{
    SizedSpectrogram spectrogram;
    spectrogram.widget.setAnalysis(1);
    spectrogram.widget.plot(result(100, [](int frame, int bin) { return -6.0 - 0.2 * bin - frame; }));
    QCPColorScale* scale = spectrogram.scale();
    const QCPRange fitted = scale->dataRange();
    QCOMPARE(fitted, QCPRange(-126.0, -6.0));

    // Centre 11 025 Hz of the frequency axis; each bound keeps its sign.
    const double centre = 11025;
    const auto step = [centre](double bound, double factor) { return -std::pow(-bound / centre, factor) * centre; };
    spectrogram.widget.changeColorRange(false);
    const QCPRange narrowed = scale->dataRange();
    QVERIFY(qAbs(narrowed.lower - step(fitted.lower, 1.17647)) < 1e-9);
    QVERIFY(qAbs(narrowed.upper - step(fitted.upper, 1.17647)) < 1e-9);
    QVERIFY(narrowed.size() < fitted.size());
    QCOMPARE(spectrogram.map()->dataRange(), narrowed);
    spectrogram.widget.changeColorRange(true);
    spectrogram.widget.changeColorRange(true);
    QVERIFY(scale->dataRange().size() > fitted.size());
    spectrogram.widget.reinit();
    QCOMPARE(scale->dataRange(), fitted);
    QCOMPARE(spectrogram.map()->dataRange(), fitted);
}

// The readout gives the unit of the levels shown.
void TestSpectrogramWidget::readoutNamesFineLevels()
{
    SizedSpectrogram spectrogram;
    plotfixture::showForPictures(&spectrogram.widget);
    spectrogram.widget.setAnalysis(1);
    spectrogram.widget.plot(result(100, [](int, int bin) { return -20.0 - 0.5 * bin; }));
    QCustomPlot* plot = spectrogram.plot();
    const QCPColorMapData* grid = spectrogram.map()->data();
    const double time = 10 * grid->keyRange().size() / (grid->keySize() - 1);
    const double frequency = 20 * grid->valueRange().size() / (grid->valueSize() - 1);
    plot->xAxis->setRange(time - 0.02, time + 0.02);
    plot->yAxis->setRange(frequency - 40, frequency + 40);
    plot->replot();
    QCOMPARE(plotfixture::readoutAt(plot, time, frequency),
             QString("Temps 0:00.100\nFréquence 430.7 Hz\nNiveau -30.0 dB FS"));
}

// The configuration panel calls changeColorRange, changeColor, reverseColor and
// reinit by name on the context property `spectrogram`, with the argument
// values shown here: a rename would surface only as a QML error at a click.
void TestSpectrogramWidget::metaObjectOrderAndNames()
{
    const QStringList expected = {
        "newAnalysis(int) analysis",    "plot(QVector<qreal>) data", "setAxis() ",      "reinit() ",
        "changeColorRange(bool) value", "changeColor(int) color",    "reverseColor() ", "setLogFrequency(bool) value",
        "setAnalysis(int) analysis"};
    QCOMPARE(plotfixture::ownMethods(SpectrogramWidget::staticMetaObject), expected);
}

QTEST_MAIN(TestSpectrogramWidget)
#include "tst_spectrogramwidget.moc"
