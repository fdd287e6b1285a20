/*
 * Sits as an event filter on both plots and turns mouse input into seeks, selection changes and
 * zooms, and turns reported playback positions into page turns. A left press is first offered to
 * startSelectionDrag, whose drag then takes the moves and the release until it ends; a press it
 * refuses goes on to the plot and may still become a click that seeks. selectionDrag and
 * pressedPlot carry that choice from the press to the release. Methods that change the view set
 * the axis ranges first and replot last.
 */
#include "app/plotnavigator.h"

#include "plots/audiowidget.h"
#include "playback/playercontrols.h"
#include "plots/plotselection.h"
#include "plots/spectrogramwidget.h"

#include <QMouseEvent>

#include <cmath>
#include <utility>

namespace {

bool contains(const QCPRange& outer, const QCPRange& inner)
{
    return outer.lower <= inner.lower && outer.upper >= inner.upper;
}

} // namespace

PlotNavigator::PlotNavigator(PlayerControls* controls, AudioWidget* waveform, SpectrogramWidget* spectrogram,
                             PlotSelection* selection, LeaderQuery spectrogramLeads, QObject* parent)
    : QObject(parent)
    , controls(controls)
    , waveform(waveform)
    , spectrogram(spectrogram)
    , plotSelection(selection)
    , spectrogramLeads(std::move(spectrogramLeads))
{
    for (AbstractPlot* plot : {static_cast<AbstractPlot*>(waveform), static_cast<AbstractPlot*>(spectrogram)}) {
        plot->plot()->installEventFilter(this);
        plot->showSelection(selection);
    }
    // The menu's play button goes by the same report.
    connect(controls, &PlayerControls::newState, this, [this](bool stoppedOrPaused) { playing = !stoppedOrPaused; });
    connect(controls, &PlayerControls::newPosition, this, &PlotNavigator::followPosition);
}

PlotNavigator::~PlotNavigator() = default;

bool PlotNavigator::followPlayback() const
{
    return follow;
}

void PlotNavigator::setFollowPlayback(bool follow)
{
    if (follow == this->follow)
        return;
    this->follow = follow;
    emit followPlaybackChanged(follow);
}

// The query runs at each call, so a swap of the plots counts from the next call on; nothing here
// caches which one leads.
AbstractPlot* PlotNavigator::leader() const
{
    return spectrogramLeads() ? static_cast<AbstractPlot*>(spectrogram) : waveform;
}

AbstractPlot* PlotNavigator::follower() const
{
    return spectrogramLeads() ? static_cast<AbstractPlot*>(waveform) : spectrogram;
}

QCPRange PlotNavigator::timeSpan(QCustomPlot* plot)
{
    const QCPRange span = dataSpan(plot, Qt::Horizontal);
    // An empty or single-instant span becomes 0 to 0, so callers need only test size() > 0.
    return span.size() > 0 ? span : QCPRange(0, 0);
}

QCPRange PlotNavigator::dataSpan(QCustomPlot* plot, Qt::Orientation orientation)
{
    QCPRange span(0, 0);
    // Tells a real range from the 0 to 0 placeholder: merging into the placeholder would stretch
    // data at 100 to 200 down to 0. Ranges of 0 to 5 and 2 to 9 merge into 0 to 9.
    bool any = false;
    for (int i = 0; i < plot->plottableCount(); ++i) {
        bool found = false;
        const QCPAbstractPlottable* plottable = plot->plottable(i);
        const QCPRange range = orientation == Qt::Horizontal ? plottable->getKeyRange(found)
                                                             : plottable->getValueRange(found);
        if (!found)
            continue;
        span = any ? QCPRange(qMin(span.lower, range.lower), qMax(span.upper, range.upper)) : range;
        any = true;
    }
    return span;
}

QCPRange PlotNavigator::valueSpan(const AbstractPlot* plot) const
{
    // Sample values lie in [-1, 1).
    if (plot == waveform)
        return QCPRange(-1, 1);
    return dataSpan(plot->plot(), Qt::Vertical);
}

void PlotNavigator::fitToRecording()
{
    AbstractPlot* lead = leader();
    AbstractPlot* other = follower();
    const QCPRange span = timeSpan(lead->plot());
    // The other plot takes the leader's new range through the following
    // connection; it is set here too, in case it was zoomed on its own.
    if (span.size() > 0)
        lead->plot()->xAxis->setRange(span);
    other->plot()->xAxis->setRange(lead->plot()->xAxis->range());
    for (AbstractPlot* plot : {lead, other}) {
        const QCPRange values = valueSpan(plot);
        if (values.size() > 0)
            plot->plot()->yAxis->setRange(values);
        plot->plot()->replot();
    }
}

PlotSelection* PlotNavigator::selection() const
{
    return plotSelection;
}

void PlotNavigator::clearSelection()
{
    plotSelection->clear();
}

void PlotNavigator::zoomToSelection()
{
    if (!plotSelection->active())
        return;
    const QCPRange times(plotSelection->start(), plotSelection->end());
    AbstractPlot* lead = leader();
    AbstractPlot* other = follower();
    lead->plot()->xAxis->setRange(times);
    other->plot()->xAxis->setRange(times);
    if (plotSelection->hasBand())
        static_cast<AbstractPlot*>(spectrogram)
            ->plot()
            ->yAxis->setRange(plotSelection->lowHz(), plotSelection->highHz());
    for (AbstractPlot* plot : {lead, other})
        plot->plot()->replot();
}

bool PlotNavigator::showsBand(QCustomPlot* plot) const
{
    return plot == static_cast<AbstractPlot*>(spectrogram)->plot();
}

// Fills drag before testing for an edge, so its contents count only when this returns true. Edges
// are compared in pixels under the current axis ranges, which keeps the reach the same at any
// zoom.
bool PlotNavigator::edgeDragAt(QCustomPlot* plot, QPoint point, SelectionDrag& drag) const
{
    if (!plotSelection->active())
        return false;
    drag.plot = plot;
    drag.box = plotSelection->hasBand();
    drag.start = plotSelection->start();
    drag.end = plotSelection->end();
    drag.low = plotSelection->lowHz();
    drag.high = plotSelection->highHz();
    // On the waveform a box is grabbed like a plain time range, while drag.box stays true so that
    // moving an edge there keeps the band.
    const bool boxShown = drag.box && showsBand(plot);
    const double startX = plot->xAxis->coordToPixel(drag.start);
    const double endX = plot->xAxis->coordToPixel(drag.end);
    // Pixel rows grow downwards, so the high edge has the smaller y: with highY 100 and lowY 200,
    // a pointer at y 96 to 204 can take a time edge.
    const double lowY = boxShown ? plot->yAxis->coordToPixel(drag.low) : 0;
    const double highY = boxShown ? plot->yAxis->coordToPixel(drag.high) : 0;
    // Within the box's height (or anywhere on a band across the plot) for
    // the time edges, within its width for the frequency edges.
    const bool acrossTime = !boxShown || (point.y() >= highY - edgeReach && point.y() <= lowY + edgeReach);
    const bool acrossBand = boxShown && point.x() >= startX - edgeReach && point.x() <= endX + edgeReach;
    const auto near = [](double edge, int at) { return qAbs(edge - at) <= edgeReach; };
    // The nearer time edge wins when a narrow selection puts both in reach.
    if (acrossTime && (near(startX, point.x()) || near(endX, point.x()))) {
        drag.movesTime = true;
        drag.movesBand = false;
        // The far edge becomes the anchor. With the start at x 100, the end at 106 and the pointer
        // at 102, the distances are 2 and 4, so the start moves and the end stays; a tie moves the
        // start.
        drag.anchorTime = qAbs(startX - point.x()) <= qAbs(endX - point.x()) ? drag.end : drag.start;
        return true;
    }
    // Reached only when no time edge could be taken, so a corner of the box moves its time edge.
    if (acrossBand && (near(lowY, point.y()) || near(highY, point.y()))) {
        drag.movesTime = false;
        drag.movesBand = true;
        drag.anchorHz = qAbs(lowY - point.y()) <= qAbs(highY - point.y()) ? drag.high : drag.low;
        return true;
    }
    return false;
}

bool PlotNavigator::startSelectionDrag(QCustomPlot* plot, QPoint point, Qt::KeyboardModifiers modifiers)
{
    // The spectrogram's empty map still spans some time: the waveform tells
    // whether a recording is shown.
    if (!plot->axisRect()->rect().contains(point) || timeSpan(waveform->plot()).size() <= 0)
        return false;
    // By default both time and band follow the pointer, which is what a new selection needs;
    // edgeDragAt narrows it to one. The member is replaced only on success, and the selection
    // itself changes at the first move or release.
    SelectionDrag drag;
    if (modifiers & Qt::ShiftModifier) {
        drag.plot = plot;
        drag.box = (modifiers & Qt::ControlModifier) && showsBand(plot);
        drag.anchorTime = plot->xAxis->pixelToCoord(point.x());
        drag.anchorHz = plot->yAxis->pixelToCoord(point.y());
    } else if (!edgeDragAt(plot, point, drag)) {
        return false;
    }
    selectionDrag = drag;
    return true;
}

void PlotNavigator::moveSelectionDrag(QPoint point)
{
    SelectionDrag& drag = selectionDrag;
    const QCPRange span = timeSpan(waveform->plot());
    // The pointer can leave the plot while the button is held, so its time is held to the
    // recording: over 0 to 10 s, a pointer at 12.3 gives 10.
    const double seconds = qBound(span.lower, drag.plot->xAxis->pixelToCoord(point.x()), span.upper);
    // The pointer may cross the anchor, so start can exceed end in the calls below.
    const double start = drag.movesTime ? drag.anchorTime : drag.start;
    const double end = drag.movesTime ? seconds : drag.end;
    if (!drag.box) {
        plotSelection->setRange(start, end);
        return;
    }
    const QCPRange band = dataSpan(drag.plot, Qt::Vertical);
    // On the waveform this value means nothing in hertz, but there movesBand is false for a box
    // and the stored band goes through unchanged.
    const double hertz = qBound(band.lower, drag.plot->yAxis->pixelToCoord(point.y()), band.upper);
    const double low = drag.movesBand ? drag.anchorHz : drag.low;
    const double high = drag.movesBand ? hertz : drag.high;
    plotSelection->setBox(start, end, low, high);
}

void PlotNavigator::seekTo(QCustomPlot* plot, QPoint point)
{
    if (!plot->axisRect()->rect().contains(point))
        return;
    double seconds = plot->xAxis->pixelToCoord(point.x());
    const QCPRange span = timeSpan(plot);
    if (span.size() > 0)
        seconds = qMin(seconds, span.upper);
    // llround has no defined result for a NaN or an infinity, so such a time is dropped first.
    if (!std::isfinite(seconds))
        return;
    // Times left of zero seek to the start; 12.3456 s becomes 12346 ms.
    controls->seekMilliseconds(std::llround(qMax(0.0, seconds) * 1000.0));
}

bool PlotNavigator::eventFilter(QObject* watched, QEvent* event)
{
    auto* plot = qobject_cast<QCustomPlot*>(watched);
    if (!plot)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // The plot never sees a selection drag, which would pan it.
        if (startSelectionDrag(plot, mouse->pos(), mouse->modifiers())) {
            pressedPlot = nullptr;
            return true;
        }
        pressedPlot = plot;
        pressPoint = mouse->pos();
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (selectionDrag.plot == plot) {
            moveSelectionDrag(mouse->pos());
            return true;
        }
        if (mouse->buttons() == Qt::NoButton) {
            SelectionDrag edge;
            // An edge can lie in reach but outside the axis rectangle, where a press would not
            // start a drag, so the cursor does not promise one.
            if (edgeDragAt(plot, mouse->pos(), edge) && plot->axisRect()->rect().contains(mouse->pos()))
                plot->setCursor(edge.movesTime ? Qt::SizeHorCursor : Qt::SizeVerCursor);
            else
                plot->unsetCursor();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && selectionDrag.plot == plot) {
            // Takes the release point before the reset, since moveSelectionDrag works on
            // selectionDrag.plot.
            moveSelectionDrag(mouse->pos());
            selectionDrag = SelectionDrag();
            return true;
        }
        if (mouse->button() != Qt::LeftButton || pressedPlot != plot)
            break;
        pressedPlot = nullptr;
        const QPoint moved = mouse->pos() - pressPoint;
        // A drag keeps the time under the pointer where it is, so the release
        // point names the same time as the press.
        if (qAbs(moved.x()) <= clickSlop && qAbs(moved.y()) <= clickSlop)
            seekTo(plot, mouse->pos());
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The release that ends a double-click is no click of its own.
            pressedPlot = nullptr;
            // Qt sends press, release, double-click, release, so the first release may already
            // have sought to the time under the pointer before the view is fitted.
            fitToRecording();
        }
        break;
    default:
        break;
    }
    return false;
}

void PlotNavigator::followPosition(double seconds)
{
    if (!follow || !playing)
        return;
    AbstractPlot* lead = leader();
    QCPAxis* axis = lead->plot()->xAxis;
    const QCPRange range = axis->range();
    const QCPRange span = timeSpan(lead->plot());
    const double width = range.size();
    if (span.size() <= 0 || width <= 0 || contains(range, span))
        return;
    if (seconds >= range.lower && seconds <= range.upper)
        return;
    // Whole pages, so that a seek far ahead or back lands on the page that
    // holds the cursor, and ordinary playback turns one page at a time.
    const double pages = std::floor((seconds - range.lower) / width);
    // The width is kept. From 10 to 20 s, a cursor at 34 gives floor(2.4) = 2 pages and the view
    // 30 to 40; a cursor at 7 gives floor(-0.3) = -1 and the view 0 to 10.
    axis->setRange(range.lower + pages * width, range.upper + pages * width);
    lead->plot()->replot(QCustomPlot::rpQueuedReplot);
}
