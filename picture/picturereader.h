#ifndef KORIMO_PICTUREREADER_H
#define KORIMO_PICTUREREADER_H

// Reads one catalogue picture at most at the size it is shown. Only a regular
// file is opened (a FIFO or a device reads as no picture). A picture of up to
// wholeDecodeLimit pixels is decoded whole and scaled; a larger one is never
// held whole: a PNG goes through the PNG downscaler, a JPEG or WebP is decoded
// at a reduced scale by its own decoder, and any other reads as no picture.
// One object per read, on the thread that reads.

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <atomic>

class PictureReader
{
public:
    // 4096 × 4096: 64 MiB decoded.
    static constexpr qint64 defaultWholeDecodeLimit = 4096LL * 4096LL;

    explicit PictureReader(const QString& path, qint64 wholeDecodeLimit = defaultWholeDecodeLimit);
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    // A regular file holding a picture of a known format and size.
    bool isReadable() const { return size.isValid(); }
    // The size its header declares.
    QSize declaredSize() const { return size; }
    // More pixels than are ever decoded whole.
    bool isHuge() const;

    // The picture scaled to fit `bounds` with its aspect kept, never enlarged;
    // a null image when it cannot be read, or when `stop` turns true while a
    // huge PNG is decoded.
    QImage read(const QSize& bounds, const std::atomic<bool>* stop = nullptr);

private:
    QFile file;
    QImageReader reader;
    QSize size;
    QByteArray format;
    qint64 limit = defaultWholeDecodeLimit;
};

#endif
