// Every kind of bad file in one species' playlist, played through the real main
// window: moving on with next must reach the last recording and show it, the
// plots must be emptied for what the reader refused and take the safe outcomes
// for odd declarations, and the controls must still play at the end.
#include "tests/support/playerprogress.h"
#include "tests/support/wavwriter.h"

#include "plots/audiowidget.h"
#include "catalogue/jsoncaretaker.h"
#include "app/mainwidget.h"
#include "playback/playercontrols.h"
#include "analysis/spectrogram.h"
#include "plots/spectrogramwidget.h"
#include "recording/track.h"

#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

constexpr int playerTimeout = 20000;

QCPColorMap* colorMapOf(QCustomPlot* plot)
{
    for (int i = 0; i < plot->plottableCount(); ++i)
        if (auto* map = qobject_cast<QCPColorMap*>(plot->plottable(i)))
            return map;
    return nullptr;
}

// The waveform's title line, which names the species of the recording shown.
QString titleOf(QCustomPlot* plot)
{
    auto* title = qobject_cast<QCPTextElement*>(plot->plotLayout()->element(0, 0));
    return title ? title->text() : QStringLiteral("(no title)");
}

} // namespace

class TestBadFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playlistOfBadFiles();
    void missingFirstRecordingStaysCurrent();

private:
    QString write(const QString& name, const QByteArray& bytes);

    QTemporaryDir dir;
    QString dataDir;
};

void TestBadFiles::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "run through CTest: the pulseaudio fixture sets PULSE_SERVER");
    QQuickStyle::setStyle("Imagine");
    QIcon::setThemeName("korimo");
    QVERIFY(dir.isValid());
    dataDir = dir.path() + "/data";
    QVERIFY(QDir().mkpath(dataDir + "/sons/directory.wav"));
}

QString TestBadFiles::write(const QString& name, const QByteArray& bytes)
{
    QFile file(dataDir + "/sons/" + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return "/sons/" + name;
}

void TestBadFiles::playlistOfBadFiles()
{
    const auto layoutWith = [](const std::function<void(WavLayout&)>& change) {
        WavLayout layout;
        layout.samples = toneSamples(0.5, 8000, 1);
        change(layout);
        return layout.bytes();
    };
    // A header for 16-bit mono samples and that many minutes of silence after
    // it, as a sparse file.
    const auto longSilence = [this](const QString& name, int sampleRate, int minutes) {
        WavLayout layout;
        layout.sampleRate = quint32(sampleRate);
        const QString path = write(name, layout.bytes());
        QFile file(dataDir + path);
        return file.resize(file.size() + qint64(minutes) * 60 * sampleRate * 2) ? path : QString();
    };
    const QByteArray infoChunk = WavLayout().chunk("LIST", QByteArrayLiteral("INFOIART\x04\0\0\0abcd"));
    QByteArray wrongExtensionSize = layoutWith([](WavLayout& w) {
        w.formatChunkSize = 18;
        w.extensionSize = 0;
    });
    wrongExtensionSize.replace(36, 2, "\xff\xff");
    const auto good = [](int sampleRate, int channels, double seconds) {
        WavLayout layout;
        layout.sampleRate = quint32(sampleRate);
        layout.channels = quint16(channels);
        layout.samples = toneSamples(seconds, sampleRate, channels);
        return layout.bytes();
    };

    // What each recording shows, worked out by hand from its layout: one
    // leading zero per channel then one point per whole frame; the last key is
    // (points − 1) / rate; the time cells are trunc(points / step − 1) for a
    // step of rate / 100 whole samples. The shared layout holds 0.5 s of mono
    // 16-bit samples at 8000 Hz, 8000 bytes.
    struct Entry
    {
        QString path;
        bool accepted;
        int points = 0;
        double lastKey = 0;
        int frames = 0;
    };
    const QVector<Entry> entries{
        // 4800 frames; step 80.
        {write("first-mono-8000hz-16bit.wav", good(8000, 1, 0.6)), true, 4801, 0.6, 59},
        // More points than the waveform holds: it still plays, but is not drawn.
        {longSilence("mono-44100hz-16bit-55min.wav", 44100, 55), false},
        {"/sons/missing.wav", false},
        {"/sons/directory.wav", false},
        {write("empty.wav", QByteArray()), false},
        {write("35-bytes.wav", layoutWith([](WavLayout& w) { w.cutAt = 35; })), false},
        {write("truncated-data-header.wav", layoutWith([](WavLayout& w) { w.cutAt = 40; })), false},
        {write("adpcm-code-2.wav", layoutWith([](WavLayout& w) {
                   w.formatCode = 2;
                   w.bitsPerSample = 4;
               })),
         false},
        // Decoded by libsndfile: the 8000 bytes as 2000 floating-point frames.
        {write("float-code-3.wav", layoutWith([](WavLayout& w) {
                   w.formatCode = 3;
                   w.bitsPerSample = 32;
               })),
         true, 2001, 0.25, 24},
        {write("extensible.wav", layoutWith([](WavLayout& w) {
                   w.formatCode = 0xFFFE;
                   w.formatChunkSize = 40;
                   w.extensionSize = 22;
               })),
         false},
        {write("rifx-mono-8000hz-16bit.wav", layoutWith([](WavLayout& w) { w.chunkId = "RIFX"; })), true, 4001, 0.5,
         49},
        // Chunks after the samples are not drawn as samples; nor is what a
        // wrong extension size would skip to.
        {write("list-after-data.wav", layoutWith([](WavLayout&) {}) + infoChunk), true, 4001, 0.5, 49},
        {write("fmt18-extension-size-65535.wav", wrongExtensionSize), true, 4001, 0.5, 49},
        // The WAV reader wants the format chunk first; libsndfile decodes it.
        {write("list-before-fmt.wav", layoutWith([](WavLayout& w) {
                   w.chunksBeforeFormat = w.chunk("LIST", QByteArrayLiteral("INFOIART\x04\0\0\0abcd"));
               })),
         true, 4001, 0.5, 49},
        // No channel, no value; no rate, no point; a 1 Hz step has no whole sample.
        {write("zero-channels.wav", layoutWith([](WavLayout& w) { w.channels = 0; })), true, 0, 0, 0},
        {write("zero-hz.wav", layoutWith([](WavLayout& w) { w.sampleRate = 0; })), true, 0, 0, 0},
        {write("one-hz.wav", layoutWith([](WavLayout& w) { w.sampleRate = 1; })), true, 4001, 4000.0, 0},
        // The same 8000 bytes as 8000 one-byte frames, then as 2666 whole three-byte ones.
        {write("mono-8000hz-8bit.wav", layoutWith([](WavLayout& w) { w.bitsPerSample = 8; })), true, 8001, 1.0, 99},
        {write("mono-8000hz-24bit.wav", layoutWith([](WavLayout& w) { w.bitsPerSample = 24; })), true, 2667, 0.33325,
         32},
        // An odd data chunk's pad byte, the last in the file, is no sample.
        {write("odd-mono-8000hz-8bit.wav", layoutWith([](WavLayout& w) {
                                               w.bitsPerSample = 8;
                                               w.samples.chop(3999);
                                           }) + QByteArray(1, '\0')),
         true, 4002, 0.500125, 49},
        // int(0.7 × 22050) is 15434 frames (0.7 is a little under 7/10); step 220.
        {write("last-stereo-22050hz-16bit.wav", good(22050, 2, 0.7)), true, 15436, 15435.0 / 22050, 69},
    };
    QJsonArray sons;
    for (const Entry& entry : entries) {
        QVERIFY(!entry.path.isEmpty());
        sons.append(entry.path);
    }
    QFile catalogue(dataDir + "/korimo_data.json");
    QVERIFY(catalogue.open(QIODevice::WriteOnly));
    catalogue.write(
        QJsonDocument(QJsonObject{{"Essais", QJsonObject{{"Mauvais fichiers", QJsonObject{{"sons", sons}}}}}})
            .toJson());
    catalogue.close();

    MainWidget window(dataDir);
    window.resize(1200, 800);
    window.show();
    auto* player = window.findChild<QMediaPlayer*>();
    QMediaPlaylist* playlist = player->parent()->findChild<QMediaPlaylist*>();
    auto* controls = window.findChild<PlayerControls*>();
    auto* waveform = window.findChild<AudioWidget*>()->findChild<QCustomPlot*>();
    auto* spectrogram = window.findChild<SpectrogramWidget*>()->findChild<QCustomPlot*>();
    QCPColorMap* map = colorMapOf(spectrogram);
    QVERIFY(map);
    auto* service = qobject_cast<JsonCaretaker*>(
        window.findChild<QQuickWidget*>()->rootContext()->contextProperty("jsoncare").value<QObject*>());
    QVERIFY(service);

    // What the plots show each time an item becomes current, whoever moved
    // the playlist (the player moves on by itself after an error). Connected
    // after the window's own objects, so it runs after them.
    struct Shown
    {
        int index;
        int points;
        double lastKey;
        int frames;
        QString title;
    };
    QVector<Shown> shown;
    connect(playlist, &QMediaPlaylist::currentIndexChanged, this, [&](int index) {
        if (index < 0)
            return;
        const int points = waveform->graph(0)->dataCount();
        const double lastKey = points > 0 ? (waveform->graph(0)->data()->constEnd() - 1)->key : -1.0;
        shown.append({index, points, lastKey, map->data()->keySize(), titleOf(waveform)});
    });

    service->sendPaths("Mauvais fichiers");
    const int last = entries.size() - 1;
    for (int step = 0; playlist->currentIndex() != last && step < 3 * entries.size(); ++step) {
        controls->next();
        QTest::qWait(20);
    }
    PLAYER_COMPARE(player, playlist->currentIndex(), last);

    QCOMPARE(shown.size(), entries.size());
    for (const Shown& now : shown) {
        const Entry& entry = entries[now.index];
        const QString name = QFileInfo(entry.path).fileName();
        if (!entry.accepted) {
            // The reader refused it: nothing of the previous recording stays shown.
            QVERIFY2(now.points == 0 && now.frames == 0 && now.title.isEmpty(), qPrintable(name));
            continue;
        }
        QCOMPARE(now.title, QString("Mauvais fichiers"));
        // Odd declarations give the safe outcomes: no points without a usable
        // rate, no time cells without a 10 ms step, never an invalid key.
        QVERIFY2(now.points == entry.points, qPrintable(QString("%1: %2 points").arg(name).arg(now.points)));
        if (now.points > 0)
            QVERIFY2(std::isfinite(now.lastKey) && qFuzzyCompare(now.lastKey, entry.lastKey), qPrintable(name));
        QVERIFY2(now.frames == entry.frames, qPrintable(QString("%1: %2 time cells").arg(name).arg(now.frames)));
    }

    // The last recording ends up drawn: its own points and, once the queued
    // results have all come back, its own spectrogram.
    Spectrogram direct;
    QSignalSpy result(&direct, &Spectrogram::dataReady);
    direct.computeFFT();
    QCOMPARE(result.count(), 1);
    const QVector<double> levels = result.first().first().value<QVector<double>>();
    const int frames = map->data()->keySize();
    QVERIFY(frames > 0);
    QVERIFY(levels.size() >= frames * 1024);
    QTRY_VERIFY_WITH_TIMEOUT(map->data()->cell(frames - 1, 100) == levels[(frames - 1) * 1024 + 100]
                                 && map->data()->cell(0, 7) == levels[7],
                             playerTimeout);

    // The player's own errors on the way leave the controls usable.
    controls->playClicked();
    PLAYER_COMPARE(player, player->state(), QMediaPlayer::PlayingState);
    QCOMPARE(playlist->currentIndex(), last);
}

// A species whose first recording is missing opens on it, saying so, and the
// player's error keeps it there: the user moves on.
void TestBadFiles::missingFirstRecordingStaysCurrent()
{
    const QString data = dir.path() + "/premier-absent";
    QVERIFY(QDir().mkpath(data + "/sons"));
    WavLayout layout;
    layout.samples = toneSamples(0.3, 8000, 1);
    QVERIFY(!writeFile(data + "/sons/b.wav", layout.bytes()).isEmpty());
    QVERIFY(!writeFile(data + "/sons/c.wav", layout.bytes()).isEmpty());
    QFile catalogue(data + "/korimo_data.json");
    QVERIFY(catalogue.open(QIODevice::WriteOnly));
    const QJsonArray sons{"/sons/absent.wav", "/sons/b.wav", "/sons/c.wav"};
    catalogue.write(
        QJsonDocument(QJsonObject{{"Essais", QJsonObject{{"Premier absent", QJsonObject{{"sons", sons}}}}}}).toJson());
    catalogue.close();

    MainWidget window(data);
    window.show();
    auto* player = window.findChild<QMediaPlayer*>();
    QMediaPlaylist* playlist = player->parent()->findChild<QMediaPlaylist*>();
    auto* controls = window.findChild<PlayerControls*>();
    auto* service = qobject_cast<JsonCaretaker*>(
        window.findChild<QQuickWidget*>()->rootContext()->contextProperty("jsoncare").value<QObject*>());
    QVERIFY(service);
    QSignalSpy problems(controls, &PlayerControls::newProblem);
    QSignalSpy lines(controls, &PlayerControls::newCurrentFile);

    service->sendPaths("Premier absent");
    PLAYER_VERIFY(player, player->mediaStatus() == QMediaPlayer::InvalidMedia && problems.size() >= 2);
    QCOMPARE(playlist->currentIndex(), 0);
    QCOMPARE(lines.last(), (QList<QVariant>{0, 3, QStringLiteral("absent.wav")}));
    QCOMPARE(problems.first().at(0).toString(), QStringLiteral("Enregistrement illisible : absent.wav"));
    QCOMPARE(problems.last().at(0).toString(), QStringLiteral("Lecture impossible : absent.wav"));

    controls->next();
    QCOMPARE(playlist->currentIndex(), 1);
    QCOMPARE(lines.last(), (QList<QVariant>{1, 3, QStringLiteral("b.wav")}));
    controls->playClicked();
    PLAYER_COMPARE(player, player->state(), QMediaPlayer::PlayingState);
}

QTEST_MAIN(TestBadFiles)
#include "tst_badfiles.moc"
