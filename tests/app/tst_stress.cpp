// Rapid choices while a recording plays, through the real main window: species
// switched and the playlist moved on in bursts, faster than the worker computes,
// so that requests for recordings already left behind reach the worker and
// results for them would arrive after later ones were loaded.
#include "plots/audiowidget.h"
#include "catalogue/jsoncaretaker.h"
#include "app/mainwidget.h"
#include "playback/playercontrols.h"
#include "tests/support/playerprogress.h"
#include "tests/support/processmemory.h"
#include "analysis/spectrogram.h"
#include "plots/spectrogramwidget.h"
#include "recording/track.h"
#include "tests/support/wavwriter.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int binsPerFrame = 1024;

// One recording of the fixture catalogue: its samples as written.
struct Recording
{
    QString path;
    int sampleRate = 0;
    QVector<qint16> samples;
};

QVector<qint16> noiseAndTone(int frames, int sampleRate, quint32 seed)
{
    QVector<qint16> samples(frames);
    quint32 state = seed;
    const double frequency = 300.0 + 100.0 * (seed % 7);
    for (int i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = double(qint32(state >> 16) - 32768) / 32768.0;
        const double level = 0.4 * std::sin(2 * M_PI * frequency * i / sampleRate) + 0.1 * noise;
        samples[i] = qint16(std::lround(level * 32767));
    }
    return samples;
}

bool writeWav(const Recording& recording)
{
    return !writeFile(recording.path, pcm16Wav(recording.sampleRate, recording.samples)).isEmpty();
}

QCPColorMap* colorMapOf(QCustomPlot* plot)
{
    for (int i = 0; i < plot->plottableCount(); ++i) {
        if (auto* map = qobject_cast<QCPColorMap*>(plot->plottable(i)))
            return map;
    }
    return nullptr;
}

// A cell against the level the worker gives for it: the view may take the
// level as it is or through a computation of its own.
bool sameLevel(double cell, double level)
{
    return cell == level || std::abs(cell - level) <= 1e-9 * std::max(1.0, std::abs(level));
}

// The levels the worker gives for the current record, computed here directly,
// and whether a map shows them: its size, and its cells at a spread of frames
// and bins.
struct ExpectedMap
{
    static ExpectedMap ofCurrentTrack()
    {
        ExpectedMap expected;
        const Track::Recording current = Track::instance()->recording();
        expected.frames = int(std::trunc(current.data.size() / (current.format.sampleRate() * 0.01) - 1.0));
        Spectrogram reference;
        QObject::connect(&reference, &Spectrogram::dataReady,
                         [&expected](const QVector<double>& result) { expected.levels = result; });
        reference.computeFFT();
        return expected;
    }

    bool shownBy(QCPColorMapData* cells) const
    {
        if (cells->keySize() != frames || cells->valueSize() != binsPerFrame || levels.size() < frames * binsPerFrame)
            return false;
        return sampled(cells, [this](int frame, int bin, double cell) {
            return sameLevel(cell, levels[frame * binsPerFrame + bin]);
        });
    }

    // The zeros of a grid that was just sized, before any levels went in.
    static bool clearedIn(QCPColorMapData* cells)
    {
        return sampled(cells, [](int, int, double cell) { return cell == 0.0; });
    }

    template<typename Check>
    static bool sampled(QCPColorMapData* cells, Check check)
    {
        const int keys = cells->keySize();
        if (keys <= 0)
            return false;
        for (int frame : {0, 1, keys / 3, keys / 2, keys - 1})
            for (int bin : {0, 37, 300, 512, 1023})
                if (!check(frame, bin, cells->cell(frame, bin)))
                    return false;
        return true;
    }

    int frames = 0;
    QVector<double> levels;
};

// Counts the loads the player controls announce and the worker results the
// spectrogram view receives, and waits for the current recording's levels to
// be drawn. Each result comes as the view's only queued calls, two of them:
// the generation of its recording, then its levels.
class Traffic : public QObject
{
public:
    Traffic(PlayerControls* controls, SpectrogramWidget* spectrogram)
        : spectrogram(spectrogram)
        , cells(colorMapOf(spectrogram->findChild<QCustomPlot*>())->data())
    {
        connect(controls, &PlayerControls::newTrack, this, [this] {
            ++announced;
            ++announcedSinceResult;
            maxAnnouncedSinceResult = std::max(maxAnnouncedSinceResult, announcedSinceResult);
        });
        spectrogram->installEventFilter(this);
    }

    ~Traffic() override { spectrogram->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == spectrogram && event->type() == QEvent::MetaCall && ++queuedCalls % 2 == 0) {
            ++results;
            announcedSinceResult = 0;
        }
        return false;
    }

    // Lets the event loop run until the map shows the current recording's
    // levels; gives what it waited for (no levels if it never came).
    ExpectedMap drain(int timeoutMs)
    {
        const ExpectedMap expected = ExpectedMap::ofCurrentTrack();
        QElapsedTimer clock;
        clock.start();
        while (!expected.shownBy(cells) && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The replot that ends the fill has run inside its delivery.
        QCoreApplication::processEvents();
        return expected.shownBy(cells) ? expected : ExpectedMap();
    }

    SpectrogramWidget* spectrogram;
    QCPColorMapData* cells;
    int announced = 0;
    int queuedCalls = 0;
    int results = 0;
    int announcedSinceResult = 0;
    // The most loads announced one after the other with no result between them.
    int maxAnnouncedSinceResult = 0;
};

} // namespace

class TestStress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rapidChoicesWhilePlaying();
    void burstBetweenLongRecordingsDrawsOnlyTheLast();
    void quickChoicesAroundRecordingsDrawnInTurnsShowOneRecording();

private:
    // Runs `count` random choices in bursts of one to five, with a short turn
    // of the event loop between bursts; ends on nothing in particular.
    void storm(int count, quint32 seed);

    QTemporaryDir root;
    QString dataDir;
    // Species name -> its recordings, in playlist order.
    QMap<QString, QVector<Recording>> catalogue;
    // A species of its own, left out of the random choices: a long recording
    // and a somewhat shorter one, whose results take far more memory than the
    // allowance of the burst and whose grids differ in size.
    QString longPairSpecies = QStringLiteral("Baleine à bosse");
    QVector<Recording> longPair;
    // Another, whose first recording is drawn in turns (more values than a
    // long recording's least, at 96 kHz so that its levels stay few) and whose
    // others are short, of a few distinct whole seconds.
    QString turnsFirstSpecies = QStringLiteral("Rorqual commun");
    QVector<Recording> turnsFirst;
    std::unique_ptr<MainWidget> window;
    JsonCaretaker* jsonCaretaker = nullptr;
    PlayerControls* controls = nullptr;
    QMediaPlaylist* playlist = nullptr;
    AudioWidget* audio = nullptr;
    SpectrogramWidget* spectrogram = nullptr;
    std::unique_ptr<Traffic> traffic;
    // The file of the last recording the player controls loaded.
    QString lastLoaded;
};

void TestStress::initTestCase()
{
    QQuickStyle::setStyle("Imagine");
    QIcon::setThemeName("korimo");
    QVERIFY(root.isValid());
    dataDir = root.path() + "/data";
    QVERIFY(QDir().mkpath(dataDir + "/sons"));
    QVERIFY(QDir().mkpath(dataDir + "/images"));

    // Short recordings of different lengths and rates, so that the map changes
    // size from one to the next and a late result may be shorter or longer than
    // the map it is drawn into; small enough for the sanitizer builds.
    QJsonObject family;
    quint32 seed = 1;
    // Writes a recording of noise and a tone, each with a seed of its own, and
    // adds it to a species' recordings and list of sounds.
    const auto addRecording = [this, &seed](const QString& relative, int sampleRate, int frames,
                                            QVector<Recording>& recordings, QJsonArray& sounds) {
        Recording recording;
        recording.sampleRate = sampleRate;
        recording.path = dataDir + relative;
        recording.samples = noiseAndTone(frames, sampleRate, seed++);
        recordings.append(recording);
        sounds.append(relative);
        return writeWav(recording);
    };
    const auto entryOf = [](const QString& image, const QJsonArray& sounds, const QString& description) {
        return QJsonObject{
            {"image", image}, {"sons", sounds}, {"credits", "Enregistrement de test"}, {"description", description}};
    };

    // Short recordings of different lengths and rates, so that the map changes
    // size from one to the next and a late result may be shorter or longer than
    // the map it is drawn into; small enough for the sanitizer builds.
    const QStringList species{"Chouette hulotte", "Grenouille verte", "Loup gris", "Merle noir"};
    const int rates[] = {44100, 22050, 16000};
    for (int s = 0; s < species.size(); ++s) {
        QVector<Recording> recordings;
        QJsonArray sounds;
        for (int k = 0; k < 3; ++k) {
            const int rate = rates[(s + k) % 3];
            const double seconds = 0.4 + 0.3 * ((s * 3 + k) % 4);
            QVERIFY(addRecording(QStringLiteral("/sons/mono-%1hz-16bit-%2-%3.wav").arg(rate).arg(s).arg(k), rate,
                                 int(seconds * rate), recordings, sounds));
        }
        const QString image = QStringLiteral("/images/%1.png").arg(s);
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(QColor(40 * s, 120, 60));
        QVERIFY(picture.save(dataDir + image, "PNG"));
        family.insert(species[s], entryOf(image, sounds, "Bruit et son pur."));
        catalogue.insert(species[s], recordings);
    }
    {
#ifdef KORIMO_SANITIZED
        const int seconds[] = {20, 16};
#else
        const int seconds[] = {150, 120};
#endif
        QJsonArray sounds;
        for (int length : seconds)
            QVERIFY(addRecording(QStringLiteral("/sons/mono-44100hz-16bit-%1s.wav").arg(length), 44100, length * 44100,
                                 longPair, sounds));
        family.insert(longPairSpecies, entryOf("/images/0.png", sounds, "Deux longs enregistrements."));
    }
    {
        QJsonArray sounds;
        const int rates[] = {96000, 22050, 16000};
        const int seconds[] = {44, 2, 3};
        for (int k = 0; k < 3; ++k)
            QVERIFY(addRecording(QStringLiteral("/sons/rorqual-%1.wav").arg(k + 1), rates[k], seconds[k] * rates[k],
                                 turnsFirst, sounds));
        family.insert(turnsFirstSpecies, entryOf("/images/1.png", sounds, "Un long enregistrement, puis deux courts."));
    }
    QFile json(dataDir + "/korimo_data.json");
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(QJsonObject{{"Animaux", family}}).toJson());
    json.close();

    window = std::make_unique<MainWidget>(dataDir);
    window->resize(1000, 640);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    auto* view = window->findChild<QQuickWidget*>();
    QVERIFY(view);
    QCOMPARE(view->status(), QQuickWidget::Ready);
    jsonCaretaker = qobject_cast<JsonCaretaker*>(view->rootContext()->contextProperty("jsoncare").value<QObject*>());
    controls = window->findChild<PlayerControls*>();
    audio = window->findChild<AudioWidget*>();
    spectrogram = window->findChild<SpectrogramWidget*>();
    QVERIFY(jsonCaretaker && controls && audio && spectrogram);
    auto* player = controls->findChild<QMediaPlayer*>();
    QVERIFY(player);
    playlist = player->parent()->findChild<QMediaPlaylist*>();
    QVERIFY(playlist);

    traffic = std::make_unique<Traffic>(controls, spectrogram);
    connect(controls, &PlayerControls::newTrack, this, [this] {
        // The item's URL may be a local-file URL or the plain path.
        const QUrl url = playlist->currentMedia().request().url();
        lastLoaded = url.isLocalFile() ? url.toLocalFile() : url.toString();
    });
}

void TestStress::cleanupTestCase()
{
    traffic.reset();
    window.reset();
}

void TestStress::storm(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    const QStringList names = catalogue.keys();
    int done = 0;
    while (done < count) {
        const int burst = 1 + int(random.bounded(5));
        for (int b = 0; b < burst && done < count; ++b, ++done) {
            switch (random.bounded(6)) {
            case 0:
                // A new species: the playlist is rebuilt and the player
                // stops; play makes its first recording current.
                jsonCaretaker->sendPaths(names[int(random.bounded(names.size()))]);
                controls->playClicked();
                break;
            case 1:
            case 2:
                controls->next();
                break;
            case 3:
            case 4:
                controls->previous();
                break;
            case 5:
                // Past either end of the playlist there is no current item;
                // play starts it again from the first one.
                controls->playClicked();
                break;
            }
        }
        QTest::qWait(int(random.bounded(4)));
    }
}

void TestStress::rapidChoicesWhilePlaying()
{
    const QString first = catalogue.firstKey();
    jsonCaretaker->sendPaths(first);
    controls->playClicked();
    QVERIFY(!traffic->drain(30000).levels.isEmpty());
    QCOMPARE(traffic->announced, 1);
    QTest::qWait(100);
    const qint64 afterFirstLoad = settledResidentKiB();

    storm(400, 20240611u);

    // The last choice: a known recording of another species, the second of
    // its playlist, reached while results for earlier ones are still queued.
    const QString lastSpecies = catalogue.keys().at(2);
    // The rebuilt playlist has no current item: two steps on make its second
    // recording current, whatever the player's state.
    jsonCaretaker->sendPaths(lastSpecies);
    controls->next();
    controls->next();
    const Recording& expected = catalogue.value(lastSpecies).at(1);

    const ExpectedMap expectedMap = traffic->drain(60000);
    QVERIFY2(!expectedMap.levels.isEmpty(), "the last recording's levels were not drawn after a minute");
    QVERIFY2(traffic->maxAnnouncedSinceResult >= 2, "no load ever followed another before a result came back");
    qInfo("%d loads, %d results delivered, at most %d loads in a row without a result", traffic->announced,
          traffic->results, traffic->maxAnnouncedSinceResult);

    // The record, the waveform and the map show the last recording chosen.
    QCOMPARE(lastLoaded, expected.path);
    const Track::Recording shown = Track::instance()->recording();
    QCOMPARE(shown.format.sampleRate(), expected.sampleRate);
    QCOMPARE(shown.data.size(), expected.samples.size() + 1);
    for (int i = 0; i < expected.samples.size(); ++i) {
        if (shown.data[i + 1] != expected.samples[i] / 32768.0)
            QFAIL(qPrintable(QStringLiteral("record value %1 is not the file's").arg(i + 1)));
    }

    QCustomPlot* audioPlot = audio->findChild<QCustomPlot*>();
    QSharedPointer<QCPGraphDataContainer> points = audioPlot->graph(0)->data();
    QCOMPARE(points->size(), shown.data.size());
    const double step = 1.0 / expected.sampleRate;
    for (int i = 0; i < points->size(); ++i) {
        const QCPGraphData& point = *(points->constBegin() + i);
        if (point.key != i * step || point.value != shown.data[i])
            QFAIL(qPrintable(QStringLiteral("waveform point %1 is not the recording's").arg(i)));
    }

    // The levels of a spectrogram computed here, directly, for the same record.
    const QVector<double>& levels = expectedMap.levels;
    QCPColorMapData* cells = colorMapOf(spectrogram->findChild<QCustomPlot*>())->data();
    const int frames = int(std::trunc(shown.data.size() / (expected.sampleRate * 0.01) - 1.0));
    QCOMPARE(cells->keySize(), frames);
    QCOMPARE(cells->valueSize(), binsPerFrame);
    QVERIFY(levels.size() >= frames * binsPerFrame);
    for (int frame = 0; frame < frames; ++frame) {
        for (int bin = 0; bin < binsPerFrame; ++bin) {
            const double want = levels[frame * binsPerFrame + bin];
            const double got = cells->cell(frame, bin);
            if (!sameLevel(got, want))
                QFAIL(qPrintable(QStringLiteral("map cell (%1, %2) is %3, the recording's level is %4")
                                     .arg(frame)
                                     .arg(bin)
                                     .arg(got)
                                     .arg(want)));
        }
    }

    // Every track's memory went with it: after the queue has drained, the
    // window holds about what it held after its first load.
    controls->reloadBuffer(false);
    QTest::qWait(200);
    const qint64 atEnd = settledResidentKiB();
    qInfo("resident memory: %lld KiB after the first load, %lld KiB after the run", afterFirstLoad, atEnd);
#ifndef KORIMO_SANITIZED
    // Allowance for caches that fill once (fonts, the menu's images, the media
    // framework's pipelines); a leak of one recording's points or cells per
    // load would be hundreds of MiB over these loads.
    constexpr qint64 marginKiB = 40 * 1024;
    QVERIFY2(atEnd - afterFirstLoad < marginKiB,
             qPrintable(QStringLiteral("resident memory grew by %1 KiB").arg(atEnd - afterFirstLoad)));
#endif
}

// Next and previous clicked in a burst between a long recording and a shorter
// one, faster than the worker computes: work for a recording that was left
// before its levels came is dropped, so after the burst only the last
// recording is drawn (no late result of the other appears in its map), soon,
// and the window holds what it held with that one recording loaded.
void TestStress::burstBetweenLongRecordingsDrawsOnlyTheLast()
{
    jsonCaretaker->sendPaths(longPairSpecies);
    controls->playClicked();
    const ExpectedMap longMap = traffic->drain(120000);
    QVERIFY(!longMap.levels.isEmpty());
    QCOMPARE(lastLoaded, longPair[0].path);
    QTest::qWait(100);
    const qint64 oneRecording = settledResidentKiB();
    resetResidentPeak();

    // From the last click on, every replot of the map must show either the
    // zeros of its fresh grid or the long recording's levels.
    QCPColorMapData* cells = traffic->cells;
    bool watching = false;
    int otherShown = 0;
    QCustomPlot* spectrogramPlot = spectrogram->findChild<QCustomPlot*>();
    const QMetaObject::Connection watch = connect(spectrogramPlot, &QCustomPlot::afterReplot, this, [&] {
        if (watching && !longMap.shownBy(cells) && !ExpectedMap::clearedIn(cells))
            ++otherShown;
    });

    constexpr int pairs = 20;
    const int loadsBefore = traffic->announced;
    const int resultsBefore = traffic->results;
    QRandomGenerator random(20240612u);
    for (int pair = 0; pair < pairs; ++pair) {
        controls->next();
        QTest::qWait(int(random.bounded(15)));
        if (pair == pairs - 1)
            watching = true;
        controls->previous();
        if (pair < pairs - 1)
            QTest::qWait(int(random.bounded(15)));
    }
    QElapsedTimer sinceLastClick;
    sinceLastClick.start();
    QCOMPARE(traffic->announced - loadsBefore, 2 * pairs);
    QCOMPARE(lastLoaded, longPair[0].path);

    QVERIFY2(!traffic->drain(120000).levels.isEmpty(), "the last recording was not drawn within two minutes");
    const qint64 drawnAfterMs = sinceLastClick.elapsed();
    // Anything still on its way would arrive now.
    QTest::qWait(300);
    disconnect(watch);
    qInfo("%d loads, %d results delivered; the last drawn %lld ms after the last click", 2 * pairs,
          traffic->results - resultsBefore, drawnAfterMs);
    QCOMPARE(otherShown, 0);
    QVERIFY(longMap.shownBy(cells));

    const qint64 peak = statusKiB("VmHWM");
    const qint64 afterBurst = settledResidentKiB();
    qInfo("resident memory: %lld KiB with the long recording, %lld KiB after the burst, peak %lld KiB", oneRecording,
          afterBurst, peak);
#ifndef KORIMO_SANITIZED
    constexpr qint64 marginKiB = 100 * 1024;
    QVERIFY2(afterBurst - oneRecording < marginKiB,
             qPrintable(QStringLiteral("resident memory grew by %1 KiB").arg(afterBurst - oneRecording)));
#endif
    controls->reloadBuffer(false);
}

// Choices in quick succession around recordings drawn in turns (species whose
// first recording is one, and the next recording chosen while its turns still
// run): once the window is idle, the species' card, the duration, the waveform
// and the spectrogram all show the one recording the playlist stands on, and
// that recording's levels are drawn, not the flat colour of a fresh map.
void TestStress::quickChoicesAroundRecordingsDrawnInTurnsShowOneRecording()
{
    QMap<QString, QVector<Recording>> species = catalogue;
    species.insert(longPairSpecies, longPair);
    species.insert(turnsFirstSpecies, turnsFirst);
    const QStringList names = species.keys();
    QQuickItem* root = window->findChild<QQuickWidget*>()->rootObject();
    const auto item = [root](const char* name) { return root->findChild<QQuickItem*>(QString::fromLatin1(name)); };
    QQuickItem* nameLabel = item("songNameLabel");
    QQuickItem* recordingLine = item("recordingLine");
    QQuickItem* timeSlider = item("timeSlider");
    QVERIFY(nameLabel && recordingLine && timeSlider);
    QCustomPlot* waveform = audio->findChild<QCustomPlot*>();

    QRandomGenerator random(20270104u);
    QString chosen;
    for (int round = 0; round < 12; ++round) {
        // Every other round opens on the species whose first recording is
        // drawn in turns, the others on any species; up to three steps follow:
        // that species or another, the next or the previous recording.
        const int steps = 1 + int(random.bounded(4));
        for (int step = 0; step < steps; ++step) {
            const int index = playlist->currentIndex();
            const quint32 kind = step == 0 ? (round % 2 == 0 ? 0 : 1) : random.bounded(4);
            if (kind == 0 || chosen.isEmpty()) {
                chosen = turnsFirstSpecies;
                jsonCaretaker->sendPaths(chosen);
            } else if (kind == 1) {
                chosen = names[int(random.bounded(names.size()))];
                jsonCaretaker->sendPaths(chosen);
            } else if (kind == 2 && index + 1 < playlist->mediaCount()) {
                controls->next();
            } else if (kind == 3 && index > 0) {
                controls->previous();
            }
            QTest::qWait(int(random.bounded(61)));
        }

        const ExpectedMap expectedMap = traffic->drain(60000);
        const int index = playlist->currentIndex();
        QVERIFY(index >= 0);
        const Recording& expected = species.value(chosen).at(index);
        const QString where = QStringLiteral("round %1, %2, recording %3").arg(round).arg(chosen).arg(index + 1);
        QVERIFY2(!expectedMap.levels.isEmpty(),
                 qPrintable(where
                            + (ExpectedMap::clearedIn(traffic->cells) ? ": the map stayed flat"
                                                                      : ": the map shows other levels")));

        QCOMPARE(lastLoaded, expected.path);
        QCOMPARE(nameLabel->property("text").toString(), chosen);
        QVERIFY2(recordingLine->property("text").toString().startsWith(
                     QStringLiteral("Enregistrement %1 / %2 : ").arg(index + 1).arg(species.value(chosen).size())),
                 qPrintable(where));
        QVERIFY2(recordingLine->property("text").toString().contains(QFileInfo(expected.path).fileName()),
                 qPrintable(where));
        const Track::Recording shown = Track::instance()->recording();
        QCOMPARE(shown.format.sampleRate(), expected.sampleRate);
        QCOMPARE(shown.data.size(), expected.samples.size() + 1);
        QCOMPARE(waveform->graph(0)->dataCount(), shown.data.size());
        QCOMPARE((waveform->graph(0)->data()->constEnd() - 1)->value, expected.samples.last() / 32768.0);
        // Whole seconds, a recording shorter than a second counted as one.
        PLAYER_COMPARE(controls->findChild<QMediaPlayer*>(), timeSlider->property("to").toReal(),
                       qreal(qMax(1, int(expected.samples.size() / expected.sampleRate))));
    }
}

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
