// The configuration panel of the menu document against the real main window:
// playback rate, zoom modes and zoom steps of the two plots, colour range,
// gradient and its inversion, and the swap of the plots.

#include "tests/support/menufixture.h"

#include "plots/audiowidget.h"
#include "app/mainwidget.h"
#include "playback/playercontrols.h"
#include "plots/spectrogramwidget.h"
#include "recording/track.h"
#include "tests/support/soundfilewriter.h"

#include <QGridLayout>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

#include <qcustomplot.h>

namespace {

// The two factors are near inverses: 0.85 * 1.17647 is 0.9999995, so a step in and a step out
// bring a range back to its width within a rounding error. They must match the factors the program
// applies, since the expected ranges are worked out from them.
constexpr double zoomIn = 0.85;
constexpr double zoomOut = 1.17647;

// One zoom step of a range about its centre.
QCPRange scaled(const QCPRange& range, double factor)
{
    // Both bounds keep the centre and only their distance to it is multiplied: [0, 10] with 0.85
    // has centre 5 and becomes [0.75, 9.25].
    const double centre = (range.lower + range.upper) / 2;
    return QCPRange(centre + (range.lower - centre) * factor, centre + (range.upper - centre) * factor);
}

bool sameRange(const QCPRange& a, const QCPRange& b)
{
    // The tolerance grows with the larger bound of the first range and does not fall below 1e-9.
    // With an upper bound of 4000 it is 4e-6; a range such as [0, 0.02] still gets 1e-9 rather
    // than nearly nothing.
    const double tolerance = 1e-9 * qMax(1.0, qMax(qAbs(a.upper), qAbs(a.lower)));
    return qAbs(a.lower - b.lower) <= tolerance && qAbs(a.upper - b.upper) <= tolerance;
}

QString show(const QCPRange& range)
{
    // Twelve significant digits are enough to show a difference that sameRange() rejects, which
    // the default six could hide in a failure message.
    return QStringLiteral("[%1, %2]").arg(range.lower, 0, 'g', 12).arg(range.upper, 0, 'g', 12);
}

// The colours a gradient gives along its range (its stops may differ by rounding).
bool sameColours(QCPColorGradient a, QCPColorGradient b)
{
    // Samples 101 positions from 0 to 1, both ends included. The gradients are taken by value
    // because QCPColorGradient::color() is not const: it may rebuild the gradient's colour buffer
    // before answering.
    for (int i = 0; i <= 100; ++i) {
        const double t = i / 100.0;
        if (a.color(t, QCPRange(0, 1)) != b.color(t, QCPRange(0, 1)))
            return false;
    }
    return true;
}

// This is a macro so that QVERIFY2 reports the line of the calling test and its return leaves that
// test. The arguments are written out more than once, so pass expressions without side effects.
#define COMPARE_RANGE(actual, expected)                                                                                \
    QVERIFY2(sameRange((actual), (expected)),                                                                          \
             qPrintable(QStringLiteral("%1 is %2, expected %3").arg(#actual, show(actual), show(expected))))

struct CellPosition
{
    // -1 is no position in a grid, so a value that was not filled in equals neither of the cells
    // the swap test expects.
    int row = -1;
    int column = -1;
    int rowSpan = -1;
    int columnSpan = -1;
    bool operator==(const CellPosition& other) const
    {
        // The spans count as well as the position: a plot put in the right row and column but with
        // the wrong width is a mismatch.
        return row == other.row && column == other.column && rowSpan == other.rowSpan && columnSpan == other.columnSpan;
    }
};

} // namespace

// Qt Test calls init() and cleanup() around each data row, not just around each function, so each
// row starts from a new window in its starting state. The rows rely on this: their click sequences
// and list positions assume the panel's initial choices.
class TestConfigurationPanel : public MenuTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void atStartNothingIsSent();
    void configurationTogglesPanel();
    void rateChoice_data();
    void rateChoice();
    void timeExpansionListedForUltrasound();
    void gradientChoice_data();
    void gradientChoice();
    void reverseColours();
    void zoomModes_data();
    void zoomModes();
    void zoomStepWhileSpectrogramLeads_data();
    void zoomStepWhileSpectrogramLeads();
    void zoomStepAfterSwap_data();
    void zoomStepAfterSwap();
    void colourRangeButtons_data();
    void colourRangeButtons();
    void swapPlots();
    void logFrequencyBox();
    void analysisChoice();
    void channelChoice_data();
    void channelChoice();
    void volumeSlider();

private:
    void openPanel();
    // Sets the zoom boxes by clicking them, after one round trip of the
    // horizontal box so that both plots have had the menu's zoom modes.
    void setZoomBoxes(bool x, bool y);
    void addZoomStepRows();
    // Clicks the zoom-in or zoom-out button; returns the factor of one step.
    double clickZoomStep(bool in);
    QCustomPlot* spectroPlot() const;
    QCustomPlot* wavePlot() const;
    QCPColorScale* colourScale() const;
    CellPosition cellOf(QWidget* widget) const;
};

void TestConfigurationPanel::initTestCase()
{
    applyProgramLook();
}

void TestConfigurationPanel::init()
{
    // This comes first because everything below writes through the fixture.
    QVERIFY(startFixture());
    // Two clicks, a loud sample and a softer one, then silence: 199 frames at
    // 8000 Hz make one 10 ms frame of spectrogram that is not silent, whose
    // levels all lie well above zero, so that every step of the colour range
    // gives a usable range.
    QVector<qint16> clicks(199, 0);
    // The samples are half and a quarter of the 16-bit full scale of 32768.
    clicks[0] = 16384;
    clicks[1] = 8192;
    fixture->writeWav(QStringLiteral("/sons/pinson-1.wav"), 8000, clicks);
    fixture->writeWav(QStringLiteral("/sons/pinson-2.wav"), 8000, clicks);
    fixture->writePng(QStringLiteral("/images/pinson.png"), 16, 16);
    QJsonObject family;
    family.insert(
        QStringLiteral("Pinson"),
        QJsonObject{{"sons", QJsonArray{"/sons/pinson-1.wav", "/sons/pinson-2.wav"}}, {"image", "/images/pinson.png"}});
    fixture->writeCatalogue(QJsonObject{{"Passereaux", family}});

    // The window is built on the data directory, so the recordings, the image and the catalogue
    // are written before it.
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    // These checks guard the pointers the tests then use without testing them again. When init()
    // fails, Qt Test does not run the test function.
    QVERIFY(menu->player());
    QVERIFY(spectroPlot());
    QVERIFY(wavePlot());
    QVERIFY(colourScale());
    // Muting is separate from the volume in QMediaPlayer, so volumeSlider() can still read and set
    // real volume values.
    menu->player()->setMuted(true);
}

void TestConfigurationPanel::cleanup()
{
    // Messages left over from the run fail the test. As this runs after each row, the failure
    // falls on the row that caused them, with one message per line.
    const QStringList messages = endFixture();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

QCustomPlot* TestConfigurationPanel::spectroPlot() const
{
    return MenuWindow::plotOf(menu->spectrogramWidget());
}

QCustomPlot* TestConfigurationPanel::wavePlot() const
{
    return MenuWindow::plotOf(menu->audioWidget());
}

QCPColorScale* TestConfigurationPanel::colourScale() const
{
    QCustomPlot* plot = spectroPlot();
    // The colour scale is found as a child object of the spectrogram's plot. Without a plot the
    // result is null, which init() checks.
    return plot ? plot->findChild<QCPColorScale*>() : nullptr;
}

CellPosition TestConfigurationPanel::cellOf(QWidget* widget) const
{
    CellPosition cell;
    QGridLayout* grid = menu->grid();
    // indexOf() finds the widget's place in the layout's item list, and getItemPosition() turns
    // that index into row, column and spans.
    grid->getItemPosition(grid->indexOf(widget), &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
    return cell;
}

void TestConfigurationPanel::openPanel()
{
    QQuickItem* panel = menu->item(QStringLiteral("control"));
    // The button toggles the panel, so it is clicked only while the panel is hidden; a second call
    // leaves an open panel open.
    if (!panel->isVisible())
        menu->click(menu->item(QStringLiteral("controlVisibility")));
    QVERIFY(panel->isVisible());
    menu->settle();
}

void TestConfigurationPanel::setZoomBoxes(bool x, bool y)
{
    QQuickItem* checkX = menu->item(QStringLiteral("checkX"));
    QQuickItem* checkY = menu->item(QStringLiteral("checkY"));
    // Expects the starting state, X checked and Y not. The first click clears X and the second
    // sets it again, so the plots receive the menu's modes instead of keeping those of their
    // construction.
    menu->click(checkX);
    menu->click(checkX);
    QVERIFY(checkX->property("checked").toBool());
    // Y is set before X is cleared, so asking for Y alone passes through both modes on and not
    // through both off, where the wheel would keep its old orientation. For (false, true) the
    // clicks are X, X, Y, X.
    if (y)
        menu->click(checkY);
    if (!x)
        menu->click(checkX);
    QCOMPARE(checkX->property("checked").toBool(), x);
    QCOMPARE(checkY->property("checked").toBool(), y);
}

void TestConfigurationPanel::atStartNothingIsSent()
{
    // The panel is deliberately not opened here: its items are read while hidden and nothing is
    // clicked, so the plots and the player show what they had before any user action.
    QQuickItem* panel = menu->item(QStringLiteral("control"));
    QVERIFY(!panel->isVisible());
    QCOMPARE(menu->item(QStringLiteral("rate"))->property("currentText").toString(), QStringLiteral("x1"));
    QCOMPARE(menu->item(QStringLiteral("colorGradientChoices"))->property("currentText").toString(),
             QStringLiteral("Polaire"));
    QCOMPARE(menu->item(QStringLiteral("colourRangeLabel"))->property("text").toString(),
             QStringLiteral("Échelle \n colorimétrique"));
    QVERIFY(menu->item(QStringLiteral("checkX"))->property("checked").toBool());
    QVERIFY(!menu->item(QStringLiteral("checkY"))->property("checked").toBool());

    // The rate stays the player's default and the plots keep the modes of their
    // own construction, which are those the panel shows: the spectrogram
    // drags and its wheel zooms horizontally, the waveform does not drag and
    // zooms horizontally.
    QCOMPARE(menu->player()->playbackRate(), 1.0);
    QCustomPlot* spectro = spectroPlot();
    QVERIFY(spectro->interactions().testFlag(QCP::iRangeDrag));
    QVERIFY(spectro->interactions().testFlag(QCP::iRangeZoom));
    QCOMPARE(spectro->axisRect()->rangeDrag(), Qt::Horizontal);
    QCOMPARE(spectro->axisRect()->rangeZoom(), Qt::Orientations(Qt::Horizontal));
    QCustomPlot* wave = wavePlot();
    // This tells an untouched plot from one that was sent the panel's state: the same boxes, X
    // checked and Y not, turn waveform dragging on once they have been clicked, as the last row of
    // zoomModes_data() shows.
    QVERIFY(!wave->interactions().testFlag(QCP::iRangeDrag));
    QVERIFY(wave->interactions().testFlag(QCP::iRangeZoom));
    QCOMPARE(wave->axisRect()->rangeZoom(), Qt::Horizontal);
    QCOMPARE(colourScale()->gradient(), QCPColorGradient(QCPColorGradient::gpPolar));
    QVERIFY(menu->window().spectroOrAudio());
}

void TestConfigurationPanel::configurationTogglesPanel()
{
    QQuickItem* panel = menu->item(QStringLiteral("control"));
    QQuickItem* button = menu->item(QStringLiteral("controlVisibility"));
    QCOMPARE(button->property("text").toString(), QStringLiteral("Configuration"));

    // While hidden the panel takes no room: the middle column is narrower while
    // it is shown.
    QQuickItem* middle = menu->item(QStringLiteral("animalItem"));
    // The width is measured before the first click, as the reference for both the narrower column
    // and its return.
    const qreal hiddenWidth = middle->width();
    menu->click(button);
    QVERIFY(panel->isVisible());
    menu->settle();
    QVERIFY(panel->width() > 0);
    QVERIFY(middle->width() < hiddenWidth);

    QQuickItem* rate = menu->item(QStringLiteral("rate"));
    QQuickItem* gradient = menu->item(QStringLiteral("colorGradientChoices"));
    // Entries 7 and 11 differ from the starting ones, 3 and 8, so a panel that reset itself when
    // hidden or shown again would be noticed below.
    QVERIFY(menu->choose(rate, 7));
    QVERIFY(menu->choose(gradient, 11));

    menu->click(button);
    QVERIFY(!panel->isVisible());
    QCOMPARE(middle->width(), hiddenWidth);
    QCOMPARE(rate->property("currentText").toString(), QStringLiteral("x2"));
    QCOMPARE(gradient->property("currentText").toString(), QStringLiteral("Teintes"));

    menu->click(button);
    QVERIFY(panel->isVisible());
    QCOMPARE(rate->property("currentIndex").toInt(), 7);
    QCOMPARE(gradient->property("currentIndex").toInt(), 11);
    // The player and the colour scale are checked too: reopening must not send the starting
    // choices over the ones made.
    QCOMPARE(menu->player()->playbackRate(), 2.0);
    QCOMPARE(colourScale()->gradient(), QCPColorGradient(QCPColorGradient::gpHues));
}

void TestConfigurationPanel::rateChoice_data()
{
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QList<qreal>>("rates");

    // Both columns are lists read in parallel: the rate at a position is the one expected after
    // choosing the entry at that position. Entry i is the speed (i + 1) * 0.25, so 0 gives 0.25
    // and 7 gives 2.0.
    QTest::newRow("x0.25") << QList<int>{0} << QList<qreal>{0.25};
    QTest::newRow("x2") << QList<int>{7} << QList<qreal>{2.0};
    QTest::newRow("x1.5 then x1") << QList<int>{5, 3} << QList<qreal>{1.5, 1.0};
    // Entry 3, x1, comes last because it is current at the start. Chosen in its numeric place at
    // the head of the list it would change nothing and send no signal; after x2 it is a real
    // change.
    QTest::newRow("every entry") << QList<int>{0, 1, 2, 4, 5, 6, 7, 3}
                                 << QList<qreal>{0.25, 0.5, 0.75, 1.25, 1.5, 1.75, 2.0, 1.0};
}

void TestConfigurationPanel::rateChoice()
{
    QFETCH(QList<int>, choices);
    QFETCH(QList<qreal>, rates);

    openPanel();
    // The spy is made once the panel is open, so a rate sent by opening it is not counted; the
    // test of the starting state covers the default.
    QSignalSpy changes(menu->player(), &QMediaPlayer::playbackRateChanged);
    QQuickItem* rate = menu->item(QStringLiteral("rate"));
    for (int choice : choices) {
        QVERIFY(menu->choose(rate, choice));
        QCOMPARE(rate->property("currentIndex").toInt(), choice);
    }
    QList<qreal> seen;
    for (const QList<QVariant>& change : qAsConst(changes))
        seen.append(change.first().toReal());
    // The whole sequence of signals is compared, so a rate sent twice, skipped or sent in passing
    // fails even when the last rate is right.
    QCOMPARE(seen, rates);
    QCOMPARE(menu->player()->playbackRate(), rates.last());
}

// x0.1 is listed after the eight speeds while a recording of 96 kHz is
// current, and goes with it, the list showing the slowest speed left.
void TestConfigurationPanel::timeExpansionListedForUltrasound()
{
    openPanel();
    QQuickItem* rate = menu->item(QStringLiteral("rate"));
    PlayerControls* controls = menu->playerControls();
    // Loads one recording as the only path and waits for it to become current. The spy exists
    // before the load, so a newTrack sent at once is caught, and wait() is entered only when none
    // has come yet. A failed check inside returns from the lambda alone, though the test is still
    // marked as failed.
    const auto loadOnly = [&](const QString& path) {
        QSignalSpy tracks(controls, &PlayerControls::newTrack);
        QStringList paths{path};
        Track::instance()->setPaths(paths);
        controls->loadFiles();
        controls->selectFirstRecording();
        QVERIFY(!tracks.isEmpty() || tracks.wait(10000));
        menu->settle();
    };

    // A speed other than the default is chosen first: were x1 still current, a list that fell back
    // to its default on growing would look the same as one that kept its choice.
    QVERIFY(menu->choose(rate, 5));
    loadOnly(fixture->writeWav(QStringLiteral("/sons/pipistrelle.wav"), 96000, 9600));
    QCOMPARE(rate->property("count").toInt(), 9);
    // The speed chosen stays shown as the list grows.
    QCOMPARE(rate->property("currentText").toString(), QStringLiteral("x1.5"));
    QCOMPARE(menu->player()->playbackRate(), 1.5);
    // Entry 8 is the ninth, present only while the list has its extra speed.
    QVERIFY(menu->choose(rate, 8));
    QCOMPARE(rate->property("currentText").toString(), QStringLiteral("x0.1"));
    QCOMPARE(menu->player()->playbackRate(), 0.1);

    // The 8000 Hz recording takes entry 8 away while it is the current one. The list falls back to
    // entry 0, and the player must follow from 0.1 to 0.25 so that the two still agree.
    loadOnly(fixture->dataDir() + QStringLiteral("/sons/pinson-1.wav"));
    QCOMPARE(rate->property("count").toInt(), 8);
    QCOMPARE(rate->property("currentIndex").toInt(), 0);
    QCOMPARE(rate->property("currentText").toString(), QStringLiteral("x0.25"));
    QCOMPARE(menu->player()->playbackRate(), 0.25);
}

void TestConfigurationPanel::gradientChoice_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QCPColorGradient::GradientPreset>("preset");

    // The positions are also those of the presets in QCustomPlot's enumeration, from gpGrayscale
    // at 0 to gpHues at 11. Position, text and preset are still given separately, so a list in
    // another order fails on the row concerned.
    QTest::newRow("Niveaux de gris") << 0 << QStringLiteral("Niveaux de gris") << QCPColorGradient::gpGrayscale;
    QTest::newRow("Nuit") << 3 << QStringLiteral("Nuit") << QCPColorGradient::gpNight;
    QTest::newRow("Géographie") << 5 << QStringLiteral("Géographie") << QCPColorGradient::gpGeography;
    QTest::newRow("Thermique") << 7 << QStringLiteral("Thermique") << QCPColorGradient::gpThermal;
    QTest::newRow("Spectre") << 9 << QStringLiteral("Spectre") << QCPColorGradient::gpSpectrum;
    QTest::newRow("Teintes") << 11 << QStringLiteral("Teintes") << QCPColorGradient::gpHues;
}

void TestConfigurationPanel::gradientChoice()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QCPColorGradient::GradientPreset, preset);

    openPanel();
    QQuickItem* gradient = menu->item(QStringLiteral("colorGradientChoices"));
    QVERIFY(menu->choose(gradient, index));
    QCOMPARE(gradient->property("currentText").toString(), text);
    // Plain equality works here because both gradients come straight from the same preset, with
    // identical stops.
    QCOMPARE(colourScale()->gradient(), QCPColorGradient(preset));

    // Back to the entry of the start.
    QVERIFY(menu->choose(gradient, 8));
    QCOMPARE(colourScale()->gradient(), QCPColorGradient(QCPColorGradient::gpPolar));
}

void TestConfigurationPanel::reverseColours()
{
    openPanel();
    QQuickItem* gradient = menu->item(QStringLiteral("colorGradientChoices"));
    QVERIFY(menu->choose(gradient, 1));
    QQuickItem* reverse = menu->item(QStringLiteral("reverseColorButton"));
    QCOMPARE(reverse->property("text").toString(), QStringLiteral("Inverser les couleurs"));

    const QCPColorGradient hot(QCPColorGradient::gpHot);
    menu->click(reverse);
    // The inversion puts a stop at 1 - t, so after two of them a stop may differ from the original
    // in its last digits. Colours are therefore compared rather than the gradients themselves.
    QVERIFY(sameColours(colourScale()->gradient(), hot.inverted()));
    // Without this check a gradient that looks the same both ways, or a button that did nothing to
    // it, could pass the line above.
    QVERIFY(!sameColours(colourScale()->gradient(), hot));
    // The inverted gradient is not an entry of its own: the list goes on showing the one it was
    // made from.
    QCOMPARE(gradient->property("currentIndex").toInt(), 1);

    menu->click(reverse);
    QVERIFY(sameColours(colourScale()->gradient(), hot));
    QCOMPARE(gradient->property("currentIndex").toInt(), 1);
}

void TestConfigurationPanel::zoomModes_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("spectroDrag");
    QTest::addColumn<Qt::Orientations>("spectroOrientation");
    QTest::addColumn<bool>("waveDrag");
    QTest::addColumn<Qt::Orientations>("waveOrientation");

    // Orientations apply to dragging and wheel zoom alike; with both modes off
    // dragging stops and the wheel keeps the orientation it had.
    QTest::newRow("check Y while X is checked")
        << QStringList{"checkY"} << true << Qt::Orientations(Qt::Horizontal | Qt::Vertical) << true
        << Qt::Orientations(Qt::Horizontal);
    // The spectrogram goes from horizontal to both and then to vertical. The waveform has a
    // horizontal mode only, so clearing X stops its dragging while its wheel stays horizontal.
    QTest::newRow("then uncheck X") << QStringList{"checkY", "checkX"} << true << Qt::Orientations(Qt::Vertical)
                                    << false << Qt::Orientations(Qt::Horizontal);
    QTest::newRow("uncheck X alone") << QStringList{"checkX"} << false << Qt::Orientations(Qt::Horizontal) << false
                                     << Qt::Orientations(Qt::Horizontal);
    // The boxes end as they began, yet the waveform now drags, which it does not at the start.
    // This is the difference that the round trip in setZoomBoxes() settles before a zoom step is
    // measured.
    QTest::newRow("uncheck and check X") << QStringList{"checkX", "checkX"} << true << Qt::Orientations(Qt::Horizontal)
                                         << true << Qt::Orientations(Qt::Horizontal);
}

void TestConfigurationPanel::zoomModes()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, spectroDrag);
    QFETCH(Qt::Orientations, spectroOrientation);
    QFETCH(bool, waveDrag);
    QFETCH(Qt::Orientations, waveOrientation);

    openPanel();
    // The boxes are clicked in the order of the row, from X checked and Y not; each click toggles,
    // so the same name twice returns to the first state.
    for (const QString& box : qAsConst(clicks))
        menu->click(menu->item(box));

    QCustomPlot* spectro = spectroPlot();
    QCOMPARE(spectro->interactions().testFlag(QCP::iRangeDrag), spectroDrag);
    QVERIFY(spectro->interactions().testFlag(QCP::iRangeZoom));
    QCOMPARE(spectro->axisRect()->rangeZoom(), spectroOrientation);
    // The drag orientation is compared only while dragging is on; with the interaction off it has
    // no effect.
    if (spectroDrag)
        QCOMPARE(spectro->axisRect()->rangeDrag(), spectroOrientation);
    QCustomPlot* wave = wavePlot();
    QCOMPARE(wave->interactions().testFlag(QCP::iRangeDrag), waveDrag);
    QVERIFY(wave->interactions().testFlag(QCP::iRangeZoom));
    QCOMPARE(wave->axisRect()->rangeZoom(), waveOrientation);
    if (waveDrag)
        QCOMPARE(wave->axisRect()->rangeDrag(), waveOrientation);
}

void TestConfigurationPanel::addZoomStepRows()
{
    // Both zoom step tests take these rows, so each combination of boxes is tried with the
    // spectrogram leading and with the waveform leading.
    QTest::addColumn<bool>("x");
    QTest::addColumn<bool>("y");
    QTest::addColumn<bool>("in");

    QTest::newRow("X, zoom in") << true << false << true;
    QTest::newRow("X, zoom out") << true << false << false;
    QTest::newRow("Y, zoom in") << false << true << true;
    QTest::newRow("X and Y, zoom out") << true << true << false;
    QTest::newRow("X and Y, zoom in") << true << true << true;
    // With both boxes clear the step must leave all four axes where they were.
    QTest::newRow("neither, zoom in") << false << false << true;
}

double TestConfigurationPanel::clickZoomStep(bool in)
{
    menu->click(menu->item(in ? QStringLiteral("zoomInButton") : QStringLiteral("zoomOutButton")));
    // The factor is returned so that the caller works out its expected ranges from the button
    // actually clicked.
    return in ? zoomIn : zoomOut;
}

void TestConfigurationPanel::zoomStepWhileSpectrogramLeads_data()
{
    addZoomStepRows();
}

void TestConfigurationPanel::zoomStepWhileSpectrogramLeads()
{
    QFETCH(bool, x);
    QFETCH(bool, y);
    QFETCH(bool, in);

    openPanel();
    setZoomBoxes(x, y);
    QVERIFY(menu->window().spectroOrAudio());

    QCustomPlot* spectro = spectroPlot();
    QCustomPlot* wave = wavePlot();
    // The ranges are read after the boxes are set and just before the step, so the expectation
    // does not depend on what the setup did to them.
    const QCPRange spectroX = spectro->xAxis->range();
    const QCPRange spectroY = spectro->yAxis->range();
    const QCPRange waveX = wave->xAxis->range();
    const QCPRange waveY = wave->yAxis->range();
    const double factor = clickZoomStep(in);

    // Only the spectrogram is stepped, on the axes of its own mode; the
    // waveform's time range follows it and is not stepped a second time.
    const QCPRange expectedX = x ? scaled(spectroX, factor) : spectroX;
    COMPARE_RANGE(spectro->xAxis->range(), expectedX);
    COMPARE_RANGE(spectro->yAxis->range(), y ? scaled(spectroY, factor) : spectroY);
    COMPARE_RANGE(wave->xAxis->range(), x ? expectedX : waveX);
    // The waveform's vertical axis stays put in each row, Y checked or not.
    COMPARE_RANGE(wave->yAxis->range(), waveY);
}

void TestConfigurationPanel::zoomStepAfterSwap_data()
{
    addZoomStepRows();
}

void TestConfigurationPanel::zoomStepAfterSwap()
{
    QFETCH(bool, x);
    QFETCH(bool, y);
    QFETCH(bool, in);

    openPanel();
    setZoomBoxes(x, y);
    // The swap gives the waveform the horizontal mode, whatever the boxes say.
    menu->click(menu->item(QStringLiteral("reverseGraphButton")));
    // From here the waveform leads: its time range drives the spectrogram's, the reverse of the
    // test above.
    QVERIFY(!menu->window().spectroOrAudio());
    QCOMPARE(menu->item(QStringLiteral("checkX"))->property("checked").toBool(), x);
    QCOMPARE(menu->item(QStringLiteral("checkY"))->property("checked").toBool(), y);

    QCustomPlot* spectro = spectroPlot();
    QCustomPlot* wave = wavePlot();
    const QCPRange spectroX = spectro->xAxis->range();
    const QCPRange spectroY = spectro->yAxis->range();
    const QCPRange waveX = wave->xAxis->range();
    const QCPRange waveY = wave->yAxis->range();
    const double factor = clickZoomStep(in);

    // The expectations start as the ranges before the step and are altered only for the checked
    // boxes, so the row with neither box expects no change at all.
    QCPRange expectedWaveX = waveX;
    QCPRange expectedSpectroX = spectroX;
    QCPRange expectedSpectroY = spectroY;
    if (x) {
        // The waveform is stepped and the spectrogram follows its time range ...
        expectedWaveX = scaled(waveX, factor);
        // The follower takes over the leader's range itself and is not scaled from its own earlier
        // one, which matters if the two differed before the step.
        expectedSpectroX = expectedWaveX;
    }
    if (y) {
        // ... and then, with Y, the spectrogram is stepped in its own mode.
        if (x)
            expectedSpectroX = scaled(expectedSpectroX, factor);
        // With both boxes and a zoom in, a time range of [0, 10] becomes [0.75, 9.25] on the
        // waveform, while the spectrogram is stepped once more to [1.3875, 8.6125]. The second
        // step does not travel back to the waveform.
        expectedSpectroY = scaled(spectroY, factor);
    }
    COMPARE_RANGE(wave->xAxis->range(), expectedWaveX);
    COMPARE_RANGE(wave->yAxis->range(), waveY);
    COMPARE_RANGE(spectro->xAxis->range(), expectedSpectroX);
    COMPARE_RANGE(spectro->yAxis->range(), expectedSpectroY);
}

void TestConfigurationPanel::colourRangeButtons_data()
{
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QList<double>>("factors");

    // A factor of 0 stands for the reset to the range of the data.
    QTest::newRow("plus") << QStringList{"plusButton"} << QList<double>{zoomIn};
    QTest::newRow("moins") << QStringList{"moinsButton"} << QList<double>{zoomOut};
    // Two presses compound, since each starts from the range the last one left.
    QTest::newRow("plus twice") << QStringList{"plusButton", "plusButton"} << QList<double>{zoomIn, zoomIn};
    QTest::newRow("moins then reset") << QStringList{"moinsButton", "repeatButton"} << QList<double>{zoomOut, 0};
    QTest::newRow("reset alone") << QStringList{"repeatButton"} << QList<double>{0};
}

void TestConfigurationPanel::colourRangeButtons()
{
    QFETCH(QStringList, buttons);
    QFETCH(QList<double>, factors);

    // Load a recording for real (choosing the species loads its first one) and
    // wait for its spectrogram, so that the colour range is the range of actual
    // data.
    QQuickItem* entry = menu->speciesEntry(QStringLiteral("Pinson - 2 fichier(s)"));
    QVERIFY(entry);
    QCPColorScale* scale = colourScale();
    QCPColorMap* map = spectroPlot()->findChild<QCPColorMap*>();
    QVERIFY(map);
    // The range is noted before the click so that the wait below can tell when the recording's
    // data has replaced it.
    const QCPRange initial = scale->dataRange();
    menu->click(entry);
    QTRY_VERIFY_WITH_TIMEOUT(!sameRange(map->dataRange(), initial), 20000);
    const QCPRange dataRange = map->dataRange();
    // The steps raise the bounds to a fractional power, and std::pow() of a negative base with
    // such an exponent is not a number.
    QVERIFY2(dataRange.lower > 0, qPrintable(show(dataRange)));
    const QCPRange frequencies = spectroPlot()->yAxis->range();
    // The colour steps are taken about the middle of the frequency axis, not the middle of the
    // colour range. It is used as a divisor below, hence the check that it is above zero.
    const double centre = (frequencies.lower + frequencies.upper) / 2;
    QVERIFY(centre > 0);
    const QCPColorGradient gradient = scale->gradient();

    openPanel();
    QCPRange expected = dataRange;
    for (int i = 0; i < buttons.size(); ++i) {
        menu->click(menu->item(buttons.at(i)));
        const double f = factors.at(i);
        // A step is a power and not a multiplication: a bound b becomes (b / centre)^f * centre.
        // With a centre of 2000, a bound of 20 goes to about 39.9 with 0.85 and to about 8.9 with
        // 1.17647, towards the centre and away from it.
        if (f == 0)
            expected = dataRange;
        else
            expected = QCPRange(std::pow(expected.lower / centre, f) * centre,
                                std::pow(expected.upper / centre, f) * centre);
        COMPARE_RANGE(scale->dataRange(), expected);
        // The scale and the map must agree after each button, or the legend would give other
        // values than the colours drawn.
        COMPARE_RANGE(map->dataRange(), expected);
    }
    // Nothing else changes: the frequency axis and the gradient stay.
    COMPARE_RANGE(spectroPlot()->yAxis->range(), frequencies);
    QCOMPARE(scale->gradient(), gradient);
}

void TestConfigurationPanel::swapPlots()
{
    openPanel();
    QWidget* wave = menu->audioWidget();
    QWidget* spectro = menu->spectrogramWidget();
    // Rows and columns count from 0: the upper cell is the second column of the first row, the
    // lower one spans both columns of the second row.
    const CellPosition top{0, 1, 1, 1};
    const CellPosition bottom{1, 0, 1, 2};
    QVERIFY(cellOf(wave) == top);
    QVERIFY(cellOf(spectro) == bottom);

    QQuickItem* button = menu->item(QStringLiteral("reverseGraphButton"));
    QCOMPARE(button->property("text").toString(), QStringLiteral("Inverser les graphes"));
    // Y is checked first so that the boxes are not in their starting state, and a swap that reset
    // them would show.
    menu->click(menu->item(QStringLiteral("checkY")));
    menu->click(button);
    QVERIFY(cellOf(spectro) == top);
    QVERIFY(cellOf(wave) == bottom);
    QVERIFY(!menu->window().spectroOrAudio());
    // The count stays at three after each swap, so no widget was dropped from the grid or added
    // twice.
    QCOMPARE(menu->grid()->count(), 3);
    // The boxes keep their states; the window gave the waveform its mode.
    QVERIFY(menu->item(QStringLiteral("checkX"))->property("checked").toBool());
    QVERIFY(menu->item(QStringLiteral("checkY"))->property("checked").toBool());
    QVERIFY(wavePlot()->interactions().testFlag(QCP::iRangeDrag));
    QCOMPARE(wavePlot()->axisRect()->rangeDrag(), Qt::Horizontal);

    // Now the waveform's time range drives the spectrogram's.
    wavePlot()->xAxis->setRange(1.0, 2.0);
    COMPARE_RANGE(spectroPlot()->xAxis->range(), QCPRange(1.0, 2.0));

    menu->click(button);
    QVERIFY(cellOf(wave) == top);
    QVERIFY(cellOf(spectro) == bottom);
    QVERIFY(menu->window().spectroOrAudio());
    QCOMPARE(menu->grid()->count(), 3);
    spectroPlot()->xAxis->setRange(3.0, 4.0);
    COMPARE_RANGE(wavePlot()->xAxis->range(), QCPRange(3.0, 4.0));
}

void TestConfigurationPanel::logFrequencyBox()
{
    openPanel();
    QQuickItem* box = menu->item(QStringLiteral("logFrequencies"));
    QVERIFY(box);
    QCOMPARE(box->property("text").toString(), QStringLiteral("Fréquences logarithmiques"));
    QVERIFY(!box->property("checked").toBool());
    QCPAxis* frequencies = spectroPlot()->yAxis;
    QCOMPARE(frequencies->scaleType(), QCPAxis::stLinear);
    // The linear range is kept because the logarithmic scale may need another lower bound;
    // clearing the box has to bring this one back.
    const QCPRange linear = frequencies->range();

    menu->click(box);
    QVERIFY(box->property("checked").toBool());
    QCOMPARE(frequencies->scaleType(), QCPAxis::stLogarithmic);
    // A logarithmic axis cannot show zero or negative values, so its lower bound has to be above
    // zero.
    QVERIFY(frequencies->range().lower > 0);
    // Only the frequency axis changes.
    QCOMPARE(wavePlot()->yAxis->scaleType(), QCPAxis::stLinear);

    menu->click(box);
    QCOMPARE(frequencies->scaleType(), QCPAxis::stLinear);
    COMPARE_RANGE(frequencies->range(), linear);
}

void TestConfigurationPanel::volumeSlider()
{
    openPanel();
    QQuickItem* slider = menu->item(QStringLiteral("volumeSlider"));
    QVERIFY(slider);
    // The slider is compared with the player's volume rather than a fixed number, so the test
    // holds whatever the default is.
    QCOMPARE(slider->property("value").toInt(), menu->player()->volume());

    // A click a quarter along the groove sets the player's own volume there.
    QSignalSpy changes(menu->player(), &QMediaPlayer::volumeChanged);
    menu->clickAt(slider, QPointF(slider->width() * 0.25, slider->height() / 2));
    const int volume = menu->player()->volume();
    // A quarter of the width should land near 25; any volume from 11 to 39 is accepted.
    QVERIFY2(volume > 10 && volume < 40, qPrintable(QString::number(volume)));
    QCOMPARE(slider->property("value").toInt(), volume);
    QVERIFY(!changes.isEmpty());

    // Changed by anyone else, the volume shows on the slider.
    menu->player()->setVolume(70);
    QCOMPARE(slider->property("value").toInt(), 70);
}

void TestConfigurationPanel::analysisChoice()
{
    openPanel();
    QQuickItem* choices = menu->item(QStringLiteral("analysisChoices"));
    QVERIFY(choices);
    QCOMPARE(choices->property("currentText").toString(), QStringLiteral("Standard"));
    QCOMPARE(choices->property("count").toInt(), 2);

    // A recording for real, and its spectrogram from the worker.
    QQuickItem* entry = menu->speciesEntry(QStringLiteral("Pinson - 2 fichier(s)"));
    QVERIFY(entry);
    QCPColorMap* map = spectroPlot()->findChild<QCPColorMap*>();
    QCPColorScale* scale = colourScale();
    const QCPRange initial = map->dataRange();
    menu->click(entry);
    QTRY_VERIFY_WITH_TIMEOUT(!sameRange(map->dataRange(), initial), 20000);
    QCOMPARE(scale->label(), QStringLiteral("Niveau"));
    // This pointer is read again after both recomputations, so the test depends on the map
    // refilling the same data object.
    QCPColorMapData* grid = map->data();
    QVector<double> standard;
    // The levels of the first time column are copied out, because choosing another analysis
    // overwrites the grid.
    for (int bin = 0; bin < grid->valueSize(); ++bin)
        standard.append(grid->cell(0, bin));
    const QCPRange standardRange = map->dataRange();

    // Fine: recomputed on the worker, named in dB FS.
    QVERIFY(menu->choose(choices, 1));
    // The label serves as the sign that the new result has arrived. Reading the range or the cells
    // before this wait could still give the Standard ones.
    QTRY_COMPARE_WITH_TIMEOUT(scale->label(), QStringLiteral("Niveau (dB FS)"), 20000);
    const QCPRange fine = map->dataRange();
    // Levels in dB FS lie below zero, and the range may span 120 dB at most: with an upper bound
    // of -10 the lower one may go down to -130.
    QVERIFY2(fine.upper < 0 && fine.lower >= fine.upper - 120, qPrintable(show(fine)));
    // One bin away from the edge is enough to show that the values were recomputed and not merely
    // relabelled.
    QVERIFY(grid->cell(0, 10) != standard[10]);
    // Its colour range steps and reset work there too.
    menu->click(menu->item(QStringLiteral("moinsButton")));
    QVERIFY(!sameRange(scale->dataRange(), fine));
    menu->click(menu->item(QStringLiteral("repeatButton")));
    COMPARE_RANGE(scale->dataRange(), fine);

    // Back to Standard: every number as it was.
    QVERIFY(menu->choose(choices, 0));
    QTRY_COMPARE_WITH_TIMEOUT(scale->label(), QStringLiteral("Niveau"), 20000);
    for (int bin = 0; bin < grid->valueSize(); ++bin)
        QCOMPARE(grid->cell(0, bin), standard[bin]);
    COMPARE_RANGE(map->dataRange(), standardRange);
}

void TestConfigurationPanel::channelChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");

    // The WAV reader's path and libsndfile's.
    QTest::newRow("16-bit WAV") << "stereo.wav" << (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    QTest::newRow("FLAC") << "stereo.flac" << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

// A stereo recording, 1 kHz on the left and 2 kHz on the right: each choice
// of "Canal" draws its own channel's values and tone, or the mean of both,
// and the recording line says which.
void TestConfigurationPanel::channelChoice()
{
    QFETCH(QString, name);
    QFETCH(int, format);

    const int rate = 8000;
    const QString file = fixture->dataDir() + "/sons/" + name;
    QVERIFY(writeSoundFile(file, format, 2, rate, toneFrames(rate, 2, rate, 0.5, 1000.0)));
    // The window made by init() is closed before the catalogue changes, and the new one is built
    // after it, since it has to find the new families.
    menu.reset();
    QJsonObject family;
    family.insert(QStringLiteral("Stéréo"), QJsonObject{{"sons", QJsonArray{"/sons/" + name}}});
    family.insert(QStringLiteral("Mono"), QJsonObject{{"sons", QJsonArray{"/sons/pinson-1.wav"}}});
    fixture->writeCatalogue(QJsonObject{{"Essais", family}});
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    // The new window has its own player, so the muting done in init() has to be repeated.
    menu->player()->setMuted(true);
    openPanel();
    QQuickItem* choices = menu->item(QStringLiteral("channelChoices"));
    QQuickItem* line = menu->item(QStringLiteral("recordingLine"));
    QVERIFY(choices && line);
    // The graph and the map are fetched after the rebuild; pointers taken from the earlier window
    // would be dangling.
    QCPGraph* graph = wavePlot()->graph(0);
    QCPColorMap* map = spectroPlot()->findChild<QCPColorMap*>();

    // A mono recording offers no choice.
    menu->click(menu->speciesEntry(QStringLiteral("Mono - 1 fichier(s)")));
    // The point counts tell the recordings apart: 200 for the short mono one and 8002 for the
    // stereo one, so each wait ends when its own waveform is drawn.
    QTRY_COMPARE_WITH_TIMEOUT(graph->dataCount(), 200, 20000);
    menu->settle();
    QVERIFY(!choices->isVisible());
    // The file name stands between the Unicode characters U+2068 and U+2069, which isolate its
    // writing direction from the text around it. They belong to the expected string.
    QCOMPARE(line->property("text").toString(), QStringLiteral("Enregistrement 1 / 1 : \u2068pinson-1.wav\u2069"));

    menu->click(menu->speciesEntry(QStringLiteral("Stéréo - 1 fichier(s)")));
    QTRY_COMPARE_WITH_TIMEOUT(graph->dataCount(), rate + 2, 20000);
    menu->settle();
    QVERIFY(choices->isVisible());
    QCOMPARE(choices->property("count").toInt(), 3);
    QCOMPARE(choices->property("currentText").toString(), QStringLiteral("Gauche"));

    struct Choice
    {
        int index;
        // Handed to soundFileValues(): 0 is left, 1 is right and -1 the mean of both.
        int channel;
        QString text;
        QString description;
        // The frequency in Hz that should be loudest, or 0 for the mean, where neither tone leads.
        double tone;
    };
    // The first channel as the recording is chosen, then each choice in turn.
    const Choice steps[] = {{0, 0, "Gauche", "stéréo, canal gauche", 1000},
                            {1, 1, "Droite", "stéréo, canal droit", 2000},
                            {2, -1, "Mélange", "stéréo, mélange", 0},
                            {0, 0, "Gauche", "stéréo, canal gauche", 1000}};
    for (const Choice& step : steps) {
        // The first step finds its entry already current, so it checks the default without a
        // choice being made.
        if (step.index != choices->property("currentIndex").toInt())
            QVERIFY(menu->choose(choices, step.index));
        const QVector<qreal> expected = soundFileValues(file, step.channel);
        const auto drawn = [graph, &expected] {
            // The sizes are compared first so that the loop stays within the graph's points while
            // a former waveform is still drawn.
            if (graph->dataCount() != expected.size())
                return false;
            for (int i = 0; i < expected.size(); ++i)
                if ((graph->data()->constBegin() + i)->value != expected.at(i))
                    return false;
            return true;
        };
        // The condition is evaluated again until it holds, so the lambda reads the graph afresh
        // each time.
        QTRY_VERIFY_WITH_TIMEOUT(drawn(), 20000);
        QCOMPARE(choices->property("currentText").toString(), step.text);
        QCOMPARE(line->property("text").toString(),
                 QStringLiteral("Enregistrement 1 / 1 : \u2068%1\u2069 (%2)").arg(name, step.description));

        // The spectrogram of the same samples, from the worker: the level at
        // each tone against the level between them, in a frame of the middle.
        QCPColorMapData* grid = map->data();
        const int frame = grid->keySize() / 2;
        // Only the bin of the frequency is taken from coordToCell(); the key it gives is dropped
        // in favour of the middle frame.
        const auto level = [grid, frame](double frequency) {
            int key = 0;
            int bin = 0;
            grid->coordToCell(0, frequency, &key, &bin);
            return grid->cell(frame, bin);
        };
        // Finds the strongest bin of the middle frame and converts it back to Hz. On equal levels
        // the lower bin is kept.
        const auto peak = [grid, frame] {
            int best = 0;
            for (int bin = 1; bin < grid->valueSize(); ++bin)
                if (grid->cell(frame, bin) > grid->cell(frame, best))
                    best = bin;
            double key = 0;
            double frequency = 0;
            grid->cellToCoord(frame, best, &key, &frequency);
            return frequency;
        };
        if (step.tone > 0) {
            // The waveform may be ready before the worker's spectrogram, so this waits while the
            // grid still shows the former channel. The peak is a bin's frequency, not the exact
            // tone, hence the margin of 100 Hz.
            QTRY_VERIFY_WITH_TIMEOUT(std::abs(peak() - step.tone) < 100, 20000);
            const double other = step.tone == 1000 ? 2000 : 1000;
            // The other channel's tone must be weaker, so a mixture in which the right tone merely
            // leads by rounding is not the only thing ruled out by the peak.
            QVERIFY(level(other) < level(step.tone));
        } else {
            // The mean must hold both tones: each stands above the gap at 1500 Hz, and their
            // levels differ by less than a fifth. With 10 at 1000 Hz, the level at 2000 Hz must
            // lie between 8 and 12.
            QTRY_VERIFY_WITH_TIMEOUT(level(1000) > level(1500) && level(2000) > level(1500)
                                         && std::abs(level(1000) - level(2000)) < 0.2 * level(1000),
                                     20000);
        }
    }
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestConfigurationPanel)
#include "tst_configurationpanel.moc"
