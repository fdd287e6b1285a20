#ifndef KORIMO_TESTS_PICTUREFIXTURES_H
#define KORIMO_TESTS_PICTUREFIXTURES_H

// Pictures made in memory for the picture tests and the fuzz seeds, most of
// them with headers that lie: a few bytes whose header announces a picture
// that its decoder would allocate whole (a progressive JPEG's coefficients, a
// GIF's screen, a bitmap's rows), an icon whose directory says 16 × 16 around a
// larger PNG, phone photos with an EXIF orientation, and SVG drawings. No
// state; any thread.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

class PictureFixtures
{
public:
    PictureFixtures() = delete;

    // Top half `top`, bottom half `bottom`.
    static QImage bands(const QSize& size, const QColor& top, const QColor& bottom);
    // `image` as a JPEG, in one scan or progressive.
    static QByteArray jpeg(const QImage& image, bool progressive);
    // `jpeg` with the size in its frame header replaced.
    static QByteArray withDeclaredSize(QByteArray jpeg, const QSize& size);
    // `jpeg` with an EXIF segment carrying `orientation` (1 to 8).
    static QByteArray withOrientation(const QByteArray& jpeg, int orientation);
    // An icon of one entry, `entry` (a PNG or a bitmap), whose directory says `listed`.
    static QByteArray icon(const QByteArray& entry, const QSize& listed);
    // A GIF of one 1 × 1 frame placed at `frameAt`, on a screen of `screen`.
    static QByteArray gif(const QSize& screen, const QSize& frame, const QPoint& frameAt = QPoint());
    // A bitmap's headers for `size` and no rows.
    static QByteArray bmpHeader(const QSize& size);
    // A WebP's first chunk, "VP8 ", "VP8L" or "VP8X", for `size`, and nothing decodable.
    static QByteArray webpHeader(const QByteArray& chunk, const QSize& size);
    // A binary PPM header for `size` and a few pixels.
    static QByteArray ppmHeader(const QSize& size);
    // An SVG drawing of a square; with `imageHref`, it also names that as an <image>.
    static QByteArray svg(const QString& imageHref = QString());
};

#endif
