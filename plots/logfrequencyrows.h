#ifndef KORIMO_LOGFREQUENCYROWS_H
#define KORIMO_LOGFREQUENCYROWS_H

// The spectrogram's picture on a logarithmic frequency axis. QCustomPlot
// stretches a colour map's picture evenly between the pixels of its range's
// ends, which on a logarithmic axis would put every bin at a wrong height, so
// this draws the picture row by row instead: one row per pixel row of the axis
// rectangle, showing the loudest of the bins whose bands [(k - 1/2) w,
// (k + 1/2) w) meet the frequencies of that row, in the map's own colours. The
// picture is kept until the cells, the colours or the rows change, so a
// horizontal drag or zoom only stretches it again. Held by the colour map it
// draws for; GUI thread only.

#include <qcustomplot.h>

#include <QImage>
#include <QRect>

#include <vector>

class LogFrequencyRows
{
public:
    // The frequency step between bins, sample rate / transform size.
    void setBinWidth(double hertz);
    double binWidth() const;

    // The bins whose bands meet pixel row `row` (widget pixels) of the value
    // axis, clamped to the grid; false when the row lies wholly above the map's
    // top (its value range's upper bound) or the axis gives no frequencies.
    bool binsOfRow(const QCPColorMap& map, int row, int* first, int* last) const;
    // The bin drawn for `frame` in pixel row `row`: the loudest of that row's
    // bins; -1 where nothing is drawn. `cells` are the map's, bin after bin.
    int binDrawn(const QCPColorMap& map, const double* cells, int frame, int row) const;

    // Draws the map's picture on the logarithmic rows. `changed` says that the
    // cells or colours changed since the last call; `cleared` that all cells
    // are zero, which is drawn as one column stretched over the map's width.
    void draw(QCPPainter* painter, QCPColorMap& map, const double* cells, bool changed, bool cleared);

    // Frees the picture, when the linear axis is back.
    void release();

private:
    void render(QCPColorMap& map, const double* cells, const QRect& area, bool cleared);

    double step = 1.0;
    QImage picture;
    // What the picture was made for.
    QRect pictureArea;
    QCPRange pictureRange;
    // One row's levels, kept from row to row.
    std::vector<double> rowLevels;
};

#endif
