// Seeking, fitting and following with the plots, through the real main window:
// clicks, drags, wheel turns and double-clicks at known axis coordinates on a
// ten-minute recording, and the player position and ranges read back.
#include "tests/support/menufixture.h"
#include "tests/support/playerprogress.h"

#include "plots/audiowidget.h"
#include "app/mainwidget.h"
#include "playback/playercontrols.h"
#include "app/plotnavigator.h"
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

constexpr int sampleRate = 8000;
constexpr int longSeconds = 600;

// How far a seek may land from the time asked for.
constexpr qint64 seekTolerance = 50;

void sendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget->mapToGlobal(point), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A press, moves to `to` in a few steps, and a release, as a hand makes them.
void drag(QWidget* widget, QPoint from, QPoint to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        sendMouse(widget, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

QString show(const QCPRange& range)
{
    return QStringLiteral("[%1, %2]").arg(range.lower, 0, 'g', 10).arg(range.upper, 0, 'g', 10);
}

#define COMPARE_RANGE(actual, expected)                                                                                \
    QVERIFY2((actual) == (expected), qPrintable(show(actual) + QStringLiteral(" instead of ") + show(expected)))

QPoint pointAt(QCustomPlot* plot, double seconds)
{
    const QRect area = plot->axisRect()->rect();
    return QPoint(qRound(plot->xAxis->coordToPixel(seconds)), area.center().y());
}

} // namespace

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

private:
    QCustomPlot* plotNamed(const QString& name) const;
    QCustomPlot* leaderPlot() const;
    QCustomPlot* followerPlot() const;
    void chooseLongRecording();
    void playFrom(qint64 milliseconds);
    qint64 position() const;

    PlotNavigator* navigator = nullptr;
};

void TestPlotNavigator::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "run through CTest: the pulseaudio fixture sets PULSE_SERVER");
    applyProgramLook();
}

void TestPlotNavigator::init()
{
    QVERIFY(startFixture());
    fixture->writeWav(QStringLiteral("/sons/long.wav"), sampleRate, sampleRate * longSeconds);
    fixture->writeCatalogue(
        QJsonObject{{"Oiseaux", QJsonObject{{"Butor", QJsonObject{{"sons", QJsonArray{"/sons/long.wav"}}}}}}});
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    menu->player()->setMuted(true);
    navigator = menu->view()->rootContext()->contextProperty("plotnavigation").value<PlotNavigator*>();
    QVERIFY(navigator);
    chooseLongRecording();
}

void TestPlotNavigator::cleanup()
{
    navigator = nullptr;
    const QStringList messages = endFixture();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

void TestPlotNavigator::chooseLongRecording()
{
    QSignalSpy loaded(menu->playerControls(), &PlayerControls::newTrack);
    menu->click(menu->speciesEntry(QStringLiteral("Butor - 1 fichier(s)")));
    PLAYER_COMPARE(menu->player(), loaded.count(), 1);
    PLAYER_COMPARE(menu->player(), menu->player()->duration(), qint64(longSeconds) * 1000);
}

QCustomPlot* TestPlotNavigator::plotNamed(const QString& name) const
{
    return name == QLatin1String("waveform") ? MenuWindow::plotOf(menu->audioWidget())
                                             : MenuWindow::plotOf(menu->spectrogramWidget());
}

QCustomPlot* TestPlotNavigator::leaderPlot() const
{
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
    menu->playerControls()->playClicked();
    PLAYER_COMPARE(menu->player(), menu->player()->state(), QMediaPlayer::PlayingState);
    // The state turns at once, the media pipeline later: a seek sent before it
    // runs can leave it standing at that position on a busy machine, while it
    // says it plays.
    PLAYER_VERIFY(menu->player(), position() > 0);
    QString account;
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
        menu->playerControls()->playClicked();
        PLAYER_COMPARE(menu->player(), menu->player()->state(), QMediaPlayer::PausedState);
    }
    if (to > from)
        leaderPlot()->xAxis->setRange(from, to);
    QCustomPlot* target = plotNamed(plot);
    target->replot();

    const QPoint point = pointAt(target, seconds);
    const double underPointer = target->xAxis->pixelToCoord(point.x());
    const qint64 expected = qRound64(underPointer * 1000);
    const QCPRange rangeBefore = target->xAxis->range();
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);

    PLAYER_VERIFY(menu->player(), qAbs(position() - expected) <= seekTolerance);
    // A click moves neither plot.
    QCOMPARE(target->xAxis->range(), rangeBefore);
    const QMediaPlayer::State expectedState = state == QLatin1String("playing")  ? QMediaPlayer::PlayingState
                                              : state == QLatin1String("paused") ? QMediaPlayer::PausedState
                                                                                 : menu->player()->state();
    QCOMPARE(menu->player()->state(), expectedState);
    if (state != QLatin1String("stopped"))
        return;
    // Play then starts from there.
    menu->playerControls()->playClicked();
    PLAYER_COMPARE(menu->player(), menu->player()->state(), QMediaPlayer::PlayingState);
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
    menu->playerControls()->seekMilliseconds(0);
    const qint64 before = position();
    const QPoint start = pointAt(plot, 150);
    const double pixelsPerSecond = plot->axisRect()->width() / 100.0;

    if (gesture == QLatin1String("wheel")) {
        QWheelEvent wheel(start, plot->mapToGlobal(start), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &wheel);
        QVERIFY(plot->xAxis->range().size() < 100);
        QVERIFY(plot->xAxis->range().contains(150));
    } else {
        const int pixels = gesture == QLatin1String("drag") ? 200 : PlotNavigator::clickSlop + 2;
        drag(plot, start, start + QPoint(pixels, 0));
        QCOMPARE(plot->xAxis->range().lower, 100 - pixels / pixelsPerSecond);
    }
    QCOMPARE(followerPlot()->xAxis->range(), plot->xAxis->range());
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
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, pointAt(target, target->xAxis->range().center()));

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

    QTest::newRow("zoomed in: one page on") << false << true << 10.0 << 12.0 << 11.6 << 12.3 << 12.0 << 14.0;
    QTest::newRow("zoomed in, plots swapped") << true << true << 10.0 << 12.0 << 11.6 << 12.3 << 12.0 << 14.0;
    QTest::newRow("cursor far ahead: the page that holds it")
        << false << true << 10.0 << 12.0 << 30.5 << 30.8 << 30.0 << 32.0;
    QTest::newRow("cursor behind: the page that holds it") << false << true << 10.0 << 12.0 << 5.0 << 5.3 << 4.0 << 6.0;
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
    playFrom(qint64(start * 1000));
    PLAYER_VERIFY(menu->player(), !reports.isEmpty() && reports.last().first().toDouble() > until);
    COMPARE_RANGE(leaderPlot()->xAxis->range(), QCPRange(expectedFrom, expectedTo));
    COMPARE_RANGE(followerPlot()->xAxis->range(), QCPRange(expectedFrom, expectedTo));
}

QTEST_MAIN(TestPlotNavigator)
#include "tst_plotnavigator.moc"
