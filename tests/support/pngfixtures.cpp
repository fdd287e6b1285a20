/*
 * Writes PNG files in two ways. One converts a picture to a chosen colour layout in memory,
 * collecting a palette on the way if needed, and lets libpng encode the rows. The other writes the
 * chunks itself and never holds all the pixels: each half of the picture is one row repeated, so a
 * deflated block of rows is copied as often as needed and the checksum of the copies is worked out
 * by arithmetic. That relies on blocks that end on a full flush and on one deflate stream serving
 * both halves in order.
 */
#include "tests/support/pngfixtures.h"

#include <QFile>
#include <QHash>
#include <QVector>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>

namespace {

// The length counts the data alone, while the CRC covers the type and the data, which is why those
// two are joined first.
void chunk(QFile& file, const char type[4], const QByteArray& data)
{
    uchar length[4];
    qToBigEndian(quint32(data.size()), length);
    file.write(reinterpret_cast<const char*>(length), 4);
    QByteArray body = QByteArray(type, 4) + data;
    file.write(body);
    uchar crc[4];
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc);
    file.write(reinterpret_cast<const char*>(crc), 4);
}

// The deflated form of `rows` copies of `row`, ending on a full flush, so that
// copies of it can follow one another in one stream.
QByteArray deflateRows(z_stream& stream, const QByteArray& row, int rows)
{
    QByteArray out;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (int i = 0; i < rows; ++i) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = uInt(row.size());
        // A full flush ends on a byte boundary and forgets the earlier input, so what follows
        // never refers back past it. With no rows the stream is left untouched and the result is
        // empty.
        const int flush = i == rows - 1 ? Z_FULL_FLUSH : Z_NO_FLUSH;
        // A full output buffer may mean that more is waiting inside deflate, so the loop goes on
        // until the input is used up and the buffer has room left.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - int(stream.avail_out));
        } while (stream.avail_out == 0 || stream.avail_in > 0);
    }
    return out;
}

// The Adler-32 of `count` copies of a block whose own checksum is `block`.
uLong repeatedAdler(uLong block, z_off_t blockLength, qint64 count)
{
    // Works by repeated doubling: `power` covers 1, 2, 4... blocks, and the ones matching the bits
    // of `count` are joined. A count of 5 joins 1 and 4. The order does not matter as all blocks
    // are alike, and a count of 0 gives the checksum of no data.
    uLong total = adler32(0, nullptr, 0);
    uLong power = block;
    z_off_t powerLength = blockLength;
    for (; count > 0; count >>= 1) {
        if (count & 1)
            total = adler32_combine(total, power, powerLength);
        power = adler32_combine(power, power, powerLength);
        powerLength *= 2;
    }
    return total;
}

// Opened and released by PngFixtures::write, so that nothing is lost when libpng jumps out of
// writeRows.
struct Writer
{
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// An error in libpng jumps back to the setjmp and ends in false. The containers belong to the
// caller because such a jump must not skip destructors; keep objects that have one out of this
// function.
bool writeRows(Writer& writer, int width, int height, int colourType, int bitDepth, bool interlaced,
               QVector<png_color>& palette, QVector<png_byte>& alphas, QVector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(writer.png)))
        return false;
    png_init_io(writer.png, writer.file);
    png_set_IHDR(writer.png, writer.info, png_uint_32(width), png_uint_32(height), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(writer.png, writer.info, palette.data(), palette.size());
        // One alpha per palette entry, matched by index, so both vectors must be equally long.
        png_set_tRNS(writer.png, writer.info, alphas.data(), alphas.size(), nullptr);
    }
    png_write_info(writer.png, writer.info);
    // Takes all the rows at once, since interlacing goes over the picture in several passes.
    png_write_image(writer.png, rows.data());
    png_write_end(writer.png, writer.info);
    return true;
}

} // namespace

bool PngFixtures::write(const QString& path, const QImage& picture, Layout layout, bool interlaced)
{
    // Gives the bytes in the order R, G, B, A on any machine, with the colours not multiplied by
    // alpha.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    const int width = rgba.width();
    const int height = rgba.height();
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    int bytesPerPixel = 3;
    switch (layout) {
    case Layout::Rgb8:
        break;
    case Layout::Rgba8:
        colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        bytesPerPixel = 4;
        break;
    case Layout::Rgb16:
        bitDepth = 16;
        bytesPerPixel = 6;
        break;
    case Layout::Gray8:
        colourType = PNG_COLOR_TYPE_GRAY;
        bytesPerPixel = 1;
        break;
    case Layout::Gray1:
        colourType = PNG_COLOR_TYPE_GRAY;
        bitDepth = 1;
        // More than the eighth of a byte a pixel needs: the rows are longer than libpng reads, and
        // only their first bytes are used.
        bytesPerPixel = 1;
        break;
    case Layout::GrayAlpha8:
        colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        bytesPerPixel = 2;
        break;
    case Layout::Palette8:
        colourType = PNG_COLOR_TYPE_PALETTE;
        bytesPerPixel = 1;
        break;
    }

    QVector<png_color> palette;
    QVector<png_byte> alphas;
    QHash<quint32, int> entries;
    // The zero fill matters for Gray1, which only ever sets bits.
    QVector<QByteArray> data(height, QByteArray(width * bytesPerPixel, '\0'));
    for (int y = 0; y < height; ++y) {
        const uchar* in = rgba.constScanLine(y);
        auto* out = reinterpret_cast<uchar*>(data[y].data());
        for (int x = 0; x < width; ++x, in += 4) {
            const int grey = qGray(in[0], in[1], in[2]);
            switch (layout) {
            case Layout::Rgb8:
                std::copy(in, in + 3, out + 3 * x);
                break;
            case Layout::Rgba8:
                std::copy(in, in + 4, out + 4 * x);
                break;
            case Layout::Rgb16:
                for (int c = 0; c < 3; ++c)
                    out[6 * x + 2 * c] = out[6 * x + 2 * c + 1] = in[c];
                break;
            case Layout::Gray8:
                out[x] = uchar(grey);
                break;
            case Layout::Gray1:
                if (grey >= 128)
                    out[x / 8] |= uchar(0x80 >> (x % 8));
                break;
            case Layout::GrayAlpha8:
                out[2 * x] = uchar(grey);
                out[2 * x + 1] = in[3];
                break;
            case Layout::Palette8: {
                // Alpha is part of the key, so one colour at two opacities takes two entries.
                // Entries are numbered in order of first appearance, and the index has one byte,
                // so a picture may have at most 256 of them.
                const quint32 key = quint32(in[0]) << 24 | quint32(in[1]) << 16 | quint32(in[2]) << 8 | in[3];
                auto found = entries.find(key);
                if (found == entries.end()) {
                    found = entries.insert(key, palette.size());
                    palette.append(png_color{in[0], in[1], in[2]});
                    alphas.append(in[3]);
                }
                out[x] = uchar(found.value());
                break;
            }
            }
        }
    }
    // These pointers lead into `data`, which must stay unchanged until the rows are written.
    QVector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(data[y].data());

    Writer writer;
    writer.file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!writer.file)
        return false;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    writer.info = writer.png ? png_create_info_struct(writer.png) : nullptr;
    const bool written = writer.info
                         && writeRows(writer, width, height, colourType, bitDepth, interlaced, palette, alphas, rows);
    png_destroy_write_struct(&writer.png, &writer.info);
    // Closing comes first in the condition so that it happens after a failed write too; an error
    // while closing also counts as failure.
    return std::fclose(writer.file) == 0 && written;
}

bool PngFixtures::writeHuge(const QString& path, int width, int height, const QColor& top, const QColor& bottom,
                            bool complete)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("\x89PNG\r\n\x1a\n", 8);
    // The bytes left at zero select the standard compression and filtering, and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    chunk(file, "IHDR", header);

    z_stream stream = {};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return false;
    // The zlib stream: its header comes with the first rows deflated.
    QByteArray compressed;
    uLong checksum = adler32(0, nullptr, 0);
    const int rowsPerBlock = 64;
    const QColor colours[2] = {top, bottom};
    // With an odd height the bottom band gets the extra row.
    const int bandRows[2] = {height / 2, height - height / 2};
    for (int band = 0; band < 2; ++band) {
        QByteArray row(1 + 3 * width, '\0'); // filter type 0, then the pixels
        for (int x = 0; x < width; ++x) {
            row[1 + 3 * x] = char(colours[band].red());
            row[2 + 3 * x] = char(colours[band].green());
            row[3 + 3 * x] = char(colours[band].blue());
        }
        const uLong rowSum = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(row.constData()),
                                     uInt(row.size()));
        // An incomplete file holds at most 3 rows of each band, though its header still announces
        // the full height; the zlib stream itself is properly ended.
        const int rows = complete ? bandRows[band] : qMin(bandRows[band], 3);
        // A picture 200 rows high has bands of 100: one block of 64 and 36 rows deflated singly
        // after it.
        const int blocks = rows / rowsPerBlock;
        if (blocks > 0) {
            const QByteArray block = deflateRows(stream, row, rowsPerBlock);
            // What a block holds after the first one: the first carries the zlib header.
            const QByteArray repeated = compressed.isEmpty() && band == 0 ? deflateRows(stream, row, rowsPerBlock)
                                                                          : block;
            compressed += block;
            for (int i = 1; i < blocks; ++i)
                compressed += repeated;
        }
        compressed += deflateRows(stream, row, rows - blocks * rowsPerBlock);
        // The factor is widened before multiplying, as a band's byte count can pass the range of
        // int.
        checksum = adler32_combine(checksum, repeatedAdler(rowSum, z_off_t(row.size()), rows),
                                   z_off_t(row.size()) * rows);
    }
    // The final empty block; deflate's own checksum, over the rows it saw, is
    // replaced by the one of all the rows.
    QByteArray buffer(64, '\0');
    // The rows have all been flushed out by now, so finishing takes a few bytes and a single call.
    stream.next_in = nullptr;
    stream.avail_in = 0;
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = uInt(buffer.size());
    deflate(&stream, Z_FINISH);
    compressed.append(buffer.constData(), buffer.size() - int(stream.avail_out) - 4);
    deflateEnd(&stream);
    QByteArray trailer(4, '\0');
    qToBigEndian(quint32(checksum), trailer.data());
    compressed += trailer;

    // A decoder joins consecutive IDAT chunks into one stream, so the cuts may fall anywhere; the
    // last piece is simply shorter.
    for (int at = 0; at < compressed.size(); at += 1 << 20)
        chunk(file, "IDAT", compressed.mid(at, 1 << 20));
    chunk(file, "IEND", QByteArray());
    return file.error() == QFileDevice::NoError;
}
