#ifndef KORIMO_PNGDOWNSCALER_H
#define KORIMO_PNGDOWNSCALER_H

// Decodes a PNG straight into a smaller picture, one row at a time: each pixel
// of the result is the mean of the block of the PNG's pixels it covers, so that
// memory holds one row of the PNG and the result, whatever the PNG's size. An
// interlaced PNG is read from its first pass alone (every eighth pixel of every
// eighth row), which is all a picture this much smaller needs. No state; any
// thread.

#include <QImage>
#include <QSize>

#include <atomic>

class QIODevice;

class PngDownscaler
{
public:
    PngDownscaler() = delete;

    // The picture in `device` (positioned at the PNG signature) scaled to fit
    // `bounds` with its aspect kept, never larger than the PNG itself; a null
    // image when the PNG cannot be read to its end or `stop` turns true on the way.
    static QImage decode(QIODevice& device, const QSize& bounds, const std::atomic<bool>* stop = nullptr);
};

#endif
