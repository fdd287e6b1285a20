// Fuzzes the WAV header reader and what the player does with an accepted file:
// read the sample bytes from the data offset, as the data chunk bounds them,
// and hand format and
// bytes to the current-track record, which converts them by their format.
//
// The input is the whole file. Whether it is accepted, where its samples begin
// and the format read from it are compared with the header layout the reader
// understands.

#include "tests/fuzz/fuzzcheck.h"
#include "tests/fuzz/fuzzinputfile.h"

#include "recording/track.h"
#include "recording/wavfile.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QVector>

#include <cctype>
#include <cstring>

namespace {

quint32 number(const uint8_t* bytes, int width, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value |= quint32(bytes[bigEndian ? i : width - 1 - i]) << (8 * (width - 1 - i));
    return value;
}

// The first chunk named "data" among the 1000 chunks from `chunk` (sizes padded
// to even) whose 8-byte header the file holds: the offset of its body and its
// declared size, or -1.
qint64 dataChunk(const uint8_t* data, size_t size, qint64 chunk, bool rifx, qint64& declared)
{
    for (int i = 0; i < 1000 && chunk + 8 <= qint64(size); ++i) {
        const qint64 body = number(data + chunk + 4, 4, rifx);
        if (std::memcmp(data + chunk, "data", 4) == 0) {
            declared = body;
            return chunk + 8;
        }
        chunk += 8 + body + (body & 1);
    }
    return -1;
}

// Where the samples of a file with this layout begin, or -1 when the reader
// must refuse it: the 36 fixed bytes, "RIFF" or "RIFX", "fmt " at 12, format
// code 0 or 1. The samples follow a "data" chunk found past the format chunk
// as its size (16 at least) says; failing that, the extension (when the chunk
// size is above 16) and the 8-byte header of the next chunk must be present,
// and the samples follow a "data" chunk found past the extension as its own
// size field says, or else the header of the chunk right after it.
qint64 expectedDataOffset(const uint8_t* data, size_t size, qint64& declared)
{
    declared = -1;
    if (size < 36)
        return -1;
    const bool riff = std::memcmp(data, "RIFF", 4) == 0;
    const bool rifx = std::memcmp(data, "RIFX", 4) == 0;
    if (!(riff || rifx) || std::memcmp(data + 12, "fmt ", 4) != 0)
        return -1;
    if (number(data + 20, 2, rifx) > 1)
        return -1;
    const quint32 formatSize = number(data + 16, 4, rifx);
    const qint64 declaredEnd = 20 + qint64(qMax<quint32>(formatSize, 16)) + (formatSize & 1);
    const qint64 found = dataChunk(data, size, declaredEnd, rifx, declared);
    if (found >= 0)
        return found;
    qint64 formatEnd = 36;
    if (formatSize > 16) {
        if (size < 38)
            return -1;
        formatEnd += 2 + qint64(number(data + 36, 2, rifx));
    }
    if (formatEnd + 8 > qint64(size))
        return -1;
    const qint64 next = dataChunk(data, size, formatEnd, rifx, declared);
    return next >= 0 ? next : formatEnd + 8;
}

// A chunk header at `at`: an id of letters, digits, spaces (not first) and
// underscores, and a body that fits in the file.
bool chunkAt(const uint8_t* data, size_t size, qint64 at, bool rifx)
{
    if (at + 8 > qint64(size) || data[at] == ' ')
        return false;
    for (qint64 i = at; i < at + 4; ++i) {
        const char c = char(data[i]);
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '_')
            return false;
    }
    return at + 8 + qint64(number(data + at + 4, 4, rifx)) <= qint64(size);
}

// How many sample bytes follow the offset: the declared size where it is
// neither 0 nor 0xFFFFFFFF, fewer than the file holds, and followed by its
// pad byte alone or by a chunk (after the pad byte of an odd size, or right after it); else all.
qint64 expectedSampleBytes(const uint8_t* data, size_t size, qint64 offset, qint64 declared, bool rifx)
{
    const qint64 held = qint64(size) - offset;
    if (declared <= 0 || declared == 0xffffffff || declared >= held)
        return held;
    if ((declared & 1) && held == declared + 1)
        return declared;
    const qint64 end = offset + declared;
    const bool followed = chunkAt(data, size, end + (declared & 1), rifx)
                          || ((declared & 1) && chunkAt(data, size, end, rifx));
    return followed ? declared : held;
}

// The first channel's sample of each whole frame, read by the declared width
// and byte order, on the scale of 16-bit samples divided by 2^15: v / 2^(8w-1).
// Unsigned samples (8-bit ones, as the reader declares them) count from the
// middle of their range. Formats that are not integers of at most 32
// bits give only the leading zeros.
QVector<qreal> expectedValues(const QAudioFormat& format, const QByteArray& bytes)
{
    const int channels = format.channelCount();
    if (channels <= 0)
        return {};
    QVector<qreal> values(channels, 0.0);
    const int bits = format.sampleSize();
    if (bits > 32)
        return values;
    const int width = bits <= 0 ? 2 : (bits + 7) / 8;
    const bool bigEndian = format.byteOrder() == QAudioFormat::BigEndian;
    const qint64 frameBytes = qint64(width) * channels;
    const auto* raw = reinterpret_cast<const uint8_t*>(bytes.constData());
    for (qint64 at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        qint64 value = number(raw + at, width, bigEndian);
        const qint64 half = qint64(1) << (8 * width - 1);
        if (format.sampleType() == QAudioFormat::UnSignedInt)
            value -= half;
        else if (value >= half)
            value -= 2 * half;
        values.append(qreal(value) / qreal(half));
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = writeFuzzInput(QStringLiteral("recording.wav"), data, size);
    qint64 declared = -1;
    const qint64 expectedOffset = expectedDataOffset(data, size, declared);

    WavFile file(nullptr);
    if (!file.load(path)) {
        KORIMO_FUZZ_CHECK(expectedOffset < 0);
        // A refused header leaves the format as constructed.
        KORIMO_FUZZ_CHECK(file.audioFormat() == QAudioFormat());
        return 0;
    }
    KORIMO_FUZZ_CHECK(expectedOffset >= 0);

    const qint64 offset = file.dataOffset();
    KORIMO_FUZZ_CHECK(offset == expectedOffset);
    KORIMO_FUZZ_CHECK(file.isOpen() && file.pos() == offset);

    const bool bigEndian = data[3] == 'X';
    const QAudioFormat format = file.audioFormat();
    KORIMO_FUZZ_CHECK(format.codec() == QLatin1String("audio/pcm"));
    KORIMO_FUZZ_CHECK(format.byteOrder() == (bigEndian ? QAudioFormat::BigEndian : QAudioFormat::LittleEndian));
    KORIMO_FUZZ_CHECK(quint32(format.channelCount()) == number(data + 22, 2, bigEndian));
    KORIMO_FUZZ_CHECK(quint32(format.sampleRate()) == number(data + 24, 4, bigEndian));
    const quint32 bits = number(data + 34, 2, bigEndian);
    KORIMO_FUZZ_CHECK(quint32(format.sampleSize()) == bits);
    KORIMO_FUZZ_CHECK(format.sampleType() == (bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt));

    // As the player does it.
    QByteArray samples;
    KORIMO_FUZZ_CHECK(file.readSamples(samples, qint64(size)));
    KORIMO_FUZZ_CHECK(samples.size() == expectedSampleBytes(data, size, offset, declared, bigEndian));
    KORIMO_FUZZ_CHECK(std::memcmp(samples.constData(), data + offset, size_t(samples.size())) == 0);
    file.close();

    Track* track = Track::instance();
    track->setFormat(format);
    track->setData(samples);
    const QVector<qreal> values = track->getData();
    KORIMO_FUZZ_CHECK(values == expectedValues(format, samples));
    for (const qreal value : values)
        KORIMO_FUZZ_CHECK(value >= -1.0 && value < 1.0);
    return 0;
}
