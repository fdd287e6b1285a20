#ifndef KORIMO_ABSTRACTPLOT_H
#define KORIMO_ABSTRACTPLOT_H

// Base of the two plot widgets: one QCustomPlot filling the widget, a time axis
// along the bottom, a playback cursor, zoom modes and steps, and the signal and
// slot through which one plot's time range follows the other's.
// Created without parent and adopted by the main window's layout; GUI thread only.

#include <qcustomplot.h>

#include <QTimer>
#include <QWidget>

class PlotReadout;
class PlotSelection;
class QLabel;

class AbstractPlot : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractPlot();
    ~AbstractPlot() override;

    // The plot inside, for what steers it from outside (seeking by a click,
    // fitting, following the playback).
    QCustomPlot* plot() const;

    // While merged, the replots that end a new track's graph and a follow of
    // the other plot's range are put off, and made as one when the merging
    // ends: the main window merges them while it announces a new track (and,
    // for a long recording, up to a turn of the event loop after it), so that
    // the plot draws it once, with the range it ends up with. (Put off with a
    // queued call instead, the drawing would run in one stretch with whatever
    // else is waiting there, the spectrogram's levels among them.)
    void setReplotsMerged(bool merged);

    // The time the recording shown spans, in seconds: the range the user's
    // zoom and drag may show is kept within it, with its width when it fits.
    // An empty span (no recording) keeps nothing. A range taken from the other
    // plot is taken as it comes.
    void setTimeSpan(const QCPRange& span);

    // The cursor is drawn at most once in that many milliseconds, at the next
    // whole multiple of them on a clock all plots share: the position is kept
    // at once and drawn then, unless one in the column drawn comes first.
    // Zoomed in, every report of a playing recording (every 10 ms) moves it
    // to another column, and each redraw composes the whole window anew. 0,
    // as at construction: each drawn at once.
    void setCursorRedrawInterval(int milliseconds);

    // Draws the selection over the plot as a translucent band across its
    // height, or a box where the plot shows frequencies and the selection has
    // a band, and follows its changes. The selection outlives the plot.
    void showSelection(const PlotSelection* selection);
    // Whether the vertical axis is a frequency in Hz, on which a selection's
    // band is drawn.
    virtual bool showsFrequencies() const;

signals:
    void axisChange(QCPRange);

public slots:
    void updateCursor(double position);
    void zoom(bool X, bool Y);
    // Called by nothing in the program; kept as one of the plots' public slots.
    void zoomActivation();
    void zoomSpectro(bool value);
    void moveAxis(QCPRange range);

protected:
    // Factor of one zoom step: 0.85 zooms in, 1.17647 zooms out.
    double zoomFactor(bool in) const;
    // The largest tick count, up to 5, whose time labels fit side by side in the
    // axis rectangle's width.
    int fittingTickCount(QCPAxisTicker& ticker) const;
    // Time labels in minutes, or in hours when the axis or the plot's data
    // reach an hour.
    void showHoursWhenLong(QCPAxisTickerTime& ticker, const QCPRange& range) const;

    QCustomPlot* customPlot = nullptr;
    QCPItemLine* cursorLine = nullptr;
    bool zoomX = false;
    bool zoomY = false;
    // The cursor moves up to a hundred times a second; on a buffered layer of
    // its own it is redrawn without redrawing the graph or the colour map.
    QCPLayer* cursorLayer = nullptr;
    // The values under the pointer; each view gives it the text to show.
    PlotReadout* readout = nullptr;

    // The replot that ends a slot, put off while replots are merged.
    void replotShown();
    bool replotsMerged = false;
    bool replotPending = false;

    // Blank, as the views are until their first recording: no axes, no grid,
    // no cursor, only a grey line in the middle saying what to do. The views
    // hide their own plottables with it.
    void setBlank(bool blank);
    bool isBlank() const;

    // Start (x, -1e250) and end (x, 1e250): a vertical line across any range.
    void placeCursor(double position);
    // A cursor line with the given pen on the cursor layer, replacing the one
    // there. Drawn aliased, so it fills the one pixel column its position
    // rounds to and looks the same wherever in that column the position is.
    void makeCursor(const QPen& pen);
    // The widget pixels the cursor covers, empty when it is outside the axis rectangle.
    QRect cursorStrip() const;

private:
    void drawCursor();
    int untilNextCursorPicture() const;
    int cursorRedrawInterval = 0;
    QTimer cursorRedraw;
    bool cursorRedrawPending = false;
    // The widget pixels of the cursor last drawn.
    QRect leftStrip;

    // Moves a range that reaches past the time span back within it.
    void keepWithinTimeSpan(const QCPRange& range);

    QLabel* blankLine = nullptr;
    bool blank = false;

    QCPRange timeSpan;
    bool timeSpanKnown = false;
    // While moveAxis sets the range the other plot has.
    bool following = false;

    void drawSelection();

    const PlotSelection* selection = nullptr;
    QCPItemRect* selectionBand = nullptr;

    // The pixel column the cursor at its current position is drawn in, or
    // hiddenColumn when it falls outside the axis rectangle.
    int cursorColumn() const;

    static constexpr int hiddenColumn = -1000000;
    // The column the cursor layer was last drawn with; the reports of a
    // playing recording mostly fall in the same column, and those need no
    // redraw. Forgotten at every whole replot and range change, after which
    // the same column may no longer be the same picture.
    int drawnColumn = hiddenColumn;
    bool drawnColumnKnown = false;
};

#endif
