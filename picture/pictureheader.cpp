/*
 * Recognises a picture's format by its opening bytes and works out from header fields whether it
 * can be decoded whole, row by row, reduced, or not at all. The constructor picks one judge
 * function, which walks that format's header through bytesAt and the two endian readers. The judge
 * leaves its verdict in shared members: format name, stored size, buffer estimate, and either a
 * way of decoding or a reason for refusal. Broken headers go through damaged, exceeded limits
 * through refuse alone. An icon that holds a PNG passes from judgeIcon on to judgePng.
 */
#include "picture/pictureheader.h"

#include <QIODevice>
#include <QImageReader>
#include <QLocale>

namespace {

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

// Segments looked at before a JPEG's first scan, and blocks before a GIF's
// first frame: real files have a few dozen.
constexpr int markerBudget = 4096;
// libpng refuses wider rows on its own; the downscaler holds two of them.
constexpr qint64 widestPngRow = 1000000;
// The coefficients of one 8 × 8 block of one component.
constexpr qint64 bytesPerBlock = 64 * 2;

// May return fewer bytes than asked, or none when the offset is negative or the seek fails, so
// callers check the size before indexing.
QByteArray bytesAt(QIODevice& device, qint64 offset, int length)
{
    if (offset < 0 || !device.seek(offset))
        return QByteArray();
    return device.read(length);
}

// The caller guarantees that at + width bytes exist; width is at most 4, or the value would
// overflow. Bytes 01 02 give 258.
quint32 bigEndian(const QByteArray& bytes, int at, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

quint32 littleEndian(const QByteArray& bytes, int at, int width)
{
    quint32 value = 0;
    // Runs from the last byte down so that the first ends up lowest: 40 01 gives 0x0140, 320.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

qint64 pixelsOf(const QSize& size)
{
    // Widened before multiplying: 100000 × 100000 does not fit in 32 bits.
    return qint64(size.width()) * size.height();
}

QString number(qint64 value)
{
    return QLocale(QLocale::French).toString(value);
}

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1 × %2 pixels").arg(size.width()).arg(size.height());
}

QString mebibytes(qint64 bytes)
{
    // Rounds up, so an amount one byte over 256 MiB reads 257 and not the same figure as the
    // limit.
    return QStringLiteral("%1 Mio").arg(number((bytes + (1 << 20) - 1) >> 20));
}

// For a value of zero or more and a positive divisor: 17 by 8 gives 3.
qint64 ceilDiv(qint64 value, qint64 by)
{
    return (value + by - 1) / by;
}

} // namespace

PictureHeader::PictureHeader(QIODevice& device, const Limits& limits)
    : limits(limits)
{
    // Sixteen bytes cover the longest test below, RIFF's, which looks at bytes 8 to 11. The icon
    // test compares two zero bytes with an explicit length, since a C string would end at the
    // first of them.
    const QByteArray start = bytesAt(device, 0, 16);
    if (start.startsWith(pngSignature))
        judgePng(device, 0, false);
    else if (start.startsWith("\xff\xd8\xff"))
        judgeJpeg(device);
    else if (start.startsWith("GIF87a") || start.startsWith("GIF89a"))
        judgeGif(device);
    else if (start.startsWith("BM"))
        judgeBmp(device);
    else if (start.size() >= 6 && start.startsWith(QByteArray("\0\0", 2)) && (start.at(2) == 1 || start.at(2) == 2)
             && start.at(3) == 0 && littleEndian(start, 4, 2) > 0)
        judgeIcon(device, start.at(2));
    else if (start.size() >= 12 && start.startsWith("RIFF") && start.mid(8, 4) == "WEBP")
        judgeWebp(device);
    else if (start.size() >= 2 && start.at(0) == 'P' && start.at(1) >= '1' && start.at(1) <= '6')
        judgePnm(device, start.at(1));
    else
        judgeUnknown(device);
    // The caller hands the same device to a decoder next, which expects the picture from its first
    // byte.
    device.seek(0);
}

void PictureHeader::refuse(const QString& reason)
{
    how = Decoding::Refused;
    why = reason;
}

void PictureHeader::damaged(const char* format)
{
    refuse(QStringLiteral("en-tête %1 abîmé").arg(QLatin1String(format)));
    broken = true;
}

// For the formats with no row-by-row or reduced path: either the whole picture fits the limit or
// it is refused. `how` is still Refused on entry, and becomes Whole only in the last branch.
void PictureHeader::wholeIfWithin(const QSize& size, const QString& what)
{
    if (size.isEmpty()) {
        refuse(QStringLiteral("%1 sans pixels").arg(what));
    } else if (pixelsOf(size) > limits.wholePixels) {
        refuse(QStringLiteral("%1 de %2, plus que les %3 pixels décodés d'un seul tenant")
                   .arg(what, sizeText(size), number(limits.wholePixels)));
    } else {
        how = Decoding::Whole;
    }
}

// The offset is 0 for a PNG file and the image's position for one inside an icon. In the second
// case the name set by judgeIcon stays, because the icon decoder is the one that will read it.
void PictureHeader::judgePng(QIODevice& device, qint64 offset, bool embedded)
{
    if (!embedded)
        name = "png";
    // Signature, then the first chunk's length and type, then width and height: hence the type at
    // 12 and the sizes at 16 and 20.
    const QByteArray header = bytesAt(device, offset, 8 + 8 + 8);
    if (header.size() < 24 || header.mid(12, 4) != "IHDR") {
        damaged("PNG");
        return;
    }
    const quint32 width = bigEndian(header, 16, 4);
    const quint32 height = bigEndian(header, 20, 4);
    // PNG limits both sides to 2^31 - 1, which also makes the casts to int below lossless.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
        damaged("PNG");
        return;
    }
    stored = QSize(int(width), int(height));
    if (embedded) {
        // The icon decoder reads its PNG whole, whatever its directory says.
        if (pixelsOf(stored) <= limits.wholePixels)
            how = Decoding::Whole;
        else
            refuse(QStringLiteral("icône dont l'image PNG intérieure fait %1, plus que les %2 pixels décodés d'un "
                                  "seul tenant")
                       .arg(sizeText(stored), number(limits.wholePixels)));
        return;
    }
    if (pixelsOf(stored) <= limits.wholePixels) {
        how = Decoding::Whole;
    } else if (width <= widestPngRow) {
        how = Decoding::RowByRow;
        // Two rows at eight bytes a pixel; widestPngRow keeps this at 16,000,000 bytes or less.
        buffers = 2 * qint64(width) * 8;
    } else {
        refuse(QStringLiteral("PNG de %1 pixels de large, plus que le million que korimo lit ligne à ligne")
                   .arg(number(width)));
    }
}

void PictureHeader::judgeJpeg(QIODevice& device)
{
    name = "jpeg";
    // A component's sampling factors, relative to the largest in the frame: 2 × 2 beside 1 × 1
    // means the second is stored at half the width and height.
    struct Component
    {
        int horizontal = 1;
        int vertical = 1;
    };
    QVector<Component> components;
    int frameMarker = -1;
    int scanComponents = -1;
    qint64 at = 2;
    // Goes from marker to marker until the first scan header sets scanComponents. Fill bytes and
    // markers without a length use up the budget too, so a long run of them still ends.
    for (int segment = 0; segment < markerBudget && scanComponents < 0; ++segment) {
        // Two bytes are enough for a marker that stands alone; the length is only required further
        // down, once the code is known to carry one.
        const QByteArray marker = bytesAt(device, at, 4);
        if (marker.size() < 2 || quint8(marker.at(0)) != 0xff) {
            damaged("JPEG");
            return;
        }
        const int code = quint8(marker.at(1));
        // Moves one byte, not two, as the second ff may itself begin the marker: in ff ff c0 the
        // next read starts at ff c0.
        if (code == 0xff) { // fill byte
            ++at;
            continue;
        }
        if (code == 0x01 || (code >= 0xd0 && code <= 0xd7)) { // no length
            at += 2;
            continue;
        }
        if (code == 0xd8 || code == 0xd9 || marker.size() < 4) {
            damaged("JPEG");
            return;
        }
        // The length counts its own two bytes but not the marker's: under 2 is impossible, the
        // body is length - 2, and the next marker lies 2 + length further on.
        const qint64 length = bigEndian(marker, 2, 2);
        if (length < 2) {
            damaged("JPEG");
            return;
        }
        // c4, c8 and cc fall inside the range of frame markers but do not start a frame: they are
        // Huffman tables, a reserved code and arithmetic conditioning.
        const bool frame = code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
        if (frame) {
            const QByteArray body = bytesAt(device, at + 4, int(length - 2));
            // The body holds precision, height, width and a component count in 6 bytes, then 3
            // bytes a component. A second frame before the scan is also taken as damage.
            if (frameMarker >= 0 || body.size() < 6 || body.size() < 6 + 3 * quint8(body.at(5))) {
                damaged("JPEG");
                return;
            }
            frameMarker = code;
            stored = QSize(int(bigEndian(body, 3, 2)), int(bigEndian(body, 1, 2)));
            const int count = quint8(body.at(5));
            for (int c = 0; c < count; ++c) {
                // The middle byte of the three packs both factors: 0x21 is 2 across and 1 down.
                const int factors = quint8(body.at(6 + 3 * c + 1));
                components.append(Component{factors >> 4, factors & 0x0f});
            }
        } else if (code == 0xda) {
            const QByteArray body = bytesAt(device, at + 4, 1);
            if (body.isEmpty()) {
                damaged("JPEG");
                return;
            }
            // The number of components in the first scan; fewer than the frame has means that more
            // scans follow.
            scanComponents = quint8(body.at(0));
        }
        at += 2 + length;
    }
    if (frameMarker < 0 || scanComponents < 0 || components.isEmpty()) {
        damaged("JPEG");
        return;
    }
    // Baseline, extended, progressive, and their arithmetic-coded forms: what libjpeg decodes.
    const bool progressive = frameMarker == 0xc2 || frameMarker == 0xca;
    if (frameMarker != 0xc0 && frameMarker != 0xc1 && frameMarker != 0xc9 && !progressive) {
        refuse(QStringLiteral("JPEG d'un codage que son décodeur ne lit pas"));
        return;
    }
    if (stored.isEmpty()) {
        damaged("JPEG");
        return;
    }
    int widest = 1;
    int tallest = 1;
    for (const Component& component : components) {
        // The range JPEG allows. Excluding 0 also matters to the divisions by these factors below.
        if (component.horizontal < 1 || component.horizontal > 4 || component.vertical < 1 || component.vertical > 4) {
            damaged("JPEG");
            return;
        }
        widest = qMax(widest, component.horizontal);
        tallest = qMax(tallest, component.vertical);
    }
    // A picture in several scans is gathered whole, as coefficients, before
    // any of it is drawn, at whatever scale it is drawn.
    if (progressive || scanComponents < components.size()) {
        for (const Component& component : components) {
            // The inner division counts the component's blocks, the outer one rounds up to a
            // multiple of its sampling factor. For 1000 × 1000 with factors 2 × 2, 1 × 1, 1 × 1:
            // the first has 125 blocks a side, rounded to 126, the others 63, so 2,032,128 + 2 ×
            // 508,032 = 3,048,192 bytes.
            const qint64 columns = ceilDiv(ceilDiv(qint64(stored.width()) * component.horizontal, 8 * widest),
                                           component.horizontal)
                                   * component.horizontal;
            const qint64 rows = ceilDiv(ceilDiv(qint64(stored.height()) * component.vertical, 8 * tallest),
                                        component.vertical)
                                * component.vertical;
            buffers += columns * rows * bytesPerBlock;
        }
    }
    const QString what = progressive ? QStringLiteral("JPEG progressif") : QStringLiteral("JPEG");
    // Tested before the pixel counts, because drawing at a smaller scale does not shrink the
    // coefficients. For a single-scan picture `buffers` is still 0 and this passes.
    if (buffers > limits.decoderBytes) {
        refuse(QStringLiteral("%1 de %2 : son décodeur prendrait %3, plus que les %4 permis")
                   .arg(what, sizeText(stored), mebibytes(buffers), mebibytes(limits.decoderBytes)));
    } else if (pixelsOf(stored) <= limits.wholePixels) {
        how = Decoding::Whole;
    } else if (ceilDiv(stored.width(), 8) * ceilDiv(stored.height(), 8) <= limits.wholePixels) {
        how = Decoding::Reduced;
    } else {
        refuse(QStringLiteral("%1 de %2 : même décodé au huitième, plus que les %3 pixels décodés d'un seul tenant")
                   .arg(what, sizeText(stored), number(limits.wholePixels)));
    }
}

void PictureHeader::judgeGif(QIODevice& device)
{
    name = "gif";
    const QByteArray screen = bytesAt(device, 6, 7);
    if (screen.size() < 7) {
        damaged("GIF");
        return;
    }
    const QSize screenSize(int(littleEndian(screen, 0, 2)), int(littleEndian(screen, 2, 2)));
    const int flags = quint8(screen.at(4));
    // Skips the 6-byte signature, the 7-byte screen descriptor and the global colour table if
    // flagged. Low bits of 7 mean 2 << 7 = 256 colours, 768 bytes, so the first block is at 781.
    qint64 at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    for (int block = 0; block < markerBudget; ++block) {
        const QByteArray kind = bytesAt(device, at, 2);
        // 0x3b is the trailer: the file ends before any frame.
        if (kind.isEmpty() || kind.at(0) == 0x3b) {
            damaged("GIF");
            return;
        }
        // 0x2c opens a frame, and the first one settles the judgement.
        if (kind.at(0) == 0x2c) {
            const QByteArray frame = bytesAt(device, at + 1, 8);
            if (frame.size() < 8) {
                damaged("GIF");
                return;
            }
            const int left = int(littleEndian(frame, 0, 2));
            const int top = int(littleEndian(frame, 2, 2));
            const QSize frameSize(int(littleEndian(frame, 4, 2)), int(littleEndian(frame, 6, 2)));
            stored = screenSize.isEmpty() ? frameSize : screenSize;
            if (stored.isEmpty()) {
                damaged("GIF");
                return;
            }
            // The decoder's picture covers the screen and the frame both.
            const QSize covered(qMax(screenSize.width(), left + frameSize.width()),
                                qMax(screenSize.height(), top + frameSize.height()));
            wholeIfWithin(covered, QStringLiteral("GIF"));
            return;
        }
        if (kind.at(0) != 0x21 || kind.size() < 2) {
            damaged("GIF");
            return;
        }
        // An extension: its label, then sub-blocks up to an empty one.
        at += 2;
        for (;;) {
            const QByteArray length = bytesAt(device, at, 1);
            if (length.isEmpty()) {
                damaged("GIF");
                return;
            }
            // Steps over the length byte and its data, so after the empty sub-block `at` is
            // already on the next block. The cast keeps lengths above 127 from going negative.
            at += 1 + quint8(length.at(0));
            if (length.at(0) == 0)
                break;
            // Sub-blocks draw on the same counter as blocks, so one endless extension cannot
            // outlast the budget.
            if (++block >= markerBudget) {
                damaged("GIF");
                return;
            }
        }
    }
    damaged("GIF");
}

void PictureHeader::judgeBmp(QIODevice& device)
{
    name = "bmp";
    // Starts after the 14-byte file header; 12 bytes reach the end of the height in both layouts
    // below.
    const QByteArray info = bytesAt(device, 14, 12);
    if (info.size() < 12) {
        damaged("BMP");
        return;
    }
    const quint32 infoSize = littleEndian(info, 0, 4);
    // The old 12-byte header has 16-bit sides; the later ones have 32-bit sides.
    if (infoSize == 12) {
        stored = QSize(int(littleEndian(info, 4, 2)), int(littleEndian(info, 6, 2)));
    } else if (infoSize >= 16) {
        // Signed: a negative height is a picture stored top row first.
        const qint64 width = qint32(littleEndian(info, 4, 4));
        const qint64 height = qint32(littleEndian(info, 8, 4));
        // Taken in 64 bits because the magnitude of -2^31 does not fit an int; such a side is
        // rejected here.
        if (qAbs(width) > 0x7fffffff || qAbs(height) > 0x7fffffff) {
            damaged("BMP");
            return;
        }
        stored = QSize(int(qAbs(width)), int(qAbs(height)));
    } else {
        damaged("BMP");
        return;
    }
    wholeIfWithin(stored, QStringLiteral("BMP"));
}

void PictureHeader::judgeIcon(QIODevice& device, int type)
{
    name = type == 2 ? "cur" : "ico";
    // Qt's icon decoder reads the first entry of the directory.
    const QByteArray entry = bytesAt(device, 6, 16);
    if (entry.size() < 16) {
        damaged("ICO");
        return;
    }
    const qint64 offset = littleEndian(entry, 12, 4);
    // The decoder takes the entry's bytes in one read of the size listed.
    const qint64 length = littleEndian(entry, 8, 4);
    // Both are 32-bit values held in 64 bits, so the sum cannot wrap round and slip under the
    // file's size.
    if (offset + length > device.size()) {
        damaged("ICO");
        return;
    }
    const QByteArray image = bytesAt(device, offset, 16);
    if (image.startsWith(pngSignature)) {
        judgePng(device, offset, true);
        return;
    }
    if (image.size() < 12 || littleEndian(image, 0, 4) < 12) {
        damaged("ICO");
        return;
    }
    // A bitmap entry stores its mask below its colours: twice the height.
    const qint64 width = qint32(littleEndian(image, 4, 4));
    const qint64 height = qint32(littleEndian(image, 8, 4));
    // A 32 × 32 icon lists a height of 64, halved here. The clamp is for a width of -2^31, whose
    // magnitude is one more than an int holds.
    stored = QSize(int(qMin<qint64>(qAbs(width), 0x7fffffff)), int(qMin<qint64>(qAbs(height) / 2, 0x7fffffff)));
    wholeIfWithin(stored, QStringLiteral("icône"));
}

void PictureHeader::judgeWebp(QIODevice& device)
{
    name = "webp";
    // The first chunk after the 12-byte RIFF header: 8 bytes of type and length, then the 10 bytes
    // of payload that the longest layout needs.
    const QByteArray chunk = bytesAt(device, 12, 8 + 10);
    if (chunk.size() < 8 + 10) {
        damaged("WebP");
        return;
    }
    const QByteArray kind = chunk.left(4);
    if (kind == "VP8 " && chunk.mid(8 + 3, 3) == "\x9d\x01\x2a") {
        // The sides are the low 14 bits of each field; the top two bits are a scaling hint for
        // display.
        stored = QSize(int(littleEndian(chunk, 8 + 6, 2) & 0x3fff), int(littleEndian(chunk, 8 + 8, 2) & 0x3fff));
    } else if (kind == "VP8L" && quint8(chunk.at(8)) == 0x2f) {
        // Both sides are stored less one in 14 bits each, width lowest: 640 × 480 is stored as 639
        // and 479.
        const quint32 bits = littleEndian(chunk, 8 + 1, 4);
        stored = QSize(int(bits & 0x3fff) + 1, int((bits >> 14) & 0x3fff) + 1);
    } else if (kind == "VP8X") {
        stored = QSize(int(littleEndian(chunk, 8 + 4, 3)) + 1, int(littleEndian(chunk, 8 + 7, 3)) + 1);
    } else {
        damaged("WebP");
        return;
    }
    // Qt's decoder gives no reduced scale: the whole canvas is decoded.
    wholeIfWithin(stored, QStringLiteral("WebP"));
}

void PictureHeader::judgePnm(QIODevice& device, char kind)
{
    name = kind == '1' || kind == '4' ? "pbm" : kind == '2' || kind == '5' ? "pgm" : "ppm";
    const QByteArray text = bytesAt(device, 2, 1024);
    // Width and height, each after blanks and comments.
    qint64 values[2] = {-1, -1};
    int at = 0;
    for (qint64& value : values) {
        // Loops because several comment lines may follow one another; the newline that ends each
        // is skipped as a blank on the next turn.
        for (;;) {
            while (at < text.size() && QByteArray(" \t\r\n\v\f").contains(text.at(at)))
                ++at;
            if (at >= text.size() || text.at(at) != '#')
                break;
            while (at < text.size() && text.at(at) != '\n')
                ++at;
        }
        const int begin = at;
        // Ten digits are enough for 2147483647 and too few to overflow 64 bits. With no digit at
        // all the conversion fails, and the header counts as damaged.
        while (at < text.size() && text.at(at) >= '0' && text.at(at) <= '9' && at - begin < 10)
            ++at;
        bool ok = false;
        value = text.mid(begin, at - begin).toLongLong(&ok);
        if (!ok || value > 0x7fffffff) {
            damaged("PNM");
            return;
        }
    }
    stored = QSize(int(values[0]), int(values[1]));
    wholeIfWithin(stored, QString::fromLatin1(name.toUpper()));
}

void PictureHeader::judgeUnknown(QIODevice& device)
{
    // Qt's plugins only look at the first bytes to tell their format.
    device.seek(0);
    const QByteArray format = QImageReader::imageFormat(&device);
    // Content no plugin recognises is marked broken; a format Qt knows but that has no judge here
    // is refused by name without that mark.
    if (format.isEmpty()) {
        refuse(QStringLiteral("ni PNG, ni JPEG, ni un autre format que korimo lit (GIF, BMP, ICO, WebP, PBM, PGM, "
                              "PPM), ou abîmée"));
        broken = true;
    } else {
        refuse(QStringLiteral("image %1, un format que korimo ne lit pas").arg(QString::fromLatin1(format.toUpper())));
    }
}
