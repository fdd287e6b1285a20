// The menu's order of a family's species: French alphabetical order, accents,
// case and ligatures weighed only between names otherwise the same, each count
// kept with its name.

#include "catalogue/speciesorder.h"

#include <QTest>

class TestSpeciesOrder : public QObject
{
    Q_OBJECT

private slots:
    void sorted_data();
    void sorted();
};

void TestSpeciesOrder::sorted_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");

    // As the catalogue service gives them: descending code units, accented
    // capitals first.
    QTest::newRow("accented capitals among their letters")
        << QStringList{"Éléphant", "Écureuil", "Âne", "Zèbre", "Baleine"}
        << QStringList{"Âne", "Baleine", "Écureuil", "Éléphant", "Zèbre"};
    QTest::newRow("case folded") << QStringList{"autruche", "Zorille", "Bison", "Aigle"}
                                 << QStringList{"Aigle", "autruche", "Bison", "Zorille"};
    QTest::newRow("ligature as its letters")
        << QStringList{"Oryx", "Œdicnème", "Ours", "Ocelot"} << QStringList{"Ocelot", "Œdicnème", "Oryx", "Ours"};
    QTest::newRow("accent weighed after the letters")
        << QStringList{"élan", "Elan", "Élan", "elan"} << QStringList{"elan", "Elan", "élan", "Élan"};
    QTest::newRow("spaces and hyphens") << QStringList{"Pic vert", "Pic-épeiche", "Pic noir", "Pica"}
                                        << QStringList{"Pic noir", "Pic vert", "Pic-épeiche", "Pica"};
    QTest::newRow("one") << QStringList{"Lion"} << QStringList{"Lion"};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestSpeciesOrder::sorted()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);

    // Each name's count is its place in the given list, so a count that
    // strayed from its name shows.
    QVariantList given;
    for (int i = 0; i < names.size(); ++i)
        given << names[i] << i;
    const QVariantList result = SpeciesOrder::sorted(given);

    QCOMPARE(result.size(), given.size());
    QStringList order;
    for (int i = 0; i < result.size(); i += 2) {
        const QString name = result[i].toString();
        order << name;
        QCOMPARE(result[i + 1].userType(), int(QMetaType::Int));
        QCOMPARE(result[i + 1].toInt(), names.indexOf(name));
    }
    QCOMPARE(order, expected);
}

QTEST_APPLESS_MAIN(TestSpeciesOrder)
#include "tst_speciesorder.moc"
