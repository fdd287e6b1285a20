// The playback controls of the menu document (time slider, time text,
// previous / stop / play / next) against the real player controls of the main
// window: what their reports show, and what the user's moves and clicks ask.

#include "tests/support/menufixture.h"
#include "tests/support/playerprogress.h"
#include "tests/support/wavwriter.h"

#include "plots/audiowidget.h"
#include "app/mainwidget.h"
#include "playback/playercontrols.h"
#include "plots/spectrogramwidget.h"
#include "recording/track.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestPlaybackControls : public MenuTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void atStart();
    void sliderFollowsReports();
    void sliderTakesVisibleMovesOnly_data();
    void sliderTakesVisibleMovesOnly();
    void reportsOnOnePixelDrawNothing();
    void userMoveSeeks();
    void previousNextFollowIndex_data();
    void previousNextFollowIndex();
    void previousNextWhileLoading_data();
    void previousNextWhileLoading();
    void playIconFollowsState();
    void stopAsksForPlainStop();
    void playWithEmptyPlaylist();
    void controlsNamedForAScreenReader_data();
    void controlsNamedForAScreenReader();
    void problemLineUnderName();

private:
    QMediaPlaylist* playlist() const;
    // Seconds of a three-hour recording per pixel of the slider's groove.
    double secondsPerPixel() const;
};

void TestPlaybackControls::initTestCase()
{
    applyProgramLook();
}

void TestPlaybackControls::init()
{
    QVERIFY(startFixture());

    // One family: a species with three recordings, one with one, one with none.
    QJsonArray trio;
    for (const char* name : {"/sons/trio-1.wav", "/sons/trio-2.wav", "/sons/trio-3.wav"}) {
        fixture->writeWav(QString::fromUtf8(name), 8000, 4000);
        trio.append(QString::fromUtf8(name));
    }
    // Long enough to be still playing when a test stops it.
    fixture->writeWav(QStringLiteral("/sons/solo.wav"), 8000, 8000 * 30);
    fixture->writePng(QStringLiteral("/images/crapaud.png"), 16, 16);
    const QString picture = QStringLiteral("/images/crapaud.png");
    QJsonObject family;
    family.insert(QStringLiteral("Trio"), QJsonObject{{"sons", trio}, {"image", picture}});
    family.insert(QStringLiteral("Solo"), QJsonObject{{"sons", QJsonArray{"/sons/solo.wav"}}, {"image", picture}});
    family.insert(QStringLiteral("Muet"), QJsonObject{{"sons", QJsonArray()}, {"image", picture}});
    fixture->writeCatalogue(QJsonObject{{"Anoures", family}});

    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    QVERIFY(menu->playerControls());
    QVERIFY(menu->player());
    // Nothing these tests start is meant to be heard.
    menu->player()->setMuted(true);
}

void TestPlaybackControls::cleanup()
{
    const QStringList messages = endFixture();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

void TestPlaybackControls::controlsNamedForAScreenReader_data()
{
    QTest::addColumn<QString>("objectName");
    // Empty: a species entry of that text.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    // Only looked at when not empty.
    QTest::addColumn<QString>("description");

    using R = QAccessible::Role;
    QTest::newRow("previous") << "prevButton" << QString() << R::Button << "Enregistrement précédent"
                              << "Charge l'enregistrement précédent de l'espèce (Page précédente)";
    QTest::newRow("stop") << "stopButton" << QString() << R::Button << "Arrêt"
                          << "Arrête la lecture et revient au début (Échap)";
    QTest::newRow("play") << "playButton" << QString() << R::Button << "Lecture"
                          << "Lit l'enregistrement (Espace)";
    QTest::newRow("next") << "nextButton" << QString() << R::Button << "Enregistrement suivant"
                          << "Charge l'enregistrement suivant de l'espèce (Page suivante)";
    QTest::newRow("shortcuts") << "shortcutsButton" << QString() << R::Button << "Raccourcis clavier" << QString();
    QTest::newRow("time") << "timeSlider" << QString() << R::Slider << "Position de lecture" << QString();
    QTest::newRow("search") << "speciesSearch" << QString() << R::EditableText << "Rechercher une espèce" << QString();
    QTest::newRow("volume") << "volumeSlider" << QString() << R::Slider << "Volume" << QString();
    QTest::newRow("zoom horizontal") << "checkX" << QString() << R::CheckBox << "Zoom horizontal" << QString();
    QTest::newRow("zoom vertical") << "checkY" << QString() << R::CheckBox << "Zoom vertical" << QString();
    QTest::newRow("zoom in") << "zoomInButton" << QString() << R::Button << "Zoom avant"
                             << "Resserre les graphes selon les zooms cochés";
    QTest::newRow("zoom out") << "zoomOutButton" << QString() << R::Button << "Zoom arrière"
                              << "Élargit les graphes selon les zooms cochés";
    QTest::newRow("range plus") << "plusButton" << QString() << R::Button << "Échelle colorimétrique plus" << QString();
    QTest::newRow("range minus") << "moinsButton" << QString() << R::Button << "Échelle colorimétrique moins"
                                 << QString();
    QTest::newRow("range reset") << "repeatButton" << QString() << R::Button << "Réinitialiser l'échelle" << QString();
    QTest::newRow("follow") << "followCheck" << QString() << R::CheckBox << "Suivre la lecture" << QString();
    // A list says what it is for, then what it shows.
    QTest::newRow("speed") << "rate" << QString() << R::ComboBox << "Vitesse de lecture, x1" << QString();
    QTest::newRow("analysis") << "analysisChoices" << QString() << R::ComboBox << "Analyse, Standard" << QString();
    QTest::newRow("three recordings") << QString() << "Trio - 3 fichier(s)" << R::ListItem << "Trio, 3 enregistrements"
                                      << QString();
    QTest::newRow("one recording") << QString() << "Solo - 1 fichier(s)" << R::ListItem << "Solo, 1 enregistrement"
                                   << QString();
}

void TestPlaybackControls::controlsNamedForAScreenReader()
{
    QFETCH(QString, objectName);
    QFETCH(QString, entry);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);

    QQuickItem* item = objectName.isEmpty() ? menu->speciesEntry(entry) : menu->item(objectName);
    QVERIFY(item);
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(item);
    QVERIFY(control);
    QCOMPARE(control->role(), role);
    QCOMPARE(control->text(QAccessible::Name), name);
    if (!description.isEmpty())
        QCOMPARE(control->text(QAccessible::Description), description);
}

QMediaPlaylist* TestPlaybackControls::playlist() const
{
    return menu->player()->parent()->findChild<QMediaPlaylist*>();
}

void TestPlaybackControls::atStart()
{
    QQuickItem* slider = menu->item(QStringLiteral("timeSlider"));
    QCOMPARE(slider->property("from").toReal(), 0.0);
    QCOMPARE(slider->property("to").toReal(), 1.0);
    QCOMPARE(slider->property("value").toReal(), 0.0);
    QCOMPARE(slider->property("stepSize").toReal(), 0.1);
    QCOMPARE(menu->item(QStringLiteral("timelabel"))->property("text").toString(), QStringLiteral("00/00"));
    QVERIFY(!menu->item(QStringLiteral("prevButton"))->isEnabled());
    QVERIFY(!menu->item(QStringLiteral("nextButton"))->isEnabled());
    QVERIFY(menu->item(QStringLiteral("stopButton"))->isEnabled());
    QQuickItem* play = menu->item(QStringLiteral("playButton"));
    QVERIFY(play->isEnabled());
    QCOMPARE(MenuWindow::read(play, "icon.name").toString(), QStringLiteral("play"));
    QCOMPARE(MenuWindow::read(menu->item(QStringLiteral("prevButton")), "icon.name").toString(),
             QStringLiteral("previous"));
    QCOMPARE(MenuWindow::read(menu->item(QStringLiteral("stopButton")), "icon.name").toString(),
             QStringLiteral("stop"));
    QCOMPARE(MenuWindow::read(menu->item(QStringLiteral("nextButton")), "icon.name").toString(),
             QStringLiteral("next"));
}

void TestPlaybackControls::sliderFollowsReports()
{
    PlayerControls* controls = menu->playerControls();
    QQuickItem* slider = menu->item(QStringLiteral("timeSlider"));
    QQuickItem* label = menu->item(QStringLiteral("timelabel"));

    // The reports the media player makes, in milliseconds, through the slots it
    // is connected to.
    controls->durationChanged(245900);
    QCOMPARE(slider->property("to").toReal(), 245.0);
    controls->updateDurationInfo(83500);
    QCOMPARE(slider->property("value").toReal(), 83.5);
    QCOMPARE(label->property("text").toString(), QStringLiteral("01:23 / 04:05"));

    // Reports never seek back: the player was not asked for any position.
    QCOMPARE(menu->player()->position(), qint64(0));

    // A new duration replaces the range.
    controls->durationChanged(12000);
    QCOMPARE(slider->property("to").toReal(), 12.0);
    controls->updateDurationInfo(0);
    QCOMPARE(slider->property("value").toReal(), 0.0);
    QCOMPARE(label->property("text").toString(), QStringLiteral("00:00 / 00:12"));
    QCOMPARE(menu->player()->position(), qint64(0));
}

double TestPlaybackControls::secondsPerPixel() const
{
    menu->settle();
    return 10800.0 / menu->item(QStringLiteral("timeSlider"))->property("availableWidth").toReal();
}

void TestPlaybackControls::sliderTakesVisibleMovesOnly_data()
{
    // Positions in pixels of the groove from the report taken first, which sits
    // on the middle of pixel 40.
    QTest::addColumn<double>("pixels");
    QTest::addColumn<bool>("taken");

    QTest::newRow("a tenth of a pixel on") << 0.1 << false;
    QTest::newRow("just under half a pixel on") << 0.45 << false;
    QTest::newRow("just under half a pixel back") << -0.45 << false;
    QTest::newRow("the next pixel") << 0.55 << true;
    QTest::newRow("the pixel before") << -0.55 << true;
    QTest::newRow("three pixels on") << 3.0 << true;
    QTest::newRow("back to the start") << -40.0 << true;
}

void TestPlaybackControls::sliderTakesVisibleMovesOnly()
{
    QFETCH(double, pixels);
    QFETCH(bool, taken);

    PlayerControls* controls = menu->playerControls();
    QQuickItem* slider = menu->item(QStringLiteral("timeSlider"));
    QQuickItem* label = menu->item(QStringLiteral("timelabel"));
    controls->durationChanged(10800000);
    const double perPixel = secondsPerPixel();
    // The slider of the test window is a few hundred pixels wide: a pixel spans
    // several seconds, so that the text moves on while the handle stays.
    QVERIFY2(perPixel > 5 && perPixel < 200, qPrintable(QString::number(perPixel)));

    const qlonglong start = qRound64(40 * perPixel * 1000);
    controls->updateDurationInfo(start);
    QCOMPARE(slider->property("value").toReal(), start / 1000.0);

    const qlonglong report = qRound64(start + pixels * perPixel * 1000);
    controls->updateDurationInfo(report);
    QCOMPARE(slider->property("value").toReal(), (taken ? report : start) / 1000.0);
    // The text always shows the report's whole second.
    const qlonglong seconds = report / 1000;
    const QString text = QStringLiteral("%1:%2:%3 / 03:00:00")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    QCOMPARE(label->property("text").toString(), text);
}

void TestPlaybackControls::reportsOnOnePixelDrawNothing()
{
    PlayerControls* controls = menu->playerControls();
    controls->durationChanged(10800000);
    const double perPixel = secondsPerPixel();
    const qlonglong start = qRound64(40 * perPixel * 1000);
    controls->updateDurationInfo(start);
    menu->settle();

    int frames = 0;
    connect(menu->view()->quickWindow(), &QQuickWindow::afterRendering, this, [&frames] { ++frames; });
    // The menu's opening transitions run out first.
    QElapsedTimer waiting;
    waiting.start();
    int before = -1;
    while (frames != before && waiting.elapsed() < 10000) {
        before = frames;
        QTest::qWait(300);
    }
    QCOMPARE(frames, before);
    frames = 0;

    // A tenth of a second of playing as the player reports it, within one second
    // of the text and one pixel of the slider: nothing the menu shows changes.
    for (qlonglong position = start; position < start + 100; position += 10) {
        controls->updateDurationInfo(position);
        QTest::qWait(10);
    }
    QTest::qWait(50);
    QCOMPARE(frames, 0);

    // The next pixel is drawn.
    controls->updateDurationInfo(qRound64(start + perPixel * 1000));
    QTRY_VERIFY(frames > 0);
}

void TestPlaybackControls::userMoveSeeks()
{
    PlayerControls* controls = menu->playerControls();
    QQuickItem* slider = menu->item(QStringLiteral("timeSlider"));
    controls->durationChanged(245000);
    controls->updateDurationInfo(83600);
    QCOMPARE(slider->property("value").toReal(), 83.6);

    // One step to the right, as the slider's own step moves the handle (the
    // arrow keys seek by 5 s window-wide instead): the handle moves to 83.7 and
    // the player is asked for whole second 83, whose report then puts the handle
    // there.
    QSignalSpy seeks(menu->player(), &QMediaPlayer::positionChanged);
    QVERIFY(QMetaObject::invokeMethod(slider, "increase"));
    QCOMPARE(slider->property("value").toReal(), 83.7);
    QVERIFY(QMetaObject::invokeMethod(slider, "moved"));
    QCOMPARE(menu->player()->position(), qint64(83000));
    QVERIFY(!seeks.isEmpty());
    QCOMPARE(seeks.last().first().toLongLong(), qint64(83000));
    QCOMPARE(slider->property("value").toReal(), 83.0);

    // A click on the groove moves the handle there and seeks to its whole second.
    menu->clickAt(slider, QPointF(slider->width() * 0.75, slider->height() / 2));
    const qint64 position = menu->player()->position();
    QVERIFY2(position > 150000 && position < 245000, qPrintable(QString::number(position)));
    QCOMPARE(position % 1000, qint64(0));
    QCOMPARE(slider->property("value").toReal(), position / 1000.0);
}

void TestPlaybackControls::previousNextFollowIndex_data()
{
    QTest::addColumn<int>("indexFile");
    QTest::addColumn<int>("nbfiles");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");

    QTest::newRow("empty playlist") << 0 << 0 << false << true;
    QTest::newRow("one recording") << 0 << 1 << false << false;
    QTest::newRow("first of three") << 0 << 3 << false << true;
    QTest::newRow("second of three") << 1 << 3 << true << true;
    QTest::newRow("last of three") << 2 << 3 << true << false;
}

void TestPlaybackControls::previousNextFollowIndex()
{
    QFETCH(int, indexFile);
    QFETCH(int, nbfiles);
    QFETCH(bool, previous);
    QFETCH(bool, next);

    // Start from the opposite of the expected states, so that each must change.
    const int startIndex = previous ? 0 : 1;
    const int startCount = next ? startIndex + 1 : startIndex + 3;
    QVERIFY(QMetaObject::invokeMethod(menu->playerControls(), "newIndexFile", Q_ARG(int, startIndex),
                                      Q_ARG(int, startCount)));
    QCOMPARE(menu->item(QStringLiteral("prevButton"))->isEnabled(), !previous);
    QCOMPARE(menu->item(QStringLiteral("nextButton"))->isEnabled(), !next);

    QVERIFY(
        QMetaObject::invokeMethod(menu->playerControls(), "newIndexFile", Q_ARG(int, indexFile), Q_ARG(int, nbfiles)));
    QCOMPARE(menu->item(QStringLiteral("prevButton"))->isEnabled(), previous);
    QCOMPARE(menu->item(QStringLiteral("nextButton"))->isEnabled(), next);
}

void TestPlaybackControls::previousNextWhileLoading_data()
{
    QTest::addColumn<QString>("species");
    QTest::addColumn<int>("recordings");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");

    QTest::newRow("three recordings") << "Trio - 3 fichier(s)" << 3 << false << true;
    QTest::newRow("one recording") << "Solo - 1 fichier(s)" << 1 << false << false;
    QTest::newRow("no recording") << "Muet - 0 fichier(s)" << 0 << false << true;
}

void TestPlaybackControls::previousNextWhileLoading()
{
    QFETCH(QString, species);
    QFETCH(int, recordings);
    QFETCH(bool, previous);
    QFETCH(bool, next);

    QQuickItem* prev = menu->item(QStringLiteral("prevButton"));
    QQuickItem* nextButton = menu->item(QStringLiteral("nextButton"));
    QSignalSpy indices(menu->playerControls(), &PlayerControls::newIndexFile);
    QSignalSpy tracks(menu->playerControls(), &PlayerControls::newTrack);

    menu->click(menu->speciesEntry(species));
    // The rebuilt playlist is announced, then its first recording, made current
    // without playing, when there is one.
    QList<QVariantList> announced{{0, recordings}};
    if (recordings > 0)
        announced.append({0, recordings});
    PLAYER_COMPARE(menu->player(), indices.count(), announced.size());
    QCOMPARE(QList<QVariantList>(indices), announced);
    QCOMPARE(tracks.count(), recordings > 0 ? 1 : 0);
    QCOMPARE(playlist()->currentIndex(), recordings > 0 ? 0 : -1);
    QCOMPARE(menu->player()->state(), QMediaPlayer::StoppedState);
    QCOMPARE(prev->isEnabled(), previous);
    QCOMPARE(nextButton->isEnabled(), next);
    if (!species.startsWith(QLatin1String("Trio")))
        return;

    // Walk through the playlist with the buttons; each step loads a recording
    // and the buttons follow the index it reports.
    struct Step
    {
        QQuickItem* button;
        int index;
        bool previous;
        bool next;
    };
    const Step steps[] = {
        {nextButton, 1, true, true},
        {nextButton, 2, true, false},
        {prev, 1, true, true},
        {prev, 0, false, true},
    };
    for (const Step& step : steps) {
        const int before = tracks.count();
        menu->click(step.button);
        PLAYER_COMPARE(menu->player(), tracks.count(), before + 1);
        QCOMPARE(indices.last(), QVariantList({step.index, 3}));
        QCOMPARE(playlist()->currentIndex(), step.index);
        QVERIFY(!Track::instance()->getData().isEmpty());
        QCOMPARE(prev->isEnabled(), step.previous);
        QCOMPARE(nextButton->isEnabled(), step.next);
    }
}

void TestPlaybackControls::playIconFollowsState()
{
    QQuickItem* play = menu->item(QStringLiteral("playButton"));
    QVERIFY(QMetaObject::invokeMethod(menu->playerControls(), "newState", Q_ARG(bool, false)));
    QCOMPARE(MenuWindow::read(play, "icon.name").toString(), QStringLiteral("pause"));
    QVERIFY(play->isEnabled());
    QVERIFY(QMetaObject::invokeMethod(menu->playerControls(), "newState", Q_ARG(bool, true)));
    QCOMPARE(MenuWindow::read(play, "icon.name").toString(), QStringLiteral("play"));
    QVERIFY(play->isEnabled());
}

void TestPlaybackControls::stopAsksForPlainStop()
{
    menu->click(menu->speciesEntry(QStringLiteral("Solo - 1 fichier(s)")));
    QSignalSpy states(menu->playerControls(), &PlayerControls::newState);

    // Stop while nothing plays leaves the player controls as after a playlist
    // rebuild: the next play starts afresh, and only the player's own state
    // report announces it. A stop that kept playback "started" would make the
    // play click announce it a second time.
    menu->click(menu->item(QStringLiteral("stopButton")));
    QCOMPARE(menu->player()->state(), QMediaPlayer::StoppedState);
    QCOMPARE(states.count(), 0);

    menu->click(menu->item(QStringLiteral("playButton")));
    PLAYER_VERIFY(menu->player(), states.count() >= 1);
    QCOMPARE(states.first(), QVariantList({false}));
    if (states.count() > 1)
        QCOMPARE(states.at(1), QVariantList({true}));

    QQuickItem* play = menu->item(QStringLiteral("playButton"));
    PLAYER_COMPARE(menu->player(), menu->player()->state(), QMediaPlayer::PlayingState);
    QCOMPARE(MenuWindow::read(play, "icon.name").toString(), QStringLiteral("pause"));
    // Stop while playing: the player stops and the button shows "play" again.
    menu->click(menu->item(QStringLiteral("stopButton")));
    QCOMPARE(menu->player()->state(), QMediaPlayer::StoppedState);
    QCOMPARE(states.last(), QVariantList({true}));
    QCOMPARE(MenuWindow::read(play, "icon.name").toString(), QStringLiteral("play"));
}

void TestPlaybackControls::playWithEmptyPlaylist()
{
    menu->click(menu->speciesEntry(QStringLiteral("Muet - 0 fichier(s)")));
    QSignalSpy states(menu->playerControls(), &PlayerControls::newState);
    QSignalSpy playerStates(menu->player(), &QMediaPlayer::stateChanged);

    menu->click(menu->item(QStringLiteral("playButton")));
    QTest::qWait(50);
    QCOMPARE(states.count(), 0);
    QCOMPARE(playerStates.count(), 0);
    QCOMPARE(MenuWindow::read(menu->item(QStringLiteral("playButton")), "icon.name").toString(),
             QStringLiteral("play"));
}

// A recording that is not drawn empties both plots and is named, with the
// reason, on a line under the species' name; the line goes when a recording is
// drawn or another species is chosen.
void TestPlaybackControls::problemLineUnderName()
{
    menu.reset();
    fixture->writeWav(QStringLiteral("/sons/good-1.wav"), 8000, 4000);
    fixture->writeWav(QStringLiteral("/sons/good-2.wav"), 8000, 4000);
    // ADPCM samples without the coefficients they need: neither reader reads them.
    WavLayout adpcm;
    adpcm.formatCode = 2;
    adpcm.bitsPerSample = 4;
    adpcm.samples = toneSamples(0.5, 8000, 1);
    // Markup in a file name is shown as it is; a long name is shortened.
    const QString adpcmName = QStringLiteral("<b>adpcm-") + QString(150, QLatin1Char('a')) + ".wav";
    QVERIFY(!writeFile(fixture->dataDir() + "/sons/" + adpcmName, adpcm.bytes()).isEmpty());
    WavLayout noChannels;
    noChannels.channels = 0;
    noChannels.samples = toneSamples(0.5, 8000, 1);
    QVERIFY(!writeFile(fixture->dataDir() + "/sons/zero-channels.wav", noChannels.bytes()).isEmpty());
    const QJsonArray sounds{"/sons/good-1.wav", "/sons/" + adpcmName, "/sons/good-2.wav", "/sons/zero-channels.wav"};
    QJsonObject family;
    family.insert(QStringLiteral("Abîmés"), QJsonObject{{"sons", sounds}});
    family.insert(QStringLiteral("Sain"), QJsonObject{{"sons", QJsonArray{"/sons/good-1.wav"}}});
    fixture->writeCatalogue(QJsonObject{{"Essais", family}});
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    menu->window().resize(1600, 900);
    menu->player()->setMuted(true);
    PlayerControls* controls = menu->playerControls();
    QCustomPlot* waveform = MenuWindow::plotOf(menu->audioWidget());
    QCustomPlot* spectrogram = MenuWindow::plotOf(menu->spectrogramWidget());
    auto* title = qobject_cast<QCPTextElement*>(waveform->plotLayout()->element(0, 0));
    QVERIFY(title);
    const auto mapFrames = [spectrogram] {
        for (int i = 0; i < spectrogram->plottableCount(); ++i)
            if (auto* map = qobject_cast<QCPColorMap*>(spectrogram->plottable(i)))
                return map->data()->keySize();
        return -1;
    };
    QQuickItem* line = menu->item(QStringLiteral("recordingProblem"));
    QQuickItem* name = menu->item(QStringLiteral("songNameLabel"));
    QQuickItem* card = menu->item(QStringLiteral("speciesCard"));
    QVERIFY(line && name && card);
    const auto text = [line] { return line->property("text").toString(); };

    menu->click(menu->speciesEntry(QStringLiteral("Sain - 1 fichier(s)")));
    menu->click(menu->speciesEntry(QStringLiteral("Abîmés - 4 fichier(s)")));
    // Choosing the species shows its first recording.
    PLAYER_COMPARE(menu->player(), playlist()->mediaCount(), 4);
    PLAYER_COMPARE(menu->player(), playlist()->currentIndex(), 0);
    menu->settle();
    QCOMPARE(text(), QString());
    QVERIFY(!line->isVisible());
    QVERIFY(waveform->graph(0)->dataCount() > 0);
    QTRY_VERIFY(mapFrames() > 0);
    const double cardWidth = card->width();

    // Refused by the reader (the player plays it all the same).
    controls->next();
    QCOMPARE(text(), "Enregistrement illisible : " + adpcmName);
    QCOMPARE(waveform->graph(0)->dataCount(), 0);
    QCOMPARE(title->text(), QString());
    QCOMPARE(mapFrames(), 0);
    menu->settle();
    QVERIFY(line->isVisible());
    QCOMPARE(line->property("textFormat").toInt(), int(Qt::PlainText));
    QVERIFY(line->property("truncated").toBool());
    QVERIFY(line->width() <= card->width());
    QCOMPARE(card->width(), cardWidth);
    const QPointF nameBottom = name->mapToItem(menu->root(), QPointF(0, name->height()));
    QVERIFY(line->mapToItem(menu->root(), QPointF(0, 0)).y() >= nameBottom.y());

    // A recording that is drawn takes the line away.
    controls->next();
    QCOMPARE(text(), QString());
    QVERIFY(waveform->graph(0)->dataCount() > 0);
    QCOMPARE(title->text(), QStringLiteral("Abîmés"));

    // Read, but the player gives up on it.
    controls->next();
    PLAYER_COMPARE(menu->player(), text(), QStringLiteral("Lecture impossible : zero-channels.wav"));
    QCOMPARE(waveform->graph(0)->dataCount(), 0);
    QCOMPARE(title->text(), QString());
    QCOMPARE(mapFrames(), 0);

    // Another species: its name, and nothing said about the last one's files.
    menu->click(menu->speciesEntry(QStringLiteral("Sain - 1 fichier(s)")));
    QCOMPARE(text(), QString());
    menu->settle();
    QVERIFY(!line->isVisible());
}

QTEST_MAIN(TestPlaybackControls)
#include "tst_playbackcontrols.moc"
