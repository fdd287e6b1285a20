// Tests of the embedded "korimo" icon theme: every icon the menu names is
// found through the platform's theme lookup, at device pixel ratio 1 and
// (under QT_SCALE_FACTOR=2) 2, and the images are clean glyphs of the right size.

#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtTest>

namespace {

const QString themeRoot = QStringLiteral(":/icons/korimo");

// Pixels only: the device pixel ratio is checked apart.
QImage argb(const QImage& image)
{
    QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    pixels.setDevicePixelRatio(1.0);
    return pixels;
}

} // namespace

class TestIconTheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resourcesHoldExactlyTheTheme();
    void iconImages_data();
    void iconImages();
    void lookupThroughTheme_data();
    void lookupThroughTheme();
};

void TestIconTheme::initTestCase()
{
    QIcon::setThemeName(QStringLiteral("korimo"));
    QVERIFY(QIcon::themeSearchPaths().contains(QStringLiteral(":/icons")));
    QVERIFY(QFile::exists(themeRoot + QStringLiteral("/index.theme")));
}

void TestIconTheme::resourcesHoldExactlyTheTheme()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/icons"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();

    QStringList expected = {themeRoot + QStringLiteral("/index.theme")};
    for (const char* name : {"play", "pause", "stop", "next", "previous", "repeat"})
        expected.append(themeRoot + QStringLiteral("/32x32@2/") + QLatin1String(name) + QStringLiteral(".png"));
    for (const char* name :
         {"play", "pause", "stop", "next", "previous", "repeat", "plus", "moins", "zoomPx", "zoomPy"})
        expected.append(themeRoot + QStringLiteral("/32x32/") + QLatin1String(name) + QStringLiteral(".png"));
    expected.sort();
    QCOMPARE(files, expected);
}

void TestIconTheme::iconImages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    for (const char* name :
         {"play", "pause", "stop", "next", "previous", "repeat", "plus", "moins", "zoomPx", "zoomPy"})
        QTest::newRow(qPrintable(QStringLiteral("32x32/%1").arg(QLatin1String(name))))
            << themeRoot + QStringLiteral("/32x32/") + QLatin1String(name) + QStringLiteral(".png") << 32;
    for (const char* name : {"play", "pause", "stop", "next", "previous", "repeat"})
        QTest::newRow(qPrintable(QStringLiteral("32x32@2/%1").arg(QLatin1String(name))))
            << themeRoot + QStringLiteral("/32x32@2/") + QLatin1String(name) + QStringLiteral(".png") << 64;
}

// Black glyph on transparent ground: colour only in alpha, most of the square
// left clear, a real shape drawn, and soft (antialiased) edges.
void TestIconTheme::iconImages()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    const QImage image = argb(QImage(path));
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(size, size));

    int clear = 0;
    int solid = 0;
    int soft = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int alpha = qAlpha(pixel);
            if (alpha == 0) {
                ++clear;
                continue;
            }
            QVERIFY2(qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0,
                     qPrintable(QStringLiteral("pixel %1,%2 is not black").arg(x).arg(y)));
            if (alpha == 255)
                ++solid;
            else
                ++soft;
        }
    }
    const int total = size * size;
    QVERIFY2(clear > total / 2, qPrintable(QStringLiteral("%1 of %2 pixels clear").arg(clear).arg(total)));
    QVERIFY2(solid > total / 64, qPrintable(QStringLiteral("%1 solid pixels").arg(solid)));
    QVERIFY2(soft > 0, "no antialiased edge");
}

void TestIconTheme::lookupThroughTheme_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("doubleSize");
    for (const char* name : {"play", "pause", "stop", "next", "previous", "repeat"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    for (const char* name : {"plus", "moins", "zoomPx", "zoomPy"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TestIconTheme::lookupThroughTheme()
{
    QFETCH(QString, name);
    QFETCH(bool, doubleSize);
    QVERIFY(QIcon::hasThemeIcon(name));
    const QIcon icon = QIcon::fromTheme(name);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.name(), name);

    // The menu's buttons show their icons 32 logical pixels wide.
    const qreal ratio = qGuiApp->devicePixelRatio();
    const QPixmap pixmap = icon.pixmap(QSize(32, 32));
    QVERIFY2(!pixmap.isNull(), qPrintable(name));
    const QImage small = argb(QImage(themeRoot + QStringLiteral("/32x32/") + name + QStringLiteral(".png")));
    if (ratio == 1.0) {
        QCOMPARE(argb(pixmap.toImage()), small);
    } else if (doubleSize) {
        // The sharp double-size file, not an enlarged copy of the small one.
        QCOMPARE(pixmap.size(), QSize(64, 64));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        const QImage large = argb(QImage(themeRoot + QStringLiteral("/32x32@2/") + name + QStringLiteral(".png")));
        QCOMPARE(argb(pixmap.toImage()), large);
    } else {
        // Only the small file exists: it still has to be found and shown.
        QVERIFY(pixmap.width() >= 32);
        const QImage shown = argb(pixmap.toImage());
        int drawn = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                drawn += qAlpha(shown.pixel(x, y)) > 0 ? 1 : 0;
        QVERIFY2(drawn > 0, "blank pixmap");
    }

    // A 64-pixel request finds the icon too, whatever the display.
    const QPixmap large = icon.pixmap(QSize(64, 64));
    QVERIFY2(!large.isNull(), qPrintable(name));
    QVERIFY(large.width() >= 32);
}

int main(int argc, char* argv[])
{
    // As on a high-density display: pixmaps are made at device resolution.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication app(argc, argv);
    TestIconTheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_icontheme.moc"
