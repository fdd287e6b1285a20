#include "tests/support/playerprogress.h"

#include <QElapsedTimer>
#include <QMetaEnum>
#include <QMetaObject>
#include <QtTest>

namespace {

// How far a wait lets the player play: more than any test needs.
constexpr qint64 mostPlayedMilliseconds = 60000;
// The furthest one report's position moves on from the last by playing.
constexpr qint64 mostStepMilliseconds = 2000;
// Reports in a row that move nothing after a seek before it is asked again:
// at the player controls' 10-ms interval, two seconds at the least.
constexpr int seekStalledReports = 200;
constexpr int seekAttempts = 4;
// A player that reports nothing for so long has stopped for good.
constexpr qint64 mostQuietMilliseconds = 60000;

// The player's enums are declared the old way, so they are named through its
// meta-object.
QString nameOf(const char* enumeration, int value)
{
    const QMetaObject& meta = QMediaPlayer::staticMetaObject;
    return QString::fromLatin1(meta.enumerator(meta.indexOfEnumerator(enumeration)).valueToKey(value));
}

// What a report may change.
struct Standing
{
    explicit Standing(const QMediaPlayer* player)
        : position(player->position())
        , duration(player->duration())
        , state(player->state())
        , status(player->mediaStatus())
    {
    }
    bool operator==(const Standing& other) const
    {
        return position == other.position && duration == other.duration && state == other.state
               && status == other.status;
    }

    qint64 position;
    qint64 duration;
    QMediaPlayer::State state;
    QMediaPlayer::MediaStatus status;
};

} // namespace

bool playerprogress::waitFor(QMediaPlayer* player, const std::function<bool()>& done, QString* account,
                             int stalledReports)
{
    Standing last(player);
    qint64 played = 0;
    int stalled = 0;
    int heard = 0;
    QElapsedTimer quiet;
    quiet.start();
    QObject watch;
    const auto report = [&] {
        const Standing now(player);
        ++heard;
        stalled = now == last ? stalled + 1 : 0;
        // Playing moves the position on by the time between reports; a seek
        // jumps, or goes back, and is not counted as played.
        const qint64 step = now.position - last.position;
        if (step > 0 && step <= mostStepMilliseconds)
            played += step;
        last = now;
        quiet.restart();
    };
    QObject::connect(player, &QMediaPlayer::positionChanged, &watch, report);
    QObject::connect(player, &QMediaPlayer::stateChanged, &watch, report);
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, &watch, report);
    QObject::connect(player, &QMediaPlayer::durationChanged, &watch, report);
    QObject::connect(player, &QMediaPlayer::seekableChanged, &watch, report);
    QObject::connect(player, qOverload<QMediaPlayer::Error>(&QMediaPlayer::error), &watch, report);
    while (!done()) {
        const bool quietTooLong = quiet.elapsed() > mostQuietMilliseconds;
        if (played > mostPlayedMilliseconds || stalled >= stalledReports || quietTooLong) {
            if (account)
                *account = QStringLiteral("%1 reports of the player (%2 ms played, the last %3 moving nothing%4): "
                                          "%5, %6, at %7 ms of %8 ms")
                               .arg(heard)
                               .arg(played)
                               .arg(stalled)
                               .arg(quietTooLong ? QStringLiteral(", then a minute without one") : QString())
                               .arg(nameOf("State", player->state()), nameOf("MediaStatus", player->mediaStatus()))
                               .arg(player->position())
                               .arg(player->duration());
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}

bool playerprogress::letPlay(QMediaPlayer* player, qint64 milliseconds)
{
    const qint64 from = player->position();
    return waitFor(player, [player, from, milliseconds] { return player->position() - from >= milliseconds; });
}

bool playerprogress::seekPlaying(QMediaPlayer* player, const std::function<void()>& seek, qint64 milliseconds,
                                 QString* account)
{
    for (int attempt = 1; attempt <= seekAttempts; ++attempt) {
        seek();
        if (!waitFor(
                player, [&] { return qAbs(player->position() - milliseconds) < 300; }, account))
            return false;
        const qint64 from = player->position();
        if (waitFor(
                player, [&] { return player->position() > from; }, account, seekStalledReports))
            return true;
        qWarning("the player stands at %lld ms after seek %d to %lld ms", from, attempt, milliseconds);
    }
    return false;
}
