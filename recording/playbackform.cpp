/*
 * Decides from a file's sample size, rate, channel count and sample length how it is to be played,
 * and builds a new WAV header in memory where one is needed. The refusals come first, then the
 * early return that keeps the file as it stands, so only the remaining files reach the header
 * code. The samples are not copied: the result carries their offset and length beside the header.
 */
#include "recording/playbackform.h"

#include "recording/wavfile.h"

#include <QtEndian>

namespace {

// The number in the byte order of the file's own header.
QByteArray number(quint32 value, int size, bool bigEndian)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        // For 0x0102 in two bytes, big-endian shifts by 8 then 0 and gives 01 02; little-endian
        // gives 02 01.
        const int shift = 8 * (bigEndian ? size - 1 - i : i);
        bytes[i] = char((value >> shift) & 0xff);
    }
    return bytes;
}

// The speaker positions WAVE_FORMAT_EXTENSIBLE names, one bit each.
constexpr int namedPositions = 18;
// The PCM sub-format's GUID.
const QByteArray pcmSubFormat = QByteArray::fromHex("0100000000001000800000aa00389b71");

} // namespace

PlaybackForm PlaybackForm::of(WavFile& file)
{
    // Starts as AsItIs, which the early return below relies on.
    PlaybackForm form;
    const QAudioFormat& format = file.audioFormat();
    const int bits = format.sampleSize();
    if (bits < 1 || bits > 32) {
        form.m_kind = Kind::Refused;
        form.m_reason = QStringLiteral("%1 bits par échantillon ; korimo joue de 1 à 32 bits").arg(bits);
        return form;
    }
    if (format.sampleRate() > maxSampleRate) {
        form.m_kind = Kind::Refused;
        form.m_reason = QStringLiteral("%1 Hz ; korimo joue jusqu'à %2 Hz").arg(format.sampleRate()).arg(maxSampleRate);
        return form;
    }

    const int channels = format.channelCount();
    const qint64 sampleBytes = file.sampleBytes();
    const bool multichannel = channels > 2;
    // A size field holds 32 bits: what is longer stays as it is.
    if ((!multichannel && (sampleBytes & 1) == 0) || sampleBytes > 0xffffffffLL - 60)
        return form;

    const bool bigEndian = format.byteOrder() == QAudioFormat::BigEndian;
    // Rounds up to whole bytes: 12-bit samples take 2, and the header then gives 16 as their
    // container width.
    const int bytesPerSample = (bits + 7) / 8;
    const quint16 blockAlign = quint16(channels * bytesPerSample);
    QByteArray fmt = number(multichannel ? 0xfffe : 1, 2, bigEndian) + number(quint32(channels), 2, bigEndian)
                     + number(quint32(format.sampleRate()), 4, bigEndian)
                     + number(quint32(format.sampleRate()) * blockAlign, 4, bigEndian)
                     + number(blockAlign, 2, bigEndian) + number(quint32(8 * bytesPerSample), 2, bigEndian);
    if (multichannel) {
        // The first speaker positions in order, or none where there are more
        // channels than positions.
        const quint32 mask = channels <= namedPositions ? (1u << channels) - 1 : 0;
        // 22 counts the bytes after this field: 2 for the true sample width, 4 for the mask, 16
        // for the GUID.
        fmt += number(22, 2, bigEndian) + number(quint32(bits), 2, bigEndian) + number(mask, 4, bigEndian)
               + pcmSubFormat;
    }
    const QByteArray body = "WAVE" + QByteArray("fmt ") + number(quint32(fmt.size()), 4, bigEndian) + fmt + "data"
                            + number(quint32(sampleBytes), 4, bigEndian);
    form.m_kind = Kind::Rewritten;
    // The body is 36 bytes, or 60 with the extension, hence the 60 kept free in the length test
    // above.
    form.m_header = (bigEndian ? "RIFX" : "RIFF") + number(quint32(body.size() + sampleBytes), 4, bigEndian) + body;
    form.m_sampleOffset = file.dataOffset();
    form.m_sampleBytes = sampleBytes;
    return form;
}
