#ifndef KORIMO_PICTUREREADER_H
#define KORIMO_PICTUREREADER_H

// Reads one catalogue picture at most at the size it is shown, turned as its
// EXIF orientation says. Only a regular file is opened (a FIFO or a device
// reads as no picture), and only after its header has been judged
// (PictureHeader): a picture whose decoder would take more memory than allowed
// is no picture, and says why. A picture of up to wholeDecodeLimit pixels is
// decoded whole and scaled; a larger one is never held whole: a PNG goes
// through the PNG downscaler, a JPEG is decoded at a reduced scale by its own
// decoder. One object per read, on the thread that reads.

#include "picture/pictureheader.h"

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
    // What a decoder's own buffers may take, against the memory of a whole
    // picture at the limit (4 bytes a pixel): a 24-megapixel progressive
    // JPEG fits at the default limit.
    static constexpr qint64 decoderBytesPerLimitPixel = 16;

    // Caps what the JPEG decoder may take for its buffers, for the whole
    // process, at twice what the header judgement lets through, so that a
    // picture it misjudged fails to decode instead of taking the machine's
    // memory. To be called at start-up, before any thread is started: it sets
    // the decoder's environment variable.
    static void capDecoderMemory(qint64 wholeDecodeLimit = defaultWholeDecodeLimit);

    explicit PictureReader(const QString& path, qint64 wholeDecodeLimit = defaultWholeDecodeLimit);
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    // A regular file holding a picture of a known format and size, within the limits.
    bool isReadable() const { return size.isValid(); }
    // Why it is not, in French; empty when it is.
    QString refusal() const { return why; }
    // Not read because it is no picture or a broken one, rather than refused.
    bool isDamaged() const { return broken; }
    // The size it is shown at: its header's, turned by its orientation.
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
    PictureHeader::Decoding decoding = PictureHeader::Decoding::Refused;
    QSize size;
    bool turned = false;
    QString why;
    bool broken = false;
};

#endif
