#ifndef KORIMO_PICTUREPROVIDER_H
#define KORIMO_PICTUREPROVIDER_H

// The menu's source of species pictures: "image://picture/" followed by a
// picture's local-file URL. Qt Quick asks for each picture on its own
// image-loading thread, never on the GUI thread, at most at the size the image
// is shown (its sourceSize), and gets it read by PictureReader. A huge picture
// is decoded once, to fit the largest screen, and that copy is kept (the last
// one only), so that the species card, the enlarged picture and every resize
// are scaled from it instead of decoding it again. Owned by the QML engine;
// requestImage runs on the loading thread, stop() on any.

#include "picture/picturereader.h"

#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>

#include <atomic>

class PictureProvider : public QQuickImageProvider
{
public:
    // The name it is registered under with the engine.
    static const char name[];

    // `largestShown`: the largest size a picture can be shown at, in device
    // pixels; no picture is decoded larger.
    explicit PictureProvider(const QSize& largestShown,
                             qint64 wholeDecodeLimit = PictureReader::defaultWholeDecodeLimit);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Makes a decode in progress give up and every later request fail: the
    // menu is going away, and its engine waits for the loading thread.
    void stop();

    // The provider's URL for a picture's local-file URL.
    static QString urlFor(const QUrl& fileUrl);

private:
    struct Kept
    {
        QString path;
        qint64 fileSize = -1;
        QDateTime modified;
        QImage image;
    };

    QSize boundsFor(const QSize& requestedSize) const;

    QSize largest;
    qint64 limit;
    std::atomic<bool> stopping{false};
    QMutex keptLock;
    Kept kept;
};

#endif
