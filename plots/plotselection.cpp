/*
 * Holds a time range and an optional frequency band; setRange, setBox and clear all go through
 * set, which orders and checks the ends, stores them and emits changed only if a value differs.
 */
#include "plots/plotselection.h"

#include <cmath>
#include <utility>

PlotSelection::PlotSelection(QObject* parent)
    : QObject(parent)
{
}

bool PlotSelection::active() const
{
    return to > from;
}

double PlotSelection::start() const
{
    return from;
}

double PlotSelection::end() const
{
    return to;
}

double PlotSelection::duration() const
{
    return to - from;
}

bool PlotSelection::hasBand() const
{
    return band;
}

double PlotSelection::lowHz() const
{
    return low;
}

double PlotSelection::highHz() const
{
    return high;
}

void PlotSelection::setRange(double startSeconds, double endSeconds)
{
    set(startSeconds, endSeconds, false, 0, 0);
}

void PlotSelection::setBox(double startSeconds, double endSeconds, double lowHz, double highHz)
{
    // Equal or non-finite frequencies drop only the band; the time range is still set.
    if (lowHz > highHz)
        std::swap(lowHz, highHz);
    set(startSeconds, endSeconds, highHz > lowHz && std::isfinite(lowHz) && std::isfinite(highHz), qMax(0.0, lowHz),
        highHz);
}

void PlotSelection::clear()
{
    set(0, 0, false, 0, 0);
}

void PlotSelection::set(double startSeconds, double endSeconds, bool withBand, double lowHz, double highHz)
{
    if (startSeconds > endSeconds)
        std::swap(startSeconds, endSeconds);
    // Tested before the clamp, since qMax(0.0, NaN) gives 0 and would hide a NaN start.
    const bool finite = std::isfinite(startSeconds) && std::isfinite(endSeconds);
    startSeconds = qMax(0.0, startSeconds);
    // -3 to 2 has become 0 to 2 here, while -3 to -1 has no length left and clears.
    if (!finite || endSeconds <= startSeconds) {
        startSeconds = endSeconds = 0;
        withBand = false;
    }
    if (!withBand)
        lowHz = highHz = 0;
    if (startSeconds == from && endSeconds == to && withBand == band && lowHz == low && highHz == high)
        return;
    from = startSeconds;
    to = endSeconds;
    band = withBand;
    low = lowHz;
    high = highHz;
    // Emitted after all five fields are stored, so directly connected slots read the new values.
    emit changed();
}
