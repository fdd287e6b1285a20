#include "spectrogramwidget.h"

#include "track.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {
constexpr int binsPerFrame = 1024;
constexpr double frameSeconds = 0.01;
// The map's cell count is an int: keep frames x bins within it.
constexpr int maxFrames = std::numeric_limits<int>::max() / binsPerFrame;
}

SpectrogramWidget::SpectrogramWidget()
{
    zoomX = true;

    colorMap = new QCPColorMap(customPlot->xAxis, customPlot->yAxis);
    colorScale = new QCPColorScale(customPlot);

    // A white cursor for the dark ends of the Polar gradient, on the same
    // buffered layer as the one it replaces, above the map.
    customPlot->removeItem(cursorLine);
    cursorLine = new QCPItemLine(customPlot);
    cursorLine->setLayer(cursorLayer);
    cursorLine->setPen(QPen(Qt::white, 1));
    placeCursor(0);

    customPlot->yAxis->setLabel("Frequencies (Hz)");
    customPlot->yAxis->setLabelColor(QColor("#6b7b89"));
    customPlot->yAxis->setTickLabels(true);

    colorScale->setGradient(QCPColorGradient(QCPColorGradient::gpPolar));
    colorScale->setDataRange(QCPRange(0, 350));
    colorScale->setType(QCPAxis::atRight);

    colorMap->setColorScale(colorScale);

    customPlot->plotLayout()->addElement(0, 1, colorScale);

    auto* marginGroup = new QCPMarginGroup(customPlot);
    customPlot->axisRect(0)->setMarginGroup(QCP::msTop | QCP::msBottom, marginGroup);
    colorScale->setMarginGroup(QCP::msTop | QCP::msBottom, marginGroup);

    customPlot->rescaleAxes(true);
}

void SpectrogramWidget::setAxis()
{
    const Track::Recording recording = Track::instance()->recording();
    const int sampleRate = recording.format.sampleRate();
    const int valueCount = recording.data.size();

    // Below 100 Hz a 10 ms step is less than one sample: the worker makes no
    // frames then, and the frame count below would be meaningless or huge.
    double frames = 0;
    if (sampleRate >= 100 && valueCount > 0)
        frames = std::trunc(valueCount / (sampleRate * frameSeconds) - 1.0);
    frameCount = frames > 0 ? static_cast<int>(std::min<double>(frames, maxFrames)) : 0;

    QCPColorMapData* grid = colorMap->data();
    if (frameCount == 0) {
        // Nothing to show: an empty grid, and the axes stay where they are.
        grid->setSize(0, binsPerFrame);
        customPlot->replot();
        return;
    }

    grid->setSize(frameCount, binsPerFrame);
    grid->setRange(QCPRange(0, frameCount * frameSeconds), QCPRange(0, sampleRate / 2));
    customPlot->rescaleAxes();
    customPlot->replot();
}

void SpectrogramWidget::plot(QVector<qreal> data)
{
    QCPColorMapData* grid = colorMap->data();
    // A late result of an earlier, shorter track may hold fewer frames than
    // the grid: draw those present and clear the rest.
    const int present = std::min(frameCount, data.size() / binsPerFrame);
    const qreal* level = data.constData();

    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    // The result runs frame after frame and the map stores bin after bin: a
    // few frames at a time keep both sides of the transposition in cache.
    constexpr int framesPerBlock = 16;
    for (int first = 0; first < present; first += framesPerBlock) {
        const int last = std::min(first + framesPerBlock, present);
        for (int bin = 0; bin < binsPerFrame; ++bin) {
            for (int frame = first; frame < last; ++frame) {
                const double value = level[static_cast<std::ptrdiff_t>(frame) * binsPerFrame + bin];
                grid->setCell(frame, bin, value);
                if (std::isfinite(value)) {
                    lowest = std::min(lowest, value);
                    highest = std::max(highest, value);
                }
            }
        }
    }
    for (int frame = present; frame < frameCount; ++frame) {
        for (int bin = 0; bin < binsPerFrame; ++bin)
            grid->setCell(frame, bin, 0);
    }

    levelBoundsKnown = lowest <= highest;
    if (levelBoundsKnown) {
        levelBounds = QCPRange(lowest, highest);
        applyColorRange(levelBounds);
    }
    customPlot->replot();
}

void SpectrogramWidget::reinit()
{
    if (levelBoundsKnown)
        applyColorRange(levelBounds);
    customPlot->replot();
}

void SpectrogramWidget::changeColorRange(bool value)
{
    const double factor = zoomFactor(value);
    const QCPRange current = colorScale->dataRange();
    const double centre = customPlot->yAxis->range().center();
    applyColorRange(QCPRange(std::pow(current.lower / centre, factor) * centre,
                             std::pow(current.upper / centre, factor) * centre));
    customPlot->replot();
}

void SpectrogramWidget::applyColorRange(const QCPRange& range)
{
    if (QCPRange::validRange(range))
        colorScale->setDataRange(range);
}

void SpectrogramWidget::changeColor(int color)
{
    cursorLine->setPen(QPen(Qt::black, 1));

    static const QCPColorGradient::GradientPreset presets[] = {
        QCPColorGradient::gpGrayscale, QCPColorGradient::gpHot,       QCPColorGradient::gpCold,
        QCPColorGradient::gpNight,     QCPColorGradient::gpCandy,     QCPColorGradient::gpGeography,
        QCPColorGradient::gpIon,       QCPColorGradient::gpThermal,   QCPColorGradient::gpPolar,
        QCPColorGradient::gpSpectrum,  QCPColorGradient::gpJet,       QCPColorGradient::gpHues,
    };
    constexpr int presetCount = int(sizeof(presets) / sizeof(presets[0]));
    const QCPColorGradient::GradientPreset preset =
        color >= 0 && color < presetCount ? presets[color] : QCPColorGradient::gpPolar;
    colorScale->setGradient(QCPColorGradient(preset));

    if (color == 8)
        cursorLine->setPen(QPen(Qt::white, 1));
    customPlot->replot();
}

void SpectrogramWidget::reverseColor()
{
    const QCPColorGradient gradient = colorScale->gradient();
    colorScale->setGradient(gradient.inverted());
    customPlot->replot();
}
