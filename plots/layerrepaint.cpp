#include "plots/layerrepaint.h"

namespace {

// QCustomPlot redraws a buffered layer by itself but then repaints the whole
// widget. These reach the two protected steps it takes.
struct LayerAccess : QCPLayer
{
    static void redraw(QCPLayer* layer) { (layer->*(&LayerAccess::drawToPaintBuffer))(); }
    static QSharedPointer<QCPAbstractPaintBuffer> buffer(QCPLayer* layer)
    {
        return (layer->*(&LayerAccess::mPaintBuffer)).toStrongRef();
    }
};

struct PlotAccess : QCustomPlot
{
    static bool buffersInvalidated(QCustomPlot* plot) { return (plot->*(&PlotAccess::hasInvalidatedPaintBuffers))(); }
};

} // namespace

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
