#ifndef KORIMO_SHOWNMAPPICTURE_H
#define KORIMO_SHOWNMAPPICTURE_H

// The picture of a large colour map at the size it is shown, in device pixels.
// QCustomPlot colours one pixel per cell and lets QPainter scale that picture
// smoothly into the map's rectangle; for a long recording that picture alone
// is hundreds of MiB. This gives every shown pixel the colour that drawing
// gives it (the same source position, the same weights of the neighbouring
// cells, the same partly covered edge pixels) without ever making the whole
// picture, colouring only the cells that the shown pixels blend. The picture
// is kept until the cells, the colours or the geometry change, so a replot
// that changes neither only copies it. Held by the colour map it draws for;
// made and drawn on the GUI thread, its rows made on several threads.

#include <qcustomplot.h>

#include <QImage>
#include <QRect>
#include <QTransform>

class ShownMapPicture
{
public:
    // The map's cells or colours changed: the next draw makes the picture anew.
    void invalidate();

    // Draws the map as QCPColorMap::draw would with this painter, from the
    // map's cells (bin after bin, as QCPColorMapData keeps them). False, with
    // nothing drawn, where it cannot stand for the library's drawing: a vector
    // painter, a rotated, sheared or mirrored transform, a clip that is not one
    // rectangle, a map drawn without interpolation or with tight boundaries.
    bool draw(QCPPainter* painter, const QCPColorMap& map, const double* cells);

    // Frees the picture; the next draw makes a new one.
    void release();

    // The picture last drawn, and the device pixel of its top left corner.
    const QImage& picture() const;
    QPoint origin() const;

private:
    // Everything the picture depends on besides the cells and the colours.
    struct Geometry
    {
        int keys = 0;
        int values = 0;
        // The painter's transform to device pixels, and the map's rectangle.
        QTransform device;
        QRectF imageRect;
        QRect clip;
        bool antialiased = false;
        bool operator==(const Geometry& other) const;
    };

    void make(const Geometry& geometry, const QCPColorMap& map, const double* cells);

    QImage shown;
    QPoint shownOrigin;
    Geometry shownGeometry;
    bool stale = true;
};

#endif
