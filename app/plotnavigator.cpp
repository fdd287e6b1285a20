#include "app/plotnavigator.h"

#include "plots/audiowidget.h"
#include "playback/playercontrols.h"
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
                             LeaderQuery spectrogramLeads, QObject* parent)
    : QObject(parent)
    , controls(controls)
    , waveform(waveform)
    , spectrogram(spectrogram)
    , spectrogramLeads(std::move(spectrogramLeads))
{
    for (AbstractPlot* plot : {static_cast<AbstractPlot*>(waveform), static_cast<AbstractPlot*>(spectrogram)})
        plot->plot()->installEventFilter(this);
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
    return span.size() > 0 ? span : QCPRange(0, 0);
}

QCPRange PlotNavigator::dataSpan(QCustomPlot* plot, Qt::Orientation orientation)
{
    QCPRange span(0, 0);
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

void PlotNavigator::seekTo(QCustomPlot* plot, QPoint point)
{
    if (!plot->axisRect()->rect().contains(point))
        return;
    double seconds = plot->xAxis->pixelToCoord(point.x());
    const QCPRange span = timeSpan(plot);
    if (span.size() > 0)
        seconds = qMin(seconds, span.upper);
    if (!std::isfinite(seconds))
        return;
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
        if (mouse->button() == Qt::LeftButton) {
            pressedPlot = plot;
            pressPoint = mouse->pos();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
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
    axis->setRange(range.lower + pages * width, range.upper + pages * width);
    lead->plot()->replot(QCustomPlot::rpQueuedReplot);
}
