// The picture reader: only regular files are opened (a FIFO reads as no
// picture at once, it never waits for a writer), pictures are scaled to fit
// and never enlarged, and a picture above the whole-decode limit is never held
// whole: a PNG is downscaled as it is decoded, a JPEG decoded reduced, any
// other refused. Memory stays bounded for a 20000 × 20000 PNG.

#include "picture/picturereader.h"
#include "tests/support/peakmemory.h"
#include "tests/support/pngfixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QColor green(40, 160, 60);
const QColor orange(240, 140, 20);

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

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

private:
    QString writePicture(const QString& name, const QSize& size, const char* format);

    QTemporaryDir dir;
};

void TestPictureReader::initTestCase()
{
    QVERIFY(dir.isValid());
}

QString TestPictureReader::writePicture(const QString& name, const QSize& size, const char* format)
{
    // Top half green, bottom half orange.
    QImage image(size, QImage::Format_RGB32);
    image.fill(green);
    for (int y = size.height() / 2; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, orange);
    const QString path = dir.filePath(name);
    return image.save(path, format, 95) ? path : QString();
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

    const QString path = dir.filePath(kind);
    if (kind == QLatin1String("fifo")) {
        // No writer ever comes: opening it for reading the usual way would wait forever.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind != QLatin1String("missing")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            file.write("pas une image\n");
    }
    PictureReader reader(path);
    QVERIFY(!reader.isReadable());
    QVERIFY(reader.read(QSize(100, 100)).isNull());
}

void TestPictureReader::fitsTheBounds_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("bounds");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("PNG scaled down") << QByteArray("PNG") << QSize(400, 200) << QSize(100, 100) << QSize(100, 50);
    QTest::newRow("PNG never enlarged") << QByteArray("PNG") << QSize(40, 20) << QSize(400, 400) << QSize(40, 20);
    QTest::newRow("JPEG portrait") << QByteArray("JPEG") << QSize(200, 400) << QSize(300, 100) << QSize(50, 100);
    QTest::newRow("BMP at its size") << QByteArray("BMP") << QSize(64, 48) << QSize(64, 48) << QSize(64, 48);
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
    QCOMPARE(reader.declaredSize(), size);
    QVERIFY(!reader.isHuge());
    const QImage image = reader.read(bounds);
    QCOMPARE(image.size(), expected);
    QVERIFY(near(image.pixelColor(expected.width() / 2, 2), green, 12));
    QVERIFY(near(image.pixelColor(expected.width() / 2, expected.height() - 3), orange, 12));
}

void TestPictureReader::overTheLimit_data()
{
    QTest::addColumn<QByteArray>("format");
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
    QVERIFY(reader.isReadable());
    QVERIFY(reader.isHuge());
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
    const qint64 before = peakMemoryMiB();

    PictureReader reader(path);
    QCOMPARE(reader.declaredSize(), QSize(20000, 20000));
    QVERIFY(reader.isHuge());
    const QImage image = reader.read(QSize(1920, 1080));
    QCOMPARE(image.size(), QSize(1080, 1080));
    QVERIFY(near(image.pixelColor(540, 10), green, 0));
    QVERIFY(near(image.pixelColor(540, 1070), orange, 0));
    const qint64 peak = peakMemoryMiB();
    QVERIFY2(peak < qMax<qint64>(before, 100) + 200,
             qPrintable(QStringLiteral("peak memory %1 MiB, %2 MiB before").arg(peak).arg(before)));
}

QTEST_GUILESS_MAIN(TestPictureReader)
#include "tst_picturereader.moc"
