// The selection's measurements through the real main window: a Shift-drag
// (or a Ctrl + Shift box) at known axis coordinates over generated recordings
// whose answers are known, the menu's table, and the clipboard read back
// after "Copier" and Ctrl+C.
#include "tests/support/menufixture.h"

#include "app/mainwidget.h"
#include "app/plotnavigator.h"
#include "app/selectionmeasurer.h"
#include "playback/playercontrols.h"
#include "plots/audiowidget.h"
#include "plots/plotselection.h"
#include "plots/spectrogramwidget.h"

#include <QClipboard>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QMimeData>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <qcustomplot.h>

#include <cmath>

namespace {

// Every generated recording holds 16000 * 2 = 32000 samples, and the glissando's 3500 Hz top stays
// well under the 8000 Hz that this rate can carry.
constexpr int sampleRate = 16000;
constexpr int seconds = 2;

// A 16-bit recording of `signal(t)` (in [-1, 1]) over two seconds.
QVector<qint16> samplesOf(const std::function<double(double)>& signal)
{
    QVector<qint16> samples(sampleRate * seconds);
    // A value of 1 becomes 32767, and 0.5 becomes 16383.5, rounded to 16384. Bounding comes before
    // the cast, so a signal outside [-1, 1] is clipped instead of overflowing 16 bits.
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = qint16(std::lround(qBound(-32768.0, signal(double(i) / sampleRate) * 32767.0, 32767.0)));
    return samples;
}

// The French number of a copied cell.
double numberOf(const QString& cell)
{
    bool ok = false;
    const double value = QString(cell).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : std::nan("");
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so every row gets its own recordings,
// catalogue and window. A test calls choose() first, makes a selection, then reads the results as
// tab-separated text through copiedCells(), which lets it look up columns by header.
class TestSelectionMeasurer : public MenuTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void measuresTheDraggedSelection_data();
    void measuresTheDraggedSelection();
    void copiesTextAndPicture_data();
    void copiesTextAndPicture();

private:
    void choose(const QString& species);
    // The cells of the copied text by their header, waited for the measurement.
    QMap<QString, QString> copiedCells(const QString& text) const;
    SelectionMeasurer* measurer() const;
};

void TestSelectionMeasurer::initTestCase()
{
    // A failure here keeps Qt Test from running any of the test functions.
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "run through CTest: the pulseaudio fixture sets PULSE_SERVER");
    applyProgramLook();
}

void TestSelectionMeasurer::init()
{
    QVERIFY(startFixture());
    // A full-scale sine has an RMS of 1/√2, and 20 * log10(0.7071) is about -3.01 dB, hence the
    // "-3,0" expected of this recording.
    fixture->writeWav(QStringLiteral("/sons/ton.wav"), sampleRate,
                      samplesOf([](double t) { return std::sin(2 * M_PI * 1000 * t); }));
    // 500 Hz at the start to 3500 Hz at the end.
    fixture->writeWav(QStringLiteral("/sons/glissando.wav"), sampleRate,
                      samplesOf([](double t) { return 0.5 * std::sin(2 * M_PI * (500 * t + 750 * t * t)); }));
    fixture->writeWav(QStringLiteral("/sons/silence.wav"), sampleRate, QVector<qint16>(sampleRate * seconds, 0));
    // Each species has exactly one sound, which choose() relies on when it looks for a menu entry
    // ending in " - 1 fichier(s)".
    fixture->writeCatalogue(
        QJsonObject{{"Essais", QJsonObject{{"Ton", QJsonObject{{"sons", QJsonArray{"/sons/ton.wav"}}}},
                                           {"Glissando", QJsonObject{{"sons", QJsonArray{"/sons/glissando.wav"}}}},
                                           {"Silence", QJsonObject{{"sons", QJsonArray{"/sons/silence.wav"}}}}}}});
    // The window is given the data directory only after the recordings and the catalogue have been
    // written there.
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    menu->player()->setMuted(true);
}

void TestSelectionMeasurer::cleanup()
{
    // Any message handed back by endFixture() fails the row, even when all its own checks passed.
    const QStringList messages = endFixture();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

SelectionMeasurer* TestSelectionMeasurer::measurer() const
{
    // Looked up on each call instead of being kept, because init() builds a new window for every
    // row.
    return menu->view()->rootContext()->contextProperty("measurements").value<SelectionMeasurer*>();
}

void TestSelectionMeasurer::choose(const QString& species)
{
    // The spy has to exist before the click, or a newTrack emitted during the click would go
    // uncounted.
    QSignalSpy loaded(menu->playerControls(), &PlayerControls::newTrack);
    menu->click(menu->speciesEntry(species + QStringLiteral(" - 1 fichier(s)")));
    QTRY_COMPARE(loaded.count(), 1);
    // Both plots drawn: the drags need their time spans.
    for (QWidget* plot : {static_cast<QWidget*>(menu->audioWidget()), static_cast<QWidget*>(menu->spectrogramWidget())})
        QTRY_VERIFY(PlotNavigator::timeSpan(MenuWindow::plotOf(plot)).size() > seconds - 0.1);
}

QMap<QString, QString> TestSelectionMeasurer::copiedCells(const QString& text) const
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QMap<QString, QString> cells;
    // Only a header line and one line of values are accepted. Anything else gives an empty map,
    // whose lookups return empty strings and fail the callers' comparisons.
    if (lines.size() != 2)
        return cells;
    const QStringList names = lines.at(0).split(QLatin1Char('\t'));
    const QStringList values = lines.at(1).split(QLatin1Char('\t'));
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        cells.insert(names.at(i), values.at(i));
    return cells;
}

void TestSelectionMeasurer::measuresTheDraggedSelection_data()
{
    QTest::addColumn<QString>("species");
    QTest::addColumn<bool>("box");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    // The two bounds enclose the accepted peak frequency in Hz. A highestPeak of 0 marks a
    // recording without a peak, whose cell must hold a dash.
    QTest::addColumn<double>("lowestPeak");
    QTest::addColumn<double>("highestPeak");
    // Kept as text, since the copied cell is compared exactly, decimal comma included. The
    // glissando's half amplitude takes 6.02 dB off a sine's -3.01 dB, giving "-9,0".
    QTest::addColumn<QString>("rms");

    QTest::newRow("1 kHz tone, full scale") << "Ton" << false << 0.5 << 1.5 << 998.0 << 1002.0 << "-3,0";
    // From 0.5 s to 1 s the glissando sweeps 1250 Hz to 2000 Hz.
    QTest::newRow("glissando, a box") << "Glissando" << true << 0.5 << 1.0 << 1240.0 << 2010.0 << "-9,0";
    QTest::newRow("silence") << "Silence" << false << 0.5 << 1.5 << 0.0 << 0.0 << "-inf";
}

void TestSelectionMeasurer::measuresTheDraggedSelection()
{
    QFETCH(QString, species);
    QFETCH(bool, box);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, lowestPeak);
    QFETCH(double, highestPeak);
    QFETCH(QString, rms);

    choose(species);
    // A box needs a frequency axis, so it is dragged on the spectrogram; a plain time range is
    // dragged on the waveform.
    QCustomPlot* plot = box ? MenuWindow::plotOf(menu->spectrogramWidget()) : MenuWindow::plotOf(menu->audioWidget());
    const auto at = [plot](double seconds, double hertz) {
        return QPoint(qRound(plot->xAxis->coordToPixel(seconds)), qRound(plot->yAxis->coordToPixel(hertz)));
    };
    const int middle = plot->axisRect()->rect().center().y();
    QPoint start = at(from, 3000);
    QPoint end = at(to, 1000);
    // The waveform's vertical axis is not in hertz, so the heights computed from 3000 and 1000
    // mean nothing there and the drag runs along the middle instead.
    if (!box) {
        start.setY(middle);
        end.setY(middle);
    }
    drag(plot, start, end, box ? Qt::ShiftModifier | Qt::ControlModifier : Qt::ShiftModifier);
    PlotSelection* selection = menu->window().selection();
    QVERIFY(selection->active());
    QCOMPARE(selection->hasBand(), box);
    // The measurement may still be running once the drag ends, so the text is read only after it
    // has finished.
    QTRY_VERIFY(!measurer()->measuring());

    const QMap<QString, QString> cells = copiedCells(measurer()->text());
    QCOMPARE(cells.value(QStringLiteral("Niveau RMS (dB FS)")), rms);
    const QString peak = cells.value(QString::fromUtf8("Fréquence de crête (Hz)"));
    if (highestPeak > 0) {
        const double hertz = numberOf(peak);
        QVERIFY2(hertz >= lowestPeak && hertz <= highestPeak, qPrintable(peak));
    } else {
        QCOMPARE(peak, QString::fromUtf8("—"));
        QCOMPARE(cells.value(QStringLiteral("Niveau de crête (dB FS)")), QStringLiteral("-inf"));
    }
    const double duration = numberOf(cells.value(QString::fromUtf8("Durée (ms)")));
    // The drag lands on whole pixels, so the duration may be off by up to two pixels' worth of
    // time. With 2 s shown over 800 pixels, that is 5 ms.
    QVERIFY2(std::abs(duration - (to - from) * 1000)
                 <= 2 * 1000 * plot->xAxis->range().size() / plot->axisRect()->width(),
             qPrintable(QString::number(duration)));
    QCOMPARE(cells.contains(QString::fromUtf8("Fréquence basse (Hz)")), box);
    for (const QString& value : cells)
        QVERIFY2(!value.contains(QLatin1String("nan"), Qt::CaseInsensitive), qPrintable(value));

    // The menu's table shows the same values, with their units.
    QStringList shown;
    for (QQuickItem* label : menu->items(QStringLiteral("measurementText")))
        shown.append(label->property("text").toString());
    QTRY_VERIFY(!shown.isEmpty());
    // The table joins number and unit with a narrow no-break space (U+202F), whereas the copied
    // text puts the unit in the column header.
    QVERIFY2(shown.contains(rms + QChar(0x202f) + QStringLiteral("dB FS")), qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY(shown.contains(QStringLiteral("Niveau RMS")));
}

void TestSelectionMeasurer::copiesTextAndPicture_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Copier") << false;
    QTest::newRow("Ctrl+C") << true;
}

void TestSelectionMeasurer::copiesTextAndPicture()
{
    QFETCH(bool, byKey);
    choose(QStringLiteral("Ton"));
    // Emptied first, so that text left by an earlier row cannot satisfy the wait below.
    QApplication::clipboard()->clear();
    // Set directly, without a drag, so no pixel rounding gets in and the cells can be compared
    // exactly: 0.75 - 0.25 s gives "500,0" ms.
    menu->window().selection()->setRange(0.25, 0.75);
    if (byKey) {
        // Qt delivers shortcuts only within the active window, so the window is activated before
        // the key press.
        QApplication::setActiveWindow(&menu->window());
        QTest::keyClick(&menu->window(), Qt::Key_C, Qt::ControlModifier);
    } else {
        QQuickItem* button = menu->item(QStringLiteral("copySelectionButton"));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        menu->click(button);
    }
    QTRY_VERIFY(QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasText());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const QString text = data->text();
    // The column order is checked on the raw text because the map built from it sorts by header
    // and loses that order.
    QVERIFY2(text.startsWith(QString::fromUtf8("Début (s)\tFin (s)\tDurée (ms)\tFréquence de crête (Hz)\t")),
             qPrintable(text));
    const QMap<QString, QString> cells = copiedCells(text);
    QCOMPARE(cells.value(QString::fromUtf8("Début (s)")), QStringLiteral("0,250"));
    QCOMPARE(cells.value(QString::fromUtf8("Durée (ms)")), QStringLiteral("500,0"));
    QCOMPARE(cells.value(QStringLiteral("Niveau RMS (dB FS)")), QStringLiteral("-3,0"));

    // Both plots, one above the other, the selection drawn on them.
    QVERIFY(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    const QSize waveform = menu->audioWidget()->size();
    const QSize spectrogram = menu->spectrogramWidget()->size();
    QCOMPARE(image.height(), waveform.height() + spectrogram.height());
    QCOMPARE(image.width(), qMax(waveform.width(), spectrogram.width()));
    // The waveform is the top row, the spectrogram the bottom one, as shown.
    const auto shown = [](QWidget* plot) { return plot->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // Both sides are converted to the same pixel format, so that the comparison is about the
    // colours and not about how each image is stored.
    QCOMPARE(image.copy(QRect(QPoint(0, 0), waveform)).convertToFormat(QImage::Format_RGB32),
             shown(menu->audioWidget()));
    QCOMPARE(image.copy(QRect(QPoint(0, waveform.height()), spectrogram)).convertToFormat(QImage::Format_RGB32),
             shown(menu->spectrogramWidget()));
    // With the selection drawn on it.
    QCustomPlot* wave = MenuWindow::plotOf(menu->audioWidget());
    // The waveform starts at the image's top left corner, so a position mapped into the audio
    // widget is also a position in the image. The row lies 5 pixels below the top of the axis
    // area.
    const int row = wave->mapTo(menu->audioWidget(), wave->axisRect()->rect().topLeft()).y() + 5;
    const auto column = [&](double seconds) {
        return wave->mapTo(menu->audioWidget(), QPoint(qRound(wave->xAxis->coordToPixel(seconds)), 0)).x();
    };
    // 0.5 s lies inside the selected 0.25 to 0.75 s and 1.5 s outside it, so equal colours would
    // mean that the selection was not drawn.
    QVERIFY(image.pixelColor(column(0.5), row) != image.pixelColor(column(1.5), row));
}

QTEST_MAIN(TestSelectionMeasurer)
#include "tst_selectionmeasurer.moc"
