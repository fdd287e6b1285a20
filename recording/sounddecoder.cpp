#include "recording/sounddecoder.h"

#include "base/freshvector.h"
#include "base/parallelruns.h"
#include "base/regularfile.h"
#include "recording/recordinglimits.h"

#include <sndfile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// A run of the decoding worth a thread of its own: some tens of milliseconds.
constexpr qint64 framesPerRun = 1 << 20;
// The frames decoded in one call, interleaved, before they are taken apart.
constexpr sf_count_t framesPerRead = 1 << 14;
// An MP3 run is decoded from this many frames before its start (a few of the
// format's frames of 1152), of which the later half is matched with the run
// before it, at up to so many frames off.
constexpr qint64 leadFrames = 8192;
constexpr qint64 slackFrames = 8;

// Every handle reads the one open file at an offset of its own, so that the
// threads decoding side by side need no other descriptor, and the file is the
// one that was judged regular when it was opened.
struct SharedFile
{
    int descriptor = -1;
    sf_count_t position = 0;
};

sf_count_t fileLength(void* user)
{
    struct stat status;
    if (::fstat(static_cast<SharedFile*>(user)->descriptor, &status) != 0)
        return 0;
    return sf_count_t(status.st_size);
}

sf_count_t seekFile(sf_count_t offset, int whence, void* user)
{
    auto* shared = static_cast<SharedFile*>(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target = shared->position + offset;
    else if (whence == SEEK_END)
        target = fileLength(user) + offset;
    if (target < 0)
        return -1;
    shared->position = target;
    return target;
}

sf_count_t readFile(void* out, sf_count_t count, void* user)
{
    auto* shared = static_cast<SharedFile*>(user);
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(shared->descriptor, static_cast<char*>(out) + done, size_t(count - done),
                                    off_t(shared->position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    shared->position += done;
    return done;
}

sf_count_t tellFile(void* user)
{
    return static_cast<SharedFile*>(user)->position;
}

// One libsndfile handle on the shared file, closed with it.
class Handle
{
public:
    explicit Handle(int descriptor)
    {
        shared.descriptor = descriptor;
        static SF_VIRTUAL_IO io = {fileLength, seekFile, readFile, nullptr, tellFile};
        sound = sf_open_virtual(&io, SFM_READ, &info, &shared);
    }
    ~Handle()
    {
        if (sound)
            sf_close(sound);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SNDFILE* sound = nullptr;
    SF_INFO info = {};

private:
    SharedFile shared;
};

// Formats that seek to the very sample, so that runs decoded apart join up
// exactly: uncompressed samples and FLAC's sample-numbered frames. Not Vorbis
// and Opus, whose seeks start from pages, nor MP3 (seeksNearly).
bool seeksExactly(int libraryFormat)
{
    if ((libraryFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC)
        return true;
    switch (libraryFormat & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return true;
    default:
        return false;
    }
}

// MP3, whose runs start at most a few samples off the one sought, and are
// placed by their overlap with the run before.
bool seeksNearly(int libraryFormat)
{
    return (libraryFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III;
}

bool isFloatingPoint(int libraryFormat)
{
    const int subtype = libraryFormat & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

// Decodes frames [first, last) of the file into out, one value a frame;
// returns how many frames it got before the stream ended or failed.
qint64 decodeRun(int descriptor, qint64 first, qint64 last, int channel, qreal* out)
{
    Handle handle(descriptor);
    if (!handle.sound)
        return 0;
    const int channels = handle.info.channels;
    if (first > 0 && sf_seek(handle.sound, first, SEEK_SET) != first)
        return 0;
    std::vector<double> interleaved(channels > 1 ? size_t(framesPerRead) * size_t(channels) : 0);
    qint64 done = 0;
    while (done < last - first) {
        const sf_count_t wanted = std::min<sf_count_t>(framesPerRead, last - first - done);
        qreal* target = out + done;
        double* buffer = channels > 1 ? interleaved.data() : target;
        const sf_count_t got = sf_readf_double(handle.sound, buffer, wanted);
        if (got <= 0)
            break;
        if (channels > 1) {
            for (sf_count_t frame = 0; frame < got; ++frame) {
                const double* samples = buffer + frame * channels;
                if (channel >= 0) {
                    target[frame] = samples[channel];
                } else {
                    double sum = 0.0;
                    for (int c = 0; c < channels; ++c)
                        sum += samples[c];
                    target[frame] = sum / channels;
                }
            }
        }
        done += got;
        if (got < wanted)
            break;
    }
    return done;
}

qint64 countFrames(SNDFILE* sound, int channels, qint64 most)
{
    std::vector<double> frames(size_t(framesPerRead) * size_t(channels));
    qint64 counted = 0;
    sf_count_t got = 0;
    while (counted < most && (got = sf_readf_double(sound, frames.data(), framesPerRead)) > 0)
        counted += got;
    return std::min(counted, most);
}

} // namespace

SoundDecoder::SoundDecoder() = default;

SoundDecoder::~SoundDecoder() = default;

bool SoundDecoder::load(const QString& fileName)
{
    file.close();
    format = QAudioFormat();
    announcedFrames = 0;
    file.setFileName(fileName);
    if (!RegularFile::open(file, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const Handle handle(file.handle());
    if (!handle.sound || handle.info.channels <= 0 || handle.info.samplerate <= 0 || handle.info.frames < 0) {
        file.close();
        return false;
    }
    libraryFormat = handle.info.format;
    announcedFrames = handle.info.frames;
    // A stream whose end is lost (an Ogg file cut short) announces no length:
    // its frames are counted, up to one more than the record could hold.
    if (announcedFrames == SF_COUNT_MAX)
        announcedFrames = countFrames(handle.sound, handle.info.channels, RecordingLimits::maxValues + 1);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setChannelCount(handle.info.channels);
    format.setSampleRate(handle.info.samplerate);
    format.setSampleSize(64);
    format.setSampleType(QAudioFormat::Float);
    return true;
}

const QAudioFormat& SoundDecoder::audioFormat() const
{
    return format;
}

qint64 SoundDecoder::frames() const
{
    return announcedFrames;
}

QVector<qreal> SoundDecoder::decode(int channel)
{
    const int channels = format.channelCount();
    if (!file.isOpen() || channels <= 0)
        return {};
    if (channel >= channels)
        channel = 0;
    if (announcedFrames > RecordingLimits::maxValues || !RecordingLimits::valuesFit(channels + announcedFrames))
        return {};
    QVector<qreal> values = FreshVector<qreal>::ofSize(int(channels + announcedFrames));
    qreal* out = values.data();
    std::fill(out, out + channels, 0.0);
    out += channels;

    // Each run says how far it got; the values end where the first run that
    // came short of its end stopped, what lies past a fault being left out.
    // A run of MP3 is decoded from before its start into a buffer of its own
    // and placed by matching its first frames with the run before it.
    struct Run
    {
        qint64 first;
        qint64 last;
        qint64 decoded;
        std::unique_ptr<qreal[]> buffer;
        qint64 bufferStart = 0;
        qint64 shift = 0;
        qreal at(const qreal* out, qint64 frame) const
        {
            return buffer ? buffer[frame - bufferStart - shift] : out[frame];
        }
    };
    std::vector<Run> done;
    std::mutex doneLock;
    const int descriptor = file.handle();
    const bool exact = seeksExactly(libraryFormat);
    const bool nearly = seeksNearly(libraryFormat);
    const qint64 leastPerRun = exact || nearly ? framesPerRun : std::max<qint64>(announcedFrames, 1);
    const bool floatingPoint = isFloatingPoint(libraryFormat);
    ParallelRuns::run(announcedFrames, leastPerRun, [&](qint64 first, qint64 last) {
        Run run{first, last, 0, nullptr};
        qreal* values = out + first;
        if (first == 0 || exact) {
            run.decoded = decodeRun(descriptor, first, last, channel, values);
        } else {
            run.bufferStart = first - leadFrames - slackFrames;
            run.buffer.reset(new qreal[size_t(last + slackFrames - run.bufferStart)]);
            values = run.buffer.get();
            run.decoded = decodeRun(descriptor, run.bufferStart, last + slackFrames, channel, values);
        }
        if (floatingPoint)
            std::replace_if(
                values, values + run.decoded, [](qreal value) { return !std::isfinite(value); }, 0.0);
        std::lock_guard<std::mutex> locker(doneLock);
        done.push_back(std::move(run));
    });
    std::sort(done.begin(), done.end(), [](const Run& a, const Run& b) { return a.first < b.first; });

    qint64 frames = 0;
    bool placed = true;
    for (std::size_t k = 0; k < done.size(); ++k) {
        Run& run = done[k];
        if (run.buffer) {
            // The one shift that makes the frames before the run's start
            // those the run before it decoded; the leading ones are left to
            // the decoder to settle.
            int matches = 0;
            const Run& before = done[k - 1];
            const qint64 from = std::max(run.first - leadFrames / 2, before.first);
            for (qint64 shift = -slackFrames; shift <= slackFrames; ++shift) {
                const qint64 lastIndex = run.first - 1 - run.bufferStart - shift;
                if (from - run.bufferStart - shift < 0 || lastIndex >= run.decoded)
                    continue;
                bool same = true;
                for (qint64 frame = from; same && frame < run.first; ++frame)
                    same = std::abs(run.buffer[frame - run.bufferStart - shift] - before.at(out, frame))
                           <= SoundDecoder::reseekRounding;
                if (same) {
                    run.shift = shift;
                    ++matches;
                }
            }
            if (matches != 1) {
                placed = false;
                break;
            }
            run.decoded = std::clamp<qint64>(run.bufferStart + run.shift + run.decoded - run.first, 0,
                                             run.last - run.first);
        }
        frames = run.first + run.decoded;
        if (run.decoded < run.last - run.first)
            break;
    }
    if (!placed) {
        // Silence, or a stream that differs after a seek: decoded in one pass.
        frames = decodeRun(descriptor, 0, announcedFrames, channel, out);
        done.clear();
    }
    ParallelRuns::run(qint64(done.size()), 1, [&](qint64 firstRun, qint64 lastRun) {
        for (qint64 k = firstRun; k < lastRun; ++k) {
            const Run& run = done[std::size_t(k)];
            if (run.buffer && run.first < frames) {
                const qreal* from = run.buffer.get() + (run.first - run.bufferStart - run.shift);
                std::copy(from, from + std::min(run.decoded, frames - run.first), out + run.first);
            }
        }
    });
    values.resize(int(channels + frames));
    return values;
}
