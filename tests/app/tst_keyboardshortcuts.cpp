// The window's keys through the real main window: one table of keys, the focus
// they meet and what they must do to the player, the playlist, the species list,
// the speed and the plots, while the focused control stays as it was. Then the
// Tab chain with its focus mark, the list of shortcuts, and a text field that
// keeps the keys it types with.
#include "tests/support/menufixture.h"
#include "tests/support/playerprogress.h"

#include "app/keyboardshortcuts.h"
#include "app/mainwidget.h"
#include "playback/playercontrols.h"
#include "app/plotnavigator.h"
#include "plots/spectrogramwidget.h"
#include "plots/audiowidget.h"
#include "recording/track.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QtTest>

#include <qcustomplot.h>

namespace {

// Rate of the generated recordings. A 60 s file is thus 480 000 samples, and the spectrogram's
// fitted frequency axis ends at half the rate, 4000.
constexpr int sampleRate = 8000;

// What a row checks after its key.
enum class Effect
{
    // The expected value is a QMediaPlayer state, stored as an int.
    State,
    // The expected value is in milliseconds, met to within 50.
    Position,
    // The expected value is a playlist index counted from 0.
    Recording,
    Species,
    // The expected value is an index into the playback rates; every row starts at index 3.
    Rate,
    // Needs no expected value: the ranges to return to are read or computed in the test.
    Fit,
    Nothing
};

// The item the focus mark goes to for this focused item: the species list for
// its entries, which it hands its focus to.
QQuickItem* markedItem(QQuickItem* focused)
{
    // An item without this property gives an invalid variant, hence a null pointer, and then
    // counts as its own mark. With nothing focused the result is null.
    auto* owner = focused ? focused->property("focusMarkTarget").value<QQuickItem*>() : nullptr;
    return owner ? owner : focused;
}

// Items of the whole scene by objectName, pop-ups included.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found)
{
    // Walks the visual tree rather than QObject ownership, so it also meets what pop-ups draw in
    // the window's overlay. Matches are appended, parents before children; the list is not cleared
    // first.
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, name, found);
}

} // namespace

// Lets an Effect be a column of the table and be fetched again.
Q_DECLARE_METATYPE(Effect)

class TestKeyboardShortcuts : public MenuTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void everyTabStopShowsTheFocusMark();
    void returnActsOnTheFocusedControl();
    void shortcutListFromTheMenu();
    void textFieldKeepsItsKeys();

private:
    // The state is "stopped", "playing" or "paused", the recording an index from 0 in Merle's
    // playlist; a position of 0 means no seek.
    void prepare(const QString& state, qint64 milliseconds, int recording);
    // Gives the keyboard focus to the menu's item of that name as Tab would,
    // or to the given plot, or leaves it on the window; returns the widget the
    // keys then go to.
    QWidget* focusOn(const QString& name);
    // Null when no visible entry has that species.
    QQuickItem* entryNamed(const QString& species) const;
    qint64 position() const { return menu->player()->position(); }
};

// Without the sound server's variable the test stops here, with the reason, instead of letting
// each wait on the player time out. The look is applied before any window is built.
void TestKeyboardShortcuts::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "run through CTest: the pulseaudio fixture sets PULSE_SERVER");
    applyProgramLook();
}

// Runs before every row, so each key meets a new window, playlist and player, and no row depends
// on the one before.
void TestKeyboardShortcuts::init()
{
    QVERIFY(startFixture());
    QJsonArray merle;
    // Three one-minute recordings: index 1 has a neighbour on both sides, and 20 s leaves room for
    // jumps of 5 s either way.
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("/sons/merle-%1.wav").arg(i);
        fixture->writeWav(name, sampleRate, sampleRate * 60);
        merle.append(name);
    }
    // One second is enough for the two neighbouring species, which are loaded but never played.
    fixture->writeWav(QStringLiteral("/sons/court.wav"), sampleRate, sampleRate);
    const QJsonObject one{{"sons", QJsonArray{"/sons/court.wav"}}};
    // Listed in alphabetical order: Alouette, Merle, Pinson.
    fixture->writeCatalogue(QJsonObject{
        {"Oiseaux", QJsonObject{{"Merle", QJsonObject{{"sons", merle}}}, {"Pinson", one}, {"Alouette", one}}}});
    // Built after the recordings and the catalogue are written, since it is given their directory.
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    menu->player()->setMuted(true);
    // The configuration panel open, so that its controls can take the focus.
    menu->click(menu->item(QStringLiteral("controlVisibility")));
    // The rate, checkX and checkY rows and the Return test start from this open panel.
    QVERIFY(menu->item(QStringLiteral("control"))->isVisible());
}

// Whatever messages the fixture hands back at the end fail the row, even if all its own checks
// passed.
void TestKeyboardShortcuts::cleanup()
{
    const QStringList messages = endFixture();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

QQuickItem* TestKeyboardShortcuts::entryNamed(const QString& species) const
{
    const QList<QQuickItem*> entries = menu->items(QStringLiteral("speciesEntry"));
    for (QQuickItem* entry : entries) {
        // Matching up to the " - " keeps a species from matching a longer name that starts the
        // same way. Hidden entries and those without a visual parent are passed over.
        if (entry->isVisible() && entry->parentItem() && entry->property("text").toString().startsWith(species + " - "))
            return entry;
    }
    return nullptr;
}

// Brings the player to a known point through the same controls a user has: choose Merle, step to
// the recording, wait for its length, then play, pause and seek as asked.
void TestKeyboardShortcuts::prepare(const QString& state, qint64 milliseconds, int recording)
{
    PlayerControls* controls = menu->playerControls();
    // Connected before the click, so the track it loads cannot be missed.
    QSignalSpy loaded(controls, &PlayerControls::newTrack);
    menu->click(entryNamed(QStringLiteral("Merle")));
    PLAYER_COMPARE(menu->player(), loaded.count(), 1);
    for (int i = 0; i < recording; ++i) {
        controls->next();
        // Waits for each track before the next step: recording 2 is reached after counts of 2 and
        // then 3, the first track being count 1.
        PLAYER_COMPARE(menu->player(), loaded.count(), i + 2);
    }
    // Until the length is known, the rows that seek near the end would have no 60 000 to stop at.
    PLAYER_COMPARE(menu->player(), menu->player()->duration(), qint64(60000));
    if (state != QLatin1String("stopped")) {
        controls->playClicked();
        PLAYER_COMPARE(menu->player(), menu->player()->state(), QMediaPlayer::PlayingState);
        // The state turns at once, the media pipeline later: a stop sent before
        // it runs is overtaken by its own late start on a slow (sanitised) build.
        PLAYER_VERIFY(menu->player(), position() > 0);
    }
    // There is no direct way into pause: playing was reached above, and the same control pressed
    // again pauses.
    if (state == QLatin1String("paused")) {
        controls->playClicked();
        PLAYER_COMPARE(menu->player(), menu->player()->state(), QMediaPlayer::PausedState);
    }
    if (milliseconds > 0) {
        // Last, once the state has settled; the wait allows 300 ms around the target.
        controls->seekMilliseconds(milliseconds);
        PLAYER_VERIFY(menu->player(), qAbs(position() - milliseconds) < 300);
    }
}

QWidget* TestKeyboardShortcuts::focusOn(const QString& name)
{
    // Keyboard focus belongs to the active window, so without this the focus calls below might
    // have no effect.
    QApplication::setActiveWindow(&menu->window());
    if (name == QLatin1String("window")) {
        menu->window().setFocus();
        return &menu->window();
    }
    // The keys then go to the plot, outside the menu, which shows that the shortcuts belong to the
    // whole window.
    if (name == QLatin1String("spectrogram plot")) {
        QCustomPlot* plot = MenuWindow::plotOf(menu->spectrogramWidget());
        plot->setFocusPolicy(Qt::ClickFocus);
        plot->setFocus();
        return plot;
    }
    // The family button is found by the family it stands for, every other control by its object
    // name.
    QQuickItem* item = name == QLatin1String("familyButton") ? menu->familyButton(QStringLiteral("Oiseaux"))
                                                             : menu->item(name);
    // The null result is caught by the caller.
    if (!item)
        return nullptr;
    // Focus has two levels: the widget must hold it among the widgets, and the item within the Qt
    // Quick scene. The Tab reason matters as well, since the focus mark is for focus given by
    // keyboard.
    menu->view()->setFocus();
    item->forceActiveFocus(Qt::TabFocusReason);
    menu->settle();
    return menu->view();
}

// One row for each key: where the focus is, the state, position and recording set up first, the
// key with its modifiers, then the effect and its expected value. Keys and modifiers are stored as
// ints and cast back when sent.
void TestKeyboardShortcuts::keys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("state");
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<int>("recording");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<QVariant>("expected");

    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int playing = QMediaPlayer::PlayingState;
    const int paused = QMediaPlayer::PausedState;
    const int stopped = QMediaPlayer::StoppedState;
    // clang-format off
    QTest::newRow("Space plays, not the check box")    << "checkX"      << "stopped" << qint64(0)     << 0 << int(Qt::Key_Space)    << none  << Effect::State     << QVariant(playing);
    // The focused button would itself answer Space. If it did so besides the shortcut, playback
    // would toggle twice and end up playing again.
    QTest::newRow("Space pauses, not the play button") << "playButton"  << "playing" << qint64(0)     << 0 << int(Qt::Key_Space)    << none  << Effect::State     << QVariant(paused);
    QTest::newRow("Escape stops, combo box closed")    << "rate"        << "playing" << qint64(0)     << 0 << int(Qt::Key_Escape)   << none  << Effect::State     << QVariant(stopped);
    // 20 000 + 5000 = 25 000. The focused slider, which has its own use for arrows, must not move
    // the position instead.
    QTest::newRow("Right: 5 s on, slider aside")       << "timeSlider"  << "paused"  << qint64(20000) << 0 << int(Qt::Key_Right)    << none  << Effect::Position  << QVariant(25000);
    QTest::newRow("Left: 5 s back, in the list")       << "speciesList" << "paused"  << qint64(20000) << 0 << int(Qt::Key_Left)     << none  << Effect::Position  << QVariant(15000);
    QTest::newRow("Shift+Right: 1 s on")               << "window"      << "paused"  << qint64(20000) << 0 << int(Qt::Key_Right)    << shift << Effect::Position  << QVariant(21000);
    QTest::newRow("Shift+Left: 1 s back, over a plot") << "spectrogram plot" << "paused" << qint64(20000) << 0 << int(Qt::Key_Left) << shift << Effect::Position << QVariant(19000);
    // 2000 − 5000 would be −3000, so the jump stops at 0.
    QTest::newRow("Left near the start: to 0")         << "window"      << "paused"  << qint64(2000)  << 0 << int(Qt::Key_Left)     << none  << Effect::Position  << QVariant(0);
    // 57 000 + 5000 would be 62 000, so the jump stops at the recording's length.
    QTest::newRow("Right near the end: to the end")    << "window"      << "paused"  << qint64(57000) << 0 << int(Qt::Key_Right)    << none  << Effect::Position  << QVariant(60000);
    QTest::newRow("Home: the start")                   << "nextButton"  << "paused"  << qint64(20000) << 0 << int(Qt::Key_Home)     << none  << Effect::Position  << QVariant(0);
    QTest::newRow("Page Down: next recording")         << "stopButton"  << "stopped" << qint64(0)     << 0 << int(Qt::Key_PageDown) << none  << Effect::Recording << QVariant(1);
    // Index 2 is the last of three: no wrap to the first, and no track loaded again.
    QTest::newRow("Page Down at the last: stays")      << "window"      << "stopped" << qint64(0)     << 2 << int(Qt::Key_PageDown) << none  << Effect::Recording << QVariant(2);
    QTest::newRow("Page Up: previous recording")       << "followCheck" << "stopped" << qint64(0)     << 1 << int(Qt::Key_PageUp)   << none  << Effect::Recording << QVariant(0);
    QTest::newRow("Page Up at the first: stays")       << "window"      << "stopped" << qint64(0)     << 0 << int(Qt::Key_PageUp)   << none  << Effect::Recording << QVariant(0);
    // Merle is chosen first and sits between Alouette and Pinson, so one step up gives Alouette.
    QTest::newRow("Up: species above")                 << "familyButton" << "stopped" << qint64(0)    << 0 << int(Qt::Key_Up)       << none  << Effect::Species   << QVariant("Alouette");
    QTest::newRow("Down: species below, in the list")  << "speciesList" << "playing" << qint64(0)     << 0 << int(Qt::Key_Down)     << none  << Effect::Species   << QVariant("Pinson");
    QTest::newRow("+: one speed up")                   << "rate"        << "stopped" << qint64(0)     << 0 << int(Qt::Key_Plus)     << none  << Effect::Rate      << QVariant(4);
    // Many keyboards need Shift to type "+", so the modifier must not turn the shortcut off.
    QTest::newRow("+ typed with Shift")                << "window"      << "stopped" << qint64(0)     << 0 << int(Qt::Key_Plus)     << shift << Effect::Rate      << QVariant(4);
    QTest::newRow("-: one speed down")                 << "checkY"      << "stopped" << qint64(0)     << 0 << int(Qt::Key_Minus)    << none  << Effect::Rate      << QVariant(2);
    QTest::newRow("F fits both plots")                 << "checkY"      << "stopped" << qint64(0)     << 0 << int(Qt::Key_F)        << none  << Effect::Fit       << QVariant();
    QTest::newRow("Ctrl+F is not F")                   << "window"      << "stopped" << qint64(0)     << 0 << int(Qt::Key_F)        << int(Qt::ControlModifier) << Effect::Nothing << QVariant();
    // clang-format on
}

// Sets the player up, zooms both plots, gives the focus and sends one key. It then checks the
// row's effect, and after that what must not have changed in any row.
void TestKeyboardShortcuts::keys()
{
    QFETCH(QString, focus);
    QFETCH(QString, state);
    QFETCH(qint64, milliseconds);
    QFETCH(int, recording);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(Effect, effect);
    QFETCH(QVariant, expected);

    prepare(state, milliseconds, recording);
    QCustomPlot* wave = MenuWindow::plotOf(menu->audioWidget());
    QCustomPlot* spectro = MenuWindow::plotOf(menu->spectrogramWidget());
    // Read before the zoom below, while the axis still has the range the loaded recording gave it.
    const QCPRange fittedTime = spectro->xAxis->range();
    // Ranges that no fit would give, so that F has something to undo and Ctrl+F something to leave
    // alone.
    wave->xAxis->setRange(10, 12);
    spectro->xAxis->setRange(10, 12);
    wave->yAxis->setRange(-0.2, 0.2);
    spectro->yAxis->setRange(100, 200);
    const qint64 positionBefore = position();
    const QMediaPlayer::State stateBefore = menu->player()->state();
    QQuickItem* rate = menu->item(QStringLiteral("rate"));

    QWidget* target = focusOn(focus);
    QVERIFY(target);
    // Taken through the mark's target: with the list focused, the active item may be an entry, and
    // it is the list that must keep the focus.
    QQuickItem* focused = markedItem(menu->view()->quickWindow()->activeFocusItem());
    // False in the window and plot rows, where no menu control has a state to compare afterwards.
    const bool menuFocused = menu->view()->hasFocus();
    // Invalid for a control that cannot be checked, and then equal to itself in the later
    // comparison.
    const QVariant checkedBefore = menuFocused ? focused->property("checked") : QVariant();
    // Made after the setup, so it counts only the tracks this key loads.
    QSignalSpy tracks(menu->playerControls(), &PlayerControls::newTrack);

    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    menu->settle();

    switch (effect) {
    case Effect::State:
        PLAYER_COMPARE(menu->player(), int(menu->player()->state()), expected.toInt());
        // The state must also hold: a key handled twice could pass through the expected state and
        // leave it again.
        QTest::qWait(100);
        QCOMPARE(int(menu->player()->state()), expected.toInt());
        break;
    case Effect::Position:
        PLAYER_VERIFY(menu->player(), qAbs(position() - expected.toLongLong()) <= 50);
        // A seek must neither start nor stop playback.
        QCOMPARE(menu->player()->state(), stateBefore);
        break;
    case Effect::Recording:
        // At either end of the playlist there is no new track, and waiting for one would time out.
        if (expected.toInt() != recording)
            PLAYER_COMPARE(menu->player(), tracks.count(), 1);
        QTest::qWait(100);
        QCOMPARE(menu->player()->parent()->findChild<QMediaPlaylist*>()->currentIndex(), expected.toInt());
        // After the pause, exactly one load for a move and none for a key that stays put.
        QCOMPARE(tracks.count(), expected.toInt() != recording ? 1 : 0);
        break;
    case Effect::Species: {
        const QString species = expected.toString();
        // The species changes as soon as the key is handled; the track's own signal may follow
        // later, hence the wait after it.
        QCOMPARE(Track::instance()->getName(), species);
        PLAYER_COMPARE(menu->player(), tracks.count(), 1);
        QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(), species);
        // The chosen entry, and it alone, is marked.
        for (QQuickItem* entry : menu->items(QStringLiteral("speciesEntry"))) {
            if (entry->isVisible() && entry->parentItem())
                QCOMPARE(entry->property("highlighted").toBool(), entry == entryNamed(species));
        }
        // Loaded, not playing.
        PLAYER_COMPARE(menu->player(), menu->player()->state(), QMediaPlayer::StoppedState);
        break;
    }
    case Effect::Rate:
        QCOMPARE(rate->property("currentIndex").toInt(), expected.toInt());
        // The box and the player must agree: the index shown has to be the rate really applied.
        QCOMPARE(menu->player()->playbackRate(),
                 menu->playerControls()->playbackRates().at(expected.toInt()).toDouble());
        break;
    case Effect::Fit:
        QCOMPARE(spectro->xAxis->range(), fittedTime);
        // Both plots share one time range, so the spectrogram's serves for the waveform as well.
        QCOMPARE(wave->xAxis->range(), fittedTime);
        QCOMPARE(wave->yAxis->range(), QCPRange(-1, 1));
        // From 0 to half the sample rate, here 4000.
        QCOMPARE(spectro->yAxis->range(), QCPRange(0, sampleRate / 2));
        break;
    case Effect::Nothing:
        // Leaves time for a late effect to show before checking that there was none.
        QTest::qWait(100);
        QCOMPARE(spectro->xAxis->range(), QCPRange(10, 12));
        QCOMPARE(wave->yAxis->range(), QCPRange(-0.2, 0.2));
        QCOMPARE(menu->player()->state(), stateBefore);
        QCOMPARE(position(), positionBefore);
        break;
    }
    // Arrow keys and Space would otherwise act on a focused combo box, so its index is checked in
    // every row that is not about speed.
    if (effect != Effect::Rate)
        QCOMPARE(rate->property("currentIndex").toInt(), 3);

    // The focused control took no part: it keeps the focus and its state, and
    // no list opened.
    if (menuFocused) {
        QCOMPARE(markedItem(menu->view()->quickWindow()->activeFocusItem()), focused);
        // In the checkX row, this shows that Space went to the player and left the box alone.
        QCOMPARE(focused->property("checked"), checkedBefore);
        // An item without this property gives false, so the check holds for controls that cannot
        // be pressed.
        QVERIFY(!focused->property("down").toBool());
        QVERIFY(!rate->property("popup").value<QObject*>()->property("visible").toBool());
    }
}

// Tab walks every focusable control, the species list among them, and the one
// with the focus always shows the mark, drawn over its whole area.
void TestKeyboardShortcuts::everyTabStopShowsTheFocusMark()
{
    // The middle recording, so that previous and next both have somewhere to go.
    prepare(QStringLiteral("stopped"), 0, 1);
    QApplication::setActiveWindow(&menu->window());
    menu->view()->setFocus();
    QQuickWindow* window = menu->view()->quickWindow();
    // A single frame serves the whole menu and is moved from control to control; hence the checks
    // on its parent and size below.
    auto* frame = menu->root()->findChild<QQuickItem*>(QStringLiteral("focusFrame"));
    QVERIFY(frame);
    QVERIFY(!frame->isVisible());

    QStringList visited;
    QQuickItem* first = nullptr;
    // The walk ends when Tab comes back to its first stop; 60 is a limit so that a chain that
    // never closes cannot loop for ever.
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(menu->view(), Qt::Key_Tab);
        menu->settle();
        QQuickItem* focused = markedItem(window->activeFocusItem());
        QVERIFY(focused);
        if (focused == first)
            break;
        if (!first)
            first = focused;
        // The class name stands in for a missing object name, to keep failure messages readable.
        const QString name = focused->objectName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                                             : focused->objectName();
        visited.append(name);
        QVERIFY2(frame->isVisible(), qPrintable(name));
        // As a child of the focused control, the frame follows it; equal width and height make it
        // cover all of it.
        QCOMPARE(frame->parentItem(), focused);
        QCOMPARE(frame->width(), focused->width());
        QCOMPARE(frame->height(), focused->height());
        QVERIFY(frame->property("border").value<QObject*>()->property("width").toReal() >= 2);
    }
    for (const char* expected :
         {"familyButton", "speciesList", "timeSlider", "prevButton", "stopButton", "playButton", "nextButton",
          "controlVisibility", "shortcutsButton", "rate", "checkX", "checkY", "followCheck", "speciesSearch"})
        QVERIFY2(visited.contains(QString::fromLatin1(expected)), qPrintable(visited.join(QLatin1Char(' '))));
    // One stop for the whole list, not one per entry.
    QVERIFY(!visited.contains(QStringLiteral("speciesEntry")));

    // A click gives no keyboard focus and so no mark.
    menu->click(menu->item(QStringLiteral("checkY")));
    QVERIFY(!frame->isVisible());
}

// With Space taken for play and pause, Return (or Enter) is how the keyboard
// presses the framed control.
void TestKeyboardShortcuts::returnActsOnTheFocusedControl()
{
    prepare(QStringLiteral("stopped"), 0, 0);
    QQuickItem* checkY = menu->item(QStringLiteral("checkY"));
    QVERIFY(!checkY->property("checked").toBool());
    // The check box comes first: it sits in the panel that the next step closes.
    QWidget* target = focusOn(QStringLiteral("checkY"));
    QTest::keyClick(target, Qt::Key_Return);
    QVERIFY(checkY->property("checked").toBool());
    // Return checked the box, and the keypad's Enter, which is a different key in Qt, must clear
    // it again.
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!checkY->property("checked").toBool());

    QQuickItem* panel = menu->item(QStringLiteral("control"));
    QVERIFY(panel->isVisible());
    target = focusOn(QStringLiteral("controlVisibility"));
    // The panel was opened in init, so one press closes it.
    QTest::keyClick(target, Qt::Key_Return);
    QVERIFY(!panel->isVisible());

    target = focusOn(QStringLiteral("playButton"));
    QTest::keyClick(target, Qt::Key_Return);
    PLAYER_COMPARE(menu->player(), menu->player()->state(), QMediaPlayer::PlayingState);
}

void TestKeyboardShortcuts::shortcutListFromTheMenu()
{
    // Paused rather than stopped, so that an Escape reaching the player would show as a change of
    // state.
    prepare(QStringLiteral("paused"), 5000, 0);
    QQuickItem* button = menu->item(QStringLiteral("shortcutsButton"));
    QVERIFY(button);
    QCOMPARE(button->property("text").toString(), QStringLiteral("?"));
    menu->click(button);
    // Looked up as a plain QObject because a Qt Quick pop-up is not an item.
    QObject* help = menu->root()->findChild<QObject*>(QStringLiteral("shortcutHelp"));
    QVERIFY(help);
    // Waits for the end of the opening, which may be animated, before reading the texts.
    QTRY_VERIFY(help->property("opened").toBool());
    QStringList texts;
    QList<QQuickItem*> labels;
    // Starts from the window's content item, since an open pop-up is drawn outside the menu's own
    // branch.
    collect(menu->view()->quickWindow()->contentItem(), QStringLiteral("shortcutText"), labels);
    for (QQuickItem* label : labels)
        texts.append(label->property("text").toString());
    for (const char* expected :
         {"Espace", "Lecture / pause", "Échap", "Arrêt", "Maj + ← / →", "Début", "Page préc. / Page suiv.", "↑ / ↓",
          "+ / −", "F", "Entrée", "Double-clic sur un graphe"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);

    // Its own keys close it: Escape here closes the list and stops nothing.
    QApplication::setActiveWindow(&menu->window());
    menu->view()->setFocus();
    QTest::keyClick(menu->view(), Qt::Key_Escape);
    QTRY_VERIFY(!help->property("visible").toBool());
    QCOMPARE(menu->player()->state(), QMediaPlayer::PausedState);
}

// A text field (the species search) keeps the keys it types and edits with;
// the list and playlist keys still work from it.
void TestKeyboardShortcuts::textFieldKeepsItsKeys()
{
    prepare(QStringLiteral("paused"), 20000, 0);
    // Built in the menu's own engine, so the field lives in the same scene as the shortcuts it has
    // to hold off.
    QQmlComponent component(menu->view()->engine());
    component.setData("import QtQuick.Controls 2.12\nTextField { objectName: \"testField\"; width: 200 }", QUrl());
    auto* field = qobject_cast<QQuickItem*>(component.create(menu->view()->rootContext()));
    QVERIFY(field);
    // A created item has no visual parent; until it gets one it is not in the scene and cannot
    // take the focus.
    field->setParentItem(menu->root());
    QWidget* target = focusOn(QStringLiteral("testField"));
    QVERIFY(field->hasActiveFocus());
    QCustomPlot* spectro = MenuWindow::plotOf(menu->spectrogramWidget());
    spectro->xAxis->setRange(10, 12);

    // Each of these four is a shortcut elsewhere: F fits the plots, Space plays, + and − change
    // the speed.
    QTest::keyClicks(target, QStringLiteral("f +-"));
    // The cursor goes from 4 to 3 and then, with Home, to 0. As shortcuts, the same keys would
    // have moved playback to 15 000 and then to 0.
    QTest::keyClick(target, Qt::Key_Left);
    QTest::keyClick(target, Qt::Key_Home);
    QCOMPARE(field->property("text").toString(), QStringLiteral("f +-"));
    QCOMPARE(field->property("cursorPosition").toInt(), 0);
    QCOMPARE(spectro->xAxis->range(), QCPRange(10, 12));
    QCOMPARE(menu->player()->state(), QMediaPlayer::PausedState);
    QTest::qWait(100);
    // Checked after a pause, because a seek may show late in the player's position.
    QVERIFY(qAbs(position() - 20000) <= 50);
    QCOMPARE(menu->item(QStringLiteral("rate"))->property("currentIndex").toInt(), 3);

    // From here on the opposite case: Page Down is no editing key of a single-line field, so it
    // still moves the playlist from 0 to 1.
    QSignalSpy loaded(menu->playerControls(), &PlayerControls::newTrack);
    QTest::keyClick(target, Qt::Key_PageDown);
    PLAYER_COMPARE(menu->player(), loaded.count(), 1);
    QCOMPARE(menu->player()->parent()->findChild<QMediaPlaylist*>()->currentIndex(), 1);
    // The visual parent does not own the field, so it is deleted by hand.
    delete field;
}

// A full widget application, as the main window and its plots are widgets.
QTEST_MAIN(TestKeyboardShortcuts)
#include "tst_keyboardshortcuts.moc"
