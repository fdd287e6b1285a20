#ifndef KORIMO_SOUNDDECODER_H
#define KORIMO_SOUNDDECODER_H

// One recording that the WAV reader does not read (floating-point, extensible
// or 64-bit WAV, W64, AIFF, CAF, FLAC, Ogg Vorbis, Opus, MP3...) opened and
// decoded through libsndfile into the track record's layout. The player
// controls make one on the stack for each such recording that becomes current,
// on the GUI thread; decoding shares the frames out among threads of its own
// where the format seeks to the very sample. Only regular files are opened.

#include <QAudioFormat>
#include <QFile>
#include <QString>
#include <QVector>

class SoundDecoder
{
public:
    SoundDecoder();
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // Opens the file read-only and reads its header; true when libsndfile
    // knows the format and it has at least one channel and a sample rate.
    bool load(const QString& fileName);

    // The sample rate and channel count, for values of 64-bit floating point.
    const QAudioFormat& audioFormat() const;
    // The frames the header announces; a damaged file may hold fewer.
    qint64 frames() const;

    // As many zeros as the format has channels, then one value per frame
    // decoded: the given channel's sample, or the mean of all channels for
    // channel -1. Integer samples are scaled into [-1, 1) by their width,
    // floating-point samples taken as they are, only those that are no number
    // or infinite read as 0. Decoding stops at the first fault in the stream,
    // keeping what came before it. Values are those of one pass through the
    // stream, but for MP3's rounding (reseekRounding).
    QVector<qreal> decode(int channel = 0);

    // How far an MP3 value decoded after a seek may lie from the one a single
    // pass gives: the decoder's filter bank may start on the other of its two
    // phases, which rounds its floats otherwise (by some 1e-7, a 300th of a
    // 16-bit step). Runs decoded apart are placed within it.
    static constexpr qreal reseekRounding = 1.0 / (1 << 20);

private:
    QFile file;
    QAudioFormat format;
    qint64 announcedFrames = 0;
    int libraryFormat = 0;
};

#endif
