#ifndef KORIMO_PICTUREHEADER_H
#define KORIMO_PICTUREHEADER_H

// What decoding a picture file would take, judged from its header alone before
// any decoder sees it. Qt's decoders take a header at its word and allocate
// what it announces, so the format is told from the content whatever the
// file's name, the size is the one the decoder will use (an icon's embedded
// PNG, not the icon's directory; a GIF's frame, not only its screen), and the
// memory asked for is weighed against two limits: a picture decoded whole has
// at most wholePixels pixels, and no decoder's own buffers (a progressive
// JPEG's coefficients, which are full size even at a reduced scale) take more
// than decoderBytes. Beyond wholePixels a PNG is read only row by row and a
// JPEG only at an eighth of its size. A format whose decoder is not weighed so
// (SVG, which may name other files, TIFF, and the rest) is refused. A plain
// value, made and used on one thread; any thread.

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

class PictureHeader
{
public:
    enum class Decoding
    {
        Refused,
        Whole,    // by Qt's own decoder, at its full size
        RowByRow, // a PNG, through the PNG downscaler
        Reduced   // a JPEG, by its decoder at a reduced scale
    };

    struct Limits
    {
        qint64 wholePixels = 0;
        qint64 decoderBytes = 0;
    };

    // Reads what the judgement needs from `device`, open and seekable, from
    // its start, and leaves it at its start.
    PictureHeader(QIODevice& device, const Limits& limits);

    Decoding decoding() const { return how; }
    // The name of Qt's image format that decodes it ("png", "jpeg", "ico", …).
    QByteArray format() const { return name; }
    // The size it is stored at (before any orientation is applied).
    QSize size() const { return stored; }
    // The memory its decoder takes besides the picture itself, where that
    // is what decides.
    qint64 decoderBytes() const { return buffers; }
    // Why it is refused, in French; empty unless it is.
    QString refusal() const { return why; }
    // Refused as no picture at all, or one whose header is broken, rather
    // than for what its decoder would take or for its format.
    bool isDamaged() const { return broken; }

private:
    void judgePng(QIODevice& device, qint64 offset, bool embedded);
    void judgeJpeg(QIODevice& device);
    void judgeGif(QIODevice& device);
    void judgeBmp(QIODevice& device);
    void judgeIcon(QIODevice& device, int type);
    void judgeWebp(QIODevice& device);
    void judgePnm(QIODevice& device, char kind);
    void judgeUnknown(QIODevice& device);
    void wholeIfWithin(const QSize& size, const QString& what);
    void refuse(const QString& reason);
    void damaged(const char* format);

    Limits limits;
    Decoding how = Decoding::Refused;
    QByteArray name;
    QSize stored;
    qint64 buffers = 0;
    QString why;
    bool broken = false;
};

#endif
