#include "plots/waveformgraph.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Both passes over the same points: the graph's own and the library's.
class SamplingProbe : public WaveformGraph
{
public:
    using WaveformGraph::WaveformGraph;

    QVector<QCPGraphData> ours() const { return sampled(false); }
    QVector<QCPGraphData> library() const { return sampled(true); }

private:
    QVector<QCPGraphData> sampled(bool byLibrary) const
    {
        QCPGraphDataContainer::const_iterator begin;
        QCPGraphDataContainer::const_iterator end;
        getVisibleDataBounds(begin, end, QCPDataRange(0, dataCount()));
        // Already holding a point: the passes add to what the vector holds.
        QVector<QCPGraphData> out{QCPGraphData(-1, -1)};
        if (byLibrary)
            QCPGraph::getOptimizedLineData(&out, begin, end);
        else
            getOptimizedLineData(&out, begin, end);
        return out;
    }
};

enum Shape
{
    Noise,
    Sine,
    Steady,
    // Uneven times with stretches of several pixels without a point, where
    // the intervals keep their first and last values.
    Gaps,
};

QVector<QCPGraphData> pointsOf(Shape shape, int count, double rate)
{
    QVector<QCPGraphData> points(count);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> level(-1.0, 1.0);
    double key = 0;
    for (int i = 0; i < count; ++i) {
        switch (shape) {
        case Noise:
            points[i] = QCPGraphData(i / rate, level(random));
            break;
        case Sine:
            points[i] = QCPGraphData(i / rate, std::sin(i * 0.001));
            break;
        case Steady:
            points[i] = QCPGraphData(i / rate, 0.25);
            break;
        case Gaps:
            key += (i % 50000 < 3 ? 2000.0 : 1.0) / rate;
            points[i] = QCPGraphData(key, level(random));
            break;
        }
    }
    return points;
}

bool samePoints(const QVector<QCPGraphData>& a, const QVector<QCPGraphData>& b, QString* where)
{
    if (a.size() != b.size()) {
        *where = QStringLiteral("%1 points against %2").arg(a.size()).arg(b.size());
        return false;
    }
    for (int i = 0; i < a.size(); ++i) {
        // Bit for bit, as the same arithmetic gives them.
        if (std::memcmp(&a[i], &b[i], sizeof(QCPGraphData)) != 0) {
            *where = QStringLiteral("point %1: (%2, %3) against (%4, %5)")
                         .arg(i)
                         .arg(a[i].key, 0, 'g', 17)
                         .arg(a[i].value, 0, 'g', 17)
                         .arg(b[i].key, 0, 'g', 17)
                         .arg(b[i].value, 0, 'g', 17);
            return false;
        }
    }
    return true;
}

} // namespace

class TestWaveformGraph : public QObject
{
    Q_OBJECT

private slots:
    void samplingIsTheLibrarys_data();
    void samplingIsTheLibrarys();
    void drawingIsTheLibrarys();
};

void TestWaveformGraph::samplingIsTheLibrarys_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("reversed");

    const double rate = 44100.0;
    const int minute = 60 * 44100;
    // A minute of points on plots of a few widths, the whole of it or zoomed.
    QTest::newRow("noise, whole, 1000 px") << int(Noise) << minute << 1000 << 0.0 << 60.0 << false;
    QTest::newRow("noise, whole, 313 px") << int(Noise) << minute << 313 << 0.0 << 60.0 << false;
    QTest::newRow("noise, whole, 2917 px") << int(Noise) << minute + 7 << 2917 << 0.0 << 60.0 << false;
    QTest::newRow("noise, middle third") << int(Noise) << minute << 1000 << 20.0 << 40.0 << false;
    QTest::newRow("noise, past both ends") << int(Noise) << minute << 1000 << -13.3 << 71.9 << false;
    QTest::newRow("noise, odd range") << int(Noise) << minute << 977 << 1.0 / 3 << 59.0 + 1.0 / 7 << false;
    QTest::newRow("noise, reversed axis") << int(Noise) << minute << 1000 << 0.0 << 60.0 << true;
    QTest::newRow("sine, whole") << int(Sine) << minute << 1000 << 0.0 << 60.0 << false;
    QTest::newRow("steady, whole") << int(Steady) << minute << 1000 << 0.0 << 60.0 << false;
    QTest::newRow("gaps, whole") << int(Gaps) << minute << 1000 << 0.0 << 1.3 * 60 << false;
    QTest::newRow("gaps, zoomed") << int(Gaps) << minute << 1500 << 10.0 << 30.0 << false;
    // Few points a pixel, and too few to share out: the library's pass.
    QTest::newRow("three points a pixel") << int(Noise) << 3 * 100000 << 100000 / 3 << 0.0 << 300000 / rate << false;
    QTest::newRow("short") << int(Noise) << 5000 << 1000 << 0.0 << 5000 / rate << false;
    QTest::newRow("zoomed in to few points") << int(Noise) << minute << 1000 << 30.0 << 30.01 << false;
}

void TestWaveformGraph::samplingIsTheLibrarys()
{
    QFETCH(int, shape);
    QFETCH(int, count);
    QFETCH(int, width);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, reversed);

    QCustomPlot plot;
    plot.resize(width + 100, 300);
    auto* probe = new SamplingProbe(plot.xAxis, plot.yAxis);
    probe->data()->set(pointsOf(Shape(shape), count, 44100.0), true);
    plot.xAxis->setRange(from, to);
    plot.xAxis->setRangeReversed(reversed);
    // Lays the axis rectangle out, which sets the pixels the keys map to.
    plot.replot();

    const QVector<QCPGraphData> library = probe->library();
    QString where;
    QVERIFY2(samePoints(probe->ours(), library, &where), qPrintable(where));
    // The case is one where sampling does something, or none that it skips.
    if (count >= 1000000 && to - from > 1)
        QVERIFY(library.size() < count / 100);
}

void TestWaveformGraph::drawingIsTheLibrarys()
{
    // The same ten seconds of noise through the library's graph and this one.
    const QVector<QCPGraphData> points = pointsOf(Noise, 10 * 44100, 44100.0);
    QImage pictures[2];
    for (int ours = 0; ours < 2; ++ours) {
        QCustomPlot plot;
        plot.resize(800, 300);
        QCPGraph* graph = ours ? new WaveformGraph(plot.xAxis, plot.yAxis) : new QCPGraph(plot.xAxis, plot.yAxis);
        graph->setPen(QPen(QColor("#66DEFF"), 1));
        graph->data()->set(points, true);
        plot.xAxis->setRange(0, 10);
        plot.yAxis->setRange(-1.1, 1.1);
        plot.replot();
        pictures[ours] = plot.toPixmap(800, 300).toImage();
    }
    QVERIFY(!pictures[0].isNull());
    QCOMPARE(pictures[1], pictures[0]);
}

QTEST_MAIN(TestWaveformGraph)
#include "tst_waveformgraph.moc"
