#ifndef KORIMO_SEEDCORPUS_H
#define KORIMO_SEEDCORPUS_H

// The starting inputs of the fuzz targets, made in memory: valid and edge-case
// WAV files, short recordings in the formats libsndfile decodes, catalogues, sample buffers and pictures. The seed tool
// writes them out as the libFuzzer corpora; the replay programs of the ordinary build run them directly.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct FuzzSeed
{
    QString name;
    QByteArray bytes;
};

namespace FuzzSeeds {

// fuzz_wavfile, fuzz_sounddecoder, fuzz_catalogue, fuzz_track, fuzz_picture.
QStringList targets();
// The seeds of one target; empty for an unknown name.
QVector<FuzzSeed> forTarget(const QString& target);
// The target's libFuzzer dictionary: the tokens its format is built from, one
// entry a line in libFuzzer's quoted syntax. Empty for an unknown name.
QByteArray dictionary(const QString& target);

QVector<FuzzSeed> wavFiles();
QVector<FuzzSeed> soundFiles();
QVector<FuzzSeed> catalogues();
QVector<FuzzSeed> sampleBuffers();
QVector<FuzzSeed> pictures();

} // namespace FuzzSeeds

#endif
