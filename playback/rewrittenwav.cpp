/*
 * Presents a recording as one read-only stream: the given header from memory, then the sample
 * bytes, read from the file on demand. open() must succeed first; readData maps the stream
 * position onto the two parts.
 */
#include "playback/rewrittenwav.h"

#include "base/regularfile.h"

#include <cstring>

RewrittenWav::RewrittenWav(const QString& fileName, const QByteArray& header, qint64 sampleOffset, qint64 sampleBytes,
                           QObject* parent)
    : QIODevice(parent)
    , m_file(fileName)
    , m_header(header)
    , m_sampleOffset(sampleOffset)
    , m_sampleBytes(sampleBytes)
{
}

RewrittenWav::~RewrittenWav() = default;

bool RewrittenWav::open()
{
    return RegularFile::open(m_file, QIODevice::ReadOnly) && QIODevice::open(QIODevice::ReadOnly);
}

qint64 RewrittenWav::size() const
{
    return m_header.size() + m_sampleBytes;
}

qint64 RewrittenWav::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    qint64 done = 0;
    if (at < m_header.size()) {
        done = qMin<qint64>(maxSize, m_header.size() - at);
        std::memcpy(data, m_header.constData() + at, size_t(done));
    }
    // Counted from the first sample byte: with a 44-byte header, position 100 gives 56, read at
    // m_sampleOffset + 56.
    const qint64 sampleAt = at + done - m_header.size();
    const qint64 wanted = qMin(maxSize - done, m_sampleBytes - sampleAt);
    if (wanted <= 0)
        return done;
    // Header bytes already copied are still delivered; -1 is returned only when there are none.
    if (!m_file.seek(m_sampleOffset + sampleAt))
        return done > 0 ? done : -1;
    const qint64 got = m_file.read(data + done, wanted);
    if (got < 0)
        return done > 0 ? done : -1;
    return done + got;
}

qint64 RewrittenWav::writeData(const char*, qint64)
{
    return -1;
}
