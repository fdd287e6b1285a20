// Fuzzes the decoding of every recording the WAV reader leaves to libsndfile:
// the header read by load(), then the values decode() makes of one channel and
// of the mix, as the player controls ask for them.
//
// The input is the whole file. Whatever it holds, the values are the leading
// zeros, then finite numbers, no more than the header announced, each the
// value libsndfile gives for that frame when it reads the file in one pass
// (within MP3's rounding after a seek).

#include "tests/fuzz/fuzzcheck.h"
#include "tests/fuzz/fuzzinputfile.h"
#include "tests/support/soundfilewriter.h"

#include "recording/sounddecoder.h"

#include <QAudioFormat>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// A header may announce far more frames than a small input holds; the values
// are sized by it, so past this the decoding is not tried.
constexpr qint64 mostFrames = qint64(1) << 24;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = writeFuzzInput(QStringLiteral("recording"), data, size);

    SoundDecoder decoder;
    if (!decoder.load(path)) {
        KORIMO_FUZZ_CHECK(decoder.audioFormat() == QAudioFormat());
        KORIMO_FUZZ_CHECK(decoder.decode(0).isEmpty());
        return 0;
    }
    const QAudioFormat format = decoder.audioFormat();
    const int channels = format.channelCount();
    KORIMO_FUZZ_CHECK(channels > 0 && format.sampleRate() > 0);
    KORIMO_FUZZ_CHECK(decoder.frames() >= 0);
    if (decoder.frames() > mostFrames)
        return 0;

    // MP3 decoded in runs may round otherwise than in one pass.
    qreal tolerance = 0.0;
    {
        SF_INFO info = {};
        SNDFILE* sound = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        KORIMO_FUZZ_CHECK(sound);
        sf_close(sound);
        if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
            tolerance = SoundDecoder::reseekRounding;
    }
    for (const int channel : {0, channels - 1, -1}) {
        const QVector<qreal> values = decoder.decode(channel);
        KORIMO_FUZZ_CHECK(values.size() >= channels && values.size() <= channels + decoder.frames());
        KORIMO_FUZZ_CHECK(std::all_of(values.cbegin(), values.cbegin() + channels, [](qreal v) { return v == 0.0; }));
        KORIMO_FUZZ_CHECK(std::all_of(values.cbegin(), values.cend(), [](qreal v) { return std::isfinite(v); }));
        const QVector<qreal> direct = soundFileValues(path, channel);
        KORIMO_FUZZ_CHECK(direct.size() >= values.size());
        for (int i = channels; i < values.size(); ++i)
            KORIMO_FUZZ_CHECK(std::abs(values.at(i) - (std::isfinite(direct.at(i)) ? direct.at(i) : 0.0)) <= tolerance);
    }
    return 0;
}
