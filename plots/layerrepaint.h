#ifndef KORIMO_LAYERREPAINT_H
#define KORIMO_LAYERREPAINT_H

// Redraws one buffered layer of a plot and repaints only the widget pixels that
// changed on it, for the things that move often over a still picture (the
// playback cursor, the readout under the pointer). GUI thread only.

#include <qcustomplot.h>

#include <QRect>

namespace layerrepaint {

// Draws the layer into its own buffer and asks the widget to repaint
// `changed` only: the other buffers are unchanged, so the picture is the same
// as after a whole replot. While the plot's buffers are stale (before the
// first replot, after a resize) it falls back to a whole replot.
void redraw(QCustomPlot* plot, QCPLayer* layer, const QRect& changed);

} // namespace layerrepaint

#endif
