#include "audiowidget.h"
#include "mainwidget.h"
#include "playercontrols.h"
#include "spectrogramwidget.h"
#include "track.h"

#include <QGridLayout>
#include <QIcon>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// QObject::receivers() is protected; a pointer to it taken through a derived
// class may be called on any object. This counts connections as Qt keeps them.
struct ReceiverCount : QObject
{
    static int of(const QObject* sender, const char* signal)
    {
        int (QObject::*receivers)(const char*) const = &ReceiverCount::receivers;
        return (sender->*receivers)(signal);
    }
};

const char* const axisChangeSignal = SIGNAL(axisChange(QCPRange));

struct Cell
{
    int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
    bool operator==(const Cell& other) const
    {
        return row == other.row && column == other.column && rowSpan == other.rowSpan
               && columnSpan == other.columnSpan;
    }
};

Cell cellOf(QGridLayout* grid, QWidget* widget)
{
    Cell cell;
    const int index = grid->indexOf(widget);
    if (index >= 0)
        grid->getItemPosition(index, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
    return cell;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Items of the document by objectName, through the visual tree (delegates made by
// a Repeater are not QObject children of the item that shows them).
QList<QQuickItem*> itemsNamed(QQuickItem* item, const QString& name)
{
    QList<QQuickItem*> found;
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        found += itemsNamed(child, name);
    return found;
}

} // namespace

namespace QTest {
template<>
char* toString(const Cell& cell)
{
    return qstrdup(QString("(row %1, column %2, span %3 x %4)")
                       .arg(cell.row).arg(cell.column).arg(cell.rowSpan).arg(cell.columnSpan)
                       .toUtf8().constData());
}
} // namespace QTest

class TestMainWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void publishesTheObjectsAndLaysThemOut();
    void theFamiliesAreThereWhileTheMenuLoads();
    void swapAlternatesCellsAndFollowing_data();
    void swapAlternatesCellsAndFollowing();
    void swapSetsTheWaveformZoomMode();
    void followerTakesTheLeadersRange();
    void closingWhileAComputationRuns();
    void menuKeepsRoomForItsColumns();

private:
    QTemporaryDir dir;
    QString dataDir;
};

void TestMainWidget::initTestCase()
{
    QQuickStyle::setStyle("Imagine");
    QIcon::setThemeName("korimo");
    QVERIFY(dir.isValid());
    dataDir = dir.path() + "/data";
    QVERIFY(QDir().mkpath(dataDir));
    writeFile(dataDir + "/korimo_data.json",
              R"({"Oiseaux": {"Merle": {"sons": ["/merle.wav"]}}, "Amphibiens": {"Grenouille": {}}})");
}

void TestMainWidget::cleanup()
{
    // Each window deletes the track record; nothing should be left behind.
    Track::destroyInstance();
}

void TestMainWidget::publishesTheObjectsAndLaysThemOut()
{
    MainWidget window(dataDir);
    auto* view = window.findChild<QQuickWidget*>();
    auto* player = window.findChild<PlayerControls*>();
    auto* audio = window.findChild<AudioWidget*>();
    auto* spectrogram = window.findChild<SpectrogramWidget*>();
    QVERIFY(view && player && audio && spectrogram);
    QCOMPARE(player->parent(), &window);
    QVERIFY(window.isWindow());

    QQmlContext* context = view->rootContext();
    auto published = [context](const char* name) {
        return context->contextProperty(name).value<QObject*>();
    };
    QCOMPARE(QString(published("jsoncare")->metaObject()->className()), QString("JsonCaretaker"));
    QCOMPARE(published("playercontrols"), player);
    // The menu reaches the spectrogram plot, never the worker.
    QCOMPARE(published("spectrogram"), spectrogram);
    QCOMPARE(published("audiograph"), audio);
    QCOMPARE(published("track"), Track::instance());
    QCOMPARE(published("layout"), &window);

    QCOMPARE(view->status(), QQuickWidget::Ready);
    QCOMPARE(view->resizeMode(), QQuickWidget::SizeRootObjectToView);
    QCOMPARE(view->quickWindow()->color(), QColor("#dfe4ea"));

    auto* grid = qobject_cast<QGridLayout*>(window.layout());
    QVERIFY(grid);
    QCOMPARE(grid->count(), 3);
    QCOMPARE(cellOf(grid, audio), (Cell{0, 1, 1, 1}));
    QCOMPARE(cellOf(grid, view), (Cell{0, 0, 1, 1}));
    QCOMPARE(cellOf(grid, spectrogram), (Cell{1, 0, 1, 2}));
    for (QWidget* widget : {static_cast<QWidget*>(view), static_cast<QWidget*>(audio),
                            static_cast<QWidget*>(spectrogram)})
        QCOMPARE(widget->parentWidget(), &window);

    QVERIFY(window.spectroOrAudio());
    QCOMPARE(ReceiverCount::of(spectrogram, axisChangeSignal), 1);
    QCOMPARE(ReceiverCount::of(audio, axisChangeSignal), 0);
}

void TestMainWidget::theFamiliesAreThereWhileTheMenuLoads()
{
    MainWidget window(dataDir);
    auto* view = window.findChild<QQuickWidget*>();
    QVERIFY(view && view->rootObject());
    // The family buttons are made while the document loads, from getFamily().
    QObject* buttons = view->rootObject()->findChild<QObject*>("rowbutton");
    QVERIFY(buttons);
    QCOMPARE(buttons->property("famille").toStringList(), (QStringList{"Amphibiens", "Oiseaux"}));
}

void TestMainWidget::swapAlternatesCellsAndFollowing_data()
{
    QTest::addColumn<int>("swaps");
    for (int swaps = 0; swaps <= 5; ++swaps)
        QTest::addRow("%d swaps", swaps) << swaps;
}

void TestMainWidget::swapAlternatesCellsAndFollowing()
{
    QFETCH(int, swaps);
    MainWidget window(dataDir);
    auto* view = window.findChild<QQuickWidget*>();
    auto* audio = window.findChild<AudioWidget*>();
    auto* spectrogram = window.findChild<SpectrogramWidget*>();
    auto* grid = qobject_cast<QGridLayout*>(window.layout());

    for (int i = 0; i < swaps; ++i)
        window.reverseGraph();

    const bool spectrogramLeads = swaps % 2 == 0;
    QCOMPARE(window.spectroOrAudio(), spectrogramLeads);
    QCOMPARE(grid->count(), 3);
    QCOMPARE(cellOf(grid, view), (Cell{0, 0, 1, 1}));
    QWidget* bottom = spectrogramLeads ? static_cast<QWidget*>(spectrogram) : audio;
    QWidget* top = spectrogramLeads ? static_cast<QWidget*>(audio) : spectrogram;
    QCOMPARE(cellOf(grid, bottom), (Cell{1, 0, 1, 2}));
    QCOMPARE(cellOf(grid, top), (Cell{0, 1, 1, 1}));
    // Exactly one direction of following, from the bottom-row plot.
    QCOMPARE(ReceiverCount::of(bottom, axisChangeSignal), 1);
    QCOMPARE(ReceiverCount::of(top, axisChangeSignal), 0);
}

void TestMainWidget::swapSetsTheWaveformZoomMode()
{
    MainWidget window(dataDir);
    auto* audio = window.findChild<AudioWidget*>();
    auto* audioPlot = audio->findChild<QCustomPlot*>();
    auto* spectrogramPlot = window.findChild<SpectrogramWidget*>()->findChild<QCustomPlot*>();
    const QCP::Interactions spectrogramInteractions = spectrogramPlot->interactions();

    // Leading, the waveform zooms and drags horizontally.
    window.reverseGraph();
    QCOMPARE(audioPlot->interactions(), QCP::iRangeZoom | QCP::iRangeDrag);
    QCOMPARE(audioPlot->axisRect()->rangeDrag(), Qt::Horizontal);
    QCOMPARE(audioPlot->axisRect()->rangeZoom(), Qt::Horizontal);

    // Following again, it neither drags nor takes a zoom mode.
    window.reverseGraph();
    QCOMPARE(audioPlot->interactions(), QCP::Interactions(QCP::iRangeZoom));
    QCOMPARE(spectrogramPlot->interactions(), spectrogramInteractions);
}

void TestMainWidget::followerTakesTheLeadersRange()
{
    MainWidget window(dataDir);
    QCPAxis* audioAxis = window.findChild<AudioWidget*>()->findChild<QCustomPlot*>()->xAxis;
    QCPAxis* spectrogramAxis = window.findChild<SpectrogramWidget*>()->findChild<QCustomPlot*>()->xAxis;

    spectrogramAxis->setRange(1.0, 3.0);
    QCOMPARE(audioAxis->range(), QCPRange(1.0, 3.0));
    audioAxis->setRange(5.0, 6.0);
    QCOMPARE(spectrogramAxis->range(), QCPRange(1.0, 3.0));

    window.reverseGraph();
    audioAxis->setRange(7.0, 9.0);
    QCOMPARE(spectrogramAxis->range(), QCPRange(7.0, 9.0));
    spectrogramAxis->setRange(2.0, 4.0);
    QCOMPARE(audioAxis->range(), QCPRange(7.0, 9.0));
}

// The worker reads the track record on its own thread; the window must end that
// thread before the record and the worker go, even in the middle of a computation.
void TestMainWidget::closingWhileAComputationRuns()
{
    auto* window = new MainWidget(dataDir);
    auto* player = window->findChild<PlayerControls*>();

    QAudioFormat format;
    format.setChannelCount(1);
    format.setSampleRate(44100);
    format.setSampleSize(16);
    Track::instance()->setFormat(format);
    QByteArray bytes(2 * 44100 * 120, '\0');
    for (int i = 0; i < bytes.size(); i += 2)
        bytes[i + 1] = char(int(64 * std::sin(i * 0.01)));
    Track::instance()->setData(bytes);

    // Several computations queued, the first one running when the window goes.
    for (int i = 0; i < 3; ++i)
        emit player->newTrack();
    delete window;

    // A fresh record can be made; the old worker and its thread are gone.
    QVERIFY(Track::instance()->getData().isEmpty());
}

// On a small screen the open configuration panel must not squeeze the family
// buttons or the transport row below their content: the view claims the width
// its document needs, and the plots give way.
void TestMainWidget::menuKeepsRoomForItsColumns()
{
    MainWidget window(dataDir);
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* view = window.findChild<QQuickWidget*>();
    QQuickItem* root = view->rootObject();
    QObject* panel = root->findChild<QObject*>("control");
    QVERIFY(panel);

    for (bool panelShown : {false, true}) {
        panel->setProperty("visible", panelShown);
        const int needed = qCeil(root->property("minimumWidth").toReal());
        QTRY_COMPARE(view->minimumSizeHint().width(), needed);
        QTRY_VERIFY(view->width() >= needed);
        QTRY_COMPARE(root->width(), qreal(view->width()));
        const QList<QQuickItem*> buttons = itemsNamed(root, "familyButton");
        QCOMPARE(buttons.size(), 2);
        for (QQuickItem* button : buttons)
            QVERIFY2(button->width() >= button->implicitWidth(), qPrintable(QString::number(button->width())));
        for (const char* name : {"prevButton", "stopButton", "playButton", "nextButton"}) {
            QQuickItem* button = itemsNamed(root, name).value(0);
            QVERIFY(button);
            QVERIFY(button->width() >= button->implicitWidth());
        }
        QVERIFY(window.findChild<AudioWidget*>()->width() > 0);
    }
}

QTEST_MAIN(TestMainWidget)
#include "tst_mainwidget.moc"
