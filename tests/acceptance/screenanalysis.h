#ifndef KORIMO_TESTS_SCREENANALYSIS_H
#define KORIMO_TESTS_SCREENANALYSIS_H

// Measurements on screenshots of the program: where a colour is, how flat an
// area is, where lines, bands and buttons are. Plain functions on QImage (in
// the 32-bit RGB format), used by the acceptance test on any thread.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QVector>
#include <Qt>

namespace screen {

// A vertical or horizontal stretch of pixels, first and last included.
struct Span
{
    int first = 0;
    int last = -1;
    int length() const { return last - first + 1; }
    int middle() const { return (first + last) / 2; }
};

// True when every channel of `pixel` is within `tolerance` of `colour`.
bool isNear(QRgb pixel, const QColor& colour, int tolerance);
// A shade of grey: the three channels within `tolerance` of each other.
bool isGrey(QRgb pixel, int tolerance = 3);
int brightness(QRgb pixel);

int countNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance);
// The bounding box of the pixels near `colour`; empty when there are none.
QRect boundsOfNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance);

// The bounding box of the pixels for which `matches` holds; empty when none do.
template<typename Predicate>
QRect boundsOf(const QImage& image, const QRect& area, Predicate matches)
{
    QRect bounds;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (matches(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The most frequent exact colour of the area and the share of the area it covers.
QRgb dominantColour(const QImage& image, const QRect& area, double* share);
// Number of different colours once each channel is cut to its top `bits` bits.
int distinctColours(const QImage& image, const QRect& area, int bits = 5);
// The share of the area's pixels that are shades of grey between `low` and `high`.
double greyShare(const QImage& image, const QRect& area, int low, int high);
double meanBrightness(const QImage& image, const QRect& area);

// Columns of the area that hold a vertical run of at least `minimumRun`
// pixels matching `matches` (a one-pixel line drawn across a plot).
template<typename Predicate>
QVector<int> columnsWithVerticalRun(const QImage& image, const QRect& area, int minimumRun, Predicate matches)
{
    QVector<int> columns;
    const QRect inside = area & image.rect();
    for (int x = inside.left(); x <= inside.right(); ++x) {
        int run = 0;
        int longest = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            run = matches(image.pixel(x, y)) ? run + 1 : 0;
            longest = qMax(longest, run);
        }
        if (longest >= minimumRun)
            columns.append(x);
    }
    return columns;
}

// The stretches of column `x` (between `top` and `bottom`) whose pixels are
// near `colour`, at least `minimumLength` long, from top to bottom.
QVector<Span> verticalSpans(const QImage& image, int x, int top, int bottom, const QColor& colour, int tolerance,
                            int minimumLength);

// The rows (or columns) of the area in which at least `minimumCount` pixels
// match, grouped into bands that are separated by at least `gap` rows (or
// columns) without enough matches: lines of text, a row of buttons, the
// buttons of a row.
template<typename Predicate>
QVector<Span> bands(const QImage& image, const QRect& area, Qt::Orientation across, int minimumCount, int gap,
                    Predicate matches)
{
    const QRect inside = area & image.rect();
    const bool rows = across == Qt::Horizontal;
    const int first = rows ? inside.top() : inside.left();
    const int last = rows ? inside.bottom() : inside.right();
    const int from = rows ? inside.left() : inside.top();
    const int to = rows ? inside.right() : inside.bottom();
    QVector<Span> found;
    int clear = gap;
    for (int line = first; line <= last; ++line) {
        int count = 0;
        for (int along = from; along <= to && count < minimumCount; ++along)
            count += matches(rows ? image.pixel(along, line) : image.pixel(line, along)) ? 1 : 0;
        if (count >= minimumCount) {
            if (clear >= gap || found.isEmpty())
                found.append(Span{line, line});
            else
                found.last().last = line;
            clear = 0;
        } else {
            ++clear;
        }
    }
    return found;
}

// The rightmost x of the area at which a pixel is near `colour`, or -1.
int rightmostNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance);

// Number of pixels of column `x` inside the area that are near `colour`.
int columnCountNear(const QImage& image, const QRect& area, int x, const QColor& colour, int tolerance);

// The row of column `x` (averaged over `halfWidth` columns on each side and
// three rows) that is brightest (or darkest) inside the area.
int extremeRow(const QImage& image, const QRect& area, int x, int halfWidth, bool brightest);

// The share of the area's pixels that differ between two shots of one screen.
double changedShare(const QImage& before, const QImage& after, const QRect& area);

} // namespace screen

#endif
