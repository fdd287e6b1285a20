#include "recording/wavfile.h"

#include "base/parallelruns.h"
#include "base/regularfile.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Numbers in a "RIFF" file are little-endian, in a "RIFX" file big-endian.
quint16 read16(const char* bytes, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint16>(bytes) : qFromLittleEndian<quint16>(bytes);
}

quint32 read32(const char* bytes, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint32>(bytes) : qFromLittleEndian<quint32>(bytes);
}

constexpr int headerSize = 36;
constexpr int chunkHeaderSize = 8;
constexpr quint32 plainFormatChunkSize = 16;
// Real files carry a few chunks (LIST, fact, bext, JUNK...) before their data;
// a file made of nothing but tiny chunks is not walked to its end.
constexpr int maxChunksBeforeData = 1000;
// A run of a long read worth a thread of its own: a few milliseconds.
constexpr qint64 bytesPerRun = 4 << 20;

} // namespace

WavFile::WavFile(QObject* parent)
    : QFile(parent)
{
}

WavFile::~WavFile() = default;

bool WavFile::load(const QString& fileName)
{
    close();
    setFileName(fileName);
    // Unbuffered, so that the samples are read from the file as it is then, not
    // from bytes read ahead with the header.
    return RegularFile::open(*this, QIODevice::ReadOnly | QIODevice::Unbuffered) && parseHeader();
}

bool WavFile::parseHeader()
{
    if (!seek(0))
        return false;

    const QByteArray header = read(headerSize);
    if (header.size() < headerSize)
        return false;
    const char* bytes = header.constData();

    bool bigEndian = false;
    if (header.startsWith("RIFX"))
        bigEndian = true;
    else if (!header.startsWith("RIFF"))
        return false;
    // Only a format chunk right after the RIFF header is understood.
    if (header.mid(12, 4) != "fmt ")
        return false;
    const quint16 formatCode = read16(bytes + 20, bigEndian);
    if (formatCode > 1)
        return false;

    // Where the samples are depends on finding the "data" chunk: first past the
    // format chunk as its size says, then, where that leads to none, past the
    // extension as its own size field says (writers get one or the other wrong).
    const quint32 formatChunkSize = read32(bytes + 16, bigEndian);
    const qint64 declaredFormatEnd = 20 + qint64(qMax(formatChunkSize, plainFormatChunkSize)) + (formatChunkSize & 1);
    qint64 dataSize = -1;
    qint64 dataStart = findDataChunk(declaredFormatEnd, bigEndian, dataSize);
    if (dataStart < 0) {
        if (!seek(headerSize))
            return false;
        if (formatChunkSize > plainFormatChunkSize) {
            const QByteArray sizeField = peek(2);
            if (sizeField.size() < 2)
                return false;
            const qint64 extension = 2 + qint64(read16(sizeField.constData(), bigEndian));
            if (skip(extension) < extension)
                return false;
        }
        // The chunk after the format chunk must at least have its header.
        const qint64 formatEnd = pos();
        if (skip(chunkHeaderSize) < chunkHeaderSize)
            return false;
        const qint64 afterNextHeader = pos();
        // A file in which no "data" chunk is found either way keeps the samples
        // right after the chunk that follows the format chunk, whatever its
        // name, up to the end.
        dataStart = findDataChunk(formatEnd, bigEndian, dataSize);
        if (dataStart < 0)
            dataStart = afterNextHeader;
    }
    if (!seek(dataStart))
        return false;

    QAudioFormat format;
    format.setByteOrder(bigEndian ? QAudioFormat::BigEndian : QAudioFormat::LittleEndian);
    format.setChannelCount(read16(bytes + 22, bigEndian));
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setSampleRate(int(read32(bytes + 24, bigEndian)));
    const quint16 bitsPerSample = read16(bytes + 34, bigEndian);
    format.setSampleSize(bitsPerSample);
    format.setSampleType(bitsPerSample == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);

    m_audioFormat = format;
    m_dataOffset = pos();
    m_declaredDataSize = dataSize;
    return true;
}

qint64 WavFile::findDataChunk(qint64 chunkStart, bool bigEndian, qint64& dataSize)
{
    for (int chunk = 0; chunk < maxChunksBeforeData; ++chunk) {
        if (!seek(chunkStart))
            return -1;
        const QByteArray chunkHeader = read(chunkHeaderSize);
        if (chunkHeader.size() < chunkHeaderSize)
            return -1;
        const qint64 bodySize = read32(chunkHeader.constData() + 4, bigEndian);
        if (chunkHeader.startsWith("data")) {
            dataSize = bodySize;
            return chunkStart + chunkHeaderSize;
        }
        // Chunk bodies are padded to an even length.
        chunkStart += chunkHeaderSize + bodySize + (bodySize & 1);
    }
    return -1;
}

bool WavFile::chunkStartsAt(qint64 offset)
{
    if (!seek(offset))
        return false;
    const QByteArray chunkHeader = read(chunkHeaderSize);
    if (chunkHeader.size() < chunkHeaderSize || chunkHeader.at(0) == ' ')
        return false;
    // Chunk ids are letters, digits, spaces and underscores ("LIST", "id3 ",
    // "_PMX"), and the chunk fits in the file.
    const auto idCharacter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_';
    };
    if (!std::all_of(chunkHeader.cbegin(), chunkHeader.cbegin() + 4, idCharacter))
        return false;
    const bool bigEndian = m_audioFormat.byteOrder() == QAudioFormat::BigEndian;
    return offset + chunkHeaderSize + qint64(read32(chunkHeader.constData() + 4, bigEndian)) <= size();
}

qint64 WavFile::sampleBytes()
{
    const qint64 bounded = boundedSampleBytes();
    return bounded >= 0 ? bounded : qMax<qint64>(0, size() - m_dataOffset);
}

qint64 WavFile::boundedSampleBytes()
{
    // The size is a hint only: the file may have shrunk or grown since it was
    // opened, and a /proc file's size reads 0 whatever it holds.
    const qint64 held = qMax<qint64>(0, size() - m_dataOffset);
    // A size of 0 or 0xFFFFFFFF is what a writer puts before it knows.
    const qint64 declared = m_declaredDataSize;
    if (declared <= 0 || declared == 0xffffffff || declared >= held)
        return -1;
    // Other chunks (LIST, id3...) may follow the data, after its pad byte or,
    // from careless writers, right after it. Bytes past the declared size
    // that are not a chunk are a file still being written, whose size field
    // lags behind the samples it holds.
    // So may the pad byte of an odd size, alone.
    if ((declared & 1) && held == declared + 1)
        return declared;
    const qint64 end = m_dataOffset + declared;
    const bool followed = chunkStartsAt(end + (declared & 1)) || ((declared & 1) && chunkStartsAt(end));
    seek(m_dataOffset);
    return followed ? declared : -1;
}

qint64 WavFile::readInParallel(char* out, qint64 count)
{
    qint64 got = 0;
#ifdef Q_OS_UNIX
    // A long read is shared out: most of its time goes to the first touch of
    // each page of the buffer, which threads take side by side. (Huge pages,
    // fewer faults, made the kernel stall now and then for a tenth of a second
    // while it found one.) The runs read by offset, leaving the file's
    // position alone; the bytes count up to the first run that came short,
    // where the file ends now.
    const int descriptor = handle();
    const qint64 runs = descriptor >= 0 ? std::min<qint64>(ParallelRuns::threads(), count / bytesPerRun) : 0;
    if (runs >= 2) {
        const auto runStart = [count, runs](qint64 run) { return count * run / runs; };
        std::vector<qint64> gotInRun(std::size_t(runs), 0);
        const qint64 start = m_dataOffset;
        ParallelRuns::run(runs, 1, [&](qint64 firstRun, qint64 lastRun) {
            for (qint64 run = firstRun; run < lastRun; ++run) {
                const qint64 from = runStart(run);
                const qint64 to = runStart(run + 1);
                qint64 done = 0;
                while (from + done < to) {
                    const ssize_t bytes = ::pread(descriptor, out + from + done, std::size_t(to - from - done),
                                                  off_t(start + from + done));
                    if (bytes <= 0)
                        break;
                    done += bytes;
                }
                gotInRun[std::size_t(run)] = done;
            }
        });
        for (qint64 run = 0; run < runs; ++run) {
            got += gotInRun[std::size_t(run)];
            if (gotInRun[std::size_t(run)] < runStart(run + 1) - runStart(run))
                break;
        }
        // Where a plain read would have left the file.
        seek(m_dataOffset + got);
        return got;
    }
#endif
    while (got < count) {
        const qint64 bytes = read(out + got, count - got);
        if (bytes <= 0)
            break;
        got += bytes;
    }
    return got;
}

bool WavFile::readSamples(QByteArray& samples, qint64 maxBytes)
{
    samples.clear();
    const qint64 bounded = boundedSampleBytes();
    if (!seek(m_dataOffset))
        return true;
    const qint64 expected = bounded >= 0 ? bounded : qMax<qint64>(0, size() - m_dataOffset);
    if (expected > maxBytes)
        return false;

    // Straight into one buffer for what the size announced: recordings can
    // be long.
    QByteArray bytes(int(expected), Qt::Uninitialized);
    qint64 got = readInParallel(bytes.data(), expected);
    if (got < expected) {
        bytes.resize(int(got));
    } else if (bounded < 0) {
        char chunk[64 * 1024];
        for (;;) {
            const qint64 count = read(chunk, sizeof chunk);
            if (count <= 0)
                break;
            if (got + count > maxBytes)
                return false;
            bytes.append(chunk, int(count));
            got += count;
        }
    }
    samples = bytes;
    return true;
}

const QAudioFormat& WavFile::audioFormat() const
{
    return m_audioFormat;
}

qint64 WavFile::dataOffset() const
{
    return m_dataOffset;
}
