/*
 * Checks how an AudioWidget draws the recording held by the Track singleton. A test fills the
 * Track, usually through loadTrack(), and then calls updateGraph() or setLoadedFileLabel(), since
 * the widget takes up new data or a new name only on those calls. Results are read back from the
 * QCustomPlot inside the widget: points, ranges, title text and readout. Signal spies are attached
 * after the setup steps, so they count only what the tested call causes. The Track puts one 0.0
 * before the samples, so a recording of n frames gives n + 1 points.
 */
#include "plots/audiowidget.h"
#include "tests/plots/plotfixture.h"
#include "recording/track.h"

#include <QtTest>
#include <cmath>

using plotfixture::loadTrack;
using plotfixture::plotOf;

// Lets a QVariant hand back a QCPRange, which value<QCPRange>() needs when the arguments of
// axisChange are read from a signal spy.
Q_DECLARE_METATYPE(QCPRange)

class TestAudioWidget : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy finds argument types by name at run time, so the type has to be registered before
    // the first spy on axisChange is made.
    void initTestCase() { qRegisterMetaType<QCPRange>("QCPRange"); }
    // Runs after every test function and after every data row, so no name, format or samples carry
    // over through the singleton. The widgets are locals of the tests and are already gone by
    // then.
    void cleanup() { Track::destroyInstance(); }

    void constructionSetsUpWaveform();
    void metaObjectOrderAndNames();
    void titleFollowsTrackName();
    void blankUntilTheFirstRecording();
    // Qt Test calls the `_data` slot first and then runs the slot without that suffix once per
    // row, so the two names must change together.
    void updateGraphPlotsEveryValue_data();
    void updateGraphPlotsEveryValue();
    void updateGraphTwiceGivesSameGraph();
    void levelAxisHoldsLoudRecordings_data();
    void levelAxisHoldsLoudRecordings();
    void unusableSampleRateGivesEmptyGraph_data();
    void unusableSampleRateGivesEmptyGraph();
    void emptyRecordingKeepsRange();
    void clearTrackEmptiesGraphAndTitle();
    void cursorMoveMatchesWholeReplot();
    void readoutTellsNearestSample_data();
    void readoutTellsNearestSample();
};

// Gives null when the top cell holds something other than a text element, so the construction test
// verifies the pointer before using it.
static QCPTextElement* titleOf(QCustomPlot* plot)
{
    return qobject_cast<QCPTextElement*>(plot->plotLayout()->element(0, 0));
}

void TestAudioWidget::constructionSetsUpWaveform()
{
    AudioWidget widget;
    QCustomPlot* plot = plotOf(&widget);

    QCOMPARE(plot->plotLayout()->rowCount(), 2);
    QCPTextElement* title = titleOf(plot);
    QVERIFY(title);
    QCOMPARE(title->text(), QString());
    QCOMPARE(title->font().family(), QString("helvetica"));
    QCOMPARE(title->font().pointSize(), 11);
    QCOMPARE(title->font().weight(), 50);
    QVERIFY(!title->font().italic());
    QCOMPARE(title->textColor(), QColor(102, 108, 118, 255));
    // The title occupies row 0, so the axis rectangle has to sit in row 1 and still be the plot's
    // first one.
    QCOMPARE(plot->plotLayout()->element(1, 0), plot->axisRect(0));

    // Wheel zoom on the time axis only, no dragging, until a zoom mode is set.
    QCOMPARE(plot->interactions(), QCP::Interactions(QCP::iRangeZoom));
    QCOMPARE(plot->axisRect(0)->rangeZoom(), Qt::Orientations(Qt::Horizontal));

    // QPen equality also compares style, cap and join, so these are spelled out along with colour
    // and width.
    const QPen axisPen(QColor("#6b7b89"), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        QCOMPARE(axis->basePen(), axisPen);
        QCOMPARE(axis->tickLabelColor(), QColor("#6b7b89"));
        QVERIFY(!axis->grid()->subGridVisible());
        QCOMPARE(axis->grid()->zeroLinePen().style(), Qt::NoPen);
        QCOMPARE(axis->upperEnding().style(), QCPLineEnding::esSpikeArrow);
        QCOMPARE(axis->upperEnding().width(), 8.0);
        QCOMPARE(axis->upperEnding().length(), 10.0);
        QVERIFY(!axis->upperEnding().inverted());
    }
    QCOMPARE(plot->yAxis->tickPen(), axisPen);
    QCOMPARE(plot->yAxis->subTickPen(), axisPen);
    QCOMPARE(plot->yAxis->grid()->pen(), QPen(QColor(140, 140, 140), 1, Qt::SolidLine));
    QCOMPARE(plot->yAxis->grid()->subGridPen(), QPen(QColor(80, 80, 80), 1, Qt::SolidLine));
    QVERIFY(plot->yAxis->ticker());
    // The level axis must count in plain numbers and the time axis in times, so the cast has to
    // fail here and succeed for the x axis.
    QVERIFY(!plot->yAxis->ticker().dynamicCast<QCPAxisTickerTime>());
    QCOMPARE(plot->yAxis->ticker()->tickCount(), 1);
    QVERIFY(plot->xAxis->ticker().dynamicCast<QCPAxisTickerTime>());
    QCOMPARE(plot->xAxis->label(), QStringLiteral("Temps"));
    QCOMPARE(plot->yAxis->label(), QStringLiteral("Niveau"));
    QCOMPARE(plot->yAxis->labelColor(), QColor("#6b7b89"));
    QCOMPARE(plot->yAxis->range(), QCPRange(-0.7, 0.7));
    QCOMPARE(plot->graph(0)->pen(), QPen(QColor("#66DEFF"), 1));
    QVERIFY(plot->graph(0)->adaptiveSampling());
    QCOMPARE(plot->graph(0)->dataCount(), 0);
}

void TestAudioWidget::blankUntilTheFirstRecording()
{
    AudioWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    // A snapshot of what is visible now; it has to be taken again after updateGraph() to see the
    // change.
    plotfixture::Shown shown = plotfixture::shownBy(plot);
    QVERIFY(!shown.axes);
    QVERIFY(!shown.cursor);
    QCOMPARE(shown.line, QStringLiteral("Choisissez une espèce"));

    loadTrack(8000, QVector<qint16>(800, 1000));
    widget.updateGraph();
    shown = plotfixture::shownBy(plot);
    QVERIFY(shown.axes);
    QVERIFY(shown.cursor);
    QCOMPARE(shown.line, QString());
    // A recording that cannot be drawn afterwards empties the plot, axes kept.
    widget.clearTrack();
    QVERIFY(plotfixture::shownBy(plot).axes);
}

// setLoadedFileLabel() only puts the Track's name into the title element. It must not replot by
// itself, which the spy checks after both calls.
void TestAudioWidget::titleFollowsTrackName()
{
    AudioWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);

    Track::instance()->setName("Rougegorge familier");
    widget.setLoadedFileLabel();
    QCOMPARE(titleOf(plot)->text(), QString("Rougegorge familier"));
    QCOMPARE(replots.count(), 0);

    // An empty name blanks the text but must keep the element: without it the layout would lose
    // its first row and the axis rectangle would no longer be at row 1.
    Track::instance()->setName(QString());
    widget.setLoadedFileLabel();
    QCOMPARE(titleOf(plot)->text(), QString());
    QCOMPARE(plot->plotLayout()->rowCount(), 2);
    QCOMPARE(plot->plotLayout()->element(0, 0), titleOf(plot));
    QCOMPARE(replots.count(), 0);
}

void TestAudioWidget::updateGraphPlotsEveryValue_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("frames");

    QTest::newRow("one second at 44100 Hz") << 44100 << 44100;
    QTest::newRow("8000 Hz") << 8000 << 1234;
    // One frame still gives two points, the leading 0.0 and the sample.
    QTest::newRow("single frame") << 22050 << 1;
    // Points made in several runs side by side: every boundary between them.
    QTest::newRow("a minute at 48000 Hz") << 48000 << 60 * 48000;
}

void TestAudioWidget::updateGraphPlotsEveryValue()
{
    QFETCH(int, sampleRate);
    QFETCH(int, frames);

    QVector<qint16> samples(frames);
    // A sawtooth with a period of 7 samples from -29490 to 29490, which fits in a qint16.
    // Neighbouring values differ, so a point shifted by one is noticed. Sample 0 is already -3 ×
    // 9830, so even the single-frame row reaches the peak expected below.
    for (int i = 0; i < frames; ++i)
        samples[i] = static_cast<qint16>((i % 7 - 3) * 9830);
    loadTrack(sampleRate, samples);

    AudioWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    QSignalSpy changes(&widget, &AbstractPlot::axisChange);
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    widget.updateGraph();

    const QVector<qreal> values = Track::instance()->getData();
    const int count = values.size();
    QCOMPARE(count, frames + 1);
    QSharedPointer<QCPGraphDataContainer> points = plot->graph(0)->data();
    QCOMPARE(points->size(), count);
    // The keys are compared with a plain !=, which is exact, whereas QCOMPARE on doubles allows a
    // small relative difference. The widget must therefore compute each key as index times step;
    // adding up the step would collect rounding errors over 2,880,001 points.
    const double step = 1.0 / sampleRate;
    for (int i = 0; i < count; ++i) {
        const QCPGraphData& point = *(points->constBegin() + i);
        if (point.key != i * step || point.value != values.at(i))
            QFAIL(qPrintable(QString("point %1 is (%2, %3)").arg(i).arg(point.key).arg(point.value)));
    }
    if (sampleRate == 8000)
        QCOMPARE((points->constBegin() + 1000)->key, 1000 * 0.000125);
    // 44100 frames give 44101 values, so the last index is 44100 and its key 44100 / 44100 = 1 s.
    if (sampleRate == 44100)
        QCOMPARE((points->constEnd() - 1)->key, 1.0);

    // The range ends one step after the last point, at count × step: with one frame at 22050 Hz
    // that is 2 / 22050 s, while the last point is at 1 / 22050 s.
    QCOMPARE(plot->xAxis->range(), QCPRange(0, count * step));
    // Louder than ±0.7: the level axis reaches 5 % past the peak, 3 × 9830 / 32768.
    const double peak = 3 * 9830 / 32768.0;
    QCOMPARE(plot->yAxis->range(), QCPRange(-peak * 1.05, peak * 1.05));
    // One call gives exactly one axisChange, carrying the final range, and one replot; setting the
    // ranges must not cause extra ones.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<QCPRange>(), QCPRange(0, count * step));
    QCOMPARE(replots.count(), 1);
}

void TestAudioWidget::levelAxisHoldsLoudRecordings_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("loudAt"); // the frame of the loudest sample
    QTest::addColumn<int>("loudest");
    QTest::addColumn<double>("shown"); // the axis' upper bound, its lower one the opposite

    QTest::newRow("quiet") << 1000 << 500 << 16384 << 0.7;
    // The limit of 0.7 lies between two sample values, as 0.7 × 32768 = 22937.6. 22937 stays on
    // the fixed range, while 22938 is just above it and takes the 5 % margin, so the bound jumps
    // from 0.7 to about 0.735.
    QTest::newRow("just under 0.7") << 1000 << 10 << 22937 << 0.7;
    QTest::newRow("just over 0.7") << 1000 << 10 << 22938 << 22938 / 32768.0 * 1.05;
    QTest::newRow("loud upwards") << 1000 << 999 << 29491 << 29491 / 32768.0 * 1.05;
    // -32768 / 32768 is -1.0, so the bound is 1.05. The magnitude 32768 does not fit in a qint16,
    // so the peak has to be found in a wider type.
    QTest::newRow("loud downwards, at full scale") << 1000 << 0 << -32768 << 1.05;
    // Points made in several runs side by side: the peak in the last of them.
    QTest::newRow("loud near the end of a long one")
        << 60 * 48000 << 60 * 48000 - 3 << -26000 << 26000 / 32768.0 * 1.05;
    QTest::newRow("silent") << 1000 << 0 << 0 << 0.7;
}

void TestAudioWidget::levelAxisHoldsLoudRecordings()
{
    QFETCH(int, frames);
    QFETCH(int, loudAt);
    QFETCH(int, loudest);
    QFETCH(double, shown);

    // The rest of the recording at a quarter of full scale, either way.
    QVector<qint16> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[i] = static_cast<qint16>(i % 2 ? 8192 : -8192);
    // Only the silent row gets here; without this its background would be at 0.25 instead of 0.
    // The loud sample is written after the fill, which would otherwise wipe it out.
    if (std::abs(loudest) < 8192)
        samples.fill(0);
    samples[loudAt] = static_cast<qint16>(loudest);

    AudioWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    loadTrack(44100, samples);
    widget.updateGraph();
    QCOMPARE(plot->yAxis->range(), QCPRange(-shown, shown));

    // A quiet recording after it, and no recording, are back at ±0.7.
    loadTrack(44100, QVector<qint16>(100, 1000));
    // The peak is 1000 / 32768, about 0.03, so the axis has to shrink again and not keep the
    // largest peak seen so far.
    widget.updateGraph();
    QCOMPARE(plot->yAxis->range(), QCPRange(-0.7, 0.7));
    loadTrack(44100, samples);
    widget.updateGraph();
    // The loud recording was drawn again just before, so it is clearTrack() itself that has to
    // reset the level axis.
    widget.clearTrack();
    QCOMPARE(plot->yAxis->range(), QCPRange(-0.7, 0.7));
}

void TestAudioWidget::updateGraphTwiceGivesSameGraph()
{
    loadTrack(16000, plotfixture::sine(16000, 3000, 440));
    AudioWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    widget.updateGraph();
    // The points are copied out because the graph's container is filled anew by the next call;
    // holding on to the container could compare the graph with itself.
    QVector<QCPGraphData> first(plot->graph(0)->data()->constBegin(), plot->graph(0)->data()->constEnd());
    widget.updateGraph();
    QVector<QCPGraphData> second(plot->graph(0)->data()->constBegin(), plot->graph(0)->data()->constEnd());
    QCOMPARE(second.size(), 3001);
    // Comes before the loop, which indexes both vectors by the size of the first.
    QCOMPARE(second.size(), first.size());
    for (int i = 0; i < first.size(); ++i) {
        QCOMPARE(second.at(i).key, first.at(i).key);
        QCOMPARE(second.at(i).value, first.at(i).value);
    }

    // A shorter track afterwards replaces the points, none left over.
    loadTrack(16000, plotfixture::sine(16000, 100, 440));
    widget.updateGraph();
    QCOMPARE(plot->graph(0)->dataCount(), 101);
    QCOMPARE(plot->xAxis->range(), QCPRange(0, 101.0 / 16000));
}

void TestAudioWidget::unusableSampleRateGivesEmptyGraph_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -44100;
    QTest::newRow("unset") << -1;
}

// A good recording is drawn first, so the empty graph proves that old points are removed and not
// merely that none were added.
void TestAudioWidget::unusableSampleRateGivesEmptyGraph()
{
    QFETCH(int, sampleRate);

    loadTrack(8000, plotfixture::sine(8000, 800, 300));
    AudioWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    widget.updateGraph();
    const QCPRange before = plot->xAxis->range();

    loadTrack(sampleRate, plotfixture::sine(8000, 800, 300));
    QSignalSpy changes(&widget, &AbstractPlot::axisChange);
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    widget.updateGraph();
    QCOMPARE(plot->graph(0)->dataCount(), 0);
    QCOMPARE(plot->xAxis->range(), before);
    // The time range stays as it was, so there is no change to announce. One replot is still
    // needed to take the old curve off the screen.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(replots.count(), 1);
}

void TestAudioWidget::emptyRecordingKeepsRange()
{
    AudioWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    // A range set by hand, so that keeping it can be told apart from setting a new one.
    plot->xAxis->setRange(0, 3);

    // A channel count of 0 leaves the Track without any value.
    QAudioFormat format = monoFormat(44100);
    format.setChannelCount(0);
    Track::instance()->setFormat(format);
    QByteArray bytes(64, '\0');
    Track::instance()->setData(bytes);
    // Confirms the precondition: if the Track held values here, the checks below would no longer
    // be about an empty recording.
    QVERIFY(Track::instance()->getData().isEmpty());

    widget.updateGraph();
    QCOMPARE(plot->graph(0)->dataCount(), 0);
    QCOMPARE(plot->xAxis->range(), QCPRange(0, 3));
}

// A recording that is not drawn leaves nothing of the one before: no points
// and no species name; the next track is drawn as usual.
void TestAudioWidget::clearTrackEmptiesGraphAndTitle()
{
    AudioWidget widget;
    QCustomPlot* plot = plotOf(&widget);
    loadTrack(8000, QVector<qint16>(800, 1000));
    Track::instance()->setName("Rougegorge familier");
    widget.setLoadedFileLabel();
    widget.updateGraph();
    QCOMPARE(plot->graph(0)->dataCount(), 801);

    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    widget.clearTrack();
    QCOMPARE(plot->graph(0)->dataCount(), 0);
    QCOMPARE(titleOf(plot)->text(), QString());
    // Emptying the graph and blanking the title share a single replot.
    QCOMPARE(replots.count(), 1);

    // clearTrack() empties the view only. The Track still has its name and samples, so both come
    // back without loading again.
    widget.setLoadedFileLabel();
    widget.updateGraph();
    QCOMPARE(plot->graph(0)->dataCount(), 801);
    QCOMPARE(titleOf(plot)->text(), QString("Rougegorge familier"));
}

// The recording lasts 16000 / 8000 = 2 s, so the cursor positions 0.25, 1.2 and 1.9 s all lie
// within it.
void TestAudioWidget::cursorMoveMatchesWholeReplot()
{
    loadTrack(8000, plotfixture::sine(8000, 16000, 3));
    AudioWidget widget;
    plotfixture::showForPictures(&widget);
    Track::instance()->setName("Mésange bleue");
    widget.setLoadedFileLabel();
    widget.updateGraph();
    plotfixture::checkCursorMoveMatchesWholeReplot(&widget, 0.25, 1.2);
    // A failed check inside the helper returns only from the helper, so the test has to stop
    // itself before the second move.
    if (QTest::currentTestFailed())
        return;
    plotfixture::checkCursorMoveMatchesWholeReplot(&widget, 1.2, 1.9);
}

void TestAudioWidget::readoutTellsNearestSample_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<QString>("text");

    // At 8000 Hz value i is at i / 8000 s; the Track's leading 0.0 is value 0,
    // so sample s of the recording is value s + 1.
    QTest::newRow("a sample") << 1001 / 8000.0 << "Temps 0:00.125\nNiveau -0.2500";
    // Value 1001 is the nearest one from 1000.5 to 1001.5. The level is what tells a wrong choice:
    // its neighbours are near 0.0305 instead of -0.25, while values 1000 to 1002 all read 0:00.125
    // when rounded to milliseconds.
    QTest::newRow("just before the next") << 1001.4 / 8000.0 << "Temps 0:00.125\nNiveau -0.2500";
    QTest::newRow("just after the previous") << 1000.6 / 8000.0 << "Temps 0:00.125\nNiveau -0.2500";
    QTest::newRow("the leading zero") << 0.0 << "Temps 0:00.000\nNiveau 0.0000";
    // Value 16000 is the last sample, 32765 / 32768 = 0.99991, and lies exactly at 2 s. Beyond it,
    // as in the next row at 60 s, the readout is empty.
    QTest::newRow("the last value") << 16000 / 8000.0 << "Temps 0:02.000\nNiveau 0.9999";
    QTest::newRow("a minute on") << 480000 / 8000.0 << "";
    QTest::newRow("before the start") << -0.01 << "";
}

void TestAudioWidget::readoutTellsNearestSample()
{
    QFETCH(double, time);
    QFETCH(QString, text);

    // Two seconds whose sample s is s / 32768, but -0.25 at sample 1000 and
    // 0.9999 at the end.
    QVector<qint16> samples(16000);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = qint16(i);
    samples[1000] = -8192;
    samples.last() = 32765;
    loadTrack(8000, samples);
    AudioWidget widget;
    plotfixture::showForPictures(&widget);
    widget.updateGraph();
    QCustomPlot* plot = plotOf(&widget);
    // A narrow window around the time, so that a pixel is a small part of a sample step.
    plot->xAxis->setRange(time - 0.001, time + 0.001);
    // The window has to be set after updateGraph(), which shows the whole recording. Its 0.002 s
    // span 16 sample steps of 0.000125 s; the row at 1001.4 is only 0.1 step away from where the
    // nearest value changes, so a coarser view could pick the wrong one.
    plot->replot();

    QCOMPARE(plotfixture::readoutAt(plot, time, 0.1), text);
}

// The view is the menu document's context property `audiograph`: its slots are
// reachable there by name, and a rename would surface only as a QML error.
void TestAudioWidget::metaObjectOrderAndNames()
{
    // The lists are compared entry by entry, so a new, renamed or reordered method fails here.
    // clearTrack(), which the tests call from C++, is not among the methods listed.
    QCOMPARE(plotfixture::ownMethods(AudioWidget::staticMetaObject),
             QStringList({"updateGraph() ", "setLoadedFileLabel() "}));
}

// Creates the application object that widgets need before running the tests. The moc output is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAudioWidget)
#include "tst_audiowidget.moc"
