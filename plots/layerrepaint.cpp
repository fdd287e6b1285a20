#include "plots/layerrepaint.h"

#include "plots/libraryinternals.h"

using libraryinternals::LayerAccess;
using libraryinternals::PlotAccess;

void layerrepaint::redraw(QCustomPlot* plot, QCPLayer* layer, const QRect& changed)
{
    const QSharedPointer<QCPAbstractPaintBuffer> buffer = LayerAccess::buffer(layer);
    if (!buffer || PlotAccess::buffersInvalidated(plot)) {
        layer->replot();
        return;
    }
    // What QCPLayer::replot does, but without joining every buffer over the
    // whole widget.
    buffer->clear(Qt::transparent);
    LayerAccess::redraw(layer);
    buffer->setInvalidated(false);
    plot->update(changed);
}
