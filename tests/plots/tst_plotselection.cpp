// The selection's range and band as they are set from either end, and the
// changes it reports.
#include "plots/plotselection.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

// Checks a PlotSelection through its getters and its changed signal. Each test builds its own
// selection, so none depends on what another left behind. The range test runs once per data row,
// while the other two walk one selection through a fixed sequence in which each step starts from
// the state before it.
class TestPlotSelection : public QObject
{
    Q_OBJECT

private slots:
    void rangeIsOrderedAndEmptyOnesClear_data();
    void rangeIsOrderedAndEmptyOnesClear();
    void boxKeepsItsBandUntilARangeReplacesIt();
    void reportsChangesOnly();
};

void TestPlotSelection::rangeIsOrderedAndEmptyOnesClear_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("active");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("forward") << 1.5 << 2.25 << true << 1.5 << 2.25;
    QTest::newRow("dragged leftwards") << 2.25 << 1.5 << true << 1.5 << 2.25;
    // Time is cut at 0: -0.5 to 1.0 becomes 0.0 to 1.0.
    QTest::newRow("before the start") << -0.5 << 1.0 << true << 0.0 << 1.0;
    QTest::newRow("no length") << 3.0 << 3.0 << false << 0.0 << 0.0;
    QTest::newRow("wholly before the start") << -2.0 << -1.0 << false << 0.0 << 0.0;
    // NaN compares false with everything, so an ordering or length test alone could let it
    // through.
    QTest::newRow("not a number") << nan << 1.0 << false << 0.0 << 0.0;
}

void TestPlotSelection::rangeIsOrderedAndEmptyOnesClear()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, active);
    QFETCH(double, start);
    QFETCH(double, end);

    PlotSelection selection;
    // Starting from an active box makes the inactive rows prove a clearing; a fresh selection
    // would pass them anyway.
    selection.setBox(5, 6, 100, 200);
    selection.setRange(from, to);
    QCOMPARE(selection.active(), active);
    QCOMPARE(selection.start(), start);
    QCOMPARE(selection.end(), end);
    QVERIFY(!selection.hasBand());
}

void TestPlotSelection::boxKeepsItsBandUntilARangeReplacesIt()
{
    PlotSelection selection;
    // Both pairs are given high end first and must come back ordered.
    selection.setBox(2, 1, 3000, 1000);
    QVERIFY(selection.active());
    QVERIFY(selection.hasBand());
    QCOMPARE(selection.start(), 1.0);
    QCOMPARE(selection.lowHz(), 1000.0);
    QCOMPARE(selection.highHz(), 3000.0);

    selection.setRange(1, 2);
    QVERIFY(!selection.hasBand());
    QCOMPARE(selection.highHz(), 0.0);

    // A band of no height is a plain time range.
    selection.setBox(1, 2, 500, 500);
    QVERIFY(selection.active());
    QVERIFY(!selection.hasBand());
}

void TestPlotSelection::reportsChangesOnly()
{
    PlotSelection selection;
    QSignalSpy changes(&selection, &PlotSelection::changed);
    selection.clear();
    QCOMPARE(changes.count(), 0);
    selection.setRange(1, 2);
    // Ordered, this is 1 to 2 again, so no second signal is due.
    selection.setRange(2, 1);
    QCOMPARE(changes.count(), 1);
    // The times stay 1 to 2; the added band alone counts as a change.
    selection.setBox(1, 2, 10, 20);
    QCOMPARE(changes.count(), 2);
    selection.clear();
    selection.clear();
    QCOMPARE(changes.count(), 3);
    QVERIFY(!selection.active());
}

QTEST_GUILESS_MAIN(TestPlotSelection)
#include "tst_plotselection.moc"
