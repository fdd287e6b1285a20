// The player controls against the real media player and playlist, playing
// into the private PulseAudio server of the test fixture.

#include "tests/support/cmdlinewav.h"
#include "tests/support/playerprogress.h"
#include "playback/playercontrols.h"
#include "recording/track.h"
#include "recording/wavfile.h"
#include "tests/support/soundserver.h"
#include "tests/support/wavwriter.h"

#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QMetaMethod>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

bool settled(const QMediaPlayer* player)
{
    switch (player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
    case QMediaPlayer::NoMedia:
    // Given up on: the item stays current.
    case QMediaPlayer::InvalidMedia:
        return true;
    default:
        return false;
    }
}

// The sound this process's streams hold at the sound server, not yet
// played, in microseconds, as the server reports it; -1 without a stream.
qint64 queuedAtServer()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished() || pactl.exitCode() != 0)
        return -1;
    const QString ours = QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    qint64 queued = -1;
    const QStringList inputs = QString::fromUtf8(pactl.readAllStandardOutput()).split(QStringLiteral("Sink Input #"));
    static const QRegularExpression buffered(QStringLiteral("Buffer Latency: (\\d+) usec"));
    for (const QString& input : inputs) {
        const QRegularExpressionMatch match = buffered.match(input);
        if (input.contains(ours) && match.hasMatch())
            queued = qMax(queued, match.captured(1).toLongLong());
    }
    return queued;
}

// How many position reports a playing player makes before its position
// moves past `from`; more than `limit` when it has not after that many.
int reportsUntilMoved(QMediaPlayer* player, qint64 from, int limit)
{
    int reports = 0;
    bool moved = false;
    QEventLoop loop;
    const QMetaObject::Connection connection = QObject::connect(player, &QMediaPlayer::positionChanged, &loop,
                                                                [&](qint64 position) {
                                                                    moved = position > from;
                                                                    if (moved || ++reports > limit)
                                                                        loop.quit();
                                                                });
    loop.exec();
    QObject::disconnect(connection);
    return reports;
}

struct RecordSnapshot
{
    int index = -1;
    QAudioFormat format;
    QVector<qreal> data;
};

} // namespace

class TestPlayerControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void interface();
    void timeText_data();
    void timeText();
    void durationReport_data();
    void durationReport();
    void stateReports_data();
    void stateReports();
    void rates_data();
    void rates();
    void ratesOfferedFollowTheRecording_data();
    void ratesOfferedFollowTheRecording();
    void pitchHeardAtEachSpeed_data();
    void pitchHeardAtEachSpeed();
    void seekMovesPlayer();
    void playQueuesNoWait_data();
    void playQueuesNoWait();

    void rebuildAnnouncesAndKeepsRecord();
    void emptyPlaylist();
    void currentRecordingLoaded();
    void noCurrentItemIgnored();
    void playPauseAndStop();
    void reportsFromPlayer();
    void oversizedRecordingsRefused_data();
    void oversizedRecordingsRefused();
    void problemsAnnounced_data();
    void problemsAnnounced();
    void sizeThatReadsZeroLoaded();
    void formsTheParserRefusesPlay_data();
    void formsTheParserRefusesPlay();
    void unplayableFormsSaySo_data();
    void unplayableFormsSaySo();
    void errorsStayOnTheirRecording();
    void soundServerLostAndBack();
    void badInputPlaylist();
    void destructionTakesPlaylist();

private:
    // A recording of a quiet tone; its samples are kept to check the record.
    QString recording(const QString& name, double seconds, int sampleRate = 8000, int channels = 1);
    // A mono recording of one tone at half of full scale.
    QString tone(const QString& name, double seconds, int sampleRate, double frequency);
    QString file(const QString& name, const QByteArray& bytes);
    void setPaths(QStringList paths);
    void loadRecordedSample(const QString& path);
    QStringList takeLog();
    // The announcements about the playlist and the loaded recording only,
    // leaving out the player's position, duration and state reports.
    QStringList takeTrackLog();
    // Moves on with next() and waits for the player to take the new item.
    void nextAndSettle();

    QTemporaryDir dir;
    QHash<QString, QByteArray> samplesOf;
    std::unique_ptr<PlayerControls> controls;
    QMediaPlayer* player = nullptr;
    QMediaPlaylist* playlist = nullptr;
    QStringList log;
};

void TestPlayerControls::initTestCase()
{
    QVERIFY(dir.isValid());
    // Without the fixture's server the player would try the user's sound server or card.
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "run through CTest: the pulseaudio fixture sets PULSE_SERVER");
}

void TestPlayerControls::init()
{
    controls = std::make_unique<PlayerControls>(nullptr);
    player = controls->findChild<QMediaPlayer*>();
    QVERIFY(player);
    playlist = player->parent()->findChild<QMediaPlaylist*>();
    QVERIFY(playlist);
    log.clear();

    // One ordered log of every announcement, to check their order across signals.
    PlayerControls* c = controls.get();
    connect(c, &PlayerControls::newTrack, this, [this] { log << "newTrack"; });
    connect(c, &PlayerControls::newFiles, this, [this] { log << "newFiles"; });
    connect(c, &PlayerControls::newTime, this, [this](const QString& time) { log << "newTime " + time; });
    connect(c, &PlayerControls::newText, this, [this](const QString& text) { log << "newText " + text; });
    connect(c, &PlayerControls::newIndexFile, this,
            [this](int index, int count) { log << QString("newIndexFile %1 %2").arg(index).arg(count); });
    connect(c, &PlayerControls::newState, this,
            [this](bool state) { log << QString("newState ") + (state ? "true" : "false"); });
    connect(c, &PlayerControls::newPosition, this,
            [this](double value) { log << "newPosition " + QString::number(value); });
    connect(c, &PlayerControls::newDuration, this,
            [this](qlonglong value) { log << "newDuration " + QString::number(value); });
}

void TestPlayerControls::cleanup()
{
    controls.reset();
    player = nullptr;
    playlist = nullptr;
    Track::destroyInstance();
}

QString TestPlayerControls::file(const QString& name, const QByteArray& bytes)
{
    const QString path = writeFile(dir.filePath(name), bytes);
    if (path.isEmpty())
        qFatal("cannot write %s", qPrintable(name));
    return path;
}

QString TestPlayerControls::recording(const QString& name, double seconds, int sampleRate, int channels)
{
    WavLayout layout;
    layout.channels = quint16(channels);
    layout.sampleRate = quint32(sampleRate);
    layout.samples = toneSamples(seconds, sampleRate, channels);
    const QString path = file(name, layout.bytes());
    samplesOf.insert(path, layout.samples);
    return path;
}

QString TestPlayerControls::tone(const QString& name, double seconds, int sampleRate, double frequency)
{
    WavLayout layout;
    layout.sampleRate = quint32(sampleRate);
    const int frames = int(seconds * sampleRate);
    layout.samples.resize(2 * frames);
    auto* raw = reinterpret_cast<uchar*>(layout.samples.data());
    for (int k = 0; k < frames; ++k)
        qToLittleEndian<qint16>(qint16(std::lround(16383 * std::sin(2 * M_PI * frequency * k / sampleRate))),
                                raw + 2 * k);
    return file(name, layout.bytes());
}

void TestPlayerControls::setPaths(QStringList paths)
{
    Track::instance()->setPaths(paths);
}

// Puts a recording into the record the way the player controls do, so that
// tests can see it left alone.
void TestPlayerControls::loadRecordedSample(const QString& path)
{
    WavFile wav(nullptr);
    QVERIFY(wav.load(path));
    QByteArray bytes = wav.readAll();
    Track::instance()->setFormat(wav.audioFormat());
    Track::instance()->setData(bytes);
}

QStringList TestPlayerControls::takeLog()
{
    QStringList taken;
    taken.swap(log);
    return taken;
}

QStringList TestPlayerControls::takeTrackLog()
{
    static const QRegularExpression trackAnnouncement("^(newIndexFile|newTrack|newFiles)");
    return takeLog().filter(trackAnnouncement);
}

void TestPlayerControls::nextAndSettle()
{
    controls->next();
    PLAYER_VERIFY(player, settled(player));
}

// The menu document finds signals and slots by name and reads signal
// arguments by their declared names, so the meta-object is part of the interface.
void TestPlayerControls::interface()
{
    const QMetaObject* meta = controls->metaObject();
    const QStringList expected{
        "newTrack()",
        "newFiles()",
        "newTime(QString)",
        "newText(QString)",
        "newIndexFile(int,int)",
        "newState(bool)",
        "newPosition(double)",
        "newDuration(qlonglong)",
        "setState(QMediaPlayer::State)",
        "loadFiles()",
        "updateDurationInfo(qlonglong)",
        "durationChanged(qlonglong)",
        "next()",
        "previous()",
        "playClicked()",
        "changeRate(int)",
        "seek(int)",
        "playlistPositionChanged(int)",
        "reloadBuffer(bool)",
        // The program's own, after the menu's.
        "setChannelChoice(int)",
    };
    // Signals the program adds after those of the menu's interface; moc puts
    // every signal before the slots.
    const QStringList addedSignals{"newProblem(QString)",
                                   "newCurrentFile(int,int,QString)",
                                   "newVolume(int)",
                                   "newPlaybackRates()",
                                   "newRateIndex(int)",
                                   "newChannels(QStringList,int,QString)",
                                   "newPlaybackProblem(QString)"};
    QCOMPARE(meta->methodCount() - meta->methodOffset(), expected.size() + addedSignals.size());
    for (int i = 0; i < expected.size(); ++i) {
        const int index = i < 8 ? i : i + addedSignals.size();
        const QMetaMethod method = meta->method(meta->methodOffset() + index);
        QCOMPARE(QString::fromLatin1(method.methodSignature()), expected[i]);
        QCOMPARE(method.methodType(), i < 8 ? QMetaMethod::Signal : QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Public);
    }
    for (int i = 0; i < addedSignals.size(); ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + 8 + i);
        QCOMPARE(QString::fromLatin1(method.methodSignature()), addedSignals[i]);
        QCOMPARE(method.methodType(), QMetaMethod::Signal);
    }
    const auto names = [meta](const char* signature) {
        return meta->method(meta->indexOfMethod(signature)).parameterNames();
    };
    QCOMPARE(names("newTime(QString)"), (QList<QByteArray>{"time"}));
    QCOMPARE(names("newIndexFile(int,int)"), (QList<QByteArray>{"indexFile", "nbfiles"}));
    QCOMPARE(names("newState(bool)"), (QList<QByteArray>{"state"}));
    QCOMPARE(names("newPosition(double)"), (QList<QByteArray>{"value"}));
    QCOMPARE(names("newDuration(qlonglong)"), (QList<QByteArray>{"value"}));
    QCOMPARE(names("changeRate(int)"), (QList<QByteArray>{"value"}));
    QCOMPARE(names("newProblem(QString)"), (QList<QByteArray>{"problem"}));
    QCOMPARE(names("newChannels(QStringList,int,QString)"), (QList<QByteArray>{"choices", "shown", "description"}));
    QCOMPARE(names("newCurrentFile(int,int,QString)"), (QList<QByteArray>{"indexFile", "nbfiles", "fileName"}));
    QCOMPARE(names("newVolume(int)"), (QList<QByteArray>{"value"}));
    QCOMPARE(names("newRateIndex(int)"), (QList<QByteArray>{"index"}));
    QCOMPARE(names("newPlaybackProblem(QString)"), (QList<QByteArray>{"problem"}));

    QVERIFY(QMetaType::type("QMediaPlayer::State") != QMetaType::UnknownType);
    QCOMPARE(QMetaType::type("QMediaPlayer::State"), qMetaTypeId<QMediaPlayer::State>());
}

void TestPlayerControls::timeText_data()
{
    QTest::addColumn<qlonglong>("durationMs"); // -1: no duration report
    QTest::addColumn<qlonglong>("positionMs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");

    QTest::newRow("nothing known") << -1LL << 0LL << "00/00" << 0.0;
    QTest::newRow("zero duration reported") << 0LL << 0LL << "00/00" << 0.0;
    QTest::newRow("999 ms, no duration") << -1LL << 999LL << "00:00 / 00:00" << 0.999;
    QTest::newRow("0.5 s of 0.62 s") << 620LL << 500LL << "00:00 / 00:01" << 0.5;
    QTest::newRow("start of 0.62 s") << 620LL << 0LL << "00:00 / 00:01" << 0.0;
    QTest::newRow("start of a known duration") << 245900LL << 0LL << "00:00 / 04:05" << 0.0;
    QTest::newRow("83.5 s of 245.9 s") << 245900LL << 83500LL << "01:23 / 04:05" << 83.5;
    QTest::newRow("65 s of 3700 s") << 3700000LL << 65000LL << "00:01:05 / 01:01:40" << 65.0;
    QTest::newRow("exactly an hour") << 3600000LL << 0LL << "00:00:00 / 01:00:00" << 0.0;
    QTest::newRow("just under an hour") << 3599999LL << 0LL << "00:00 / 59:59" << 0.0;
    QTest::newRow("hours of a short duration not shown") << 0LL << 3700000LL << "01:40 / 00:00" << 3700.0;
    QTest::newRow("a day and more keeps counting") << 90000000LL << 86405000LL << "24:00:05 / 25:00:00" << 86405.0;
    QTest::newRow("a hundred hours") << 360000000LL << 0LL << "00:00:00 / 100:00:00" << 0.0;
}

void TestPlayerControls::timeText()
{
    QFETCH(qlonglong, durationMs);
    QFETCH(qlonglong, positionMs);
    QFETCH(QString, text);
    QFETCH(double, seconds);

    if (durationMs >= 0)
        controls->durationChanged(durationMs);
    takeLog();
    QSignalSpy times(controls.get(), &PlayerControls::newTime);
    QSignalSpy positions(controls.get(), &PlayerControls::newPosition);

    // Equal reports are each announced.
    controls->updateDurationInfo(positionMs);
    controls->updateDurationInfo(positionMs);

    const QString position = "newPosition " + QString::number(seconds);
    QCOMPARE(takeLog(), (QStringList{"newTime " + text, position, "newTime " + text, position}));
    QCOMPARE(times.count(), 2);
    QCOMPARE(times.at(0).at(0).toString(), text);
    QCOMPARE(positions.count(), 2);
    QCOMPARE(positions.at(1).at(0).toDouble(), seconds);
}

void TestPlayerControls::durationReport_data()
{
    QTest::addColumn<qlonglong>("durationMs");
    QTest::addColumn<qlonglong>("seconds");
    QTest::addColumn<QString>("textAtStart");

    QTest::newRow("1999 ms") << 1999LL << 1LL << "00:00 / 00:01";
    QTest::newRow("999 ms") << 999LL << 1LL << "00:00 / 00:01";
    QTest::newRow("0.62 s") << 620LL << 1LL << "00:00 / 00:01";
    QTest::newRow("1 ms") << 1LL << 1LL << "00:00 / 00:01";
    QTest::newRow("245900 ms") << 245900LL << 245LL << "00:00 / 04:05";
    QTest::newRow("zero") << 0LL << 0LL << "00/00";
    QTest::newRow("ten hours") << 36000000LL << 36000LL << "00:00:00 / 10:00:00";
}

void TestPlayerControls::durationReport()
{
    QFETCH(qlonglong, durationMs);
    QFETCH(qlonglong, seconds);
    QFETCH(QString, textAtStart);

    // An earlier report is replaced, not added to.
    controls->durationChanged(7000);
    takeLog();
    controls->durationChanged(durationMs);
    QCOMPARE(takeLog(), (QStringList{"newDuration " + QString::number(seconds)}));

    // The stored whole seconds make the time text.
    controls->updateDurationInfo(0);
    QCOMPARE(takeLog().value(0), "newTime " + textAtStart);
}

void TestPlayerControls::stateReports_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QStringList>("announced");

    const int stopped = QMediaPlayer::StoppedState;
    const int playing = QMediaPlayer::PlayingState;
    const int paused = QMediaPlayer::PausedState;

    QTest::newRow("stopped while stopped") << QList<int>{stopped} << QStringList{};
    QTest::newRow("playing") << QList<int>{playing} << QStringList{"newState false"};
    QTest::newRow("playing twice") << QList<int>{playing, playing} << QStringList{"newState false"};
    QTest::newRow("play, pause, resume, stop")
        << QList<int>{playing, paused, playing, stopped}
        << QStringList{"newState false", "newState true", "newState false", "newState true"};
    QTest::newRow("paused from stopped") << QList<int>{paused, paused} << QStringList{"newState true"};
}

void TestPlayerControls::stateReports()
{
    QFETCH(QList<int>, states);
    QFETCH(QStringList, announced);

    QSignalSpy spy(controls.get(), &PlayerControls::newState);
    for (int state : states)
        controls->setState(QMediaPlayer::State(state));
    QCOMPARE(takeLog(), announced);
    QCOMPARE(spy.count(), announced.size());
}

void TestPlayerControls::rates_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("rate");

    const double rates[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};
    for (int i = 0; i < 8; ++i)
        QTest::addRow("index %d", i) << i << rates[i];
    // Outside the table the rate stays as it was (1.5, set first).
    for (int i : {-1, 8, 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        QTest::addRow("index %d ignored", i) << i << 1.5;
}

void TestPlayerControls::rates()
{
    QFETCH(int, index);
    QFETCH(double, rate);

    controls->changeRate(5);
    QCOMPARE(player->playbackRate(), 1.5);
    controls->changeRate(index);
    QCOMPARE(player->playbackRate(), rate);
    QVERIFY(takeLog().isEmpty());
}

void TestPlayerControls::ratesOfferedFollowTheRecording_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<bool>("timeExpansion");

    for (int rate : {8000, 44100, 48000, 88200})
        QTest::addRow("%d Hz", rate) << rate << false;
    for (int rate : {96000, 192000, 250000, 256000, 384000})
        QTest::addRow("%d Hz", rate) << rate << true;
}

// x0.1 comes after the eight speeds for ultrasound only, and goes with it.
void TestPlayerControls::ratesOfferedFollowTheRecording()
{
    QFETCH(int, sampleRate);
    QFETCH(bool, timeExpansion);

    const QVariantList eight{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};
    const QVariantList nine = eight + QVariantList{0.1};
    setPaths({tone("ultrasound.wav", 0.1, 384000, 30000), tone("tested.wav", 0.1, sampleRate, 1000),
              tone("audible.wav", 0.1, 44100, 1000)});
    controls->loadFiles();
    QSignalSpy lists(controls.get(), &PlayerControls::newPlaybackRates);
    QSignalSpy indices(controls.get(), &PlayerControls::newRateIndex);
    QCOMPARE(controls->playbackRates(), eight);

    controls->selectFirstRecording();
    PLAYER_VERIFY(player, playlist->currentIndex() == 0 && !log.filter("newTrack").isEmpty());
    QCOMPARE(controls->playbackRates(), nine);
    QCOMPARE(lists.count(), 1);
    controls->changeRate(8);
    QCOMPARE(player->playbackRate(), 0.1);
    QCOMPARE(controls->rateIndex(), 8);
    indices.clear();
    lists.clear();

    // On to the recording tested: x0.1 stays where it is offered, and gives
    // way to the slowest of the eight where it is not.
    takeLog();
    controls->next();
    PLAYER_VERIFY(player, playlist->currentIndex() == 1 && !log.filter("newTrack").isEmpty());
    QCOMPARE(controls->playbackRates(), timeExpansion ? nine : eight);
    QCOMPARE(lists.count(), timeExpansion ? 0 : 1);
    QCOMPARE(player->playbackRate(), timeExpansion ? 0.1 : 0.25);
    QCOMPARE(controls->rateIndex(), timeExpansion ? 8 : 0);
    if (!timeExpansion)
        QCOMPARE(indices.takeFirst(), QVariantList{0});
    controls->changeRate(8);
    QCOMPARE(player->playbackRate(), timeExpansion ? 0.1 : 0.25);

    // Another speed chosen is kept when x0.1 goes.
    controls->changeRate(5);
    takeLog();
    controls->next();
    PLAYER_VERIFY(player, playlist->currentIndex() == 2 && !log.filter("newTrack").isEmpty());
    QCOMPARE(controls->playbackRates(), eight);
    QCOMPARE(player->playbackRate(), 1.5);
    QCOMPARE(controls->rateIndex(), 5);
}

void TestPlayerControls::pitchHeardAtEachSpeed_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<int>("rateIndex");
    QTest::addColumn<double>("heard");

    QTest::newRow("x1") << 44100 << 1000.0 << 3 << 1000.0;
    QTest::newRow("x0.5") << 44100 << 1000.0 << 1 << 500.0;
    QTest::newRow("x2") << 44100 << 1000.0 << 7 << 2000.0;
    QTest::newRow("x0.1, 96 kHz") << 96000 << 30000.0 << 8 << 3000.0;
    QTest::newRow("x0.1, 384 kHz") << 384000 << 30000.0 << 8 << 3000.0;
}

// What the sound server plays, taken from its null sink's monitor: the speed
// changes the pitch with it, so that a slowed ultrasound call is heard.
void TestPlayerControls::pitchHeardAtEachSpeed()
{
    QFETCH(int, sampleRate);
    QFETCH(double, frequency);
    QFETCH(int, rateIndex);
    QFETCH(double, heard);

    constexpr int captureRate = 48000;
    setPaths({tone("pitch.wav", rateIndex == 8 ? 0.6 : 4.0, sampleRate, frequency)});
    controls->loadFiles();
    controls->selectFirstRecording();
    PLAYER_VERIFY(player, !log.filter("newTrack").isEmpty());
    QVERIFY(rateIndex < controls->playbackRates().size());
    controls->changeRate(rateIndex);

    QProcess capture;
    capture.start(QStringLiteral("parec"),
                  {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                   QStringLiteral("--rate=%1").arg(captureRate), QStringLiteral("--channels=1"),
                   QStringLiteral("--latency-msec=20"), QStringLiteral("-d"), QStringLiteral("@DEFAULT_MONITOR@")});
    QVERIFY2(capture.waitForStarted(), "parec does not start");
    controls->playClicked();
    PLAYER_VERIFY(player, player->state() == QMediaPlayer::PlayingState && player->position() > 0);
    // A second and a half heard: a tenth of that of the recording at x0.1.
    QVERIFY(playerprogress::letPlay(player, qint64(1500 * controls->playbackRates().at(rateIndex).toDouble())));
    capture.terminate();
    QVERIFY(capture.waitForFinished(5000));
    controls->reloadBuffer(false);

    // The last half second of sound taken, well inside the playing. On a busy
    // machine the server fills what the player did not send in time with
    // silence: those 10-ms blocks are left out, or their gaps would chop the
    // tone into another one.
    const QByteArray bytes = capture.readAllStandardOutput();
    const int count = captureRate / 2;
    const int block = captureRate / 100;
    const auto* raw = reinterpret_cast<const uchar*>(bytes.constData());
    std::vector<double> samples;
    for (int end = int(bytes.size() / 2) / block * block; end >= block && int(samples.size()) < count; end -= block) {
        double power = 0;
        for (int i = end - block; i < end; ++i)
            power += std::pow(double(qFromLittleEndian<qint16>(raw + 2 * i)), 2);
        if (power / block < 100.0 * 100.0)
            continue;
        for (int i = end - 1; i >= end - block; --i)
            samples.push_back(qFromLittleEndian<qint16>(raw + 2 * i));
    }
    QVERIFY2(int(samples.size()) >= count,
             qPrintable(QString("%1 bytes taken, %2 samples of sound").arg(bytes.size()).arg(samples.size())));
    samples.resize(std::size_t(count));
    std::reverse(samples.begin(), samples.end());
    // The strongest frequency in 10 Hz steps up to 20 kHz.
    double strongest = 0, strongestPower = 0;
    for (double f = 100; f < 20000; f += 10) {
        double re = 0, im = 0;
        for (int i = 0; i < count; ++i) {
            re += samples[std::size_t(i)] * std::cos(2 * M_PI * f * i / captureRate);
            im += samples[std::size_t(i)] * std::sin(2 * M_PI * f * i / captureRate);
        }
        if (re * re + im * im > strongestPower) {
            strongestPower = re * re + im * im;
            strongest = f;
        }
    }
    QVERIFY2(std::abs(strongest - heard) <= heard * 0.02,
             qPrintable(QString("heard %1 Hz, expected %2 Hz").arg(strongest).arg(heard)));
}

void TestPlayerControls::seekMovesPlayer()
{
    setPaths({recording("mono-8000hz-90s.wav", 90.0)});
    controls->loadFiles();
    nextAndSettle();
    PLAYER_VERIFY(player, player->isSeekable());

    controls->seek(75);
    PLAYER_COMPARE(player, player->position(), 75000LL);
    controls->seek(3);
    PLAYER_COMPARE(player, player->position(), 3000LL);
}

void TestPlayerControls::playQueuesNoWait_data()
{
    // After some play: none (the recording just chosen), a pause or a stop;
    // then a seek to that second or a speed index (-1: none).
    QTest::addColumn<bool>("played");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("seekTo");
    QTest::addColumn<int>("rate");
    QTest::newRow("the recording just chosen") << false << false << -1 << -1;
    QTest::newRow("paused") << true << true << -1 << -1;
    QTest::newRow("stopped") << true << false << -1 << -1;
    QTest::newRow("paused, then a seek") << true << true << 20 << -1;
    QTest::newRow("stopped, then a slower speed") << true << false << -1 << 1;
}

// A recording that stood ready or paused for a while is heard as soon as
// play is pressed, not as long after it as it stood.
void TestPlayerControls::playQueuesNoWait()
{
    QFETCH(bool, played);
    QFETCH(bool, paused);
    QFETCH(int, seekTo);
    QFETCH(int, rate);
    setPaths({recording("mono-8000hz-60s.wav", 60.0)});
    controls->loadFiles();
    nextAndSettle();
    if (played) {
        controls->playClicked();
        PLAYER_COMPARE(player, player->state(), QMediaPlayer::PlayingState);
        QVERIFY(playerprogress::letPlay(player, 100));
        if (paused)
            controls->playClicked();
        else
            controls->reloadBuffer(false);
        PLAYER_VERIFY(player, player->state() != QMediaPlayer::PlayingState);
    }
    if (seekTo >= 0) {
        controls->seek(seekTo);
        PLAYER_COMPARE(player, player->position(), seekTo * 1000LL);
    }
    if (rate >= 0)
        controls->changeRate(rate);
    PLAYER_VERIFY(player, settled(player));
    // Twice the most the server may hold.
    QTest::qWait(1000);

    const qint64 from = player->position();
    controls->playClicked();
    PLAYER_COMPARE(player, player->state(), QMediaPlayer::PlayingState);
    // The player reports its position every 10 ms: 300 ms of them.
    const int reports = reportsUntilMoved(player, from, 30);
    QVERIFY2(reports <= 30, "the position stood still for 300 ms of the player's reports");
    const qint64 queued = queuedAtServer();
    QVERIFY2(queued >= 0, "no stream of this process at the sound server");
    QVERIFY2(queued < 500000, qPrintable(QStringLiteral("%1 µs queued").arg(queued)));
    controls->reloadBuffer(false);
}

void TestPlayerControls::rebuildAnnouncesAndKeepsRecord()
{
    const QString loaded = recording("loaded-before-22050hz-stereo.wav", 0.2, 22050, 2);
    loadRecordedSample(loaded);
    const QVector<qreal> data = Track::instance()->getData();
    const QAudioFormat format = Track::instance()->getFormat();

    const QStringList paths{recording("a.wav", 0.2), recording("b.wav", 0.2), recording("c.wav", 0.2)};
    setPaths(paths);
    controls->loadFiles();
    QCOMPARE(takeLog(), (QStringList{"newIndexFile 0 3", "newFiles"}));
    QCOMPARE(playlist->mediaCount(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(playlist->media(i).request().url(), QUrl::fromLocalFile(paths[i]));
    // No item is chosen, and the record keeps the recording loaded before.
    QCOMPARE(playlist->currentIndex(), -1);
    QCOMPARE(Track::instance()->getData(), data);
    QCOMPARE(Track::instance()->getFormat(), format);

    // A second rebuild replaces the items instead of adding to them.
    setPaths({paths[1]});
    controls->loadFiles();
    QCOMPARE(takeLog(), (QStringList{"newIndexFile 0 1", "newFiles"}));
    QCOMPARE(playlist->mediaCount(), 1);
    QCOMPARE(Track::instance()->getData(), data);
}

void TestPlayerControls::emptyPlaylist()
{
    setPaths({recording("only.wav", 0.2)});
    controls->loadFiles();
    setPaths({});
    controls->loadFiles();
    QCOMPARE(takeLog(), (QStringList{"newIndexFile 0 1", "newFiles", "newIndexFile 0 0", "newFiles"}));
    QVERIFY(playlist->isEmpty());

    controls->playClicked();
    QVERIFY(takeLog().isEmpty());
    QCOMPARE(player->state(), QMediaPlayer::StoppedState);
}

// Names the catalogue may hold: "#", "?" and "%" would make a URL parsed from
// the plain path lose part of the file name.
void TestPlayerControls::currentRecordingLoaded()
{
    QVERIFY(QDir(dir.path()).mkpath("famille #1 ?%20"));
    const QStringList paths{
        recording("famille #1 ?%20/merle noir #2 ?a=b%41 50%.wav", 1.0, 8000, 1),
        recording("famille #1 ?%20/pic vert%2.wav", 0.5, 22050, 2),
        recording("famille #1 ?%20/#?%.wav", 0.3, 11025, 1),
    };
    setPaths(paths);
    controls->loadFiles();
    takeLog();

    const int channels[] = {1, 2, 1};
    const int rates[] = {8000, 22050, 11025};
    for (int i = 0; i < 3; ++i) {
        nextAndSettle();
        QCOMPARE(playlist->currentIndex(), i);
        // The player found the file under its URL...
        QCOMPARE(player->mediaStatus(), QMediaPlayer::LoadedMedia);
        // ...and the reader under the name taken back from it.
        QCOMPARE(takeTrackLog(), (QStringList{QString("newIndexFile %1 3").arg(i), "newTrack"}));
        const QAudioFormat format = Track::instance()->getFormat();
        QCOMPARE(format.channelCount(), channels[i]);
        QCOMPARE(format.sampleRate(), rates[i]);
        QCOMPARE(Track::instance()->getData(), firstChannelValues(samplesOf.value(paths[i]), channels[i]));
    }

    controls->previous();
    PLAYER_VERIFY(player, settled(player));
    QCOMPARE(takeTrackLog(), (QStringList{"newIndexFile 1 3", "newTrack"}));
    QCOMPARE(Track::instance()->getData(), firstChannelValues(samplesOf.value(paths[1]), 2));

    // It plays, too.
    QSignalSpy positions(controls.get(), &PlayerControls::newPosition);
    controls->playClicked();
    PLAYER_COMPARE(player, player->state(), QMediaPlayer::PlayingState);
    PLAYER_VERIFY(player, !positions.isEmpty() && positions.last().at(0).toDouble() > 0.0);
    QCOMPARE(player->error(), QMediaPlayer::NoError);
}

void TestPlayerControls::noCurrentItemIgnored()
{
    const QString loaded = recording("kept-mono.wav", 0.3);
    const QString other = recording("other-stereo.wav", 0.3, 8000, 2);
    loadRecordedSample(loaded);
    const QVector<qreal> data = Track::instance()->getData();

    setPaths({other});
    controls->loadFiles();
    takeLog();
    controls->playlistPositionChanged(-1);
    QVERIFY(takeLog().isEmpty());
    QCOMPARE(Track::instance()->getData(), data);

    // Moving past the end gives no current item either.
    nextAndSettle();
    QCOMPARE(takeTrackLog(), (QStringList{"newIndexFile 0 1", "newTrack"}));
    const QVector<qreal> otherData = Track::instance()->getData();
    nextAndSettle();
    QCOMPARE(playlist->currentIndex(), -1);
    QVERIFY(takeTrackLog().isEmpty());
    QCOMPARE(Track::instance()->getData(), otherData);
}

// The player may report a new state while play() or pause() is still being
// called, or later: either way the announcements of each step must add up to
// those listed.
void TestPlayerControls::playPauseAndStop()
{
    setPaths({recording("mono-8000hz-60s.wav", 60.0)});
    controls->loadFiles();
    takeLog();
    const QString playing = "newState false";
    const QString pausedOrStopped = "newState true";
    const auto states = [this] { return log.filter("newState"); };

    // The first play after a rebuild announces nothing itself; the player's
    // report of the new state does.
    controls->playClicked();
    PLAYER_COMPARE(player, player->state(), QMediaPlayer::PlayingState);
    PLAYER_COMPARE(player, states(), QStringList{playing});
    // Playing made the first item current and loaded it.
    QCOMPARE(takeTrackLog(), (QStringList{"newIndexFile 0 1", "newTrack"}));

    PlayerControls* c = controls.get();
    const auto play = [c] { c->playClicked(); };
    const auto stop = [c] { c->reloadBuffer(false); };
    const auto stopKeepingStarted = [c] { c->reloadBuffer(true); };
    struct Step
    {
        const char* what;
        std::function<void()> action;
        QMediaPlayer::State reached;
        QStringList announced;
    };
    const Step steps[] = {
        // Pausing and resuming are announced by the controls and again by the report.
        {"pause", play, QMediaPlayer::PausedState, {pausedOrStopped, pausedOrStopped}},
        {"resume", play, QMediaPlayer::PlayingState, {playing, playing}},
        // A stop is announced by its report only, and the next play is a first play again.
        {"stop", stop, QMediaPlayer::StoppedState, {pausedOrStopped}},
        {"play after stop", play, QMediaPlayer::PlayingState, {playing}},
        // The stopped report after a stop that keeps "started" clears it all the same...
        {"stop keeping started", stopKeepingStarted, QMediaPlayer::StoppedState, {pausedOrStopped}},
        {"play after the stopped report", play, QMediaPlayer::PlayingState, {playing}},
        {"stop again", stop, QMediaPlayer::StoppedState, {pausedOrStopped}},
        // ...but while already stopped no report follows, so "started" stays as asked.
        {"started kept while stopped",
         [c] {
             c->reloadBuffer(true);
             c->playClicked();
         },
         QMediaPlayer::PlayingState,
         {playing, playing}},
        {"stop before the rebuild", stop, QMediaPlayer::StoppedState, {pausedOrStopped}},
        {"a rebuild forgets started",
         [c] {
             c->reloadBuffer(true);
             c->loadFiles();
             c->playClicked();
         },
         QMediaPlayer::PlayingState,
         {playing}},
    };
    struct NamedOnFailure
    {
        const char* what;
        ~NamedOnFailure()
        {
            if (QTest::currentTestFailed())
                qWarning("failed at the step \"%s\"", what);
        }
    };
    for (const Step& step : steps) {
        const NamedOnFailure name{step.what};
        takeLog();
        step.action();
        PLAYER_COMPARE(player, player->state(), step.reached);
        PLAYER_COMPARE(player, states(), step.announced);
    }
}

void TestPlayerControls::reportsFromPlayer()
{
    setPaths({recording("mono-8000hz-2500ms.wav", 2.5)});
    controls->loadFiles();
    QSignalSpy durations(controls.get(), &PlayerControls::newDuration);
    QSignalSpy positions(controls.get(), &PlayerControls::newPosition);
    QSignalSpy times(controls.get(), &PlayerControls::newTime);

    controls->playClicked();
    PLAYER_VERIFY(player, !durations.isEmpty());
    QCOMPARE(durations.last().at(0).toLongLong(), 2LL);
    // Position reports go on while it plays, each as a text and a position in seconds.
    PLAYER_VERIFY(player, positions.size() >= 5 && positions.last().at(0).toDouble() > 0.5);
    QVERIFY(times.size() >= positions.size() - 1);
    const QString lastText = times.last().at(0).toString();
    QVERIFY2(QRegularExpression("^00:0[0-2] / 00:02$").match(lastText).hasMatch(), qPrintable(lastText));
    for (int i = 1; i < positions.size(); ++i)
        QVERIFY(positions.at(i).at(0).toDouble() >= positions.at(i - 1).at(0).toDouble());

    // At the end the playlist runs out and the player stops.
    PLAYER_COMPARE(player, player->state(), QMediaPlayer::StoppedState);
    PLAYER_COMPARE(player, log.filter("newState").last(), QString("newState true"));
}

void TestPlayerControls::oversizedRecordingsRefused_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<qint64>("sampleBytes");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("floatingPoint"); // 32-bit samples, decoded by libsndfile
    QTest::addColumn<bool>("played");

    // 16-bit samples; the length is rounded to whole minutes.
    const qint64 twoGiB = qint64(1) << 31;
    QTest::newRow("2 GiB, stereo") << 2 << 8000 << twoGiB << "Trop long pour être affiché (1118 min)" << false << false;
    QTest::newRow("2 GiB less one byte, stereo")
        << 2 << 8000 << twoGiB - 1 << "Trop long pour être affiché (1118 min)" << false << false;
    QTest::newRow("4 GiB, mono") << 1 << 8000 << 2 * twoGiB << "Trop long pour être affiché (4474 min)" << false
                                 << false;
    // Fits in a byte array, but one sample value each is more doubles than a vector holds.
    QTest::newRow("600 MB, mono") << 1 << 8000 << qint64(600) * 1000 * 1000 << "Trop long pour être affiché (625 min)"
                                  << false << true;
    // The values fit, but not the waveform's points, 16 bytes each.
    const auto minutes = [](int sampleRate, int count) { return qint64(count) * 60 * sampleRate * 2; };
    QTest::newRow("55 min at 44.1 kHz") << 1 << 44100 << minutes(44100, 55) << "Trop long pour être affiché (55 min)"
                                        << false << true;
    QTest::newRow("24 min at 96 kHz") << 1 << 96000 << minutes(96000, 24) << "Trop long pour être affiché (24 min)"
                                      << false << true;
    // The points fit, but not the spectrogram's frames: 264 000 of them.
    QTest::newRow("44 min at 44.1 kHz") << 1 << 44100 << minutes(44100, 44) << "Trop long pour être affiché (44 min)"
                                        << false << true;
    // A frame for every sample: a million of them in 2 MB.
    QTest::newRow("2 MB at 100 Hz") << 1 << 100 << qint64(2000000) << "Trop long pour être affiché (167 min)" << false
                                    << true;
    // The same bounds for a decoded recording, by the frames its header announces.
    const auto floatMinutes = [](int sampleRate, int count) { return qint64(count) * 60 * sampleRate * 4; };
    QTest::newRow("float, 55 min at 44.1 kHz")
        << 1 << 44100 << floatMinutes(44100, 55) << "Trop long pour être affiché (55 min)" << true << true;
    QTest::newRow("float, 44 min at 44.1 kHz")
        << 1 << 44100 << floatMinutes(44100, 44) << "Trop long pour être affiché (44 min)" << true << true;
    QTest::newRow("float stereo, 24 min at 96 kHz")
        << 2 << 96000 << 2 * floatMinutes(96000, 24) << "Trop long pour être affiché (24 min)" << true << true;
}

// A recording too large for memory, or for any structure built from it, is
// refused before its samples are read, like a refused header. Sparse files
// keep this cheap; their headers count the samples as a recorder writes them,
// up to what 32 bits hold. One too large for its samples to be read at all is
// not handed to the player either, which would read it for minutes at a full
// core: the player has nothing of it (a missing file), and says so. A shorter
// one still plays.
void TestPlayerControls::oversizedRecordingsRefused()
{
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(qint64, sampleBytes);
    QFETCH(QString, problem);
    QFETCH(bool, floatingPoint);
    QFETCH(bool, played);

    const QString good = recording("small-before-large.wav", 0.2);
    WavLayout layout;
    layout.channels = quint16(channels);
    layout.sampleRate = quint32(sampleRate);
    QByteArray header = layout.bytes();
    if (floatingPoint) {
        layout.formatCode = 3;
        layout.bitsPerSample = 32;
        // libsndfile counts the frames by the data chunk's size.
        header = layout.bytes();
        header.replace(header.size() - 4, 4, layout.number(quint32(sampleBytes), 4));
    }
    const QString large = file(QStringLiteral("large-%1.wav").arg(QTest::currentDataTag()), header);
    {
        QFile sparse(large);
        QVERIFY(sparse.resize(44 + sampleBytes));
        QVERIFY(sparse.open(QIODevice::ReadWrite));
        const auto counted = [](qint64 bytes) {
            return WavLayout().number(quint32(qMin<qint64>(bytes, 0xffffffff)), 4);
        };
        QVERIFY(sparse.seek(4) && sparse.write(counted(36 + sampleBytes)) == 4);
        QVERIFY(sparse.seek(40) && sparse.write(counted(sampleBytes)) == 4);
    }
    setPaths({good, large});
    controls->loadFiles();
    nextAndSettle();
    QCOMPARE(takeTrackLog(), (QStringList{"newIndexFile 0 2", "newFiles", "newIndexFile 0 2", "newTrack"}));
    const QVector<qreal> data = Track::instance()->getData();

    QSignalSpy problems(controls.get(), &PlayerControls::newProblem);
    controls->next();
    PLAYER_COMPARE(player, playlist->currentIndex() == 1 || playlist->currentIndex() == -1, true);
    QVERIFY(takeTrackLog().isEmpty());
    QVERIFY(!problems.isEmpty());
    QCOMPARE(problems.first().at(0).toString(), problem);
    QCOMPARE(Track::instance()->getData(), data);
    QCOMPARE(Track::instance()->getFormat().channelCount(), 1);
    PLAYER_VERIFY(player, settled(player) || player->mediaStatus() == QMediaPlayer::InvalidMedia);
    if (played) {
        QCOMPARE(player->mediaStatus(), QMediaPlayer::LoadedMedia);
    } else {
        PLAYER_COMPARE(player, problems.last().at(0).toString(),
                       QStringLiteral("Lecture impossible : %1").arg(QFileInfo(large).fileName()));
        // Where the playlist moved on after the error, it ran out.
        QVERIFY(player->mediaStatus() == QMediaPlayer::InvalidMedia || player->mediaStatus() == QMediaPlayer::NoMedia);
    }
    QFile::remove(large);
}

void TestPlayerControls::problemsAnnounced_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: see the name
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<bool>("loaded");

    WavLayout floats;
    floats.formatCode = 3;
    floats.bitsPerSample = 32;
    floats.samples = toneSamples(0.3, 8000, 1);
    WavLayout noChannels;
    noChannels.channels = 0;
    noChannels.samples = toneSamples(0.3, 8000, 1);
    const QString unreadable = QStringLiteral("Enregistrement illisible : %1");
    const QString unplayable = QStringLiteral("Lecture impossible : %1");

    // Left by the WAV reader to libsndfile, which reads it.
    QTest::newRow("floating point") << "float-32bit.wav" << floats.bytes() << QStringList{} << true;
    // Refused by both readers, played all the same.
    QTest::newRow("floating point, cut in its header")
        << "float-cut.wav" << floats.bytes().left(40) << QStringList{unreadable.arg("float-cut.wav")} << false;
    // Refused by the reader, then by the player.
    QTest::newRow("not a WAV") << "noise.wav" << QByteArray(5000, 'x')
                               << QStringList{unreadable.arg("noise.wav"), unplayable.arg("noise.wav")} << false;
    QTest::newRow("missing") << "missing.wav" << QByteArray()
                             << QStringList{unreadable.arg("missing.wav"), unplayable.arg("missing.wav")} << false;
    // Neither the reader nor the player opens it: no writer ever comes.
    QTest::newRow("FIFO") << "fifo.wav" << QByteArray()
                          << QStringList{unreadable.arg("fifo.wav"), unplayable.arg("fifo.wav")} << false;
    // Read into the record, but the player cannot play it.
    QTest::newRow("no channels") << "zero-channels.wav" << noChannels.bytes()
                                 << QStringList{unplayable.arg("zero-channels.wav")} << true;
    QTest::newRow("good") << "good.wav" << QByteArray() << QStringList{} << true;
}

// What is said of each recording that is not drawn, and when: the reader's
// verdict when it becomes current, the player's when it gives up on it. The
// recording line names it all the same, a FIFO as much as a file.
void TestPlayerControls::problemsAnnounced()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, problems);
    QFETCH(bool, loaded);

    QString path = dir.filePath(name);
    if (!bytes.isEmpty())
        path = file(name, bytes);
    else if (name == "fifo.wav")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (name == "good.wav")
        path = recording(name, 0.3);
    setPaths({recording("before.wav", 0.3), path});
    controls->loadFiles();
    nextAndSettle();
    const QVector<qreal> before = Track::instance()->getData();
    takeLog();

    QSignalSpy spy(controls.get(), &PlayerControls::newProblem);
    QSignalSpy lines(controls.get(), &PlayerControls::newCurrentFile);
    controls->next();
    // The player takes the item or gives up on it; either way it stays current.
    PLAYER_VERIFY(player, settled(player) && spy.size() >= problems.size());
    QCOMPARE(playlist->currentIndex(), 1);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), (QList<QVariant>{1, 2, name}));
    QStringList announced;
    for (const QList<QVariant>& arguments : spy)
        announced << arguments.at(0).toString();
    QCOMPARE(announced, problems);
    QCOMPARE(takeTrackLog().contains("newTrack"), loaded);
    if (!loaded)
        QCOMPARE(Track::instance()->getData(), before);
    QFile::remove(path);
}

// A recording whose size reads 0 (a /proc file holding a WAV) is read for what
// it holds, not for what its size says.
void TestPlayerControls::sizeThatReadsZeroLoaded()
{
    WavLayout layout;
    layout.samples = toneSamples(0.1, 8000, 1);
    const CmdlineWav holder(file("held-mono-8000hz.wav", layout.bytes()));
    QVERIFY(holder.isReady());
    setPaths({holder.path()});
    controls->loadFiles();
    QSignalSpy problems(controls.get(), &PlayerControls::newProblem);
    controls->next();
    QCOMPARE(takeTrackLog(), (QStringList{"newIndexFile 0 1", "newFiles", "newIndexFile 0 1", "newTrack"}));
    QVERIFY(problems.isEmpty() || !problems.first().at(0).toString().startsWith("Enregistrement illisible"));
    // The command line ends with one zero byte more.
    QCOMPARE(Track::instance()->getData(), firstChannelValues(layout.samples + QByteArray(1, '\0'), 1));
}

void TestPlayerControls::formsTheParserRefusesPlay_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // 0.5 s each.
    const auto layout = [](int channels, int bits, int extraBytes) {
        WavLayout w;
        w.channels = quint16(channels);
        w.bitsPerSample = quint16(bits);
        w.samples = toneSamples(0.5 * bits / 16, 8000, channels) + QByteArray(extraBytes, '\x01');
        // An odd data chunk is followed by its pad byte.
        return w.bytes() + QByteArray(w.samples.size() & 1, '\0');
    };
    QTest::newRow("8-bit mono, odd data chunk") << layout(1, 8, 1);
    QTest::newRow("16-bit mono, odd data chunk") << layout(1, 16, 1);
    QTest::newRow("3 channels, no channel mask") << layout(3, 16, 0);
    QTest::newRow("7 channels, no channel mask") << layout(7, 16, 0);
    QTest::newRow("9 channels, no channel mask") << layout(9, 16, 0);
}

// Valid recordings the media framework's WAV parser ends at once or refuses as
// they stand play to their end, with nothing said.
void TestPlayerControls::formsTheParserRefusesPlay()
{
    QFETCH(QByteArray, bytes);
    setPaths({file(QStringLiteral("%1.wav").arg(QTest::currentDataTag()), bytes)});
    controls->loadFiles();
    QSignalSpy problems(controls.get(), &PlayerControls::newProblem);
    QSignalSpy durations(controls.get(), &PlayerControls::newDuration);
    QSignalSpy positions(controls.get(), &PlayerControls::newPosition);
    controls->playClicked();
    PLAYER_VERIFY(player, player->mediaStatus() == QMediaPlayer::EndOfMedia || !problems.isEmpty());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.value(0).value(0).toString()));
    QVERIFY(!durations.isEmpty());
    QVERIFY(player->duration() >= 490);
    QVERIFY(!positions.isEmpty());
    QVERIFY(positions.last().at(0).toDouble() >= 0.49);
}

void TestPlayerControls::unplayableFormsSaySo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");

    WavLayout wide;
    wide.bitsPerSample = 65535;
    wide.samples = toneSamples(0.1, 8000, 1);
    WavLayout fast;
    fast.sampleRate = 0x7fffffff;
    fast.samples = toneSamples(0.1, 8000, 1);
    QTest::newRow("65535 bits") << wide.bytes()
                                << "Lecture impossible : 65535 bits.wav (65535 bits par échantillon ; korimo joue de 1 "
                                   "à 32 bits)";
    QTest::newRow("2^31 - 1 Hz") << fast.bytes()
                                 << "Lecture impossible : 2^31 - 1 Hz.wav (2147483647 Hz ; korimo joue jusqu'à "
                                    "1000000 Hz)";
}

// Recordings no header can bring the player to play: the problem line says
// why, and play does nothing.
void TestPlayerControls::unplayableFormsSaySo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    setPaths({file(QStringLiteral("%1.wav").arg(QTest::currentDataTag()), bytes)});
    controls->loadFiles();
    QSignalSpy problems(controls.get(), &PlayerControls::newProblem);
    controls->selectFirstRecording();
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first().at(0).toString(), problem);
    controls->playClicked();
    QVERIFY(player->media().isNull());
    QCOMPARE(player->state(), QMediaPlayer::StoppedState);
}

// A recording the player gives up on stays current, with the reason said,
// whether it comes first or the playlist plays on into it; the user moves on.
void TestPlayerControls::errorsStayOnTheirRecording()
{
    const QString missing = dir.filePath("gone.wav");
    const QString noise = file("noise.wav", QByteArray(5000, 'x'));
    setPaths({missing, recording("short.wav", 0.3), noise, recording("after.wav", 0.3)});
    controls->loadFiles();
    QSignalSpy problems(controls.get(), &PlayerControls::newProblem);
    // Play on the item: both verdicts said, the item kept, the player stopped.
    const auto playAndGiveUp = [&](int index, const QString& name) {
        controls->playClicked();
        PLAYER_VERIFY(player, problems.size() >= 2);
        QCOMPARE(problems.at(0).at(0).toString(), "Enregistrement illisible : " + name);
        QCOMPARE(problems.at(1).at(0).toString(), "Lecture impossible : " + name);
        QCOMPARE(playlist->currentIndex(), index);
        QCOMPARE(player->state(), QMediaPlayer::StoppedState);
        problems.clear();
    };
    controls->selectFirstRecording();
    playAndGiveUp(0, QStringLiteral("gone.wav"));
    if (QTest::currentTestFailed())
        return;
    // Played on into from the recording before it.
    controls->next();
    playAndGiveUp(2, QStringLiteral("noise.wav"));
    if (QTest::currentTestFailed())
        return;

    controls->next();
    QSignalSpy statuses(player, &QMediaPlayer::mediaStatusChanged);
    controls->playClicked();
    PLAYER_VERIFY(player, statuses.contains(QVariantList{QVariant::fromValue(QMediaPlayer::EndOfMedia)})
                              || !problems.isEmpty());
    QCOMPARE(playlist->currentIndex(), 3);
    QVERIFY(problems.isEmpty());
}

// The sound server going away while a recording plays stops it there, with
// the reason, and leaves it shown; once the server is back, play plays the same recording again.
void TestPlayerControls::soundServerLostAndBack()
{
    // A server of this test's own, which it ends and starts again, not the
    // one the other tests share.
    const QByteArray shared = qgetenv("PULSE_SERVER");
    qunsetenv("PULSE_SERVER");
    SoundServer& server = SoundServer::instance();
    struct Restore
    {
        QByteArray shared;
        ~Restore()
        {
            SoundServer::instance().end();
            qputenv("PULSE_SERVER", shared);
        }
    } restore{shared};
    QVERIFY2(server.ensure().isEmpty(), qPrintable(server.ensure()));

    setPaths({recording("long-mono.wav", 30.0), recording("next.wav", 0.3)});
    controls->loadFiles();
    QSignalSpy problems(controls.get(), &PlayerControls::newPlaybackProblem);
    QSignalSpy notShown(controls.get(), &PlayerControls::newProblem);
    controls->playClicked();
    PLAYER_VERIFY(player, player->position() > 200);

    server.end();
    PLAYER_VERIFY(player, !problems.isEmpty());
    QCOMPARE(problems.last().at(0).toString(),
             QStringLiteral("Lecture interrompue : long-mono.wav (la sortie son ne répond plus)"));
    QCOMPARE(playlist->currentIndex(), 0);
    // Still shown: the recording itself is sound.
    QVERIFY(notShown.isEmpty());
    PLAYER_COMPARE(player, player->state(), QMediaPlayer::StoppedState);

    QVERIFY2(server.restart().isEmpty(), "the sound server did not start again");
    controls->playClicked();
    PLAYER_VERIFY(player, player->state() == QMediaPlayer::PlayingState && player->position() > 200);
    QCOMPARE(playlist->currentIndex(), 0);
    QCOMPARE(problems.last().at(0).toString(), QString());
}

// Every kind of bad file in one playlist between two good recordings: moving
// through it must reach the last one, and the controls must still play.
void TestPlayerControls::badInputPlaylist()
{
    QVERIFY(QDir(dir.path()).mkpath("directory.wav"));
    const auto layoutWith = [](const std::function<void(WavLayout&)>& change) {
        WavLayout layout;
        layout.samples = toneSamples(0.3, 8000, 1);
        change(layout);
        return layout.bytes();
    };

    struct Entry
    {
        QString path;
        bool accepted;
        int channels;
        int sampleRate;
        int sampleSize;
    };
    const QVector<Entry> entries{
        {recording("first-mono-8000hz-16bit.wav", 0.4), true, 1, 8000, 16},
        {dir.filePath("missing.wav"), false, 0, 0, 0},
        {dir.filePath("directory.wav"), false, 0, 0, 0},
        {file("empty.wav", QByteArray()), false, 0, 0, 0},
        {file("35-bytes.wav", layoutWith([](WavLayout& w) { w.cutAt = 35; })), false, 0, 0, 0},
        {file("truncated-data-header.wav", layoutWith([](WavLayout& w) { w.cutAt = 40; })), false, 0, 0, 0},
        {file("adpcm-code-2.wav", layoutWith([](WavLayout& w) {
                  w.formatCode = 2;
                  w.bitsPerSample = 4;
              })),
         false, 0, 0, 0},
        // Decoded by libsndfile, into values of double precision.
        {file("float-code-3.wav", layoutWith([](WavLayout& w) {
                  w.formatCode = 3;
                  w.bitsPerSample = 32;
              })),
         true, 1, 8000, 64},
        {file("extensible.wav", layoutWith([](WavLayout& w) {
                  w.formatCode = 0xFFFE;
                  w.formatChunkSize = 40;
                  w.extensionSize = 22;
              })),
         false, 0, 0, 0},
        {file("rifx-mono-8000hz-16bit.wav", layoutWith([](WavLayout& w) { w.chunkId = "RIFX"; })), true, 1, 8000, 16},
        // Left by the WAV reader, which wants the format chunk first, to libsndfile.
        {file("list-before-fmt.wav", layoutWith([](WavLayout& w) {
                  w.chunksBeforeFormat = w.chunk("LIST", QByteArrayLiteral("INFOIART\x04\0\0\0abcd"));
              })),
         true, 1, 8000, 64},
        {file("zero-channels.wav", layoutWith([](WavLayout& w) { w.channels = 0; })), true, 0, 8000, 16},
        {file("zero-hz.wav", layoutWith([](WavLayout& w) { w.sampleRate = 0; })), true, 1, 0, 16},
        {file("one-hz.wav", layoutWith([](WavLayout& w) {
                  w.sampleRate = 1;
                  w.samples.truncate(8);
              })),
         true, 1, 1, 16},
        {file("mono-8000hz-8bit.wav", layoutWith([](WavLayout& w) { w.bitsPerSample = 8; })), true, 1, 8000, 8},
        {file("mono-8000hz-24bit.wav", layoutWith([](WavLayout& w) { w.bitsPerSample = 24; })), true, 1, 8000, 24},
        {recording("last-stereo-22050hz-16bit.wav", 0.5, 22050, 2), true, 2, 22050, 16},
    };
    const int last = entries.size() - 1;

    QStringList paths;
    for (const Entry& entry : entries)
        paths << entry.path;
    setPaths(paths);
    controls->loadFiles();
    takeLog();

    // What the record holds after each move, whoever made it (the player
    // moves on by itself after an error). Connected after the controls, so it
    // runs after them.
    QVector<RecordSnapshot> seen;
    connect(playlist, &QMediaPlaylist::currentIndexChanged, this, [&seen](int index) {
        if (index >= 0)
            seen.append({index, Track::instance()->getFormat(), Track::instance()->getData()});
    });
    QStringList announced;
    connect(controls.get(), &PlayerControls::newIndexFile, this,
            [&announced](int index, int count) { announced << QString("%1 %2").arg(index).arg(count); });

    for (int step = 0; playlist->currentIndex() != last && step < 3 * entries.size(); ++step)
        nextAndSettle();
    QCOMPARE(playlist->currentIndex(), last);

    // The last recording is in the record.
    const Track::Recording recording = Track::instance()->recording();
    QCOMPARE(recording.format.channelCount(), 2);
    QCOMPARE(recording.format.sampleRate(), 22050);
    QCOMPARE(recording.data, firstChannelValues(samplesOf.value(entries[last].path), 2));

    // Each item that became current: accepted ones are loaded as declared and
    // announced, refused ones leave what was loaded before.
    // Every item became current once, in order, whether by next() or by the
    // player moving on after an error.
    QCOMPARE(seen.size(), entries.size());
    RecordSnapshot previous;
    for (const RecordSnapshot& snapshot : seen) {
        QCOMPARE(snapshot.index, int(&snapshot - seen.constData()));
        const Entry& entry = entries[snapshot.index];
        const QString name = QFileInfo(entry.path).fileName();
        if (entry.accepted) {
            QVERIFY2(announced.contains(QString("%1 %2").arg(snapshot.index).arg(entries.size())), qPrintable(name));
            QCOMPARE(snapshot.format.channelCount(), entry.channels);
            QCOMPARE(snapshot.format.sampleRate(), entry.sampleRate);
            QCOMPARE(snapshot.format.sampleSize(), entry.sampleSize);
            QCOMPARE(snapshot.format.byteOrder(),
                     name.startsWith("rifx") ? QAudioFormat::BigEndian : QAudioFormat::LittleEndian);
            previous = snapshot;
        } else {
            QVERIFY2(!announced.contains(QString("%1 %2").arg(snapshot.index).arg(entries.size())), qPrintable(name));
            QCOMPARE(snapshot.format, previous.format);
            QCOMPARE(snapshot.data, previous.data);
        }
    }
    QCOMPARE(log.count("newTrack"), announced.size());

    // The player's own errors on the way leave the controls usable.
    QSignalSpy states(controls.get(), &PlayerControls::newState);
    controls->playClicked();
    PLAYER_COMPARE(player, player->state(), QMediaPlayer::PlayingState);
    PLAYER_VERIFY(player, !states.isEmpty() && !states.first().at(0).toBool());
    QCOMPARE(playlist->currentIndex(), last);
}

void TestPlayerControls::destructionTakesPlaylist()
{
    setPaths({recording("while-destroyed.wav", 5.0)});
    controls->loadFiles();
    controls->playClicked();
    PLAYER_COMPARE(player, player->state(), QMediaPlayer::PlayingState);

    QPointer<QMediaPlaylist> watchedPlaylist = playlist;
    QPointer<QMediaPlayer> watchedPlayer = player;
    takeLog();
    controls.reset();
    QVERIFY(watchedPlaylist.isNull());
    QVERIFY(watchedPlayer.isNull());
    // Nothing is announced on the way out.
    QVERIFY(takeLog().isEmpty());

    // The same as a child of a window, as the main window has it.
    auto window = std::make_unique<QWidget>();
    auto* child = new PlayerControls(window.get());
    watchedPlaylist = child->findChild<QMediaPlaylist*>();
    window.reset();
    QVERIFY(watchedPlaylist.isNull());
}

QTEST_MAIN(TestPlayerControls)
#include "tst_playercontrols.moc"
