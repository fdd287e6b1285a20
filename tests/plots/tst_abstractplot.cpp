/*
 * Qt Test cases that pin down what AbstractPlot gives its views: interactions, zoom steps, limits
 * on the time axis, its signals, time labels, and a cursor redrawn apart from the rest. Tests
 * share no widget; they reach the QCustomPlot inside through plotOf, drive it by slots, axis calls
 * or synthetic events, then check ranges, coordinates, draw counts or grabbed pixels. A slot
 * ending in _data fills the table from which the test of the same name fetches one row per run.
 * Tests that count cursor draws need an order: show the widget, draw the cursor, take a picture to
 * flush pending paints, and only then make the move being measured.
 */
#include "plots/abstractplot.h"
#include "tests/plots/plotfixture.h"

#include <QtTest>
#include <QApplication>
#include <QWheelEvent>
#include <QVBoxLayout>

using plotfixture::cursorsOf;
using plotfixture::plotOf;

// Lets a QVariant hold a QCPRange, which the table columns, QFETCH and the value<QCPRange>() calls
// on spied arguments need. It has to stand before their first use.
Q_DECLARE_METATYPE(QCPRange)

class TestAbstractPlot : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. QSignalSpy looks up argument types at run time, so without the
    // registration it could not record the range that axisChange carries.
    void initTestCase() { qRegisterMetaType<QCPRange>("QCPRange"); }

    void constructionSetsUpPlot();
    void timeLabelsInMinutesOrHours_data();
    void timeLabelsInMinutesOrHours();
    void timeLabelsFitTheWidth_data();
    void timeLabelsFitTheWidth();
    void metaObjectOrderAndNames();
    void cursorLivesOnItsOwnBufferedLayer();
    void zoomSetsInteractions_data();
    void zoomSetsInteractions();
    void zoomOffKeepsWheelOrientation();
    void zoomSpectroScalesAxesInMode_data();
    void zoomSpectroScalesAxesInMode();
    void zoomActivationZoomsInAndKeepsMode();
    void moveAxisEmitsOnlyOnChange();
    void rangeKeptWithinTimeSpan_data();
    void rangeKeptWithinTimeSpan();
    void wheelOutStopsAtTheRecording();
    void axisChangeFollowsBySignatureStrings();
    void cursorSpansAnyVerticalRange_data();
    void cursorSpansAnyVerticalRange();
    void cursorMoveMatchesWholeReplot();
    void cursorRedrawsOnlyForAnotherColumn_data();
    void cursorRedrawsOnlyForAnotherColumn();
    void cursorRedrawsAtMostOncePerInterval();
    void cursorRedrawsAfterRangeOrLayoutChange_data();
    void cursorRedrawsAfterRangeOrLayoutChange();
};

namespace {

// Counts the times the cursor layer is drawn, as an invisible item on it.
class LayerDraws : public QCPAbstractItem
{
public:
    // The base constructor hands the item to the plot, which owns and deletes it: create it with
    // new and do not delete it. It comes after the cursor, which stays item 0, and cursorsOf
    // passes over it because it is not a QCPItemLine.
    explicit LayerDraws(QCustomPlot* plot)
        : QCPAbstractItem(plot)
    {
        // On this layer, draw runs both when the layer is replotted alone and in a whole replot,
        // so a test that counts must not call replot() before it reads the count.
        setLayer(plot->layer("cursor"));
    }
    // A negative distance means no hit, so the counter takes no part in selection when a test
    // presses the mouse on the plot.
    double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }
    int count = 0;

protected:
    // Paints nothing, which keeps the picture comparisons valid while a counter is on the layer.
    void draw(QCPPainter*) override { ++count; }
};

// Counts the paint events the plot widget receives.
class PaintEvents : public QObject
{
public:
    explicit PaintEvents(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False passes the event on; with true the widget would not paint and the grabbed pictures
        // would be stale.
        return false;
    }
    int count = 0;
};

// A waveform-like graph over 0 to 10 s, shown for pictures.
void showSine(AbstractPlot* widget)
{
    QCustomPlot* plot = plotOf(widget);
    // Comes first because it gives the widget its final size and its paint buffers; pixel
    // positions computed before it would not hold afterwards.
    plotfixture::showForPictures(widget);
    QVector<double> keys, values;
    // 1001 points, 0.01 s apart. The phase runs to 50 rad, so about eight periods fill the 10 s
    // and the cursor crosses a curve of varying height.
    for (int i = 0; i <= 1000; ++i) {
        keys.append(i * 0.01);
        values.append(std::sin(i * 0.05));
    }
    // The last argument states that the keys are already in ascending order, which the loop
    // ensures, so setData need not sort them.
    plot->graph(0)->setData(keys, values, true);
    plot->xAxis->setRange(0, 10);
    plot->yAxis->setRange(-1.2, 1.2);
    plot->replot();
}

// The time that falls the given number of pixels right of the pixel column of 5 s.
double besideMiddle(const QCustomPlot* plot, double pixels)
{
    // Rounding to a whole pixel first makes the offset count from the centre of a column: -0.3 and
    // 0.2 then round to the same column, 0.3 and 0.6 to neighbouring ones. The result holds for
    // the current range and layout and goes stale when either changes.
    const int middle = qRound(plot->xAxis->coordToPixel(5.0));
    return plot->xAxis->pixelToCoord(middle + pixels);
}

} // namespace

// What both views inherit: the views' own tests and the main window take graph 0
// and item 0 (the cursor) as given, the plot colour matches the window's style
// sheet (its gradient ends on #dfe4ea), and click, drag and wheel all go through
// the interactions set here.
void TestAbstractPlot::constructionSetsUpPlot()
{
    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    QVERIFY(plot);
    QVERIFY(!widget.parent());
    auto* layout = qobject_cast<QVBoxLayout*>(widget.layout());
    QVERIFY(layout);
    QCOMPARE(layout->indexOf(plot), 0);

    QCOMPARE(plot->interactions(), QCP::Interactions(QCP::iRangeZoom | QCP::iRangeDrag));
    // Dragging starts horizontal while the wheel acts on both axes. The "off" row of
    // zoomSetsInteractions relies on these same starting values.
    QCOMPARE(plot->axisRect(0)->rangeDrag(), Qt::Orientations(Qt::Horizontal));
    QCOMPARE(plot->axisRect(0)->rangeZoom(), Qt::Horizontal | Qt::Vertical);

    auto timeTicker = plot->xAxis->ticker().dynamicCast<QCPAxisTickerTime>();
    QVERIFY(timeTicker);
    QCOMPARE(timeTicker->timeFormat(), QString("%m:%s.%z"));
    QCOMPARE(timeTicker->tickCount(), 5);
    QCOMPARE(plot->axisRect(0)->backgroundBrush(), QBrush(QColor("#ffffff")));
    // The corner pixel lies in the margin outside the axis rect, so it shows the plot's own
    // background and not the white checked above. toPixmap renders afresh, so the widget need not
    // be shown.
    QCOMPARE(plot->toPixmap(300, 200).toImage().pixelColor(1, 1), QColor("#dfe4ea"));
    QCOMPARE(plot->xAxis->label(), QStringLiteral("Temps"));

    QCOMPARE(plot->graphCount(), 1);
    QCOMPARE(plot->graph(0)->keyAxis(), plot->xAxis);
    QCOMPARE(plot->graph(0)->dataCount(), 0);

    QCOMPARE(plot->itemCount(), 1);
    auto* cursor = qobject_cast<QCPItemLine*>(plot->item(0));
    QVERIFY(cursor);
    QCOMPARE(cursor->pen(), QPen(Qt::black, 1));
    // QCustomPlot accepts no axis range that reaches 1e250, so a line between these ends crosses
    // the full height whatever the vertical zoom, and only its time has to be updated.
    QCOMPARE(cursor->start->coords(), QPointF(0, -1e250));
    QCOMPARE(cursor->end->coords(), QPointF(0, 1e250));
    // Without clipping, a line this long would run over the margins and the axis labels.
    QVERIFY(cursor->clipToAxisRect());
}

void TestAbstractPlot::cursorLivesOnItsOwnBufferedLayer()
{
    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    QCPLayer* cursorLayer = plot->layer("cursor");
    QVERIFY(cursorLayer);
    // A buffered layer has a paint buffer of its own, which is what lets the cursor be replotted
    // without drawing the graph again.
    QCOMPARE(cursorLayer->mode(), QCPLayer::lmBuffered);
    // Directly above "main", so the cursor is painted over the graph.
    QCOMPARE(cursorLayer->index(), plot->layer("main")->index() + 1);
    QCOMPARE(plot->graph(0)->layer(), plot->layer("main"));
    const QList<QCPItemLine*> cursors = cursorsOf(plot);
    QCOMPARE(cursors.size(), 1);
    QCOMPARE(cursors.first(), plot->item(0));
    QCOMPARE(cursorLayer->children().size(), 1);
    // The readout under the pointer is the only other buffered layer, right above.
    QCPLayer* readoutLayer = plot->layer("readout");
    QVERIFY(readoutLayer);
    QCOMPARE(readoutLayer->mode(), QCPLayer::lmBuffered);
    QCOMPARE(readoutLayer->index(), cursorLayer->index() + 1);
    for (int i = 0; i < plot->layerCount(); ++i)
        if (plot->layer(i) != cursorLayer && plot->layer(i) != readoutLayer)
            QCOMPARE(plot->layer(i)->mode(), QCPLayer::lmLogical);
}

void TestAbstractPlot::zoomSetsInteractions_data()
{
    QTest::addColumn<bool>("X");
    QTest::addColumn<bool>("Y");
    QTest::addColumn<bool>("dragging");
    // Held as int, so the table needs no metatype for Qt::Orientations.
    QTest::addColumn<int>("orientations");

    // Both modes off leave the orientations of construction.
    QTest::newRow("off") << false << false << false << int(Qt::Horizontal);
    QTest::newRow("horizontal") << true << false << true << int(Qt::Horizontal);
    QTest::newRow("vertical") << false << true << true << int(Qt::Vertical);
    QTest::newRow("both") << true << true << true << int(Qt::Horizontal | Qt::Vertical);
}

void TestAbstractPlot::zoomSetsInteractions()
{
    QFETCH(bool, X);
    QFETCH(bool, Y);
    QFETCH(bool, dragging);
    QFETCH(int, orientations);

    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    widget.zoom(X, Y);

    // Wheel zoom stays enabled in each mode; dragging alone is switched, on as soon as X or Y is
    // set.
    QVERIFY(plot->interactions().testFlag(QCP::iRangeZoom));
    QCOMPARE(plot->interactions().testFlag(QCP::iRangeDrag), dragging);
    // Masks out the two range flags, so any other interaction switched on by zoom, such as
    // selection, fails here.
    QCOMPARE(plot->interactions() & ~QCP::Interactions(QCP::iRangeZoom | QCP::iRangeDrag), QCP::Interactions());
    QCOMPARE(int(plot->axisRect(0)->rangeDrag()), orientations);
    // With both modes off the wheel orientation is left as it was, here that of construction;
    // zoomOffKeepsWheelOrientation covers the case after another mode.
    if (X || Y)
        QCOMPARE(int(plot->axisRect(0)->rangeZoom()), orientations);
    else
        QCOMPARE(plot->axisRect(0)->rangeZoom(), Qt::Horizontal | Qt::Vertical);
    // zoom only changes how later input is handled, so it is expected to draw nothing.
    QCOMPARE(replots.count(), 0);
}

void TestAbstractPlot::zoomOffKeepsWheelOrientation()
{
    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    // Two modes in turn tell the possible outcomes apart: after switching off, horizontal must
    // remain, neither the earlier vertical nor the two orientations of construction.
    widget.zoom(false, true);
    widget.zoom(true, false);
    widget.zoom(false, false);
    QCOMPARE(plot->interactions(), QCP::Interactions(QCP::iRangeZoom));
    QCOMPARE(plot->axisRect(0)->rangeZoom(), Qt::Orientations(Qt::Horizontal));
    QCOMPARE(plot->axisRect(0)->rangeDrag(), Qt::Orientations(Qt::Horizontal));
}

void TestAbstractPlot::zoomSpectroScalesAxesInMode_data()
{
    QTest::addColumn<bool>("X");
    QTest::addColumn<bool>("Y");
    QTest::addColumn<bool>("in");
    QTest::addColumn<QCPRange>("xRange");
    QTest::addColumn<QCPRange>("yRange");

    const QCPRange same(0, 10);
    // A step in scales the range about its centre by 0.85: 5 ± 5 * 0.85 = 5 ± 4.25, hence 0.75 to
    // 9.25.
    const QCPRange zoomedIn(0.75, 9.25);
    // 1.17647 is 1 / 0.85 cut to five decimals, so a step out gives -0.88235 to 10.88235. A step
    // in and then out therefore ends at 5 ± 4.9999975, not exactly at 0 to 10.
    const QCPRange zoomedOut(5 - 5 * 1.17647, 5 + 5 * 1.17647);
    QTest::newRow("neither, in") << false << false << true << same << same;
    QTest::newRow("neither, out") << false << false << false << same << same;
    QTest::newRow("x, in") << true << false << true << zoomedIn << same;
    QTest::newRow("x, out") << true << false << false << zoomedOut << same;
    QTest::newRow("y, in") << false << true << true << same << zoomedIn;
    QTest::newRow("both, out") << true << true << false << zoomedOut << zoomedOut;
}

void TestAbstractPlot::zoomSpectroScalesAxesInMode()
{
    QFETCH(bool, X);
    QFETCH(bool, Y);
    QFETCH(bool, in);
    QFETCH(QCPRange, xRange);
    QFETCH(QCPRange, yRange);

    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    widget.zoom(X, Y);
    // Set before the spy exists, so that only zoomSpectro is measured. No time span is set, which
    // is why a step out may go below 0.
    plot->xAxis->setRange(0, 10);
    plot->yAxis->setRange(0, 10);

    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    widget.zoomSpectro(in);
    // One replot in total, also when both axes are scaled or neither is.
    QCOMPARE(replots.count(), 1);
    // The bounds are compared one by one because QCOMPARE on doubles tolerates rounding, while ==
    // on two QCPRange values does not.
    QCOMPARE(plot->xAxis->range().lower, xRange.lower);
    QCOMPARE(plot->xAxis->range().upper, xRange.upper);
    QCOMPARE(plot->yAxis->range().lower, yRange.lower);
    QCOMPARE(plot->yAxis->range().upper, yRange.upper);
    if (!in && X)
        QVERIFY(qAbs(plot->xAxis->range().lower + 0.88235) < 1e-9);
}

void TestAbstractPlot::zoomActivationZoomsInAndKeepsMode()
{
    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    widget.zoom(false, false);
    plot->xAxis->setRange(0, 10);
    plot->yAxis->setRange(0, 10);

    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    widget.zoomActivation();
    QCOMPARE(replots.count(), 1);
    // The time axis is zoomed by the same 0.85 although both modes are off; the value axis keeps
    // its range.
    QCOMPARE(plot->xAxis->range(), QCPRange(0.75, 9.25));
    QCOMPARE(plot->yAxis->range(), QCPRange(0, 10));
    QCOMPARE(plot->interactions(), QCP::Interactions(QCP::iRangeZoom));

    // The mode is applied again: a vertical mode switches dragging back on.
    widget.zoom(false, true);
    // Takes dragging away behind the widget's back, so the flag can only return if zoomActivation
    // applies the stored mode.
    plot->setInteractions(QCP::iRangeZoom);
    widget.zoomActivation();
    QVERIFY(plot->interactions().testFlag(QCP::iRangeDrag));
    QCOMPARE(plot->axisRect(0)->rangeDrag(), Qt::Orientations(Qt::Vertical));
    // zoomX was off, so a zoom step still leaves the time axis alone.
    const QCPRange zoomed = plot->xAxis->range();
    widget.zoomSpectro(true);
    QCOMPARE(plot->xAxis->range(), zoomed);
}

void TestAbstractPlot::rangeKeptWithinTimeSpan_data()
{
    QTest::addColumn<QCPRange>("span"); // empty: no recording
    QTest::addColumn<QCPRange>("asked");
    QTest::addColumn<bool>("followed"); // set through moveAxis, as the other plot's
    QTest::addColumn<QCPRange>("shown");

    const QCPRange span(0, 10);
    QTest::newRow("within") << span << QCPRange(2, 5) << false << QCPRange(2, 5);
    // The range is shifted, not cut: -2 to 3 is 5 wide and moves right by 2 to give 0 to 5.
    QTest::newRow("before the start") << span << QCPRange(-2, 3) << false << QCPRange(0, 5);
    // 4 wide, moved left by 2 so that it ends at 10.
    QTest::newRow("after the end") << span << QCPRange(8, 12) << false << QCPRange(6, 10);
    // 13 wide against a span of 10: no shift can make it fit, so the whole span is shown.
    QTest::newRow("wider than the recording") << span << QCPRange(-1, 12) << false << span;
    QTest::newRow("as wide, shifted") << span << QCPRange(1, 11) << false << span;
    // The limit is the span's own end: 3 to 4 moves left by 0.5 to end at 3.5.
    QTest::newRow("another span") << QCPRange(0, 3.5) << QCPRange(3, 4) << false << QCPRange(2.5, 3.5);
    // A default QCPRange runs from 0 to 0; an empty span like this sets no limit.
    QTest::newRow("no recording") << QCPRange() << QCPRange(-2, 3) << false << QCPRange(-2, 3);
    // A range taken over through moveAxis is expected as it came, even before the start of the
    // span, so two linked plots show the same stretch of time.
    QTest::newRow("the other plot's range") << span << QCPRange(-2, 3) << true << QCPRange(-2, 3);
}

// The range the axis ends up with, and the last one it announced to the other plot.
void TestAbstractPlot::rangeKeptWithinTimeSpan()
{
    QFETCH(QCPRange, span);
    QFETCH(QCPRange, asked);
    QFETCH(bool, followed);
    QFETCH(QCPRange, shown);

    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    widget.setTimeSpan(span);
    // A starting range that no row ends with, so that each row brings a change to announce. In the
    // 3.5 s row it is itself moved to 3 to 3.5, which still differs from the expected 2.5 to 3.5.
    plot->xAxis->setRange(4, 4.5);
    QSignalSpy changes(&widget, &AbstractPlot::axisChange);
    if (followed)
        widget.moveAxis(asked);
    else
        plot->xAxis->setRange(asked);
    QCOMPARE(plot->xAxis->range(), shown);
    QVERIFY(!changes.isEmpty());
    // Only the last announcement counts: the asked range may be announced before the corrected
    // one, as long as the other plot ends up with what is shown.
    QCOMPARE(changes.last().at(0).value<QCPRange>(), shown);
}

void TestAbstractPlot::wheelOutStopsAtTheRecording()
{
    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    widget.resize(600, 400);
    widget.setTimeSpan(QCPRange(0, 10));
    plot->xAxis->setRange(0, 4);
    // The widget is not shown, so this replot is what lays out the axis rect whose pixels are used
    // next.
    plot->replot();
    // Zooming keeps the time under the pointer in place. This close to the left edge a step out
    // soon asks for times below 0, so the limit is put to the test from the first notch.
    const QPoint nearStart(plot->axisRect()->left() + 20, plot->axisRect()->center().y());
    for (int notch = 0; notch < 12; ++notch) {
        // -120 is one wheel notch, zooming out. With QCustomPlot's default factor of 0.85 the 4 s
        // range needs six notches to pass 10 s, so the remaining ones push against the full span.
        QWheelEvent wheel(nearStart, plot->mapToGlobal(nearStart), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &wheel);
        // Checked after each notch, so a range that leaves the recording for a moment fails too.
        QVERIFY(plot->xAxis->range().lower >= 0);
        QVERIFY(plot->xAxis->range().upper <= 10);
    }
    QCOMPARE(plot->xAxis->range(), QCPRange(0, 10));
}

void TestAbstractPlot::moveAxisEmitsOnlyOnChange()
{
    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    plot->xAxis->setRange(0, 10);
    QSignalSpy changes(&widget, &AbstractPlot::axisChange);
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);

    widget.moveAxis(QCPRange(0, 10));
    QCOMPARE(changes.count(), 0);

    widget.moveAxis(QCPRange(2, 4.5));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<QCPRange>(), QCPRange(2, 4.5));
    QCOMPARE(plot->xAxis->range(), QCPRange(2, 4.5));

    // A range of zero width is ignored by the axis, so there is no change to announce.
    widget.moveAxis(QCPRange(3, 3)); // invalid: refused
    QCOMPARE(changes.count(), 1);
    QCOMPARE(plot->xAxis->range(), QCPRange(2, 4.5));
    // One replot for each of the three moveAxis calls, including the one that changed nothing and
    // the refused one.
    QCOMPARE(replots.count(), 3);

    // Any change of the time axis is announced, whoever makes it.
    plot->xAxis->setRange(1, 2);
    QCOMPARE(changes.count(), 2);
}

void TestAbstractPlot::axisChangeFollowsBySignatureStrings()
{
    AbstractPlot leader;
    AbstractPlot follower;
    // String connections are matched at run time and return false when a signature is unknown, so
    // the result must be checked.
    QVERIFY(QObject::connect(&leader, SIGNAL(axisChange(QCPRange)), &follower, SLOT(moveAxis(QCPRange))));
    QSignalSpy followed(&follower, &AbstractPlot::axisChange);

    plotOf(&leader)->xAxis->setRange(1.5, 7);
    QCOMPARE(plotOf(&follower)->xAxis->range(), QCPRange(1.5, 7));
    // The follower announces the range it took over, once. With a connection back to the leader,
    // this would end there, since moveAxis with an unchanged range emits nothing.
    QCOMPARE(followed.count(), 1);

    // zoomSpectro scales the time axis only in a mode that includes X; without this call the
    // leader would not move.
    leader.zoom(true, false);
    leader.zoomSpectro(true);
    QCOMPARE(plotOf(&follower)->xAxis->range(), plotOf(&leader)->xAxis->range());

    // The follower's own changes do not travel back.
    plotOf(&follower)->xAxis->setRange(0, 1);
    QVERIFY(plotOf(&leader)->xAxis->range() != QCPRange(0, 1));

    QVERIFY(QObject::disconnect(&leader, SIGNAL(axisChange(QCPRange)), &follower, SLOT(moveAxis(QCPRange))));
}

void TestAbstractPlot::cursorSpansAnyVerticalRange_data()
{
    QTest::addColumn<QCPRange>("yRange");
    QTest::newRow("around zero") << QCPRange(-1, 1);
    QTest::newRow("far above") << QCPRange(1e6, 2e6);
    QTest::newRow("far below") << QCPRange(-3e9, -2e9);
    // Here the cursor's ends lie about 1e259 range heights away: still finite as a double, but far
    // beyond any int pixel position.
    QTest::newRow("tiny") << QCPRange(1e-9, 2e-9);
}

void TestAbstractPlot::cursorSpansAnyVerticalRange()
{
    QFETCH(QCPRange, yRange);

    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    plotfixture::showForPictures(&widget);
    plot->xAxis->setRange(0, 25);
    plot->yAxis->setRange(yRange);
    widget.updateCursor(12.5);
    plot->replot();

    QCPItemLine* cursor = cursorsOf(plot).value(0);
    QVERIFY(cursor);
    QCOMPARE(cursor->start->coords(), QPointF(12.5, -1e250));
    QCOMPARE(cursor->end->coords(), QPointF(12.5, 1e250));

    const QImage image = plotfixture::picture(plot);
    const QRect area = plot->axisRect(0)->rect();
    const int x = qRound(plot->xAxis->coordToPixel(12.5));
    // Leaves out the first and last rows of the axis rect, where axis lines may be drawn and could
    // pass for the cursor.
    for (int y = area.top() + 1; y < area.bottom(); ++y) {
        int darkest = 255;
        // The darkest of three columns is taken because rounding or antialiasing may put the
        // one-pixel line in a neighbouring column.
        for (int dx = -1; dx <= 1; ++dx)
            darkest = qMin(darkest, qGray(image.pixel(x + dx, y)));
        QVERIFY2(darkest < 140, qPrintable(QString("no cursor at row %1").arg(y)));
    }
    // Beside the cursor nothing dark is drawn (at most a light grid line).
    for (int y = area.top() + 1; y < area.bottom(); ++y)
        QVERIFY(qGray(image.pixel(x + 20, y)) > 180);
}

void TestAbstractPlot::cursorMoveMatchesWholeReplot()
{
    AbstractPlot widget;
    showSine(&widget);
    plotfixture::checkCursorMoveMatchesWholeReplot(&widget, 2.0, 6.3);
    // QVERIFY and QCOMPARE inside a helper leave only the helper; without this check the test
    // would carry on after a failure.
    if (QTest::currentTestFailed())
        return;
    // Out of sight, then back in.
    plotfixture::checkCursorMoveMatchesWholeReplot(&widget, 6.3, 42.0);
    if (QTest::currentTestFailed())
        return;
    plotfixture::checkCursorMoveMatchesWholeReplot(&widget, 42.0, 0.5);
}

// A playing recording reports its position a hundred times a second, and at
// most lengths most reports fall in the pixel column already drawn: those
// leave the layer and the widget alone, yet the picture is what a whole
// replot would show and the position is kept exact.
void TestAbstractPlot::cursorRedrawsOnlyForAnotherColumn_data()
{
    QTest::addColumn<double>("fromPixels");
    QTest::addColumn<double>("toPixels");
    QTest::addColumn<bool>("redraws");
    // Offsets count from the centre of the column of 5 s: both round to 0, so nothing is redrawn.
    QTest::newRow("within one column") << -0.3 << 0.2 << false;
    QTest::newRow("back to the same column") << 0.4 << -0.45 << false;
    // 0.3 rounds to 0 and 0.6 to 1: a move of less than a third of a pixel that still changes the
    // column.
    QTest::newRow("over the half pixel") << 0.3 << 0.6 << true;
    QTest::newRow("to the next column") << 0.0 << 1.0 << true;
    QTest::newRow("to the column before") << 0.0 << -1.0 << true;
    // The widget is 700 pixels wide, so both positions are far outside the axis rect and there is
    // nothing to erase or draw.
    QTest::newRow("out of sight, further out") << -2000.0 << -2500.0 << false;
    QTest::newRow("out of sight, back in") << -2000.0 << 0.0 << true;
    QTest::newRow("in sight, out") << 0.0 << 2000.0 << true;
}

void TestAbstractPlot::cursorRedrawsOnlyForAnotherColumn()
{
    QFETCH(double, fromPixels);
    QFETCH(double, toPixels);
    QFETCH(bool, redraws);

    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    showSine(&widget);
    const double from = besideMiddle(plot, fromPixels);
    const double to = besideMiddle(plot, toPixels);
    auto* layerDraws = new LayerDraws(plot);
    PaintEvents paints(plot);

    widget.updateCursor(from);
    // Taking the picture processes pending events, so the paint of the first position arrives
    // before the counters are reset.
    plotfixture::picture(plot);
    layerDraws->count = 0;
    paints.count = 0;
    QSignalSpy wholeReplots(plot, &QCustomPlot::afterReplot);

    widget.updateCursor(to);
    // This has to precede the counts, as paint events for the move are delivered while the picture
    // is taken.
    const QImage shown = plotfixture::picture(plot);
    QCOMPARE(layerDraws->count, redraws ? 1 : 0);
    // A layer draw is counted exactly, but how many paint events the window system makes of it is
    // not fixed, so only their presence is compared.
    QCOMPARE(paints.count > 0, redraws);
    QCOMPARE(wholeReplots.count(), 0);

    QCPItemLine* cursor = cursorsOf(plot).value(0);
    QVERIFY(cursor);
    // Holds for rows without a redraw as well: the item takes the exact time even when its column
    // stays the same.
    QCOMPARE(cursor->start->coords(), QPointF(to, -1e250));
    QCOMPARE(cursor->end->coords(), QPointF(to, 1e250));

    plot->replot();
    QVERIFY2(shown == plotfixture::picture(plot), "the cursor shown differs from a whole replot");
}

// With an interval set, reports are drawn together at its end, the last
// position shown; one back in the column drawn needs no drawing.
void TestAbstractPlot::cursorRedrawsAtMostOncePerInterval()
{
    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    showSine(&widget);
    auto* layerDraws = new LayerDraws(plot);
    const double start = besideMiddle(plot, 0);
    widget.updateCursor(start);
    plotfixture::picture(plot);
    // No interval has been set yet, so the first position is drawn at once. The count starts from
    // 0 because the counter was created after showSine's replots.
    QCOMPARE(layerDraws->count, 1);
    // A minute, far longer than the test runs, so a redraw put off now cannot happen until the
    // interval is shortened.
    widget.setCursorRedrawInterval(60000);

    // Within the interval: put off, and back in the column drawn, nothing left to draw.
    widget.updateCursor(besideMiddle(plot, 3));
    widget.updateCursor(besideMiddle(plot, 6));
    plotfixture::picture(plot);
    QCOMPARE(layerDraws->count, 1);
    widget.updateCursor(start);
    // Shortening the interval lets the pending redraw come due within the wait below. The cursor
    // is back in the column drawn, so the count must stay at 1.
    widget.setCursorRedrawInterval(1);
    QTest::qWait(20);
    QCOMPARE(layerDraws->count, 1);

    // Past it, the last position is drawn, once, as a whole replot draws it.
    widget.setCursorRedrawInterval(60000);
    widget.updateCursor(besideMiddle(plot, 3));
    widget.updateCursor(besideMiddle(plot, 9));
    plotfixture::picture(plot);
    QCOMPARE(layerDraws->count, 1);
    widget.setCursorRedrawInterval(1);
    // Polls while events run, since the draw comes from a timer at some moment after the interval.
    QTRY_COMPARE(layerDraws->count, 2);
    const QImage shown = plotfixture::picture(plot);
    QCOMPARE(cursorsOf(plot).value(0)->start->coords().x(), besideMiddle(plot, 9));
    // Far longer than the 1 ms interval: a second draw for the dropped position at 3 pixels would
    // show up in the count.
    QTest::qWait(120);
    QCOMPARE(layerDraws->count, 2);
    plot->replot();
    QVERIFY2(shown == plotfixture::picture(plot), "the cursor drawn late differs from a whole replot");
}

// A range change or a replot can move the column under the same position, or
// leave the cursor drawn elsewhere: the next move redraws, even in the column
// last drawn.
void TestAbstractPlot::cursorRedrawsAfterRangeOrLayoutChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("range set") << "range";
    QTest::newRow("dragged by the pointer") << "drag";
    QTest::newRow("zoom step") << "zoom";
    QTest::newRow("whole replot") << "replot";
    QTest::newRow("resized") << "resize";
}

void TestAbstractPlot::cursorRedrawsAfterRangeOrLayoutChange()
{
    QFETCH(QString, change);

    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    showSine(&widget);
    auto* layerDraws = new LayerDraws(plot);
    const double position = besideMiddle(plot, 0.1);
    widget.updateCursor(position);
    // 0.1 and 0.2 pixels fall in the same column, so this move leaves that column as the one last
    // drawn. Without the change that follows, going back to 0.1 would not be redrawn either.
    widget.updateCursor(besideMiddle(plot, 0.2));
    plotfixture::picture(plot);

    if (change == "range") {
        plot->xAxis->setRange(1, 11);
    } else if (change == "drag") {
        const QPoint grab = plot->axisRect(0)->rect().center();
        QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, grab);
        // Built by hand so that the move carries the pressed left button, as a real drag does.
        QMouseEvent drag(QEvent::MouseMove, grab + QPoint(37, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &drag);
        QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, grab + QPoint(37, 0));
    } else if (change == "zoom") {
        // Horizontal mode, so that the step scales the time axis.
        widget.zoom(true, false);
        widget.zoomSpectro(true);
    } else if (change == "replot") {
        plot->replot();
    } else {
        widget.resize(widget.width() - 90, widget.height());
    }
    plotfixture::picture(plot);
    const QCPRange range = plot->xAxis->range();
    // Checks the setup itself: range, drag and zoom must have changed the time range, while replot
    // and resize must have left it at 0 to 10 and so test the layout alone.
    QCOMPARE(range != QCPRange(0, 10), change != "replot" && change != "resize");

    layerDraws->count = 0;
    widget.updateCursor(position);
    plotfixture::picture(plot);
    // The number of draws is left open; what matters is that the column remembered from before the
    // change no longer prevents one.
    QVERIFY2(layerDraws->count > 0, "the cursor was not redrawn after the change");

    // And then, in the column now drawn, no more.
    layerDraws->count = 0;
    widget.updateCursor(position);
    plotfixture::picture(plot);
    QCOMPARE(layerDraws->count, 0);
}

// The menu document calls zoom, zoomSpectro and zoomActivation by name on its
// context properties, and the main window joins axisChange to moveAxis by
// signature strings: a rename or a changed argument breaks them only at run
// time, so it must fail here first.
void TestAbstractPlot::metaObjectOrderAndNames()
{
    // moc lists signals before slots, each group in order of declaration. An entry is the
    // signature, a space and the argument names, so one without names ends in the space.
    const QStringList expected = {"axisChange(QCPRange) ", "updateCursor(double) position", "zoom(bool,bool) X,Y",
                                  "zoomActivation() ",     "zoomSpectro(bool) value",       "moveAxis(QCPRange) range"};
    QCOMPARE(plotfixture::ownMethods(AbstractPlot::staticMetaObject), expected);
    QCOMPARE(AbstractPlot::staticMetaObject.method(AbstractPlot::staticMetaObject.methodOffset()).methodType(),
             QMetaMethod::Signal);
}

void TestAbstractPlot::timeLabelsInMinutesOrHours_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("dataEnd"); // where the plot's data ends; 0: no data
    QTest::addColumn<QString>("label");

    QTest::newRow("25 s") << 25.0 << 0.0 << "00:25.000";
    QTest::newRow("2 min 11 s") << 131.0 << 0.0 << "02:11.000";
    QTest::newRow("a quarter of a second") << 0.25 << 0.0 << "00:00.250";
    QTest::newRow("just under an hour") << 3599.0 << 0.0 << "59:59.000";
    QTest::newRow("1 h 2 min") << 3720.0 << 0.0 << "01:02:00.000";
    // The hour field depends on where the data ends, not just on the time at the tick, so labels
    // keep one form throughout a long recording.
    QTest::newRow("the start of a recording of two hours") << 25.0 << 7200.0 << "00:00:25.000";
    QTest::newRow("the start of a recording of ten minutes") << 25.0 << 600.0 << "00:25.000";
}

// The labels at ticks of a narrow range around the time, as the axis draws them.
void TestAbstractPlot::timeLabelsInMinutesOrHours()
{
    QFETCH(double, time);
    QFETCH(double, dataEnd);
    QFETCH(QString, label);

    AbstractPlot widget;
    QCustomPlot* plot = plotOf(&widget);
    if (dataEnd > 0)
        plot->graph(0)->setData({0.0, dataEnd}, {0.0, 0.0}, true);
    // A range of 0.02 s centred on the time, so that a tick falls on it and the label cannot
    // depend on a wide view.
    plot->xAxis->setRange(time - 0.01, time + 0.01);

    QVector<double> ticks;
    QVector<QString> labels;
    // The ticker is called directly, which gives the labels without showing or replotting the
    // widget.
    plot->xAxis->ticker()->generate(plot->xAxis->range(), plot->locale(), 'g', 6, ticks, nullptr, &labels);
    const int at = ticks.indexOf(time);
    // indexOf compares doubles exactly and gives -1 when no tick matches; stopping here keeps
    // labels.at from being called with that index.
    QVERIFY2(at >= 0, "no tick at the time");
    QCOMPARE(labels.at(at), label);
}

void TestAbstractPlot::timeLabelsFitTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("tickCount");
    QTest::newRow("wide plot keeps five ticks") << 1800 << 5;
    QTest::newRow("narrow plot asks for fewer") << 380 << 2;
}

// Time labels of a narrow plot never run into each other; a wide plot keeps
// its five ticks.
void TestAbstractPlot::timeLabelsFitTheWidth()
{
    QFETCH(int, width);
    QFETCH(int, tickCount);
    AbstractPlot widget;
    widget.resize(width, 300);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCustomPlot* plot = plotOf(&widget);
    plot->xAxis->setRange(0, 5);
    plot->replot();
    // Waits because the tick count may adapt to the width only after further events. The replot
    // that follows then builds the ticks and labels read below with the new count.
    QTRY_COMPARE(plot->xAxis->ticker()->tickCount(), tickCount);
    plot->replot();

    const QFontMetrics metrics(plot->xAxis->tickLabelFont());
    QVector<double> ticks = plot->xAxis->tickVector();
    QVector<QString> labels = plot->xAxis->tickVectorLabels();
    double previousRight = -1e9;
    for (int i = 0; i < ticks.size(); ++i) {
        const double centre = plot->xAxis->coordToPixel(ticks[i]);
        // The tick vector can hold ticks just outside the range whose labels are not drawn; they
        // must not count as neighbours.
        if (centre < plot->axisRect()->left() - 1 || centre > plot->axisRect()->right() + 1)
            continue;
        // Labels are centred on their tick, so each reaches half its width to either side, and its
        // left edge must lie beyond the right edge of the one before.
        const int half = metrics.horizontalAdvance(labels[i]) / 2;
        QVERIFY2(centre - half > previousRight, qPrintable(labels[i]));
        previousRight = centre + half;
    }
}

// Supplies a main with a QApplication, which widgets need. The test class is defined in this .cpp,
// so its moc output has to be included after it.
QTEST_MAIN(TestAbstractPlot)
#include "tst_abstractplot.moc"
