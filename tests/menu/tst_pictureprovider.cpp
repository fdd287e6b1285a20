// The menu's picture provider: its URLs name any local file, awkward names
// included; what it hands out fits the requested size, and never the largest
// screen's; a huge picture is decoded once and scaled for every request, yet a
// changed file is read again; a FIFO, an SVG that names one, a small file
// whose header announces a huge picture, or a stopped provider gives no picture.

#include "menu/pictureprovider.h"
#include "tests/support/picturefixtures.h"
#include "tests/support/pngfixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QSize largest(1600, 1000);

// The id Qt Quick hands the provider: what follows "image://picture/", as
// QUrl shows it.
QString idOf(const QString& providerUrl)
{
    return QUrl(providerUrl).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
}

QString idFor(const QString& path)
{
    return idOf(PictureProvider::urlFor(QUrl::fromLocalFile(path)));
}

QColor colourAt(const QImage& image, double x, double y)
{
    return image.pixelColor(int(x * (image.width() - 1)), int(y * (image.height() - 1)));
}

} // namespace

class TestPictureProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void awkwardNames_data();
    void awkwardNames();
    void requestedSizes_data();
    void requestedSizes();
    void hugePictureServedFromOneDecode();
    void noPicture();

private:
    QString writePng(const QString& name, const QSize& size, const QColor& colour);

    QTemporaryDir dir;
};

void TestPictureProvider::initTestCase()
{
    QVERIFY(dir.isValid());
}

QString TestPictureProvider::writePng(const QString& name, const QSize& size, const QColor& colour)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG") ? path : QString();
}

void TestPictureProvider::awkwardNames_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("spaces") << "avec des espaces.png";
    QTest::newRow("hash") << "numéro#1.png";
    QTest::newRow("percent escape look-alike") << "100%25 pur%.png";
    QTest::newRow("question mark") << "quoi?.png";
    QTest::newRow("awkward directories") << "dossier #2/sous dossier é/photo.png";
}

void TestPictureProvider::awkwardNames()
{
    QFETCH(QString, name);

    const QString path = writePng(name, QSize(30, 20), Qt::darkCyan);
    QVERIFY(!path.isEmpty());
    PictureProvider provider(largest);
    QSize size;
    const QImage image = provider.requestImage(idFor(path), &size, QSize());
    QCOMPARE(image.size(), QSize(30, 20));
    QCOMPARE(size, image.size());
}

void TestPictureProvider::requestedSizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("box") << QSize(800, 400) << QSize(200, 200) << QSize(200, 100);
    QTest::newRow("width only") << QSize(800, 400) << QSize(100, 0) << QSize(100, 50);
    QTest::newRow("height only") << QSize(800, 400) << QSize(0, 40) << QSize(80, 40);
    QTest::newRow("nothing asked: at its size") << QSize(800, 400) << QSize() << QSize(800, 400);
    QTest::newRow("nothing asked: within the screen") << QSize(3200, 1000) << QSize() << QSize(1600, 500);
    QTest::newRow("more than the screen") << QSize(3000, 3000) << QSize(5000, 5000) << QSize(1000, 1000);
    QTest::newRow("never enlarged") << QSize(60, 40) << QSize(600, 400) << QSize(60, 40);
}

void TestPictureProvider::requestedSizes()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, requested);
    QFETCH(QSize, expected);

    const QString path = writePng(QStringLiteral("sized.png"), picture, Qt::darkYellow);
    PictureProvider provider(largest);
    QSize size;
    QCOMPARE(provider.requestImage(idFor(path), &size, requested).size(), expected);
    QCOMPARE(size, expected);
}

void TestPictureProvider::hugePictureServedFromOneDecode()
{
    // Huge against a limit of 1 M pixels, so that the test stays quick.
    const QString path = dir.filePath(QStringLiteral("huge.png"));
    QVERIFY(PngFixtures::writeHuge(path, 4000, 2000, Qt::red, Qt::blue));
    PictureProvider provider(largest, 1000000);

    QSize size;
    const QImage card = provider.requestImage(idFor(path), &size, QSize(300, 300));
    QCOMPARE(card.size(), QSize(300, 150));
    const QImage enlarged = provider.requestImage(idFor(path), &size, QSize(1500, 900));
    QCOMPARE(enlarged.size(), QSize(1500, 750));
    QCOMPARE(colourAt(enlarged, 0.5, 0.1), QColor(Qt::red));
    QCOMPARE(colourAt(enlarged, 0.5, 0.9), QColor(Qt::blue));

    // The same path with other contents is not the picture kept.
    QTest::qWait(20); // a modification time of its own
    QVERIFY(PngFixtures::writeHuge(path, 4000, 2400, Qt::green, Qt::yellow));
    const QImage changed = provider.requestImage(idFor(path), &size, QSize(1000, 1000));
    QCOMPARE(changed.size(), QSize(1000, 600));
    QCOMPARE(colourAt(changed, 0.5, 0.1), QColor(Qt::green));
}

void TestPictureProvider::noPicture()
{
    const QString fifo = dir.filePath(QStringLiteral("picture-fifo.png"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString picture = writePng(QStringLiteral("plain.png"), QSize(10, 10), Qt::gray);

    const QString drawing = dir.filePath(QStringLiteral("names-a-fifo.svg"));
    const QString lying = dir.filePath(QStringLiteral("lying.jpg"));
    {
        QFile svg(drawing);
        QFile jpeg(lying);
        QVERIFY(svg.open(QIODevice::WriteOnly) && svg.write(PictureFixtures::svg(fifo)) > 0);
        const QImage small = PictureFixtures::bands(QSize(16, 16), Qt::red, Qt::blue);
        QVERIFY(
            jpeg.open(QIODevice::WriteOnly)
            && jpeg.write(PictureFixtures::withDeclaredSize(PictureFixtures::jpeg(small, true), QSize(12000, 12000)))
                   > 0);
    }

    PictureProvider provider(largest);
    QSize size(1, 1);
    for (const QString& path : {fifo, drawing, lying}) {
        QVERIFY(provider.requestImage(idFor(path), &size, QSize(100, 100)).isNull());
        QVERIFY(size.isEmpty());
        size = QSize(1, 1);
    }
    QVERIFY(provider.requestImage(QStringLiteral("not a URL at all"), &size, QSize(100, 100)).isNull());
    QVERIFY(!provider.requestImage(idFor(picture), &size, QSize(100, 100)).isNull());

    // Stopped, as the menu does on its way out.
    provider.stop();
    QVERIFY(provider.requestImage(idFor(picture), &size, QSize(100, 100)).isNull());
}

QTEST_GUILESS_MAIN(TestPictureProvider)
#include "tst_pictureprovider.moc"
