#ifndef KORIMO_PLAYBACKFORM_H
#define KORIMO_PLAYBACKFORM_H

// How one recording the WAV reader accepted is handed to the media player
// (GStreamer's WAV parser): as the file stands, under a header of korimo's own
// in front of the same sample bytes, or not at all, with the reason in French.
// The parser ends at once on an odd data chunk whose pad byte ends the file, and
// refuses more than two channels without a channel mask for most counts; a
// rewritten header gives it an even end and a mask. A plain value, made on the
// GUI thread by the player controls and by the catalogue tool's verdicts.

#include <QByteArray>
#include <QString>

class WavFile;

class PlaybackForm
{
public:
    enum class Kind
    {
        AsItIs,
        Rewritten,
        Refused
    };

    // The highest sample rate played: no recorder goes beyond it, and above it
    // a recording of any length lasts a few milliseconds at most.
    static constexpr int maxSampleRate = 1000000;

    // Judges the file the reader has just accepted; leaves it at its data offset.
    static PlaybackForm of(WavFile& file);

    Kind kind() const { return m_kind; }
    // For Rewritten: the header that stands in for the file's, then
    // sampleBytes() bytes of the file from sampleOffset().
    const QByteArray& header() const { return m_header; }
    qint64 sampleOffset() const { return m_sampleOffset; }
    qint64 sampleBytes() const { return m_sampleBytes; }
    // For Refused: why, in French.
    const QString& reason() const { return m_reason; }

private:
    Kind m_kind = Kind::AsItIs;
    QByteArray m_header;
    qint64 m_sampleOffset = 0;
    qint64 m_sampleBytes = 0;
    QString m_reason;
};

#endif
