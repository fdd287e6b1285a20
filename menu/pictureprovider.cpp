/*
 * Turns a requested id back into a local path and returns that picture, reduced where needed to
 * fit both the request and the largest screen. An ordinary picture is read anew for each request,
 * while a huge one goes through the single kept copy, guarded by the mutex. Failure gives a null
 * image.
 */
#include "menu/pictureprovider.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QUrl>

const char PictureProvider::name[] = "picture";

PictureProvider::PictureProvider(const QSize& largestShown, qint64 wholeDecodeLimit)
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
    , largest(largestShown.expandedTo(QSize(1, 1)))
    , limit(wholeDecodeLimit)
{
}

QString PictureProvider::urlFor(const QUrl& fileUrl)
{
    return QStringLiteral("image://%1/%2").arg(QLatin1String(name), fileUrl.toString(QUrl::FullyEncoded));
}

void PictureProvider::stop()
{
    stopping.store(true);
}

QSize PictureProvider::boundsFor(const QSize& requestedSize) const
{
    // A side the image leaves unset (0 or less) is bounded by the screen alone.
    const int width = requestedSize.width() > 0 ? requestedSize.width() : largest.width();
    const int height = requestedSize.height() > 0 ? requestedSize.height() : largest.height();
    // With a largest size of 1920x1080, a request for 400x0 gives 400x1080 and one for 4000x300
    // gives 1920x300.
    return QSize(width, height).boundedTo(largest);
}

QImage PictureProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QImage image;
    const QString path = QUrl(id).toLocalFile();
    PictureReader reader(path, limit);
    const QSize bounds = boundsFor(requestedSize);
    if (!stopping.load() && !path.isEmpty() && reader.isReadable()) {
        if (!reader.isHuge()) {
            image = reader.read(bounds, &stopping);
        } else {
            const QFileInfo info(path);
            bool found = false;
            {
                QMutexLocker locker(&keptLock);
                // Size and modification time count too, so a file replaced under the same path is
                // decoded again.
                found = kept.path == path && kept.fileSize == info.size() && kept.modified == info.lastModified();
                if (found)
                    image = kept.image;
            }
            if (!found) {
                // Decoded to the largest size rather than to bounds, so that a later, bigger
                // request can also be served from the copy.
                image = reader.read(largest, &stopping);
                if (!stopping.load()) {
                    QMutexLocker locker(&keptLock);
                    kept = Kept{path, info.size(), info.lastModified(), image};
                }
            }
            // The last bound prevents enlarging: 800x600 in bounds of 1600x1600 scales to
            // 1600x1200, then comes back to 800x600.
            const QSize fitted = image.size().scaled(bounds, Qt::KeepAspectRatio).boundedTo(image.size());
            if (!image.isNull() && fitted != image.size())
                image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    if (size)
        *size = image.size();
    return image;
}
