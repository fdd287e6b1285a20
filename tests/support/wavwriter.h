#ifndef KORIMO_TESTS_WAVWRITER_H
#define KORIMO_TESTS_WAVWRITER_H

// Builds WAV files byte by byte for the tests and benchmarks: any header field,
// chunk and cut-off point through WavLayout, and plain 16-bit PCM files through
// the helpers below it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QVector>
#include <QtEndian>

#include <cmath>

struct WavLayout
{
    QByteArray chunkId = "RIFF"; // "RIFX" writes every number big-endian
    QByteArray formType = "WAVE";
    QByteArray chunksBeforeFormat; // whole chunks between the RIFF header and "fmt "
    QByteArray formatId = "fmt ";
    quint32 formatChunkSize = 16;
    quint16 formatCode = 1;
    quint16 channels = 1;
    quint32 sampleRate = 8000;
    quint16 bitsPerSample = 16;
    int extensionSize = -1;       // >= 0 writes the extension size field and that many bytes
    QByteArray chunksAfterFormat; // whole chunks between the format and data chunks
    QByteArray dataId = "data";
    QByteArray samples;
    int cutAt = -1; // >= 0 ends the file after that many bytes

    bool bigEndian() const { return chunkId == "RIFX"; }

    QByteArray number(quint32 value, int size) const
    {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (bigEndian() ? size - 1 - i : i);
            bytes[i] = char((value >> shift) & 0xff);
        }
        return bytes;
    }

    QByteArray chunk(const QByteArray& id, const QByteArray& body) const
    {
        return id + number(quint32(body.size()), 4) + body;
    }

    QByteArray bytes() const
    {
        QByteArray format = number(formatCode, 2) + number(channels, 2) + number(sampleRate, 4)
                            + number(sampleRate * channels * ((bitsPerSample + 7) / 8), 4)
                            + number(quint32(channels * ((bitsPerSample + 7) / 8)), 2) + number(bitsPerSample, 2);
        if (extensionSize >= 0)
            format += number(quint32(extensionSize), 2) + QByteArray(extensionSize, '\x5a');
        const QByteArray body = formType + chunksBeforeFormat + formatId + number(formatChunkSize, 4) + format
                                + chunksAfterFormat + chunk(dataId, samples);
        QByteArray file = chunkId + number(quint32(body.size()), 4) + body;
        if (cutAt >= 0)
            file.truncate(cutAt);
        return file;
    }
};

// 16-bit little-endian samples of a quiet sine on every channel, as many frames
// as the duration asks for; the channels differ so that a reader taking the
// wrong one is caught.
inline QByteArray toneSamples(double seconds, int sampleRate, int channels)
{
    const int frames = int(seconds * sampleRate);
    QByteArray bytes(2 * channels * frames, '\0');
    auto* raw = reinterpret_cast<uchar*>(bytes.data());
    for (int k = 0; k < frames; ++k) {
        for (int c = 0; c < channels; ++c) {
            const double value = 0.25 * std::sin(2 * M_PI * 440.0 * k / sampleRate) / (c + 1);
            qToLittleEndian<qint16>(qint16(std::lround(value * 32767)), raw + 2 * (channels * k + c));
        }
    }
    return bytes;
}

// What the current-track record should hold for those bytes: one leading zero
// per channel, then the first channel of each whole frame.
inline QVector<qreal> firstChannelValues(const QByteArray& samples, int channels)
{
    if (channels <= 0)
        return {};
    QVector<qreal> values(channels, 0.0);
    const auto* raw = reinterpret_cast<const uchar*>(samples.constData());
    for (int k = 0; 2 * channels * (k + 1) <= samples.size(); ++k)
        values.append(qFromLittleEndian<qint16>(raw + 2 * channels * k) / 32768.0);
    return values;
}

// The 44-byte header of a canonical 16-bit PCM file whose samples take dataBytes.
inline QByteArray pcm16Header(int sampleRate, int channels, quint32 dataBytes)
{
    WavLayout layout;
    layout.sampleRate = quint32(sampleRate);
    layout.channels = quint16(channels);
    const QByteArray empty = layout.bytes();
    // The size fields say what will follow the header.
    return empty.left(4) + layout.number(36 + dataBytes, 4) + empty.mid(8, 32) + layout.number(dataBytes, 4);
}

// A whole canonical 16-bit PCM mono file holding these samples.
inline QByteArray pcm16Wav(int sampleRate, const QVector<qint16>& samples)
{
    QByteArray data(samples.size() * 2, '\0');
    for (int i = 0; i < samples.size(); ++i)
        qToLittleEndian<qint16>(samples[i], data.data() + 2 * i);
    WavLayout layout;
    layout.sampleRate = quint32(sampleRate);
    layout.samples = data;
    return layout.bytes();
}

inline QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

#endif
