// The korimo program as a person meets it: the built binary on a private X
// server, a catalogue written for the occasion, real pointer clicks, and what
// the screen then shows. The steps build on one another (one program run from
// the first step to the close), so a step that fails makes the later ones skip.

#include "tests/acceptance/screenanalysis.h"
#include "tests/support/picturefixtures.h"
#include "tests/support/wavwriter.h"
#include "tests/acceptance/xsession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>

#include <sys/stat.h>

namespace {

const QSize screenSize(1280, 800);

// Colours the program draws with.
const QColor waveformColour(0x66, 0xde, 0xff);
const QColor backgroundColour(0xdf, 0xe4, 0xea);
const QColor buttonColour(170, 178, 189);        // a button at rest
const QColor checkedButtonColour(101, 109, 120); // a checked button
const QColor white(255, 255, 255);
const QColor chosenEntryColour(0xcc, 0xd1, 0xd9); // the species list's chosen entry
const QColor focusFrameColour(0x1f, 0x6f, 0xd1);  // the frame of the control with the keyboard focus

// Where the pointer rests between clicks: the window's bottom right margin,
// away from every control, so that no button is drawn in its hover colour.
const QPoint parking(screenSize.width() - 2, screenSize.height() - 2);

// Colours of the catalogue's pictures, chosen to occur nowhere else on screen.
const QColor rainetteColour(0xe0, 0x20, 0x9a);
const QColor merleColour(0x30, 0xb0, 0x20);

const int sampleRate = 22050;

// The three cells of the window's grid, as they stand before the configuration
// panel opens (the menu may then take more room).
const QRect topRow(0, 0, screenSize.width(), screenSize.height() / 2);
const QRect menuArea(0, 0, screenSize.width() / 2, screenSize.height() / 2);
const QRect leftColumn(0, 0, screenSize.width() / 5, screenSize.height() / 2);
const QRect pictureArea(screenSize.width() / 5 + 4, 0, screenSize.width() / 2 - screenSize.width() / 5 - 4, 240);
const QRect topRightArea(screenSize.width() / 2 + 8, 0, screenSize.width() / 2 - 8, screenSize.height() / 2);
const QRect bottomArea(0, screenSize.height() / 2 + 12, screenSize.width(), screenSize.height() / 2 - 12);

QByteArray wavBytes(const QVector<qint16>& samples)
{
    return pcm16Wav(sampleRate, samples);
}

// A rising sweep from f0 to f1 whose amplitude grows from a0 to a1, so that
// both the spectrogram (a line that climbs) and the waveform (a band that
// widens) show which way time and level run.
QVector<qint16> sweep(double seconds, double f0, double f1, double a0, double a1)
{
    const int frames = int(seconds * sampleRate);
    QVector<qint16> samples(frames);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / sampleRate;
        const double phase = 2.0 * M_PI * (f0 * t + (f1 - f0) * t * t / (2.0 * seconds));
        const double amplitude = a0 + (a1 - a0) * t / seconds;
        samples[i] = qint16(std::lround(32767.0 * amplitude * std::sin(phase)));
    }
    return samples;
}

QVector<qint16> tone(double seconds, double frequency, double amplitude)
{
    return sweep(seconds, frequency, frequency, amplitude, amplitude);
}

bool writeWithFolders(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writePicture(const QString& path, const QSize& size, const QColor& colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path, "PNG");
}

// The line qDebug() writes for a QString: the text in double quotes.
QByteArray debugLine(const QString& text)
{
    return "\"" + text.toUtf8() + "\"\n";
}

// The menu's controls below the picture, as found on a screenshot.
struct Controls
{
    QPoint stop;
    QPoint play;
    QPoint configuration;
    int enabledTransportButtons = 0;
    screen::Span timeRow; // the rows of the time text
    QRect middleColumn;
};

// The menu's parts as found on a screenshot of any size, with a species shown.
struct MenuParts
{
    QRect familyButtons;
    QRect list;
    QRect picture;
    QRect transport;
    QRect configuration;
    QRect open;
    int leftRight = 0;  // the left column's right edge
    int middleLeft = 0; // the middle column's extent
    int middleRight = 0;
    int bottom = 0; // the menu's bottom edge
};

} // namespace

class TestAcceptance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startsOnTheFirstFamily();
    void familyAndSpeciesChoice();
    void enlargedPictureCoversTheWindow();
    void playbackMovesTimeAndCursors();
    void keysWorkWhereverTheFocusIs();
    void gradientChoiceRecoloursTheSpectrogram();
    void swappingMovesThePlots();
    void aMissingPictureLeavesThePictureEmpty();
    void closingEndsTheProgramCleanly();
    void writesNothingButWhatItsLibrariesKeep();
    void startsWithAnEmptyMenuWithoutData();
    void terminationSignalsEndTheProgramCleanly_data();
    void terminationSignalsEndTheProgramCleanly();
    void aPictureThatNamesAFifoHoldsNothingUp_data();
    void aPictureThatNamesAFifoHoldsNothingUp();
    void layoutAdaptsToTheScreen_data();
    void layoutAdaptsToTheScreen();

private:
    // Takes screenshots until `accept` holds for one of them; returns the last
    // one (saved as `name`). `accepted` tells which. The program sets the pace:
    // on a busy machine it plays and draws later, not less, so the wait goes on
    // while the screen changes, and gives up after `timeoutMs` in which nothing
    // changed on it, or after a few hundred screenshots.
    QImage waitForScreen(const QString& name, const std::function<bool(const QImage&)>& accept, bool* accepted,
                         int timeoutMs = 30000);
    QImage shot(const QString& name);
    void saveShot(const QImage& image, const QString& name);
    bool click(const QPoint& position);
    // Types keys as xdotool names them; they go to the window under the pointer.
    bool keys(const QStringList& names);

    bool startProgram(const QString& workingDirectory);
    // Asks the program's window to close as a window manager would and waits
    // for the program to end with status 0; false (with a warning that says
    // why) when it does not.
    bool closeProgram();
    // Sends the program `signalNumber` and waits for it to end through the
    // event loop and main's return with status 0; false (with a warning) when
    // it does not.
    bool signalProgram(int signalNumber);
    // Waits for the program to end with status 0; false (with a warning that
    // names what it ended `after`) when it does not.
    bool waitForCleanEnd(const char* after);
    // Waits until the program's window is on screen.
    bool waitForWindow();
    QByteArray programOutput();
    void stopProgram();

    // Finds the transport buttons, "Configuration" and the time row in the
    // middle column while the configuration panel is closed.
    bool locateControls(const QImage& image, Controls* controls, QString* why) const;
    // The right edge of the rightmost button of the menu.
    int buttonsRightEdge(const QImage& image) const;
    int buttonsRightEdge(const QImage& image, const QRect& area) const;
    // The time text as drawn on `image`.
    QImage timeText(const QImage& image, const Controls& controls) const;

    // The entries of the species list, as the rows of their text.
    // The entries' bands in the list's frame (found in the default left column
    // when none is given).
    QVector<screen::Span> speciesEntries(const QImage& image, QRect frame = QRect()) const;
    QRect listFrame(const QImage& image) const;
    QRect listFrame(const QImage& image, const QRect& column) const;
    // The rows of the left column above the search field: the family buttons.
    QRect familyRows(const QImage& image) const;
    // Takes "Ouvrir…" away from the rows of buttons found in the column when
    // it stands under "Configuration", a button alone; true then.
    static bool dropOpenButtonRow(const QImage& image, const QRect& column, QVector<screen::Span>* rows);
    // The white boxes of the left column, top to bottom: the search field and
    // the list's frame (or the frame alone).
    QVector<screen::Span> whiteBoxes(const QImage& image, const QRect& column) const;
    // What is wrong with the window's layout on `image`: columns of the menu
    // that overlap or run into the plot beside them, controls cut, rows below
    // two fifths of the height. Empty when all is well.
    QStringList layoutProblems(const QImage& image, bool panelOpen, bool swapped) const;
    // Finds the menu's parts on a screenshot of any size; false (and `why`)
    // when they are not all there.
    bool locateMenu(const QImage& image, MenuParts* parts, QString* why) const;

    QTemporaryDir scratch;
    XSession x;
    QString catalogueRoot;
    QString emptyRoot;
    QString fifoRoot;
    QString runtimeDir;
    QString homeDir;
    QString shotsDir;
    QString extraShotsDir;
    QProcess program;
    QByteArray output;
    int shotNumber = 0;
    bool earlierStepFailed = false;

    // What the steps learn about the screen, for the steps after them.
    QRect mapProbe;       // inside the spectrogram's colour map, in the bottom row
    int panelColumn = -1; // an x inside every control of the configuration panel
    QVector<screen::Span> panelControls;
    double greyMapBrightness = 0.0;
    int sweepRowLate = -1;
};

void TestAcceptance::initTestCase()
{
    QVERIFY2(scratch.isValid(), qPrintable(scratch.errorString()));
    // Kept when something fails, so that the screenshots can be looked at.
    scratch.setAutoRemove(false);
    shotsDir = scratch.filePath(QStringLiteral("screenshots"));
    QVERIFY(QDir().mkpath(shotsDir));
    extraShotsDir = qEnvironmentVariable("KORIMO_ACCEPTANCE_SHOTS");
    if (!extraShotsDir.isEmpty())
        QVERIFY2(QDir().mkpath(extraShotsDir), qPrintable(extraShotsDir));

    QVERIFY2(QFileInfo(QStringLiteral(KORIMO_PROGRAM)).isExecutable(), KORIMO_PROGRAM);
    QVERIFY2(QFileInfo(QStringLiteral(KORIMO_X11_WINDOW)).isExecutable(), KORIMO_X11_WINDOW);
    for (const char* tool : {"Xvfb", "xdotool", "import", "xdpyinfo"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is not installed (tools/setup.sh installs it)").arg(tool)));
    QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"),
             "PULSE_SERVER is not set: run this test through ctest, which starts the pulseaudio fixture");

    // The program's private runtime directory; Qt insists on mode 0700.
    runtimeDir = scratch.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtimeDir));
    QVERIFY(
        QFile::setPermissions(runtimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    // Two families, given here in the reverse of their sorted order, so that
    // "Amphibiens" must come first on screen and be the one chosen at start.
    catalogueRoot = scratch.filePath(QStringLiteral("catalogue"));
    const QString data = catalogueRoot + QStringLiteral("/data");
    QVERIFY(writeWithFolders(data + "/sons/rainette-sweep.wav", wavBytes(sweep(8.0, 300.0, 7000.0, 0.1, 0.6))));
    QVERIFY(writeWithFolders(data + "/sons/rainette-tone.wav", wavBytes(tone(3.0, 2000.0, 0.3))));
    QVERIFY(writeWithFolders(data + "/sons/crapaud-tone.wav", wavBytes(tone(3.0, 500.0, 0.4))));
    QVERIFY(writeWithFolders(data + "/sons/merle-tone.wav", wavBytes(tone(3.0, 4000.0, 0.5))));
    // A landscape and a portrait picture: PreserveAspectFit must keep each shape.
    QVERIFY(writePicture(data + "/images/rainette.png", QSize(200, 150), rainetteColour));
    QVERIFY(writePicture(data + "/images/merle.png", QSize(120, 160), merleColour));
    QJsonObject rainette{{"image", "/images/rainette.png"},
                         {"sons", QJsonArray{"/sons/rainette-sweep.wav", "/sons/rainette-tone.wav"}},
                         {"credits", "Enregistrement d'essai"},
                         {"description", "Une rainette qui chante en glissando."}};
    // Its picture is missing: choosing it must show no picture, and say nothing.
    QJsonObject crapaud{{"image", "/images/absent.png"},
                        {"sons", QJsonArray{"/sons/crapaud-tone.wav"}},
                        {"credits", "Enregistrement d'essai"},
                        {"description", "Un crapaud."}};
    QJsonObject merle{{"image", "/images/merle.png"},
                      {"sons", QJsonArray{"/sons/merle-tone.wav"}},
                      {"credits", "Enregistrement d'essai"},
                      {"description", "Un merle."}};
    // Written by hand: a QJsonObject would put its keys in sorted order.
    const auto json = [](const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); };
    const QByteArray catalogue = "{\"Oiseaux\": " + json({{"Merle noir", merle}}) + ",\n \"Amphibiens\": "
                                 + json({{"Rainette verte", rainette}, {"Crapaud commun", crapaud}}) + "}\n";
    QVERIFY(writeWithFolders(data + "/korimo_data.json", catalogue));

    // One species, whose picture is a drawing that names a FIFO no one ever writes to.
    fifoRoot = scratch.filePath(QStringLiteral("fifo-picture"));
    const QString fifoData = fifoRoot + QStringLiteral("/data");
    QVERIFY(writeWithFolders(fifoData + "/sons/rainette-tone.wav", wavBytes(tone(3.0, 2000.0, 0.3))));
    QVERIFY(writeWithFolders(fifoData + "/images/dessin.svg", PictureFixtures::svg(fifoData + "/images/tube")));
    QVERIFY(::mkfifo(QFile::encodeName(fifoData + "/images/tube").constData(), 0600) == 0);
    QVERIFY(writeWithFolders(fifoData + "/korimo_data.json",
                             "{\"Amphibiens\": {\"Rainette verte\": {\"image\": \"/images/dessin.svg\", "
                             "\"sons\": [\"/sons/rainette-tone.wav\"]}}}\n"));

    emptyRoot = scratch.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(emptyRoot));

    // The program's home, empty at the start: whatever it or its libraries
    // write into the user's folders lands here.
    homeDir = scratch.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(homeDir));

    QString error;
    QVERIFY2(x.start(screenSize, &error), qPrintable(error));
    qInfo("X server on %s; screenshots in %s", qPrintable(x.displayName()), qPrintable(shotsDir));
}

void TestAcceptance::init()
{
    const QByteArray name = QTest::currentTestFunction();
    // The last steps stand on their own.
    if (earlierStepFailed && name != "startsWithAnEmptyMenuWithoutData"
        && name != "terminationSignalsEndTheProgramCleanly" && name != "aPictureThatNamesAFifoHoldsNothingUp"
        && name != "layoutAdaptsToTheScreen")
        QSKIP("an earlier step failed");
}

void TestAcceptance::cleanup()
{
    if (QTest::currentTestFailed()) {
        earlierStepFailed = true;
        shot(QStringLiteral("failure-%1").arg(QString::fromLatin1(QTest::currentTestFunction())));
    }
}

void TestAcceptance::cleanupTestCase()
{
    stopProgram();
    x.stop();
    if (!earlierStepFailed && !QTest::currentTestFailed())
        scratch.setAutoRemove(true);
    else
        qInfo("kept for inspection: %s", qPrintable(scratch.path()));
}

// --- the steps -------------------------------------------------------------

void TestAcceptance::startsOnTheFirstFamily()
{
    QVERIFY(startProgram(catalogueRoot));

    // The menu is up once both family buttons are drawn, the first checked.
    bool drawn = false;
    QRect buttonRow;
    const QImage image = waitForScreen(
        QStringLiteral("start"),
        [&](const QImage& image) {
            buttonRow = familyRows(image);
            return screen::countNear(image, buttonRow, checkedButtonColour, 3) > 500
                   && screen::countNear(image, buttonRow, buttonColour, 3) > 500;
        },
        &drawn);
    QVERIFY2(drawn, "the family buttons did not appear");

    // The window covers the whole screen: no corner shows the bare root window.
    for (const QPoint corner : {QPoint(0, 0), QPoint(screenSize.width() - 1, 0), QPoint(0, screenSize.height() - 1),
                                QPoint(screenSize.width() - 1, screenSize.height() - 1)})
        QVERIFY2(qGray(image.pixel(corner)) > 100,
                 qPrintable(QStringLiteral("corner %1,%2 is not the window's").arg(corner.x()).arg(corner.y())));

    // Two buttons side by side; the checked one is "Amphibiens", the first in
    // sorted order, on the left.
    const QRect checked = screen::boundsOfNear(image, buttonRow, checkedButtonColour, 3);
    const QRect unchecked = screen::boundsOfNear(image, buttonRow, buttonColour, 3);
    QVERIFY2(checked.right() < unchecked.left(), "the checked family button is not the first one");
    QVERIFY(qAbs(checked.center().y() - unchecked.center().y()) <= 2);
    QVERIFY(checked.width() > 40 && unchecked.width() > 40);

    // Its two species are listed.
    QCOMPARE(speciesEntries(image).size(), 2);

    // Nothing is chosen yet: no picture, an empty waveform, a blank
    // spectrogram, white without a map's colour.
    QCOMPARE(screen::countNear(image, pictureArea, rainetteColour, 12), 0);
    QCOMPARE(screen::countNear(image, topRightArea, waveformColour, 10), 0);
    double share = 0.0;
    const QRgb flat = screen::dominantColour(image, bottomArea, &share);
    QVERIFY2(share > 0.5, "the empty spectrogram is not one flat area");
    QVERIFY2(screen::isNear(flat, QColor(Qt::white), 3), "the empty spectrogram is not blank");
    QCOMPARE(screen::countNear(image, bottomArea, QColor(50, 255, 255), 12), 0);
    const QRect map = screen::boundsOfNear(image, bottomArea, QColor(flat), 0);
    QVERIFY(map.width() > 600 && map.height() > 150);
    // The map is smaller than the blank plot once a recording is shown: the
    // axes, their labels and the colour scale take their room.
    mapProbe = map.adjusted(130, 12, -130, -50);
}

void TestAcceptance::familyAndSpeciesChoice()
{
    // "Oiseaux": its one species replaces the list.
    QImage image = shot(QStringLiteral("before-family"));
    const QRect unchecked = screen::boundsOfNear(image, familyRows(image), buttonColour, 3);
    QVERIFY(click(unchecked.center()));
    bool switched = false;
    image = waitForScreen(
        QStringLiteral("family-oiseaux"), [&](const QImage& image) { return speciesEntries(image).size() == 1; },
        &switched);
    QVERIFY2(switched, "the second family's species list did not appear");

    // Its species shows its picture, portrait as it was drawn.
    QVERIFY(click(QPoint(listFrame(image).left() + 50, speciesEntries(image).first().middle())));
    bool shown = false;
    image = waitForScreen(
        QStringLiteral("species-merle"),
        [&](const QImage& image) { return screen::countNear(image, pictureArea, merleColour, 12) > 2000; }, &shown);
    QVERIFY2(shown, "the picture of \"Merle noir\" did not appear");
    QRect picture = screen::boundsOfNear(image, pictureArea, merleColour, 12);
    QVERIFY2(qAbs(double(picture.width()) / picture.height() - 120.0 / 160.0) < 0.05,
             qPrintable(QStringLiteral("the picture is shown %1 × %2").arg(picture.width()).arg(picture.height())));

    // Back to "Amphibiens" and its last entry, "Rainette verte" (the list runs
    // in alphabetical order).
    const QRect first = screen::boundsOfNear(image, familyRows(image), buttonColour, 3);
    QVERIFY(click(first.center()));
    image = waitForScreen(
        QStringLiteral("family-amphibiens"), [&](const QImage& image) { return speciesEntries(image).size() == 2; },
        &switched);
    QVERIFY2(switched, "the first family's species list did not come back");
    // Choosing a family leaves the last species' picture in place.
    QVERIFY(screen::countNear(image, pictureArea, merleColour, 12) > 2000);

    QVERIFY(click(QPoint(listFrame(image).left() + 50, speciesEntries(image).last().middle())));
    image = waitForScreen(
        QStringLiteral("species-rainette"),
        [&](const QImage& image) {
            return screen::countNear(image, pictureArea, rainetteColour, 12) > 2000
                   && screen::countNear(image, pictureArea, merleColour, 12) == 0;
        },
        &shown);
    QVERIFY2(shown, "the picture of \"Rainette verte\" did not replace the previous one");
    picture = screen::boundsOfNear(image, pictureArea, rainetteColour, 12);
    QVERIFY2(qAbs(double(picture.width()) / picture.height() - 200.0 / 150.0) < 0.05,
             qPrintable(QStringLiteral("the picture is shown %1 × %2").arg(picture.width()).arg(picture.height())));
}

void TestAcceptance::enlargedPictureCoversTheWindow()
{
    QImage image = shot(QStringLiteral("before-enlarging"));
    const QRect small = screen::boundsOfNear(image, pictureArea, rainetteColour, 12);
    QVERIFY(!small.isEmpty());
    QVERIFY(click(small.center()));

    // The picture as large as the window allows, its shape kept, and the whole
    // window (the plots too) behind the overlay's near-white veil.
    const QRect whole(QPoint(0, 0), screenSize);
    QRect picture;
    bool enlarged = false;
    image = waitForScreen(
        QStringLiteral("enlarged"),
        [&](const QImage& image) {
            picture = screen::boundsOfNear(image, whole, rainetteColour, 12);
            return picture.height() > screenSize.height() * 6 / 10 || picture.width() > screenSize.width() * 9 / 10;
        },
        &enlarged);
    QVERIFY2(enlarged,
             qPrintable(QStringLiteral("the enlarged picture is %1 × %2").arg(picture.width()).arg(picture.height())));
    QVERIFY2(qAbs(double(picture.width()) / picture.height() - 200.0 / 150.0) < 0.03,
             qPrintable(QStringLiteral("the picture is shown %1 × %2").arg(picture.width()).arg(picture.height())));
    for (const QRect& beside :
         {QRect(0, 0, picture.left() - 4, screenSize.height()),
          QRect(picture.right() + 4, 0, screenSize.width() - picture.right() - 4, screenSize.height())})
        QVERIFY2(screen::meanBrightness(image, beside) > 215,
                 qPrintable(QStringLiteral("the window beside the picture has a brightness of %1")
                                .arg(screen::meanBrightness(image, beside))));
    // The description and the credits, in dark text below it.
    const QRect below(0, picture.bottom() + 2, screenSize.width(), screenSize.height() - picture.bottom() - 2);
    const QVector<screen::Span> lines = screen::bands(image, below, Qt::Horizontal, 1, 3,
                                                      [](QRgb pixel) { return screen::brightness(pixel) < 110; });
    QVERIFY2(lines.size() >= 2, qPrintable(QStringLiteral("%1 lines of text below the picture").arg(lines.size())));

    // A click on what was the spectrogram closes it.
    QVERIFY(click(QPoint(picture.left() / 2, bottomArea.center().y())));
    bool closed = false;
    waitForScreen(
        QStringLiteral("enlarged-closed"),
        [&](const QImage& image) {
            return screen::boundsOfNear(image, whole, rainetteColour, 12) == small
                   && screen::meanBrightness(image, bottomArea) < 200;
        },
        &closed);
    QVERIFY2(closed, "a click did not close the enlarged picture");
}

void TestAcceptance::playbackMovesTimeAndCursors()
{
    const QImage before = shot(QStringLiteral("before-play"));
    Controls controls;
    QString why;
    QVERIFY2(locateControls(before, &controls, &why), qPrintable(why));
    // On the first of two recordings "previous" is disabled and "next" enabled.
    QCOMPARE(controls.enabledTransportButtons, 3);
    const QImage timeBefore = timeText(before, controls);
    QVERIFY2(timeBefore.width() > 10, "no time text is shown");
    QVERIFY(click(controls.play));

    // Playing: the waveform is drawn, its black cursor stands in it, the time
    // text has changed and the spectrogram (Polar) shows its white cursor.
    // The cursors fill one pixel column each; each test asks for only half
    // the line's colour, which a line blended over two columns would pass
    // too. The waveform's own colours and the grid are all lighter than a
    // half-black pixel, and no Polar colour has all three channels as high
    // as a half-white one.
    const auto blackColumns = [](const QImage& image, const QRect& graph) {
        return screen::columnsWithVerticalRun(
            image, graph, 120, [](QRgb pixel) { return qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel))) <= 140; });
    };
    const auto whiteColumns = [this](const QImage& image) {
        return screen::columnsWithVerticalRun(image, mapProbe, mapProbe.height() * 8 / 10, [](QRgb pixel) {
            return qMin(qRed(pixel), qMin(qGreen(pixel), qBlue(pixel))) >= 110;
        });
    };
    // The waveform's extent, once it is drawn.
    QRect graph;
    bool playing = false;
    QImage first = waitForScreen(
        QStringLiteral("playing"),
        [&](const QImage& image) {
            graph = screen::boundsOfNear(image, topRightArea, waveformColour, 10);
            return graph.width() > 300 && graph.height() > 100 && !blackColumns(image, graph).isEmpty()
                   && !whiteColumns(image).isEmpty() && timeText(image, controls) != timeBefore;
        },
        &playing);
    QVERIFY2(playing, "playback did not show the waveform, both cursors and a new time");
    const int cursorFirst = blackColumns(first, graph).first();
    const int spectroCursorFirst = whiteColumns(first).first();
    const QImage timeFirst = timeText(first, controls);

    // The spectrogram is no longer flat.
    double share = 1.0;
    screen::dominantColour(first, mapProbe, &share);
    QVERIFY2(share < 0.5, qPrintable(QStringLiteral("%1 of the spectrogram is one colour").arg(share)));
    QVERIFY(screen::distinctColours(first, mapProbe) > 30);

    // The waveform's band widens as the recording grows louder.
    const auto bandHeight = [&](const QImage& image, double fraction) {
        const int x = graph.left() + int(fraction * graph.width());
        int height = 0;
        for (int dx = -3; dx <= 3; ++dx)
            height = qMax(height, screen::columnCountNear(image, graph, x + dx, waveformColour, 10));
        return height;
    };
    const int early = bandHeight(first, 0.15);
    const int late = bandHeight(first, 0.85);
    QVERIFY2(late > early * 3 / 2 && early > 10,
             qPrintable(QStringLiteral("waveform band %1 px high early, %2 px late").arg(early).arg(late)));

    // Later on, both cursors have moved right and the time text has changed again.
    bool moved = false;
    waitForScreen(
        QStringLiteral("playing-later"),
        [&](const QImage& image) {
            const QVector<int> cursor = blackColumns(image, graph);
            const QVector<int> spectroCursor = whiteColumns(image);
            return !cursor.isEmpty() && cursor.first() >= cursorFirst + 40 && !spectroCursor.isEmpty()
                   && spectroCursor.first() >= spectroCursorFirst + 40 && timeText(image, controls) != timeFirst;
        },
        &moved, 20000);
    QVERIFY2(moved, "the cursors and the time text did not follow the playback");

    // Stop before the playlist moves on to the next recording: both cursors
    // go back to the start, where they stand on the plots' left edges.
    QVERIFY(click(controls.stop));
    bool stopped = false;
    waitForScreen(
        QStringLiteral("stopped"),
        [&](const QImage& image) {
            return blackColumns(image, graph.adjusted(3, 0, 0, 0)).isEmpty() && whiteColumns(image).isEmpty();
        },
        &stopped, 15000);
    QVERIFY2(stopped, "stop did not take the cursors back to the start");
}

// The keys as a person types them: Tab shows the focus frame on a control,
// Space then plays (not that control) and Escape stops, the time text going
// back to the start.
void TestAcceptance::keysWorkWhereverTheFocusIs()
{
    const QImage before = shot(QStringLiteral("before-keys"));
    Controls controls;
    QString why;
    QVERIFY2(locateControls(before, &controls, &why), qPrintable(why));
    const QImage timeBefore = timeText(before, controls);
    QCOMPARE(screen::countNear(before, menuArea, focusFrameColour, 20), 0);

    QVERIFY(keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab")}));
    bool framed = false;
    waitForScreen(
        QStringLiteral("tab-focus"),
        [&](const QImage& image) { return screen::countNear(image, menuArea, focusFrameColour, 20) > 60; }, &framed);
    QVERIFY2(framed, "Tab showed no focus frame");

    QVERIFY(keys({QStringLiteral("space")}));
    bool playing = false;
    waitForScreen(
        QStringLiteral("space-plays"), [&](const QImage& image) { return timeText(image, controls) != timeBefore; },
        &playing);
    QVERIFY2(playing, "Space did not start playback");

    QVERIFY(keys({QStringLiteral("Escape")}));
    bool stopped = false;
    waitForScreen(
        QStringLiteral("escape-stops"), [&](const QImage& image) { return timeText(image, controls) == timeBefore; },
        &stopped, 15000);
    QVERIFY2(stopped, "Escape did not stop playback");

    // A click hands the focus to the mouse again, and the frame goes: a click
    // on the chosen family's button, which lists the same species again.
    const QImage image = shot(QStringLiteral("after-keys"));
    QVERIFY(click(screen::boundsOfNear(image, familyRows(image), checkedButtonColour, 3).center()));
    bool unframed = false;
    waitForScreen(
        QStringLiteral("focus-by-click"),
        [&](const QImage& image) { return screen::countNear(image, menuArea, focusFrameColour, 20) == 0; }, &unframed);
    QVERIFY2(unframed, "the focus frame stayed after a click");
}

void TestAcceptance::gradientChoiceRecoloursTheSpectrogram()
{
    const QImage before = shot(QStringLiteral("before-configuration"));
    Controls controls;
    QString why;
    QVERIFY2(locateControls(before, &controls, &why), qPrintable(why));
    const int restRight = buttonsRightEdge(before);
    QVERIFY(click(controls.configuration));

    // The panel opens as a new column on the right of the menu; all its
    // controls end at its right edge, so one column of pixels crosses them all.
    bool opened = false;
    waitForScreen(
        QStringLiteral("configuration"),
        [&](const QImage& image) {
            const int right = buttonsRightEdge(image);
            if (right < restRight + 40)
                return false;
            panelColumn = right - 4;
            panelControls = screen::verticalSpans(image, panelColumn, 0, topRow.bottom(), buttonColour, 3, 15);
            return panelControls.size() >= 6;
        },
        &opened);
    QVERIFY2(opened, "the configuration panel did not open");
    // A panel taller than the menu scrolls: turned to its end, it shows its
    // last controls whole. From the bottom: "Inverser les graphes", "Inverser
    // les couleurs", "Couleur".
    QString error;
    QVERIFY2(x.scroll(QPoint(panelColumn - 36, panelControls.first().middle()), 10, parking, &error),
             qPrintable(error));
    QVector<screen::Span> previous;
    bool settled = false;
    waitForScreen(
        QStringLiteral("configuration-end"),
        [&](const QImage& image) {
            const QVector<screen::Span> now = screen::verticalSpans(image, panelColumn, 0, topRow.bottom(),
                                                                    buttonColour, 3, 15);
            const bool same = now.size() == previous.size()
                              && std::equal(now.begin(), now.end(), previous.begin(), [](const auto& a, const auto& b) {
                                     return a.first == b.first && a.last == b.last;
                                 });
            previous = now;
            panelControls = now;
            return same && now.size() >= 3;
        },
        &settled);
    QVERIFY2(settled, "the configuration panel did not come to rest");
    const int colourChoice = panelControls[panelControls.size() - 3].middle();

    const QImage polar = shot(QStringLiteral("polar"));
    QVERIFY(click(QPoint(panelColumn - 36, colourChoice)));
    int popupTop = -1;
    bool popup = false;
    waitForScreen(
        QStringLiteral("colour-choices"),
        [&](const QImage& image) {
            const QVector<screen::Span> spans = screen::verticalSpans(image, panelColumn - 6, 0, topRow.bottom(), white,
                                                                      0, 60);
            popupTop = spans.isEmpty() ? -1 : spans.first().first;
            return !spans.isEmpty();
        },
        &popup, 15000);
    QVERIFY2(popup, "the list of gradients did not open");

    // "Niveaux de gris" is the first entry.
    QVERIFY(click(QPoint(panelColumn - 36, popupTop + 15)));
    bool recoloured = false;
    const QImage grey = waitForScreen(
        QStringLiteral("grayscale"),
        [&](const QImage& image) { return screen::greyShare(image, mapProbe, 1, 254) > 0.9; }, &recoloured);
    QVERIFY2(recoloured, "choosing \"Niveaux de gris\" did not turn the spectrogram grey");
    QVERIFY(screen::changedShare(polar, grey, mapProbe) > 0.5);
    // Still the same picture: the sweep is the brightest line and it climbs.
    const int x1 = mapProbe.left() + mapProbe.width() / 5;
    const int x2 = mapProbe.left() + mapProbe.width() * 4 / 5;
    const int rowEarly = screen::extremeRow(grey, mapProbe, x1, 3, true);
    sweepRowLate = screen::extremeRow(grey, mapProbe, x2, 3, true);
    QVERIFY2(sweepRowLate < rowEarly - mapProbe.height() / 5,
             qPrintable(QStringLiteral("the sweep is brightest at row %1 early and at row %2 late")
                            .arg(rowEarly)
                            .arg(sweepRowLate)));
    greyMapBrightness = screen::meanBrightness(grey, mapProbe);

    // "Inverser les couleurs": the same map in negative, the sweep now darkest.
    QVERIFY(click(QPoint(panelColumn - 36, panelControls[panelControls.size() - 2].middle())));
    bool inverted = false;
    const QImage negative = waitForScreen(
        QStringLiteral("grayscale-inverted"),
        [&](const QImage& image) {
            return screen::greyShare(image, mapProbe, 1, 254) > 0.9
                   && qAbs(screen::meanBrightness(image, mapProbe) - (255.0 - greyMapBrightness)) < 12.0;
        },
        &inverted, 15000);
    QVERIFY2(inverted, "\"Inverser les couleurs\" did not invert the grey map");
    QVERIFY(qAbs(screen::extremeRow(negative, mapProbe, x2, 3, false) - sweepRowLate) <= 4);
}

void TestAcceptance::swappingMovesThePlots()
{
    QVERIFY(click(QPoint(panelColumn - 36, panelControls.last().middle())));
    bool swapped = false;
    const QImage image = waitForScreen(
        QStringLiteral("swapped"),
        [&](const QImage& image) {
            return screen::countNear(image, bottomArea, waveformColour, 10) > 5000
                   && screen::countNear(image, topRightArea, waveformColour, 10) == 0;
        },
        &swapped);
    QVERIFY2(swapped, "\"Inverser les graphes\" did not move the waveform to the bottom row");
    // The grey spectrogram is now the top right plot.
    QVERIFY2(screen::greyShare(image, topRightArea, 1, 254) > 0.3, "the spectrogram is not in the top right cell");
    QVERIFY(screen::distinctColours(image, topRightArea) > 30);
    QVERIFY(screen::greyShare(image, bottomArea, 30, 220) < 0.1);
}

void TestAcceptance::aMissingPictureLeavesThePictureEmpty()
{
    QImage image = shot(QStringLiteral("before-missing-picture"));
    const auto entries = speciesEntries(image);
    QCOMPARE(entries.size(), 2);
    QVERIFY(click(QPoint(listFrame(image).left() + 50, entries.first().middle())));
    bool emptied = false;
    image = waitForScreen(
        QStringLiteral("species-without-picture"),
        [&](const QImage& image) { return screen::countNear(image, pictureArea, rainetteColour, 12) == 0; }, &emptied);
    QVERIFY2(emptied, "the previous picture stayed after choosing a species whose picture is missing");
}

void TestAcceptance::closingEndsTheProgramCleanly()
{
    QVERIFY(closeProgram());
    const QString dataDir = QFileInfo(catalogueRoot).canonicalFilePath() + QStringLiteral("/data");
    QCOMPARE(QString::fromLocal8Bit(programOutput()), QString::fromUtf8(debugLine(dataDir)));
}

void TestAcceptance::writesNothingButWhatItsLibrariesKeep()
{
    // The whole run so far (pictures, playback, the panel, the swap) has left
    // in the home folder only what the README names: the media framework's
    // plugin registry, the sound server's cookie, and the address of the bus
    // that D-Bus launches (with dbus-x11) for a program started without one.
    // Nothing of the program's own.
    const QRegularExpression named(QStringLiteral("^(\\.cache/gstreamer-1\\.0/registry\\.[^/]+\\.bin"
                                                  "|\\.config/pulse/cookie"
                                                  "|\\.dbus/session-bus/[0-9a-f]+-[0-9]+)$"));
    QStringList written;
    QDirIterator files(homeDir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = QDir(homeDir).relativeFilePath(files.next());
        if (!named.match(path).hasMatch())
            written.append(path);
    }
    QVERIFY2(written.isEmpty(), qPrintable(QStringLiteral("written: ") + written.join(QStringLiteral(", "))));
}

void TestAcceptance::startsWithAnEmptyMenuWithoutData()
{
    stopProgram();
    QVERIFY(startProgram(emptyRoot));

    // The playback controls and "Configuration" are drawn...
    bool drawn = false;
    Controls controls;
    QString why;
    const QImage image = waitForScreen(
        QStringLiteral("empty-menu"), [&](const QImage& image) { return locateControls(image, &controls, &why); },
        &drawn);
    QVERIFY2(drawn, qPrintable(QStringLiteral("the menu's controls did not appear: %1").arg(why)));
    // ... but no family button, and the species list is empty.
    QCOMPARE(screen::countNear(image, leftColumn, checkedButtonColour, 3), 0);
    QCOMPARE(screen::countNear(image, leftColumn, buttonColour, 3), 0);
    QCOMPARE(speciesEntries(image).size(), 0);
    // Only stop and play: there is nothing to go back or forward to.
    QCOMPARE(controls.enabledTransportButtons, 2);

    QVERIFY(closeProgram());
    const QString dataDir = QFileInfo(emptyRoot).canonicalFilePath() + QStringLiteral("/data");
    QCOMPARE(QString::fromLocal8Bit(programOutput()), QString::fromUtf8(debugLine(dataDir)));
}

void TestAcceptance::terminationSignalsEndTheProgramCleanly_data()
{
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestAcceptance::terminationSignalsEndTheProgramCleanly()
{
    QFETCH(int, signalNumber);

    stopProgram();
    QVERIFY(startProgram(catalogueRoot));
    QVERIFY(waitForWindow());
    QVERIFY(signalProgram(signalNumber));
    const QString dataDir = QFileInfo(catalogueRoot).canonicalFilePath() + QStringLiteral("/data");
    QCOMPARE(QString::fromLocal8Bit(programOutput()), QString::fromUtf8(debugLine(dataDir)));
}

void TestAcceptance::aPictureThatNamesAFifoHoldsNothingUp_data()
{
    QTest::addColumn<int>("signalNumber"); // 0: the window is closed

    QTest::newRow("window closed") << 0;
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestAcceptance::aPictureThatNamesAFifoHoldsNothingUp()
{
    QFETCH(int, signalNumber);

    stopProgram();
    QVERIFY(startProgram(fifoRoot));
    QVERIFY(waitForWindow());
    QVector<screen::Span> entries;
    bool listed = false;
    const QImage image = waitForScreen(
        QStringLiteral("fifo-picture-species"),
        [&](const QImage& image) {
            entries = speciesEntries(image);
            return entries.size() == 1;
        },
        &listed);
    QVERIFY2(listed, "the species whose picture names a FIFO is not listed");
    QVERIFY(click(QPoint(listFrame(image).left() + 50, entries.first().middle())));
    // Time for the picture to be asked for on the loading thread; a reader
    // that opened the FIFO would stay there, and the end of the program with it.
    QTest::qWait(1000);

    QVERIFY(signalNumber == 0 ? closeProgram() : signalProgram(signalNumber));
}

void TestAcceptance::layoutAdaptsToTheScreen_data()
{
    QTest::addColumn<QSize>("size");

    for (const QSize& size : {QSize(1024, 640), QSize(1280, 800), QSize(1920, 1080), QSize(3840, 2160)})
        QTest::addRow("%dx%d", size.width(), size.height()) << size;
}

// The window spread over screens of four sizes, with a species on show, the
// panel shut and open, the plots as at start and swapped: judged each time
// from the screen.
void TestAcceptance::layoutAdaptsToTheScreen()
{
    QFETCH(QSize, size);

    stopProgram();
    x.stop();
    QString error;
    QVERIFY2(x.start(size, &error), qPrintable(error));
    const QPoint rest(size.width() - 2, size.height() - 2);
    const QString tag = QStringLiteral("layout-%1x%2").arg(size.width()).arg(size.height());
    QVERIFY(startProgram(catalogueRoot));

    // "Rainette verte", the last of the two entries, with its picture and its
    // first recording drawn at once.
    bool ready = false;
    QImage image = waitForScreen(
        tag + QStringLiteral("-start"),
        [&](const QImage& image) {
            const QRect frame = listFrame(image, QRect(0, 0, size.width() / 2, size.height()));
            return !frame.isEmpty() && screen::countNear(image, image.rect(), checkedButtonColour, 3) > 500;
        },
        &ready);
    QVERIFY2(ready, "the menu did not appear");
    // The window may still be settling on the screen: the click is made again
    // until it takes.
    const QRect frame = listFrame(image, QRect(0, 0, size.width() / 2, size.height()));
    const QVector<screen::Span> entries = speciesEntries(image, frame);
    QCOMPARE(entries.size(), 2);
    ready = false;
    for (int attempt = 0; attempt < 3 && !ready; ++attempt) {
        QVERIFY(x.click(QPoint(frame.left() + 40, entries.last().middle()), rest, &error));
        image = waitForScreen(
            tag + QStringLiteral("-species"),
            [&](const QImage& image) {
                return screen::countNear(image, image.rect(), rainetteColour, 12) > 2000
                       && screen::countNear(image, image.rect(), waveformColour, 10) > 2000;
            },
            &ready, 10000);
    }
    QVERIFY2(ready, "the species' picture and waveform did not appear");

    // Shut, open, swapped with the panel open, and swapped with it shut again.
    for (int state = 0; state < 4; ++state) {
        const bool panelOpen = state == 1 || state == 2;
        const bool swapped = state >= 2;
        if (state > 0) {
            MenuParts parts;
            QString why;
            if (state != 2) {
                QVERIFY2(locateMenu(image, &parts, &why), qPrintable(why));
                QVERIFY(x.click(parts.configuration.center(), rest, &error));
            } else {
                // "Inverser les graphes", the panel's last control once it is
                // scrolled to its end.
                const int right = buttonsRightEdge(image, QRect(0, 0, size.width(), size.height() / 2)) - 4;
                const QVector<screen::Span> spans = screen::verticalSpans(image, right, 0, size.height() / 2,
                                                                          buttonColour, 3, 15);
                QVERIFY(!spans.isEmpty());
                QVERIFY(x.scroll(QPoint(right - 30, spans.first().middle()), 15, rest, &error));
                QTest::qWait(1500);
                const QVector<screen::Span> scrolled = screen::verticalSpans(
                    shot(tag + QStringLiteral("-scrolled")), right, 0, size.height() / 2, buttonColour, 3, 15);
                QVERIFY(!scrolled.isEmpty());
                QVERIFY(x.click(QPoint(right - 30, scrolled.last().middle()), rest, &error));
            }
        }
        QStringList problems;
        image = waitForScreen(
            tag + QStringLiteral("-state%1").arg(state),
            [&](const QImage& image) {
                problems = layoutProblems(image, panelOpen, swapped);
                return problems.isEmpty();
            },
            &ready, 8000);
        QVERIFY2(ready, qPrintable(QStringLiteral("panel %1, plots %2: %3")
                                       .arg(panelOpen ? "open" : "shut", swapped ? "swapped" : "as at start",
                                            problems.join(QStringLiteral("; ")))));
    }

    QVERIFY(closeProgram());
}

bool TestAcceptance::locateMenu(const QImage& image, MenuParts* parts, QString* why) const
{
    const int width = image.width();
    const int height = image.height();
    const auto isButton = [](QRgb pixel) { return screen::isNear(pixel, buttonColour, 3); };

    // The left column, left of the picture: the family buttons side by side
    // above the list's frame.
    parts->picture = screen::boundsOfNear(image, image.rect(), rainetteColour, 12);
    const QRect buttonArea(0, 12, parts->picture.left(), 45);
    parts->familyButtons = screen::boundsOfNear(image, buttonArea, buttonColour, 3)
                           | screen::boundsOfNear(image, buttonArea, checkedButtonColour, 3);
    parts->list = listFrame(image, QRect(0, 0, width / 2, height));
    if (parts->familyButtons.width() < 100 || parts->list.isEmpty() || parts->picture.isEmpty()) {
        *why = QStringLiteral("the family buttons, the list or the picture are not found");
        return false;
    }
    parts->leftRight = qMax(parts->familyButtons.right(), parts->list.right());
    parts->bottom = parts->list.bottom() + 10;

    // The middle column, centred on the picture: from the bottom,
    // "Configuration" (with "Ouvrir…" beside it, or under it) and the round
    // transport buttons, below the picture.
    const QRect middle(parts->leftRight + 4, parts->picture.bottom() + 1,
                       2 * (parts->picture.center().x() - parts->leftRight - 4),
                       parts->bottom - parts->picture.bottom() - 1);
    QVector<screen::Span> rows = screen::bands(image, middle, Qt::Horizontal, 20, 4, isButton);
    const auto rowBox = [&](const screen::Span& row) {
        return screen::boundsOfNear(image, QRect(middle.left(), row.first, middle.width(), row.length()), buttonColour,
                                    3);
    };
    const bool openBelow = dropOpenButtonRow(image, middle, &rows);
    if (rows.size() < 2) {
        *why = QStringLiteral("found %1 rows of buttons below the picture").arg(rows.size());
        return false;
    }
    const QRect buttonRow = rowBox(rows.last());
    parts->open = openBelow ? rowBox(screen::bands(image, middle, Qt::Horizontal, 20, 4, isButton).last()) : buttonRow;
    // "Configuration" is the row's first button, "?" and "Ouvrir…" after it.
    const QVector<screen::Span> buttons = screen::bands(image, buttonRow, Qt::Vertical, 4, 3, isButton);
    parts->configuration = buttons.isEmpty() ? buttonRow
                                             : QRect(buttons.first().first, buttonRow.top(), buttons.first().length(),
                                                     buttonRow.height());
    parts->transport = rowBox(rows[rows.size() - 2]);
    parts->middleLeft = std::min(
        {parts->picture.left(), parts->transport.left(), parts->configuration.left(), parts->open.left()});
    parts->middleRight = std::max(
        {parts->picture.right(), parts->transport.right(), parts->configuration.right(), parts->open.right()});
    return true;
}

QStringList TestAcceptance::layoutProblems(const QImage& image, bool panelOpen, bool swapped) const
{
    const int width = image.width();
    const int height = image.height();
    MenuParts parts;
    QString why;
    if (!locateMenu(image, &parts, &why))
        return {why};
    QStringList problems;
    const auto isButton = [](QRgb pixel) { return screen::isNear(pixel, buttonColour, 3); };
    if (parts.configuration.height() < 20)
        problems << QStringLiteral("\"Configuration\" is cut (%1 pixels high)").arg(parts.configuration.height());
    if (parts.open.height() < 20)
        problems << QStringLiteral("\"Ouvrir…\" is cut (%1 pixels high)").arg(parts.open.height());
    // Previous is disabled on the first recording, drawn lighter.
    if (screen::bands(image, parts.transport, Qt::Vertical, 4, 3, isButton).size() != 3)
        problems << QStringLiteral("the round buttons are not all shown");
    if (parts.leftRight >= parts.middleLeft)
        problems << QStringLiteral("the left column (to %1) runs into the middle one (from %2)")
                        .arg(parts.leftRight)
                        .arg(parts.middleLeft);
    const int middleRight = parts.middleRight;
    const int menuBottom = parts.bottom;

    // The plot beside the menu: the waveform's band, or the spectrogram's map.
    const QRect topRight(middleRight + 1, 0, width - middleRight - 1, menuBottom);
    const QRect bottom(0, menuBottom + 6, width, height - menuBottom - 6);
    const QRect wave = screen::boundsOfNear(image, swapped ? bottom : topRight, waveformColour, 10);
    if (wave.width() < 100 || wave.height() < 40)
        problems << QStringLiteral("the waveform is %1 x %2").arg(wave.width()).arg(wave.height());
    int besideLeft = wave.left();
    if (swapped) {
        // The spectrogram's map: its red (Polar) is the only one right of the
        // middle column.
        const QRect map = screen::boundsOf(image, topRight,
                                           [](QRgb pixel) { return qRed(pixel) > qGreen(pixel) + 60; });
        if (map.width() < 100 || map.height() < 60)
            problems << QStringLiteral("the spectrogram's map is %1 x %2").arg(map.width()).arg(map.height());
        besideLeft = map.isEmpty() ? width : map.left();
    } else if (screen::distinctColours(image, bottom) < 30) {
        problems << QStringLiteral("the spectrogram is not drawn in the bottom row");
    }

    // The panel's controls lie between the middle column and the plot.
    if (panelOpen) {
        const QRect panel = screen::boundsOfNear(
            image, QRect(middleRight + 1, 0, besideLeft - middleRight - 1, menuBottom), buttonColour, 3);
        if (panel.width() < 150)
            problems << QStringLiteral("the panel is %1 pixels wide").arg(panel.width());
    }
    const int menuRight = panelOpen ? buttonsRightEdge(image, QRect(0, 0, besideLeft, menuBottom)) : middleRight;
    if (menuRight >= besideLeft)
        problems
            << QStringLiteral("the menu (to %1) runs into the plot beside it (from %2)").arg(menuRight).arg(besideLeft);

    // Both rows at least two fifths of the height: the top one ends with the
    // menu, the bottom one takes the rest but the grid's margin and spacing.
    if (menuBottom < 0.4 * height)
        problems << QStringLiteral("the top row is %1 of %2 pixels").arg(menuBottom).arg(height);
    if (height - 11 - (menuBottom + 6) < 0.4 * height)
        problems << QStringLiteral("the bottom row is %1 of %2 pixels").arg(height - 17 - menuBottom).arg(height);
    // The bottom plot's tick labels stay inside the window.
    const QRect lastRows(0, height - 40, width, 40);
    const int textRight = screen::rightmostNear(image, lastRows, QColor(0, 0, 0), 60);
    if (textRight >= width - 2)
        problems << QStringLiteral("the bottom plot's labels run to the window's edge");
    return problems;
}

// --- helpers ---------------------------------------------------------------

QImage TestAcceptance::waitForScreen(const QString& name, const std::function<bool(const QImage&)>& accept,
                                     bool* accepted, int timeoutMs)
{
    // At a tenth of a second apart at the least: a minute of screens.
    constexpr int mostShots = 600;
    *accepted = false;
    QImage image;
    QImage previous;
    QDeadlineTimer still(timeoutMs);
    for (int shots = 0; shots < mostShots; ++shots) {
        QString error;
        image = x.screenshot(&error);
        if (image.isNull()) {
            qWarning("screenshot failed: %s", qPrintable(error));
        } else if (accept(image)) {
            *accepted = true;
            break;
        }
        if (program.state() == QProcess::NotRunning) {
            qWarning("the program has ended (status %d)", program.exitCode());
            break;
        }
        if (!image.isNull() && image != previous) {
            still.setRemainingTime(timeoutMs);
            previous = image;
        }
        if (still.hasExpired())
            break;
        QTest::qWait(100);
    }
    if (!image.isNull())
        saveShot(image, name);
    return image;
}

QImage TestAcceptance::shot(const QString& name)
{
    QString error;
    const QImage image = x.screenshot(&error);
    if (image.isNull())
        qWarning("screenshot failed: %s", qPrintable(error));
    else
        saveShot(image, name);
    return image;
}

void TestAcceptance::saveShot(const QImage& image, const QString& name)
{
    const QString fileName = QStringLiteral("%1-%2.png").arg(++shotNumber, 2, 10, QLatin1Char('0')).arg(name);
    image.save(QDir(shotsDir).filePath(fileName), "PNG");
    if (!extraShotsDir.isEmpty())
        image.save(QDir(extraShotsDir).filePath(fileName), "PNG");
}

bool TestAcceptance::click(const QPoint& position)
{
    QString error;
    if (x.click(position, parking, &error))
        return true;
    qWarning("click at %d,%d failed: %s", position.x(), position.y(), qPrintable(error));
    return false;
}

bool TestAcceptance::keys(const QStringList& names)
{
    QString error;
    if (x.run(QStringLiteral("xdotool"),
              QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + names, nullptr,
              &error))
        return true;
    qWarning("keys %s failed: %s", qPrintable(names.join(QLatin1Char(' '))), qPrintable(error));
    return false;
}

bool TestAcceptance::startProgram(const QString& workingDirectory)
{
    QProcessEnvironment environment = x.environment();
    // The test itself runs on the offscreen platform; the program gets the
    // X server as a user's desktop would give it.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The menu renders through OpenGL, as on a user's desktop: on Qt Quick's
    // software renderer the style's framed controls would not be drawn at all.
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
#ifdef KORIMO_ACCEPTANCE_SANITIZED
    // Here the program is judged for memory errors, not for leaks: at exit a
    // whole desktop program leaves the platform's own allocations behind
    // (D-Bus, the OpenGL driver), which the in-process tests of its classes
    // never meet. Allocation stacks come from frame pointers, because the slow
    // unwinder re-enters itself in the llvmpipe driver's JIT (which registers
    // unwind tables through malloc) and the program hangs before its first frame.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer
                                                           + (sanitizer.isEmpty() ? QString() : QStringLiteral(":"))
                                                           + QStringLiteral("detect_leaks=0:fast_unwind_on_malloc=1"));
#endif
    // Switches that make Qt or GStreamer talk: the output must be the program's own.
    for (const char* name : {"QT_LOGGING_RULES", "QT_DEBUG_PLUGINS", "QT_MESSAGE_PATTERN", "GST_DEBUG"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    environment.insert(QStringLiteral("HOME"), homeDir);
    // No session bus, on purpose, whatever the test was started with: without
    // an address D-Bus would launch a bus of its own where dbus-x11 is
    // installed, keep its address in the home folder and leave it running.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=%1/no-bus").arg(runtimeDir));
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        environment.remove(QString::fromLatin1(name));

    QString error;
    if (!x.run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(parking.x()), QString::number(parking.y())}, nullptr,
               &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }

    output.clear();
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(workingDirectory);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(KORIMO_PROGRAM), QStringList());
    if (!program.waitForStarted(10000)) {
        qWarning("korimo did not start: %s", qPrintable(program.errorString()));
        return false;
    }
    return true;
}

bool TestAcceptance::waitForWindow()
{
    const QString pid = QString::number(program.processId());
    QString error;
    const QDeadlineTimer mapped(20000);
    while (!x.run(QStringLiteral(KORIMO_X11_WINDOW), {QStringLiteral("find"), pid}, nullptr, &error)) {
        if (mapped.hasExpired() || program.state() != QProcess::Running) {
            qWarning("no window of process %s came up: %s", qPrintable(pid), qPrintable(error));
            return false;
        }
        QTest::qWait(100);
    }
    return true;
}

bool TestAcceptance::closeProgram()
{
    // The window may still be on its way to the screen.
    if (!waitForWindow())
        return false;
    const QString pid = QString::number(program.processId());
    QString error;
    if (!x.run(QStringLiteral(KORIMO_X11_WINDOW), {QStringLiteral("close"), pid}, nullptr, &error)) {
        qWarning("no window of process %s took WM_DELETE_WINDOW: %s", qPrintable(pid), qPrintable(error));
        return false;
    }
    return waitForCleanEnd("being asked to close");
}

bool TestAcceptance::signalProgram(int signalNumber)
{
    if (::kill(pid_t(program.processId()), signalNumber) != 0) {
        qWarning("no process to signal");
        return false;
    }
    // Through the event loop and main's return, not by the signal.
    return waitForCleanEnd("the signal");
}

bool TestAcceptance::waitForCleanEnd(const char* after)
{
    if (!program.waitForFinished(30000)) {
        qWarning("korimo did not end within 30 s of %s", after);
        return false;
    }
    output += program.readAll();
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
        qWarning("korimo ended with %s status %d; it printed:\n%s",
                 program.exitStatus() == QProcess::NormalExit ? "exit" : "crash", program.exitCode(),
                 output.constData());
        return false;
    }
    return true;
}

QByteArray TestAcceptance::programOutput()
{
    output += program.readAll();
    return output;
}

void TestAcceptance::stopProgram()
{
    endProcess(program);
}

QVector<screen::Span> TestAcceptance::whiteBoxes(const QImage& image, const QRect& column) const
{
    // Rows with a white stretch (or one of the chosen entry's colour) as wide
    // as the narrowest list; the entries' text leaves that much of a row. The
    // window's own background, white at its very top, is left out.
    return screen::bands(image, column.adjusted(0, 12, 0, 0), Qt::Horizontal, 40, 2, [](QRgb pixel) {
        return screen::isNear(pixel, white, 0) || screen::isNear(pixel, chosenEntryColour, 0);
    });
}

QRect TestAcceptance::listFrame(const QImage& image) const
{
    return listFrame(image, leftColumn);
}

QRect TestAcceptance::listFrame(const QImage& image, const QRect& column) const
{
    // The list's white frame is the first tall white box of the column, below
    // the family buttons and the short box of the search field (a plot in the
    // bottom row has white too). Its width is that of the white run across
    // its top row: the middle column beside it has white in places too.
    const QVector<screen::Span> boxes = whiteBoxes(image, column);
    const auto found = std::find_if(boxes.begin(), boxes.end(), [&](const screen::Span& box) {
        return box.length() > 60 && box.first < column.top() + column.height() / 2;
    });
    if (found == boxes.end())
        return {};
    const screen::Span frame = *found;
    const int y = frame.first;
    int left = column.left() + 30;
    int right = left;
    if (!screen::isNear(image.pixel(left, y), white, 0))
        return {};
    while (left > column.left() && screen::isNear(image.pixel(left - 1, y), white, 0))
        --left;
    while (right < column.right() && screen::isNear(image.pixel(right + 1, y), white, 0))
        ++right;
    return QRect(QPoint(left, frame.first), QPoint(right, frame.last));
}

bool TestAcceptance::dropOpenButtonRow(const QImage& image, const QRect& column, QVector<screen::Span>* rows)
{
    if (rows->size() < 3)
        return false;
    const screen::Span last = rows->last();
    const QRect row(column.left(), last.first, column.width(), last.length());
    const auto isButton = [](QRgb pixel) { return screen::isNear(pixel, buttonColour, 3); };
    if (screen::bands(image, row, Qt::Vertical, 4, 3, isButton).size() != 1)
        return false;
    rows->removeLast();
    return true;
}

QRect TestAcceptance::familyRows(const QImage& image) const
{
    const QVector<screen::Span> boxes = whiteBoxes(image, leftColumn);
    const int bottom = boxes.isEmpty() ? 65 : boxes.first().first - 3;
    return QRect(leftColumn.left(), 0, leftColumn.width(), qMax(0, bottom));
}

QVector<screen::Span> TestAcceptance::speciesEntries(const QImage& image, QRect frame) const
{
    if (frame.isEmpty())
        frame = listFrame(image);
    if (frame.isEmpty())
        return {};
    // Leave out the frame's edges and the scroll bar on its right.
    return screen::bands(image, frame.adjusted(4, 4, -16, -4), Qt::Horizontal, 1, 8,
                         [](QRgb pixel) { return screen::brightness(pixel) < 160; });
}

bool TestAcceptance::locateControls(const QImage& image, Controls* controls, QString* why) const
{
    const QRect frame = listFrame(image);
    const int left = frame.isEmpty() ? leftColumn.right() : frame.right() + 8;
    controls->middleColumn = QRect(left, 0, menuArea.right() - 8 - left, menuArea.height());
    const auto isButton = [](QRgb pixel) { return screen::isNear(pixel, buttonColour, 3); };

    // From the bottom: "Configuration" (with "Ouvrir…" beside it, or under
    // it), then the row of round buttons.
    QVector<screen::Span> rows = screen::bands(image, controls->middleColumn, Qt::Horizontal, 20, 4, isButton);
    dropOpenButtonRow(image, controls->middleColumn, &rows);
    if (rows.size() < 2) {
        *why = QStringLiteral("found %1 rows of buttons below the picture").arg(rows.size());
        return false;
    }
    const screen::Span configurationRow = rows.last();
    const screen::Span transportRow = rows[rows.size() - 2];
    const QRect configurationBox = screen::boundsOfNear(
        image, QRect(left, configurationRow.first, controls->middleColumn.width(), configurationRow.length()),
        buttonColour, 3);
    // "Configuration" is the row's first button, "?" and "Ouvrir…" after it.
    const QVector<screen::Span> configurationButtons = screen::bands(image, configurationBox, Qt::Vertical, 4, 3,
                                                                     isButton);
    controls->configuration = configurationButtons.isEmpty()
                                  ? configurationBox.center()
                                  : QPoint(configurationButtons.first().middle(), configurationBox.center().y());

    // The enabled round buttons: stop and play, and next when there is one;
    // previous is disabled on the first recording and drawn lighter.
    const QRect transport(left, transportRow.first, controls->middleColumn.width(), transportRow.length());
    const QVector<screen::Span> buttons = screen::bands(image, transport, Qt::Vertical, 4, 3, isButton);
    if (buttons.size() < 2 || buttons.size() > 3) {
        *why = QStringLiteral("found %1 enabled transport buttons").arg(buttons.size());
        return false;
    }
    controls->enabledTransportButtons = buttons.size();
    controls->stop = QPoint(buttons[0].middle(), transportRow.middle());
    controls->play = QPoint(buttons[1].middle(), transportRow.middle());

    // The time text is the line of text right above the round buttons.
    const QRect above(left, transportRow.first - 90, controls->middleColumn.width(), 90);
    const QVector<screen::Span> lines = screen::bands(image, above, Qt::Horizontal, 1, 3,
                                                      [](QRgb pixel) { return screen::brightness(pixel) < 130; });
    if (lines.isEmpty()) {
        *why = QStringLiteral("found no time text above the round buttons");
        return false;
    }
    controls->timeRow = lines.last();
    return true;
}

int TestAcceptance::buttonsRightEdge(const QImage& image) const
{
    return buttonsRightEdge(image, topRow);
}

int TestAcceptance::buttonsRightEdge(const QImage& image, const QRect& area) const
{
    // Columns crossing a button; the plots' anti-aliased text matches the
    // button colour in a pixel here and there, never in ten.
    const QVector<screen::Span> columns = screen::bands(
        image, area, Qt::Vertical, 10, 1, [](QRgb pixel) { return screen::isNear(pixel, buttonColour, 3); });
    return columns.isEmpty() ? -1 : columns.last().last;
}

QImage TestAcceptance::timeText(const QImage& image, const Controls& controls) const
{
    // Only the text is that dark: the slider's track and handle are lighter.
    const QRect row(controls.middleColumn.left(), controls.timeRow.first - 2, controls.middleColumn.width(),
                    controls.timeRow.length() + 4);
    QRect text;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            if (screen::brightness(image.pixel(x, y)) < 130)
                text |= QRect(x, y, 1, 1);
    return image.copy(text);
}

QTEST_GUILESS_MAIN(TestAcceptance)
#include "tst_acceptance.moc"
