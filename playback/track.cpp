/*
 * Holds the current recording as one shared object: its descriptive strings, its audio format and
 * its samples as reals. Raw bytes become samples using the channel count of the stored format, so
 * the format has to be set before the data. One mutex covers samples and format; the strings and
 * paths are read and written without it.
 */
#include "track.h"

#include <QtEndian>

#include <algorithm>

namespace {
Track* singleInstance = nullptr;
}

Track* Track::instance()
{
    if (!singleInstance) {
        qRegisterMetaType<QAudioFormat>("QAudioFormat");
        singleInstance = new Track;
    }
    return singleInstance;
}

void Track::destroyInstance()
{
    delete singleInstance;
    singleInstance = nullptr;
}

Track::~Track()
{
    // Covers deletion by other means than destroyInstance(), so that instance() never returns a
    // dangling pointer.
    if (singleInstance == this)
        singleInstance = nullptr;
}

Track::Recording Track::recording() const
{
    // One lock for both copies, so no setter can run between them.
    std::lock_guard<std::mutex> locker(recordingLock);
    return Recording{data, format};
}

QStringList Track::getPaths()
{
    return paths;
}

void Track::setPaths(QStringList& newPaths)
{
    paths = newPaths;
}

QString Track::getName()
{
    return name;
}

void Track::setName(QString newName)
{
    name = newName;
}

QString Track::getDescription()
{
    return description;
}

void Track::setDescription(QString newDescription)
{
    description = newDescription;
}

QString Track::getCopyrights()
{
    return copyrights;
}

void Track::setCopyrights(QString newCopyrights)
{
    copyrights = newCopyrights;
}

QVector<qreal> Track::getData()
{
    std::lock_guard<std::mutex> locker(recordingLock);
    return data;
}

void Track::setData(QByteArray& bytes)
{
    int channels = 0;
    {
        std::lock_guard<std::mutex> locker(recordingLock);
        channels = format.channelCount();
    }

    // The conversion runs outside the lock: readers keep getting the previous
    // recording until the new vector is complete.
    QVector<qreal> values;
    // With no channels the vector stays empty and still replaces the previous samples.
    if (channels > 0) {
        const qint64 frameBytes = 2 * qint64(channels);
        // Integer division drops an incomplete last frame: 10 stereo bytes give 2 frames, and 4
        // values with the two leading zeros.
        const qint64 frames = bytes.size() / frameBytes;
        // Sized once and written through a pointer: long recordings hold tens of
        // millions of frames.
        values.resize(int(channels + frames));
        qreal* out = values.data();
        std::fill(out, out + channels, 0.0);
        out += channels;
        const auto* raw = reinterpret_cast<const uchar*>(bytes.constData());
        // 2^-15 is exact in binary, so the product equals the quotient bit for bit.
        constexpr qreal scale = 1.0 / 32768.0;
        // Only the first channel's 16-bit sample is taken from each frame; -32768 becomes -1.0.
        for (qint64 k = 0; k < frames; ++k)
            out[k] = qFromLittleEndian<qint16>(raw + frameBytes * k) * scale;
    }

    std::lock_guard<std::mutex> locker(recordingLock);
    // The old samples leave in the local vector, which is destroyed after the lock is released.
    data.swap(values);
}

QAudioFormat Track::getFormat()
{
    std::lock_guard<std::mutex> locker(recordingLock);
    return format;
}

void Track::setFormat(QAudioFormat newFormat)
{
    std::lock_guard<std::mutex> locker(recordingLock);
    format = newFormat;
}
