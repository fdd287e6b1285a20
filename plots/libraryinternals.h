#ifndef KORIMO_LIBRARYINTERNALS_H
#define KORIMO_LIBRARYINTERNALS_H

// The plots' ways into QCustomPlot's protected members, for what the library
// offers no call for, and the versions of the libraries whose insides the
// plots were written against: the level map, the layer repaint, the waveform's
// sampling and the shown map picture copy steps of QCustomPlot 2.1.0 and of
// Qt 5.15's raster engine exactly, so that they draw what the library draws.
// Another version may have moved those steps or members: it stops the build
// here, for the copies to be checked against it (their tests compare them with
// the library's own drawing), instead of drawing wrong. Used on the GUI
// thread, as the plots they reach into.

#include "base/hugepages.h"

#include <qcustomplot.h>

#include <QtGlobal>

#include <cstddef>

static_assert(QCUSTOMPLOT_VERSION == 0x020100,
              "the plots copy steps of QCustomPlot 2.1.0: check them against this one");
static_assert(QT_VERSION >= QT_VERSION_CHECK(5, 15, 0) && QT_VERSION < QT_VERSION_CHECK(5, 16, 0),
              "the shown map picture copies Qt 5.15's raster engine: check it against this Qt");

namespace libraryinternals {

// The grid's cell array and bookkeeping, reached as setCell reaches them; the
// library offers no bulk write. Cell (key, value) is at value * keySize + key.
struct GridCells : QCPColorMapData
{
    static double* of(QCPColorMapData* grid)
    {
        double* QCPColorMapData::*cells = &GridCells::mData;
        return grid->*cells;
    }

    // What setCell leaves behind: the bounds widened to the values written and
    // the map told to recolour at its next draw.
    static void touch(QCPColorMapData* grid, const QCPRange& bounds)
    {
        QCPRange QCPColorMapData::*dataBounds = &GridCells::mDataBounds;
        grid->*dataBounds = bounds;
        setModified(grid, true);
    }

    static void setModified(QCPColorMapData* grid, bool modified)
    {
        bool QCPColorMapData::*flag = &GridCells::mDataModified;
        grid->*flag = modified;
    }

    static bool hasAlpha(QCPColorMapData* grid)
    {
        unsigned char* QCPColorMapData::*alpha = &GridCells::mAlpha;
        return grid->*alpha != nullptr;
    }

    // setSize as the library does it (the cells of another size go first,
    // then the new ones are all 0, or kept when the size stays), in memory
    // taken in huge pages. The zeros are not written: fresh pages read as
    // zeros, and are first written by the levels' fill. A long recording's
    // announcement is spared a pass over hundreds of MiB, and the cells take
    // no memory while the map waits for its levels.
    // True when the cells are fresh, their memory not taken yet.
    static bool resize(QCPColorMapData* grid, int keys, int values)
    {
        if (grid->keySize() == keys && grid->valueSize() == values)
            return false;
        if (keys <= 0 || values <= 0 || hasAlpha(grid)) {
            grid->setSize(keys, values);
            return false;
        }
        grid->setSize(0, 0);
        const std::size_t count = std::size_t(keys) * std::size_t(values);
        double* fresh = new double[count];
        HugePages::advise(fresh, count * sizeof(double));
        HugePages::zero(fresh, count * sizeof(double));
        int QCPColorMapData::*keySize = &GridCells::mKeySize;
        int QCPColorMapData::*valueSize = &GridCells::mValueSize;
        bool QCPColorMapData::*empty = &GridCells::mIsEmpty;
        double* QCPColorMapData::*cells = &GridCells::mData;
        grid->*keySize = keys;
        grid->*valueSize = values;
        grid->*empty = false;
        // The library deletes it with delete[], as it does its own.
        grid->*cells = fresh;
        touch(grid, QCPRange(0, 0));
        return true;
    }

    static bool modified(QCPColorMapData* grid)
    {
        bool QCPColorMapData::*flag = &GridCells::mDataModified;
        return grid->*flag;
    }
};

// QCustomPlot redraws a buffered layer by itself but then repaints the whole
// widget. These reach the two protected steps it takes.
struct LayerAccess : QCPLayer
{
    static void redraw(QCPLayer* layer) { (layer->*(&LayerAccess::drawToPaintBuffer))(); }
    static QSharedPointer<QCPAbstractPaintBuffer> buffer(QCPLayer* layer)
    {
        return (layer->*(&LayerAccess::mPaintBuffer)).toStrongRef();
    }
};

struct PlotAccess : QCustomPlot
{
    static bool buffersInvalidated(QCustomPlot* plot) { return (plot->*(&PlotAccess::hasInvalidatedPaintBuffers))(); }
};

// The picture a colour map last made of its cells.
struct ColorMapAccess : QCPColorMap
{
    static QImage picture(const QCPColorMap* map)
    {
        QImage QCPColorMap::*image = &ColorMapAccess::mMapImage;
        return map->*image;
    }
};

} // namespace libraryinternals

#endif
