// The family buttons under odd catalogues, through the real main window at
// 1600 × 900: many families scroll within a bounded share of the column, and
// long names are cut with the whole text in a tooltip, never widening the menu.

#include "tests/support/menufixture.h"

#include "plots/audiowidget.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

const QSize windowSize(1600, 900);

QString familyName(int index)
{
    return QStringLiteral("Famille %1").arg(index, 2, 10, QLatin1Char('0'));
}

// Where the menu's columns and the plots stand.
struct Geometry
{
    qreal view = 0, left = 0, middle = 0, waveform = 0;
};

} // namespace

class TestFamilyButtons : public MenuTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void manyFamiliesScroll_data();
    void manyFamiliesScroll();
    void longNamesNeverWiden_data();
    void longNamesNeverWiden();
    void hundredsOfFamiliesMadeAsShown();

private:
    Geometry geometry() const;
    void wheel(QQuickItem* item, int steps);

    ulong wheelTime = 0;
};

void TestFamilyButtons::initTestCase()
{
    applyProgramLook();
}

void TestFamilyButtons::init()
{
    QVERIFY(startFixture());
}

void TestFamilyButtons::cleanup()
{
    const QStringList messages = endFixture();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

Geometry TestFamilyButtons::geometry() const
{
    menu->settle();
    return Geometry{qreal(menu->view()->width()), menu->item(QStringLiteral("leftColumn"))->width(),
                    menu->item(QStringLiteral("middleColumn"))->width(), qreal(menu->audioWidget()->width())};
}

void TestFamilyButtons::wheel(QQuickItem* item, int steps)
{
    const QPointF position = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    for (int i = 0; i < steps; ++i) {
        QWheelEvent event(position, menu->view()->mapToGlobal(position.toPoint()), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The area tells a new turn of the wheel from the time stamp.
        wheelTime += 100;
        event.setTimestamp(wheelTime);
        QGuiApplication::sendEvent(menu->view(), &event);
        menu->settle();
    }
}

void TestFamilyButtons::manyFamiliesScroll_data()
{
    QTest::addColumn<int>("families");

    QTest::newRow("24 families") << 24;
    QTest::newRow("31 families") << 31;
}

void TestFamilyButtons::manyFamiliesScroll()
{
    QFETCH(int, families);

    QJsonObject catalogue;
    for (int i = 1; i <= families; ++i)
        catalogue.insert(familyName(i), QJsonObject{{QStringLiteral("Espèce de la %1").arg(familyName(i)),
                                                     CatalogueFixture::species()}});
    fixture->writeCatalogue(catalogue);
    menu = std::make_unique<MenuWindow>(fixture->dataDir(), windowSize);

    // The buttons take at most two fifths of the column; the list keeps the rest.
    QQuickItem* area = menu->item(QStringLiteral("rowbutton"));
    QQuickItem* column = menu->item(QStringLiteral("leftColumn"));
    QQuickItem* list = menu->item(QStringLiteral("filesFrame"));
    QVERIFY(area && column && list);
    QVERIFY2(area->height() <= column->height() * 2 / 5 + 1, qPrintable(QString::number(area->height())));
    QVERIFY(area->property("contentHeight").toReal() > area->height());
    QVERIFY(list->height() >= 100);
    const QRectF listBox = list->mapRectToItem(column, QRectF(0, 0, list->width(), list->height()));
    QVERIFY(listBox.bottom() <= column->height() + 0.5);
    QVERIFY(menu->item(QStringLiteral("familyScrollBar"))->isVisible());

    // Past the 24th, the last family is reached by scrolling and chosen by a click.
    QQuickItem* last = menu->familyButton(familyName(families));
    QVERIFY(last);
    const auto shown = [&]() {
        const QRectF box = last->mapRectToItem(area, QRectF(0, 0, last->width(), last->height()));
        return box.top() >= 0 && box.bottom() <= area->height();
    };
    QVERIFY(!shown());
    // The wheel flicks the area: it moves on for a while after each step.
    for (int i = 0; i < 40 && !shown(); ++i) {
        wheel(area, 1);
        QTest::qWait(50);
    }
    QTRY_VERIFY(shown());
    menu->click(last);
    QVERIFY(last->property("checked").toBool());
    QCOMPARE(menu->speciesEntries(),
             QStringList({QStringLiteral("Espèce de la %1 - 0 fichier(s)").arg(familyName(families))}));
}

void TestFamilyButtons::longNamesNeverWiden_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("species");

    const QString words = QStringLiteral("Famille au nom démesurément long ");
    QTest::newRow("216-character family") << words.repeated(7).left(216) << QStringLiteral("Espèce");
    QTest::newRow("10 KB family") << words.repeated(320).left(10240) << QStringLiteral("Espèce");
    QTest::newRow("100-character species")
        << QStringLiteral("Famille") << QStringLiteral("Espèce au nom très long ").repeated(5).left(100);
}

void TestFamilyButtons::longNamesNeverWiden()
{
    QFETCH(QString, family);
    QFETCH(QString, species);

    // The same menu with short names is the measure.
    fixture->writeCatalogue(QJsonObject{{"Court", QJsonObject{{"Espèce", CatalogueFixture::species()}}},
                                        {"Autre", QJsonObject{{"Espèce", CatalogueFixture::species()}}}});
    menu = std::make_unique<MenuWindow>(fixture->dataDir(), windowSize);
    const Geometry expected = geometry();
    menu.reset();

    fixture->writeCatalogue(QJsonObject{{"Court", QJsonObject{{"Espèce", CatalogueFixture::species()}}},
                                        {family, QJsonObject{{species, CatalogueFixture::species()}}}});
    menu = std::make_unique<MenuWindow>(fixture->dataDir(), windowSize);
    QQuickItem* button = menu->familyButton(family);
    QVERIFY(button);
    menu->click(button);
    QQuickItem* entry = menu->speciesEntry(species + QStringLiteral(" - 0 fichier(s)"));
    QVERIFY(entry);
    menu->click(entry);

    const Geometry shown = geometry();
    QCOMPARE(shown.view, expected.view);
    QCOMPARE(shown.left, expected.left);
    QCOMPARE(shown.middle, expected.middle);
    QCOMPARE(shown.waveform, expected.waveform);
    QCOMPARE(menu->view()->minimumSizeHint().width() <= windowSize.width(), true);

    // Each long name is cut to its place, and shown whole in a tooltip.
    const bool longFamily = family.size() > 100;
    QQuickItem* label = longFamily ? button->findChild<QQuickItem*>(QStringLiteral("familyButtonLabel"))
                                   : entry->findChild<QQuickItem*>(QStringLiteral("speciesEntryLabel"));
    QVERIFY(label);
    QVERIFY(label->property("truncated").toBool());
    QVERIFY(button->width() <= menu->item(QStringLiteral("leftColumn"))->width());
    menu->hover(label);
    QObject* tip = nullptr;
    QTRY_VERIFY((tip = label->findChild<QObject*>(QStringLiteral("catalogueToolTip"))) != nullptr);
    QTRY_VERIFY(tip->property("opened").toBool());
    QVERIFY(tip->property("text").toString().contains(longFamily ? family : species));
    QVERIFY(tip->property("width").toReal() <= menu->root()->width() / 2 + 1);
    QVERIFY(tip->property("height").toReal() <= menu->root()->height());

    // The menu is drawn, not a black area.
    const QImage image = menu->image();
    QCOMPARE(image.size(), menu->view()->size());
    qint64 brightness = 0;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            brightness += qGray(image.pixel(x, y));
    const qint64 samples = qint64((image.height() + 6) / 7) * ((image.width() + 6) / 7);
    QVERIFY2(brightness / samples > 150, qPrintable(QString::number(brightness / samples)));
}

void TestFamilyButtons::hundredsOfFamiliesMadeAsShown()
{
    // The last family's name is the longest: its column is as wide as it makes
    // it in every row, though the rows at the top are made without it.
    const int families = 600;
    QJsonObject catalogue;
    for (int i = 1; i < families; ++i)
        catalogue.insert(QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0')),
                         QJsonObject{{QStringLiteral("Espèce %1").arg(i), CatalogueFixture::species()}});
    const QString last = QStringLiteral("Famille au nom plus long que les autres");
    catalogue.insert(last, QJsonObject{{QStringLiteral("Dernière espèce"), CatalogueFixture::species()}});
    fixture->writeCatalogue(catalogue);
    menu = std::make_unique<MenuWindow>(fixture->dataDir(), windowSize);

    // Made: the buttons in view and some around them, not one per family.
    const int made = menu->items(QStringLiteral("familyButton")).size();
    QVERIFY2(made >= 8 && made < 200, qPrintable(QString::number(made)));
    QQuickItem* first = menu->familyButton(QStringLiteral("F001"));
    QQuickItem* second = menu->familyButton(QStringLiteral("F002"));
    QVERIFY(first && second);
    QVERIFY(first->property("checked").toBool());
    QCOMPARE(menu->speciesEntries(), QStringList({QStringLiteral("Espèce 1 - 0 fichier(s)")}));
    const QRectF secondBox = second->mapRectToScene(QRectF(0, 0, second->width(), second->height()));

    QQuickItem* area = menu->item(QStringLiteral("rowbutton"));
    QVERIFY(QMetaObject::invokeMethod(area, "positionViewAtEnd"));
    menu->settle();
    QQuickItem* lastButton = menu->familyButton(last);
    QVERIFY(lastButton);
    const QRectF lastBox = lastButton->mapRectToScene(QRectF(0, 0, lastButton->width(), lastButton->height()));
    QCOMPARE(lastBox.left(), secondBox.left());
    QCOMPARE(lastBox.width(), secondBox.width());
    QVERIFY(lastButton->width() > first->width());

    // Chosen by a click, the only one checked, as in view as when made at load.
    menu->click(lastButton);
    QVERIFY(lastButton->property("checked").toBool());
    QCOMPARE(menu->speciesEntries(), QStringList({QStringLiteral("Dernière espèce - 0 fichier(s)")}));
    for (QQuickItem* other : menu->items(QStringLiteral("familyButton")))
        QCOMPARE(other->property("checked").toBool(), other == lastButton);
    QVERIFY(QMetaObject::invokeMethod(area, "positionViewAtBeginning"));
    menu->settle();
    QQuickItem* firstAgain = menu->familyButton(QStringLiteral("F001"));
    QVERIFY(firstAgain);
    QVERIFY(!firstAgain->property("checked").toBool());
}

QTEST_MAIN(TestFamilyButtons)
#include "tst_familybuttons.moc"
