#include "recording/track.h"

#include "base/freshvector.h"
#include "base/parallelruns.h"

#include <algorithm>

namespace {
Track* singleInstance = nullptr;

// A run of the sample conversion worth a thread of its own: a few milliseconds.
constexpr qint64 framesPerRun = 1 << 20;

// How one sample of a format is laid out in the bytes: its width (0 when the
// format cannot be read as integers), its byte order and whether it counts
// from zero (8-bit WAV samples do, with silence at 128).
struct SampleLayout
{
    int bytes = 0;
    bool bigEndian = false;
    bool isUnsigned = false;
};

SampleLayout sampleLayout(const QAudioFormat& format)
{
    SampleLayout layout;
    const int bits = format.sampleSize();
    const QAudioFormat::SampleType type = format.sampleType();
    if (type == QAudioFormat::Float || bits > 32)
        return layout;
    // A format that names no sample size is read as 16-bit samples. Sizes
    // between the usual ones fill whole bytes, from the top.
    layout.bytes = bits <= 0 ? 2 : (bits + 7) / 8;
    layout.bigEndian = format.byteOrder() == QAudioFormat::BigEndian;
    layout.isUnsigned = type == QAudioFormat::UnSignedInt || (type == QAudioFormat::Unknown && layout.bytes == 1);
    return layout;
}

// One integer sample, counted from zero.
template<int Bytes, bool BigEndian, bool Unsigned>
qint64 sampleAt(const uchar* sample)
{
    constexpr int bits = 8 * Bytes;
    quint32 word = 0;
    for (int b = 0; b < Bytes; ++b)
        word = (word << 8) | sample[BigEndian ? b : Bytes - 1 - b];
    if (Unsigned)
        return qint64(word) - (qint64(1) << (bits - 1));
    return qint32(word << (32 - bits)) >> (32 - bits);
}

// One channel of each frame (raw points at its first sample), or the mean of
// all `mixed` channels when mixed is above 0, scaled by 2^-(8 * Bytes - 1)
// into [-1, 1). Powers of two are exact in binary, so each value of one
// channel is the quotient bit for bit.
template<int Bytes, bool BigEndian, bool Unsigned>
void convertFrames(const uchar* raw, qint64 frames, qint64 frameBytes, int mixed, qreal* out)
{
    constexpr qreal scale = 1.0 / double(quint64(1) << (8 * Bytes - 1));
    for (qint64 k = 0; k < frames; ++k) {
        const uchar* sample = raw + frameBytes * k;
        if (mixed > 0) {
            qint64 sum = 0;
            for (int c = 0; c < mixed; ++c)
                sum += sampleAt<Bytes, BigEndian, Unsigned>(sample + c * Bytes);
            out[k] = qreal(sum) * scale / mixed;
        } else {
            out[k] = qreal(sampleAt<Bytes, BigEndian, Unsigned>(sample)) * scale;
        }
    }
}

template<int Bytes>
void convertFrames(const SampleLayout& layout, const uchar* raw, qint64 frames, qint64 frameBytes, int mixed,
                   qreal* out)
{
    if (layout.bigEndian) {
        if (layout.isUnsigned)
            convertFrames<Bytes, true, true>(raw, frames, frameBytes, mixed, out);
        else
            convertFrames<Bytes, true, false>(raw, frames, frameBytes, mixed, out);
    } else {
        if (layout.isUnsigned)
            convertFrames<Bytes, false, true>(raw, frames, frameBytes, mixed, out);
        else
            convertFrames<Bytes, false, false>(raw, frames, frameBytes, mixed, out);
    }
}

} // namespace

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
    if (singleInstance == this)
        singleInstance = nullptr;
}

Track::Recording Track::recording() const
{
    std::lock_guard<std::mutex> locker(recordingLock);
    return Recording{data, dataFormat, storedGeneration.load(), replacing};
}

quint64 Track::generation() const
{
    return storedGeneration.load();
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

qint64 Track::valueCount(const QAudioFormat& format, qint64 byteCount)
{
    const int channels = format.channelCount();
    if (channels <= 0)
        return 0;
    const SampleLayout layout = sampleLayout(format);
    if (layout.bytes == 0 || byteCount <= 0)
        return channels;
    return channels + byteCount / (qint64(layout.bytes) * channels);
}

void Track::setData(QByteArray& bytes, int channel)
{
    replace([&bytes, channel](const QAudioFormat& current) {
        const int channels = current.channelCount();
        const SampleLayout layout = sampleLayout(current);
        QVector<qreal> values;
        if (channels <= 0)
            return values;
        const qint64 frameBytes = qint64(layout.bytes) * channels;
        const qint64 frames = frameBytes > 0 ? bytes.size() / frameBytes : 0;
        // Sized once, every value written once, through a pointer and on
        // several threads: long recordings hold tens of millions of frames.
        values = FreshVector<qreal>::ofSize(int(channels + frames));
        qreal* out = values.data();
        std::fill(out, out + channels, 0.0);
        out += channels;
        const auto* raw = reinterpret_cast<const uchar*>(bytes.constData());
        const int shown = channel >= 0 && channel < channels ? channel : 0;
        const int mixed = channel < 0 ? channels : 0;
        raw += qint64(layout.bytes) * (mixed > 0 ? 0 : shown);
        using Converter = void (*)(const SampleLayout&, const uchar*, qint64, qint64, int, qreal*);
        static const Converter converters[] = {nullptr, convertFrames<1>, convertFrames<2>, convertFrames<3>,
                                               convertFrames<4>};
        const Converter convert = converters[layout.bytes];
        if (convert) {
            ParallelRuns::run(frames, framesPerRun, [&](qint64 first, qint64 last) {
                convert(layout, raw + frameBytes * first, last - first, frameBytes, mixed, out + first);
            });
        }
        return values;
    });
}

void Track::setValues(const QAudioFormat& newFormat, const std::function<QVector<qreal>()>& decode)
{
    setFormat(newFormat);
    replace([&decode](const QAudioFormat&) { return decode(); });
}

void Track::replace(const std::function<QVector<qreal>(const QAudioFormat&)>& make)
{
    QAudioFormat current;
    {
        // The previous recording's samples go first, so that a long recording
        // after another never holds both: meanwhile the record holds none,
        // as a state of its own.
        std::lock_guard<std::mutex> locker(recordingLock);
        current = format;
        data = QVector<qreal>();
        dataFormat = QAudioFormat();
        replacing = true;
        ++storedGeneration;
    }

    // Made outside the lock, so that readers wait for none of it.
    QVector<qreal> values = make(current);

    std::lock_guard<std::mutex> locker(recordingLock);
    data.swap(values);
    dataFormat = current;
    replacing = false;
    ++storedGeneration;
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
