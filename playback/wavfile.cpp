#include "wavfile.h"

#include <QByteArray>
#include <QtEndian>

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
    return open(QIODevice::ReadOnly) && parseHeader();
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

    const quint32 formatChunkSize = read32(bytes + 16, bigEndian);
    if (formatChunkSize > plainFormatChunkSize) {
        // The extension's own size field, not the chunk size, says how much to skip.
        const QByteArray sizeField = peek(2);
        if (sizeField.size() < 2)
            return false;
        const qint64 extension = 2 + qint64(read16(sizeField.constData(), bigEndian));
        if (skip(extension) < extension)
            return false;
    }

    // The next chunk is taken for the data chunk without looking at its id or size.
    if (skip(chunkHeaderSize) < chunkHeaderSize)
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
