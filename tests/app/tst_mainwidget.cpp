#include "tests/support/menufixture.h"

#include "plots/audiowidget.h"
#include "app/mainwidget.h"
#include "playback/playercontrols.h"
#include "tests/support/playerprogress.h"
#include "tests/support/processmemory.h"
#include "analysis/spectrogram.h"
#include "plots/spectrogramwidget.h"
#include "recording/track.h"

#include <QGridLayout>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// QObject::receivers() is protected; a pointer to it taken through a derived
// class may be called on any object. This counts connections as Qt keeps them.
struct ReceiverCount : QObject
{
    static int of(const QObject* sender, const char* signal)
    {
        int (QObject::*receivers)(const char*) const = &ReceiverCount::receivers;
        return (sender->*receivers)(signal);
    }
};

const char* const axisChangeSignal = SIGNAL(axisChange(QCPRange));

struct Cell
{
    int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
    bool operator==(const Cell& other) const
    {
        return row == other.row && column == other.column && rowSpan == other.rowSpan && columnSpan == other.columnSpan;
    }
};

Cell cellOf(QGridLayout* grid, QWidget* widget)
{
    Cell cell;
    const int index = grid->indexOf(widget);
    if (index >= 0)
        grid->getItemPosition(index, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
    return cell;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Items of the document by objectName, through the visual tree (delegates made by
// a Repeater are not QObject children of the item that shows them).
QList<QQuickItem*> itemsNamed(QQuickItem* item, const QString& name)
{
    QList<QQuickItem*> found;
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        found += itemsNamed(child, name);
    return found;
}

// Shows the window at `size` and waits until it is on screen.
bool showAt(QWidget& window, const QSize& size)
{
    window.resize(size);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace

namespace QTest {
template<>
char* toString(const Cell& cell)
{
    return qstrdup(QString("(row %1, column %2, span %3 x %4)")
                       .arg(cell.row)
                       .arg(cell.column)
                       .arg(cell.rowSpan)
                       .arg(cell.columnSpan)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestMainWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void publishesTheObjectsAndLaysThemOut();
    void theFamiliesAreThereWhileTheMenuLoads();
    void swapAlternatesCellsAndFollowing_data();
    void swapAlternatesCellsAndFollowing();
    void swapSetsTheWaveformZoomMode();
    void followerTakesTheLeadersRange();
    void closingWhileAComputationRuns();
    void drawnResultIsLetGo();
    void newTrackReplotsTheWaveformOnce_data();
    void newTrackReplotsTheWaveformOnce();
    void longRecordingIsDrawnInTurns();
    void menuKeepsRoomForItsColumns();
    void choosingASpeciesShowsItsFirstRecording_data();
    void choosingASpeciesShowsItsFirstRecording();
    void layoutAdapts_data();
    void layoutAdapts();

private:
    QTemporaryDir dir;
    QString dataDir;
};

void TestMainWidget::initTestCase()
{
    QQuickStyle::setStyle("Imagine");
    QIcon::setThemeName("korimo");
    QVERIFY(dir.isValid());
    dataDir = dir.path() + "/data";
    QVERIFY(QDir().mkpath(dataDir));
    writeFile(dataDir + "/korimo_data.json",
              R"({"Oiseaux": {"Merle": {"sons": ["/merle.wav"]}}, "Amphibiens": {"Grenouille": {}}})");
}

void TestMainWidget::cleanup()
{
    // Each window deletes the track record; nothing should be left behind.
    Track::destroyInstance();
}

void TestMainWidget::publishesTheObjectsAndLaysThemOut()
{
    MainWidget window(dataDir);
    auto* view = window.findChild<QQuickWidget*>();
    auto* player = window.findChild<PlayerControls*>();
    auto* audio = window.findChild<AudioWidget*>();
    auto* spectrogram = window.findChild<SpectrogramWidget*>();
    QVERIFY(view && player && audio && spectrogram);
    QCOMPARE(player->parent(), &window);
    QVERIFY(window.isWindow());

    QQmlContext* context = view->rootContext();
    auto published = [context](const char* name) { return context->contextProperty(name).value<QObject*>(); };
    QCOMPARE(QString(published("jsoncare")->metaObject()->className()), QString("JsonCaretaker"));
    QCOMPARE(published("playercontrols"), player);
    // The menu reaches the spectrogram plot, never the worker.
    QCOMPARE(published("spectrogram"), spectrogram);
    QCOMPARE(published("audiograph"), audio);
    QCOMPARE(published("track"), Track::instance());
    QCOMPARE(published("layout"), &window);

    QCOMPARE(view->status(), QQuickWidget::Ready);
    QCOMPARE(view->resizeMode(), QQuickWidget::SizeRootObjectToView);
    QCOMPARE(view->quickWindow()->color(), QColor("#dfe4ea"));

    auto* grid = qobject_cast<QGridLayout*>(window.layout());
    QVERIFY(grid);
    QCOMPARE(grid->count(), 3);
    QCOMPARE(cellOf(grid, audio), (Cell{0, 1, 1, 1}));
    QCOMPARE(cellOf(grid, view), (Cell{0, 0, 1, 1}));
    QCOMPARE(cellOf(grid, spectrogram), (Cell{1, 0, 1, 2}));
    for (QWidget* widget :
         {static_cast<QWidget*>(view), static_cast<QWidget*>(audio), static_cast<QWidget*>(spectrogram)})
        QCOMPARE(widget->parentWidget(), &window);

    QVERIFY(window.spectroOrAudio());
    QCOMPARE(ReceiverCount::of(spectrogram, axisChangeSignal), 1);
    QCOMPARE(ReceiverCount::of(audio, axisChangeSignal), 0);
}

void TestMainWidget::theFamiliesAreThereWhileTheMenuLoads()
{
    MainWidget window(dataDir);
    auto* view = window.findChild<QQuickWidget*>();
    QVERIFY(view && view->rootObject());
    // The family buttons are made while the document loads, from getFamily().
    QObject* buttons = view->rootObject()->findChild<QObject*>("rowbutton");
    QVERIFY(buttons);
    QCOMPARE(buttons->property("famille").toStringList(), (QStringList{"Amphibiens", "Oiseaux"}));
}

void TestMainWidget::swapAlternatesCellsAndFollowing_data()
{
    QTest::addColumn<int>("swaps");
    for (int swaps = 0; swaps <= 5; ++swaps)
        QTest::addRow("%d swaps", swaps) << swaps;
}

void TestMainWidget::swapAlternatesCellsAndFollowing()
{
    QFETCH(int, swaps);
    MainWidget window(dataDir);
    auto* view = window.findChild<QQuickWidget*>();
    auto* audio = window.findChild<AudioWidget*>();
    auto* spectrogram = window.findChild<SpectrogramWidget*>();
    auto* grid = qobject_cast<QGridLayout*>(window.layout());

    for (int i = 0; i < swaps; ++i)
        window.reverseGraph();

    const bool spectrogramLeads = swaps % 2 == 0;
    QCOMPARE(window.spectroOrAudio(), spectrogramLeads);
    QCOMPARE(grid->count(), 3);
    QCOMPARE(cellOf(grid, view), (Cell{0, 0, 1, 1}));
    QWidget* bottom = spectrogramLeads ? static_cast<QWidget*>(spectrogram) : audio;
    QWidget* top = spectrogramLeads ? static_cast<QWidget*>(audio) : spectrogram;
    QCOMPARE(cellOf(grid, bottom), (Cell{1, 0, 1, 2}));
    QCOMPARE(cellOf(grid, top), (Cell{0, 1, 1, 1}));
    // Exactly one direction of following, from the bottom-row plot.
    QCOMPARE(ReceiverCount::of(bottom, axisChangeSignal), 1);
    QCOMPARE(ReceiverCount::of(top, axisChangeSignal), 0);
}

void TestMainWidget::swapSetsTheWaveformZoomMode()
{
    MainWidget window(dataDir);
    auto* audio = window.findChild<AudioWidget*>();
    auto* audioPlot = audio->findChild<QCustomPlot*>();
    auto* spectrogramPlot = window.findChild<SpectrogramWidget*>()->findChild<QCustomPlot*>();
    const QCP::Interactions spectrogramInteractions = spectrogramPlot->interactions();

    // Leading, the waveform zooms and drags horizontally.
    window.reverseGraph();
    QCOMPARE(audioPlot->interactions(), QCP::iRangeZoom | QCP::iRangeDrag);
    QCOMPARE(audioPlot->axisRect()->rangeDrag(), Qt::Horizontal);
    QCOMPARE(audioPlot->axisRect()->rangeZoom(), Qt::Horizontal);

    // Following again, it neither drags nor takes a zoom mode.
    window.reverseGraph();
    QCOMPARE(audioPlot->interactions(), QCP::Interactions(QCP::iRangeZoom));
    QCOMPARE(spectrogramPlot->interactions(), spectrogramInteractions);
}

void TestMainWidget::followerTakesTheLeadersRange()
{
    MainWidget window(dataDir);
    QCPAxis* audioAxis = window.findChild<AudioWidget*>()->findChild<QCustomPlot*>()->xAxis;
    QCPAxis* spectrogramAxis = window.findChild<SpectrogramWidget*>()->findChild<QCustomPlot*>()->xAxis;

    spectrogramAxis->setRange(1.0, 3.0);
    QCOMPARE(audioAxis->range(), QCPRange(1.0, 3.0));
    audioAxis->setRange(5.0, 6.0);
    QCOMPARE(spectrogramAxis->range(), QCPRange(1.0, 3.0));

    window.reverseGraph();
    audioAxis->setRange(7.0, 9.0);
    QCOMPARE(spectrogramAxis->range(), QCPRange(7.0, 9.0));
    spectrogramAxis->setRange(2.0, 4.0);
    QCOMPARE(audioAxis->range(), QCPRange(7.0, 9.0));
}

// The worker reads the track record on its own thread; the window must end that
// thread before the record and the worker go, even in the middle of a computation.
void TestMainWidget::closingWhileAComputationRuns()
{
    auto* window = new MainWidget(dataDir);
    auto* player = window->findChild<PlayerControls*>();

    QAudioFormat format;
    format.setChannelCount(1);
    format.setSampleRate(44100);
    format.setSampleSize(16);
    Track::instance()->setFormat(format);
    QByteArray bytes(2 * 44100 * 120, '\0');
    for (int i = 0; i < bytes.size(); i += 2)
        bytes[i + 1] = char(int(64 * std::sin(i * 0.01)));
    Track::instance()->setData(bytes);

    // Several computations queued, the first one running when the window goes.
    for (int i = 0; i < 3; ++i)
        emit player->newTrack();
    delete window;

    // A fresh record can be made; the old worker and its thread are gone.
    QVERIFY(Track::instance()->getData().isEmpty());
}

namespace {

// A tone of the given length at 44.1 kHz stored in the record, as the player
// controls store a recording; gives the level the worker computes for frame
// 0, bin 7, by which the map shows it is drawn.
double storeTone(int seconds, double pitch)
{
    QAudioFormat format;
    format.setChannelCount(1);
    format.setSampleRate(44100);
    format.setSampleSize(16);
    Track::instance()->setFormat(format);
    QByteArray bytes(2 * 44100 * seconds, '\0');
    for (int i = 0; i < bytes.size(); i += 2)
        bytes[i + 1] = char(int(64 * std::sin(i * pitch)));
    Track::instance()->setData(bytes);
    Spectrogram direct;
    double level = 0;
    QObject::connect(&direct, &Spectrogram::dataReady,
                     [&level](const QVector<double>& result) { level = result.value(7); });
    direct.computeFFT();
    return level;
}

// The parts of the window a load goes through.
struct LoadedWindow
{
    explicit LoadedWindow(const QString& dataDir)
        : window(dataDir)
        , player(window.findChild<PlayerControls*>())
        , waveform(window.findChild<AudioWidget*>()->findChild<QCustomPlot*>())
        , spectrogram(window.findChild<SpectrogramWidget*>()->findChild<QCustomPlot*>())
    {
        for (int i = 0; i < spectrogram->plottableCount() && !map; ++i)
            map = qobject_cast<QCPColorMap*>(spectrogram->plottable(i));
    }

    // Announces the recording in the record and waits until its levels are
    // drawn; calls `drawn` in the replot that draws them (30 s at most).
    bool load(double firstLevel, const std::function<void()>& drawn = {})
    {
        emit player->newTrack();
        return waitUntilDrawn(firstLevel, drawn);
    }

    bool waitUntilDrawn(double firstLevel, const std::function<void()>& drawn = {})
    {
        bool done = false;
        const QMetaObject::Connection watch = QObject::connect(spectrogram, &QCustomPlot::afterReplot, [&] {
            if (!done && map->data()->keySize() > 0 && map->data()->cell(0, 7) == firstLevel) {
                done = true;
                if (drawn)
                    drawn();
            }
        });
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QObject::disconnect(watch);
        return done;
    }

    MainWidget window;
    PlayerControls* player;
    QCustomPlot* waveform;
    QCustomPlot* spectrogram;
    QCPColorMap* map = nullptr;
};

} // namespace

// Once the map is drawn, the worker lets go of its result too: the window then
// holds the recording's structures but not the hundreds of MiB of levels they
// were made from.
void TestMainWidget::drawnResultIsLetGo()
{
    LoadedWindow loaded(dataDir);
    // Two minutes: 12 000 frames, 94 MiB of levels.
    const double firstLevel = storeTone(120, 0.01);
    const qint64 resultKiB = qint64(12000) * 1024 * qint64(sizeof(double)) / 1024;

    // The resident memory as the map's fill ends, the result still held.
    qint64 whileDrawn = -1;
    QVERIFY(loaded.load(firstLevel, [&whileDrawn] { whileDrawn = settledResidentKiB(); }));
    QTest::qWait(200);
    const qint64 afterwards = settledResidentKiB();
    qInfo("resident memory: %lld KiB as the map was drawn, %lld KiB after, levels %lld KiB", whileDrawn, afterwards,
          resultKiB);
#ifndef KORIMO_SANITIZED
    QVERIFY2(whileDrawn - afterwards > resultKiB / 2,
             qPrintable(QStringLiteral("only %1 KiB were given back").arg(whileDrawn - afterwards)));
#endif
}

// On a new track the waveform draws its millions of points only with the range
// it ends up with (not first with its own and again with the spectrogram's),
// once, by the time the announcement is over; whichever plot leads.
void TestMainWidget::newTrackReplotsTheWaveformOnce_data()
{
    QTest::addColumn<bool>("swapped");
    QTest::newRow("spectrogram leads") << false;
    QTest::newRow("waveform leads") << true;
}

void TestMainWidget::newTrackReplotsTheWaveformOnce()
{
    QFETCH(bool, swapped);
    LoadedWindow loaded(dataDir);
    loaded.window.resize(1200, 800);
    loaded.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&loaded.window));
    if (swapped)
        loaded.window.reverseGraph();
    QVERIFY(loaded.load(storeTone(2, 0.02)));
    QTest::qWait(50);

    const double firstLevel = storeTone(3, 0.01);
    QVector<QCPRange> drawnRanges;
    const QMetaObject::Connection watch = connect(loaded.waveform, &QCustomPlot::afterReplot, this,
                                                  [&] { drawnRanges.append(loaded.waveform->xAxis->range()); });
    emit loaded.player->newTrack();
    QCOMPARE(drawnRanges.size(), 1);
    QVERIFY(loaded.waitUntilDrawn(firstLevel));
    QTest::qWait(50);
    disconnect(watch);

    const int points = 3 * 44100 + 1;
    QCOMPARE(loaded.waveform->graph(0)->dataCount(), points);
    // Leading, the waveform keeps the range of its own points; following, it
    // takes the spectrogram's.
    const QCPRange shown = swapped ? QCPRange(0, points * (1.0 / 44100)) : loaded.spectrogram->xAxis->range();
    QCOMPARE(loaded.waveform->xAxis->range(), shown);
    QVERIFY(!drawnRanges.isEmpty());
    // A replot may follow when the time labels ask for another tick count.
    for (const QCPRange& range : drawnRanges)
        QCOMPARE(range, shown);
}

// A long recording's announcement, its waveform's drawing and its levels'
// drawing come in turns of the event loop apart: a timer fires between each
// and the next, as input is handled, and the waveform is still drawn once.
// A tone of 100 s is long enough.
void TestMainWidget::longRecordingIsDrawnInTurns()
{
    LoadedWindow loaded(dataDir);
    loaded.window.resize(1200, 800);
    loaded.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&loaded.window));
    QVERIFY(loaded.load(storeTone(2, 0.02)));
    QTest::qWait(50);

    const double firstLevel = storeTone(100, 0.01);
    int turns = 0;
    QTimer ticks;
    ticks.setInterval(0);
    connect(&ticks, &QTimer::timeout, this, [&turns] { ++turns; });
    QVector<int> waveformDrawnAt;
    const QMetaObject::Connection watch = connect(loaded.waveform, &QCustomPlot::afterReplot, this,
                                                  [&] { waveformDrawnAt.append(turns); });
    ticks.start();
    QTest::qWait(20);
    // The announcement made long enough for the levels to be computed before
    // it ends, as they are on a fast machine.
    const QMetaObject::Connection slowly = connect(loaded.player, &PlayerControls::newTrack, this,
                                                   [] { QThread::msleep(700); });

    emit loaded.player->newTrack();
    disconnect(slowly);
    const int announcedAt = turns;
    QVERIFY(waveformDrawnAt.isEmpty());
    int levelsDrawnAt = -1;
    QVERIFY(loaded.waitUntilDrawn(firstLevel, [&] { levelsDrawnAt = turns; }));
    QTest::qWait(50);
    disconnect(watch);

    QCOMPARE(loaded.waveform->graph(0)->dataCount(), 100 * 44100 + 1);
    QVERIFY(!waveformDrawnAt.isEmpty());
    QVERIFY2(waveformDrawnAt.first() > announcedAt, "the waveform was drawn in the announcement's turn");
    QVERIFY2(levelsDrawnAt > waveformDrawnAt.first(), "the levels were drawn in the waveform's turn");
}

// On a small screen the open configuration panel must not squeeze the family
// buttons or the transport row below their content: the view claims the width
// its document needs, and the plots give way.
void TestMainWidget::menuKeepsRoomForItsColumns()
{
    MainWidget window(dataDir);
    QVERIFY(showAt(window, QSize(1280, 800)));
    auto* view = window.findChild<QQuickWidget*>();
    QQuickItem* root = view->rootObject();
    QObject* panel = root->findChild<QObject*>("control");
    QVERIFY(panel);

    for (bool panelShown : {false, true}) {
        panel->setProperty("visible", panelShown);
        const int needed = qCeil(root->property("minimumWidth").toReal());
        QTRY_COMPARE(view->minimumSizeHint().width(), needed);
        QTRY_VERIFY(view->width() >= needed);
        QTRY_COMPARE(root->width(), qreal(view->width()));
        const QList<QQuickItem*> buttons = itemsNamed(root, "familyButton");
        QCOMPARE(buttons.size(), 2);
        for (QQuickItem* button : buttons)
            QVERIFY2(button->width() >= button->implicitWidth(), qPrintable(QString::number(button->width())));
        for (const char* name : {"prevButton", "stopButton", "playButton", "nextButton"}) {
            QQuickItem* button = itemsNamed(root, name).value(0);
            QVERIFY(button);
            QVERIFY(button->width() >= button->implicitWidth());
        }
        QVERIFY(window.findChild<AudioWidget*>()->width() > 0);
    }
}

void TestMainWidget::choosingASpeciesShowsItsFirstRecording_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("species");
    // Frames of the first recording of `species` at 8000 Hz; 0 for none.
    QTest::addColumn<int>("frames");

    QTest::newRow("first choice") << QString() << false << "Merle" << 8000 * 3;
    QTest::newRow("after another, stopped") << "Pinson" << false << "Merle" << 8000 * 3;
    QTest::newRow("while another plays") << "Pinson" << true << "Merle" << 8000 * 3;
    QTest::newRow("one recording") << "Merle" << false << "Pinson" << 8000 * 30;
    QTest::newRow("no recording keeps the last one") << "Merle" << false << "Muet" << 0;
}

// Choosing a species makes its first recording current without playing it: the
// plots, the title and the duration show it at once. Inside the choice the
// signals stay as they were (the playlist is announced, the menu shows the
// texts); the recording is read in a step of its own right after.
void TestMainWidget::choosingASpeciesShowsItsFirstRecording()
{
    QFETCH(QString, before);
    QFETCH(bool, playing);
    QFETCH(QString, species);
    QFETCH(int, frames);

    CatalogueFixture catalogue;
    QVERIFY(catalogue.isValid());
    catalogue.writeWav("/merle-1.wav", 8000, 8000 * 3);
    catalogue.writeWav("/merle-2.wav", 8000, 8000 * 2);
    catalogue.writeWav("/merle-3.wav", 8000, 8000);
    catalogue.writeWav("/pinson.wav", 8000, 8000 * 30);
    catalogue.writeCatalogue(QJsonObject{
        {"Oiseaux",
         QJsonObject{{"Merle", QJsonObject{{"sons", QJsonArray{"/merle-1.wav", "/merle-2.wav", "/merle-3.wav"}}}},
                     {"Pinson", QJsonObject{{"sons", QJsonArray{"/pinson.wav"}}}},
                     {"Muet", QJsonObject{{"sons", QJsonArray()}}}}}});
    MenuWindow menu(catalogue.dataDir());
    PlayerControls* controls = menu.playerControls();
    QMediaPlayer* player = menu.player();
    player->setMuted(true);
    QObject* jsoncare = menu.view()->rootContext()->contextProperty("jsoncare").value<QObject*>();
    QCustomPlot* wave = MenuWindow::plotOf(menu.audioWidget());
    QCustomPlot* spectro = MenuWindow::plotOf(menu.spectrogramWidget());
    const auto choose = [jsoncare](const QString& name) {
        QVERIFY(QMetaObject::invokeMethod(jsoncare, "sendPaths", Q_ARG(QString, name)));
    };

    if (!before.isEmpty()) {
        QSignalSpy loaded(controls, &PlayerControls::newTrack);
        choose(before);
        PLAYER_COMPARE(player, loaded.count(), 1);
        if (playing) {
            QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"),
                     "run through CTest: the pulseaudio fixture sets PULSE_SERVER");
            controls->playClicked();
            PLAYER_COMPARE(player, player->state(), QMediaPlayer::PlayingState);
        }
    }
    const int valuesBefore = Track::instance()->getData().size();
    const QString titleBefore = before;

    QSignalSpy indices(controls, &PlayerControls::newIndexFile);
    QSignalSpy files(controls, &PlayerControls::newFiles);
    QSignalSpy tracks(controls, &PlayerControls::newTrack);
    QSignalSpy durations(controls, &PlayerControls::newDuration);
    // What the menu showed when the recording was announced.
    QStringList namesShownAtLoad;
    QObject::connect(controls, &PlayerControls::newTrack, controls,
                     [&] { namesShownAtLoad.append(menu.item("songNameLabel")->property("text").toString()); });

    choose(species);
    const int count = species == "Merle" ? 3 : species == "Pinson" ? 1 : 0;
    QCOMPARE(QList<QVariantList>(indices), (QList<QVariantList>{{0, count}}));
    QCOMPARE(files.count(), 1);
    QCOMPARE(tracks.count(), 0);

    if (frames == 0) {
        QTest::qWait(200);
        QCOMPARE(tracks.count(), 0);
        QCOMPARE(indices.count(), 1);
        QCOMPARE(Track::instance()->getData().size(), valuesBefore);
        QCOMPARE(wave->graph(0)->dataCount(), valuesBefore);
        QCOMPARE(qobject_cast<QCPTextElement*>(wave->plotLayout()->element(0, 0))->text(), titleBefore);
        return;
    }

    PLAYER_COMPARE(player, tracks.count(), 1);
    QCOMPARE(indices.count(), 2);
    QCOMPARE(indices.last(), (QVariantList{0, count}));
    QCOMPARE(namesShownAtLoad, QStringList{species});
    QCOMPARE(Track::instance()->getData().size(), frames + 1);
    QCOMPARE(wave->graph(0)->dataCount(), frames + 1);
    QCOMPARE(qobject_cast<QCPTextElement*>(wave->plotLayout()->element(0, 0))->text(), species);
    // The spectrogram's time axis, which the waveform follows, spans the recording.
    QVERIFY2(qAbs(spectro->xAxis->range().upper - frames / 8000.0) < 0.02,
             qPrintable(QString::number(spectro->xAxis->range().upper)));
    QCOMPARE(wave->xAxis->range(), spectro->xAxis->range());
    PLAYER_VERIFY(player, !durations.isEmpty() && durations.last().first().toLongLong() == frames / 8000);
    QCOMPARE(menu.item("timeSlider")->property("to").toReal(), qreal(frames / 8000));
    // Loaded, not playing: play starts it.
    PLAYER_COMPARE(player, player->state(), QMediaPlayer::StoppedState);
    QCOMPARE(MenuWindow::read(menu.item("playButton"), "icon.name").toString(), QStringLiteral("play"));
    controls->playClicked();
    PLAYER_COMPARE(player, player->state(), QMediaPlayer::PlayingState);
    QCOMPARE(tracks.count(), 1);
    QCOMPARE(player->parent()->findChild<QMediaPlaylist*>()->currentIndex(), 0);
}

namespace {

QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Texts that come from the catalogue: a name or a file name longer than its
// place is cut with an ellipsis and shown whole in a tooltip.
bool fromCatalogue(const QQuickItem* item)
{
    static const QStringList names{"songNameLabel", "recordingLine", "recordingProblem", "speciesEntryLabel",
                                   "familyButtonLabel"};
    return names.contains(item->objectName());
}

// What of the menu would be cut or overflow its column: every control and
// every text must lie across within `bounds` (and down too, unless a view that
// scrolls holds it), and a text of the program's own must fit its box, not be
// cut short.
void findCut(QQuickItem* item, QRectF bounds, bool scrolled, QStringList& cut)
{
    if (!item->isVisible() || item->opacity() == 0.0)
        return;
    const QRectF box = sceneRect(item);
    const bool control = item->inherits("QQuickControl");
    const bool text = item->inherits("QQuickText");
    if ((control || text) && box.width() > 0 && box.height() > 0) {
        const bool across = box.left() >= bounds.left() - 1 && box.right() <= bounds.right() + 1;
        const bool down = scrolled || (box.top() >= bounds.top() - 1 && box.bottom() <= bounds.bottom() + 1);
        if (!across || !down)
            cut.append(QStringLiteral("%1 %2 outside its column")
                           .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName()));
    }
    if (text && !fromCatalogue(item) && !item->property("text").toString().isEmpty()
        && (item->property("truncated").toBool() || item->property("contentWidth").toReal() > item->width() + 1))
        cut.append(QStringLiteral("text \"%1\" cut (%2 of %3 wide)")
                       .arg(item->property("text").toString())
                       .arg(item->width())
                       .arg(item->property("contentWidth").toReal()));
    if (item->clip()) {
        bounds = bounds.intersected(box);
        // A view that scrolls shows what lies below it by scrolling.
        scrolled = scrolled || item->inherits("QQuickFlickable");
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        findCut(child, bounds, scrolled, cut);
}

} // namespace

void TestMainWidget::layoutAdapts_data()
{
    QTest::addColumn<QSize>("size"); // empty: the window's minimum
    QTest::addColumn<bool>("panel");
    QTest::addColumn<bool>("swapped");

    const QList<QSize> sizes{QSize(), QSize(1024, 640), QSize(1280, 800), QSize(1920, 1080), QSize(3840, 2160)};
    for (const QSize& size : sizes)
        for (bool panel : {false, true})
            for (bool swapped : {false, true})
                QTest::addRow("%s, panel %s, %s",
                              size.isEmpty() ? "minimum"
                                             : qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())),
                              panel ? "open" : "shut", swapped ? "swapped" : "as at start")
                    << size << panel << swapped;
}

void TestMainWidget::layoutAdapts()
{
    QFETCH(QSize, size);
    QFETCH(bool, panel);
    QFETCH(bool, swapped);

    MainWidget window(dataDir);
    QVERIFY(showAt(window, QSize(1280, 800)));
    auto* view = window.findChild<QQuickWidget*>();
    QQuickItem* root = view->rootObject();
    auto* audio = window.findChild<AudioWidget*>();
    auto* spectrogram = window.findChild<SpectrogramWidget*>();
    // A species on show, with its recording line and the line that says the
    // recording cannot be read.
    QVERIFY(QMetaObject::invokeMethod(view->rootContext()->contextProperty("jsoncare").value<QObject*>(), "sendPaths",
                                      Q_ARG(QString, QStringLiteral("Merle"))));
    QTRY_VERIFY(itemsNamed(root, "recordingProblem").value(0)->isVisible());
    root->findChild<QObject*>("control")->setProperty("visible", panel);
    if (swapped)
        window.reverseGraph();
    QCoreApplication::processEvents();

    // The window goes down to the smallest size checked, panel open or not.
    QVERIFY2(
        window.minimumSize().width() <= 1024 && window.minimumSize().height() <= 640,
        qPrintable(QStringLiteral("%1 x %2").arg(window.minimumSize().width()).arg(window.minimumSize().height())));
    const QSize target = size.isEmpty() ? window.minimumSize() : size;
    window.resize(target);
    QTRY_COMPARE(window.size(), target);
    QTRY_COMPARE(root->width(), qreal(view->width()));
    QTRY_COMPARE(root->height(), qreal(view->height()));
    view->grabFramebuffer();
    QCoreApplication::processEvents();

    // The plots keep their share: the spectrogram's row and the bottom row
    // each at least two fifths of the height, and room for their axes (the
    // narrowest, the spectrogram beside the open panel after a swap, keeps a
    // map a hundred pixels wide beside its axis and colour scale).
    QWidget* bottom = swapped ? static_cast<QWidget*>(audio) : spectrogram;
    QVERIFY2(spectrogram->height() >= 0.4 * target.height(), qPrintable(QString::number(spectrogram->height())));
    QVERIFY2(bottom->height() >= 0.4 * target.height(), qPrintable(QString::number(bottom->height())));
    for (AbstractPlot* plot : {static_cast<AbstractPlot*>(audio), static_cast<AbstractPlot*>(spectrogram)}) {
        QCustomPlot* custom = plot->findChild<QCustomPlot*>();
        const QRect axes = custom->axisRect()->rect();
        QVERIFY(custom->rect().contains(axes));
        QVERIFY2(axes.width() >= 100 && axes.height() >= 60,
                 qPrintable(QStringLiteral("%1 x %2").arg(axes.width()).arg(axes.height())));
    }
    // The menu and the plot beside it do not overlap.
    QWidget* besideMenu = swapped ? static_cast<QWidget*>(spectrogram) : audio;
    QVERIFY(view->geometry().right() < besideMenu->geometry().left());
    QVERIFY(view->geometry().bottom() < bottom->geometry().top());

    // The menu's columns stand side by side, each whole, and nothing in them is cut.
    QList<QQuickItem*> columns{itemsNamed(root, "leftColumn").value(0), itemsNamed(root, "middleColumn").value(0)};
    if (panel)
        columns.append(itemsNamed(root, "control").value(0));
    QStringList cut;
    for (int i = 0; i < columns.size(); ++i) {
        QVERIFY(columns[i]);
        const QRectF box = sceneRect(columns[i]);
        QVERIFY(box.left() >= 0 && box.right() <= root->width() && box.bottom() <= root->height());
        if (i > 0)
            QVERIFY2(sceneRect(columns[i - 1]).right() < box.left(), "two columns overlap");
        findCut(columns[i], box, false, cut);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QQuickItem* picture = itemsNamed(root, "animalItem").value(0);
    QVERIFY2(picture->height() >= 40, qPrintable(QString::number(picture->height())));
}

QTEST_MAIN(TestMainWidget)
#include "tst_mainwidget.moc"
