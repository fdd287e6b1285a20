#include "plots/shownmappicture.h"

#include "base/parallelruns.h"
#include "plots/libraryinternals.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// What the raster engine does when QCPColorMap::draw has QPainter scale the
// cells' picture into the map's rectangle with SmoothPixmapTransform, found by
// drawing pictures of known pixels and reading back what came out (Qt 5.15 on
// x86-64 with AVX2):
// - The rectangle is covered antialiased like any other shape: partly covered
//   pixels at its edges are blended with what is beneath by their coverage.
// - Each row of covered pixels within the clip is fetched as one run, in
//   pieces of 2048 pixels. For a piece's first pixel centre the source
//   position is worked out from the inverse of the cells-to-device transform,
//   which QPainter shifts by 1/65536 of a cell first; from there it steps by
//   one source step per pixel. Source positions are taken half a cell back,
//   so that pixel centres meet cell centres.
// - Positions that fit in 16.16 fixed point (and a transform of moderate
//   size) are stepped in fixed point, with the step truncated; others in
//   double. Weights between neighbouring cells are 8 bits of the position's
//   fraction, the two rows blended first, then the two columns, each step
//   rounded down. Only a scaling down by more than 2 across and less than 8
//   times up the bins takes, in the middle of the run, groups of pixels with
//   rounded 4-bit weights blended in one step; a run's first pixels that lie
//   before the first cell, and those after the last group, keep 8 bits.
// - Positions beyond the first or last cell take that cell.
namespace {

constexpr int fixedOne = 0x10000;
constexpr int fixedHalf = 0x8000;
// The length of a run's pieces.
constexpr int pieceLength = 2048;
// Lines of the picture worth a thread of their own.
constexpr qint64 linesPerRun = 8;
// The width of the strips along the picture's edges in which its coverage is
// looked up; inside them every pixel is covered whole.
constexpr int edgeStrip = 3;

// The columns blended into one shown pixel, as positions in the one-pixel-
// per-cell picture, and the weight of the right-hand one.
struct Column
{
    int left = 0;
    int right = 0;
    int across = 0;
    // 4-bit weights in one step instead of 8-bit ones in two.
    bool coarse = false;
};

// The rows blended into the shown pixels of one piece of a run (row 0 at the
// top, the highest bin), and the weight of the lower one: 8-bit, and 4-bit for
// the coarse blend.
struct Rows
{
    int top = 0;
    int bottom = 0;
    int down = 0;
    int coarseDown = 0;
};

// A position clamped to the picture: both neighbours are the edge cell past either end.
void bound(int last, int& first, int& second)
{
    if (first < 0)
        first = second = 0;
    else if (first >= last)
        first = second = last;
    else
        second = first + 1;
}

// The scaled picture's inverse transform, as the raster engine keeps it, and
// whether it is small enough for fixed point at all.
struct Inverse
{
    explicit Inverse(const QTransform& cellsToDevice)
        : matrix((QTransform::fromTranslate(1.0 / fixedOne, 1.0 / fixedOne) * cellsToDevice).inverted())
    {
        const double across = matrix.m11() * matrix.m11() + matrix.m21() * matrix.m21();
        const double down = matrix.m12() * matrix.m12() + matrix.m22() * matrix.m22();
        fixedFits = across < 1e4 && down < 1e4 && across > 1.0 / fixedOne && down > 1.0 / fixedOne
                    && std::abs(matrix.dx()) < 1e4 && std::abs(matrix.dy()) < 1e4;
    }

    QTransform matrix;
    bool fixedFits = false;
};

// The pixels blended side by side in the middle of a run scaled down: 8 where
// the processor has AVX2, which Qt then uses, 4 in Qt's SSE2 code. Qt leaves
// out the features named in QT_NO_CPU_FEATURE, and so does this.
int groupLength()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    static const int length = __builtin_cpu_supports("avx2")
                                      && !qgetenv("QT_NO_CPU_FEATURE").split(' ').contains(QByteArrayLiteral("avx2"))
                                  ? 8
                                  : 4;
    return length;
#else
    return 4;
#endif
}

// Whether a piece of `count` pixels from device pixel x on is stepped in
// fixed point, as far as its positions across or down (for row y) go. The
// positions across do not depend on the row, nor those down on the column:
// the transform only scales and moves.
bool fitsAcross(const Inverse& inverse, int x, int count)
{
    const QTransform& m = inverse.matrix;
    const double start = (m.m11() * (x + 0.5) + m.dx()) * fixedOne;
    const double end = start + std::trunc(m.m11() * fixedOne) * count;
    return inverse.fixedFits && std::min(start, end) >= std::numeric_limits<int>::min()
           && std::max(start, end) <= std::numeric_limits<int>::max();
}

bool fitsDown(const Inverse& inverse, int y)
{
    const QTransform& m = inverse.matrix;
    const double start = (m.m22() * (y + 0.5) + m.dy()) * fixedOne;
    return start >= std::numeric_limits<int>::min() && start <= std::numeric_limits<int>::max();
}

// The rows of the piece of row y, stepped in fixed point or not.
Rows planRows(const Inverse& inverse, int values, int y, bool fixed)
{
    const QTransform& m = inverse.matrix;
    const int lastValue = values - 1;
    Rows rows;
    if (fixed) {
        const int fy = int((m.m22() * (y + 0.5) + m.dy()) * fixedOne) - fixedHalf;
        rows.top = fy >> 16;
        rows.down = (fy & 0xffff) >> 8;
        rows.coarseDown = (rows.down + 8) >> 4;
    } else {
        const double py = m.m22() * (y + 0.5) + m.dy() - 0.5;
        rows.top = int(py) - (py < 0);
        rows.down = int((py - rows.top) * 256);
    }
    bound(lastValue, rows.top, rows.bottom);
    return rows;
}

// The columns of `count` pixels from device pixel x on, one piece of a run,
// stepped in fixed point or not.
void planColumns(const Inverse& inverse, int keys, int x, int count, bool fixed, Column* columns)
{
    const QTransform& m = inverse.matrix;
    const double cx = x + 0.5;
    const int lastKey = keys - 1;

    if (!fixed) {
        double fx = m.m11() * cx + m.dx();
        for (int i = 0; i < count; ++i) {
            const double px = fx - 0.5;
            Column& column = columns[i];
            column.left = int(px) - (px < 0);
            column.across = int((px - column.left) * 256);
            column.coarse = false;
            bound(lastKey, column.left, column.right);
            fx += m.m11();
        }
        return;
    }

    const int step = int(m.m11() * fixedOne);
    int fx = int((m.m11() * cx + m.dx()) * fixedOne) - fixedHalf;
    const auto fine = [&](Column& column, bool bounded) {
        column.left = fx >> 16;
        if (bounded)
            bound(lastKey, column.left, column.right);
        else
            column.right = column.left + 1;
        column.across = (fx & 0xffff) >> 8;
        column.coarse = false;
        fx += step;
    };

    const bool grouped = std::abs(step) > 2 * fixedOne && !(std::abs(m.m22()) < 1.0 / 8);
    if (!grouped) {
        for (int i = 0; i < count; ++i)
            fine(columns[i], true);
        return;
    }

    int i = 0;
    // Pixels before the first cell (or past the last) at the start.
    for (; i < count; ++i) {
        int left = fx >> 16;
        int right = 0;
        bound(lastKey, left, right);
        if (left != right)
            break;
        fine(columns[i], true);
    }
    // Up to the last pixel whose right-hand neighbour is still a cell.
    qint64 inside = count;
    if (step > 0)
        inside = std::min<qint64>(count, i + (qint64(lastKey) * fixedOne - fx) / step);
    const int group = groupLength();
    for (; i < inside - (group - 1); i += group) {
        for (int k = 0; k < group; ++k) {
            Column& column = columns[i + k];
            column.left = fx >> 16;
            column.right = column.left + 1;
            column.across = (((fx & 0xffff) >> 8) + 8) >> 4;
            column.coarse = true;
            fx += step;
        }
    }
    for (; i < inside; ++i)
        fine(columns[i], false);
    for (; i < count; ++i)
        fine(columns[i], true);
}

// The columns of a whole run from device pixel x on, in pieces, for a row
// whose positions down fit in fixed point or not.
void planRun(const Inverse& inverse, int keys, int x, int count, bool downFits, Column* columns)
{
    for (int piece = 0; piece < count; piece += pieceLength) {
        const int length = std::min(pieceLength, count - piece);
        planColumns(inverse, keys, x + piece, length, downFits && fitsAcross(inverse, x + piece, length),
                    columns + piece);
    }
}

// Two pairs of channels (0x00XX00YY) weighted and added, each channel
// rounded down: weights adding up to 256 keep each sum within its 16 bits.
inline std::uint32_t mixed(std::uint32_t first, std::uint32_t firstWeight, std::uint32_t second,
                           std::uint32_t secondWeight)
{
    return ((first * firstWeight + second * secondWeight) >> 8) & 0xff00ff;
}

// The four colours blended as the column and rows say, each channel on its own.
QRgb blend(const Column& column, const Rows& rows, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight)
{
    const std::uint32_t dx = std::uint32_t(column.across);
    const std::uint32_t dy = std::uint32_t(column.coarse ? rows.coarseDown : rows.down);
    std::uint32_t halves[2] = {};
    for (int half = 0; half < 2; ++half) {
        const int shift = half * 8;
        const std::uint32_t tl = (topLeft >> shift) & 0xff00ff;
        const std::uint32_t tr = (topRight >> shift) & 0xff00ff;
        const std::uint32_t bl = (bottomLeft >> shift) & 0xff00ff;
        const std::uint32_t br = (bottomRight >> shift) & 0xff00ff;
        if (column.coarse) {
            halves[half] =
                ((tl * ((16 - dx) * (16 - dy)) + tr * (dx * (16 - dy)) + bl * ((16 - dx) * dy) + br * (dx * dy)) >> 8)
                & 0xff00ff;
        } else {
            halves[half] = mixed(mixed(tl, 256 - dy, bl, dy), 256 - dx, mixed(tr, 256 - dy, br, dy), dx);
        }
    }
    return halves[0] | (halves[1] << 8);
}

// A premultiplied colour times a coverage, rounded as the raster engine does.
QRgb covered(QRgb colour, int coverage)
{
    const std::uint32_t a = std::uint32_t(coverage);
    std::uint32_t rb = (colour & 0xff00ff) * a;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    std::uint32_t ag = ((colour >> 8) & 0xff00ff) * a;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return ag | rb;
}

// How much of each pixel of `area` the map's rectangle covers, as the raster
// engine works it out: a plain picture drawn as the map's is, into strips
// along the edges only.
class Coverage
{
public:
    Coverage(const QRect& area, const QTransform& device, const QRectF& imageRect, bool antialiased)
        : width(area.width())
        , height(area.height())
        , mask(area.size(), QImage::Format_ARGB32_Premultiplied)
    {
        mask.fill(0);
        QRegion strips;
        strips += QRect(0, 0, width, edgeStrip);
        strips += QRect(0, height - edgeStrip, width, edgeStrip);
        strips += QRect(0, 0, edgeStrip, height);
        strips += QRect(width - edgeStrip, 0, edgeStrip, height);
        QImage white(2, 2, QImage::Format_ARGB32_Premultiplied);
        white.fill(0xffffffff);
        QPainter painter(&mask);
        painter.setClipRegion(strips);
        painter.setTransform(device * QTransform::fromTranslate(-area.left(), -area.top()));
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(imageRect, white);
    }

    int at(int x, int y) const
    {
        if (x >= edgeStrip && x < width - edgeStrip && y >= edgeStrip && y < height - edgeStrip)
            return 0xff;
        return qAlpha(reinterpret_cast<const QRgb*>(mask.constScanLine(y))[x]);
    }

    // The first and last covered pixel of a row; false where none is.
    bool run(int y, int* first, int* last) const
    {
        int from = 0;
        while (from < width && at(from, y) == 0)
            ++from;
        if (from == width)
            return false;
        int to = width - 1;
        while (at(to, y) == 0)
            --to;
        *first = from;
        *last = to;
        return true;
    }

private:
    int width = 0;
    int height = 0;
    QImage mask;
};

} // namespace

bool ShownMapPicture::Geometry::operator==(const Geometry& other) const
{
    return keys == other.keys && values == other.values && device == other.device && imageRect == other.imageRect
           && clip == other.clip && antialiased == other.antialiased;
}

void ShownMapPicture::invalidate()
{
    stale = true;
}

void ShownMapPicture::release()
{
    shown = QImage();
    stale = true;
}

const QImage& ShownMapPicture::picture() const
{
    return shown;
}

QPoint ShownMapPicture::origin() const
{
    return shownOrigin;
}

bool ShownMapPicture::draw(QCPPainter* painter, const QCPColorMap& map, const double* cells)
{
    const QCPColorMapData* grid = map.data();
    const QCPAxis* keyAxis = map.keyAxis();
    const QCPAxis* valueAxis = map.valueAxis();
    // The library draws nothing then either.
    if (grid->isEmpty() || !keyAxis || !valueAxis)
        return true;
    const QPaintEngine* engine = painter->paintEngine();
    if (!cells || !engine || engine->type() != QPaintEngine::Raster
        || painter->modes().testFlag(QCPPainter::pmVectorized) || keyAxis->orientation() != Qt::Horizontal
        || valueAxis->orientation() != Qt::Vertical || keyAxis->rangeReversed() || valueAxis->rangeReversed()
        || !map.interpolate() || map.tightBoundary()
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0)
        return false;
    const QTransform device = painter->deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0)
        return false;

    // The map's rectangle as QCPColorMap::draw works it out: cell centres from
    // the lower to the upper bound of each range, and half a cell beyond.
    const int keys = grid->keySize();
    const int values = grid->valueSize();
    QRectF imageRect = QRectF(map.coordsToPixels(grid->keyRange().lower, grid->valueRange().lower),
                              map.coordsToPixels(grid->keyRange().upper, grid->valueRange().upper))
                           .normalized();
    const double halfCellWidth = keys > 1 ? 0.5 * imageRect.width() / double(keys - 1) : 0.0;
    const double halfCellHeight = values > 1 ? 0.5 * imageRect.height() / double(values - 1) : 0.0;
    imageRect.adjust(-halfCellWidth, -halfCellHeight, halfCellWidth, halfCellHeight);
    if (imageRect.isEmpty()) {
        shown = QImage();
        return true;
    }
    // A picture drawn at its own size is copied, not scaled.
    if (imageRect.width() == keys && imageRect.height() == values)
        return false;

    const QPaintDevice* target = painter->device();
    QRect clip(0, 0, target->width(), target->height());
    if (painter->hasClipping()) {
        if (painter->clipRegion().rectCount() > 1)
            return false;
        const QRectF bounds = device.mapRect(painter->clipBoundingRect());
        clip &= QRect(QPoint(qRound(bounds.left()), qRound(bounds.top())),
                      QPoint(qRound(bounds.right()) - 1, qRound(bounds.bottom()) - 1));
    }

    Geometry geometry;
    geometry.keys = keys;
    geometry.values = values;
    geometry.device = device;
    geometry.imageRect = imageRect;
    geometry.clip = clip;
    geometry.antialiased = painter->testRenderHint(QPainter::Antialiasing);
    if (stale || !(geometry == shownGeometry)) {
        make(geometry, map, cells);
        shownGeometry = geometry;
        stale = false;
    }
    if (shown.isNull())
        return true;

    const qreal ratio = target->devicePixelRatioF();
    shown.setDevicePixelRatio(ratio);
    painter->save();
    painter->resetTransform();
    painter->drawImage(QPointF(shownOrigin.x() / ratio, shownOrigin.y() / ratio), shown);
    painter->restore();
    return true;
}

void ShownMapPicture::make(const Geometry& geometry, const QCPColorMap& map, const double* cells)
{
    // Cells to device pixels, as the raster engine sets it up for
    // drawImage(imageRect, picture).
    const QRectF& imageRect = geometry.imageRect;
    QTransform cellsToDevice = geometry.device;
    cellsToDevice.translate(imageRect.x(), imageRect.y());
    cellsToDevice.scale(imageRect.width() / geometry.keys, imageRect.height() / geometry.values);

    // The device pixels the rectangle can touch, a pixel to spare on each side.
    const QRectF reach = cellsToDevice.mapRect(QRectF(0, 0, geometry.keys, geometry.values));
    const QRect area = QRect(QPoint(int(std::floor(reach.left())) - 1, int(std::floor(reach.top())) - 1),
                             QPoint(int(std::ceil(reach.right())), int(std::ceil(reach.bottom()))))
                       & geometry.clip;
    if (area.isEmpty()) {
        shown = QImage();
        return;
    }
    const Coverage coverage(area, geometry.device, imageRect, geometry.antialiased);

    if (shown.size() != area.size() || shown.format() != QImage::Format_ARGB32_Premultiplied) {
        shown = QImage();
        shown = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (shown.isNull())
            return;
    }
    shownOrigin = area.topLeft();

    // The gradient builds its colour table on the first use; after that,
    // colouring only reads it.
    QCPColorGradient gradient = map.gradient();
    const QCPRange range = map.dataRange();
    const bool logarithmic = map.dataScaleType() == QCPAxis::stLogarithmic;
    const double zero = 0.0;
    QRgb unused = 0;
    gradient.colorize(&zero, range, &unused, 1, 1, logarithmic);

    const Inverse inverse(cellsToDevice);
    const int keys = geometry.keys;
    const int values = geometry.values;
    uchar* pixels = shown.bits();
    const qsizetype lineBytes = shown.bytesPerLine();
    const int width = area.width();
    // Most rows run across the same pixels, and their columns depend only on
    // whether their positions down fit in fixed point: those are planned once.
    int commonFirst = 0;
    int commonLast = -1;
    const bool common = coverage.run(area.height() / 2, &commonFirst, &commonLast);
    std::vector<Column> commonColumns[2];
    if (common) {
        for (const bool downFits : {false, true}) {
            std::vector<Column>& columns = commonColumns[downFits ? 1 : 0];
            columns.resize(std::size_t(commonLast - commonFirst + 1));
            planRun(inverse, keys, area.left() + commonFirst, int(columns.size()), downFits, columns.data());
        }
    }

    ParallelRuns::run(area.height(), linesPerRun, [&](qint64 firstLine, qint64 lastLine) {
        std::vector<Column> ownColumns;
        std::vector<double> levels(std::size_t(width) * 4);
        std::vector<QRgb> colours(std::size_t(width) * 4);
        for (qint64 line = firstLine; line < lastLine; ++line) {
            auto* scanLine = reinterpret_cast<QRgb*>(pixels + line * lineBytes);
            int first = 0;
            int last = -1;
            if (!coverage.run(int(line), &first, &last)) {
                std::fill(scanLine, scanLine + width, 0u);
                continue;
            }
            std::fill(scanLine, scanLine + first, 0u);
            std::fill(scanLine + last + 1, scanLine + width, 0u);
            const int count = last - first + 1;
            const int x = area.left() + first;
            const int y = area.top() + int(line);
            const bool downFits = fitsDown(inverse, y);
            const Column* columns = nullptr;
            if (common && first == commonFirst && last == commonLast) {
                columns = commonColumns[downFits ? 1 : 0].data();
            } else {
                ownColumns.resize(std::size_t(count));
                planRun(inverse, keys, x, count, downFits, ownColumns.data());
                columns = ownColumns.data();
            }

            // The picture's top row is the map's highest bin.
            double* topLeft = levels.data();
            double* topRight = topLeft + count;
            double* bottomLeft = topRight + count;
            double* bottomRight = bottomLeft + count;
            for (int piece = 0; piece < count; piece += pieceLength) {
                const int end = std::min(count, piece + pieceLength);
                const Rows rows = planRows(inverse, values, y, downFits && fitsAcross(inverse, x + piece, end - piece));
                const double* topCells = cells + std::ptrdiff_t(values - 1 - rows.top) * keys;
                const double* bottomCells = cells + std::ptrdiff_t(values - 1 - rows.bottom) * keys;
                for (int i = piece; i < end; ++i) {
                    const Column& column = columns[i];
                    topLeft[i] = topCells[column.left];
                    topRight[i] = topCells[column.right];
                    bottomLeft[i] = bottomCells[column.left];
                    bottomRight[i] = bottomCells[column.right];
                }
            }
            gradient.colorize(levels.data(), range, colours.data(), count * 4, 1, logarithmic);
            const QRgb* colourTopLeft = colours.data();
            const QRgb* colourTopRight = colourTopLeft + count;
            const QRgb* colourBottomLeft = colourTopRight + count;
            const QRgb* colourBottomRight = colourBottomLeft + count;
            QRgb* shownLine = scanLine + first;
            for (int piece = 0; piece < count; piece += pieceLength) {
                const int end = std::min(count, piece + pieceLength);
                const Rows rows = planRows(inverse, values, y, downFits && fitsAcross(inverse, x + piece, end - piece));
                for (int i = piece; i < end; ++i)
                    shownLine[i] = blend(columns[i], rows, colourTopLeft[i], colourTopRight[i], colourBottomLeft[i],
                                         colourBottomRight[i]);
            }

            // Partly covered pixels lie in the strips along the edges only.
            const auto cover = [&](int from, int to) {
                for (int column = from; column <= to; ++column) {
                    const int part = coverage.at(column, int(line));
                    if (part != 0xff)
                        scanLine[column] = covered(scanLine[column], part);
                }
            };
            if (line < edgeStrip || line >= area.height() - edgeStrip) {
                cover(first, last);
            } else {
                cover(first, std::min(last, edgeStrip - 1));
                cover(std::max({first, width - edgeStrip, edgeStrip}), last);
            }
        }
    });
}
