#include "menufixture.h"

#include "audiowidget.h"
#include "mainwidget.h"
#include "playercontrols.h"
#include "spectrogramwidget.h"
#include "track.h"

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
        return row == other.row && column == other.column && rowSpan == other.rowSpan
               && columnSpan == other.columnSpan;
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

} // namespace

namespace QTest {
template<>
char* toString(const Cell& cell)
{
    return qstrdup(QString("(row %1, column %2, span %3 x %4)")
                       .arg(cell.row).arg(cell.column).arg(cell.rowSpan).arg(cell.columnSpan)
                       .toUtf8().constData());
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
    void menuKeepsRoomForItsColumns();
    void choosingASpeciesShowsItsFirstRecording_data();
    void choosingASpeciesShowsItsFirstRecording();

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
    auto published = [context](const char* name) {
        return context->contextProperty(name).value<QObject*>();
    };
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
    for (QWidget* widget : {static_cast<QWidget*>(view), static_cast<QWidget*>(audio),
                            static_cast<QWidget*>(spectrogram)})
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

// On a small screen the open configuration panel must not squeeze the family
// buttons or the transport row below their content: the view claims the width
// its document needs, and the plots give way.
void TestMainWidget::menuKeepsRoomForItsColumns()
{
    MainWidget window(dataDir);
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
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
        {"Oiseaux", QJsonObject{{"Merle", QJsonObject{{"sons", QJsonArray{"/merle-1.wav", "/merle-2.wav", "/merle-3.wav"}}}},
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
        QTRY_COMPARE(loaded.count(), 1);
        if (playing) {
            QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "run through CTest: the pulseaudio fixture sets PULSE_SERVER");
            controls->playClicked();
            QTRY_COMPARE_WITH_TIMEOUT(player->state(), QMediaPlayer::PlayingState, 20000);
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
    QObject::connect(controls, &PlayerControls::newTrack, controls, [&] {
        namesShownAtLoad.append(menu.item("songNameLabel")->property("text").toString());
    });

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

    QTRY_COMPARE(tracks.count(), 1);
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
    QTRY_VERIFY_WITH_TIMEOUT(!durations.isEmpty() && durations.last().first().toLongLong() == frames / 8000, 20000);
    QCOMPARE(menu.item("timeSlider")->property("to").toReal(), qreal(frames / 8000));
    // Loaded, not playing: play starts it.
    QTRY_COMPARE(player->state(), QMediaPlayer::StoppedState);
    QCOMPARE(MenuWindow::read(menu.item("playButton"), "icon.name").toString(), QStringLiteral("play"));
    controls->playClicked();
    QTRY_COMPARE_WITH_TIMEOUT(player->state(), QMediaPlayer::PlayingState, 20000);
    QCOMPARE(tracks.count(), 1);
    QCOMPARE(player->playlist()->currentIndex(), 0);
}

QTEST_MAIN(TestMainWidget)
#include "tst_mainwidget.moc"
