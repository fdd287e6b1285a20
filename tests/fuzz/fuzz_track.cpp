// Fuzzes the conversion of raw sample bytes into the track's sample values.
//
// Input: the first four bytes are the channel count of the stored format, as a
// signed little-endian 32-bit number; the rest are the sample bytes. Zero and
// negative counts are kept as they are. Positive counts above 65535 are folded
// into 16 bits: no header can declare more, and a count in the hundreds of
// millions would only measure the allocator, since the vector starts with that
// many zeros.

#include "tests/fuzz/fuzzcheck.h"

#include "recording/track.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QVector>
#include <QtEndian>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    int channels = qFromLittleEndian<qint32>(data);
    if (channels > 0xFFFF)
        channels &= 0xFFFF;
    const uint8_t* sampleBytes = data + 4;
    const size_t sampleSize = size - 4;

    Track* track = Track::instance();
    QAudioFormat format;
    format.setChannelCount(channels);
    format.setSampleRate(8000);
    format.setSampleSize(16);
    track->setFormat(format);
    KORIMO_FUZZ_CHECK(track->getFormat().channelCount() == channels);

    const QVector<qreal> previous = track->getData();
    const int previousSize = previous.size();

    QByteArray bytes(reinterpret_cast<const char*>(sampleBytes), int(sampleSize));
    track->setData(bytes);

    // setData only reads its argument.
    KORIMO_FUZZ_CHECK(bytes.size() == int(sampleSize));
    KORIMO_FUZZ_CHECK(sampleSize == 0 || std::memcmp(bytes.constData(), sampleBytes, sampleSize) == 0);
    // An earlier copy is not touched by a later conversion.
    KORIMO_FUZZ_CHECK(previous.size() == previousSize);

    const QVector<qreal> values = track->getData();
    if (channels <= 0) {
        KORIMO_FUZZ_CHECK(values.isEmpty());
    } else {
        const size_t frameBytes = 2 * size_t(channels);
        const size_t frames = sampleSize / frameBytes;
        KORIMO_FUZZ_CHECK(size_t(values.size()) == size_t(channels) + frames);
        for (int i = 0; i < channels && i < values.size(); ++i)
            KORIMO_FUZZ_CHECK(values[i] == 0.0);
        for (size_t k = 0; k < frames && size_t(channels) + k < size_t(values.size()); ++k) {
            const qreal value = values[int(size_t(channels) + k)];
            KORIMO_FUZZ_CHECK(value >= -1.0 && value < 1.0);
            // First channel of frame k, 16-bit signed little-endian, scaled by 2^-15.
            const qint16 sample = qFromLittleEndian<qint16>(sampleBytes + frameBytes * k);
            KORIMO_FUZZ_CHECK(value * 32768.0 == qreal(sample));
        }
    }

    // The locked pair hands out the same values and format.
    const Track::Recording recording = track->recording();
    KORIMO_FUZZ_CHECK(recording.data == values);
    KORIMO_FUZZ_CHECK(recording.format.channelCount() == channels);
    return 0;
}
