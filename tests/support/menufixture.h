#ifndef KORIMO_TESTS_MENUFIXTURE_H
#define KORIMO_TESTS_MENUFIXTURE_H

// Test support for the menu document: a catalogue written into a temporary
// directory (JSON, small WAV recordings, PNG pictures), and the real main window
// built on it, with handles on its QML view and on the objects it publishes.
// Everything lives on the GUI thread of the test.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVector>

#include <memory>

class AbstractPlot;
class AudioWidget;
class MainWidget;
class MenuView;
class PictureOverlayView;
class PlayerControls;
class QCPRange;
class QCustomPlot;
class QGridLayout;
class QMediaPlayer;
class QQuickItem;
class QQuickWidget;
class SpectrogramWidget;
class QWidget;

// A catalogue directory of the layout the program expects: <root>/data with
// korimo_data.json and the files it names.
class CatalogueFixture
{
public:
    CatalogueFixture();

    bool isValid() const;
    // The data directory, without a trailing separator.
    QString dataDir() const;

    // Writes korimo_data.json from the given top-level object.
    void writeCatalogue(const QJsonObject& catalogue);
    // Writes a 16-bit PCM mono recording of deterministic noise at `relativePath`
    // (beginning with "/", below the data directory); returns its full path.
    QString writeWav(const QString& relativePath, int sampleRate, int frames);
    // The same with the given 16-bit sample values.
    QString writeWav(const QString& relativePath, int sampleRate, const QVector<qint16>& samples);
    // Writes a PNG picture filled with one colour; returns its full path.
    QString writePng(const QString& relativePath, int width, int height);

    // A species entry of the catalogue: its recordings' paths, picture path,
    // credits and description (the picture left out when empty).
    static QJsonObject species(const QStringList& sounds = {}, const QString& image = {}, const QString& credits = {},
                               const QString& description = {});

private:
    QString makeParent(const QString& relativePath);

    QTemporaryDir root;
};

// Records every message that names the menu document (QML errors, warnings and
// JavaScript exceptions raised in its handlers) from construction to destruction.
class QmlMessageRecorder
{
public:
    QmlMessageRecorder();
    ~QmlMessageRecorder();
    QmlMessageRecorder(const QmlMessageRecorder&) = delete;
    QmlMessageRecorder& operator=(const QmlMessageRecorder&) = delete;

    QStringList messages() const;
};

// The real main window on a catalogue directory, shown offscreen.
class MenuWindow
{
public:
    explicit MenuWindow(const QString& dataDir, const QSize& size = QSize(1600, 1000));
    ~MenuWindow();
    MenuWindow(const MenuWindow&) = delete;
    MenuWindow& operator=(const MenuWindow&) = delete;

    MainWidget& window() const;
    // The menu's view, and the enlarged picture's view over the whole window.
    QQuickWidget* view() const;
    QQuickWidget* overlayView() const;
    QQuickItem* root() const;
    QGridLayout* grid() const;
    PlayerControls* playerControls() const;
    QMediaPlayer* player() const;
    AudioWidget* audioWidget() const;
    SpectrogramWidget* spectrogramWidget() const;
    static QCustomPlot* plotOf(QWidget* plot);

    // The documents' item with this objectName (the menu's or the enlarged
    // picture's); null when there is none.
    QQuickItem* item(const QString& objectName) const;
    // All items with this objectName, in reading order (top to bottom, then left
    // to right), visible or not; the menu's first.
    QList<QQuickItem*> items(const QString& objectName) const;
    // Reads a property of an item, dotted value-type paths ("icon.name") included.
    static QVariant read(QObject* object, const QString& property);

    // Lets the view lay out and render pending changes, so that item geometry is
    // current.
    void settle() const;
    // A left click as the user makes it, at a point given in the item's own
    // coordinates (its centre by default): it goes to whatever widget of the
    // window lies on top there.
    void click(QQuickItem* item) const;
    void clickAt(QQuickItem* item, QPointF local) const;
    // Moves the pointer over the item, at a point in its own coordinates (its
    // centre by default), as the user hovers it.
    void hover(QQuickItem* item) const;
    void hoverAt(QQuickItem* item, QPointF local) const;
    // Clicks a text field and types `text` into it, key by key.
    void type(QQuickItem* field, const QString& text) const;
    // What the view shows, as rendered.
    QImage image() const;
    // The part of `image` an item covers.
    static QImage imageOf(const QImage& image, QQuickItem* item);
    // Opens a combo box's list and clicks the entry at `index`.
    bool choose(QQuickItem* comboBox, int index) const;
    // The species list's entry showing this text, or the family button named so;
    // null when there is none.
    QQuickItem* speciesEntry(const QString& text) const;
    QQuickItem* familyButton(const QString& name) const;
    // Texts of the species list's entries, top to bottom.
    QStringList speciesEntries() const;
    // Texts of the family buttons, in reading order.
    QStringList familyButtons() const;

private:
    std::unique_ptr<MainWidget> mainWidget;
    MenuView* quickWidget = nullptr;
    PictureOverlayView* overlay = nullptr;
};

// What the menu tests share: the program's look (the Imagine style and the
// icon theme, set before any QML is loaded), and for each test function a
// message recorder and a fresh catalogue directory. A test opens the window
// once it has written its catalogue.
// A mouse event on a widget as a hand makes it: the left button for a press
// or release (none for a move), `buttons` held after it.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A left press, moves to `to` in a few steps, and a release, the modifiers held throughout.
void drag(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

class MenuTest : public QObject
{
    Q_OBJECT

protected:
    static void applyProgramLook();
    // Starts recording messages and makes an empty catalogue directory.
    bool startFixture();
    // Closes the menu and the fixture; returns the messages recorded meanwhile.
    QStringList endFixture();

    std::unique_ptr<QmlMessageRecorder> recorder;
    std::unique_ptr<CatalogueFixture> fixture;
    std::unique_ptr<MenuWindow> menu;
};

#endif
