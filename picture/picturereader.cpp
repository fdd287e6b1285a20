#include "picture/picturereader.h"

#include "picture/pngdownscaler.h"
#include "base/regularfile.h"

namespace {

// Formats whose decoders produce a reduced picture without holding the whole.
bool decodesReduced(const QByteArray& format)
{
    return format == "jpeg" || format == "jpg" || format == "webp";
}

} // namespace

PictureReader::PictureReader(const QString& path, qint64 wholeDecodeLimit)
    : file(path)
    , limit(wholeDecodeLimit)
{
    if (!RegularFile::open(file, QIODevice::ReadOnly))
        return;
    reader.setDevice(&file);
    format = reader.format();
    const QSize declared = reader.size();
    if (!format.isEmpty() && declared.isValid() && !declared.isEmpty())
        size = declared;
}

bool PictureReader::isHuge() const
{
    return qint64(size.width()) * size.height() > limit;
}

QImage PictureReader::read(const QSize& bounds, const std::atomic<bool>* stop)
{
    if (!isReadable() || bounds.isEmpty())
        return QImage();
    const QSize target = size.scaled(bounds, Qt::KeepAspectRatio).boundedTo(size).expandedTo(QSize(1, 1));
    if (!isHuge()) {
        QImage image = reader.read();
        if (image.isNull() || image.size() == target)
            return image;
        return image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (format == "png") {
        if (!file.seek(0))
            return QImage();
        return PngDownscaler::decode(file, target, stop);
    }
    if (decodesReduced(format)) {
        reader.setScaledSize(target);
        return reader.read();
    }
    return QImage();
}
