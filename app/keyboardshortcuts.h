#ifndef KORIMO_KEYBOARDSHORTCUTS_H
#define KORIMO_KEYBOARDSHORTCUTS_H

// The window's keys, wherever the focus is: Space plays or pauses, Escape
// stops, Left and Right seek 5 s (1 s with Shift), Home goes back to the start,
// Page Up and Page Down move through the playlist, Up and Down through the
// species list, + and - step the speed, F fits both plots, Z zooms them to the
// selection; a second Escape in a row clears the selection, Ctrl+C copies
// its measurements. A key it takes never
// reaches the focused control as well; Return or Enter acts on the focused
// control instead (as Space would on its own). Keys go on to a text field that has the
// focus where they edit its text, and to an open pop-up list. It watches the
// whole application's events and acts on those for its window's widgets.
// Owned by the main window, which publishes it to the menu for the steps that
// the menu carries out (species, speed); GUI thread only.

#include <QObject>
#include <QSet>

class PlayerControls;
class PlotNavigator;
class QKeyEvent;
class QQuickWidget;
class QWidget;

class KeyboardShortcuts : public QObject
{
    Q_OBJECT

public:
    // What a key does; Nothing for keys the window leaves alone.
    enum class Action
    {
        Nothing,
        PlayPause,
        Stop,
        Back5,
        Forward5,
        Back1,
        Forward1,
        Start,
        PreviousRecording,
        NextRecording,
        PreviousSpecies,
        NextSpecies,
        Faster,
        Slower,
        Fit,
        ZoomToSelection,
        Copy,
    };

    explicit KeyboardShortcuts(QWidget* window, QQuickWidget* menu, PlayerControls* controls, PlotNavigator* navigator,
                               QObject* parent = nullptr);
    ~KeyboardShortcuts() override;

    static Action actionFor(int key, Qt::KeyboardModifiers modifiers);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The species list chooses the entry `step` places further down (up when
    // negative); the configuration panel moves its speed choice by `step`.
    void speciesStep(int step);
    void rateStep(int step);
    // The selection's measurements and the plots are to go on the clipboard.
    void copyRequested();

private:
    bool isOurs(QObject* watched) const;
    // Whether the menu's focused item needs this key itself: an open pop-up
    // takes every key, a text field the keys that edit it.
    bool menuTakes(Action action) const;
    // Return or Enter on a menu control that the menu does not take itself:
    // the control gets the Space it acts on.
    bool activateFocusedControl(QKeyEvent* key);
    void run(Action action);

    QWidget* window = nullptr;
    QQuickWidget* menu = nullptr;
    PlayerControls* controls = nullptr;
    PlotNavigator* navigator = nullptr;
    // Where the playlist stands, as the menu's previous and next buttons know it.
    int recordingIndex = 0;
    int recordingCount = 0;
    // Keys whose press was taken: their release is taken too.
    QSet<int> pressed;
    // The action of the last key taken, for the second Escape.
    Action lastAction = Action::Nothing;
    // While the focused control is handed its Space, that Space is its own.
    bool handingOn = false;
};

#endif
