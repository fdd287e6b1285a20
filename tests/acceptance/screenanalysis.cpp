/*
 * Reduces a rectangle of a screenshot to one measurement, a count, box, share, colour, row or list
 * of stretches, by visiting its pixels one at a time. The area functions first clip the rectangle
 * to the image, because QImage::pixel must not be asked for a position outside it. An area wholly
 * outside becomes an empty QRect, whose loops do not run, so the result is zero, empty or -1.
 * Nothing is kept between calls. isNear decides the colour matches, and brightness gives the grey
 * level that the shares, means and row searches work on.
 */
#include "tests/acceptance/screenanalysis.h"

#include <QHash>

#include <cstdlib>

namespace screen {

bool isNear(QRgb pixel, const QColor& colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
           && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The third pair is needed as well: with a tolerance of 3, the channels 100, 103, 106 pass the
// first two comparisons but differ by 6 end to end.
bool isGrey(QRgb pixel, int tolerance)
{
    const int r = qRed(pixel);
    const int g = qGreen(pixel);
    const int b = qBlue(pixel);
    return std::abs(r - g) <= tolerance && std::abs(g - b) <= tolerance && std::abs(r - b) <= tolerance;
}

// A plain mean rounded down, not qGray's weighted one: pure green gives 85 here and 127 there, so
// thresholds for the two cannot be exchanged.
int brightness(QRgb pixel)
{
    return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
}

int countNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance)
{
    const QRect inside = area & image.rect();
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += isNear(image.pixel(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

QRect boundsOfNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance)
{
    const QRect inside = area & image.rect();
    QRect bounds;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (isNear(image.pixel(x, y), colour, tolerance))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QRgb dominantColour(const QImage& image, const QRect& area, double* share)
{
    const QRect inside = area & image.rect();
    // Keys are made opaque, so pixels that differ in alpha alone count as one colour.
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int bestCount = 0;
    // Among equally frequent colours the winner depends on QHash's iteration order, which is
    // unspecified. An empty area leaves 0.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    if (share)
        *share = inside.isEmpty() ? 0.0 : double(bestCount) / (double(inside.width()) * inside.height());
    return best;
}

int distinctColours(const QImage& image, const QRect& area, int bits)
{
    const QRect inside = area & image.rect();
    // With 5 bits the shift is 3: 200 and 207 both become 25, while 208 becomes 26. More than 8
    // bits would make the shift negative, which is undefined.
    const int shift = 8 - bits;
    QHash<QRgb, bool> seen;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            seen.insert(qRgb(qRed(pixel) >> shift, qGreen(pixel) >> shift, qBlue(pixel) >> shift), true);
        }
    }
    return seen.size();
}

double greyShare(const QImage& image, const QRect& area, int low, int high)
{
    const QRect inside = area & image.rect();
    if (inside.isEmpty())
        return 0.0;
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int value = brightness(pixel);
            count += isGrey(pixel) && value >= low && value <= high ? 1 : 0;
        }
    }
    return double(count) / (double(inside.width()) * inside.height());
}

double meanBrightness(const QImage& image, const QRect& area)
{
    const QRect inside = area & image.rect();
    if (inside.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            sum += brightness(image.pixel(x, y));
    return sum / (double(inside.width()) * inside.height());
}

QVector<Span> verticalSpans(const QImage& image, int x, int top, int bottom, const QColor& colour, int tolerance,
                            int minimumLength)
{
    QVector<Span> spans;
    if (x < 0 || x >= image.width())
        return spans;
    top = qMax(top, 0);
    bottom = qMin(bottom, image.height() - 1);
    Span current;
    bool inside = false;
    // Goes one row past the bottom, where matches is false without reading a pixel, so that a
    // stretch touching the bottom is closed too: with bottom 9, a run from 7 ends at y = 10 with
    // last = 9.
    for (int y = top; y <= bottom + 1; ++y) {
        const bool matches = y <= bottom && isNear(image.pixel(x, y), colour, tolerance);
        if (matches && !inside) {
            current.first = y;
            inside = true;
        } else if (!matches && inside) {
            current.last = y - 1;
            inside = false;
            if (current.length() >= minimumLength)
                spans.append(current);
        }
    }
    return spans;
}

int rightmostNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance)
{
    const QRect inside = area & image.rect();
    for (int x = inside.right(); x >= inside.left(); --x)
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            if (isNear(image.pixel(x, y), colour, tolerance))
                return x;
    return -1;
}

int columnCountNear(const QImage& image, const QRect& area, int x, const QColor& colour, int tolerance)
{
    const QRect inside = area & image.rect();
    if (x < inside.left() || x > inside.right())
        return 0;
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        count += isNear(image.pixel(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

int extremeRow(const QImage& image, const QRect& area, int x, int halfWidth, bool brightest)
{
    const QRect inside = area & image.rect();
    int bestRow = -1;
    int bestValue = 0;
    // The first and last rows are left out because each mean also reads the rows above and below.
    // An area under three rows high gives -1.
    for (int y = inside.top() + 1; y < inside.bottom(); ++y) {
        int sum = 0;
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -halfWidth; dx <= halfWidth; ++dx) {
                const int column = x + dx;
                // Near the area's sides the mean covers just the columns that lie inside.
                if (column < inside.left() || column > inside.right())
                    continue;
                sum += brightness(image.pixel(column, y + dy));
                ++count;
            }
        }
        if (count == 0)
            continue;
        // Negated for the darkest, so that the larger value wins either way: -40 beats -200.
        const int value = brightest ? sum / count : -(sum / count);
        // The first row measured is taken whatever its value, since negated ones never exceed the
        // initial 0. Ties keep the upper row.
        if (bestRow < 0 || value > bestValue) {
            bestRow = y;
            bestValue = value;
        }
    }
    return bestRow;
}

double changedShare(const QImage& before, const QImage& after, const QRect& area)
{
    // Clipped to both shots, so if their sizes differ the share is of the common part.
    const QRect inside = area & before.rect() & after.rect();
    if (inside.isEmpty())
        return 0.0;
    int changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            changed += (before.pixel(x, y) & 0xffffffu) != (after.pixel(x, y) & 0xffffffu) ? 1 : 0;
    return double(changed) / (double(inside.width()) * inside.height());
}

} // namespace screen
