#ifndef KORIMO_SPECTROGRAMWIDGET_H
#define KORIMO_SPECTROGRAMWIDGET_H

// Spectrogram view: the worker's levels as a colour map (time across, frequency
// up) with a colour scale bar, whose gradient and range the menu chooses.
// Sized from the shared Track record on each new track, filled when the worker's
// result arrives. Owned by the main window (through its layout); GUI thread only.

#include "plots/abstractplot.h"
#include "recording/track.h"

#include <QStringList>
#include <QVector>

class LevelMap;

class SpectrogramWidget : public AbstractPlot
{
    Q_OBJECT
    // The gradients' names in the order of changeColor's indices, and the index
    // shown at start: the menu builds its list from them.
    Q_PROPERTY(QStringList gradientNames READ gradientNames CONSTANT)
    Q_PROPERTY(int startGradient READ startGradient CONSTANT)
    // The analyses in the order of setAnalysis's indices: "Standard", "Fine".
    Q_PROPERTY(QStringList analysisNames READ analysisNames CONSTANT)

public:
    explicit SpectrogramWidget();

    // The cells setAxis makes for a new size read as zeros before their
    // memory is taken: the levels' fill takes it, page by page across the
    // rows. This takes up to `mostBytes` of it now instead, side by side on
    // several threads, for the main window to call in turns of the event
    // loop while the levels are still being computed. False once none is
    // left to take, or the cells are written or replaced.
    bool takeCellMemory(qint64 mostBytes);

    // The next plot() carries the levels of the track generation given (see
    // Track::generation); levels of a recording that is no longer current are
    // then dropped instead of drawn. The worker announces each result so
    // (Spectrogram::newResult); a plot() without it draws what it is given.
    // The analysis named with it (0 Standard, 1 Fine) must be the one chosen
    // last: levels of an analysis since replaced are dropped too; -1 names none.
    void expectResult(quint64 generation, int analysis = -1);

    QStringList gradientNames() const;
    int startGradient() const;
    QStringList analysisNames() const;

    // Shows no recording: an empty map until the next track is set.
    void clearTrack();

    // Called on a new track before anything is built for it: cells of another
    // size than it gets, and their picture, go at once, so that they are not
    // held while the waveform's points for it are made.
    void prepareForTrack();

    bool showsFrequencies() const override;

signals:
    // Another analysis was chosen: the current recording is to be computed
    // again with it, and its levels then arrive through plot() as usual.
    void newAnalysis(int analysis);

public slots:
    void plot(QVector<qreal> data);
    void setAxis();
    void reinit();
    void changeColorRange(bool value);
    void changeColor(int color);
    void reverseColor();
    // A logarithmic frequency axis from the second bin to half the sample
    // rate, or the linear one back with the range it had.
    void setLogFrequency(bool value);
    // 0 "Standard" (the levels of the colour scale's defaults), 1 "Fine"
    // (levels in dB FS); any other value is Standard. The colour scale's label
    // and the readout change when levels of that analysis are drawn.
    void setAnalysis(int analysis);

private:
    // The number of time cells a recording gets (0: no map).
    static int framesFor(const Track::Recording& recording);
    // Gives the colour range to the scale, which hands it on to the map; a
    // range the map would refuse is given to neither, so both keep one range.
    void applyColorRange(const QCPRange& range);
    // The frequency axis made logarithmic over the map's bins, which are then
    // drawn on logarithmic rows.
    void showLogFrequencies();
    double logBinWidth() const;
    // The frequency axis' label and ticker for its unit and scale.
    void showFrequencyUnit();
    // The map, its scale and the axes, or the blank plot of before the first
    // recording.
    void showMap(bool shown);
    // Names the colour scale's levels after the analysis they come from.
    void showLevelsOf(int analysis);

    // Time, frequency and level of the cell drawn at the given axis
    // coordinates; empty off the map.
    QString readoutAt(double time, double frequency) const;

    QCPColorMap* colorMap = nullptr;
    // The same object as colorMap, with what the view tells it about its cells.
    LevelMap* levelMap = nullptr;
    QCPColorScale* colorScale = nullptr;
    int frameCount = 0;
    // The sample rate the map was last sized for, which the cells' times and
    // frequencies are worked out from.
    int shownSampleRate = 0;
    bool logFrequency = false;
    // Frequencies read in kHz: the map's band reaches into ultrasound.
    bool kilohertz = false;
    // The analysis last chosen, and the one the map's levels come from.
    int chosenAnalysis = 0;
    int shownAnalysis = 0;
    // The linear frequency axis as it was when the logarithmic one came.
    QCPRange linearFrequencyRange;
    // The linear frequency axis' tickers, in Hz and in kHz.
    QSharedPointer<QCPAxisTicker> hertzTicker;
    QSharedPointer<QCPAxisTicker> kilohertzTicker;
    // Smallest and largest finite level of the last fill; a silent frame's
    // levels are -inf and would make the bounds of the cells unusable.
    QCPRange levelBounds;
    bool levelBoundsKnown = false;
    bool resultAnnounced = false;
    quint64 announcedGeneration = 0;
    int announcedAnalysis = -1;
    // Fresh cells whose memory is not all taken yet, from which cell on (see
    // takeCellMemory).
    const double* untakenCells = nullptr;
    qint64 firstUntakenCell = 0;
};

#endif
