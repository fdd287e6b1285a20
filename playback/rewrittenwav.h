#ifndef KORIMO_REWRITTENWAV_H
#define KORIMO_REWRITTENWAV_H

// A recording as the media player is handed it when its own header would not
// play: a header of korimo's own (see PlaybackForm), then the sample bytes read
// from the file where they lie, as one read-only random-access device. Nothing
// is copied: the bytes are read from the file as the player asks for them.
// Owned by the player controls for as long as the player plays it; GUI thread,
// read by the media framework's threads through Qt's source element.

#include <QByteArray>
#include <QFile>
#include <QIODevice>

class RewrittenWav : public QIODevice
{
    Q_OBJECT

public:
    RewrittenWav(const QString& fileName, const QByteArray& header, qint64 sampleOffset, qint64 sampleBytes,
                 QObject* parent);
    ~RewrittenWav() override;

    // Opens the file and the device, read-only; false when the file cannot be opened.
    bool open();

    bool isSequential() const override { return false; }
    qint64 size() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    using QIODevice::open;

    QFile m_file;
    const QByteArray m_header;
    const qint64 m_sampleOffset;
    const qint64 m_sampleBytes;
};

#endif
