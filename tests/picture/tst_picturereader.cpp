// The picture reader: only regular files are opened (a FIFO reads as no
// picture at once, it never waits for a writer, nor does an SVG that names
// one), pictures are scaled to fit and never enlarged, turned as their EXIF
// orientation says, and a picture above the whole-decode limit is never held
// whole: a PNG is downscaled as it is decoded, a JPEG decoded reduced, any
// other refused. Memory stays bounded for a 20000 × 20000 PNG and for small
// files whose headers announce huge pictures.

#include "picture/picturereader.h"
#include "tests/support/peakmemory.h"
#include "tests/support/picturefixtures.h"
#include "tests/support/pngfixtures.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace {

// Each test writes a file into one shared temporary directory, builds a PictureReader on its path
// and judges it by what isReadable(), refusal(), isHuge(), declaredSize() and read() answer. The
// drawn pictures are a green band above an orange one, so sampling a pixel near opposite edges
// shows that both scaling and turning are right. A slot ending in _data fills the table of rows
// that the slot of the same name then fetches. The memory tests take the peak before and after a
// read and bound the growth. The last test alters a process-wide decoder setting and undoes it.
const QColor green(40, 160, 60);
const QColor orange(240, 140, 20);

// Compares red, green and blue separately and leaves alpha out; the tolerance is inclusive, and 0
// asks for equality. With 12, green's red channel of 40 accepts 28 to 52. Orange's is 240, so the
// tolerances used below cannot take one band for the other.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// Qt Test finds the tests as private slots and runs them in the order declared, with
// initTestCase() first and each _data slot just before its partner.
class TestPictureReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void notAPicture_data();
    void notAPicture();
    void fitsTheBounds_data();
    void fitsTheBounds();
    void overTheLimit_data();
    void overTheLimit();
    void hugePngInBoundedMemory();
    void lyingHeadersRefusedBeforeDecoding_data();
    void lyingHeadersRefusedBeforeDecoding();
    void svgNamingAFifoNeverWaits();
    void exifOrientationApplied_data();
    void exifOrientationApplied();
    void decoderMemoryCapped();

private:
    // Both writers return the path of the finished file, or an empty string on failure, which
    // callers must check before they build a reader.
    QString writePicture(const QString& name, const QSize& size, const char* format);
    QString writeBytes(const QString& name, const QByteArray& bytes);

    // Shared by all the tests and removed with its contents along with this object. File names
    // must therefore not clash: mkfifo(), for one, fails on a name that exists.
    QTemporaryDir dir;
};

void TestPictureReader::initTestCase()
{
    // A failure here makes Qt Test skip the tests, none of which could place its files.
    QVERIFY(dir.isValid());
}

QString TestPictureReader::writePicture(const QString& name, const QSize& size, const char* format)
{
    const QString path = dir.filePath(name);
    // The format is passed explicitly, so the suffix in the name does not choose the encoder.
    // Quality 95 keeps JPEG's losses on the flat bands small enough for the colour tolerances.
    return PictureFixtures::bands(size, green, orange).save(path, format, 95) ? path : QString();
}

QString TestPictureReader::writeBytes(const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // Empty bytes count as a failure: a fixture that produced nothing would leave an empty file,
    // and a test that expects no picture could then pass for the wrong reason. A short write fails
    // too. The file is closed, and so flushed, before the caller gets the path.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

void TestPictureReader::notAPicture_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("directory") << "directory";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("text") << "text";
}

void TestPictureReader::notAPicture()
{
    QFETCH(QString, kind);

    // The kind serves as the file name and selects the branch below; "missing" matches none of
    // them, so nothing is created.
    const QString path = dir.filePath(kind);
    if (kind == QLatin1String("fifo")) {
        // No writer ever comes: opening it for reading the usual way would wait forever.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind != QLatin1String("missing")) {
        // Closed at the end of this block, so the text is on disk before the reader looks at it.
        // For "empty", opening the file is enough to create it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            file.write("pas une image\n");
    }
    PictureReader reader(path);
    QVERIFY(!reader.isReadable());
    // read() is called although the reader has already said no: a caller that skips isReadable()
    // must get a null image.
    QVERIFY(reader.read(QSize(100, 100)).isNull());
}

void TestPictureReader::fitsTheBounds_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("bounds");
    // The size times the smaller of the two ratios of bounds to size, capped at 1. For 400 × 200
    // in 100 × 100 the ratios are 0.25 and 0.5, giving 100 × 50; for 40 × 20 in 400 × 400 they are
    // 10 and 20, so the size stays.
    QTest::addColumn<QSize>("expected");

    QTest::newRow("PNG scaled down") << QByteArray("PNG") << QSize(400, 200) << QSize(100, 100) << QSize(100, 50);
    QTest::newRow("PNG never enlarged") << QByteArray("PNG") << QSize(40, 20) << QSize(400, 400) << QSize(40, 20);
    QTest::newRow("JPEG portrait") << QByteArray("JPEG") << QSize(200, 400) << QSize(300, 100) << QSize(50, 100);
    QTest::newRow("BMP at its size") << QByteArray("BMP") << QSize(64, 48) << QSize(64, 48) << QSize(64, 48);
    // Each told by its content and read by its own decoder.
    QTest::newRow("ICO") << QByteArray("ICO") << QSize(64, 48) << QSize(32, 32) << QSize(32, 24);
    QTest::newRow("PPM") << QByteArray("PPM") << QSize(64, 48) << QSize(32, 32) << QSize(32, 24);
    // The WebP plugin is optional in Qt, and the test file is made by Qt's own writer, so the row
    // exists only where that writer does.
    if (QImageWriter::supportedImageFormats().contains("webp"))
        QTest::newRow("WebP") << QByteArray("WEBP") << QSize(64, 48) << QSize(32, 32) << QSize(32, 24);
}

void TestPictureReader::fitsTheBounds()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(QSize, bounds);
    QFETCH(QSize, expected);

    const QString path = writePicture(QStringLiteral("fit.") + QString::fromLatin1(format).toLower(), size, format);
    QVERIFY(!path.isEmpty());
    PictureReader reader(path);
    QVERIFY(reader.isReadable());
    // The size declared is that of the stored picture, known before read() and independent of the
    // bounds.
    QCOMPARE(reader.declaredSize(), size);
    QVERIFY(!reader.isHuge());
    const QImage image = reader.read(bounds);
    QCOMPARE(image.size(), expected);
    // One point near the top and one near the bottom, a few rows in from the edges. At the
    // smallest height here, 24, these are rows 2 and 21.
    QVERIFY(near(image.pixelColor(expected.width() / 2, 2), green, 12));
    QVERIFY(near(image.pixelColor(expected.width() / 2, expected.height() - 3), orange, 12));
}

void TestPictureReader::overTheLimit_data()
{
    QTest::addColumn<QByteArray>("format");
    // One flag drives all the checks: a picture that is shown is readable, has an empty refusal,
    // counts as huge and gives an image.
    QTest::addColumn<bool>("shown");

    QTest::newRow("PNG, downscaled as decoded") << QByteArray("PNG") << true;
    QTest::newRow("JPEG, decoded reduced") << QByteArray("JPEG") << true;
    QTest::newRow("BMP, refused") << QByteArray("BMP") << false;
}

void TestPictureReader::overTheLimit()
{
    QFETCH(QByteArray, format);
    QFETCH(bool, shown);

    // 800 × 600 against a limit of 100 000 pixels stands for a huge picture.
    const QString path = writePicture(QStringLiteral("large.") + QString::fromLatin1(format).toLower(), QSize(800, 600),
                                      format);
    QVERIFY(!path.isEmpty());
    PictureReader reader(path, 100000);
    QCOMPARE(reader.isReadable(), shown);
    QCOMPARE(reader.refusal().isEmpty(), shown);
    // isHuge() means above the limit and still shown: the refused BMP has the same 480 000 pixels
    // and must answer false.
    QCOMPARE(reader.isHuge(), shown);
    const QImage image = reader.read(QSize(200, 200));
    QCOMPARE(!image.isNull(), shown);
    if (shown) {
        QCOMPARE(image.size(), QSize(200, 150));
        QVERIFY(near(image.pixelColor(100, 5), green, 12));
        QVERIFY(near(image.pixelColor(100, 145), orange, 12));
    }
}

void TestPictureReader::hugePngInBoundedMemory()
{
    // 1.6 GB once decoded whole; the file is a few megabytes.
    const QString path = dir.filePath(QStringLiteral("huge.png"));
    QVERIFY(PngFixtures::writeHuge(path, 20000, 20000, green, orange));
    // Taken after the fixture is written, so that the memory spent on making it is not charged to
    // the reader.
    const qint64 before = peakMemoryMiB();

    PictureReader reader(path);
    QCOMPARE(reader.declaredSize(), QSize(20000, 20000));
    QVERIFY(reader.isHuge());
    const QImage image = reader.read(QSize(1920, 1080));
    // The height decides: 1080 / 20000 is 0.054, less than 1920 / 20000, and the square stays
    // square.
    QCOMPARE(image.size(), QSize(1080, 1080));
    // Tolerance 0 holds because PNG is lossless and the pixels averaged here all lie within one
    // flat band.
    QVERIFY(near(image.pixelColor(540, 10), green, 0));
    QVERIFY(near(image.pixelColor(540, 1070), orange, 0));
    const qint64 peak = peakMemoryMiB();
    // The floor of 100 MiB keeps the bound steady when little was used before: from 60 MiB the
    // peak must stay under 300, while the whole picture at 4 bytes a pixel takes about 1526 MiB.
    QVERIFY2(peak < qMax<qint64>(before, 100) + 200,
             qPrintable(QStringLiteral("peak memory %1 MiB, %2 MiB before").arg(peak).arg(before)));
}

void TestPictureReader::lyingHeadersRefusedBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    // A piece of the French refusal text. Changing the reader's wording means changing these rows
    // as well.
    QTest::addColumn<QString>("reason");

    const QImage small = PictureFixtures::bands(QSize(16, 16), green, orange);
    const QByteArray progressive = PictureFixtures::jpeg(small, true);
    QByteArray bigPng;
    {
        // Small enough to build quickly, too large to be decoded whole.
        const QString path = dir.filePath(QStringLiteral("inside-icon.png"));
        QFile file(path);
        // The order of the conditions matters: the file is opened for reading only once
        // writeHuge() has created it.
        if (PngFixtures::writeHuge(path, 10000, 10000, green, orange) && file.open(QIODevice::ReadOnly))
            bigPng = file.readAll();
    }
    const QByteArray lyingIcon = PictureFixtures::icon(bigPng, QSize(16, 16));

    // Each of these a few bytes that their decoder would take at their word,
    // from half a gigabyte up.
    QTest::newRow("progressive JPEG saying 12000 × 12000")
        << PictureFixtures::withDeclaredSize(progressive, QSize(12000, 12000)) << "a.jpg"
        << "JPEG progressif";
    // Reducing to an eighth does not help here: 65000 / 8 is 8125, and 8125 × 8125 is still about
    // 66 million pixels.
    QTest::newRow("JPEG saying 65000 × 65000")
        << PictureFixtures::withDeclaredSize(PictureFixtures::jpeg(small, false), QSize(65000, 65000)) << "b.jpg"
        << "huitième";
    QTest::newRow("icon of 16 × 16 around a 10000 × 10000 PNG") << lyingIcon << "c.ico"
                                                                << "10000 × 10000";
    // The same bytes under a wrong suffix must still be refused as an icon, which shows that the
    // content decides and not the name.
    QTest::newRow("the same icon named as a PNG") << lyingIcon << "d.png"
                                                  << "icône";
    QTest::newRow("GIF on a 10000 × 10000 screen") << PictureFixtures::gif(QSize(10000, 10000), QSize(1, 1)) << "e.gif"
                                                   << "GIF de 10000 × 10000";
    // The screen is 1 × 1, but a canvas stretched to reach this frame would be 60001 × 60001, so
    // checking the screen size alone would miss it.
    QTest::newRow("GIF frame far outside its screen")
        << PictureFixtures::gif(QSize(1, 1), QSize(1, 1), QPoint(60000, 60000)) << "f.gif"
        << "GIF";
    QTest::newRow("BMP saying 10000 × 10000") << PictureFixtures::bmpHeader(QSize(10000, 10000)) << "g.bmp"
                                              << "BMP";
    QTest::newRow("lossless WebP saying 10000 × 10000")
        << PictureFixtures::webpHeader("VP8L", QSize(10000, 10000)) << "h.webp"
        << "WebP";
    QTest::newRow("WebP canvas of 16000 × 16000")
        << PictureFixtures::webpHeader("VP8X", QSize(16000, 16000)) << "i.webp"
        << "WebP";
    QTest::newRow("PPM saying 10000 × 10000") << PictureFixtures::ppmHeader(QSize(10000, 10000)) << "j.ppm"
                                              << "PPM";
    QTest::newRow("SVG") << PictureFixtures::svg() << "k.svg"
                         << "format que korimo ne lit pas";
}

void TestPictureReader::lyingHeadersRefusedBeforeDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, reason);

    const QString path = writeBytes(name, bytes);
    QVERIFY(!path.isEmpty());
    const qint64 before = peakMemoryMiB();
    PictureReader reader(path);
    const QImage image = reader.read(QSize(1920, 1080));
    const qint64 peak = peakMemoryMiB();
    // From 80 MiB before, the peak must stay under 200; a 10000 × 10000 picture at 4 bytes a pixel
    // would add about 381.
    QVERIFY2(peak < qMax<qint64>(before, 100) + 100,
             qPrintable(QStringLiteral("peak memory %1 MiB, %2 MiB before").arg(peak).arg(before)));
    QVERIFY(image.isNull());
    QVERIFY(!reader.isReadable());
    // Checks the cause as well, so that a file refused for some unrelated fault does not pass.
    QVERIFY2(reader.refusal().contains(reason), qPrintable(reader.refusal()));
}

void TestPictureReader::svgNamingAFifoNeverWaits()
{
    const QString fifo = dir.filePath(QStringLiteral("drawing-fifo"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString path = writeBytes(QStringLiteral("names-a-fifo.svg"), PictureFixtures::svg(fifo));

    // Read aside: a reader that waited for the FIFO's writer would never come back.
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> readable = done->get_future();
    // The thread is detached because joining it would block on the very wait being tested. It may
    // outlive this function, so it holds its own copies of the promise pointer and the path.
    std::thread([done, path] {
        PictureReader reader(path);
        done->set_value(reader.isReadable() || !reader.read(QSize(64, 64)).isNull());
    }).detach();
    QCOMPARE(readable.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Reached only when the result is ready, so get() cannot block.
    QVERIFY(!readable.get());
}

void TestPictureReader::exifOrientationApplied_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QSize>("shown");
    // Each row gives one of the two colours, for the edge to check; an invalid QColor marks the
    // other as unused. Orientation 6 turns the picture clockwise, which brings the stored bottom,
    // orange, to the left; 8 turns it the other way and brings green there.
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("top");

    // Stored 400 × 200, green above orange. 80 000 pixels: over a limit of
    // 20 000, so decoded at a reduced scale.
    const qint64 whole = PictureReader::defaultWholeDecodeLimit;
    QTest::newRow("upright") << 1 << whole << QSize(100, 50) << QColor() << green;
    QTest::newRow("upside down") << 3 << whole << QSize(100, 50) << QColor() << orange;
    QTest::newRow("turned right (a phone held upright)") << 6 << whole << QSize(50, 100) << orange << QColor();
    QTest::newRow("turned right, decoded reduced") << 6 << qint64(20000) << QSize(50, 100) << orange << QColor();
    QTest::newRow("turned left") << 8 << whole << QSize(50, 100) << green << QColor();
    QTest::newRow("turned left, decoded reduced") << 8 << qint64(20000) << QSize(50, 100) << green << QColor();
}

void TestPictureReader::exifOrientationApplied()
{
    QFETCH(int, orientation);
    QFETCH(qint64, limit);
    QFETCH(QSize, shown);
    QFETCH(QColor, left);
    QFETCH(QColor, top);

    const QByteArray photo = PictureFixtures::withOrientation(
        PictureFixtures::jpeg(PictureFixtures::bands(QSize(400, 200), green, orange), false), orientation);
    const QString path = writeBytes(QStringLiteral("photo.jpg"), photo);
    PictureReader reader(path, limit);
    QCOMPARE(reader.isHuge(), limit < 400 * 200);
    // The declared size is already turned: for orientation 6, 50 × 100 times 4 is 200 × 400,
    // though the file stores 400 × 200.
    QCOMPARE(reader.declaredSize(), shown * 4);
    const QImage image = reader.read(QSize(100, 100));
    QCOMPARE(image.size(), shown);
    const int w = image.width();
    const int h = image.height();
    if (left.isValid()) {
        QVERIFY(near(image.pixelColor(3, h / 2), left, 16));
        // The opposite edge must differ, or a picture of a single colour would pass.
        QVERIFY(!near(image.pixelColor(w - 4, h / 2), left, 16));
    } else {
        QVERIFY(near(image.pixelColor(w / 2, 3), top, 16));
        QVERIFY(!near(image.pixelColor(w / 2, h - 4), top, 16));
    }
}

void TestPictureReader::decoderMemoryCapped()
{
    // 800 × 600 progressive: some 3 MiB of coefficients, against a cap made
    // for a limit of 10 000 pixels. Read past the judgement, by Qt's reader.
    const QString path = writeBytes(
        QStringLiteral("capped.jpg"),
        PictureFixtures::jpeg(PictureFixtures::bands(QSize(800, 600), green, orange), true));
    // The control: without the cap Qt reads this very file, so the null image below can be put
    // down to the cap.
    QVERIFY(!QImageReader(path).read().isNull());
    PictureReader::capDecoderMemory(10000);
    const QImage capped = QImageReader(path).read();
    // The variable libjpeg takes its memory limit from holds for the whole process. It is cleared
    // before the check, since a failing QVERIFY returns at once and would leave it set.
    qunsetenv("JPEGMEM");
    QVERIFY(capped.isNull());
}

// A QCoreApplication is enough, as QImage needs no display.
QTEST_GUILESS_MAIN(TestPictureReader)
#include "tst_picturereader.moc"
