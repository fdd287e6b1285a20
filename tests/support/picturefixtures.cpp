/*
 * Assembles picture files as byte arrays in memory. A JPEG starts as real encoder output, which
 * can then have its size overwritten in place or a segment inserted; both need a file that begins
 * with the two-byte start marker. The other binary formats are put together field by field in the
 * byte order each prescribes, and the sizes given go into the headers without a check against the
 * data behind them.
 */
#include "tests/support/picturefixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

namespace {

// Overwrites in place, so both `at` and `at + 1` must lie inside the array.
void putBigEndian16(QByteArray& bytes, int at, int value)
{
    bytes[at] = char((value >> 8) & 0xff);
    bytes[at + 1] = char(value & 0xff);
}

// Lowest byte first; bytes above `width` are dropped. 0x0136 in two bytes gives 36 01.
QByteArray littleEndian(quint32 value, int width)
{
    QByteArray bytes;
    for (int i = 0; i < width; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
    return bytes;
}

QByteArray bigEndian(quint32 value, int width)
{
    QByteArray bytes;
    for (int i = width - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xff));
    return bytes;
}

} // namespace

QImage PictureFixtures::bands(const QSize& size, const QColor& top, const QColor& bottom)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(top);
    // An odd row goes to the bottom: of 5 rows, 0 and 1 stay `top` and 2 to 4 become `bottom`.
    for (int y = size.height() / 2; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, bottom);
    return image;
}

QByteArray PictureFixtures::jpeg(const QImage& image, bool progressive)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? buffer.data() : QByteArray();
}

// Walks the segments to the first baseline, extended or progressive frame header and changes only
// the size there; the compressed data stays that of the old size. Without such a header the result
// is empty.
QByteArray PictureFixtures::withDeclaredSize(QByteArray jpeg, const QSize& size)
{
    for (int at = 2; at + 9 < jpeg.size();) {
        const int code = quint8(jpeg.at(at + 1));
        if (code == 0xc0 || code == 0xc1 || code == 0xc2) {
            // After the marker, the length and one precision byte comes the height, before the
            // width.
            putBigEndian16(jpeg, at + 5, size.height());
            putBigEndian16(jpeg, at + 7, size.width());
            return jpeg;
        }
        // A segment's length counts its own two bytes but not the marker's: a length of 16 moves
        // on by 18.
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return QByteArray();
}

QByteArray PictureFixtures::withOrientation(const QByteArray& jpeg, int orientation)
{
    // A big-endian TIFF structure of one directory with one entry.
    QByteArray tiff = QByteArray("MM\0\x2a", 4) + bigEndian(8, 4) + bigEndian(1, 2);
    // The orientation tag, holding one 16-bit number. The value takes the first half of a
    // four-byte field, hence the two zero bytes after it.
    tiff += bigEndian(0x0112, 2) + bigEndian(3, 2) + bigEndian(1, 4) + bigEndian(quint32(orientation), 2)
            + bigEndian(0, 2);
    tiff += bigEndian(0, 4);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    // The length includes itself: 6 bytes of name and 26 of TIFF make 32, so 34 is written.
    const QByteArray segment = QByteArray("\xff\xe1", 2) + bigEndian(quint32(body.size() + 2), 2) + body;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray PictureFixtures::icon(const QByteArray& entry, const QSize& listed)
{
    QByteArray bytes = QByteArray("\0\0\1\0\1\0", 6);
    // Each size has one byte, so 256 is stored as 0, which is how an icon writes 256.
    bytes.append(char(listed.width() & 0xff));
    bytes.append(char(listed.height() & 0xff));
    bytes += QByteArray("\0\0\1\0\x20\0", 6);
    // The entry's data starts at 22, behind the header and the single directory entry.
    bytes += littleEndian(quint32(entry.size()), 4) + littleEndian(6 + 16, 4);
    return bytes + entry;
}

// Whatever size `frame` announces, the image data holds one pixel.
QByteArray PictureFixtures::gif(const QSize& screen, const QSize& frame, const QPoint& frameAt)
{
    QByteArray bytes("GIF89a");
    bytes += littleEndian(quint32(screen.width()), 2) + littleEndian(quint32(screen.height()), 2);
    // A global table of two colours, black and white.
    bytes += QByteArray("\x80\0\0\0\0\0\xff\xff\xff", 9);
    bytes += QByteArray("\x2c", 1) + littleEndian(quint32(frameAt.x()), 2) + littleEndian(quint32(frameAt.y()), 2)
             + littleEndian(quint32(frame.width()), 2) + littleEndian(quint32(frame.height()), 2);
    // One pixel of colour 0 in LZW with a minimum code size of 2, then the end.
    return bytes + QByteArray("\0\x02\x02\x44\x01\0\x3b", 7);
}

QByteArray PictureFixtures::bmpHeader(const QSize& size)
{
    QByteArray bytes("BM");
    // File size and row offset are both 54, 14 bytes of file header plus 40 of info header, so the
    // file ends where its rows would begin.
    bytes += littleEndian(54, 4) + littleEndian(0, 4) + littleEndian(54, 4);
    bytes += littleEndian(40, 4) + littleEndian(quint32(size.width()), 4) + littleEndian(quint32(size.height()), 4);
    bytes += littleEndian(1, 2) + littleEndian(24, 2) + QByteArray(24, '\0');
    return bytes;
}

QByteArray PictureFixtures::webpHeader(const QByteArray& chunk, const QSize& size)
{
    QByteArray body;
    if (chunk == "VP8 ") {
        body = QByteArray("\x10\x02\0\x9d\x01\x2a", 6) + littleEndian(quint32(size.width()), 2)
               + littleEndian(quint32(size.height()), 2);
    } else if (chunk == "VP8L") {
        // Both sizes are stored less one, in 14 bits each: 3 × 2 gives 2 | 1 << 14, or 0x4002.
        body = QByteArray("\x2f") + littleEndian(quint32(size.width() - 1) | (quint32(size.height() - 1) << 14), 4);
    } else {
        body = QByteArray(4, '\0') + littleEndian(quint32(size.width() - 1), 3)
               + littleEndian(quint32(size.height() - 1), 3);
    }
    body += QByteArray(32, '\0');
    const QByteArray chunks = chunk + littleEndian(quint32(body.size()), 4) + body;
    // The RIFF size counts everything after itself, so the four bytes of "WEBP" are added.
    return "RIFF" + littleEndian(quint32(4 + chunks.size()), 4) + "WEBP" + chunks;
}

QByteArray PictureFixtures::ppmHeader(const QSize& size)
{
    return QStringLiteral("P6\n%1 %2\n255\n").arg(size.width()).arg(size.height()).toLatin1() + QByteArray(12, '\x7f');
}

QByteArray PictureFixtures::svg(const QString& imageHref)
{
    QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"64\" height=\"64\">"
                                  "<rect width=\"64\" height=\"64\" fill=\"#2a8\"/>");
    // Escaping keeps a quote or an ampersand in the reference from breaking the attribute.
    if (!imageHref.isEmpty())
        text += QStringLiteral("<image x=\"0\" y=\"0\" width=\"32\" height=\"32\" xlink:href=\"%1\"/>")
                    .arg(imageHref.toHtmlEscaped());
    return (text + QStringLiteral("</svg>\n")).toUtf8();
}
