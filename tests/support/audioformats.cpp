/*
 * Describes PCM whose frame is a single two-byte sample, leaving the sample rate as the caller's
 * only choice.
 */
#include "tests/support/audioformats.h"

QAudioFormat monoFormat(int sampleRate)
{
    QAudioFormat format;
    format.setCodec("audio/pcm");
    format.setChannelCount(1);
    format.setSampleRate(sampleRate);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    return format;
}
