#ifndef KORIMO_TESTS_PLAYERPROGRESS_H
#define KORIMO_TESTS_PLAYERPROGRESS_H

// Waiting on a media player's own progress instead of on the clock, for the
// tests that play sound. On a machine of few processors running the suite in
// parallel the player reports later and plays in fits, so a wall-clock budget
// sized for a fast machine runs out while the player is still on its way. A
// wait here lasts as long as the player moves on (its position, state, media
// status or duration change from one report to the next), and ends, failing,
// only when the player has played a minute of the recording further, or made
// a few thousand reports in a row without moving, or said nothing for a
// minute. GUI thread, the player's.

#include <QMediaPlayer>
#include <QString>

#include <functional>

namespace playerprogress {

// Runs the event loop until `done` holds, looked at after each of the player's
// reports (its position while playing; a change of state, media status,
// duration or seekability; an error) and every few milliseconds between them.
// False when the player stopped making progress first, with what it had
// reached written to `account`.
// `stalledReports` bounds the reports in a row that move nothing.
bool waitFor(QMediaPlayer* player, const std::function<bool()>& done, QString* account = nullptr,
             int stalledReports = 3000);

// Lets the player play `milliseconds` of the recording on from where it is,
// however long that takes; true once it has, false when it stopped making
// progress first.
bool letPlay(QMediaPlayer* player, qint64 milliseconds);

// Seeks a playing player to `milliseconds` through `seek` and waits until it
// plays on from there. A flushing seek can leave GStreamer's pipeline standing
// at its target on a busy machine, the player saying it plays (seen under
// AddressSanitizer on two processors: no move for half a minute); it is asked
// again then, a few times. False, with what it had reached in `account`, when
// it never went on.
bool seekPlaying(QMediaPlayer* player, const std::function<void()>& seek, qint64 milliseconds, QString* account);

} // namespace playerprogress

// QVERIFY of `condition` once the player has got far enough for it.
#define PLAYER_VERIFY(player, condition)                                                                               \
    do {                                                                                                               \
        QString playerAccount_;                                                                                        \
        QVERIFY2(playerprogress::waitFor((player), [&] { return bool(condition); }, &playerAccount_),                  \
                 qPrintable(QStringLiteral(#condition ", after ") + playerAccount_));                                  \
    } while (false)

// QCOMPARE once the player has got far enough for the values to be equal.
#define PLAYER_COMPARE(player, actual, expected)                                                                       \
    do {                                                                                                               \
        playerprogress::waitFor((player), [&] { return (actual) == (expected); });                                     \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)

#endif
