#ifndef KORIMO_NEWTRACKSEQUENCE_H
#define KORIMO_NEWTRACKSEQUENCE_H

// What a new track's announcement sets going, in its order: the worker is asked
// for the recording's levels, the map is sized and the waveform drawn for it (a
// long recording's in turns of the event loop, the worker's result held until
// they are over), and the worker's result is handed to the spectrogram view and
// then let go. Another analysis asks the worker again in the same way. Created
// by the main window, which owns it as a Qt child, with the player controls,
// the two plots and the worker it ties together; GUI thread only (the worker
// runs on its own thread and is the main window's). No signals.

#include <QObject>
#include <QTimer>

class AudioWidget;
class PlayerControls;
class Spectrogram;
class SpectrogramWidget;

class NewTrackSequence : public QObject
{
    Q_OBJECT

public:
    NewTrackSequence(PlayerControls* controls, AudioWidget* waveform, SpectrogramWidget* spectrogram,
                     Spectrogram* worker, QObject* parent);

private:
    // The connections to the announcement and to the worker. Slots on the same
    // signal run in the order they were connected, and that order matters
    // here, so they are all made in this one place.
    void connectInOrder();
    // Draws a new track's waveform; for a long recording, a turn after its
    // announcement, and lets the worker's result come a turn later.
    void finishTrack();

    // A recording of this many values or more (about 95 s at 44.1 kHz) is
    // drawn in turns of the event loop apart (see finishTrack).
    static constexpr int leastValuesDrawnInTurns = 1 << 22;
    // The memory of the map's cells taken in one turn while the worker
    // computes: a few milliseconds' worth.
    static constexpr qint64 cellMemoryTakenPerTurn = qint64(8) << 20;
    // Between those turns (see connectInOrder).
    static constexpr int turnGapMs = 6;

    PlayerControls* controls;
    AudioWidget* waveform;
    SpectrogramWidget* spectrogram;
    Spectrogram* worker;
    // The turns after a new track's announcement (see finishTrack).
    QTimer trackDrawing;
    QTimer resultHandover;
    bool drawnInTurns = false;
};

#endif
