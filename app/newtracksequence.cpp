#include "app/newtracksequence.h"

#include "analysis/spectrogram.h"
#include "playback/playercontrols.h"
#include "plots/audiowidget.h"
#include "plots/spectrogramwidget.h"
#include "recording/track.h"

NewTrackSequence::NewTrackSequence(PlayerControls* controls, AudioWidget* waveform, SpectrogramWidget* spectrogram,
                                   Spectrogram* worker, QObject* parent)
    : QObject(parent)
    , controls(controls)
    , waveform(waveform)
    , spectrogram(spectrogram)
    , worker(worker)
{
    trackDrawing.setSingleShot(true);
    trackDrawing.setInterval(turnGapMs);
    resultHandover.setSingleShot(true);
    resultHandover.setInterval(turnGapMs);
    connectInOrder();
}

void NewTrackSequence::connectInOrder()
{
    // The worker is told first: its call is queued to its own thread, so the
    // spectrogram is computed while this thread draws the waveform and sizes the
    // map, instead of after them. The GUI-thread slots keep their order. Each
    // request first tells the worker which recording it is for, so that one
    // overtaken by a later recording is dropped instead of computed.
    // A long recording's result is held until its drawing is over (see
    // finishTrack). The recording this one replaces is drawn no further, so
    // the holds made for its turns go with this announcement: the worker,
    // waiting to send a result, would otherwise wait until some later long
    // recording's turns let go (for good, if none came), and hold back every
    // result meanwhile.
    connect(controls, &PlayerControls::newTrack, this, [this] {
        worker->expectRequest();
        worker->letResultsGo();
        drawnInTurns = Track::instance()->recording().data.size() >= leastValuesDrawnInTurns;
        if (drawnInTurns)
            worker->holdResults();
    });
    connect(controls, &PlayerControls::newTrack, worker, &Spectrogram::computeFFT);

    // Before the plots' own slots: the previous track's map, when the new one
    // gets cells of another size, goes before the waveform's new points are
    // made. And the waveform, which replots a new track at the end of
    // updateGraph and again when it follows the spectrogram's new range in
    // setAxis, has the two merged: it draws the millions of points once, when
    // the end of the announcement, or in a turn of its own for a long
    // recording (see finishTrack).
    connect(controls, &PlayerControls::newTrack, this, [this] {
        spectrogram->prepareForTrack();
        waveform->setReplotsMerged(true);
    });
    connect(controls, &PlayerControls::newTrack, waveform, &AudioWidget::setLoadedFileLabel);
    connect(controls, &PlayerControls::newTrack, waveform, &AudioWidget::updateGraph);
    connect(controls, &PlayerControls::newTrack, spectrogram, &SpectrogramWidget::setAxis);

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
    connect(&trackDrawing, &QTimer::timeout, this, &NewTrackSequence::finishTrack);
    // Where the worker is still computing (as on two processors), this
    // thread would wait for it: it takes the memory of the map's new cells
    // meanwhile, which the fill would otherwise take after the levels came,
    // a few MiB a turn so that it stays free for input.
    connect(&resultHandover, &QTimer::timeout, this, [this] {
        if (!worker->resultHeld() && spectrogram->takeCellMemory(cellMemoryTakenPerTurn)) {
            resultHandover.start();
            return;
        }
        worker->letResultsGo();
    });
    connect(controls, &PlayerControls::newTrack, this, [this] {
        resultHandover.stop();
        trackDrawing.stop();
        if (drawnInTurns)
            trackDrawing.start();
        else
            finishTrack();
    });

    connect(worker, &Spectrogram::dataReady, spectrogram, &SpectrogramWidget::plot);
    connect(worker, &Spectrogram::newResult, spectrogram, &SpectrogramWidget::expectResult);
    // Another analysis: the worker takes it and computes the current recording
    // again, on its own thread. The request is for that choice, so a later
    // choice, like a later recording, drops it.
    connect(spectrogram, &SpectrogramWidget::newAnalysis, this, [this](int analysis) {
        worker->setAnalysis(analysis);
        worker->expectRequest();
        QMetaObject::invokeMethod(worker, &Spectrogram::computeFFT, Qt::QueuedConnection);
    });
    // Once a result is drawn (or dropped), the worker lets go of it, so that its
    // hundreds of MiB are not held until the next computation and are given
    // back on the worker thread. The copies this thread holds go with the
    // events that carried them; a turn of the event loop later none is left.
    connect(worker, &Spectrogram::dataReady, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { QMetaObject::invokeMethod(worker, "releaseResult", Qt::QueuedConnection); },
            Qt::QueuedConnection);
    });
}

void NewTrackSequence::finishTrack()
{
    waveform->setReplotsMerged(false);
    if (drawnInTurns)
        resultHandover.start();
}
