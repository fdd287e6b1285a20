// Fuzzes the WAV header reader and what the player does with an accepted file:
// read the sample bytes from the data offset to the end and hand format and
// bytes to the current-track record.
//
// The input is the whole file.

#include "fuzzcheck.h"
#include "fuzzinputfile.h"

#include "track.h"
#include "wavfile.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QVector>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = writeFuzzInput(QStringLiteral("recording.wav"), data, size);

    WavFile file(nullptr);
    if (!file.load(path)) {
        // A refused header leaves the format as constructed.
        KORIMO_FUZZ_CHECK(file.audioFormat() == QAudioFormat());
        return 0;
    }

    // Accepted: the file starts with a RIFF or RIFX header and a format chunk,
    // and the samples begin after at least the 44 bytes of the shortest header.
    KORIMO_FUZZ_CHECK(size >= 44);
    KORIMO_FUZZ_CHECK(std::memcmp(data, "RIFF", 4) == 0 || std::memcmp(data, "RIFX", 4) == 0);
    KORIMO_FUZZ_CHECK(std::memcmp(data + 12, "fmt ", 4) == 0);
    const qint64 offset = file.dataOffset();
    KORIMO_FUZZ_CHECK(offset >= 44 && offset <= qint64(size));
    KORIMO_FUZZ_CHECK(file.isOpen() && file.pos() == offset);

    const QAudioFormat format = file.audioFormat();
    KORIMO_FUZZ_CHECK(format.codec() == QLatin1String("audio/pcm"));
    KORIMO_FUZZ_CHECK(format.byteOrder()
                      == (data[3] == 'X' ? QAudioFormat::BigEndian : QAudioFormat::LittleEndian));
    KORIMO_FUZZ_CHECK(format.channelCount() >= 0 && format.channelCount() <= 0xFFFF);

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
