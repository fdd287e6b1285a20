#include "app/mainwidget.h"

#include "plots/audiowidget.h"
#include "app/keyboardshortcuts.h"
#include "app/newtracksequence.h"
#include "app/opendialog.h"
#include "menu/menuview.h"
#include "menu/pictureoverlayview.h"
#include "playback/playercontrols.h"
#include "app/plotnavigator.h"
#include "plots/plotselection.h"
#include "app/selectionmeasurer.h"
#include "plots/spectrogramwidget.h"
#include "plots/plotstyle.h"
#include "recording/track.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QMimeData>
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

    audioWidget = new AudioWidget();
    connect(playerControls, &PlayerControls::newPosition, audioWidget, &AudioWidget::updateCursor);

    workerThread = new QThread();
    spectrogramWorker.moveToThread(workerThread);
    connect(
        workerThread, &QThread::finished, workerThread, [this] { workerEnded.store(true, std::memory_order_release); },
        Qt::DirectConnection);
    workerThread->start();

    spectrogramWidget = new SpectrogramWidget();
    spectroMain = true;

    // What a new track's announcement sets going, and the worker's results:
    // their slots on the player controls' newTrack come before any other's.
    newTrackSequence = new NewTrackSequence(playerControls, audioWidget, spectrogramWidget, &spectrogramWorker, this);
    connect(playerControls, &PlayerControls::newPosition, spectrogramWidget, &SpectrogramWidget::updateCursor);
    // A recording that is not shown must not leave the previous one's plots up.
    connect(playerControls, &PlayerControls::newProblem, audioWidget, &AudioWidget::clearTrack);
    connect(playerControls, &PlayerControls::newProblem, spectrogramWidget, &SpectrogramWidget::clearTrack);
    // The swap makes and breaks this connection by the same signatures.
    connect(spectrogramWidget, SIGNAL(axisChange(QCPRange)), audioWidget, SLOT(moveAxis(QCPRange)));

    plotSelection = new PlotSelection(this);
    connect(playerControls, &PlayerControls::newTrack, plotSelection, &PlotSelection::clear);
    connect(playerControls, &PlayerControls::newProblem, plotSelection, &PlotSelection::clear);
    selectionMeasurer = new SelectionMeasurer(plotSelection, audioWidget, spectrogramWidget, this);

    plotNavigator = new PlotNavigator(
        playerControls, audioWidget, spectrogramWidget, plotSelection, [this] { return spectroMain; }, this);

    auto* view = new MenuView();
    view->setClearColor(plotstyle::background);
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
    context->setContextProperty("selection", plotSelection);
    context->setContextProperty("measurements", selectionMeasurer);
    connect(keyboardShortcuts, &KeyboardShortcuts::copyRequested, selectionMeasurer, &SelectionMeasurer::copy);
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
    // Twenty cursor pictures a second look smooth enough, and leave the window's
    // composition a fraction of a core however far the plots are zoomed in.
    for (AbstractPlot* plot : {static_cast<AbstractPlot*>(audioWidget), static_cast<AbstractPlot*>(spectrogramWidget)})
        plot->setCursorRedrawInterval(cursorRedrawMs);
    audioWidget->setMinimumSize(minimumPlotSize);
    spectrogramWidget->setMinimumSize(minimumSpectrogramSize);
    connect(view, &MenuView::minimumSizeChanged, this, &MainWidget::keepBottomRowShare);
    keepBottomRowShare();
    overlayView->cover(this);

    // The menu's view takes drags for its document, which has no use for
    // files: they are the window's.
    setAcceptDrops(true);
    view->installEventFilter(this);
}

void MainWidget::openFiles(const QStringList& paths)
{
    QStringList absolute;
    for (const QString& path : paths)
        absolute.append(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    jsonCaretaker.openFiles(absolute);
}

void MainWidget::openDialog()
{
    auto* dialog = new OpenDialog(this);
    connect(dialog, &OpenDialog::recordingsChosen, this, &MainWidget::openFiles);
    connect(dialog, &OpenDialog::catalogueChosen, &jsonCaretaker, &JsonCaretaker::openCatalogue);
    dialog->open();
}

namespace {
QStringList localFilesOf(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}
} // namespace

bool MainWidget::takeDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (localFilesOf(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = localFilesOf(drop->mimeData());
        if (paths.isEmpty())
            return false;
        drop->acceptProposedAction();
        openFiles(paths);
        return true;
    }
    default:
        return false;
    }
}

bool MainWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->isWidgetType() && takeDrag(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void MainWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!takeDrag(event))
        QWidget::dragEnterEvent(event);
}

void MainWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!takeDrag(event))
        QWidget::dragMoveEvent(event);
}

void MainWidget::dropEvent(QDropEvent* event)
{
    if (!takeDrag(event))
        QWidget::dropEvent(event);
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

PlotSelection* MainWidget::selection() const
{
    return plotSelection;
}

bool MainWidget::spectroOrAudio()
{
    return spectroMain;
}
