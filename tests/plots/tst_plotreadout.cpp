/*
 * Checks the label that tells the time and value under the mouse pointer on an AbstractPlot.
 * ReadPlot builds a shown plot with known axes and a simple text source; the tests then send
 * pointer and leave events and look at the readout's text, its box and pictures of the plot.
 * Comparing pictures shows whether a label drawn on its own layer looks the same as after a whole
 * replot and leaves nothing behind. Pixel positions hold only for the current layout, so they are
 * worked out after the last replot.
 */
#include "plots/abstractplot.h"
#include "tests/plots/plotfixture.h"
#include "plots/plotreadout.h"

#include <QtTest>

using plotfixture::movePointerTo;
using plotfixture::picture;
using plotfixture::plotOf;
using plotfixture::readoutOf;

namespace {

// A plot base with a graph over 0 … 10 s and 0 … 100, whose readout tells the
// key and value under the pointer, and nothing right of 8 s.
struct ReadPlot
{
    // Shows the widget first and replots last, so that the layout is settled before a test takes
    // pictures or turns coordinates into pixels.
    ReadPlot()
    {
        plotfixture::showForPictures(&widget);
        QVector<double> keys, values;
        for (int i = 0; i <= 100; ++i) {
            keys.append(i * 0.1);
            values.append(50 + 40 * std::sin(i * 0.2));
        }
        // The `true` tells QCustomPlot that the keys are already in ascending order, as the loop
        // makes them, so it does not sort them.
        plot()->graph(0)->setData(keys, values, true);
        plot()->xAxis->setRange(0, 10);
        plot()->yAxis->setRange(0, 100);
        // The readout shows whatever text this returns, and an empty string means no label. Key
        // 2.04 and value 39.7 would read "at 2.0" and "value 40".
        readout()->setTextSource([](double key, double value) {
            return key > 8 ? QString() : QString("at %1\nvalue %2").arg(key, 0, 'f', 1).arg(value, 0, 'f', 0);
        });
        plot()->replot();
    }
    QCustomPlot* plot() const { return plotOf(&widget); }
    PlotReadout* readout() const { return readoutOf(plot()); }
    // Asked for anew on each call, since a replot with other tick labels can move the rectangle.
    QRect area() const { return plot()->axisRect(0)->rect(); }

    AbstractPlot widget;
};

// sendEvent() delivers before it returns, so the readout can be checked straight away and the
// event may live on the stack.
void leave(QCustomPlot* plot)
{
    QEvent leaving(QEvent::Leave);
    QCoreApplication::sendEvent(plot, &leaving);
}

} // namespace

class TestPlotReadout : public QObject
{
    Q_OBJECT

private slots:
    void timeText_data();
    void timeText();
    void labelSitsInTheCornerAwayFromThePointer_data();
    void labelSitsInTheCornerAwayFromThePointer();
    void labelGoesWhenThePointerLeaves();
    void nothingShownOutsideTheAxisRectOrWhereNothingIsRead_data();
    void nothingShownOutsideTheAxisRectOrWhereNothingIsRead();
    void pointerMoveRedrawsOnlyItsLayer();
    void replotRereadsUnderAStillPointer();
};

void TestPlotReadout::timeText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("start") << 0.0 << "0:00.000";
    QTest::newRow("milliseconds") << 1.0626 << "0:01.063";
    QTest::newRow("a minute on") << 61.25 << "1:01.250";
    // 59.9996 s is 60000 ms when rounded. The rounding has to come before the split into minutes
    // and seconds, or this would read 0:60.000.
    QTest::newRow("rounds up into the next minute") << 59.9996 << "1:00.000";
    QTest::newRow("ten minutes") << 600.5 << "10:00.500";
}

void TestPlotReadout::timeText()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(PlotReadout::timeText(seconds), text);
}

void TestPlotReadout::labelSitsInTheCornerAwayFromThePointer_data()
{
    QTest::addColumn<double>("key");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("labelRight");
    QTest::addColumn<bool>("labelBottom");

    // Value 100 is at the top of the axis rectangle.
    QTest::newRow("pointer top left") << 1.0 << 90.0 << true << true;
    // 7.5 is right of the middle of 0 … 10 but still below 8, past which the source gives no text
    // and there would be no label to place.
    QTest::newRow("pointer top right") << 7.5 << 90.0 << false << true;
    QTest::newRow("pointer bottom left") << 1.0 << 10.0 << true << false;
    QTest::newRow("pointer bottom right") << 7.5 << 10.0 << false << false;
}

void TestPlotReadout::labelSitsInTheCornerAwayFromThePointer()
{
    QFETCH(double, key);
    QFETCH(double, value);
    QFETCH(bool, labelRight);
    QFETCH(bool, labelBottom);

    ReadPlot shown;
    movePointerTo(shown.plot(), key, value);
    QCOMPARE(shown.readout()->text(), QString("at %1\nvalue %2").arg(key, 0, 'f', 1).arg(value, 0, 'f', 0));

    const QRect box = shown.readout()->box();
    const QRect area = shown.area();
    QVERIFY(area.contains(box));
    // The gap is measured to the edges the label should be near: a pointer at the top left wants
    // it at the bottom right. Up to 10 pixels count as being in the corner.
    const int sideGap = labelRight ? area.right() - box.right() : box.left() - area.left();
    const int heightGap = labelBottom ? area.bottom() - box.bottom() : box.top() - area.top();
    QVERIFY2(sideGap >= 0 && sideGap <= 10 && heightGap >= 0 && heightGap <= 10, "the label is not in its corner");
    // Both lines fit in it.
    const QFontMetrics metrics(shown.plot()->font());
    // "value 100" is one digit longer than the values in the rows, so the box must be wider than
    // its own text.
    QVERIFY(box.width() > metrics.horizontalAdvance("value 100"));
    QVERIFY(box.height() > 2 * metrics.height());

    // The label is drawn where it says it is: its pale background shows there.
    const QImage shownPicture = picture(shown.plot());
    QVERIFY(shownPicture.pixelColor(box.topLeft() + QPoint(2, 1)).lightness() >= 240);
    // The corner pixel belongs to the darker frame and the one at (2, 1) to the background inside
    // it; together they tie the drawn label to box().
    QVERIFY(shownPicture.pixelColor(box.topLeft()).lightness() < 200);
}

void TestPlotReadout::labelGoesWhenThePointerLeaves()
{
    ReadPlot shown;
    const QImage before = picture(shown.plot());
    movePointerTo(shown.plot(), 2, 40);
    QVERIFY(!shown.readout()->text().isEmpty());
    // Shows that the label does change the picture, without which the equality after leaving would
    // prove nothing.
    QVERIFY(picture(shown.plot()) != before);

    leave(shown.plot());
    QCOMPARE(shown.readout()->text(), QString());
    QCOMPARE(shown.readout()->box(), QRect());
    QVERIFY2(picture(shown.plot()) == before, "the label left something behind");
    // A replot after the pointer has gone does not bring it back.
    shown.plot()->replot();
    // A replot reads the text again under the last pointer position, so leaving has to forget that
    // position and not just hide the label.
    QCOMPARE(shown.readout()->text(), QString());
}

void TestPlotReadout::nothingShownOutsideTheAxisRectOrWhereNothingIsRead_data()
{
    QTest::addColumn<double>("key");
    QTest::addColumn<double>("value");

    QTest::newRow("where the source reads nothing") << 9.0 << 50.0;
    // The level axis starts at 0, so -8 falls below the axis rectangle but still inside the plot
    // widget; no leave event is involved.
    QTest::newRow("over the time axis labels") << 5.0 << -8.0;
    QTest::newRow("left of the axis rectangle") << -0.3 << 50.0;
}

void TestPlotReadout::nothingShownOutsideTheAxisRectOrWhereNothingIsRead()
{
    QFETCH(double, key);
    QFETCH(double, value);

    ReadPlot shown;
    const QImage before = picture(shown.plot());
    // Starts from a visible label, so the test covers its removal and not just a label that never
    // appeared.
    movePointerTo(shown.plot(), 2, 40);
    QVERIFY(!shown.readout()->text().isEmpty());
    movePointerTo(shown.plot(), key, value);
    QCOMPARE(shown.readout()->text(), QString());
    QCOMPARE(shown.readout()->box(), QRect());
    QVERIFY(picture(shown.plot()) == before);
}

void TestPlotReadout::pointerMoveRedrawsOnlyItsLayer()
{
    ReadPlot shown;
    QCustomPlot* plot = shown.plot();
    QSignalSpy wholeReplots(plot, &QCustomPlot::afterReplot);

    // Within one corner, then across to the other side, where the label
    // moves and must leave nothing at its old place.
    for (const QPointF& at : {QPointF(1, 80), QPointF(1.5, 75), QPointF(6, 20)}) {
        movePointerTo(plot, at.x(), at.y());
        const QImage afterMove = picture(plot);
        // afterReplot comes only from a whole replot, so a count of 0 means that the move redrew
        // no more than the layer.
        QCOMPARE(wholeReplots.count(), 0);

        plot->replot();
        const QImage afterWholeReplot = picture(plot);
        QVERIFY2(afterMove == afterWholeReplot, "a pointer move redrawn on its layer differs from a whole replot");
        // The replot made for comparison was counted too, and would fail the check in the next
        // round.
        wholeReplots.clear();
    }
}

void TestPlotReadout::replotRereadsUnderAStillPointer()
{
    ReadPlot shown;
    movePointerTo(shown.plot(), 2, 40);
    QCOMPARE(shown.readout()->text(), QString("at 2.0\nvalue 40"));

    // Taken before the range changes, because afterwards the same coordinates belong to another
    // pixel.
    const QPoint pointer(int(std::floor(shown.plot()->xAxis->coordToPixel(2))),
                         int(std::floor(shown.plot()->yAxis->coordToPixel(40))));

    // The other plot's range arrives: the same pixel now stands for another
    // time (and the new tick labels may have moved the axis rectangle).
    shown.widget.moveAxis(QCPRange(2, 12));
    // The half pixel aims at the pixel's centre, making up for the rounding down above. Key 2 was
    // a fifth of the way along 0 … 10, and a fifth of the way along 2 … 12 is 4. The expected text
    // uses the computed key, since the rectangle may have shifted a little.
    const double key = shown.plot()->xAxis->pixelToCoord(pointer.x() + 0.5);
    const double value = shown.plot()->yAxis->pixelToCoord(pointer.y() + 0.5);
    QVERIFY(qAbs(key - 4) < 0.1);
    QCOMPARE(shown.readout()->text(), QString("at %1\nvalue %2").arg(key, 0, 'f', 1).arg(value, 0, 'f', 0));
    const QImage afterRangeChange = picture(shown.plot());
    shown.plot()->replot();
    // The range change must already have drawn the new label, so another replot alters nothing.
    QVERIFY(picture(shown.plot()) == afterRangeChange);
}

QTEST_MAIN(TestPlotReadout)
#include "tst_plotreadout.moc"
