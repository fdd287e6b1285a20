#ifndef KORIMO_LEVELMAP_H
#define KORIMO_LEVELMAP_H

// The spectrogram's colour map: one that knows when its grid holds nothing but
// the zeros of a resize. Between a new track's setAxis and the arrival of its
// levels the map is one colour; colouring millions of equal cells for it (and
// allocating the image for them) cost as much as colouring the real levels.
// One pixel of that colour, stretched over the map's rectangle, draws the same.
// On a logarithmic frequency axis it draws its picture row by row instead.
// Owned by its QCustomPlot, as any plottable; drawn on the GUI thread, a large
// map's rows coloured on several threads.

#include "plots/logfrequencyrows.h"
#include "plots/shownmappicture.h"

#include <qcustomplot.h>

class LevelMap : public QCPColorMap
{
public:
    using QCPColorMap::QCPColorMap;

    void setCleared(bool value) { cleared = value; }

    // The picture of the cells goes; the next draw makes a new one.
    void releasePicture();

    void setLogRows(bool on, double binWidth);

    bool logRowsShown() const { return logRowsOn; }

    // The bin drawn for the frame in a pixel row of the logarithmic axis.
    int binDrawn(int frame, int row) const;

protected:
    void draw(QCPPainter* painter) override;
    void updateMapImage() override;

private:
    // A map of levels of the size colourInParallel is for, drawn as the
    // library would draw it.
    bool drawsShownPicture();

    void drawShownPicture(QCPPainter* painter);

    // What the library's updateMapImage does for this map (a time axis across,
    // cells drawn interpolated, one pixel each, no alpha), with the rows of a
    // large map coloured on several threads into memory taken in huge pages.
    // False, doing nothing, for any other map.
    bool colourInParallel();

    // Maps smaller than this are coloured as the library does it.
    static constexpr qint64 parallelCells = 1 << 20;
    // Lines of the picture worth a thread of their own.
    static constexpr qint64 linesPerRun = 64;

    // The grid holds only zeros: true after construction and after a resize,
    // false once levels were written.
    bool cleared = true;
    bool logRowsOn = false;
    LogFrequencyRows logRows;
    ShownMapPicture shownPicture;
};

#endif
