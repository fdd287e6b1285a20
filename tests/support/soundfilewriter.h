#ifndef KORIMO_TESTS_SOUNDFILEWRITER_H
#define KORIMO_TESTS_SOUNDFILEWRITER_H

// Writes and reads recordings through libsndfile for the tests and the
// benchmarks: fixtures of any format it writes (FLAC, MP3, Ogg, float WAV...)
// made at run time, and what the library itself reads back from a file, for
// comparison. Whoever includes it links PkgConfig::SNDFILE.

#include <QFile>
#include <QString>
#include <QVector>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Interleaved frames of a tone on each channel, channel c at (c + 1) times the
// base frequency, so that a reader taking the wrong channel is caught; scaled
// by amplitude, which may pass 1 for floating-point formats.
inline std::vector<double> toneFrames(qint64 frames, int channels, int sampleRate, double amplitude = 0.5,
                                      double frequency = 440.0)
{
    std::vector<double> samples(size_t(frames * channels));
    for (qint64 k = 0; k < frames; ++k)
        for (int c = 0; c < channels; ++c)
            samples[size_t(k * channels + c)] = amplitude
                                                * std::sin(2 * M_PI * frequency * (c + 1) * double(k) / sampleRate);
    return samples;
}

// Writes interleaved frames in libsndfile's format (major type | subtype);
// false when the library refuses the format or the file.
inline bool writeSoundFile(const QString& path, int format, int channels, int sampleRate,
                           const std::vector<double>& interleaved)
{
    SF_INFO info = {};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    SNDFILE* sound = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!sound)
        return false;
    // Floating-point samples are written as they are, beyond 1 too.
    sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    // In blocks: the Vorbis encoder overruns its stack on millions of frames at once.
    const sf_count_t frames = sf_count_t(interleaved.size()) / channels;
    const sf_count_t block = 1 << 16;
    bool written = true;
    for (sf_count_t first = 0; written && first < frames; first += block) {
        const sf_count_t count = std::min(block, frames - first);
        written = sf_writef_double(sound, interleaved.data() + first * channels, count) == count;
    }
    return sf_close(sound) == 0 && written;
}

// What libsndfile reads from the file from start to end in one pass, in the
// track record's layout: a zero per channel, then channel `channel` of each
// frame, or the mean of all channels for -1. Empty when it cannot open it.
inline QVector<qreal> soundFileValues(const QString& path, int channel)
{
    SF_INFO info = {};
    SNDFILE* sound = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!sound)
        return {};
    QVector<qreal> values(info.channels, 0.0);
    std::vector<double> frames(size_t(4096 * info.channels));
    sf_count_t got = 0;
    while ((got = sf_readf_double(sound, frames.data(), 4096)) > 0) {
        for (sf_count_t k = 0; k < got; ++k) {
            const double* frame = frames.data() + k * info.channels;
            if (channel >= 0) {
                values.append(frame[channel]);
            } else {
                double sum = 0.0;
                for (int c = 0; c < info.channels; ++c)
                    sum += frame[c];
                values.append(sum / info.channels);
            }
        }
    }
    sf_close(sound);
    return values;
}

#endif
