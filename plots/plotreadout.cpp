#include "plots/plotreadout.h"

#include "plots/layerrepaint.h"
#include "plots/plotstyle.h"

#include <QFontMetrics>
#include <QMouseEvent>

#include <cmath>

namespace {
// From the axis rectangle's edges to the label, and from the label's edge to its text.
constexpr int margin = 6;
constexpr int paddingX = 6;
constexpr int paddingY = 3;
} // namespace

PlotReadout::PlotReadout(QCustomPlot* plot, QCPLayer* layer)
    : QCPLayerable(plot, layer->name())
{
    // Moves without a button pressed reach the plot only with tracking on.
    plot->setMouseTracking(true);
    plot->installEventFilter(this);
    // A replot (a zoom, a drag, new data) may put something else under a
    // still pointer, and may move the axis rectangle: read it again once the
    // layout is settled, right before the layers are drawn.
    connect(plot, &QCustomPlot::afterLayout, this, [this] {
        if (!pointerOver)
            return;
        QString text;
        QRect box;
        place(pointer, &text, &box);
        shown = text;
        shownBox = box;
    });
}

void PlotReadout::setTextSource(TextSource textSource)
{
    source = std::move(textSource);
}

QString PlotReadout::text() const
{
    return shown;
}

QRect PlotReadout::box() const
{
    return shownBox;
}

QString PlotReadout::timeText(double seconds)
{
    const qint64 milliseconds = std::llround(seconds * 1000.0);
    const QChar zero('0');
    return QString("%1:%2.%3")
        .arg(milliseconds / 60000)
        .arg(milliseconds / 1000 % 60, 2, 10, zero)
        .arg(milliseconds % 1000, 3, 10, zero);
}

bool PlotReadout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mParentPlot) {
        if (event->type() == QEvent::MouseMove)
            follow(static_cast<QMouseEvent*>(event)->pos());
        else if (event->type() == QEvent::Leave)
            leave();
    }
    return false;
}

void PlotReadout::follow(const QPoint& position)
{
    pointer = position;
    pointerOver = true;
    QString text;
    QRect box;
    place(position, &text, &box);
    show(text, box);
}

void PlotReadout::leave()
{
    pointerOver = false;
    show(QString(), QRect());
}

bool PlotReadout::place(const QPoint& position, QString* text, QRect* box) const
{
    *text = QString();
    *box = QRect();
    QCPAxisRect* axisRect = mParentPlot->axisRect(0);
    const QRect area = axisRect->rect();
    if (!source || !area.contains(position))
        return false;
    // The pointer stands on a pixel: read at its centre.
    const double key = axisRect->axis(QCPAxis::atBottom)->pixelToCoord(position.x() + 0.5);
    const double value = axisRect->axis(QCPAxis::atLeft)->pixelToCoord(position.y() + 0.5);
    const QString found = source(key, value);
    if (found.isEmpty())
        return false;

    const QFontMetrics metrics(mParentPlot->font());
    const QSize size = metrics.size(0, found) + QSize(2 * paddingX, 2 * paddingY);
    const QPoint centre = area.center();
    const int x = position.x() < centre.x() ? area.right() - margin - size.width() + 1 : area.left() + margin;
    const int y = position.y() < centre.y() ? area.bottom() - margin - size.height() + 1 : area.top() + margin;
    *text = found;
    *box = QRect(QPoint(x, y), size);
    return true;
}

void PlotReadout::show(const QString& text, const QRect& box)
{
    if (text == shown && box == shownBox)
        return;
    const QRect changed = shownBox | box;
    shown = text;
    shownBox = box;
    layerrepaint::redraw(mParentPlot, layer(), changed);
}

void PlotReadout::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    painter->setAntialiasing(false);
}

void PlotReadout::draw(QCPPainter* painter)
{
    if (shown.isEmpty())
        return;
    painter->setFont(mParentPlot->font());
    painter->setPen(QPen(plotstyle::axisInk, 1));
    painter->setBrush(plotstyle::readoutBackground);
    painter->drawRect(shownBox.adjusted(0, 0, -1, -1));
    painter->setPen(plotstyle::readoutText);
    painter->drawText(shownBox.adjusted(paddingX, paddingY, -paddingX, -paddingY), Qt::AlignLeft | Qt::AlignVCenter,
                      shown);
}
