/*
 * Filters the application's events and turns key presses into actions. eventFilter() drops what is
 * not a key event for this window, lets Return and Enter act on a focused menu control, maps the
 * key with actionFor(), leaves it to the menu if menuTakes() says so, and hands the rest to run().
 * run() calls the player controls and the plot navigator, and emits signals for species, speed and
 * copying. The set of pressed keys ties a release to the press that was taken.
 */
#include "app/keyboardshortcuts.h"

#include "playback/playercontrols.h"
#include "app/plotnavigator.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWidget>

KeyboardShortcuts::KeyboardShortcuts(QWidget* window, QQuickWidget* menu, PlayerControls* controls,
                                     PlotNavigator* navigator, QObject* parent)
    : QObject(parent)
    , window(window)
    , menu(menu)
    , controls(controls)
    , navigator(navigator)
{
    connect(controls, &PlayerControls::newIndexFile, this, [this](int indexFile, int nbfiles) {
        recordingIndex = indexFile;
        recordingCount = nbfiles;
    });
    // Installed on the application, because a filter on the window would not see the keys
    // delivered to its child widgets.
    QCoreApplication::instance()->installEventFilter(this);
}

KeyboardShortcuts::~KeyboardShortcuts()
{
    // The application object may already be gone at teardown, and the filter with it.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

KeyboardShortcuts::Action KeyboardShortcuts::actionFor(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's keys count as the main ones; Control, Alt and Meta make
    // combinations the window leaves to others.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    // Compared as a whole, so Ctrl+Shift+C is no copy; the next test turns it into Nothing.
    if (held == Qt::ControlModifier && key == Qt::Key_C)
        return Action::Copy;
    if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return Action::Nothing;
    const bool shift = held & Qt::ShiftModifier;
    // These keys come before the Shift test below because Shift either changes nothing for them or
    // picks the shorter seek: Left is Back5, Shift+Left is Back1.
    switch (key) {
    // Several layouts type + and - with Shift: it changes nothing there.
    case Qt::Key_Plus:
        return Action::Faster;
    case Qt::Key_Minus:
        return Action::Slower;
    case Qt::Key_Left:
        return shift ? Action::Back1 : Action::Back5;
    case Qt::Key_Right:
        return shift ? Action::Forward1 : Action::Forward5;
    default:
        break;
    }
    // From here on Shift makes a combination that is left alone: Shift+Space does not play.
    if (shift)
        return Action::Nothing;
    switch (key) {
    case Qt::Key_Space:
        return Action::PlayPause;
    case Qt::Key_Escape:
        return Action::Stop;
    case Qt::Key_Home:
        return Action::Start;
    case Qt::Key_PageUp:
        return Action::PreviousRecording;
    case Qt::Key_PageDown:
        return Action::NextRecording;
    case Qt::Key_Up:
        return Action::PreviousSpecies;
    case Qt::Key_Down:
        return Action::NextSpecies;
    case Qt::Key_F:
        return Action::Fit;
    case Qt::Key_Z:
        return Action::ZoomToSelection;
    default:
        return Action::Nothing;
    }
}

bool KeyboardShortcuts::isOurs(QObject* watched) const
{
    // Qt delivers a key to the native window object first and then to the widget. The cast refuses
    // the first, so one keystroke is not handled twice. A dialog's widgets have another top-level
    // window and are refused too.
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->window() == window;
}

bool KeyboardShortcuts::menuTakes(Action action) const
{
    if (!menu || !menu->hasFocus() || !menu->quickWindow())
        return false;
    QQuickItem* focused = menu->quickWindow()->activeFocusItem();
    // The focus can be deep inside a pop-up, so the parents are searched up to the root. With no
    // focused item the loop does not run.
    for (QQuickItem* item = focused; item; item = item->parentItem()) {
        // Pop-ups (a combo box's list, the shortcut list) live on the window's
        // overlay and handle their own keys.
        if (item->inherits("QQuickOverlay"))
            return true;
    }
    if (focused && (focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit"))) {
        // While a text is being typed, Up still steps through the species and Escape still stops,
        // but Space and Left stay with the text.
        switch (action) {
        case Action::Stop:
        case Action::PreviousRecording:
        case Action::NextRecording:
        case Action::PreviousSpecies:
        case Action::NextSpecies:
            return false;
        default:
            return true;
        }
    }
    return false;
}

bool KeyboardShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // sendEvent() passes through this filter as well: without the flag, the Space sent by
    // activateFocusedControl() would come back as play or pause.
    if (handingOn || !isOurs(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Asked before the mapping, since actionFor() gives Nothing for Return and Enter.
    if (type == QEvent::KeyPress && activateFocusedControl(key))
        return true;
    if (type == QEvent::KeyRelease) {
        // Goes by the recorded press and not by a new mapping, because modifiers or focus may have
        // changed: after Ctrl+C with Ctrl let go first, the release of C is still taken.
        if (!pressed.contains(key->key()))
            return false;
        // Auto-repeat can send releases while the key is still down; the key stays recorded until
        // the real one.
        if (!key->isAutoRepeat())
            pressed.remove(key->key());
        return true;
    }
    const Action action = actionFor(key->key(), key->modifiers());
    if (action == Action::Nothing || menuTakes(action))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Nothing in the window binds these keys as shortcuts; the press that
        // follows comes here.
        return false;
    }
    pressed.insert(key->key());
    // Holding a seek or a list step repeats it; the other keys act once.
    const bool repeats = action == Action::Back5 || action == Action::Forward5 || action == Action::Back1
                         || action == Action::Forward1 || action == Action::PreviousSpecies
                         || action == Action::NextSpecies;
    // A repeat that does not run is still taken below, so holding Space neither toggles playback
    // again nor reaches the focused control.
    if (!key->isAutoRepeat() || repeats)
        run(action);
    return true;
}

bool KeyboardShortcuts::activateFocusedControl(QKeyEvent* key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Enter on the keypad carries the keypad modifier, which must not count as a combination.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    // Space stands for every other action, so this asks whether the menu would
    // keep a Space for itself (a pop-up, a text field).
    if (!menu || !menu->hasFocus() || menuTakes(Action::PlayPause))
        return false;
    QQuickItem* focused = menu->quickWindow() ? menu->quickWindow()->activeFocusItem() : nullptr;
    // With no control to act on, or on a repeat, the key is taken without effect, so that holding
    // Return does not press a button again and again.
    if (!focused || focused == menu->quickWindow()->contentItem() || key->isAutoRepeat())
        return true;
    // sendEvent() returns only when the event is handled, so the flag covers exactly these two
    // events.
    handingOn = true;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(menu, &press);
    // Buttons in Qt Quick Controls click when Space is released, so the press alone would leave
    // them held down.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(menu, &release);
    handingOn = false;
    // Records the real key, not the Space, so that the release of Return or Enter is taken too.
    pressed.insert(key->key());
    return true;
}

void KeyboardShortcuts::run(Action action)
{
    // Read before it is overwritten. Any action in between breaks the pair: Escape, Space, Escape
    // stops twice and keeps the selection.
    const Action previous = lastAction;
    lastAction = action;
    switch (action) {
    case Action::Nothing:
        break;
    case Action::PlayPause:
        controls->playClicked();
        break;
    case Action::Stop:
        // As the stop button; the second in a row lets go of the selection too.
        controls->reloadBuffer(false);
        if (previous == Action::Stop)
            navigator->clearSelection();
        break;
    case Action::Back5:
        controls->skip(-5000);
        break;
    case Action::Forward5:
        controls->skip(5000);
        break;
    case Action::Back1:
        controls->skip(-1000);
        break;
    case Action::Forward1:
        controls->skip(1000);
        break;
    case Action::Start:
        controls->seekMilliseconds(0);
        break;
    // As the previous and next buttons, which are disabled at the ends.
    case Action::PreviousRecording:
        // Indices start at 0, so 0 is the first recording and, with 3 in the playlist, 2 is the
        // last, where next() is not called.
        if (recordingIndex != 0)
            controls->previous();
        break;
    case Action::NextRecording:
        if (recordingIndex != recordingCount - 1)
            controls->next();
        break;
    case Action::PreviousSpecies:
        emit speciesStep(-1);
        break;
    case Action::NextSpecies:
        emit speciesStep(1);
        break;
    case Action::Faster:
        emit rateStep(1);
        break;
    case Action::Slower:
        emit rateStep(-1);
        break;
    case Action::Fit:
        navigator->fitToRecording();
        break;
    case Action::ZoomToSelection:
        navigator->zoomToSelection();
        break;
    case Action::Copy:
        emit copyRequested();
        break;
    }
}
