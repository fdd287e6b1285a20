#include "plots/levelmap.h"

#include "base/hugepages.h"
#include "base/parallelruns.h"
#include "plots/libraryinternals.h"

#include <cstddef>

using libraryinternals::GridCells;

void LevelMap::releasePicture()
{
    mMapImage = QImage();
    mUndersampledMapImage = QImage();
    mMapImageInvalidated = true;
    shownPicture.release();
}

void LevelMap::setLogRows(bool on, double binWidth)
{
    logRows.setBinWidth(binWidth);
    if (on == logRowsOn)
        return;
    logRowsOn = on;
    if (on) {
        // The linear picture is not drawn meanwhile: its memory goes.
        releasePicture();
    } else {
        logRows.release();
        mMapImageInvalidated = true;
    }
}

int LevelMap::binDrawn(int frame, int row) const
{
    return logRows.binDrawn(*this, GridCells::of(data()), frame, row);
}

void LevelMap::draw(QCPPainter* painter)
{
    if (!logRowsOn) {
        if (drawsShownPicture())
            drawShownPicture(painter);
        else {
            shownPicture.release();
            QCPColorMap::draw(painter);
        }
        return;
    }
    QCPColorMapData* grid = data();
    // Antialiased drawing shifts the painter by half a pixel, which would
    // blend every row with the next one.
    painter->setAntialiasing(false);
    logRows.draw(painter, *this, GridCells::of(grid), mMapImageInvalidated || GridCells::modified(grid), cleared);
    GridCells::setModified(grid, false);
    mMapImageInvalidated = false;
}

void LevelMap::updateMapImage()
{
    QCPColorMapData* grid = data();
    if (!cleared || grid->isEmpty()) {
        if (!colourInParallel())
            QCPColorMap::updateMapImage();
        return;
    }
    const double zero = 0.0;
    QRgb colour = 0;
    mGradient.colorize(&zero, mDataRange, &colour, 1, 1, mDataScaleType == QCPAxis::stLogarithmic);
    if (mMapImage.size() != QSize(1, 1))
        mMapImage = QImage(QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    mMapImage.fill(colour);
    mUndersampledMapImage = QImage();
    GridCells::setModified(grid, false);
    mMapImageInvalidated = false;
}

bool LevelMap::drawsShownPicture()
{
    QCPColorMapData* grid = data();
    return !cleared && mKeyAxis && mKeyAxis->orientation() == Qt::Horizontal && mInterpolate
           && !GridCells::hasAlpha(grid) && qint64(grid->keySize()) * grid->valueSize() >= parallelCells;
}

void LevelMap::drawShownPicture(QCPPainter* painter)
{
    QCPColorMapData* grid = data();
    if (mMapImageInvalidated || GridCells::modified(grid))
        shownPicture.invalidate();
    GridCells::setModified(grid, false);
    mMapImageInvalidated = false;
    // The whole picture is never kept for such a map.
    mMapImage = QImage();
    mUndersampledMapImage = QImage();
    applyDefaultAntialiasingHint(painter);
    if (shownPicture.draw(painter, *this, GridCells::of(grid)))
        return;
    // A drawing that only the library's own way gives (a vector painter
    // for a PDF, a rotated one): the whole picture is made for it and
    // goes again after.
    mMapImageInvalidated = true;
    QCPColorMap::draw(painter);
    mMapImage = QImage();
    mMapImageInvalidated = true;
}

bool LevelMap::colourInParallel()
{
    QCPColorMapData* grid = data();
    const int keys = grid->keySize();
    const int values = grid->valueSize();
    if (!mKeyAxis || mKeyAxis->orientation() != Qt::Horizontal || !mInterpolate || GridCells::hasAlpha(grid)
        || qint64(keys) * values < parallelCells)
        return false;

    const QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    if (mMapImage.size() != QSize(keys, values) || mMapImage.format() != format) {
        // The old picture goes before the new one is taken.
        mMapImage = QImage();
        mMapImage = QImage(QSize(keys, values), format);
        if (mMapImage.isNull())
            return false;
        HugePages::advise(mMapImage.bits(), std::size_t(mMapImage.sizeInBytes()));
    }
    mUndersampledMapImage = QImage();

    // The gradient builds its colour table on the first use; after that,
    // colouring only reads it.
    const double zero = 0.0;
    QRgb unused = 0;
    const bool logarithmic = mDataScaleType == QCPAxis::stLogarithmic;
    mGradient.colorize(&zero, mDataRange, &unused, 1, 1, logarithmic);

    const double* cells = GridCells::of(grid);
    uchar* pixels = mMapImage.bits();
    const qsizetype lineBytes = mMapImage.bytesPerLine();
    QCPColorGradient& gradient = mGradient;
    const QCPRange range = mDataRange;
    // The picture's top line is the map's highest bin.
    ParallelRuns::run(values, linesPerRun, [=, &gradient](qint64 first, qint64 last) {
        for (qint64 line = first; line < last; ++line) {
            auto* scanLine = reinterpret_cast<QRgb*>(pixels + (values - 1 - line) * lineBytes);
            gradient.colorize(cells + line * keys, range, scanLine, keys, 1, logarithmic);
        }
    });
    GridCells::setModified(grid, false);
    mMapImageInvalidated = false;
    return true;
}
