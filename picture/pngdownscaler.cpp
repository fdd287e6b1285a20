#include "picture/pngdownscaler.h"

#include <QIODevice>
#include <QVector>

#include <png.h>

#include <csetjmp>
#include <memory>

namespace {

// Sums the decoded rows into the rows of the result. An input pixel (x, y)
// belongs to the result's pixel (x * width / inWidth, y * height / inHeight).
// Colours are summed weighted by their alpha, so that transparent pixels lend
// the mean no colour, and the result is premultiplied.
class BlockMean
{
public:
    BlockMean(const QSize& input, const QSize& output)
        : in(input)
        , image(output, QImage::Format_ARGB32_Premultiplied)
        , sums(output.width() * 4, 0)
        , columnOf(input.width())
        , columnCounts(output.width(), 0)
    {
        for (int x = 0; x < in.width(); ++x) {
            columnOf[x] = int(qint64(x) * output.width() / in.width());
            ++columnCounts[columnOf[x]];
        }
    }

    bool isValid() const { return !image.isNull(); }

    // One row of RGBA, 8 bits a channel.
    void addRow(const png_byte* row)
    {
        const int outRow = int(qint64(inRow) * image.height() / in.height());
        if (outRow != currentRow) {
            flush();
            currentRow = outRow;
        }
        quint64* sum = sums.data();
        for (int x = 0; x < in.width(); ++x, row += 4) {
            quint64* cell = sum + 4 * columnOf[x];
            const quint32 alpha = row[3];
            cell[0] += row[0] * alpha;
            cell[1] += row[1] * alpha;
            cell[2] += row[2] * alpha;
            cell[3] += alpha;
        }
        ++rowsInCurrent;
        ++inRow;
    }

    QImage finish()
    {
        flush();
        return inRow == in.height() ? image : QImage();
    }

private:
    void flush()
    {
        if (rowsInCurrent == 0)
            return;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(currentRow));
        for (int x = 0; x < image.width(); ++x) {
            quint64* cell = sums.data() + 4 * x;
            const quint64 count = quint64(columnCounts[x]) * quint64(rowsInCurrent);
            const auto colour = [&](int channel) { return int((cell[channel] + count * 255 / 2) / (count * 255)); };
            line[x] = qRgba(colour(0), colour(1), colour(2), int((cell[3] + count / 2) / count));
            cell[0] = cell[1] = cell[2] = cell[3] = 0;
        }
        rowsInCurrent = 0;
    }

    QSize in;
    QImage image;
    QVector<quint64> sums;
    QVector<int> columnOf;
    QVector<int> columnCounts;
    int inRow = 0;
    int currentRow = 0;
    int rowsInCurrent = 0;
};

// What the decoding steps share. libpng leaves an error by longjmp, which skips
// the frames it crosses: those hold nothing that needs destroying, and this
// outlives them.
struct Decoding
{
    QIODevice* device = nullptr;
    QSize bounds;
    const std::atomic<bool>* stop = nullptr;
    QVector<png_byte> row;
    std::unique_ptr<BlockMean> mean;
};

void readFromDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto* decoding = static_cast<Decoding*>(png_get_io_ptr(png));
    if (decoding->device->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the picture ends early");
}

// libpng's own handlers would print; a picture that cannot be read stays silent.
void failSilently(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void warnNowhere(png_structp, png_const_charp) {}

// The decoding itself; every error leaves it through longjmp.
void decodeRows(png_structp png, png_infop info, Decoding& decoding)
{
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;

    // Every kind of PNG becomes 8-bit RGBA.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !transparency)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Without interlace handling libpng hands out the passes' own rows, the
    // first pass first.
    png_read_update_info(png, info);

    const QSize full(int(qMin<png_uint_32>(width, PNG_UINT_31_MAX)), int(qMin<png_uint_32>(height, PNG_UINT_31_MAX)));
    const QSize input = interlaced ? QSize((full.width() + 7) / 8, (full.height() + 7) / 8) : full;
    QSize output = full.scaled(decoding.bounds, Qt::KeepAspectRatio).boundedTo(input);
    output = output.expandedTo(QSize(1, 1));
    decoding.row.resize(int(png_get_rowbytes(png, info)));
    decoding.mean = std::make_unique<BlockMean>(input, output);
    if (!decoding.mean->isValid())
        png_error(png, "no memory for the result");

    for (int y = 0; y < input.height(); ++y) {
        if (decoding.stop && decoding.stop->load(std::memory_order_relaxed))
            png_error(png, "stopped");
        png_read_row(png, decoding.row.data(), nullptr);
        decoding.mean->addRow(decoding.row.constData());
    }
}

// Runs decodeRows; false when it left by an error. Holds no local that
// longjmp could clobber.
bool decodeGuarded(png_structp png, png_infop info, Decoding& decoding)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    decodeRows(png, info, decoding);
    return true;
}

} // namespace

QImage PngDownscaler::decode(QIODevice& device, const QSize& bounds, const std::atomic<bool>* stop)
{
    if (bounds.isEmpty())
        return QImage();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failSilently, warnNowhere);
    if (!png)
        return QImage();
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return QImage();
    }
    Decoding decoding;
    decoding.device = &device;
    decoding.bounds = bounds;
    decoding.stop = stop;
    png_set_read_fn(png, &decoding, readFromDevice);

    const bool decoded = decodeGuarded(png, info, decoding);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded && decoding.mean ? decoding.mean->finish() : QImage();
}
