#ifndef KORIMO_WAVFILE_H
#define KORIMO_WAVFILE_H

// One WAV recording opened for reading: checks the RIFF/RIFX header, turns it
// into a QAudioFormat, finds where the sample bytes begin and reads them. The
// player controls make one on the stack for each recording that becomes
// current, on the GUI thread. Only regular files are opened.

#include <QAudioFormat>
#include <QByteArray>
#include <QFile>
#include <QString>

class WavFile : public QFile
{
public:
    explicit WavFile(QObject* parent);
    ~WavFile() override;

    // Opens the file read-only and parses its header; true when both succeed.
    // On success the file is left open and positioned at dataOffset().
    bool load(const QString& fileName);
    bool parseHeader();

    const QAudioFormat& audioFormat() const;
    // Where the sample bytes begin; meaningful only after an accepted header.
    qint64 dataOffset() const;

    // How many sample bytes the file holds as it stands, a hint for
    // readSamples: the data chunk's declared size where that is fewer than the
    // file holds and another chunk or the pad byte alone follows them, else all that follows
    // dataOffset() (a file still being written, or one whose data chunk was
    // not found). Leaves the file at dataOffset().
    qint64 sampleBytes();

    // The sample bytes from dataOffset(), as the data chunk bounds them or to
    // the end of what the file holds now, into samples. False, with samples
    // empty, when there are more than maxBytes of them.
    bool readSamples(QByteArray& samples, qint64 maxBytes);

private:
    // The offset of the body of the first "data" chunk in the chain of chunks
    // that starts at chunkStart, its declared size in dataSize; -1 when the
    // chain leads to none.
    qint64 findDataChunk(qint64 chunkStart, bool bigEndian, qint64& dataSize);
    // The data chunk's declared size where it bounds the samples, else -1.
    qint64 boundedSampleBytes();
    // Whether the header of a chunk that fits in the file stands at offset.
    bool chunkStartsAt(qint64 offset);
    // Reads up to `count` bytes from the current position, which must be
    // dataOffset(), into `out`; returns how many it got, the position then
    // being that much further on.
    qint64 readInParallel(char* out, qint64 count);

    QAudioFormat m_audioFormat;
    qint64 m_dataOffset = 0;
    // The data chunk's size field; -1 when none was found.
    qint64 m_declaredDataSize = -1;
};

#endif
