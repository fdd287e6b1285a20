#include "plots/shownmappicture.h"
#include "tests/plots/plotfixture.h"

#include <QtTest>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {
// A change made to the plot and map of both sides of a scene.
using Change = std::function<void(QCustomPlot*, QCPColorMap*)>;
} // namespace

Q_DECLARE_METATYPE(QCPRange)
Q_DECLARE_METATYPE(Change)

namespace {

// A colour map drawn through ShownMapPicture, from cells of its own.
class PictureMap : public QCPColorMap
{
public:
    PictureMap(QCPAxis* keyAxis, QCPAxis* valueAxis, const double* cells)
        : QCPColorMap(keyAxis, valueAxis)
        , cells(cells)
    {
    }

    ShownMapPicture picture;
    // Whether the last draw went through the shown picture.
    bool drawnShown = false;

protected:
    void draw(QCPPainter* painter) override
    {
        if (mMapImageInvalidated)
            picture.invalidate();
        mMapImageInvalidated = false;
        applyDefaultAntialiasingHint(painter);
        drawnShown = picture.draw(painter, *this, cells);
    }

private:
    const double* cells = nullptr;
};

enum class Levels
{
    Noise,
    Ramp
};

// The same cells in two plots of the same size and set-up: one drawn by the
// library from its picture of a pixel per cell, one through ShownMapPicture.
struct Scene
{
    Scene(int keys, int values, const QSize& size, Levels kind)
        : cells(std::size_t(keys) * std::size_t(values))
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> noise(0.0, 1.0);
        for (int value = 0; value < values; ++value)
            for (int key = 0; key < keys; ++key)
                cells[std::size_t(value) * std::size_t(keys) + std::size_t(key)] =
                    kind == Levels::Noise ? noise(random) : double(key) / keys * 0.7 + double(value) / values * 0.3;

        libraryMap = new QCPColorMap(libraryPlot.xAxis, libraryPlot.yAxis);
        QCPColorMapData* grid = libraryMap->data();
        grid->setSize(keys, values);
        grid->setRange(QCPRange(0, keys * 0.01), QCPRange(0, 22050));
        for (int value = 0; value < values; ++value)
            for (int key = 0; key < keys; ++key)
                grid->setCell(key, value, cells[std::size_t(value) * std::size_t(keys) + std::size_t(key)]);
        shownMap = new PictureMap(shownPlot.xAxis, shownPlot.yAxis, cells.data());
        shownMap->setData(new QCPColorMapData(*grid), false);
        for (QCustomPlot* plot : {&libraryPlot, &shownPlot}) {
            plot->resize(size);
            QCPColorMap* map = plot == &libraryPlot ? libraryMap : shownMap;
            map->setGradient(QCPColorGradient(QCPColorGradient::gpPolar));
            map->setDataRange(QCPRange(0, 1));
            plot->rescaleAxes();
        }
    }

    // The same change to both plots.
    void change(const Change& how)
    {
        how(&libraryPlot, libraryMap);
        how(&shownPlot, shownMap);
    }

    // The plot exported as a picture, at `scale` device pixels a pixel.
    static QImage drawing(QCustomPlot& plot, double scale = 1.0)
    {
        return plot.toPixmap(plot.width(), plot.height(), scale).toImage();
    }

    std::vector<double> cells;
    QCustomPlot libraryPlot;
    QCustomPlot shownPlot;
    QCPColorMap* libraryMap = nullptr;
    PictureMap* shownMap = nullptr;
};

// The library's drawing and the shown picture's of a scene, compared.
void checkSameDrawing(Scene& scene, double scale = 1.0)
{
    const QImage expected = Scene::drawing(scene.libraryPlot, scale);
    const QImage drawn = Scene::drawing(scene.shownPlot, scale);
    QVERIFY(scene.shownMap->drawnShown);
    plotfixture::checkDrawnAsTheLibraryDraws(expected, drawn);
}

} // namespace

class TestShownMapPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QCPRange>("QCPRange"); }

    void drawsWhatTheLibraryDraws_data();
    void drawsWhatTheLibraryDraws();
    void followsEachChange_data();
    void followsEachChange();
    void exportsAtAnyScale_data();
    void exportsAtAnyScale();
    void holdsOnlyWhatIsShown();
    void leavesUnusualPaintersToTheLibrary();
};

void TestShownMapPicture::drawsWhatTheLibraryDraws_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("values");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("levels");
    // Time range shown, in seconds of 100 cells; empty for the whole map.
    QTest::addColumn<QCPRange>("keyRange");
    QTest::addColumn<QCPRange>("valueRange");

    const int noise = int(Levels::Noise);
    const int ramp = int(Levels::Ramp);
    const QCPRange whole(0, 0);
    // Scaled down more than twice across: the middle of each row in groups.
    QTest::newRow("noise, whole map") << 5000 << 1024 << QSize(1000, 450) << noise << whole << whole;
    QTest::newRow("ramp, whole map") << 5000 << 1024 << QSize(1000, 450) << ramp << whole << whole;
    QTest::newRow("noise, small plot") << 5000 << 1024 << QSize(420, 260) << noise << whole << whole;
    QTest::newRow("noise, wider than a fetched piece") << 5000 << 1024 << QSize(2500, 400) << noise << whole << whole;
    // Scaled down less than twice, or up: one blend for each pixel.
    QTest::newRow("noise, middle part") << 5000 << 1024 << QSize(1000, 450) << noise << QCPRange(20, 23) << whole;
    QTest::newRow("noise, a quarter") << 5000 << 1024 << QSize(1000, 450) << noise << QCPRange(10, 22.5) << whole;
    // The map's edges inside the plot, partly covered pixels around it.
    QTest::newRow("noise, past both ends")
        << 5000 << 1024 << QSize(1000, 450) << noise << QCPRange(-5, 60) << QCPRange(-3000, 25000);
    QTest::newRow("ramp, past the start") << 5000 << 1024 << QSize(1000, 450) << ramp << QCPRange(-2, 20) << whole;
    QTest::newRow("noise, past the end") << 5000 << 1024 << QSize(1000, 450) << noise << QCPRange(30, 80)
                                         << QCPRange(5000, 30000);
    // A few bins stretched over the plot's height.
    QTest::newRow("noise, few bins tall") << 5000 << 1024 << QSize(1000, 450) << noise << whole << QCPRange(0, 800);
    // Source positions beyond what fixed point holds: stepped in double.
    QTest::newRow("noise, 40000 cells across") << 40000 << 64 << QSize(1000, 450) << noise << whole << whole;
    QTest::newRow("noise, 40000 cells, past the end")
        << 40000 << 64 << QSize(1000, 450) << noise << QCPRange(390, 420) << whole;
    QTest::newRow("noise, over a hundred cells a pixel") << 5000 << 1024 << QSize(100, 300) << noise << whole << whole;
}

void TestShownMapPicture::drawsWhatTheLibraryDraws()
{
    QFETCH(int, keys);
    QFETCH(int, values);
    QFETCH(QSize, size);
    QFETCH(int, levels);
    QFETCH(QCPRange, keyRange);
    QFETCH(QCPRange, valueRange);

    Scene scene(keys, values, size, Levels(levels));
    scene.change([&](QCustomPlot* plot, QCPColorMap*) {
        if (keyRange.size() > 0)
            plot->xAxis->setRange(keyRange);
        if (valueRange.size() > 0)
            plot->yAxis->setRange(valueRange);
    });
    checkSameDrawing(scene);
}

void TestShownMapPicture::followsEachChange_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("time range panned by a pixel's worth")
        << Change([](QCustomPlot* plot, QCPColorMap*) { plot->xAxis->moveRange(plot->xAxis->range().size() / 900); });
    QTest::newRow("time range zoomed") << Change(
        [](QCustomPlot* plot, QCPColorMap*) { plot->xAxis->scaleRange(0.85, plot->xAxis->range().center()); });
    QTest::newRow("frequency range zoomed") << Change(
        [](QCustomPlot* plot, QCPColorMap*) { plot->yAxis->scaleRange(0.85, plot->yAxis->range().center()); });
    QTest::newRow("gradient") << Change(
        [](QCustomPlot*, QCPColorMap* map) { map->setGradient(QCPColorGradient(QCPColorGradient::gpHot)); });
    QTest::newRow("gradient reversed") << Change(
        [](QCustomPlot*, QCPColorMap* map) { map->setGradient(map->gradient().inverted()); });
    QTest::newRow("colour range") << Change(
        [](QCustomPlot*, QCPColorMap* map) { map->setDataRange(QCPRange(0.2, 0.6)); });
    QTest::newRow("plot resized") << Change([](QCustomPlot* plot, QCPColorMap*) { plot->resize(880, 500); });
    QTest::newRow("drawn without antialiasing") << Change([](QCustomPlot* plot, QCPColorMap* map) {
        map->setAntialiased(false);
        plot->xAxis->setRange(-3, 40);
    });
}

// Each change after a first drawing shows in the next one: the picture kept
// from the first is not drawn again.
void TestShownMapPicture::followsEachChange()
{
    QFETCH(Change, change);

    Scene scene(5000, 1024, QSize(1000, 450), Levels::Noise);
    checkSameDrawing(scene);
    const QImage before = Scene::drawing(scene.shownPlot);
    scene.change(change);
    const QImage after = Scene::drawing(scene.shownPlot);
    QVERIFY(plotfixture::differenceOf(before, after).largest != 0);
    checkSameDrawing(scene);
}

void TestShownMapPicture::exportsAtAnyScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("twice") << 2.0;
    QTest::newRow("one and a half") << 1.5;
    QTest::newRow("a third smaller") << 0.67;
}

// A plot exported at another scale than the screen's, its device pixels
// scaled from the plot's.
void TestShownMapPicture::exportsAtAnyScale()
{
    QFETCH(double, scale);
    Scene scene(5000, 1024, QSize(700, 300), Levels::Noise);
    scene.change([](QCustomPlot* plot, QCPColorMap*) { plot->xAxis->setRange(-4, 30); });
    checkSameDrawing(scene, scale);
}

// With a large map drawn, the only picture held is the size of the plot's
// map rectangle; none of a pixel per cell is ever made.
void TestShownMapPicture::holdsOnlyWhatIsShown()
{
    Scene scene(5000, 1024, QSize(1000, 450), Levels::Noise);
    Scene::drawing(scene.shownPlot);
    const QImage& picture = scene.shownMap->picture.picture();
    const QRect area = scene.shownPlot.axisRect()->rect();
    QVERIFY(!picture.isNull());
    QVERIFY2(picture.width() <= area.width() + 2 && picture.height() <= area.height() + 2,
             qPrintable(QStringLiteral("a picture of %1 x %2").arg(picture.width()).arg(picture.height())));

    // Made once for one geometry: a second replot draws the same picture.
    const uchar* bits = picture.constBits();
    Scene::drawing(scene.shownPlot);
    QCOMPARE(scene.shownMap->picture.picture().constBits(), bits);

    scene.shownMap->picture.release();
    QVERIFY(scene.shownMap->picture.picture().isNull());
}

// A painter the shown picture cannot stand in for is left to the library's
// own drawing, with nothing drawn.
void TestShownMapPicture::leavesUnusualPaintersToTheLibrary()
{
    Scene scene(5000, 1024, QSize(600, 300), Levels::Noise);
    QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QImage blank = image;
    QCPPainter painter(&image);
    painter.rotate(10);
    QVERIFY(!scene.shownMap->picture.draw(&painter, *scene.shownMap, scene.cells.data()));
    painter.resetTransform();
    painter.setModes(QCPPainter::pmVectorized);
    QVERIFY(!scene.shownMap->picture.draw(&painter, *scene.shownMap, scene.cells.data()));
    painter.end();
    QVERIFY(image == blank);
}

QTEST_MAIN(TestShownMapPicture)
#include "tst_shownmappicture.moc"
