#ifndef KORIMO_PLOTREADOUT_H
#define KORIMO_PLOTREADOUT_H

// The values under the pointer: a small label inside a plot's axis rectangle,
// in the corner away from the pointer, gone when the pointer leaves. It sits
// on a buffered layer of its own, so a pointer move redraws that layer and
// repaints the label's old and new places only. A layerable of the plot that
// it reads the pointer of, owned by that plot; GUI thread only.

#include <qcustomplot.h>

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class PlotReadout : public QCPLayerable
{
    Q_OBJECT

public:
    // The text for the axis coordinates under the pointer; an empty text means
    // there is nothing there to read, and hides the readout.
    using TextSource = std::function<QString(double key, double value)>;

    explicit PlotReadout(QCustomPlot* plot, QCPLayer* layer);

    void setTextSource(TextSource source);
    // What the readout shows, empty while it is hidden.
    QString text() const;
    // The widget pixels the label covers, empty while it is hidden.
    QRect box() const;

    // Minutes, seconds and milliseconds, m:ss.mmm, of a time of zero or more.
    static QString timeText(double seconds);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    void follow(const QPoint& position);
    void leave();
    // Text and place for the pointer's position; false when nothing is shown.
    bool place(const QPoint& position, QString* text, QRect* place) const;
    void show(const QString& text, const QRect& place);

    TextSource source;
    QString shown;
    QRect shownBox;
    // The pointer's last position while it is over the plot, so that a replot
    // (a zoom, new data) shows what is under it then.
    QPoint pointer;
    bool pointerOver = false;
};

#endif
