#ifndef KORIMO_TESTS_PNGFIXTURES_H
#define KORIMO_TESTS_PNGFIXTURES_H

// PNG files written for the picture tests. `write` stores a small picture in
// any of PNG's pixel layouts through libpng; `writeHuge` stores a picture of
// any size made of two bands, the top half of one colour and the bottom half
// of another, in milliseconds and a few kilobytes of memory: the compressed
// rows of a band are made once and repeated. No state; any thread.

#include <QColor>
#include <QImage>
#include <QString>

class PngFixtures
{
public:
    PngFixtures() = delete;

    enum class Layout
    {
        Rgb8,
        Rgba8,
        Rgb16,
        Gray8,
        Gray1,
        GrayAlpha8,
        Palette8
    };

    // `picture` in `layout`, interlaced (Adam7) or not. Palette8 gives every
    // distinct colour of the picture, alpha included, an entry.
    static bool write(const QString& path, const QImage& picture, Layout layout, bool interlaced);
    // An 8-bit RGB PNG of width × height; a false `complete` stops the data
    // after a few rows, as a file cut short would.
    static bool writeHuge(const QString& path, int width, int height, const QColor& top, const QColor& bottom,
                          bool complete = true);
};

#endif
