#ifndef KORIMO_MAINWIDGET_H
#define KORIMO_MAINWIDGET_H

// The program's one window and its composition root: it creates every object,
// connects producers to consumers, publishes the objects to the menu document
// and lays out the menu and the two plots. Lives on the GUI thread, on main()'s
// stack; the spectrogram worker it holds runs on a thread of its own, which the
// destructor ends before anything that worker reads goes away.

#include "catalogue/jsoncaretaker.h"
#include "analysis/spectrogram.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <atomic>

class AudioWidget;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class KeyboardShortcuts;
class NewTrackSequence;
class PlayerControls;
class PlotNavigator;
class PlotSelection;
class SelectionMeasurer;
class QGridLayout;
class QThread;
class SpectrogramWidget;

class MainWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MainWidget(QString dataDir);
    ~MainWidget() override;

    // Files and folders opened directly make the playlist (see
    // JsonCaretaker::openFiles); relative paths are taken from the working
    // directory.
    void openFiles(const QStringList& paths);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // The menu's "Ouvrir…": recordings, or a catalogue that replaces this one.
    void openDialog();

    // Swaps the two plots' cells and the direction in which their time ranges follow.
    void reverseGraph();
    // True while the spectrogram fills the bottom row and leads.
    bool spectroOrAudio();

public:
    // The range picked out on the plots, for what plays or measures it.
    PlotSelection* selection() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Takes a drag of local files or folders wherever it comes over the
    // window, the menu's view included; true when it was one.
    bool takeDrag(QEvent* event);

    // The smallest a plot gets: its axes, their tick labels and some graph (the
    // spectrogram also has its colour scale).
    static constexpr QSize minimumPlotSize{240, 180};
    // The least time between two pictures of a plot's cursor, in milliseconds.
    static constexpr int cursorRedrawMs = 50;
    static constexpr QSize minimumSpectrogramSize{266, 180};

    // Sets the bottom row's minimum height from the top row's.
    void keepBottomRowShare();

    PlayerControls* playerControls = nullptr;
    AudioWidget* audioWidget = nullptr;
    SpectrogramWidget* spectrogramWidget = nullptr;
    Spectrogram spectrogramWorker;
    JsonCaretaker jsonCaretaker;
    QGridLayout* gridLayout = nullptr;
    QThread* workerThread = nullptr;
    // Set by the worker thread as its very last act and read once it has
    // ended: ThreadSanitizer does not see the hand-over inside QThread::wait(),
    // so this makes it visible that the worker's writes come before the
    // worker's destruction here.
    std::atomic<bool> workerEnded{false};
    bool spectroMain = false;
    // Seeking, fitting and following with the plots, and the window's keys;
    // both are published to the menu.
    PlotNavigator* plotNavigator = nullptr;
    // Cleared by each new track; published to the menu.
    PlotSelection* plotSelection = nullptr;
    // What the selection measures, published to the menu, and copied by Ctrl+C.
    SelectionMeasurer* selectionMeasurer = nullptr;
    KeyboardShortcuts* keyboardShortcuts = nullptr;
    // The announcement of each new track, the drawing in turns and the
    // worker's results.
    NewTrackSequence* newTrackSequence = nullptr;
};

#endif
