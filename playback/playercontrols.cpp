#include "playback/playercontrols.h"

#include "analysis/spectrogramlayout.h"
#include "playback/rewrittenwav.h"
#include "recording/playbackform.h"
#include "recording/recordinglimits.h"
#include "recording/sounddecoder.h"
#include "recording/track.h"
#include "recording/wavfile.h"

#include <QByteArray>
#include <QAudioFormat>
#include <QFileInfo>
#include <QMediaContent>
#include <QMediaPlaylist>
#include <QUrl>

namespace {

constexpr qint64 maxSampleBytes = RecordingLimits::maxSampleBytes;

// From this rate on a recording holds ultrasound worth slowing down tenfold.
constexpr int timeExpansionRate = 96000;

// A recording is read into the record only if everything built from it fits:
// the byte array, the values, the waveform's points and the spectrogram. A
// longer one still plays; its plots are cleared instead.
bool fitsInMemory(qint64 sampleBytes, const QAudioFormat& format)
{
    return sampleBytes <= maxSampleBytes
           && SpectrogramLayout::recordingFits(Track::valueCount(format, sampleBytes), format.sampleRate());
}

// The same for a recording decoded into one value a frame.
bool framesFitInMemory(qint64 frames, const QAudioFormat& format)
{
    return frames <= RecordingLimits::maxValues
           && SpectrogramLayout::recordingFits(format.channelCount() + frames, format.sampleRate());
}

// What the menu says under the species' name when a recording is not shown.
QString unreadableText(const QString& fileName)
{
    return QStringLiteral("Enregistrement illisible : %1").arg(QFileInfo(fileName).fileName());
}

QString unplayableText(const QString& fileName)
{
    return QStringLiteral("Lecture impossible : %1").arg(QFileInfo(fileName).fileName());
}

QString interruptedText(const QString& fileName)
{
    return QStringLiteral("Lecture interrompue : %1 (la sortie son ne répond plus)")
        .arg(QFileInfo(fileName).fileName());
}

QString tooLongText(const QAudioFormat& format, qint64 frames)
{
    if (format.sampleRate() <= 0 || frames <= 0)
        return QStringLiteral("Trop long pour être affiché");
    const qint64 minutes = qMax<qint64>(1, qRound64(double(frames) / format.sampleRate() / 60.0));
    return QStringLiteral("Trop long pour être affiché (%1 min)").arg(minutes);
}

// The choices of the "Canal" list for a recording of that many channels, the
// mean of all last; none for one channel.
QStringList channelChoices(int channels)
{
    if (channels <= 1)
        return {};
    QStringList choices;
    if (channels == 2) {
        choices << QStringLiteral("Gauche") << QStringLiteral("Droite");
    } else {
        for (int c = 1; c <= channels; ++c)
            choices << QStringLiteral("Canal %1").arg(c);
    }
    return choices << QStringLiteral("Mélange");
}

// What the recording line says of the channels and the one shown (-1: the mean).
QString channelDescription(int channels, int channel)
{
    if (channels <= 1)
        return {};
    const QString count = channels == 2 ? QStringLiteral("stéréo") : QStringLiteral("%1 canaux").arg(channels);
    if (channel < 0)
        return count + QStringLiteral(", mélange");
    if (channels == 2)
        return count + (channel == 0 ? QStringLiteral(", canal gauche") : QStringLiteral(", canal droit"));
    return count + QStringLiteral(", canal %1").arg(channel + 1);
}

// A path that names something other than a regular file (a FIFO, a device, a
// directory) goes into the playlist under a scheme no media backend handles:
// the player reports it as it reports a missing file, instead of opening it,
// which for a FIFO would wait on the GUI thread for a writer. So does a file
// too large for korimo to read its samples (2 GiB): refused, it would still
// keep a core of the media framework busy for minutes, reading a few bytes at
// a time.
const QString notRegularScheme = QStringLiteral("korimo-not-a-file");

QMediaContent mediaFor(const QString& path)
{
    const QFileInfo info(path);
    // A local-file URL keeps "#", "?", "%" and spaces as part of the file name.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // Looked at without opening it; a missing file is left to the player, as
    // it may be there by the time it is played.
    if (info.exists() && (!info.isFile() || info.size() > maxSampleBytes))
        url.setScheme(notRegularScheme);
    return QMediaContent(url);
}

// The file name of a media item, as the reader opens it.
QString fileNameOf(const QMediaContent& media)
{
    const QUrl url = media.request().url();
    if (url.scheme() == notRegularScheme)
        return url.path();
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

// Hours keep counting past a day instead of wrapping round as a time of day would.
QString formatSeconds(qlonglong seconds, bool withHours)
{
    if (seconds < 0)
        seconds = 0;
    const auto twoDigits = [](qlonglong value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); };
    const QString minutesAndSeconds = twoDigits((seconds / 60) % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
    if (!withHours)
        return minutesAndSeconds;
    return twoDigits(seconds / 3600) + QLatin1Char(':') + minutesAndSeconds;
}

} // namespace

PlayerControls::PlayerControls(QWidget* parent)
    : QWidget(parent)
{
    qRegisterMetaType<QMediaPlayer::State>("QMediaPlayer::State");

    player = new QMediaPlayer(this);
    player->setAudioRole(QAudio::MusicRole);
    // Not the player's own playlist: that one moves on after any error, losing
    // the recording the error was about and its reason.
    playlist = new QMediaPlaylist(this);
    // A position report for each 10 ms frame of the spectrogram, more often
    // than a screen refreshes: the cursors step frame by frame and look smooth.
    player->setNotifyInterval(10);

    connect(player, &QMediaPlayer::durationChanged, this, &PlayerControls::durationChanged);
    connect(player, &QMediaPlayer::positionChanged, this, &PlayerControls::updateDurationInfo);
    connect(player, &QMediaPlayer::stateChanged, this, &PlayerControls::setState);
    connect(player, &QMediaPlayer::volumeChanged, this, &PlayerControls::newVolume);
    // Announced before the recording is read, so that the menu names it even
    // when it cannot be read.
    connect(playlist, &QMediaPlaylist::currentIndexChanged, this, &PlayerControls::announceCurrentFile);
    connect(playlist, &QMediaPlaylist::currentIndexChanged, this, &PlayerControls::playlistPositionChanged);
    connect(player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, &PlayerControls::playerFailed);
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::BufferedMedia)
            mediaPlayed = true;
    });
}

PlayerControls::~PlayerControls()
{
    // Nothing the player or the playlist reports while they go may reach this
    // half-destroyed object.
    player->disconnect(this);
    playlist->disconnect(this);
    delete player;
    delete playlist;
}

QVariantList PlayerControls::playbackRates() const
{
    QVariantList list;
    for (int i = 0; i < offeredRates; ++i)
        list.append(rates[std::size_t(i)]);
    return list;
}

int PlayerControls::rateIndex() const
{
    return currentRate;
}

void PlayerControls::offerRatesFor(int sampleRate)
{
    const int offered = sampleRate >= timeExpansionRate ? int(rates.size()) : 8;
    if (offered == offeredRates)
        return;
    offeredRates = offered;
    if (currentRate >= offeredRates) {
        currentRate = 0;
        player->setPlaybackRate(rates[0]);
    }
    emit newPlaybackRates();
    emit newRateIndex(currentRate);
}

int PlayerControls::volume() const
{
    return player->volume();
}

void PlayerControls::setVolume(int value)
{
    player->setVolume(qBound(0, value, 100));
}

void PlayerControls::announceCurrentFile(int position)
{
    if (position < 0)
        return;
    const QString fileName = fileNameOf(playlist->media(position));
    emit newCurrentFile(position, playlist->mediaCount(), QFileInfo(fileName).fileName());
}

void PlayerControls::setState(QMediaPlayer::State state)
{
    // The stop of a recording handed over again for a play is no stop.
    if (state == this->state || handingAgain)
        return;
    // At the end of a recording the next one plays on, the stop between them
    // unannounced; the last one stays current.
    if (state == QMediaPlayer::StoppedState && this->state == QMediaPlayer::PlayingState
        && player->mediaStatus() == QMediaPlayer::EndOfMedia && playlist->currentIndex() >= 0
        && playlist->currentIndex() + 1 < playlist->mediaCount()) {
        playlist->next();
        player->play();
        return;
    }
    this->state = state;
    if (state == QMediaPlayer::PlayingState) {
        emit newState(false);
    } else {
        emit newState(true);
        if (state == QMediaPlayer::StoppedState)
            started = false;
    }
}

void PlayerControls::loadFiles()
{
    started = false;
    playlist->clear();
    // The previous species' recording goes, playing or not.
    handToPlayer(nullptr);
    const QStringList paths = Track::instance()->getPaths();
    for (const QString& path : paths)
        playlist->addMedia(mediaFor(path));
    emit newIndexFile(0, playlist->mediaCount());
    emit newFiles();
    emit newCurrentFile(0, playlist->mediaCount(), paths.isEmpty() ? QString() : QFileInfo(paths.first()).fileName());
}

void PlayerControls::updateDurationInfo(qlonglong currentInfo)
{
    if (handingAgain)
        return;
    watchForStall(currentInfo);
    QString text;
    if (currentInfo == 0 && duration == 0) {
        text = QStringLiteral("00/00");
    } else {
        const bool withHours = duration >= 3600;
        text = formatSeconds(currentInfo / 1000, withHours) + QStringLiteral(" / ")
               + formatSeconds(duration, withHours);
    }
    emit newTime(text);
    emit newPosition(currentInfo / 1000.0);
}

void PlayerControls::durationChanged(qlonglong duration)
{
    if (handingAgain)
        return;
    // A recording shorter than a second lasts a second as the menu tells it,
    // not 0, which would read as no recording at all.
    this->duration = duration > 0 && duration < 1000 ? 1 : duration / 1000;
    emit newDuration(this->duration);
}

void PlayerControls::next()
{
    playlist->next();
}

void PlayerControls::previous()
{
    playlist->previous();
}

void PlayerControls::playClicked()
{
    if (playlist->isEmpty())
        return;
    switch (state) {
    case QMediaPlayer::StoppedState:
    case QMediaPlayer::PausedState:
        // Play with no current item starts with the first, as it did when the
        // player kept its own playlist. After an error (the sound server gone,
        // say) the same recording is handed over afresh: the player keeps
        // nothing of the failed attempt.
        if (playlist->currentIndex() < 0) {
            playlist->setCurrentIndex(0);
        } else {
            if (failed)
                emit newPlaybackProblem(QString());
            handAgainForPlay();
        }
        if (started) {
            emit newState(false);
            player->play();
        } else {
            player->play();
            started = true;
        }
        break;
    case QMediaPlayer::PlayingState:
        player->pause();
        emit newState(true);
        break;
    }
}

void PlayerControls::changeRate(int value)
{
    if (value < 0 || value >= offeredRates)
        return;
    currentRate = value;
    player->setPlaybackRate(rates[std::size_t(value)]);
    emit newRateIndex(value);
}

void PlayerControls::seek(int seconds)
{
    stallRetries = 0;
    seekPlayer(qint64(seconds) * 1000);
}

void PlayerControls::seekPlayer(qint64 milliseconds)
{
    seekStanding = true;
    standingAt = -1;
    standingReports = 0;
    movingReports = 0;
    player->setPosition(milliseconds);
}

void PlayerControls::watchForStall(qint64 position)
{
    // After a seek, GStreamer's pipeline can say it plays with the media
    // buffered and yet never move on from the seek's target, on a busy
    // machine; seeking again does not free it, handing the item over again
    // does. A second of reports standing there is far longer than a seek
    // takes; a few attempts, then the player is left as it is.
    constexpr int standingReportsForStall = 100;
    constexpr int mostStallRetries = 3;
    if (!seekStanding)
        return;
    if (position != standingAt) {
        // The first report after a seek may still give the old position:
        // playing is a few reports moving on in a row.
        movingReports = standingAt >= 0 && position > standingAt ? movingReports + 1 : 0;
        if (movingReports >= 3) {
            seekStanding = false;
            stallRetries = 0;
        }
        standingAt = position;
        standingReports = 0;
        return;
    }
    movingReports = 0;
    if (player->state() != QMediaPlayer::PlayingState || player->mediaStatus() != QMediaPlayer::BufferedMedia
        || ++standingReports < standingReportsForStall || stallRetries >= mostStallRetries)
        return;
    ++stallRetries;
    handAgainForPlay();
    player->play();
}

void PlayerControls::setChannelChoice(int index)
{
    const int choice = index == shownChannels ? -1 : index;
    if (index < 0 || index > shownChannels || choice == channelChoice)
        return;
    channelChoice = choice;
    playlistPositionChanged(playlist->currentIndex());
}

void PlayerControls::playlistPositionChanged(int position)
{
    if (position < 0) {
        handToPlayer(nullptr);
        return;
    }

    const QString fileName = fileNameOf(playlist->currentMedia());

    // Until it is read, the recording has no channels to choose from.
    emit newChannels({}, -1, QString());
    // The channel chosen if the recording has it, else its first one.
    const auto shown = [this](int channels) { return channels > 1 && channelChoice < channels ? channelChoice : 0; };

    // What the WAV reader reads goes through it; libsndfile decodes the rest.
    WavFile file(nullptr);
    SoundDecoder decoder;
    int channels = 0;
    QString playProblem;
    if (file.load(fileName)) {
        offerRatesFor(file.audioFormat().sampleRate());
        playProblem = handToPlayer(&file);
        channels = file.audioFormat().channelCount();
        if (!loadSamples(file, shown(channels)))
            return;
    } else {
        // Left to the player, which reads other forms than the reader.
        handToPlayer(nullptr);
        if (decoder.load(fileName)) {
            const QAudioFormat format = decoder.audioFormat();
            offerRatesFor(format.sampleRate());
            if (!framesFitInMemory(decoder.frames(), format)) {
                emit newProblem(tooLongText(format, decoder.frames()));
                return;
            }
            channels = format.channelCount();
            const int channel = shown(channels);
            Track::instance()->setValues(format, [&decoder, channel] { return decoder.decode(channel); });
        } else {
            offerRatesFor(0);
            emit newProblem(unreadableText(fileName));
            return;
        }
    }
    shownChannels = channels;
    const int channel = shown(channels);
    emit newChannels(channelChoices(channels), channel < 0 ? channels : channel, channelDescription(channels, channel));

    emit newIndexFile(position, playlist->mediaCount());
    emit newTrack();
    if (!playProblem.isEmpty())
        emit newProblem(playProblem);
}

bool PlayerControls::loadSamples(WavFile& file, int channel)
{
    const QAudioFormat format = file.audioFormat();
    const auto frames = [&format](qint64 bytes) {
        return Track::valueCount(format, bytes) - qMax(0, format.channelCount());
    };
    // Checked before anything is read, and again on what was read: the file
    // may have changed meanwhile.
    const qint64 announcedBytes = file.sampleBytes();
    QByteArray samples;
    if (!fitsInMemory(announcedBytes, format) || !file.readSamples(samples, maxSampleBytes)
        || !fitsInMemory(samples.size(), format)) {
        emit newProblem(tooLongText(format, frames(qMax<qint64>(announcedBytes, samples.size()))));
        return false;
    }
    file.close();

    // The record converts the samples with the channel count of its format.
    Track* track = Track::instance();
    track->setFormat(format);
    track->setData(samples, channel);
    // The bytes go on return, before the structures of the new track are made
    // (a ten-minute recording's are 50 MiB).
    return true;
}

QString PlayerControls::handToPlayer(WavFile* file)
{
    const QMediaPlayer::State before = player->state();
    const QMediaContent media = playlist->currentIndex() >= 0 ? playlist->currentMedia() : QMediaContent();
    failed = false;
    mediaPlayed = false;
    if (media.isNull() && player->media().isNull())
        return QString();
    RewrittenWav* previous = rewritten;
    rewritten = nullptr;

    QString problem;
    // What is not to be opened at all stays so.
    const bool opened = media.request().url().scheme() != notRegularScheme;
    const PlaybackForm form = file && opened ? PlaybackForm::of(*file) : PlaybackForm();
    if (form.kind() == PlaybackForm::Kind::Refused) {
        problem = QStringLiteral("%1 (%2)").arg(unplayableText(fileNameOf(media)), form.reason());
        player->setMedia(QMediaContent());
    } else if (form.kind() == PlaybackForm::Kind::Rewritten) {
        rewritten = new RewrittenWav(fileNameOf(media), form.header(), form.sampleOffset(), form.sampleBytes(), this);
        if (rewritten->open())
            player->setMedia(media, rewritten);
        else
            player->setMedia(media);
    } else {
        player->setMedia(media);
    }
    // The player lets go of the bytes it read once it has other media.
    delete previous;

    if (player->media().isNull())
        return problem;
    // A move while playing or paused goes on in the same state, as it did
    // when the player kept its own playlist.
    if (before == QMediaPlayer::PlayingState)
        player->play();
    else if (before == QMediaPlayer::PausedState)
        player->pause();
    return problem;
}

void PlayerControls::handAgainForPlay()
{
    // GStreamer's sound server sink, open since the recording was handed over
    // or paused, writes its first samples as far ahead as it stood open: play
    // was heard that long after the press, seconds or minutes of silence
    // queued, the position standing still meanwhile. Handed over again, the
    // player connects as play starts. After an error the player keeps nothing
    // of the failed attempt: from the start.
    const qint64 at = failed ? 0 : player->position();
    WavFile file(nullptr);
    const bool read = file.load(fileNameOf(playlist->currentMedia()));
    // The player's reports of the media it lets go (stopped, no duration,
    // position 0) would move the button, the cursor and the plots and back.
    handingAgain = true;
    handToPlayer(read ? &file : nullptr);
    if (at > 0)
        seekPlayer(at);
    handingAgain = false;
}

void PlayerControls::reloadBuffer(bool reload)
{
    started = reload;
    player->stop();
}

void PlayerControls::playerFailed()
{
    // The recording stays current, with the reason said; the user moves on,
    // or plays it again once the sound server is back.
    failed = true;
    // A recording played on into may fail before the player says it plays:
    // the stop must be announced all the same.
    setState(player->state());
    const QMediaContent media = player->media();
    if (media.isNull() || media != playlist->currentMedia())
        return;
    const QString fileName = fileNameOf(media);
    if (mediaPlayed)
        emit newPlaybackProblem(interruptedText(fileName));
    else if (player->mediaStatus() == QMediaPlayer::InvalidMedia)
        emit newProblem(unplayableText(fileName));
}

void PlayerControls::selectFirstRecording()
{
    // A step the user took since the rebuild (next, previous, play) has already
    // chosen the item to show.
    if (playlist->isEmpty() || playlist->currentIndex() >= 0)
        return;
    playlist->setCurrentIndex(0);
}

void PlayerControls::seekMilliseconds(qint64 milliseconds)
{
    stallRetries = 0;
    seekPlayer(qMax<qint64>(0, milliseconds));
}

void PlayerControls::skip(qint64 milliseconds)
{
    const qint64 end = player->duration();
    qint64 target = player->position() + milliseconds;
    if (end > 0)
        target = qMin(target, end);
    seekMilliseconds(target);
}
