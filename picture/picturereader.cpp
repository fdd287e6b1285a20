/*
 * Opens a catalogue picture, has PictureHeader judge it, and then decodes it by the way that
 * judgement chose. The constructor settles the shown size and the decoder, and leaves `size`
 * invalid on refusal, which is what makes isReadable false. A later read computes the target size
 * and picks between QImageReader and PngDownscaler, both working on the same open file.
 */
#include "picture/picturereader.h"

#include "picture/pngdownscaler.h"
#include "base/regularfile.h"

#include <QFileInfo>

void PictureReader::capDecoderMemory(qint64 wholeDecodeLimit)
{
    // libjpeg reads its limit, in thousands of bytes, when each decoder is made.
    const qint64 bytes = 2 * wholeDecodeLimit * decoderBytesPerLimitPixel;
    // At the default limit this is 2 × 16,777,216 × 16 bytes, written as 536870. Limits under 32
    // pixels would divide down to 0, hence the minimum of 1.
    qputenv("JPEGMEM", QByteArray::number(qMax<qint64>(1, bytes / 1000)));
}

PictureReader::PictureReader(const QString& path, qint64 wholeDecodeLimit)
    : file(path)
{
    if (!RegularFile::open(file, QIODevice::ReadOnly)) {
        const QFileInfo info(path);
        why = info.exists() && !info.isFile() ? QStringLiteral("ce n'est pas un fichier ordinaire")
                                              : QStringLiteral("le fichier ne s'ouvre pas");
        return;
    }
    const PictureHeader header(file, {wholeDecodeLimit, wholeDecodeLimit * decoderBytesPerLimitPixel});
    decoding = header.decoding();
    if (decoding == PictureHeader::Decoding::Refused) {
        why = header.refusal();
        broken = header.isDamaged();
        return;
    }
    // The decoder judged, and no other that a guess from the name or the
    // content might pick.
    reader.setDevice(&file);
    reader.setFormat(header.format());
    reader.setAutoDetectImageFormat(false);
    // PngDownscaler applies no orientation, so a row-by-row PNG must not be declared as turned
    // either.
    reader.setAutoTransform(decoding != PictureHeader::Decoding::RowByRow);
    // The flag is a bit shared by all the quarter turns, 270° and the mirrored ones included,
    // which swap width and height.
    turned = reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90);
    size = turned ? header.size().transposed() : header.size();
}

bool PictureReader::isHuge() const
{
    return decoding == PictureHeader::Decoding::RowByRow || decoding == PictureHeader::Decoding::Reduced;
}

QImage PictureReader::read(const QSize& bounds, const std::atomic<bool>* stop)
{
    if (!isReadable() || bounds.isEmpty())
        return QImage();
    // The last step saves very thin pictures: 10000 × 10 within 100 × 100 scales to 100 × 0, and
    // becomes 100 × 1.
    const QSize target = size.scaled(bounds, Qt::KeepAspectRatio).boundedTo(size).expandedTo(QSize(1, 1));
    switch (decoding) {
    case PictureHeader::Decoding::Whole: {
        const QImage image = reader.read();
        if (image.isNull() || image.size() == target)
            return image;
        return image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    case PictureHeader::Decoding::RowByRow:
        // The downscaler reads from the current position and needs the PNG signature there.
        if (!file.seek(0))
            return QImage();
        return PngDownscaler::decode(file, target, stop);
    case PictureHeader::Decoding::Reduced:
        // The scaled size is the stored picture's; the turn comes after.
        reader.setScaledSize(turned ? target.transposed() : target);
        return reader.read();
    case PictureHeader::Decoding::Refused:
        break;
    }
    return QImage();
}
