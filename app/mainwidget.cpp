#include "app/mainwidget.h"

#include "plots/audiowidget.h"
#include "app/keyboardshortcuts.h"
#include "menu/menuview.h"
#include "menu/pictureoverlayview.h"
#include "playback/playercontrols.h"
#include "app/plotnavigator.h"
#include "plots/spectrogramwidget.h"
#include "recording/track.h"

#include <QColor>
#include <QGridLayout>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QThread>
#include <QUrl>
#include <QtMath>

MainWidget::MainWidget(QString dataDir)
    : QWidget(nullptr)
    , jsonCaretaker(dataDir + "/korimo_data.json", dataDir)
{
    // The menu asks for the families while it loads, so the index comes first.
    jsonCaretaker.buildIndex();

    playerControls = new PlayerControls(this);
    connect(&jsonCaretaker, &JsonCaretaker::newTrack, playerControls, &PlayerControls::loadFiles);
    // The rebuilt playlist selects nothing by itself. Its first recording is made
    // current once the choice has been handled everywhere (queued, so the menu
    // shows the name before the recording is read), and the plots, the title and
    // the duration then show the species just chosen instead of the last one.
    connect(&jsonCaretaker, &JsonCaretaker::newTrack, playerControls, &PlayerControls::selectFirstRecording,
            Qt::QueuedConnection);

    // The worker is told first: its call is queued to its own thread, so the
    // spectrogram is computed while this thread draws the waveform and sizes the
    // map, instead of after them. The GUI-thread slots keep their order. Each
    // request first tells the worker which recording it is for, so that one
    // overtaken by a later recording is dropped instead of computed.
    // A long recording's result is held until its drawing is over (see
    // finishTrack).
    connect(playerControls, &PlayerControls::newTrack, this, [this] {
        spectrogramWorker.expectRequest();
        drawnInTurns = Track::instance()->recording().data.size() >= leastValuesDrawnInTurns;
        if (drawnInTurns)
            spectrogramWorker.holdResults();
    });
    connect(playerControls, &PlayerControls::newTrack, &spectrogramWorker, &Spectrogram::computeFFT);

    audioWidget = new AudioWidget();
    // Before the plots' own slots: the previous track's map, when the new one
    // gets cells of another size, goes before the waveform's new points are
    // made. And the waveform, which replots a new track at the end of
    // updateGraph and again when it follows the spectrogram's new range in
    // setAxis, has the two merged: it draws the millions of points once, when
    // the end of the announcement, or in a turn of its own for a long
    // recording (see finishTrack).
    connect(playerControls, &PlayerControls::newTrack, this, [this] {
        spectrogramWidget->prepareForTrack();
        audioWidget->setReplotsMerged(true);
    });
    connect(playerControls, &PlayerControls::newTrack, audioWidget, &AudioWidget::setLoadedFileLabel);
    connect(playerControls, &PlayerControls::newTrack, audioWidget, &AudioWidget::updateGraph);
    connect(playerControls, &PlayerControls::newPosition, audioWidget, &AudioWidget::updateCursor);

    workerThread = new QThread();
    spectrogramWorker.moveToThread(workerThread);
    connect(
        workerThread, &QThread::finished, workerThread, [this] { workerEnded.store(true, std::memory_order_release); },
        Qt::DirectConnection);
    workerThread->start();

    spectrogramWidget = new SpectrogramWidget();
    spectroMain = true;

    connect(playerControls, &PlayerControls::newTrack, spectrogramWidget, &SpectrogramWidget::setAxis);
    // A long recording's announcement, its waveform's drawing, and the drawing
    // of its levels each keep this thread busy for tens of milliseconds. They
    // are made three turns of the event loop apart, so that the window answers
    // input and redraws between them instead of after all three: work queued
    // as a call would run right after the work before it, and so would the
    // levels if they came while the waveform is drawn, so each next turn is a
    // timer started when the work before it is over, and the worker's result
    // waits for the last one. The turns are a few milliseconds apart, time
    // enough for the menu to redraw between them: it gathers its changes for
    // 5 ms before it draws them, and would otherwise always come after the
    // next stage. A shorter recording is drawn at once: all three
    // together take less than one of a long recording's, and the window's
    // redraw in between would only make it wait.
    trackDrawing.setSingleShot(true);
    trackDrawing.setInterval(turnGapMs);
    resultHandover.setSingleShot(true);
    resultHandover.setInterval(turnGapMs);
    connect(&trackDrawing, &QTimer::timeout, this, &MainWidget::finishTrack);
    // Where the worker is still computing (as on two processors), this
    // thread would wait for it: it takes the memory of the map's new cells
    // meanwhile, which the fill would otherwise take after the levels came,
    // a few MiB a turn so that it stays free for input.
    connect(&resultHandover, &QTimer::timeout, this, [this] {
        if (!spectrogramWorker.resultHeld() && spectrogramWidget->takeCellMemory(cellMemoryTakenPerTurn)) {
            resultHandover.start();
            return;
        }
        spectrogramWorker.letResultsGo();
    });
    connect(playerControls, &PlayerControls::newTrack, this, [this] {
        resultHandover.stop();
        trackDrawing.stop();
        if (drawnInTurns)
            trackDrawing.start();
        else
            finishTrack();
    });
    connect(playerControls, &PlayerControls::newPosition, spectrogramWidget, &SpectrogramWidget::updateCursor);
    connect(&spectrogramWorker, &Spectrogram::dataReady, spectrogramWidget, &SpectrogramWidget::plot);
    connect(&spectrogramWorker, &Spectrogram::newResult, spectrogramWidget, &SpectrogramWidget::expectResult);
    // Another analysis: the worker takes it and computes the current recording
    // again, on its own thread. The request is for that choice, so a later
    // choice, like a later recording, drops it.
    connect(spectrogramWidget, &SpectrogramWidget::newAnalysis, this, [this](int analysis) {
        spectrogramWorker.setAnalysis(analysis);
        spectrogramWorker.expectRequest();
        QMetaObject::invokeMethod(&spectrogramWorker, &Spectrogram::computeFFT, Qt::QueuedConnection);
    });
    // Once a result is drawn (or dropped), the worker lets go of it, so that its
    // hundreds of MiB are not held until the next computation and are given
    // back on the worker thread. The copies this thread holds go with the
    // events that carried them; a turn of the event loop later none is left.
    connect(&spectrogramWorker, &Spectrogram::dataReady, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { QMetaObject::invokeMethod(&spectrogramWorker, "releaseResult", Qt::QueuedConnection); },
            Qt::QueuedConnection);
    });
    // A recording that is not shown must not leave the previous one's plots up.
    connect(playerControls, &PlayerControls::newProblem, audioWidget, &AudioWidget::clearTrack);
    connect(playerControls, &PlayerControls::newProblem, spectrogramWidget, &SpectrogramWidget::clearTrack);
    // The swap makes and breaks this connection by the same signatures.
    connect(spectrogramWidget, SIGNAL(axisChange(QCPRange)), audioWidget, SLOT(moveAxis(QCPRange)));

    plotNavigator = new PlotNavigator(
        playerControls, audioWidget, spectrogramWidget, [this] { return spectroMain; }, this);

    auto* view = new MenuView();
    view->setClearColor(QColor("#dfe4ea"));
    keyboardShortcuts = new KeyboardShortcuts(this, view, playerControls, plotNavigator, this);
    QQmlContext* context = view->rootContext();
    context->setContextProperty("jsoncare", &jsonCaretaker);
    context->setContextProperty("playercontrols", playerControls);
    context->setContextProperty("spectrogram", spectrogramWidget);
    context->setContextProperty("audiograph", audioWidget);
    context->setContextProperty("track", Track::instance());
    context->setContextProperty("layout", this);
    // The enlarged picture is shown over the whole window, plots included, by
    // a view of its own on the menu's engine; the menu reaches it by its root.
    auto* overlayView = new PictureOverlayView(view->engine());
    overlayView->load();
    context->setContextProperty("pictureOverlay", overlayView->rootObject());
    context->setContextProperty("plotnavigation", plotNavigator);
    context->setContextProperty("keyboard", keyboardShortcuts);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    view->setSource(QUrl("qrc:qml/soundsMenu.qml", QUrl::TolerantMode));

    gridLayout = new QGridLayout();
    gridLayout->addWidget(audioWidget, 0, 1, 1, 1);
    gridLayout->addWidget(view, 0, 0, 1, 1);
    gridLayout->addWidget(spectrogramWidget, 1, 0, 1, 2);
    setLayout(gridLayout);

    // Whatever the window's size, the rows and the columns share it equally,
    // each above its minimum: the menu's (which the document works out), and
    // the plots', at which their axes and tick labels still fit.
    gridLayout->setRowStretch(0, 1);
    gridLayout->setRowStretch(1, 1);
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    audioWidget->setMinimumSize(minimumPlotSize);
    spectrogramWidget->setMinimumSize(minimumSpectrogramSize);
    connect(view, &MenuView::minimumSizeChanged, this, &MainWidget::keepBottomRowShare);
    keepBottomRowShare();
    overlayView->cover(this);
}

void MainWidget::finishTrack()
{
    audioWidget->setReplotsMerged(false);
    if (drawnInTurns)
        resultHandover.start();
}

void MainWidget::keepBottomRowShare()
{
    // The bottom row keeps at least two fifths of the height down to the
    // window's smallest: with the top row at its minimum t and the margins and
    // spacing m, a bottom row b of at least 2/3 (t + m) is 2/5 of t + b + m.
    const auto* view = findChild<MenuView*>();
    const int top = qMax(view ? view->minimumSizeHint().height() : 0, minimumPlotSize.height());
    int left = 0, above = 0, right = 0, below = 0;
    gridLayout->getContentsMargins(&left, &above, &right, &below);
    const int extra = above + below + qMax(0, gridLayout->verticalSpacing());
    gridLayout->setRowMinimumHeight(1, qMax(minimumPlotSize.height(), qCeil((top + extra) * 2.0 / 3.0) + 1));
}

MainWidget::~MainWidget()
{
    // The keys watch the whole application and know the menu's view: they stop
    // before it goes.
    delete keyboardShortcuts;
    keyboardShortcuts = nullptr;
    // The menu document goes first, so that nothing it binds to is evaluated
    // against an object that is already gone.
    // The enlarged picture's view shares the menu's engine, which the menu's
    // view owns.
    delete findChild<PictureOverlayView*>();
    delete findChild<MenuView*>();

    // A computation in progress reads the track record: let it finish and end
    // the thread before the record and the worker go. Computations still queued
    // are dropped with the worker. A finished one may be waiting for this
    // thread's next turn, which does not come any more.
    spectrogramWorker.stopHolding();
    workerThread->quit();
    workerThread->wait();
    workerEnded.load(std::memory_order_acquire);
    delete workerThread;
    workerThread = nullptr;

    Track::destroyInstance();
}

void MainWidget::reverseGraph()
{
    int audioRow = 0, audioColumn = 0, audioRowSpan = 0, audioColumnSpan = 0;
    int spectroRow = 0, spectroColumn = 0, spectroRowSpan = 0, spectroColumnSpan = 0;
    gridLayout->getItemPosition(gridLayout->indexOf(audioWidget), &audioRow, &audioColumn, &audioRowSpan,
                                &audioColumnSpan);
    gridLayout->getItemPosition(gridLayout->indexOf(spectrogramWidget), &spectroRow, &spectroColumn, &spectroRowSpan,
                                &spectroColumnSpan);

    delete gridLayout->takeAt(gridLayout->indexOf(audioWidget));
    delete gridLayout->takeAt(gridLayout->indexOf(spectrogramWidget));

    gridLayout->addWidget(spectrogramWidget, audioRow, audioColumn, audioRowSpan, audioColumnSpan);
    gridLayout->addWidget(audioWidget, spectroRow, spectroColumn, spectroRowSpan, spectroColumnSpan);

    const bool spectrogramLed = spectroMain;
    spectroMain = !spectroMain;
    if (spectrogramLed) {
        connect(audioWidget, SIGNAL(axisChange(QCPRange)), spectrogramWidget, SLOT(moveAxis(QCPRange)));
        audioWidget->zoom(true, false);
        disconnect(spectrogramWidget, SIGNAL(axisChange(QCPRange)), audioWidget, SLOT(moveAxis(QCPRange)));
    } else {
        disconnect(audioWidget, SIGNAL(axisChange(QCPRange)), spectrogramWidget, SLOT(moveAxis(QCPRange)));
        connect(spectrogramWidget, SIGNAL(axisChange(QCPRange)), audioWidget, SLOT(moveAxis(QCPRange)));
        audioWidget->zoom(false, false);
    }
}

bool MainWidget::spectroOrAudio()
{
    return spectroMain;
}
