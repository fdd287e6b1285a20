// Fuzzes the WAV header reader and what the player does with an accepted file:
// read the sample bytes from the data offset to the end and hand format and
// bytes to the current-track record.
//
// The input is the whole file. Whether it is accepted, where its samples begin
// and the format read from it are compared with the header layout the reader
// understands.

#include "fuzzcheck.h"
#include "fuzzinputfile.h"

#include "track.h"
#include "wavfile.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QVector>

#include <cstring>

namespace {

quint32 number(const uint8_t* bytes, int width, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value |= quint32(bytes[bigEndian ? i : width - 1 - i]) << (8 * (width - 1 - i));
    return value;
}

// Where the samples of a file with this layout begin, or -1 when the reader
// must refuse it: the 36 fixed bytes, "RIFF" or "RIFX", "fmt " at 12, format
// code 0 or 1, the extension (when the chunk size is above 16) and the 8-byte
// header of the next chunk all present.
qint64 expectedDataOffset(const uint8_t* data, size_t size)
{
    if (size < 36)
        return -1;
    const bool riff = std::memcmp(data, "RIFF", 4) == 0;
    const bool rifx = std::memcmp(data, "RIFX", 4) == 0;
    if (!(riff || rifx) || std::memcmp(data + 12, "fmt ", 4) != 0)
        return -1;
    if (number(data + 20, 2, rifx) > 1)
        return -1;
    qint64 offset = 36;
    if (number(data + 16, 4, rifx) > 16) {
        if (size < 38)
            return -1;
        offset += 2 + qint64(number(data + 36, 2, rifx));
    }
    offset += 8;
    return offset <= qint64(size) ? offset : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = writeFuzzInput(QStringLiteral("recording.wav"), data, size);
    const qint64 expectedOffset = expectedDataOffset(data, size);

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
    KORIMO_FUZZ_CHECK(format.byteOrder()
                      == (bigEndian ? QAudioFormat::BigEndian : QAudioFormat::LittleEndian));
    KORIMO_FUZZ_CHECK(quint32(format.channelCount()) == number(data + 22, 2, bigEndian));
    KORIMO_FUZZ_CHECK(quint32(format.sampleRate()) == number(data + 24, 4, bigEndian));
    const quint32 bits = number(data + 34, 2, bigEndian);
    KORIMO_FUZZ_CHECK(quint32(format.sampleSize()) == bits);
    KORIMO_FUZZ_CHECK(format.sampleType()
                      == (bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt));

    // As the player does it.
    KORIMO_FUZZ_CHECK(file.seek(offset));
    QByteArray samples = file.readAll();
    KORIMO_FUZZ_CHECK(samples.size() == qint64(size) - offset);
    KORIMO_FUZZ_CHECK(std::memcmp(samples.constData(), data + offset, size_t(samples.size())) == 0);
    file.close();

    Track* track = Track::instance();
    track->setFormat(format);
    track->setData(samples);
    const QVector<qreal> values = track->getData();
    const int channels = format.channelCount();
    if (channels <= 0)
        KORIMO_FUZZ_CHECK(values.isEmpty());
    else
        KORIMO_FUZZ_CHECK(values.size() == channels + samples.size() / (2 * channels));
    for (const qreal value : values)
        KORIMO_FUZZ_CHECK(value >= -1.0 && value < 1.0);
    return 0;
}
