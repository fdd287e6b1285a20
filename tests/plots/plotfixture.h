#ifndef KORIMO_TESTS_PLOTFIXTURE_H
#define KORIMO_TESTS_PLOTFIXTURE_H

// Helpers shared by the plot tests: loading a recording into the Track record,
// finding the plotting objects inside a plot widget, and comparing what a
// cursor move shows with what a whole replot shows.

#include "plots/abstractplot.h"
#include "tests/support/audioformats.h"
#include "plots/plotreadout.h"
#include "recording/track.h"

#include <QLabel>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <QWindow>
#include <QtTest>

namespace plotfixture {

// Stores a mono recording; the Track prepends one 0.0, so it then holds
// samples.size() + 1 values.
inline void loadTrack(int sampleRate, const QVector<qint16>& samples)
{
    QByteArray bytes;
    bytes.reserve(samples.size() * 2);
    for (qint16 sample : samples) {
        const quint16 raw = static_cast<quint16>(sample);
        bytes.append(static_cast<char>(raw & 0xff));
        bytes.append(static_cast<char>(raw >> 8));
    }
    Track::instance()->setFormat(monoFormat(sampleRate));
    Track::instance()->setData(bytes);
}

// A sine of the given frequency at about half scale.
inline QVector<qint16> sine(int sampleRate, int count, double frequency)
{
    QVector<qint16> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = static_cast<qint16>(16000 * std::sin(2 * M_PI * frequency * i / sampleRate));
    return samples;
}

inline QCustomPlot* plotOf(const QWidget* widget)
{
    return widget->findChild<QCustomPlot*>();
}

// What a plot shows: whether its axes, grids and cursors are drawn, and the
// line shown in their place (empty when none is).
struct Shown
{
    bool axes = false;
    bool cursor = false;
    QString line;
};

inline Shown shownBy(const QCustomPlot* plot)
{
    Shown shown;
    shown.axes = plot->xAxis->visible() && plot->yAxis->visible() && plot->xAxis->grid()->visible()
                 && plot->yAxis->grid()->visible();
    for (int i = 0; i < plot->itemCount(); ++i)
        shown.cursor = shown.cursor || (qobject_cast<QCPItemLine*>(plot->item(i)) && plot->item(i)->visible());
    const auto* line = plot->findChild<QLabel*>(QStringLiteral("blankLine"));
    if (line && !line->isHidden())
        shown.line = line->text();
    return shown;
}

// Every item on the cursor layer.
inline QList<QCPItemLine*> cursorsOf(const QCustomPlot* plot)
{
    QList<QCPItemLine*> lines;
    if (QCPLayer* layer = plot->layer("cursor"))
        for (QCPLayerable* layerable : layer->children())
            if (auto* line = qobject_cast<QCPItemLine*>(layerable))
                lines.append(line);
    return lines;
}

// What the window shows of the plot: the backing store as the last repaints left
// it, not a fresh rendering, so a repaint that missed some pixels shows up.
inline QImage picture(QCustomPlot* plot)
{
    QCoreApplication::processEvents();
    QWidget* window = plot->window();
    const QPoint origin = plot->mapTo(window, QPoint(0, 0));
    return window->windowHandle()
        ->screen()
        ->grabWindow(window->winId(), origin.x(), origin.y(), plot->width(), plot->height())
        .toImage();
}

// Shows the widget at a fixed size on the offscreen screen, with its paint
// buffers set up by a first whole replot.
inline void showForPictures(QWidget* widget)
{
    widget->resize(700, 320);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    QCoreApplication::processEvents();
    plotOf(widget)->replot();
}

// Moves the cursor from one position to another through updateCursor and
// checks that this redraws no more than the cursor layer and shows exactly
// what a whole replot shows, the cursor drawn and the old one gone.
inline void checkCursorMoveMatchesWholeReplot(AbstractPlot* widget, double from, double to)
{
    QCustomPlot* plot = plotOf(widget);
    widget->updateCursor(from);
    plot->replot();
    const QImage before = picture(plot);

    QSignalSpy wholeReplots(plot, &QCustomPlot::afterReplot);
    widget->updateCursor(to);
    QCoreApplication::processEvents();
    QCOMPARE(wholeReplots.count(), 0);
    const QImage afterLayerReplot = picture(plot);

    plot->replot();
    const QImage afterWholeReplot = picture(plot);

    QVERIFY(afterLayerReplot != before);
    QCOMPARE(afterLayerReplot.size(), afterWholeReplot.size());
    QVERIFY2(afterLayerReplot == afterWholeReplot, "a cursor move redrawn on its layer differs from a whole replot");
}

// The readout of values under the pointer, on its own layer.
inline PlotReadout* readoutOf(const QCustomPlot* plot)
{
    if (QCPLayer* layer = plot->layer("readout"))
        for (QCPLayerable* layerable : layer->children())
            if (auto* readout = qobject_cast<PlotReadout*>(layerable))
                return readout;
    return nullptr;
}

// A pointer move, without a button, to the widget pixel that holds the given axis coordinates.
inline void movePointerTo(QCustomPlot* plot, double key, double value)
{
    const QPoint pixel(int(std::floor(plot->xAxis->coordToPixel(key))),
                       int(std::floor(plot->yAxis->coordToPixel(value))));
    QMouseEvent move(QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
}

// What the readout says with the pointer at the given axis coordinates.
inline QString readoutAt(QCustomPlot* plot, double key, double value)
{
    movePointerTo(plot, key, value);
    PlotReadout* readout = readoutOf(plot);
    return readout ? readout->text() : QStringLiteral("(no readout)");
}

// Signatures and argument names of the class's own meta-object methods, as the
// menu document and the signature-string connections see them.
inline QStringList ownMethods(const QMetaObject& meta)
{
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QStringList names;
        for (const QByteArray& name : method.parameterNames())
            names.append(QString::fromLatin1(name));
        methods.append(QString::fromLatin1(method.methodSignature()) + " " + names.join(','));
    }
    return methods;
}

// How two drawings differ: the largest difference of any channel of any
// pixel and where it is (-1 for drawings of different sizes), and how many
// pixels differ at all and by more than one level.
struct Difference
{
    int largest = 0;
    QPoint where;
    int pixels = 0;
    int beyondOne = 0;
};

inline Difference differenceOf(const QImage& firstDrawing, const QImage& secondDrawing)
{
    Difference difference;
    if (firstDrawing.size() != secondDrawing.size()) {
        difference.largest = -1;
        return difference;
    }
    const QImage first = firstDrawing.convertToFormat(QImage::Format_ARGB32);
    const QImage second = secondDrawing.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < first.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            const int channel = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                          std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            if (channel > 0)
                ++difference.pixels;
            if (channel > 1)
                ++difference.beyondOne;
            if (channel > difference.largest) {
                difference.largest = channel;
                difference.where = QPoint(x, y);
            }
        }
    }
    return difference;
}

// A large colour map drawn from a picture of the size it is shown, against
// the library's drawing of its picture of a pixel per cell. The weights
// between neighbouring cells are 8-bit fractions of a source position worked
// out in floating point: where that position falls within rounding of a 1/256
// step, a weight may be one step off, which moves a channel by at most one
// level. A corner of the map's rectangle, partly covered across and down, is
// blended by the library once for each of its two edges and by the picture
// once by their joint coverage, each blend rounding on its own: the four
// corner pixels may differ by two.
inline void checkDrawnAsTheLibraryDraws(const QImage& expected, const QImage& drawn)
{
    const Difference difference = differenceOf(expected, drawn);
    QVERIFY2(difference.largest >= 0 && difference.largest <= 2 && difference.beyondOne <= 4,
             qPrintable(QStringLiteral("%1 pixels differ, %2 by more than one level, by up to %3 at (%4, %5): %6 "
                                       "drawn, %7 expected")
                            .arg(difference.pixels)
                            .arg(difference.beyondOne)
                            .arg(difference.largest)
                            .arg(difference.where.x())
                            .arg(difference.where.y())
                            .arg(QColor(drawn.pixel(difference.where)).name(),
                                 QColor(expected.pixel(difference.where)).name())));
}

} // namespace plotfixture

#endif
