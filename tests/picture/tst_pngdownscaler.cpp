// The PNG downscaler: every pixel layout of PNG decoded into the mean of the
// blocks each result pixel covers, interlaced pictures from their first pass,
// and no picture at all for a file cut short, a stop request or a bound of nothing.

#include "picture/pngdownscaler.h"
#include "tests/support/pngfixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

// Generated PNG files go through PngDownscaler::decode(), and the size and colours of the result
// are compared with values worked out by hand or with Qt's own reading of the same file. Tests
// reach the decoder through decodeFile(), which turns a path into an open device. Failure has a
// single form, a null image, whatever its cause, so the tests that expect one first make sure
// their file was written. The metatype declared here lets a pixel layout be a column of a test
// table.
Q_DECLARE_METATYPE(PngFixtures::Layout)

namespace {

const QColor red(220, 30, 40);
const QColor blue(20, 60, 200);

// Left half red, right half blue with the given alpha.
QImage halves(const QSize& size, int rightAlpha)
{
    // This format is not premultiplied, so the right half keeps its blue values even at alpha 0.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(red);
    QColor right = blue;
    right.setAlpha(rightAlpha);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixelColor(x, y, right);
    return image;
}

// Alpha is compared like the colours, so a result with the right colour but the wrong transparency
// fails.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

QString describe(const QColor& colour)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

} // namespace

class TestPngDownscaler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layouts_data();
    void layouts();
    void blockMeans();
    void sizes_data();
    void sizes();
    void hugePicture();
    void unreadable_data();
    void unreadable();
    void stopRequest();

private:
    QString path(const QString& name) const { return dir.filePath(name); }
    // A null stop pointer means that no stop can be requested.
    static QImage decodeFile(const QString& path, const QSize& bounds, const std::atomic<bool>* stop = nullptr);

    QTemporaryDir dir;
};

void TestPngDownscaler::initTestCase()
{
    QVERIFY(dir.isValid());
}

// A file that cannot be opened gives a null image too, which a caller cannot tell from a refusal
// by the decoder.
QImage TestPngDownscaler::decodeFile(const QString& path, const QSize& bounds, const std::atomic<bool>* stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return PngDownscaler::decode(file, bounds, stop);
}

void TestPngDownscaler::layouts_data()
{
    QTest::addColumn<PngFixtures::Layout>("layout");
    QTest::addColumn<bool>("interlaced");
    // Layouts without an alpha channel get 255; the others also run with partial or zero alpha.
    QTest::addColumn<int>("rightAlpha");
    QTest::addColumn<bool>("grey");

    using L = PngFixtures::Layout;
    QTest::newRow("RGB 8") << L::Rgb8 << false << 255 << false;
    QTest::newRow("RGB 8 interlaced") << L::Rgb8 << true << 255 << false;
    QTest::newRow("RGBA 8") << L::Rgba8 << false << 128 << false;
    QTest::newRow("RGBA 8 interlaced") << L::Rgba8 << true << 0 << false;
    QTest::newRow("RGB 16") << L::Rgb16 << false << 255 << false;
    QTest::newRow("grey 8") << L::Gray8 << false << 255 << true;
    QTest::newRow("grey 1") << L::Gray1 << false << 255 << true;
    QTest::newRow("grey and alpha 8") << L::GrayAlpha8 << false << 128 << true;
    QTest::newRow("palette with transparency") << L::Palette8 << false << 64 << false;
    QTest::newRow("palette interlaced") << L::Palette8 << true << 255 << false;
}

void TestPngDownscaler::layouts()
{
    QFETCH(PngFixtures::Layout, layout);
    QFETCH(bool, interlaced);
    QFETCH(int, rightAlpha);
    QFETCH(bool, grey);

    // 640 × 320 into 80 × 40: blocks of 8 × 8, or single pixels of an
    // interlaced picture's first pass.
    const QImage source = halves(QSize(640, 320), rightAlpha);
    // Named after the row, so each layout has a file of its own.
    const QString file = path(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
    QVERIFY(PngFixtures::write(file, source, layout, interlaced));

    // The width decides: 80 / 640 is an eighth, so 320 rows become 40. The first pass of an
    // interlaced PNG holds one pixel in eight each way, which is the same 80 × 40.
    const QImage result = decodeFile(file, QSize(80, 80));
    QCOMPARE(result.size(), QSize(80, 40));
    // What Qt's own reader makes of the same file stands for the colours the
    // layout can hold (a grey one, one bit deep, and so on).
    const QImage reference = QImage(file).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!reference.isNull());
    // Columns 10 and 630 lie well inside the two halves, which meet at column 320.
    const QColor left = reference.pixelColor(10, 10);
    QColor right = reference.pixelColor(630, 10);
    // The colour under full transparency means nothing and two decoders may differ on it, so both
    // sides are brought to the same value before comparing.
    if (right.alpha() == 0)
        right = QColor(0, 0, 0, 0);
    // Confirms that the fixture really holds grey, or the row would test a colour layout under a
    // grey name.
    if (grey)
        QVERIFY(left.red() == left.green() && left.green() == left.blue());
    // Columns 39 and 40 are the neighbours of the border: 320 / 8 is exactly 40, so no result
    // pixel mixes the two halves.
    for (const QPoint at : {QPoint(0, 0), QPoint(39, 39), QPoint(20, 20)})
        QVERIFY2(near(result.pixelColor(at), left, 1),
                 qPrintable(describe(result.pixelColor(at)) + " for " + describe(left)));
    for (const QPoint at : {QPoint(40, 0), QPoint(79, 39), QPoint(60, 20)}) {
        QColor got = result.pixelColor(at);
        if (got.alpha() == 0)
            got = QColor(0, 0, 0, 0);
        QVERIFY2(near(got, right, 2), qPrintable(describe(got) + " for " + describe(right)));
    }
}

void TestPngDownscaler::blockMeans()
{
    // Columns alternating black and white, rows alternating opaque and
    // transparent: every 2 × 2 block holds one opaque white, one opaque black
    // and two transparent pixels, whose colour must not count.
    QImage source(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixelColor(x, y, y % 2 ? QColor(255, 0, 0, 0) : (x % 2 ? Qt::white : Qt::black));
    const QString file = path(QStringLiteral("checks.png"));
    QVERIFY(PngFixtures::write(file, source, PngFixtures::Layout::Rgba8, false));

    const QImage result = decodeFile(file, QSize(32, 16));
    QCOMPARE(result.size(), QSize(32, 16));
    for (const QPoint at : {QPoint(0, 0), QPoint(31, 15), QPoint(7, 9)}) {
        const QColor colour = result.pixelColor(at);
        // The colour is the mean of the opaque pair, (0 + 255) / 2, and the alpha that of all four
        // pixels, (255 + 255 + 0 + 0) / 4. Both are 127.5, hence 128 with a tolerance of 1.
        QVERIFY2(near(colour, QColor(128, 128, 128, 128), 1), qPrintable(describe(colour)));
    }
}

void TestPngDownscaler::sizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("bounds");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("landscape into a square") << QSize(300, 100) << QSize(60, 60) << QSize(60, 20);
    QTest::newRow("portrait into a wide box") << QSize(100, 300) << QSize(200, 60) << QSize(20, 60);
    QTest::newRow("never enlarged") << QSize(30, 20) << QSize(600, 400) << QSize(30, 20);
    // The scale is 10 / 101, which makes the height 3.66: fractions are dropped, not rounded.
    QTest::newRow("uneven blocks") << QSize(101, 37) << QSize(10, 10) << QSize(10, 3);
    // At a scale of 0.02, three rows come to 0.06 of a row; a side never falls below one pixel.
    QTest::newRow("down to one pixel") << QSize(5000, 3) << QSize(100, 100) << QSize(100, 1);
}

void TestPngDownscaler::sizes()
{
    QFETCH(QSize, source);
    QFETCH(QSize, bounds);
    QFETCH(QSize, expected);

    QImage picture(source, QImage::Format_RGB32);
    picture.fill(red);
    const QString file = path(QStringLiteral("size.png"));
    QVERIFY(PngFixtures::write(file, picture, PngFixtures::Layout::Rgb8, false));
    const QImage result = decodeFile(file, bounds);
    QCOMPARE(result.size(), expected);
    // The last pixel is where uneven blocks would run short or stay unfilled. The mean of equal
    // values must be that value exactly, hence tolerance 0.
    QVERIFY(near(result.pixelColor(expected.width() - 1, expected.height() - 1), red, 0));
}

void TestPngDownscaler::hugePicture()
{
    // 20000 × 20000, 1.6 GB once decoded: only rows of it are ever held.
    const QString file = path(QStringLiteral("huge.png"));
    QVERIFY(PngFixtures::writeHuge(file, 20000, 20000, red, blue));
    QVERIFY(QFileInfo(file).size() < 4 * 1024 * 1024);
    // Qt's reader confirms the size from the header, without decoding the picture.
    QCOMPARE(QImageReader(file).size(), QSize(20000, 20000));

    const QImage result = decodeFile(file, QSize(400, 300));
    // 300 / 20000 is smaller than 400 / 20000, so the height sets the scale.
    QCOMPARE(result.size(), QSize(300, 300));
    QVERIFY(near(result.pixelColor(150, 10), red, 0));
    QVERIFY(near(result.pixelColor(150, 290), blue, 0));
}

void TestPngDownscaler::unreadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("bounds");

    QTest::newRow("cut short") << "cut" << QSize(100, 100);
    QTest::newRow("not a PNG") << "text" << QSize(100, 100);
    QTest::newRow("empty file") << "empty" << QSize(100, 100);
    // A complete file with a bound of zero width, so the refusal can come from the bounds alone.
    QTest::newRow("no room") << "good" << QSize(0, 100);
}

void TestPngDownscaler::unreadable()
{
    QFETCH(QString, kind);
    QFETCH(QSize, bounds);

    const QString file = path(kind + QStringLiteral(".png"));
    if (kind == QLatin1String("cut") || kind == QLatin1String("good")) {
        // The last argument says whether the file is written whole; false leaves it cut short.
        QVERIFY(PngFixtures::writeHuge(file, 20000, 20000, red, blue, kind == QLatin1String("good")));
    } else {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            out.write("Ceci n'est pas une image.\n");
    }
    QVERIFY(decodeFile(file, bounds).isNull());
}

void TestPngDownscaler::stopRequest()
{
    const QString file = path(QStringLiteral("stopped.png"));
    QVERIFY(PngFixtures::writeHuge(file, 4000, 4000, red, blue));
    // Set before decoding starts, so the outcome does not depend on timing.
    std::atomic<bool> stop{true};
    QVERIFY(decodeFile(file, QSize(100, 100), &stop).isNull());
    stop = false;
    // The same file decodes once the flag is cleared, which shows that the null image above came
    // from the stop and not from the file.
    QCOMPARE(decodeFile(file, QSize(100, 100), &stop).size(), QSize(100, 100));
}

QTEST_GUILESS_MAIN(TestPngDownscaler)
#include "tst_pngdownscaler.moc"
