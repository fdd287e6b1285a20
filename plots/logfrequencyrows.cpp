/*
 * Draws a colour map on a logarithmic value axis through a cached image with one line per pixel
 * row of the axis rectangle. draw() decides whether that image still fits, has render() rebuild it
 * if not, then stretches it across the time axis. render() and binDrawn() both take a row's bins
 * from binsOfRow(), so the bin reported for a pixel is one with the level painted there. The bin
 * width must be set before rows are mapped to bins, and changing it discards the image.
 */
#include "plots/logfrequencyrows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

void LogFrequencyRows::setBinWidth(double hertz)
{
    // Zero, negative and NaN widths fail this test and leave the old step, so the divisions by
    // step stay valid.
    if (hertz > 0 && hertz != step) {
        step = hertz;
        release();
    }
}

double LogFrequencyRows::binWidth() const
{
    return step;
}

bool LogFrequencyRows::binsOfRow(const QCPColorMap& map, int row, int* first, int* last) const
{
    const QCPAxis* axis = map.valueAxis();
    const QCPColorMapData* grid = map.data();
    if (!axis || grid->isEmpty())
        return false;
    // Widget pixels count downwards, so the row's lower edge, row + 1, normally has the lower
    // frequency; a reversed axis is handled by the swap.
    double low = axis->pixelToCoord(row + 1);
    double high = axis->pixelToCoord(row);
    if (low > high)
        std::swap(low, high);
    if (!(high > 0) || !std::isfinite(low) || !std::isfinite(high) || low >= grid->valueRange().upper)
        return false;
    // With a step of 10, a row from 24 to 36 gives floor(2.9) = 2 and floor(4.1) = 4, so bins 2 to
    // 4. The clamp keeps a row that straddles the map's top inside the grid.
    const int top = grid->valueSize() - 1;
    // Band k holds the frequencies from (k - 1/2) w up to (k + 1/2) w.
    *first = std::clamp(static_cast<int>(std::floor(low / step + 0.5)), 0, top);
    *last = std::clamp(static_cast<int>(std::floor(high / step + 0.5)), 0, top);
    return true;
}

int LogFrequencyRows::binDrawn(const QCPColorMap& map, const double* cells, int frame, int row) const
{
    int first = 0;
    int last = 0;
    const QCPColorMapData* grid = map.data();
    if (!cells || frame < 0 || frame >= grid->keySize() || !binsOfRow(map, row, &first, &last))
        return -1;
    const std::ptrdiff_t keySize = grid->keySize();
    int loudest = first;
    // The strict comparison keeps the lowest bin when levels are equal.
    for (int bin = first + 1; bin <= last; ++bin)
        if (cells[bin * keySize + frame] > cells[loudest * keySize + frame])
            loudest = bin;
    return loudest;
}

void LogFrequencyRows::draw(QCPPainter* painter, QCPColorMap& map, const double* cells, bool changed, bool cleared)
{
    QCPColorMapData* grid = map.data();
    QCPAxis* keyAxis = map.keyAxis();
    QCPAxis* valueAxis = map.valueAxis();
    if (grid->isEmpty() || !keyAxis || !valueAxis || !cells)
        return;
    const QRect area = keyAxis->axisRect()->rect();
    const int columns = cleared ? 1 : grid->keySize();
    if (changed || picture.isNull() || picture.width() != columns || area != pictureArea
        || valueAxis->range() != pictureRange)
        render(map, cells, area, cleared);

    // Across, the cells sit where the library puts them on the linear time
    // axis: centres evenly from the lower to the upper bound of the key range.
    const double left = keyAxis->coordToPixel(grid->keyRange().lower);
    const double right = keyAxis->coordToPixel(grid->keyRange().upper);
    // The range's bounds are the centres of the outer cells, so the picture reaches half a cell
    // further on both sides. Five frames between pixels 100 and 500 give 50, and a target from 50
    // to 550. On a reversed axis the value is negative, which still widens the target.
    const double halfCell = grid->keySize() > 1 ? 0.5 * (right - left) / (grid->keySize() - 1) : 0.0;
    const bool mirrored = left > right;
    const double from = mirrored ? right + halfCell : left - halfCell;
    const double to = mirrored ? left - halfCell : right + halfCell;
    const QRectF target(from, area.top(), to - from, area.height());

    const bool smooth = painter->renderHints().testFlag(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, map.interpolate());
    painter->drawImage(target, mirrored ? picture.mirrored(true, false) : picture);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void LogFrequencyRows::render(QCPColorMap& map, const double* cells, const QRect& area, bool cleared)
{
    QCPColorMapData* grid = map.data();
    const int columns = cleared ? 1 : grid->keySize();
    const std::ptrdiff_t keySize = grid->keySize();
    picture = QImage(columns, std::max(area.height(), 1), QImage::Format_ARGB32_Premultiplied);
    pictureArea = area;
    pictureRange = map.valueAxis()->range();
    // For a cleared map these zeros are coloured as they stand, without reading the cells.
    rowLevels.assign(columns, 0.0);

    QCPColorGradient gradient = map.gradient();
    const QCPRange dataRange = map.dataRange();
    const bool logarithmic = map.dataScaleType() == QCPAxis::stLogarithmic;
    for (int row = 0; row < picture.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        int first = 0;
        int last = 0;
        if (!binsOfRow(map, area.top() + row, &first, &last)) {
            // A new QImage's pixels are uninitialised, so rows off the map must be made
            // transparent explicitly.
            std::fill(line, line + columns, qRgba(0, 0, 0, 0));
            continue;
        }
        if (!cleared) {
            // Bin after bin the cells of all frames lie side by side: the row's
            // loudest level, frame by frame, in one sweep per bin.
            const double* bin = cells + first * keySize;
            std::copy(bin, bin + columns, rowLevels.begin());
            for (int k = first + 1; k <= last; ++k) {
                bin = cells + k * keySize;
                for (int column = 0; column < columns; ++column)
                    rowLevels[column] = std::max(rowLevels[column], bin[column]);
            }
        }
        gradient.colorize(rowLevels.data(), dataRange, line, columns, 1, logarithmic);
    }
}

void LogFrequencyRows::release()
{
    // A null picture is enough to make the next draw() render again.
    picture = QImage();
}
