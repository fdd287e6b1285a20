#include "plots/audiowidget.h"

#include "base/freshvector.h"
#include "base/parallelruns.h"
#include "base/showntext.h"
#include "plots/plotreadout.h"
#include "plots/plotstyle.h"
#include "recording/track.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// A run of the waveform's points worth a thread of its own: a few milliseconds.
constexpr qint64 pointsPerRun = 1 << 20;
// The level axis is the same for every recording that stays within it, so
// that a quiet one looks quiet beside a loud one: samples lie in [-1, 1), and
// ±0.7, some 3 dB below full scale, gives ordinary levels most of the height.
// A louder recording is shown whole, up to its peak and a little room above.
constexpr double shownLevel = 0.7;
constexpr double roomAbovePeak = 1.05;
} // namespace

AudioWidget::AudioWidget()
{
    title = new QCPTextElement(customPlot, QString(), plotstyle::titleFont());
    customPlot->plotLayout()->insertRow(0);
    title->setTextColor(plotstyle::titleInk);
    customPlot->plotLayout()->addElement(0, 0, title);
    // Laid out anew whenever the plot's size changes, before it is drawn.
    connect(customPlot, &QCustomPlot::afterLayout, this, &AudioWidget::fitTitle);

    customPlot->setInteractions(QCP::iRangeZoom);
    customPlot->axisRect(0)->setRangeZoom(Qt::Horizontal);

    const QPen axisPen(plotstyle::axisInk, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    customPlot->xAxis->setBasePen(axisPen);
    customPlot->yAxis->setBasePen(axisPen);

    QSharedPointer<QCPAxisTicker> levelTicker(new QCPAxisTicker);
    levelTicker->setTickCount(1);
    customPlot->yAxis->setTicker(levelTicker);
    customPlot->yAxis->setTickPen(axisPen);
    customPlot->yAxis->setSubTickPen(axisPen);

    customPlot->xAxis->setTickLabelColor(plotstyle::axisInk);
    customPlot->yAxis->setTickLabelColor(plotstyle::axisInk);

    customPlot->yAxis->grid()->setPen(QPen(plotstyle::gridLine, 1, Qt::SolidLine));
    customPlot->yAxis->grid()->setSubGridPen(QPen(plotstyle::subGridLine, 1, Qt::SolidLine));
    customPlot->xAxis->grid()->setSubGridVisible(false);
    customPlot->yAxis->grid()->setSubGridVisible(false);
    customPlot->xAxis->grid()->setZeroLinePen(Qt::NoPen);
    customPlot->yAxis->grid()->setZeroLinePen(Qt::NoPen);

    const QCPLineEnding arrow(QCPLineEnding::esSpikeArrow, 8, 10, false);
    customPlot->xAxis->setUpperEnding(arrow);
    customPlot->yAxis->setUpperEnding(arrow);

    customPlot->yAxis->setLabel(QStringLiteral("Niveau"));
    customPlot->yAxis->setLabelColor(plotstyle::axisInk);
    customPlot->yAxis->setRange(-shownLevel, shownLevel);

    customPlot->graph(0)->setPen(QPen(plotstyle::waveform, 1));

    readout->setTextSource([this](double time, double) { return readoutAt(time); });
    // Nothing to show before the first recording.
    setBlank(true);
}

QString AudioWidget::readoutAt(double time) const
{
    // The point drawn nearest the pointer, read from the graph itself, so the
    // readout tells what is shown.
    const QSharedPointer<QCPGraphDataContainer> points = customPlot->graph(0)->data();
    const int count = points->size();
    if (count == 0)
        return QString();
    const double first = points->constBegin()->key;
    const double last = (points->constEnd() - 1)->key;
    const double halfStep = count > 1 ? (last - first) / (count - 1) / 2 : 0.0;
    if (!(time >= first - halfStep && time <= last + halfStep))
        return QString();

    QCPGraphDataContainer::const_iterator nearest = points->findBegin(time, false);
    if (nearest == points->constEnd()
        || (nearest != points->constBegin() && time - (nearest - 1)->key < nearest->key - time))
        --nearest;
    return QString("Temps %1\nNiveau %2")
        .arg(PlotReadout::timeText(nearest->key), QString::number(nearest->value, 'f', 4));
}

void AudioWidget::setLoadedFileLabel()
{
    // Eliding measures the whole text, at every resize.
    titleText = ShownText::bounded(Track::instance()->getName());
    fitTitle();
}

void AudioWidget::fitTitle()
{
    const int room = qMax(0, customPlot->width() - 20);
    const QString shown = QFontMetrics(title->font()).elidedText(titleText, Qt::ElideRight, room);
    if (shown != title->text())
        title->setText(shown);
}

void AudioWidget::updateGraph()
{
    // Samples and format of one and the same recording; the vector is shared,
    // not copied.
    const Track::Recording recording = Track::instance()->recording();
    const int sampleRate = recording.format.sampleRate();
    QSharedPointer<QCPGraphDataContainer> graphData = customPlot->graph(0)->data();
    // The previous track's points go first, memory and all, so that two
    // recordings' points are never held at once.
    graphData->set(QVector<QCPGraphData>(), true);

    if (sampleRate <= 0) {
        // Without a usable time step there is no time to place the values at.
        setTimeSpan(QCPRange());
        showLevelsUpTo(0);
        replotShown();
        return;
    }

    const double step = 1.0 / sampleRate;
    const int count = recording.data.size();
    const qreal* values = recording.data.constData();
    // Built in one pass, on several threads, and handed over whole: the
    // container adopts the vector through implicit sharing, so the points are
    // neither copied nor sorted again. The local reference ends with the block,
    // leaving the container the only owner.
    double peak = 0;
    {
        QVector<QCPGraphData> points = FreshVector<QCPGraphData>::ofSize(count);
        QCPGraphData* point = points.data();
        // Each run's peak, found in the same pass.
        const int mostRuns = ParallelRuns::threads();
        std::vector<double> peaks(std::size_t(ParallelRuns::runs(count, pointsPerRun, mostRuns)), 0.0);
        ParallelRuns::run(count, pointsPerRun, mostRuns,
                          [point, values, step, &peaks](int run, qint64 first, qint64 last) {
                              double runPeak = peaks[std::size_t(run)];
                              for (qint64 i = first; i < last; ++i) {
                                  point[i].key = double(i) * step;
                                  point[i].value = values[i];
                                  runPeak = std::max(runPeak, std::abs(values[i]));
                              }
                              peaks[std::size_t(run)] = runPeak;
                          });
        graphData->set(points, true);
        for (double runPeak : peaks)
            peak = std::max(peak, runPeak);
    }

    setBlank(false);
    setTimeSpan(QCPRange(0, count * step));
    customPlot->xAxis->setRange(0, count * step);
    showLevelsUpTo(peak);
    replotShown();
}

void AudioWidget::showLevelsUpTo(double peak)
{
    const double level = peak > shownLevel ? peak * roomAbovePeak : shownLevel;
    customPlot->yAxis->setRange(-level, level);
}

void AudioWidget::clearTrack()
{
    titleText.clear();
    title->setText(QString());
    customPlot->graph(0)->data()->set(QVector<QCPGraphData>(), true);
    setTimeSpan(QCPRange());
    showLevelsUpTo(0);
    customPlot->replot();
}
