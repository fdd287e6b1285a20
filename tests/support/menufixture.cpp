/*
 * Drives the real main window from tests, on a data folder that the tests fill themselves. A test
 * starts the fixture, writes a catalogue, sounds and pictures, opens the window on that folder,
 * then finds QML items by object name and sends them mouse and key events. Finding and clicking
 * depend on current geometry, so the actions let pending events and layout finish first. Messages
 * that mention the menu's documents gather in file-level state under a lock, and ending the
 * fixture hands them to the test.
 */
#include "tests/support/menufixture.h"

#include "plots/audiowidget.h"
#include "app/mainwidget.h"
#include "menu/menuview.h"
#include "menu/pictureoverlayview.h"
#include "playback/playercontrols.h"
#include "plots/spectrogramwidget.h"
#include "tests/support/wavwriter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMediaPlayer>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <qcustomplot.h>

namespace {

// Guards the recorded messages, because Qt calls a message handler on whichever thread logs.
QMutex recorderLock;
QStringList recordedMessages;
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Any document of the menu: the main one and each of its components.
    static const QRegularExpression menuDocument(QStringLiteral("qrc:/?qml/\\w+\\.qml"));
    // The filter looks at the text, not the logging category: "qrc:/qml/Menu.qml" and
    // "qrc:qml/Menu.qml" both match, a document in a subfolder of qml does not.
    if (message.contains(menuDocument)) {
        QMutexLocker locker(&recorderLock);
        recordedMessages.append(message);
    }
    // Recorded or not, the message goes on to the earlier handler, by now without the lock held.
    if (previousHandler)
        previousHandler(type, context, message);
}

// Walks the visual tree depth first, parent before children, and goes on below a match, so nested
// items of the same name are found too. The item must not be null.
void collectItems(QQuickItem* item, const QString& objectName, QList<QQuickItem*>& found)
{
    if (item->objectName() == objectName)
        found.append(item);
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        collectItems(child, objectName, found);
}

// Orders by scene position, top to bottom and then left to right; items at the same place keep
// their tree order.
void sortInReadingOrder(QList<QQuickItem*>& list)
{
    std::stable_sort(list.begin(), list.end(), [](QQuickItem* a, QQuickItem* b) {
        const QPointF pa = a->mapToScene(QPointF(0, 0));
        const QPointF pb = b->mapToScene(QPointF(0, 0));
        // qFuzzyCompare is relative and fails near zero: 0 and 1e-13 would count as different
        // rows, while 1 and 1 + 1e-13 count as one.
        if (!qFuzzyCompare(pa.y() + 1.0, pb.y() + 1.0))
            return pa.y() < pb.y();
        return pa.x() < pb.x();
    });
}

} // namespace

// Makes the data folder at once, since writeCatalogue opens its file without creating folders.
CatalogueFixture::CatalogueFixture()
{
    if (root.isValid())
        QDir(root.path()).mkpath(QStringLiteral("data"));
}

bool CatalogueFixture::isValid() const
{
    return root.isValid();
}

QString CatalogueFixture::dataDir() const
{
    return root.path() + QStringLiteral("/data");
}

void CatalogueFixture::writeCatalogue(const QJsonObject& catalogue)
{
    QFile file(dataDir() + QStringLiteral("/korimo_data.json"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(catalogue).toJson());
}

// The path is appended as it stands, so it must begin with a slash: "/a/b.wav" lands in data/a,
// whereas "a/b.wav" would land in a sibling folder named "dataa".
QString CatalogueFixture::makeParent(const QString& relativePath)
{
    const QString path = dataDir() + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QString CatalogueFixture::writeWav(const QString& relativePath, int sampleRate, int frames)
{
    // Noise rather than a tone, so that the recording has something in every band.
    QVector<qint16> samples;
    samples.reserve(frames);
    // The fixed seed makes the noise the same on every run.
    quint32 state = 12345;
    for (int i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        // The upper 16 bits, 0 to 65535, are shifted to -32768 to 32767 and halved, which keeps
        // the noise within half of full scale. The first state is 87628868, whose upper bits are
        // 1337, giving -31431 and then the sample -15715.
        samples.append(qint16((qint32(state >> 16) - 32768) / 2));
    }
    return writeWav(relativePath, sampleRate, samples);
}

QString CatalogueFixture::writeWav(const QString& relativePath, int sampleRate, const QVector<qint16>& samples)
{
    const QString path = makeParent(relativePath);
    writeFile(path, pcm16Wav(sampleRate, samples));
    return path;
}

QString CatalogueFixture::writePng(const QString& relativePath, int width, int height)
{
    const QString path = makeParent(relativePath);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(40, 120, 60));
    image.save(path, "PNG");
    return path;
}

// An empty image leaves its key out altogether, while the other keys are written even when empty.
QJsonObject CatalogueFixture::species(const QStringList& sounds, const QString& image, const QString& credits,
                                      const QString& description)
{
    QJsonObject object;
    if (!image.isEmpty())
        object.insert(QStringLiteral("image"), image);
    object.insert(QStringLiteral("sons"), QJsonArray::fromStringList(sounds));
    object.insert(QStringLiteral("credits"), credits);
    object.insert(QStringLiteral("description"), description);
    return object;
}

// Only one recorder may live at a time: a second would save recordMessage as its own previous
// handler, which would then call itself without end.
QmlMessageRecorder::QmlMessageRecorder()
{
    QMutexLocker locker(&recorderLock);
    recordedMessages.clear();
    previousHandler = qInstallMessageHandler(recordMessage);
    // The menu's own warnings are off outside development; the tests judge them.
    QLoggingCategory::setFilterRules(QStringLiteral("korimo.menu.warning=true"));
}

QmlMessageRecorder::~QmlMessageRecorder()
{
    // The earlier handler goes back in before the pointer is cleared; the other way round, a
    // message arriving in between would not be passed on.
    qInstallMessageHandler(previousHandler);
    QMutexLocker locker(&recorderLock);
    previousHandler = nullptr;
}

QStringList QmlMessageRecorder::messages() const
{
    QMutexLocker locker(&recorderLock);
    return recordedMessages;
}

// Sizes the window before showing it, so the first layout already has the requested size. Either
// view pointer is null if the window has no such child, and a window that is not exposed in time
// only causes a warning.
MenuWindow::MenuWindow(const QString& dataDir, const QSize& size)
    : mainWidget(std::make_unique<MainWidget>(dataDir))
{
    quickWidget = mainWidget->findChild<MenuView*>();
    overlay = mainWidget->findChild<PictureOverlayView*>();
    mainWidget->resize(size);
    mainWidget->show();
    if (!QTest::qWaitForWindowExposed(mainWidget.get()))
        qWarning("the main window was not exposed");
    settle();
}

// Defined here, where MainWidget is a complete type, as deleting it requires.
MenuWindow::~MenuWindow() = default;

MainWidget& MenuWindow::window() const
{
    return *mainWidget;
}

QQuickWidget* MenuWindow::view() const
{
    return quickWidget;
}

QQuickWidget* MenuWindow::overlayView() const
{
    return overlay;
}

QQuickItem* MenuWindow::root() const
{
    return quickWidget ? quickWidget->rootObject() : nullptr;
}

QGridLayout* MenuWindow::grid() const
{
    return qobject_cast<QGridLayout*>(mainWidget->layout());
}

PlayerControls* MenuWindow::playerControls() const
{
    return mainWidget->findChild<PlayerControls*>();
}

QMediaPlayer* MenuWindow::player() const
{
    PlayerControls* controls = playerControls();
    return controls ? controls->findChild<QMediaPlayer*>() : nullptr;
}

AudioWidget* MenuWindow::audioWidget() const
{
    return mainWidget->findChild<AudioWidget*>();
}

SpectrogramWidget* MenuWindow::spectrogramWidget() const
{
    return mainWidget->findChild<SpectrogramWidget*>();
}

QCustomPlot* MenuWindow::plotOf(QWidget* plot)
{
    return plot ? plot->findChild<QCustomPlot*>() : nullptr;
}

QQuickItem* MenuWindow::item(const QString& objectName) const
{
    const QList<QQuickItem*> found = items(objectName);
    return found.isEmpty() ? nullptr : found.first();
}

// Sorts each view separately because scene coordinates count from each view's own corner; menu
// items therefore precede overlay items. Hidden items are included.
QList<QQuickItem*> MenuWindow::items(const QString& objectName) const
{
    QList<QQuickItem*> found;
    if (root())
        collectItems(root(), objectName, found);
    sortInReadingOrder(found);
    QList<QQuickItem*> overlayItems;
    if (overlay && overlay->rootObject())
        collectItems(overlay->rootObject(), objectName, overlayItems);
    sortInReadingOrder(overlayItems);
    return found + overlayItems;
}

// QQmlProperty also resolves grouped names such as "font.pixelSize", which QObject::property does
// not.
QVariant MenuWindow::read(QObject* object, const QString& property)
{
    return QQmlProperty::read(object, property);
}

void MenuWindow::settle() const
{
    QCoreApplication::processEvents();
    // Rendering a frame runs the pending polish pass, which is where the layouts
    // place their items.
    if (quickWidget)
        quickWidget->grabFramebuffer();
    if (overlay && overlay->isVisible())
        overlay->grabFramebuffer();
    // Delivers what rendering the frames has queued.
    QCoreApplication::processEvents();
}

void MenuWindow::click(QQuickItem* item) const
{
    clickAt(item, QPointF(item->width() / 2, item->height() / 2));
}

// Maps the point from item to scene, to host view, to main window. A local point (50, 20) in an
// item at (30, 60) of a view placed at (0, 50) becomes (80, 130).
void MenuWindow::clickAt(QQuickItem* item, QPointF local) const
{
    settle();
    QQuickWidget* host = overlay && item->window() == overlay->quickWindow() ? static_cast<QQuickWidget*>(overlay)
                                                                             : quickWidget;
    const QPoint inWindow = host->mapTo(mainWidget.get(), item->mapToScene(local).toPoint());
    // The click goes to whichever widget lies at that point, as a real one would, so an item
    // covered by another widget does not receive it.
    QWidget* target = mainWidget->childAt(inWindow);
    if (!target)
        target = mainWidget.get();
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(mainWidget.get(), inWindow));
    settle();
}

void MenuWindow::hover(QQuickItem* item) const
{
    hoverAt(item, QPointF(item->width() / 2, item->height() / 2));
}

// Sends the move straight to the menu view, so the item must belong to it and not to the overlay.
void MenuWindow::hoverAt(QQuickItem* item, QPointF local) const
{
    settle();
    QTest::mouseMove(quickWidget, item->mapToScene(local).toPoint());
    settle();
}

// The click gives the field the focus; the keys then go to the menu view, which passes them to its
// focused item.
void MenuWindow::type(QQuickItem* field, const QString& text) const
{
    click(field);
    for (const QChar character : text) {
        // Qt Test has key codes for ASCII only; other letters come as the
        // text of a key without a code, as an input method sends them.
        if (character.unicode() < 0x80)
            QTest::keyClick(quickWidget, character.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, quickWidget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
    settle();
}

QImage MenuWindow::image() const
{
    settle();
    return quickWidget->grabFramebuffer();
}

// Uses scene coordinates as pixels, so the image must show the item's whole view at one pixel per
// unit. Fractional edges round outwards: 10.4 to 20.6 becomes 10 to 21.
QImage MenuWindow::imageOf(const QImage& image, QQuickItem* item)
{
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return image.copy(area.toAlignedRect());
}

bool MenuWindow::choose(QQuickItem* comboBox, int index) const
{
    auto* popup = comboBox->property("popup").value<QObject*>();
    if (!popup)
        return false;
    click(comboBox);
    // "opened" turns true only once the opening transition is over, so the entries no longer move
    // when clicked.
    if (!QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }))
        return false;
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    if (!list)
        return false;
    // ListView.Contain: scroll just enough for the entry to be wholly visible.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 3));
    settle();
    QQuickItem* entry = nullptr;
    // A list view has items only for entries in or near its visible part, hence the scrolling
    // first; an index out of range leaves the entry null.
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index));
    if (!entry)
        return false;
    click(entry);
    // "visible" stays true through the closing transition, so success means that the popup is
    // completely gone.
    return QTest::qWaitFor([popup] { return !popup->property("visible").toBool(); });
}

QQuickItem* MenuWindow::speciesEntry(const QString& text) const
{
    settle();
    const QList<QQuickItem*> entries = items(QStringLiteral("speciesEntry"));
    for (QQuickItem* entry : entries) {
        if (entry->isVisible() && entry->parentItem() && entry->property("text").toString() == text)
            return entry;
    }
    return nullptr;
}

// Does not settle first, unlike speciesEntry, so a caller that has just changed the menu must do
// so.
QQuickItem* MenuWindow::familyButton(const QString& name) const
{
    const QList<QQuickItem*> buttons = items(QStringLiteral("familyButton"));
    for (QQuickItem* button : buttons) {
        if (button->property("text").toString() == name)
            return button;
    }
    return nullptr;
}

QStringList MenuWindow::speciesEntries() const
{
    settle();
    QStringList texts;
    const QList<QQuickItem*> entries = items(QStringLiteral("speciesEntry"));
    for (QQuickItem* entry : entries) {
        // Delegates that the list has released wait for deletion; they are no
        // longer entries.
        if (entry->isVisible() && entry->parentItem())
            texts.append(entry->property("text").toString());
    }
    return texts;
}

QStringList MenuWindow::familyButtons() const
{
    settle();
    QStringList texts;
    const QList<QQuickItem*> buttons = items(QStringLiteral("familyButton"));
    for (QQuickItem* button : buttons)
        texts.append(button->property("text").toString());
    return texts;
}

// Must run before any Qt Quick Controls are loaded, since the style cannot change afterwards.
void MenuTest::applyProgramLook()
{
    QQuickStyle::setStyle(QStringLiteral("Imagine"));
    QIcon::setThemeName(QStringLiteral("korimo"));
}

// The recorder comes first so that it is in place before the menu loads its documents.
bool MenuTest::startFixture()
{
    recorder = std::make_unique<QmlMessageRecorder>();
    fixture = std::make_unique<CatalogueFixture>();
    return fixture->isValid();
}

// Closes the menu while the recorder still listens, so messages from its destruction count too,
// and removes the data folder last. Needs an earlier startFixture.
QStringList MenuTest::endFixture()
{
    menu.reset();
    const QStringList messages = recorder->messages();
    recorder.reset();
    fixture.reset();
    return messages;
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    // A move is caused by no button; those held down during it are passed separately.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget->mapToGlobal(point), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

void drag(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    // Moves in four equal steps, the last exactly on the target: from (0, 0) to (100, 40) they are
    // (25, 10), (50, 20), (75, 30) and (100, 40).
    for (int step = 1; step <= 4; ++step)
        sendMouse(widget, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton, modifiers);
    // No button remains held after the release, hence NoButton here.
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
}
