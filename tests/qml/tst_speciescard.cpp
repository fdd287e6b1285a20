// The species card under the picture, through the real main window at
// 1600 × 900: the line that tells which recording is current, and the texts of
// the catalogue (names, description, credits, file names) shown as plain text.

#include "tests/support/menufixture.h"

#include "plots/audiowidget.h"
#include "app/mainwidget.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

#include <qcustomplot.h>

#include <memory>

namespace {

const QSize windowSize(1600, 900);

} // namespace

class TestSpeciesCard : public MenuTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordingLineFollowsPlaylist();
    void catalogueTextsArePlain_data();
    void catalogueTextsArePlain();
    void longNameElided();
    void descriptionAndCreditsUnderTheName();
    void textsOfMegabytesShownCut_data();
    void textsOfMegabytesShownCut();

private:
    QString text(const char* objectName) const;
};

void TestSpeciesCard::initTestCase()
{
    applyProgramLook();
}

void TestSpeciesCard::init()
{
    QVERIFY(startFixture());
}

void TestSpeciesCard::cleanup()
{
    const QStringList messages = endFixture();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

QString TestSpeciesCard::text(const char* objectName) const
{
    QQuickItem* item = menu->item(QString::fromLatin1(objectName));
    return item ? item->property("text").toString() : QStringLiteral("(no %1)").arg(QLatin1String(objectName));
}

void TestSpeciesCard::recordingLineFollowsPlaylist()
{
    fixture->writeWav(QStringLiteral("/sons/merle-1.wav"), 8000, 800);
    fixture->writeWav(QStringLiteral("/sons/merle-3.wav"), 8000, 800);
    // The second is no recording at all: the line names it all the same.
    QFile notWav(fixture->dataDir() + QStringLiteral("/sons/merle-2.wav"));
    QVERIFY(notWav.open(QIODevice::WriteOnly));
    notWav.write("pas un enregistrement");
    notWav.close();
    QJsonObject family{
        {"Merle", CatalogueFixture::species({"/sons/merle-1.wav", "/sons/merle-2.wav", "/sons/merle-3.wav"})},
        {"Muet", CatalogueFixture::species()}};
    fixture->writeCatalogue(QJsonObject{{"Oiseaux", family}});
    menu = std::make_unique<MenuWindow>(fixture->dataDir(), windowSize);

    // Nothing is chosen: no line.
    QCOMPARE(text("recordingLine"), QString());

    // The control characters around the file name keep its direction to itself.
    const auto line = [](int index, const QString& file) {
        return QStringLiteral("Enregistrement %1 / 3 : \u2068%2\u2069").arg(index).arg(file);
    };
    // Before play, the line names the recording play starts with.
    menu->click(menu->speciesEntry(QStringLiteral("Merle - 3 fichier(s)")));
    QCOMPARE(text("recordingLine"), line(1, "merle-1.wav"));
    QMediaPlaylist* playlist = menu->player()->parent()->findChild<QMediaPlaylist*>();
    QVERIFY(playlist);
    playlist->setCurrentIndex(1);
    QCOMPARE(text("recordingLine"), line(2, "merle-2.wav"));
    menu->click(menu->item(QStringLiteral("nextButton")));
    QCOMPARE(text("recordingLine"), line(3, "merle-3.wav"));
    menu->click(menu->item(QStringLiteral("prevButton")));
    QCOMPARE(text("recordingLine"), line(2, "merle-2.wav"));
    playlist->setCurrentIndex(0);
    QCOMPARE(text("recordingLine"), line(1, "merle-1.wav"));

    // A species without recordings has no line, and choosing the first again
    // starts over at its first recording.
    menu->click(menu->speciesEntry(QStringLiteral("Muet - 0 fichier(s)")));
    QCOMPARE(text("recordingLine"), QString());
    menu->click(menu->speciesEntry(QStringLiteral("Merle - 3 fichier(s)")));
    QCOMPARE(text("recordingLine"), line(1, "merle-1.wav"));
}

void TestSpeciesCard::catalogueTextsArePlain_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("family button") << "familyButtonLabel"
                                   << "<b>Famille</b>";
    QTest::newRow("species name") << "songNameLabel"
                                  << "<i>Espèce</i>";
    QTest::newRow("file name") << "recordingLine"
                               << "Enregistrement 1 / 1 : \u2068<b>son&lt;.wav\u2069";
    QTest::newRow("description") << "description"
                                 << "<s>Une description</s>";
    QTest::newRow("credits") << "infoLabel"
                             << "<u>Crédits</u> &amp;";
    QTest::newRow("description under the name") << "cardDescription"
                                                << "<s>Une description</s>";
    QTest::newRow("credits under the name") << "cardCredits"
                                            << "<u>Crédits</u> &amp;";
}

void TestSpeciesCard::catalogueTextsArePlain()
{
    QFETCH(QString, objectName);
    QFETCH(QString, expected);

    fixture->writeWav(QStringLiteral("/sons/<b>son&lt;.wav"), 8000, 800);
    QJsonObject family{{"<i>Espèce</i>", CatalogueFixture::species({"/sons/<b>son&lt;.wav"}, QString(),
                                                                   "<u>Crédits</u> &amp;", "<s>Une description</s>")}};
    fixture->writeCatalogue(QJsonObject{{"<b>Famille</b>", family}});
    menu = std::make_unique<MenuWindow>(fixture->dataDir(), windowSize);
    menu->click(menu->speciesEntry(QStringLiteral("<i>Espèce</i> - 1 fichier(s)")));

    QQuickItem* item = menu->item(objectName);
    QVERIFY(item);
    QCOMPARE(item->property("text").toString(), expected);
    // Drawn as the characters it holds: read as markup, the tags would take no
    // room and the entity would be one character.
    const QFontMetricsF metrics(item->property("font").value<QFont>());
    const qreal drawn = item->property("contentWidth").toReal();
    const qreal literal = metrics.horizontalAdvance(expected);
    QVERIFY2(qAbs(drawn - literal) < 2.0,
             qPrintable(QStringLiteral("drawn %1 wide, %2 as plain text").arg(drawn).arg(literal)));
}

void TestSpeciesCard::longNameElided()
{
    const QString longName = QStringLiteral("Espèce au nom très long ").repeated(5).left(100);
    fixture->writeWav(QStringLiteral("/sons/long.wav"), 8000, 800);
    QJsonObject family{{longName, CatalogueFixture::species({"/sons/long.wav"})},
                       {"Court", CatalogueFixture::species()}};
    fixture->writeCatalogue(QJsonObject{{"Famille", family}});
    menu = std::make_unique<MenuWindow>(fixture->dataDir(), windowSize);
    QQuickItem* middle = menu->item(QStringLiteral("middleColumn"));
    const qreal middleWidth = middle->width();

    menu->click(menu->speciesEntry(longName + QStringLiteral(" - 1 fichier(s)")));
    QQuickItem* name = menu->item(QStringLiteral("songNameLabel"));
    QCOMPARE(name->property("text").toString(), longName);
    // Cut to the column, which keeps its width.
    QVERIFY(name->property("truncated").toBool());
    QVERIFY(name->width() <= middleWidth);
    QCOMPARE(middle->width(), middleWidth);

    // The waveform's title is cut to its plot too, and fitted again when the
    // window changes size.
    QCustomPlot* wave = MenuWindow::plotOf(menu->audioWidget());
    auto* title = qobject_cast<QCPTextElement*>(wave->plotLayout()->element(0, 0));
    QVERIFY(title);
    QStringList shown;
    for (const QSize& size : {QSize(1100, 700), windowSize}) {
        menu->window().resize(size);
        QTRY_COMPARE(menu->window().size(), size);
        wave->replot();
        shown.append(title->text());
        QVERIFY(shown.last().endsWith(QChar(0x2026)));
        QVERIFY(longName.startsWith(shown.last().chopped(1)));
        QVERIFY(QFontMetrics(title->font()).horizontalAdvance(shown.last()) <= wave->width());
    }
    // Wider, the title shows more of the name.
    QVERIFY(shown[1].size() > shown[0].size());

    // The whole name shows in a tooltip over it, as plain text.
    menu->hover(name);
    QObject* tip = nullptr;
    QTRY_VERIFY((tip = name->findChild<QObject*>(QStringLiteral("catalogueToolTip"))) != nullptr);
    QTRY_VERIFY(tip->property("opened").toBool());
    QCOMPARE(tip->property("text").toString(), longName);
    QVERIFY(tip->property("width").toReal() <= menu->root()->width() / 2 + 1);

    // Escape is the window's stop key: the tooltip under a resting pointer
    // must not take it for itself.
    QTest::keyClick(menu->view(), Qt::Key_Escape);
    menu->settle();
    QVERIFY(tip->property("opened").toBool());
}

void TestSpeciesCard::descriptionAndCreditsUnderTheName()
{
    const QString longDescription = QStringLiteral("Le merle noir chante au crépuscule, perché haut. ").repeated(40);
    const QString credits = QStringLiteral("Enregistrement : A. Martin");
    fixture->writeWav(QStringLiteral("/sons/merle.wav"), 8000, 800);
    QJsonObject family{{"Merle", CatalogueFixture::species({"/sons/merle.wav"}, QString(), credits, longDescription)},
                       {"Pie", CatalogueFixture::species({}, QString(), QString(), QStringLiteral("Une pie."))},
                       {"Muet", CatalogueFixture::species()}};
    fixture->writeCatalogue(QJsonObject{{"Oiseaux", family}});
    menu = std::make_unique<MenuWindow>(fixture->dataDir(), windowSize);
    QQuickItem* description = menu->item(QStringLiteral("cardDescription"));
    QQuickItem* creditsLine = menu->item(QStringLiteral("cardCredits"));
    QVERIFY(description && creditsLine);
    // Nothing chosen: neither takes room.
    QVERIFY(!description->isVisible());
    QVERIFY(!creditsLine->isVisible());

    menu->click(menu->speciesEntry(QStringLiteral("Merle - 1 fichier(s)")));
    menu->settle();
    QVERIFY(description->isVisible() && creditsLine->isVisible());
    QCOMPARE(description->property("text").toString(), longDescription);
    QCOMPARE(creditsLine->property("text").toString(), credits);
    // A few lines of it, cut with an ellipsis, within the middle column, under
    // the recording line and above the credits in smaller type.
    QVERIFY(description->property("truncated").toBool());
    QVERIFY(description->property("lineCount").toInt() <= 3);
    QVERIFY(description->property("lineCount").toInt() >= 2);
    QQuickItem* middle = menu->item(QStringLiteral("middleColumn"));
    const auto top = [](QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).y(); };
    const auto bottom = [&](QQuickItem* item) { return top(item) + item->height(); };
    QVERIFY(description->width() <= middle->width());
    QVERIFY(top(description) >= bottom(menu->item(QStringLiteral("recordingLine"))));
    QVERIFY(top(creditsLine) >= bottom(description) - 1);
    QVERIFY(bottom(creditsLine) <= top(menu->item(QStringLiteral("timeSlider"))));
    QVERIFY(creditsLine->property("font").value<QFont>().pixelSize()
            < description->property("font").value<QFont>().pixelSize());
    // The picture keeps most of the card.
    QVERIFY(menu->item(QStringLiteral("animalItem"))->height() >= 2 * description->height());
    // The enlarged picture shows the whole description.
    QCOMPARE(text("description"), longDescription);

    // A short description, no credits: the line of credits goes.
    menu->click(menu->speciesEntry(QStringLiteral("Pie - 0 fichier(s)")));
    menu->settle();
    QCOMPARE(description->property("text").toString(), QStringLiteral("Une pie."));
    QVERIFY(!description->property("truncated").toBool());
    QVERIFY(!creditsLine->isVisible());

    menu->click(menu->speciesEntry(QStringLiteral("Muet - 0 fichier(s)")));
    menu->settle();
    QVERIFY(!description->isVisible());
    QVERIFY(!creditsLine->isVisible());
}

namespace {

// 800 000 characters, words of one letter: each text has its own, so that one
// shown in another's place shows.
QString textOfLetter(char letter)
{
    return (QString(QLatin1Char(letter)).repeated(7) + QLatin1Char(' ')).repeated(100000);
}

} // namespace

void TestSpeciesCard::textsOfMegabytesShownCut_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<char>("letter");
    QTest::addColumn<QString>("before");

    QTest::newRow("family button") << "familyButtonLabel" << 'f' << QString();
    QTest::newRow("species entry") << "speciesEntryLabel" << 's' << QStringLiteral("\u2068");
    QTest::newRow("species name") << "songNameLabel" << 's' << QString();
    QTest::newRow("file name") << "recordingLine" << 'n' << QStringLiteral("Enregistrement 1 / 1 : \u2068");
    QTest::newRow("description") << "description" << 'd' << QString();
    QTest::newRow("credits") << "infoLabel" << 'c' << QString();
    QTest::newRow("description under the name") << "cardDescription" << 'd' << QString();
    QTest::newRow("credits under the name") << "cardCredits" << 'c' << QString();
}

void TestSpeciesCard::textsOfMegabytesShownCut()
{
    QFETCH(QString, objectName);
    QFETCH(char, letter);
    QFETCH(QString, before);

    // Laid out whole, texts of megabytes take gigabytes and seconds.
    const QString file = QStringLiteral("/sons/") + textOfLetter('n');
    fixture->writeCatalogue(
        QJsonObject{{textOfLetter('f'),
                     QJsonObject{{textOfLetter('s'), CatalogueFixture::species({file}, QString(), textOfLetter('c'),
                                                                               textOfLetter('d'))}}}});
    menu = std::make_unique<MenuWindow>(fixture->dataDir(), windowSize);
    QQuickItem* entry = menu->item(QStringLiteral("speciesEntry"));
    QVERIFY(entry);
    menu->click(entry);
    menu->click(menu->item(QStringLiteral("animal")));
    QTRY_VERIFY(menu->overlayView()->isVisible());
    menu->settle();

    // The count is written with narrow no-break spaces between thousands.
    const QString expected = before + textOfLetter(letter).left(20000)
                             + QStringLiteral("… (texte abrégé : 800\u202f000 caractères en tout)");
    const QString shown = text(qPrintable(objectName));
    QVERIFY2(shown.startsWith(expected), qPrintable(shown.left(60) + QStringLiteral(" … ") + shown.right(60)));
    QVERIFY(shown.size() < expected.size() + 20);
    // Even as long as the bound, the texts leave the enlarged picture its room.
    QVERIFY(menu->item(QStringLiteral("animalZoom"))->height() >= menu->overlayView()->height() / 3);
}

QTEST_MAIN(TestSpeciesCard)
#include "tst_speciescard.moc"
