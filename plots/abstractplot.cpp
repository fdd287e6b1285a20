#include "plots/abstractplot.h"

#include "plots/layerrepaint.h"
#include "plots/plotstyle.h"
#include "plots/plotreadout.h"
#include "plots/plotselection.h"
#include "plots/waveformgraph.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace {
const char* const cursorLayerName = "cursor";
const char* const readoutLayerName = "readout";
// Minutes, seconds and milliseconds ("02:11.000"); hours in front for what
// lasts an hour or more.
const QString minutesFormat = QStringLiteral("%m:%s.%z");
const QString hoursFormat = QStringLiteral("%h:%m:%s.%z");
constexpr double secondsPerHour = 3600;
constexpr double cursorReach = 1e250;
} // namespace

AbstractPlot::AbstractPlot()
    : QWidget(nullptr)
{
    customPlot = new QCustomPlot(nullptr);

    // Zoom mode (false, false) to begin with; the time axis set-up below turns
    // horizontal dragging back on.
    zoomX = false;
    zoomY = false;
    customPlot->setInteractions(QCP::iRangeZoom);
    customPlot->setInteraction(QCP::iRangeDrag, false);

    customPlot->setBackground(QBrush(plotstyle::background));
    customPlot->axisRect(0)->setBackground(QBrush(plotstyle::plotArea));
    QSharedPointer<QCPAxisTickerTime> timeTicker(new QCPAxisTickerTime);
    timeTicker->setTimeFormat(minutesFormat);
    timeTicker->setTickCount(5);
    customPlot->xAxis->setTicker(timeTicker);
    connect(customPlot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this, timeTicker](const QCPRange& range) { showHoursWhenLong(*timeTicker, range); });
    // Five time labels need some 400 pixels; a narrow plot (the waveform beside
    // the open configuration panel on a small screen) asks for fewer ticks, so
    // its labels never run into each other.
    connect(customPlot, &QCustomPlot::afterLayout, this, [this, timeTicker] {
        const int fitting = fittingTickCount(*timeTicker);
        if (timeTicker->tickCount() != fitting) {
            timeTicker->setTickCount(fitting);
            customPlot->replot(QCustomPlot::rpQueuedReplot);
        }
    });
    customPlot->setInteraction(QCP::iRangeDrag, true);
    customPlot->axisRect(0)->setRangeDrag(Qt::Horizontal);
    customPlot->xAxis->setLabel(QStringLiteral("Temps"));

    // As addGraph() makes it, but sampled on several threads when long.
    auto* graph = new WaveformGraph(customPlot->xAxis, customPlot->yAxis);
    graph->setName(QStringLiteral("Graph %1").arg(customPlot->graphCount()));

    // Right above "main", which holds the graph and the colour map, so the
    // cursor is drawn where it would be drawn as the last item of that layer.
    customPlot->addLayer(cursorLayerName, customPlot->layer("main"), QCustomPlot::limAbove);
    cursorLayer = customPlot->layer(cursorLayerName);
    cursorLayer->setMode(QCPLayer::lmBuffered);
    // Every buffered layer adds a whole-widget buffer to join on each paint.
    // The overlay, buffered by default for a selection rectangle, never holds
    // one here.
    customPlot->layer("overlay")->setMode(QCPLayer::lmLogical);

    makeCursor(QPen(plotstyle::cursorOnLight, 1));

    // The values under the pointer change at every pointer move: above the
    // cursor, on a buffered layer of their own too.
    customPlot->addLayer(readoutLayerName, cursorLayer, QCustomPlot::limAbove);
    readout = new PlotReadout(customPlot, customPlot->layer(readoutLayerName));
    customPlot->layer(readoutLayerName)->setMode(QCPLayer::lmBuffered);

    // A widget over the plot rather than an item in it, so that the plot's
    // own items stay the cursor and what the views add.
    blankLine = new QLabel(QStringLiteral("Choisissez une espèce"), customPlot);
    blankLine->setObjectName(QStringLiteral("blankLine"));
    blankLine->setFont(plotstyle::titleFont());
    QPalette palette = blankLine->palette();
    palette.setColor(QPalette::WindowText, plotstyle::blankText);
    blankLine->setPalette(palette);
    blankLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    blankLine->hide();
    auto* centring = new QVBoxLayout(customPlot);
    centring->addWidget(blankLine, 0, Qt::AlignCenter);

    connect(customPlot->xAxis, SIGNAL(rangeChanged(QCPRange)), this, SIGNAL(axisChange(QCPRange)));
    // A range past the recording is moved back at once; the axis announces its
    // range by reference, so the other plot is handed the one kept.
    connect(customPlot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            &AbstractPlot::keepWithinTimeSpan);
    // A replot draws the cursor layer anew (and follows a resize); a range
    // change moves the cursor's column under the same position.
    const auto forgetDrawnColumn = [this] { drawnColumnKnown = false; };
    connect(customPlot, &QCustomPlot::afterReplot, this, forgetDrawnColumn);
    connect(customPlot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, forgetDrawnColumn);

    cursorRedraw.setSingleShot(true);
    cursorRedraw.setTimerType(Qt::PreciseTimer);
    connect(&cursorRedraw, &QTimer::timeout, this, &AbstractPlot::drawCursor);

    auto* layout = new QVBoxLayout;
    layout->addWidget(customPlot);
    setLayout(layout);
}

AbstractPlot::~AbstractPlot() = default;

void AbstractPlot::showSelection(const PlotSelection* selection)
{
    if (this->selection)
        disconnect(this->selection, nullptr, this, nullptr);
    this->selection = selection;
    if (selection)
        connect(selection, &PlotSelection::changed, this, &AbstractPlot::drawSelection);
    if (!selectionBand) {
        // Made after the graph and the map, on their layer, so drawn over
        // them and under the cursor; it changes only with the selection.
        selectionBand = new QCPItemRect(customPlot);
        selectionBand->setLayer(customPlot->layer("main"));
        selectionBand->setClipToAxisRect(true);
        selectionBand->setSelectable(false);
        const bool map = showsFrequencies();
        selectionBand->setPen(QPen(map ? plotstyle::selectionEdgeOnMap : plotstyle::selectionEdge, 1));
        selectionBand->setBrush(QBrush(map ? plotstyle::selectionFillOnMap : plotstyle::selectionFill));
        selectionBand->setVisible(false);
    }
    drawSelection();
}

bool AbstractPlot::showsFrequencies() const
{
    return false;
}

void AbstractPlot::drawSelection()
{
    const bool shown = selection && selection->active();
    if (!shown && !selectionBand->visible())
        return;
    selectionBand->setVisible(shown);
    if (shown) {
        const bool box = selection->hasBand() && showsFrequencies();
        for (QCPItemPosition* corner : {selectionBand->topLeft, selectionBand->bottomRight}) {
            corner->setTypeX(QCPItemPosition::ptPlotCoords);
            corner->setTypeY(box ? QCPItemPosition::ptPlotCoords : QCPItemPosition::ptAxisRectRatio);
        }
        // Beyond the axis rectangle's top and bottom by a pixel or so, so that
        // a band across the height shows no edge there.
        selectionBand->topLeft->setCoords(selection->start(), box ? selection->highHz() : -0.01);
        selectionBand->bottomRight->setCoords(selection->end(), box ? selection->lowHz() : 1.01);
    }
    replotShown();
}

QCustomPlot* AbstractPlot::plot() const
{
    return customPlot;
}

int AbstractPlot::fittingTickCount(QCPAxisTicker& ticker) const
{
    QCPAxis* axis = customPlot->xAxis;
    const QFontMetrics metrics(axis->tickLabelFont());
    const int available = customPlot->axisRect(0)->width();
    const int requested = ticker.tickCount();
    int count = 5;
    for (; count > 1; --count) {
        ticker.setTickCount(count);
        QVector<double> ticks;
        QVector<QString> labels;
        ticker.generate(axis->range(), customPlot->locale(), 'g', 6, ticks, nullptr, &labels);
        int needed = 0;
        for (const QString& label : labels)
            needed += metrics.horizontalAdvance(label) + axis->tickLabelPadding() * 4;
        if (needed <= available)
            break;
    }
    ticker.setTickCount(requested);
    return count;
}

void AbstractPlot::showHoursWhenLong(QCPAxisTickerTime& ticker, const QCPRange& range) const
{
    // The whole recording decides, so that zoomed in on its start a long one
    // keeps the hours its end needs.
    double end = range.upper;
    for (int i = 0; i < customPlot->plottableCount(); ++i) {
        bool found = false;
        const QCPRange keys = customPlot->plottable(i)->getKeyRange(found);
        if (found)
            end = qMax(end, keys.upper);
    }
    const QString& format = end >= secondsPerHour ? hoursFormat : minutesFormat;
    if (ticker.timeFormat() != format)
        ticker.setTimeFormat(format);
}

double AbstractPlot::zoomFactor(bool in) const
{
    return in ? 0.85 : 1.17647;
}

void AbstractPlot::placeCursor(double position)
{
    cursorLine->start->setCoords(position, -cursorReach);
    cursorLine->end->setCoords(position, cursorReach);
}

void AbstractPlot::makeCursor(const QPen& pen)
{
    if (cursorLine)
        customPlot->removeItem(cursorLine);
    cursorLine = new QCPItemLine(customPlot);
    cursorLine->setLayer(cursorLayer);
    cursorLine->setPen(pen);
    cursorLine->setAntialiased(false);
    cursorLine->setVisible(!blank);
    placeCursor(0);
    drawnColumnKnown = false;
}

void AbstractPlot::setBlank(bool blank)
{
    for (QCPAxis* axis : {customPlot->xAxis, customPlot->yAxis}) {
        axis->setVisible(!blank);
        axis->grid()->setVisible(!blank);
    }
    cursorLine->setVisible(!blank);
    blankLine->setVisible(blank);
    this->blank = blank;
}

bool AbstractPlot::isBlank() const
{
    return blank;
}

void AbstractPlot::updateCursor(double position)
{
    // Where the cursor is drawn now: a position put off since is not.
    if (!cursorRedrawPending)
        leftStrip = cursorStrip();
    placeCursor(position);
    // The position itself is always kept exact; only the picture, which is the
    // same anywhere in one pixel column, is left as it is.
    const int column = cursorColumn();
    if (drawnColumnKnown && column == drawnColumn) {
        cursorRedrawPending = false;
        cursorRedraw.stop();
        return;
    }
    if (cursorRedrawInterval > 0) {
        cursorRedrawPending = true;
        if (!cursorRedraw.isActive())
            cursorRedraw.start(untilNextCursorPicture());
        return;
    }
    drawCursor();
}

int AbstractPlot::untilNextCursorPicture() const
{
    // On one clock for every plot, so that both plots' cursors are drawn in
    // the same turn of the event loop and the window is composed once for them.
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    return int(cursorRedrawInterval - now % cursorRedrawInterval);
}

void AbstractPlot::setCursorRedrawInterval(int milliseconds)
{
    cursorRedrawInterval = qMax(0, milliseconds);
    if (!cursorRedrawPending)
        return;
    if (cursorRedrawInterval > 0)
        cursorRedraw.start(untilNextCursorPicture());
    else
        drawCursor();
}

void AbstractPlot::drawCursor()
{
    cursorRedraw.stop();
    cursorRedrawPending = false;
    layerrepaint::redraw(customPlot, cursorLayer, leftStrip | cursorStrip());
    // A redraw that fell back to a whole replot has just forgotten it.
    drawnColumn = cursorColumn();
    drawnColumnKnown = true;
}

int AbstractPlot::cursorColumn() const
{
    const QRect area = customPlot->axisRect(0)->rect();
    const double x = customPlot->xAxis->coordToPixel(cursorLine->start->coords().x());
    if (!std::isfinite(x) || x < area.left() - 2 || x > area.right() + 2)
        return hiddenColumn;
    // The aliased line is drawn at the rounded pixel coordinate.
    return qRound(x);
}

QRect AbstractPlot::cursorStrip() const
{
    const int column = cursorColumn();
    if (column == hiddenColumn)
        return QRect();
    const QRect area = customPlot->axisRect(0)->rect();
    // A pixel to spare on each side of the one column the line fills.
    return QRect(column - 2, area.top() - 1, 5, area.height() + 2);
}

void AbstractPlot::zoom(bool X, bool Y)
{
    customPlot->setInteractions(QCP::iRangeZoom);
    zoomX = X;
    zoomY = Y;
    if (!X && !Y)
        return;

    Qt::Orientations orientations;
    if (X)
        orientations |= Qt::Horizontal;
    if (Y)
        orientations |= Qt::Vertical;
    customPlot->setInteraction(QCP::iRangeDrag, true);
    customPlot->axisRect(0)->setRangeDrag(orientations);
    customPlot->axisRect(0)->setRangeZoom(orientations);
}

void AbstractPlot::zoomActivation()
{
    customPlot->xAxis->scaleRange(0.85, customPlot->xAxis->range().center());
    customPlot->replot();
    zoom(zoomX, zoomY);
}

void AbstractPlot::zoomSpectro(bool value)
{
    const double factor = zoomFactor(value);
    if (zoomX)
        customPlot->xAxis->scaleRange(factor, customPlot->xAxis->range().center());
    if (zoomY)
        customPlot->yAxis->scaleRange(factor, customPlot->yAxis->range().center());
    customPlot->replot();
}

void AbstractPlot::moveAxis(QCPRange range)
{
    following = true;
    customPlot->xAxis->setRange(range);
    following = false;
    replotShown();
}

void AbstractPlot::setTimeSpan(const QCPRange& span)
{
    timeSpan = span;
    timeSpanKnown = span.size() > 0;
}

void AbstractPlot::keepWithinTimeSpan(const QCPRange& range)
{
    if (!timeSpanKnown || following)
        return;
    QCPRange kept;
    if (range.size() >= timeSpan.size())
        kept = timeSpan;
    else if (range.lower < timeSpan.lower)
        kept = QCPRange(timeSpan.lower, timeSpan.lower + range.size());
    else if (range.upper > timeSpan.upper)
        kept = QCPRange(timeSpan.upper - range.size(), timeSpan.upper);
    else
        return;
    // Setting it announces it again, and it is then within the span.
    customPlot->xAxis->setRange(kept);
}

void AbstractPlot::setReplotsMerged(bool merged)
{
    replotsMerged = merged;
    if (!merged && replotPending) {
        replotPending = false;
        customPlot->replot(QCustomPlot::rpRefreshHint);
    }
}

void AbstractPlot::replotShown()
{
    if (replotsMerged) {
        replotPending = true;
        return;
    }
    customPlot->replot(QCustomPlot::rpRefreshHint);
}
