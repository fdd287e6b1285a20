// The species list and the search field above it, through the real main window
// at 1600 × 900: typing filters the entries (case and accents aside, order
// kept), the species on show is marked, and catalogue names are shown as plain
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
    return QJsonObject{{"Mammifères", mammifères}, {"Oiseaux", oiseaux}};
}

} // namespace

void TestSpeciesList::searchFilters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("nothing typed") << "" << mammals;
    QTest::newRow("without accents") << "elephant" << QStringList{mammals[2]};
    QTest::newRow("capitals and accents") << "ÉLÉ" << QStringList{mammals[2]};
    QTest::newRow("inside a word, order kept") << "el" << QStringList{mammals[0], mammals[1], mammals[2]};
    QTest::newRow("ligature written out") << "oeil" << QStringList{mammals[4]};
    QTest::newRow("ligature typed") << "bœuf" << QStringList{mammals[4]};
    QTest::newRow("a space") << "f é" << QStringList{mammals[0]};
    QTest::newRow("no match") << "xyz" << QStringList();
}

void TestSpeciesList::searchFilters()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, entries);

    openOn(mammalCatalogue());
    QCOMPARE(menu->speciesEntries(), mammals);
    QVERIFY(search());
    QCOMPARE(search()->property("placeholderText").toString(), QStringLiteral("Rechercher une espèce"));

    menu->type(search(), typed);
    QCOMPARE(search()->property("text").toString(), typed);
    QCOMPARE(menu->speciesEntries(), entries);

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
