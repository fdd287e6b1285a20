// Seeking, fitting, following and selecting with the plots, through the real
// main window: clicks, drags, wheel turns and double-clicks at known axis
// coordinates on a ten-minute recording, and the player position, ranges and
// selection read back.
#include "tests/support/menufixture.h"
#include "tests/support/playerprogress.h"

#include "plots/audiowidget.h"
#include "app/mainwidget.h"
#include "playback/playercontrols.h"
#include "app/plotnavigator.h"
#include "plots/plotselection.h"
#include "plots/spectrogramwidget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <qcustomplot.h>

namespace {

// The spectrogram's frequency axis ends at half of this, 4000 Hz, which the fit test expects as
// sampleRate / 2. The frequencies the selection tests use, up to 3500 Hz, have to stay below it.
constexpr int sampleRate = 8000;
// In seconds: the recording is written with 8000 * 600 = 4,800,000 samples, and the player has to
// report 600,000 ms for it. Every time a test clicks or plays at lies inside this length.
constexpr int longSeconds = 600;

// How far a seek may land from the time asked for.
constexpr qint64 seekTolerance = 50;

// The band a plot draws the selection with.
QCPItemRect* bandOf(QCustomPlot* plot)
{
    // The first rectangle in the plot's item order wins, so another QCPItemRect added to a plot
    // ahead of the band would be taken for it. Null means that the plot holds no rectangle at all.
    for (int i = 0; i < plot->itemCount(); ++i) {
        if (auto* rect = qobject_cast<QCPItemRect*>(plot->item(i)))
            return rect;
    }
    return nullptr;
}

// Ten significant digits, because the ranges are compared exactly: with the usual six, 599.99 and
// 599.990001 would print alike and a failure would seem to compare equal values.
QString show(const QCPRange& range)
{
    return QStringLiteral("[%1, %2]").arg(range.lower, 0, 'g', 10).arg(range.upper, 0, 'g', 10);
}

// A macro and not a function, so that a failure is reported at the caller's line and leaves the
// calling test. Both arguments are written out twice, so they must have no side effects. The
// comparison is exact on both ends.
#define COMPARE_RANGE(actual, expected)                                                                                \
    QVERIFY2((actual) == (expected), qPrintable(show(actual) + QStringLiteral(" instead of ") + show(expected)))

// Gives widget pixels at half the height of the plot area, for gestures where only the time
// matters. The time is rounded to a whole pixel, so the point can stand for a time up to half a
// pixel away from the one asked for.
QPoint pointAt(QCustomPlot* plot, double seconds)
{
    const QRect area = plot->axisRect()->rect();
    return QPoint(qRound(plot->xAxis->coordToPixel(seconds)), area.center().y());
}

// The same with a value on the vertical axis: hertz on the spectrogram. The value has to be within
// the axis range in view, or the point falls outside the plot area.
QPoint pointAt(QCustomPlot* plot, double seconds, double value)
{
    return QPoint(qRound(plot->xAxis->coordToPixel(seconds)), qRound(plot->yAxis->coordToPixel(value)));
}

} // namespace

// Qt Test runs init and cleanup around every data row, so each row starts in a new window with the
// long recording loaded. Tests can therefore change ranges, swap plots or leave the player running
// without putting anything back.
class TestPlotNavigator : public MenuTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clickSeeksToTheTimeUnderThePointer_data();
    void clickSeeksToTheTimeUnderThePointer();
    void dragAndWheelKeepTheirWork_data();
    void dragAndWheelKeepTheirWork();
    void doubleClickFitsBothPlots_data();
    void doubleClickFitsBothPlots();
    void playbackTurnsPages_data();
    void playbackTurnsPages();
    void shiftDragSelectsOnBothPlots_data();
    void shiftDragSelectsOnBothPlots();
    void edgesOfTheSelectionDrag_data();
    void edgesOfTheSelectionDrag();
    void zoomToSelection_data();
    void zoomToSelection();
    void selectionClears_data();
    void selectionClears();
    void noSelectionWithoutARecording();

private:
    QCustomPlot* plotNamed(const QString& name) const;
    // The plot whose time axis the tests set; the other one is expected to take over the range.
    // The answer changes with reverseGraph, so ask again after a swap and do not keep the pointer
    // from before it.
    QCustomPlot* leaderPlot() const;
    QCustomPlot* followerPlot() const;
    void chooseLongRecording();
    void playFrom(qint64 milliseconds);
    qint64 position() const;

    // The pixel of a plot's time axis, in seconds: the most a drag's ends may
    // be read off by.
    static double pixelSeconds(QCustomPlot* plot);
    PlotSelection* selection() const;

    // Not owned: it is read from the window's QML context in init and is valid only as long as
    // that window.
    PlotNavigator* navigator = nullptr;
};

double TestPlotNavigator::pixelSeconds(QCustomPlot* plot)
{
    // With 200 s in view on a plot area 1000 pixels wide this gives 0.2 s. It depends on the
    // current range, so work it out after the range is set.
    return plot->xAxis->range().size() / plot->axisRect()->width();
}

PlotSelection* TestPlotNavigator::selection() const
{
    return menu->window().selection();
}

void TestPlotNavigator::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so no window is opened without the
    // sound server.
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "run through CTest: the pulseaudio fixture sets PULSE_SERVER");
    applyProgramLook();
}

void TestPlotNavigator::init()
{
    QVERIFY(startFixture());
    fixture->writeWav(QStringLiteral("/sons/long.wav"), sampleRate, sampleRate * longSeconds);
    // One species with one file: this is what produces the entry "Butor - 1 fichier(s)" that
    // chooseLongRecording clicks. Adding a file or renaming the species here changes that text.
    fixture->writeCatalogue(
        QJsonObject{{"Oiseaux", QJsonObject{{"Butor", QJsonObject{{"sons", QJsonArray{"/sons/long.wav"}}}}}}});
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    menu->player()->setMuted(true);
    // The conversion gives null when the property is missing or holds another type, and the check
    // after it stops the row before the pointer is used.
    navigator = menu->view()->rootContext()->contextProperty("plotnavigation").value<PlotNavigator*>();
    QVERIFY(navigator);
    chooseLongRecording();
}

void TestPlotNavigator::cleanup()
{
    // Dropped before the fixture ends, so that the pointer does not outlive the window it came
    // from.
    navigator = nullptr;
    // Whatever endFixture returns fails the row, even when all the checks of the test itself
    // passed.
    const QStringList messages = endFixture();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

void TestPlotNavigator::chooseLongRecording()
{
    // The spy has to exist before the click, or a track announced during the click would be
    // missed. It is new on each call, so the count of 1 also holds when a test chooses the
    // recording a second time.
    QSignalSpy loaded(menu->playerControls(), &PlayerControls::newTrack);
    menu->click(menu->speciesEntry(QStringLiteral("Butor - 1 fichier(s)")));
    PLAYER_COMPARE(menu->player(), loaded.count(), 1);
    // Waiting for the full duration as well means that the player knows the length of the
    // recording before a test seeks in it.
    PLAYER_COMPARE(menu->player(), menu->player()->duration(), qint64(longSeconds) * 1000);
}

QCustomPlot* TestPlotNavigator::plotNamed(const QString& name) const
{
    // Any name other than "waveform" gives the spectrogram's plot, so a misspelt name in a data
    // row would quietly test the spectrogram.
    return name == QLatin1String("waveform") ? MenuWindow::plotOf(menu->audioWidget())
                                             : MenuWindow::plotOf(menu->spectrogramWidget());
}

QCustomPlot* TestPlotNavigator::leaderPlot() const
{
    // True means that the spectrogram leads. followerPlot reads the same flag the other way round,
    // so the two never return the same plot.
    return plotNamed(menu->window().spectroOrAudio() ? "spectrogram" : "waveform");
}

QCustomPlot* TestPlotNavigator::followerPlot() const
{
    return plotNamed(menu->window().spectroOrAudio() ? "waveform" : "spectrogram");
}

qint64 TestPlotNavigator::position() const
{
    return menu->player()->position();
}

void TestPlotNavigator::playFrom(qint64 milliseconds)
{
    // The play button toggles: on a playing track the same call pauses, as the click test uses it.
    // playFrom therefore needs a player that is not already playing.
    menu->playerControls()->playClicked();
    PLAYER_COMPARE(menu->player(), menu->player()->state(), QMediaPlayer::PlayingState);
    // The state turns at once, the media pipeline later: a seek sent before it
    // runs can leave it standing at that position on a busy machine, while it
    // says it plays.
    PLAYER_VERIFY(menu->player(), position() > 0);
    QString account;
    // A check that fails in here returns only to the calling test, which runs on; the row is
    // marked as failed all the same.
    QVERIFY2(
        playerprogress::seekPlaying(
            menu->player(), [&] { menu->playerControls()->seekMilliseconds(milliseconds); }, milliseconds, &account),
        qPrintable(account));
}

void TestPlotNavigator::clickSeeksToTheTimeUnderThePointer_data()
{
    QTest::addColumn<QString>("plot");
    QTest::addColumn<QString>("state");
    // The visible time range; an empty one leaves the whole recording in view.
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("seconds");

    QTest::newRow("spectrogram, whole recording, stopped") << "spectrogram"
                                                           << "stopped" << 0.0 << 0.0 << 437.3;
    QTest::newRow("waveform, whole recording, stopped") << "waveform"
                                                        << "stopped" << 0.0 << 0.0 << 123.4;
    QTest::newRow("spectrogram, zoomed in, playing") << "spectrogram"
                                                     << "playing" << 300.0 << 310.0 << 307.25;
    QTest::newRow("waveform, zoomed in, paused") << "waveform"
                                                 << "paused" << 580.0 << 582.0 << 581.111;
    // playFrom has taken the player to about 1000 ms before this click, so ending within 50 ms of
    // a time near 13 ms shows a real seek back and not a position left at the start.
    QTest::newRow("spectrogram, near the start, paused") << "spectrogram"
                                                         << "paused" << 0.0 << 1.0 << 0.013;
}

void TestPlotNavigator::clickSeeksToTheTimeUnderThePointer()
{
    QFETCH(QString, plot);
    QFETCH(QString, state);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, seconds);

    if (state != QLatin1String("stopped"))
        playFrom(1000);
    if (state == QLatin1String("paused")) {
        // The second press on the play button pauses, so the click is tried on a track that has
        // played and holds its position.
        menu->playerControls()->playClicked();
        PLAYER_COMPARE(menu->player(), menu->player()->state(), QMediaPlayer::PausedState);
    }
    if (to > from)
        leaderPlot()->xAxis->setRange(from, to);
    // The row's plot may be the follower; it then shows the range set on the leader above.
    QCustomPlot* target = plotNamed(plot);
    target->replot();

    const QPoint point = pointAt(target, seconds);
    // The expected time is read back from the pixel, not taken from the row. With 600 s across
    // 1000 pixels one pixel is 0.6 s, so rounding alone can move the time by 300 ms, far more than
    // seekTolerance allows.
    const double underPointer = target->xAxis->pixelToCoord(point.x());
    const qint64 expected = qRound64(underPointer * 1000);
    const QCPRange rangeBefore = target->xAxis->range();
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);

    PLAYER_VERIFY(menu->player(), qAbs(position() - expected) <= seekTolerance);
    // A click moves neither plot.
    QCOMPARE(target->xAxis->range(), rangeBefore);
    // Playing and paused have to survive the click. A stopped row sets no expectation and accepts
    // the state the player is in.
    const QMediaPlayer::State expectedState = state == QLatin1String("playing")  ? QMediaPlayer::PlayingState
                                              : state == QLatin1String("paused") ? QMediaPlayer::PausedState
                                                                                 : menu->player()->state();
    QCOMPARE(menu->player()->state(), expectedState);
    if (state != QLatin1String("stopped"))
        return;
    // Play then starts from there.
    menu->playerControls()->playClicked();
    PLAYER_COMPARE(menu->player(), menu->player()->state(), QMediaPlayer::PlayingState);
    // The upper bound leaves a slow machine time to play on past the 300 ms asked for. The lower
    // bound catches a start from the beginning: the stopped rows click near 437 s and 123 s, so a
    // position close to 0 fails.
    QVERIFY(playerprogress::letPlay(menu->player(), 300));
    QVERIFY2(position() >= expected - seekTolerance && position() < expected + 3000,
             qPrintable(QString::number(position())));
}

void TestPlotNavigator::dragAndWheelKeepTheirWork_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("drag") << "drag";
    QTest::newRow("small drag past the click slop") << "small drag";
    QTest::newRow("wheel") << "wheel";
}

// Dragging pans and the wheel zooms as they always did; neither seeks.
void TestPlotNavigator::dragAndWheelKeepTheirWork()
{
    QFETCH(QString, gesture);
    QCustomPlot* plot = leaderPlot();
    plot->xAxis->setRange(100, 200);
    plot->replot();
    // Parked at 0, far from the 100 to 200 s in view, so a seek to any time under the pointer
    // would change the position.
    menu->playerControls()->seekMilliseconds(0);
    const qint64 before = position();
    const QPoint start = pointAt(plot, 150);
    // The range is 100 s wide, so a plot area of 800 pixels gives 8 pixels per second. Dragging
    // 200 pixels to the right then moves the lower end back by 25 s, from 100 to 75.
    const double pixelsPerSecond = plot->axisRect()->width() / 100.0;

    if (gesture == QLatin1String("wheel")) {
        // An angle of 120 is one notch of a common mouse wheel, turned forward. sendEvent delivers
        // it before returning, so the new range can be read on the next line.
        QWheelEvent wheel(start, plot->mapToGlobal(start), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &wheel);
        QVERIFY(plot->xAxis->range().size() < 100);
        QVERIFY(plot->xAxis->range().contains(150));
    } else {
        // Two pixels past the slop is just too far for a click, so this drag has to pan by its few
        // pixels and must not seek.
        const int pixels = gesture == QLatin1String("drag") ? 200 : PlotNavigator::clickSlop + 2;
        drag(plot, start, start + QPoint(pixels, 0));
        // QCOMPARE allows for rounding when it compares doubles, which this division needs; the
        // range comparisons elsewhere are exact.
        QCOMPARE(plot->xAxis->range().lower, 100 - pixels / pixelsPerSecond);
    }
    QCOMPARE(followerPlot()->xAxis->range(), plot->xAxis->range());
    // That nothing happens cannot be waited for as a condition, so a fixed pause gives a late seek
    // the time to show.
    QTest::qWait(200);
    QCOMPARE(position(), before);
}

void TestPlotNavigator::doubleClickFitsBothPlots_data()
{
    QTest::addColumn<QString>("plot");
    QTest::addColumn<bool>("swapped");
    QTest::newRow("on the spectrogram") << "spectrogram" << false;
    QTest::newRow("on the waveform") << "waveform" << false;
    QTest::newRow("on the spectrogram, plots swapped") << "spectrogram" << true;
    QTest::newRow("on the waveform, plots swapped") << "waveform" << true;
}

void TestPlotNavigator::doubleClickFitsBothPlots()
{
    QFETCH(QString, plot);
    QFETCH(bool, swapped);
    QCustomPlot* wave = plotNamed("waveform");
    QCustomPlot* spectro = plotNamed("spectrogram");
    // The spectrogram's own fit after loading: its map's time cells and 0 to
    // half the sample rate.
    const QCPRange mapTime = spectro->xAxis->range();
    QCOMPARE(spectro->yAxis->range(), QCPRange(0, sampleRate / 2));
    if (swapped)
        menu->window().reverseGraph();

    // Zoomed in on both axes of both plots, each on its own.
    wave->xAxis->setRange(200, 210);
    spectro->xAxis->setRange(50, 51);
    wave->yAxis->setRange(-0.1, 0.2);
    spectro->yAxis->setRange(1000, 1500);
    QCustomPlot* target = plotNamed(plot);
    target->replot();
    // Aimed at the middle of the range the target itself shows, so the pointer is inside the plot
    // area whatever the range settings above did to the other plot.
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, pointAt(target, target->xAxis->range().center()));

    // Both plots take the time span of the leader: the spectrogram's map normally, the waveform's
    // data once swapped. The two spans need not end at the same instant, which is why the end is
    // checked against 600 s with 0.02 s to spare.
    const QCPRange time = swapped ? PlotNavigator::timeSpan(wave) : mapTime;
    QCOMPARE(leaderPlot()->xAxis->range(), time);
    QCOMPARE(followerPlot()->xAxis->range(), time);
    QVERIFY(qAbs(time.upper - longSeconds) < 0.02);
    QCOMPARE(wave->yAxis->range(), QCPRange(-1, 1));
    QCOMPARE(spectro->yAxis->range(), QCPRange(0, sampleRate / 2));
}

void TestPlotNavigator::playbackTurnsPages_data()
{
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<bool>("follow");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    // Where playback starts, how far it plays, and the range expected then.
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("until");
    QTest::addColumn<double>("expectedFrom");
    QTest::addColumn<double>("expectedTo");

    // Playback starts before the right edge at 12 s and runs past it, so the page turns while the
    // cursor moves. The page is 2 s wide, and the next one is 12 to 14 s.
    QTest::newRow("zoomed in: one page on") << false << true << 10.0 << 12.0 << 11.6 << 12.3 << 12.0 << 14.0;
    QTest::newRow("zoomed in, plots swapped") << true << true << 10.0 << 12.0 << 11.6 << 12.3 << 12.0 << 14.0;
    // Pages are whole widths counted from the range in view: 30.8 s is 20.8 s past 10, which is
    // ten full pages of 2 s, so the page starts at 10 + 10 * 2 = 30 s.
    QTest::newRow("cursor far ahead: the page that holds it")
        << false << true << 10.0 << 12.0 << 30.5 << 30.8 << 30.0 << 32.0;
    // Backwards the count rounds down: 5.3 s is 4.7 s before 10, or -2.35 pages, so the page is
    // the third one back and starts at 10 - 3 * 2 = 4 s.
    QTest::newRow("cursor behind: the page that holds it") << false << true << 10.0 << 12.0 << 5.0 << 5.3 << 4.0 << 6.0;
    // The cursor crosses 12 s as in the first row, but the range has to stay where it was set.
    QTest::newRow("following off") << false << false << 10.0 << 12.0 << 11.6 << 12.3 << 10.0 << 12.0;
    // Asked for more than the recording, the plots show it whole, 0 to the
    // spectrogram's last frame.
    QTest::newRow("whole recording in view") << false << true << -5.0 << 605.0 << 11.6 << 12.3 << 0.0 << 599.99;
}

void TestPlotNavigator::playbackTurnsPages()
{
    QFETCH(bool, swapped);
    QFETCH(bool, follow);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, start);
    QFETCH(double, until);
    QFETCH(double, expectedFrom);
    QFETCH(double, expectedTo);

    QQuickItem* check = menu->item(QStringLiteral("followCheck"));
    QVERIFY(check);
    QVERIFY(check->property("checked").toBool());
    QVERIFY(navigator->followPlayback());
    if (!follow) {
        // The check box itself is clicked and not the navigator's property set, so the row also
        // covers the link from the one to the other.
        menu->click(menu->item(QStringLiteral("controlVisibility")));
        menu->click(check);
        QVERIFY(!check->property("checked").toBool());
        QVERIFY(!navigator->followPlayback());
    }
    if (swapped)
        menu->window().reverseGraph();
    leaderPlot()->xAxis->setRange(from, to);

    // The plots go by the position the player controls report, which may lag
    // behind the player's own.
    QSignalSpy reports(menu->playerControls(), &PlayerControls::newPosition);
    // The rows count in seconds and playFrom in milliseconds: 11.6 becomes 11600.
    playFrom(qint64(start * 1000));
    // The reports are in seconds. playFrom plays briefly from the beginning before it seeks, but
    // reports from there lie below the end time of every row, so they cannot end this wait early.
    PLAYER_VERIFY(menu->player(), !reports.isEmpty() && reports.last().first().toDouble() > until);
    COMPARE_RANGE(leaderPlot()->xAxis->range(), QCPRange(expectedFrom, expectedTo));
    COMPARE_RANGE(followerPlot()->xAxis->range(), QCPRange(expectedFrom, expectedTo));
}

void TestPlotNavigator::shiftDragSelectsOnBothPlots_data()
{
    QTest::addColumn<QString>("plot");
    QTest::addColumn<bool>("swapped");
    // Held as int and turned back into Qt::KeyboardModifiers for the drag, since the type of a
    // data column has to be known to Qt's meta-type system.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("box");

    const int shift = Qt::ShiftModifier;
    const int both = Qt::ShiftModifier | Qt::ControlModifier;
    QTest::newRow("spectrogram") << "spectrogram" << false << shift << false;
    QTest::newRow("waveform") << "waveform" << false << shift << false;
    QTest::newRow("spectrogram, plots swapped") << "spectrogram" << true << shift << false;
    QTest::newRow("waveform, plots swapped") << "waveform" << true << shift << false;
    QTest::newRow("box on the spectrogram") << "spectrogram" << false << both << true;
    QTest::newRow("box on the spectrogram, plots swapped") << "spectrogram" << true << both << true;
    // The waveform has no frequency axis, so Ctrl adds nothing there and the selection must come
    // out without a band.
    QTest::newRow("Ctrl on the waveform: a time range") << "waveform" << false << both << false;
}

// From 200 s to 140 s (leftwards) and, on the spectrogram, 3000 Hz to 1000 Hz;
// neither plot pans and nothing seeks.
void TestPlotNavigator::shiftDragSelectsOnBothPlots()
{
    QFETCH(QString, plot);
    QFETCH(bool, swapped);
    QFETCH(int, modifiers);
    QFETCH(bool, box);

    if (swapped)
        menu->window().reverseGraph();
    leaderPlot()->xAxis->setRange(100, 300);
    QCustomPlot* target = plotNamed(plot);
    // Worked out after the swap, so that target and other are always the two different plots,
    // whichever of them leads.
    QCustomPlot* other = target == leaderPlot() ? followerPlot() : leaderPlot();
    for (QCustomPlot* each : {target, other})
        each->replot();
    menu->playerControls()->seekMilliseconds(0);
    const qint64 before = position();
    const bool spectrogram = plot == QLatin1String("spectrogram");
    // On the spectrogram the drag also goes down from 3000 to 1000 Hz in the rows without Ctrl,
    // which shows that vertical travel alone makes no band. The selection has to order its ends
    // itself: 140 before 200, although the drag began at 200.
    const QPoint from = spectrogram ? pointAt(target, 200, 3000) : pointAt(target, 200);
    const QPoint to = spectrogram ? pointAt(target, 140, 1000) : pointAt(target, 140);
    drag(target, from, to, Qt::KeyboardModifiers(modifiers));

    QVERIFY(selection()->active());
    // Each end of the drag was rounded to a pixel, so the selection can match 140 and 200 s only
    // to within one pixel's worth of time.
    const double slack = pixelSeconds(target);
    QVERIFY2(qAbs(selection()->start() - 140) <= slack, qPrintable(QString::number(selection()->start())));
    QVERIFY2(qAbs(selection()->end() - 200) <= slack, qPrintable(QString::number(selection()->end())));
    QCOMPARE(selection()->hasBand(), box);
    if (box) {
        const double hertzSlack = target->yAxis->range().size() / target->axisRect()->height();
        QVERIFY2(qAbs(selection()->lowHz() - 1000) <= hertzSlack, qPrintable(QString::number(selection()->lowHz())));
        QVERIFY2(qAbs(selection()->highHz() - 3000) <= hertzSlack, qPrintable(QString::number(selection()->highHz())));
    }
    COMPARE_RANGE(target->xAxis->range(), QCPRange(100, 300));
    COMPARE_RANGE(other->xAxis->range(), QCPRange(100, 300));

    // Both plots draw it: across the waveform's height, as a box on the
    // spectrogram when it has a band.
    QCustomPlot* spectro = plotNamed("spectrogram");
    for (QCustomPlot* each : {target, other}) {
        QCPItemRect* band = bandOf(each);
        QVERIFY(band);
        QVERIFY(band->visible());
        // Compared with the selection and not with 140 and 200: the pixel rounding is already in
        // the selection, and the band has to repeat it.
        QCOMPARE(band->topLeft->coords().x(), selection()->start());
        QCOMPARE(band->bottomRight->coords().x(), selection()->end());
        const bool drawnAsBox = box && each == spectro;
        // A vertical position given as a ratio of the axis rectangle keeps the band at full height
        // however the vertical axis is zoomed. Plot coordinates tie a box to its frequencies
        // instead.
        QCOMPARE(band->topLeft->typeY(), drawnAsBox ? QCPItemPosition::ptPlotCoords : QCPItemPosition::ptAxisRectRatio);
        if (drawnAsBox)
            QCOMPARE(band->topLeft->coords().y(), selection()->highHz());
        // Drawn where the selection lies, in the colour of the band.
        const QImage picture = each->toPixmap().toImage();
        // 170 s is the middle of the selected 140 to 200 s, and 250 s is in view but outside it.
        // Both pixels are taken from one row, which for a box is at 2000 Hz, halfway between its
        // edges.
        const int middle = qRound(each->xAxis->coordToPixel(170));
        const int row = drawnAsBox ? qRound(each->yAxis->coordToPixel(2000)) : each->axisRect()->rect().center().y();
        const int outside = qRound(each->xAxis->coordToPixel(250));
        QVERIFY2(picture.pixelColor(middle, row) != picture.pixelColor(outside, row), "the band is not drawn");
    }
    QTest::qWait(200);
    QCOMPARE(position(), before);
}

void TestPlotNavigator::edgesOfTheSelectionDrag_data()
{
    QTest::addColumn<QString>("plot");
    QTest::addColumn<bool>("box");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    // The selection is 150 … 200 s (1000 … 3000 Hz for a box); each edge is
    // dragged 20 s (500 Hz) outwards, the start past the end.
    QTest::newRow("end, waveform") << "waveform" << false << "end" << 150.0 << 220.0 << 0.0 << 0.0;
    QTest::newRow("start, spectrogram") << "spectrogram" << false << "start" << 130.0 << 200.0 << 0.0 << 0.0;
    // The dragged start passes the end at 200 s and stops at 230 s, so the two change places: the
    // old end becomes the start, and the dragged edge becomes the end.
    QTest::newRow("start past the end") << "waveform" << false << "start past end" << 200.0 << 230.0 << 0.0 << 0.0;
    QTest::newRow("end of a box") << "spectrogram" << true << "end" << 150.0 << 220.0 << 1000.0 << 3000.0;
    QTest::newRow("top of a box") << "spectrogram" << true << "high" << 150.0 << 200.0 << 1000.0 << 3500.0;
    QTest::newRow("bottom of a box") << "spectrogram" << true << "low" << 150.0 << 200.0 << 500.0 << 3000.0;
}

void TestPlotNavigator::edgesOfTheSelectionDrag()
{
    QFETCH(QString, plot);
    QFETCH(bool, box);
    QFETCH(QString, edge);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, low);
    QFETCH(double, high);

    leaderPlot()->xAxis->setRange(100, 300);
    QCustomPlot* target = plotNamed(plot);
    target->replot();
    // Set directly and not by a drag, so the edges lie at exact values and only the drag under
    // test brings in pixel rounding.
    if (box)
        selection()->setBox(150, 200, 1000, 3000);
    else
        selection()->setRange(150, 200);

    QPoint from;
    QPoint to;
    if (edge == QLatin1String("end")) {
        // The side edges are gripped at 2000 Hz, halfway up the box, so that neither the top nor
        // the bottom edge is near the pointer.
        from = pointAt(target, 200, 2000);
        to = pointAt(target, 220, 2000);
    } else if (edge == QLatin1String("start")) {
        from = pointAt(target, 150, 2000);
        to = pointAt(target, 130, 2000);
    } else if (edge == QLatin1String("start past end")) {
        from = pointAt(target, 150);
        to = pointAt(target, 230);
    } else if (edge == QLatin1String("high")) {
        // The top and bottom edges are gripped at 175 s, midway between the sides, for the same
        // reason.
        from = pointAt(target, 175, 3000);
        to = pointAt(target, 175, 3500);
    } else {
        from = pointAt(target, 175, 1000);
        to = pointAt(target, 175, 500);
    }
    // 2000 is a frequency and lies far off the waveform's vertical axis, so the points for that
    // plot would fall outside it. They are moved to half height, where only the time counts.
    if (plot == QLatin1String("waveform")) {
        from.setY(target->axisRect()->rect().center().y());
        to.setY(from.y());
    }
    // No modifier is held: what makes this a change of the selection and not a pan is that the
    // drag begins on an edge.
    drag(target, from, to);

    const double slack = pixelSeconds(target);
    QVERIFY2(qAbs(selection()->start() - start) <= slack, qPrintable(QString::number(selection()->start())));
    QVERIFY2(qAbs(selection()->end() - end) <= slack, qPrintable(QString::number(selection()->end())));
    QCOMPARE(selection()->hasBand(), box);
    if (box) {
        const double hertzSlack = target->yAxis->range().size() / target->axisRect()->height();
        QVERIFY2(qAbs(selection()->lowHz() - low) <= hertzSlack, qPrintable(QString::number(selection()->lowHz())));
        QVERIFY2(qAbs(selection()->highHz() - high) <= hertzSlack, qPrintable(QString::number(selection()->highHz())));
    }
    // The edge's drag is no pan.
    COMPARE_RANGE(target->xAxis->range(), QCPRange(100, 300));
}

void TestPlotNavigator::zoomToSelection_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("box");
    QTest::addColumn<bool>("swapped");
    QTest::newRow("Z, time range") << "key" << false << false;
    QTest::newRow("Z, box, plots swapped") << "key" << true << true;
    QTest::newRow("button, box") << "button" << true << false;
}

void TestPlotNavigator::zoomToSelection()
{
    QFETCH(QString, how);
    QFETCH(bool, box);
    QFETCH(bool, swapped);

    if (swapped)
        menu->window().reverseGraph();
    QCustomPlot* spectro = plotNamed("spectrogram");
    // Kept because zooming to a plain time range must leave the frequency axis as it was; only a
    // box sets it.
    const QCPRange frequencies = spectro->yAxis->range();
    if (box)
        selection()->setBox(12.5, 14.25, 1200, 2400);
    else
        selection()->setRange(12.5, 14.25);
    if (how == QLatin1String("key")) {
        // Qt matches a window's shortcuts only while that window is active, so it is made active
        // before the key is sent.
        QApplication::setActiveWindow(&menu->window());
        QTest::keyClick(&menu->window(), Qt::Key_Z);
    } else {
        QQuickItem* button = menu->item(QStringLiteral("zoomSelectionButton"));
        QVERIFY(button);
        // The button is shown by the QML scene once there is a selection, which may take a turn of
        // the event loop, so the click waits for it.
        QTRY_VERIFY(button->isVisible());
        menu->click(button);
    }
    // No mouse is involved here, so no pixel rounding either, and the ranges have to match the
    // selection exactly.
    COMPARE_RANGE(leaderPlot()->xAxis->range(), QCPRange(12.5, 14.25));
    COMPARE_RANGE(followerPlot()->xAxis->range(), QCPRange(12.5, 14.25));
    COMPARE_RANGE(spectro->yAxis->range(), box ? QCPRange(1200, 2400) : frequencies);
}

void TestPlotNavigator::selectionClears_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("clears");
    QTest::newRow("one Escape stops only") << "Escape" << false;
    QTest::newRow("a second Escape") << "Escape Escape" << true;
    // With Space in between, the second Escape counts as a first one again and leaves the
    // selection alone.
    QTest::newRow("Escape, Space, Escape") << "Escape Space Escape" << false;
    QTest::newRow("the button") << "button" << true;
    QTest::newRow("a new recording") << "recording" << true;
}

void TestPlotNavigator::selectionClears()
{
    QFETCH(QString, how);
    QFETCH(bool, clears);

    // Playback has to be running, or the first Escape would have nothing to stop.
    playFrom(3000);
    selection()->setBox(1, 2, 100, 200);
    QApplication::setActiveWindow(&menu->window());
    if (how == QLatin1String("button")) {
        QQuickItem* button = menu->item(QStringLiteral("clearSelectionButton"));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        menu->click(button);
    } else if (how == QLatin1String("recording")) {
        // The same file is chosen again: loading a track is enough to clear the selection, even
        // when the recording does not change.
        chooseLongRecording();
    } else {
        // Each word is one key press, and every word other than Space is sent as Escape.
        for (const QString& key : how.split(QLatin1Char(' ')))
            QTest::keyClick(&menu->window(), key == QLatin1String("Space") ? Qt::Key_Space : Qt::Key_Escape);
        // Escape stops as it did.
        PLAYER_VERIFY(menu->player(), menu->player()->state() != QMediaPlayer::PlayingState);
    }
    QCOMPARE(!selection()->active(), clears);
    // Clearing hides the band but leaves its item in the plot, so bandOf still finds it and only
    // its visibility tells.
    for (QCustomPlot* each : {plotNamed("waveform"), plotNamed("spectrogram")})
        QCOMPARE(bandOf(each)->visible(), !clears);
}

// A recording that is not shown leaves empty plots, on which nothing is
// selected (the spectrogram's empty map still spans a little time).
void TestPlotNavigator::noSelectionWithoutARecording()
{
    // init has loaded the recording, so both plots have to be emptied before the drags.
    menu->audioWidget()->clearTrack();
    menu->spectrogramWidget()->clearTrack();
    for (const char* name : {"spectrogram", "waveform"}) {
        QCustomPlot* plot = plotNamed(name);
        const QRect area = plot->axisRect()->rect();
        // Given in pixels, because times mean little on an empty plot. From a quarter of the width
        // left of the centre to a quarter right of it, the drag covers half the plot, for instance
        // 400 of 800 pixels, so it cannot pass for a click.
        drag(plot, area.center() - QPoint(area.width() / 4, 0), area.center() + QPoint(area.width() / 4, 0),
             Qt::ShiftModifier);
        QVERIFY2(!selection()->active(), name);
    }
}

// The generated moc file is included after this because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestPlotNavigator)
#include "tst_plotnavigator.moc"
