#ifndef KORIMO_PLOTNAVIGATOR_H
#define KORIMO_PLOTNAVIGATOR_H

// Moving about a recording with the plots: a click on either plot seeks to the
// time under the pointer, a double-click (or fitToRecording) shows the whole
// recording on both, and while a recording plays zoomed in, the leading plot
// pages forward whenever the cursor leaves it. Shift + drag on either plot
// selects a time range, Ctrl + Shift + drag on the spectrogram a box (a time
// range and a frequency band), and a drag that starts on an edge of the
// selection moves that edge. Other drags and the wheel stay the plots' own. Owned by the main window, which publishes
// it to the menu for its "Suivre la lecture" check box; GUI thread only.

#include <qcustomplot.h>

#include <QObject>
#include <QPoint>

#include <functional>

class AbstractPlot;
class AudioWidget;
class PlayerControls;
class PlotSelection;
class SpectrogramWidget;

class PlotNavigator : public QObject
{
    Q_OBJECT
    // Whether the leading plot pages along with the playback; on at start.
    Q_PROPERTY(bool followPlayback READ followPlayback WRITE setFollowPlayback NOTIFY followPlaybackChanged)

public:
    // Tells whether the spectrogram is the plot that leads (the window's swap
    // decides it).
    using LeaderQuery = std::function<bool()>;

    explicit PlotNavigator(PlayerControls* controls, AudioWidget* waveform, SpectrogramWidget* spectrogram,
                           PlotSelection* selection, LeaderQuery spectrogramLeads, QObject* parent = nullptr);
    ~PlotNavigator() override;

    bool followPlayback() const;
    void setFollowPlayback(bool follow);

    // Both plots show the whole recording: its time span, and the plot's whole
    // level range (-1 to 1) or frequency range.
    void fitToRecording();

    // Both plots show the selection's time range, and the spectrogram its
    // band when it has one; nothing happens without a selection.
    Q_INVOKABLE void zoomToSelection();
    Q_INVOKABLE void clearSelection();
    PlotSelection* selection() const;

    // The most a press and its release may lie apart, in pixels along either
    // axis, to count as a click rather than a drag.
    static constexpr int clickSlop = 4;
    // How near the pointer must be to an edge of the selection, in pixels, to
    // drag that edge.
    static constexpr int edgeReach = 4;

    // The time span the plot's data covers, invalid while it holds none.
    static QCPRange timeSpan(QCustomPlot* plot);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void followPlaybackChanged(bool follow);

private:
    // The span of the plot's data along one axis, of all its plottables.
    static QCPRange dataSpan(QCustomPlot* plot, Qt::Orientation orientation);
    AbstractPlot* leader() const;
    AbstractPlot* follower() const;
    QCPRange valueSpan(const AbstractPlot* plot) const;
    void seekTo(QCustomPlot* plot, QPoint point);
    void followPosition(double seconds);

    // A drag that makes or changes the selection: what it moves and what it
    // keeps.
    struct SelectionDrag
    {
        QCustomPlot* plot = nullptr;
        bool box = false;
        bool movesTime = true;
        bool movesBand = true;
        // The edges that stay where they are while the pointer moves the others.
        double anchorTime = 0;
        double anchorHz = 0;
        double start = 0;
        double end = 0;
        double low = 0;
        double high = 0;
    };
    // The drag a left press at that point starts, if it is one.
    bool startSelectionDrag(QCustomPlot* plot, QPoint point, Qt::KeyboardModifiers modifiers);
    void moveSelectionDrag(QPoint point);
    // The edge of the selection near that point (as a drag that moves it), if any.
    bool edgeDragAt(QCustomPlot* plot, QPoint point, SelectionDrag& drag) const;
    bool showsBand(QCustomPlot* plot) const;

    PlayerControls* controls = nullptr;
    AudioWidget* waveform = nullptr;
    SpectrogramWidget* spectrogram = nullptr;
    PlotSelection* plotSelection = nullptr;
    LeaderQuery spectrogramLeads;
    bool follow = true;
    bool playing = false;
    // The plot a left button went down on, and where; null once the press is
    // no click any more.
    QCustomPlot* pressedPlot = nullptr;
    QPoint pressPoint;
    // The selection drag under way; its plot is null while there is none.
    SelectionDrag selectionDrag;
};

#endif
