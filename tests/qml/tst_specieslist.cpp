// The species list and the search field above it, through the real main window
// at 1600 × 900: typing filters the entries (case, accents and the spaces around
// aside, order kept), in every family when none of the listed one matches, a
// new family is shown from its top, the species on show is marked, and catalogue names are shown as plain
// text with their direction kept to themselves.

#include "tests/support/menufixture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

#include <memory>

namespace {

const QSize windowSize(1600, 900);

// The entries of the family "Mammifères", in the list's (French alphabetical) order.
const QStringList mammals{"Cerf élaphe - 0 fichier(s)",        "Élan - 0 fichier(s)",
                          "Éléphant d'Afrique - 0 fichier(s)", "Lion - 0 fichier(s)",
                          "Œil-de-bœuf - 0 fichier(s)",        "Zèbre - 0 fichier(s)"};

} // namespace

class TestSpeciesList : public MenuTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchFilters_data();
    void searchFilters();
    void searchStaysOnFamilyChange();
    void searchChoosesInAnotherFamily();
    void familyChangeShowsTheTop();
    void emptyNamesOpen();
    void chosenSpeciesMarked();
    void namesIsolated_data();
    void namesIsolated();

private:
    void openOn(const QJsonObject& catalogue);
    QQuickItem* search() const;
    // Empties the search field as the user does: all selected, then deleted.
    void clearSearch() const;
};

void TestSpeciesList::initTestCase()
{
    applyProgramLook();
}

void TestSpeciesList::init()
{
    QVERIFY(startFixture());
}

void TestSpeciesList::cleanup()
{
    const QStringList messages = endFixture();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

void TestSpeciesList::openOn(const QJsonObject& catalogue)
{
    fixture->writeCatalogue(catalogue);
    menu = std::make_unique<MenuWindow>(fixture->dataDir(), windowSize);
}

QQuickItem* TestSpeciesList::search() const
{
    return menu->item(QStringLiteral("speciesSearch"));
}

void TestSpeciesList::clearSearch() const
{
    menu->click(search());
    QTest::keyClick(menu->view(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(menu->view(), Qt::Key_Backspace);
    menu->settle();
}

namespace {

QJsonObject mammalCatalogue()
{
    QJsonObject mammifères;
    for (const char* name : {"Éléphant d'Afrique", "Élan", "Cerf élaphe", "Zèbre", "Lion", "Œil-de-bœuf"})
        mammifères.insert(QString::fromUtf8(name), CatalogueFixture::species());
    QJsonObject oiseaux;
    oiseaux.insert(QStringLiteral("Élanion blanc"), CatalogueFixture::species());
    oiseaux.insert(QStringLiteral("Merle"), CatalogueFixture::species());
    QJsonObject ursidés{{"Ours blanc", CatalogueFixture::species()}};
    return QJsonObject{{"Mammifères", mammifères}, {"Oiseaux", oiseaux}, {"Ursidés", ursidés}};
}

} // namespace

void TestSpeciesList::searchFilters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("entries");
    // What the line above the entries says.
    QTest::addColumn<QString>("note");

    const QString everyFamily = QStringLiteral("Dans toutes les familles");
    QTest::newRow("nothing typed") << "" << mammals << QString();
    QTest::newRow("without accents") << "elephant" << QStringList{mammals[2]} << QString();
    QTest::newRow("capitals and accents") << "ÉLÉ" << QStringList{mammals[2]} << QString();
    QTest::newRow("inside a word, order kept") << "el" << QStringList{mammals[0], mammals[1], mammals[2]} << QString();
    QTest::newRow("ligature written out") << "oeil" << QStringList{mammals[4]} << QString();
    QTest::newRow("ligature typed") << "bœuf" << QStringList{mammals[4]} << QString();
    QTest::newRow("a space") << "f é" << QStringList{mammals[0]} << QString();
    QTest::newRow("spaces around") << "  elephant " << QStringList{mammals[2]} << QString();
    QTest::newRow("only spaces") << "   " << mammals << QString();
    // The family's own matches come first: the other family's Élanion is not listed.
    QTest::newRow("this family first") << "elan" << QStringList{mammals[1]} << QString();
    QTest::newRow("another family") << "merle " << QStringList{"Merle - 0 fichier(s) (Oiseaux)"} << everyFamily;
    QTest::newRow("two other families") << "blanc"
                                        << QStringList{"Élanion blanc - 0 fichier(s) (Oiseaux)",
                                                       "Ours blanc - 0 fichier(s) (Ursidés)"}
                                        << everyFamily;
    QTest::newRow("no match") << "xyz" << QStringList() << "Aucune espèce ne correspond";
}

void TestSpeciesList::searchFilters()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, entries);
    QFETCH(QString, note);

    openOn(mammalCatalogue());
    QCOMPARE(menu->speciesEntries(), mammals);
    QVERIFY(search());
    QCOMPARE(search()->property("placeholderText").toString(), QStringLiteral("Rechercher une espèce"));
    QQuickItem* noteLine = menu->item(QStringLiteral("searchNote"));
    QVERIFY(noteLine);

    menu->type(search(), typed);
    QCOMPARE(search()->property("text").toString(), typed);
    QCOMPARE(menu->speciesEntries(), entries);
    QCOMPARE(noteLine->isVisible(), !note.isEmpty());
    if (!note.isEmpty())
        QCOMPARE(noteLine->property("text").toString(), note);

    // Emptied, the field gives the whole list back, in its order.
    clearSearch();
    QCOMPARE(search()->property("text").toString(), QString());
    QCOMPARE(menu->speciesEntries(), mammals);
}

void TestSpeciesList::searchStaysOnFamilyChange()
{
    openOn(mammalCatalogue());
    menu->type(search(), QStringLiteral("ela"));
    QCOMPARE(menu->speciesEntries(), QStringList({mammals[0], mammals[1]}));

    // The text in the field filters the family chosen next, and a click on an
    // entry still chooses it.
    menu->click(menu->familyButton(QStringLiteral("Oiseaux")));
    QCOMPARE(menu->speciesEntries(), QStringList({"Élanion blanc - 0 fichier(s)"}));
    menu->click(menu->speciesEntry(QStringLiteral("Élanion blanc - 0 fichier(s)")));
    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(), QStringLiteral("Élanion blanc"));

    menu->click(menu->familyButton(QStringLiteral("Mammifères")));
    QCOMPARE(menu->speciesEntries(), QStringList({mammals[0], mammals[1]}));
    clearSearch();
    QCOMPARE(menu->speciesEntries(), mammals);
}

void TestSpeciesList::searchChoosesInAnotherFamily()
{
    openOn(mammalCatalogue());
    menu->type(search(), QStringLiteral("blanc"));
    const QString bear = QStringLiteral("Ours blanc - 0 fichier(s) (Ursidés)");
    QVERIFY(menu->speciesEntry(bear));

    // Chosen, the entry brings its family: its button checked, its matches
    // listed as any family's, the search kept.
    menu->click(menu->speciesEntry(bear));
    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(), QStringLiteral("Ours blanc"));
    QVERIFY(menu->familyButton(QStringLiteral("Ursidés"))->property("checked").toBool());
    QVERIFY(!menu->familyButton(QStringLiteral("Mammifères"))->property("checked").toBool());
    QCOMPARE(menu->speciesEntries(), QStringList({"Ours blanc - 0 fichier(s)"}));
    QVERIFY(!menu->item(QStringLiteral("searchNote"))->isVisible());
    QCOMPARE(search()->property("text").toString(), QStringLiteral("blanc"));

    // Up walks the entries from every family the same way, from the one on show.
    menu->click(menu->familyButton(QStringLiteral("Mammifères")));
    QCOMPARE(menu->speciesEntries(), QStringList({"Élanion blanc - 0 fichier(s) (Oiseaux)", bear}));
    menu->view()->setFocus();
    QTest::keyClick(menu->view(), Qt::Key_Up);
    menu->settle();
    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(), QStringLiteral("Élanion blanc"));
    QVERIFY(menu->familyButton(QStringLiteral("Oiseaux"))->property("checked").toBool());
}

void TestSpeciesList::familyChangeShowsTheTop()
{
    QJsonObject many;
    QJsonObject others;
    for (int i = 0; i < 80; ++i) {
        many.insert(QStringLiteral("Espèce %1").arg(i, 2, 10, QLatin1Char('0')), CatalogueFixture::species());
        others.insert(QStringLiteral("Autre %1").arg(i, 2, 10, QLatin1Char('0')), CatalogueFixture::species());
    }
    openOn(QJsonObject{{"A", many}, {"B", others}});
    QQuickItem* list = menu->item(QStringLiteral("speciesList"));
    QVERIFY(list);
    QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
    menu->settle();
    QVERIFY(!list->property("atYBeginning").toBool());

    menu->click(menu->familyButton(QStringLiteral("B")));
    QVERIFY(list->property("atYBeginning").toBool());
    QCOMPARE(menu->speciesEntries().value(0), QStringLiteral("Autre 00 - 0 fichier(s)"));
}

void TestSpeciesList::emptyNamesOpen()
{
    // An empty name is a name like any other: its family and its species open.
    const QJsonObject named{{"Merle", CatalogueFixture::species({QStringLiteral("/sons/merle.wav")})}};
    const QJsonObject unnamed{{"", CatalogueFixture::species({QStringLiteral("/sons/sans-nom.wav")})},
                              {"Pic", CatalogueFixture::species()}};
    openOn(QJsonObject{{"", unnamed}, {"Oiseaux", named}});

    QVERIFY(menu->familyButton(QString()));
    menu->click(menu->familyButton(QString()));
    QVERIFY(menu->familyButton(QString())->property("checked").toBool());
    QCOMPARE(menu->speciesEntries(), QStringList({" - 1 fichier(s)", "Pic - 0 fichier(s)"}));
    // Not marked as on show before it is.
    QVERIFY(!menu->speciesEntry(QStringLiteral(" - 1 fichier(s)"))->property("highlighted").toBool());
    menu->click(menu->speciesEntry(QStringLiteral(" - 1 fichier(s)")));
    QVERIFY(menu->speciesEntry(QStringLiteral(" - 1 fichier(s)"))->property("highlighted").toBool());
    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(), QString());
    QVERIFY2(menu->item(QStringLiteral("recordingLine"))->property("text").toString().contains("sans-nom.wav"),
             qPrintable(menu->item(QStringLiteral("recordingLine"))->property("text").toString()));
}

void TestSpeciesList::chosenSpeciesMarked()
{
    openOn(mammalCatalogue());
    const auto marked = [this]() {
        QStringList found;
        const QList<QQuickItem*> entries = menu->items(QStringLiteral("speciesEntry"));
        for (QQuickItem* entry : entries) {
            if (entry->isVisible() && entry->parentItem() && entry->property("highlighted").toBool())
                found.append(entry->property("text").toString());
        }
        return found;
    };
    QCOMPARE(marked(), QStringList());

    menu->click(menu->speciesEntry(mammals[3]));
    QCOMPARE(marked(), QStringList({mammals[3]}));
    menu->click(menu->speciesEntry(mammals[2]));
    QCOMPARE(marked(), QStringList({mammals[2]}));

    // Filtered out and back, or away to another family and back: still marked.
    menu->type(search(), QStringLiteral("lion"));
    QCOMPARE(marked(), QStringList());
    clearSearch();
    QCOMPARE(marked(), QStringList({mammals[2]}));
    menu->click(menu->familyButton(QStringLiteral("Oiseaux")));
    QCOMPARE(marked(), QStringList());
    menu->click(menu->familyButton(QStringLiteral("Mammifères")));
    QCOMPARE(marked(), QStringList({mammals[2]}));

    // The mark stands out: the entry is drawn otherwise than when it was not chosen.
    QQuickItem* label = menu->speciesEntry(mammals[2])->findChild<QQuickItem*>(QStringLiteral("speciesEntryLabel"));
    QVERIFY(label);
    QVERIFY(label->property("font").value<QFont>().bold());
}

void TestSpeciesList::namesIsolated_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lookalike"); // drawn the same when the name is kept to itself

    QTest::newRow("unclosed right-to-left override") << QStringLiteral("Abc\u202E") << QStringLiteral("Abc");
    QTest::newRow("unclosed right-to-left embedding") << QStringLiteral("Abc\u202B") << QStringLiteral("Abc");
    QTest::newRow("unclosed isolate") << QStringLiteral("Abc\u2067") << QStringLiteral("Abc");
    QTest::newRow("markup") << QStringLiteral("<b>Gras</b>") << QString();
}

void TestSpeciesList::namesIsolated()
{
    QFETCH(QString, name);
    QFETCH(QString, lookalike);

    QJsonObject family{{name, CatalogueFixture::species({QStringLiteral("/sons/a.wav")})}};
    if (!lookalike.isEmpty())
        family.insert(lookalike, CatalogueFixture::species({QStringLiteral("/sons/a.wav")}));
    openOn(QJsonObject{{"Famille", family}});

    QQuickItem* entry = menu->speciesEntry(name + QStringLiteral(" - 1 fichier(s)"));
    QVERIFY(entry);
    QQuickItem* label = entry->findChild<QQuickItem*>(QStringLiteral("speciesEntryLabel"));
    QVERIFY(label);

    if (lookalike.isEmpty()) {
        // Plain text: the tags are drawn as characters, not read as markup.
        const QFontMetricsF metrics(label->property("font").value<QFont>());
        const qreal literal = metrics.horizontalAdvance(name + QStringLiteral(" - 1 fichier(s)"));
        QVERIFY2(qAbs(label->property("contentWidth").toReal() - literal) < 2.0,
                 qPrintable(QStringLiteral("%1 drawn %2 wide, %3 as plain text")
                                .arg(name)
                                .arg(label->property("contentWidth").toReal())
                                .arg(literal)));
        return;
    }

    // The control characters have no glyph: the entry is drawn exactly as the
    // one without them, the suffix left to right after the name.
    QQuickItem* other = menu->speciesEntry(lookalike + QStringLiteral(" - 1 fichier(s)"));
    QVERIFY(other);
    QQuickItem* otherLabel = other->findChild<QQuickItem*>(QStringLiteral("speciesEntryLabel"));
    const QImage image = menu->image();
    const QImage drawn = MenuWindow::imageOf(image, label);
    const QImage expected = MenuWindow::imageOf(image, otherLabel);
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn.size(), expected.size());
    QVERIFY2(drawn == expected, "the suffix is not drawn as after a plain name");
}

QTEST_MAIN(TestSpeciesList)
#include "tst_specieslist.moc"
