#ifndef KORIMO_PLAYERCONTROLS_H
#define KORIMO_PLAYERCONTROLS_H

// The menu's way to play the chosen species' recordings: owns the media player
// and its playlist, loads each recording that becomes current into the shared
// Track record and announces it, and turns the player's reports into the time
// text, position and duration the menu and the plots show. A child of the main
// window (it shows nothing itself); everything runs on the GUI thread.

#include <QMediaPlayer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <array>

class QMediaPlaylist;
class RewrittenWav;
class WavFile;

class PlayerControls : public QWidget
{
    Q_OBJECT
    // The rates offered, in the order of changeRate's indices: the menu builds
    // its list from them, so the table exists once. The eight speeds, and for a
    // recording of 96 kHz or more 0.1 after them (time expansion: a 40 kHz
    // call is heard at 4 kHz).
    Q_PROPERTY(QVariantList playbackRates READ playbackRates NOTIFY newPlaybackRates)
    // The index of the rate the player plays at.
    Q_PROPERTY(int rateIndex READ rateIndex NOTIFY newRateIndex)
    // The player's own volume, 0 to 100.
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY newVolume)

public:
    explicit PlayerControls(QWidget* parent);
    ~PlayerControls() override;

    QVariantList playbackRates() const;
    int rateIndex() const;
    int volume() const;
    void setVolume(int value);

    // Makes the playlist's first item current without playing it, so that a
    // newly chosen species shows its first recording at once. Does nothing on
    // an empty playlist or one that already has a current item. Not a slot: the
    // menu's view of these controls stays as it is; the window connects it.
    void selectFirstRecording();
    // seek() takes whole seconds; a click on a plot or a key asks for a
    // millisecond. Kept at 0 or more.
    void seekMilliseconds(qint64 milliseconds);
    // Moves the position by that much, kept within the recording.
    void skip(qint64 milliseconds);

signals:
    void newTrack();
    void newFiles();
    // "position / duration" in whole seconds, each "mm:ss", or "hh:mm:ss" for a
    // recording of an hour or more; "00/00" before a duration is known (never
    // for a recording that lasts, however short).
    void newTime(QString time);
    // Emitted by nothing; kept for the menu document's interface.
    void newText(QString _text);
    void newIndexFile(int indexFile, int nbfiles);
    // true: nothing plays (stopped or paused), so the menu's button offers play;
    // false: a recording plays and the button offers pause.
    void newState(bool state);
    // The player's position, in seconds (milliseconds / 1000, not rounded).
    void newPosition(double value);
    // The recording's duration, in whole seconds (rounded down, but 1 for a
    // recording shorter than a second).
    void newDuration(qlonglong value);
    // The current recording is not shown: it could not be read, it is too long
    // to be drawn, or the player cannot play it. problem is the French line
    // that says so; the record keeps what it held.
    void newProblem(QString problem);
    // The recording the playlist stands on, the one play plays: its index, the
    // playlist's count and its file name without the folder. Sent when the
    // playlist is rebuilt (index 0; an empty name when there is nothing) and
    // whenever the position moves, before the recording is read, so also for
    // a recording that then cannot be read.
    void newCurrentFile(int indexFile, int nbfiles, QString fileName);
    // The player's volume, 0 to 100.
    void newVolume(int value);
    // The list of rates offered changed; newRateIndex follows it.
    void newPlaybackRates();
    void newRateIndex(int index);
    // The channels of the recording just read: the French names of the
    // choices the panel offers ("Gauche", "Droite", "Mélange"; none for a
    // mono recording or one not read), the index of the one shown, and what
    // the recording line says of them ("stéréo, canal gauche"; empty for mono).
    void newChannels(QStringList choices, int shown, QString description);
    // The current recording, shown and playing, stopped on the way: problem
    // is the French line that says why (the sound server went away). It
    // stays shown, and play tries it again, announcing an empty problem.
    void newPlaybackProblem(QString problem);

public slots:
    void setState(QMediaPlayer::State state);
    void loadFiles();
    // The player's position report, in milliseconds.
    void updateDurationInfo(qlonglong currentInfo);
    // The player's duration report, in milliseconds.
    void durationChanged(qlonglong duration);
    void next();
    void previous();
    void playClicked();
    // An index into playbackRates.
    void changeRate(int value);
    // To that many whole seconds from the start.
    void seek(int seconds);
    void playlistPositionChanged(int position);
    void reloadBuffer(bool reload);
    // An index into the choices of the last newChannels: a channel, or after
    // them the mean of all. Reads the current recording again to show it, and
    // stays chosen for the next recordings that have it.
    void setChannelChoice(int index);

private:
    void playerFailed();
    // Reads the samples of an opened WAV file into the record, the given
    // channel or (-1) the mean of all, or says why they are not shown; false then.
    bool loadSamples(WavFile& file, int channel);
    void announceCurrentFile(int position);
    // Gives the player the playlist's current item (nothing at -1) in the form
    // it plays, given the reader's verdict on it (null: refused), and keeps
    // it playing or paused as it was. Returns why it is not given, or "".
    QString handToPlayer(WavFile* file);
    // Hands the current item over again where it stands, for a play that
    // starts from a stop or a pause.
    void handAgainForPlay();
    // Notes a position the player was sent to.
    void seekPlayer(qint64 milliseconds);
    // Called at each position report (milliseconds): a player that says it
    // plays but stands where it was sent is handed the item again there.
    void watchForStall(qint64 position);
    // Offers time expansion or takes it away for a recording of that rate (0:
    // not known); a rate no longer offered gives way to the slowest one left.
    void offerRatesFor(int sampleRate);

    const std::array<double, 9> rates{{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 0.1}};
    // How many of them are offered: the last only for ultrasound.
    int offeredRates = 8;
    int currentRate = 3;
    // A Qt child, deleted by the destructor after the player.
    QMediaPlaylist* playlist = nullptr;
    QMediaPlayer* player = nullptr;
    QMediaPlayer::State state = QMediaPlayer::StoppedState;
    // Whole seconds, 1 for a recording shorter than a second.
    qlonglong duration = 0;
    // Whether play was asked for since the last stop or playlist rebuild.
    bool started = false;
    // The channel shown, -1 for the mean of all, and the channel count of the
    // recording last read.
    int channelChoice = 0;
    int shownChannels = 0;
    // The bytes the player reads for the current item when its own header
    // would not play; a child, replaced with the item.
    RewrittenWav* rewritten = nullptr;
    // Whether the player reported an error on the current item, and whether
    // it had played some of it first.
    bool failed = false;
    bool mediaPlayed = false;
    // While the current item is handed over again for a play.
    bool handingAgain = false;
    // Whether the position has not moved since the player was last sent
    // somewhere, the reports it stood still for there, and how many times the
    // item was handed over again for it.
    bool seekStanding = false;
    qint64 standingAt = -1;
    int standingReports = 0;
    int movingReports = 0;
    int stallRetries = 0;
};

#endif
