// The file-name form of names, as both the catalogue import and the sample
// catalogue name their files: accents dropped, ligatures spelt out, anything
// else one dash, never a name that leaves its folder.

#include "base/plainfilename.h"

#include <QtTest>

class TestPlainFileName : public QObject
{
    Q_OBJECT

private slots:
    void folded_data();
    void folded();
};

void TestPlainFileName::folded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("accent") << QStringLiteral("Mammifères") << QStringLiteral("mammiferes");
    QTest::newRow("capital accent") << QStringLiteral("Écureuil") << QStringLiteral("ecureuil");
    QTest::newRow("circumflex") << QStringLiteral("Âne") << QStringLiteral("ane");
    QTest::newRow("accents and spaces") << QStringLiteral("Pic épeiche") << QStringLiteral("pic-epeiche");
    // The spaces around the long dash fold with it into one dash, while the leading spaces and the
    // final " !" leave none.
    QTest::newRow("runs of other characters") << QStringLiteral("  Héron — cendré !") << QStringLiteral("heron-cendre");
    QTest::newRow("punctuation") << QStringLiteral("Vache (Mammifères)") << QStringLiteral("vache-mammiferes");
    QTest::newRow("digits kept") << QStringLiteral("Grive 2") << QStringLiteral("grive-2");
    // Letters that do not decompose into a letter and its accents.
    QTest::newRow("ligature oe") << QStringLiteral("Bœuf musqué") << QStringLiteral("boeuf-musque");
    QTest::newRow("capital ligature oe") << QStringLiteral("Œdicnème criard") << QStringLiteral("oedicneme-criard");
    QTest::newRow("ligature ae") << QStringLiteral("Cæcilie, Ærø") << QStringLiteral("caecilie-aero");
    QTest::newRow("sharp s") << QStringLiteral("Weißstorch") << QStringLiteral("weissstorch");
    QTest::newRow("stroke") << QStringLiteral("Łoś, Đurđevak") << QStringLiteral("los-durdevak");
    // The single character ﬁ becomes two letters and the superscript becomes a plain digit.
    QTest::newRow("compatibility forms") << QStringLiteral("ﬁlet²") << QStringLiteral("filet2");
    // Dots and slashes count as separators like any others, so no parent folder step survives.
    QTest::newRow("path separators") << QStringLiteral("../../etc/passwd") << QStringLiteral("etc-passwd");
    // With no letter or digit left the result is "x", never an empty name.
    QTest::newRow("dots only") << QStringLiteral("..") << QStringLiteral("x");
    QTest::newRow("non-latin") << QStringLiteral("猪") << QStringLiteral("x");
    QTest::newRow("nothing left") << QStringLiteral("ワシ") << QStringLiteral("x");
    // 40 letters, the dash and 23 more make 64 characters: the cut counts the dash and may fall
    // inside a word.
    QTest::newRow("long") << QString(40, 'a') + QStringLiteral(" ") + QString(40, 'b')
                          << QString(40, 'a') + QStringLiteral("-") + QString(23, 'b');
}

void TestPlainFileName::folded()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    QCOMPARE(PlainFileName::of(name), fileName);
}

QTEST_APPLESS_MAIN(TestPlainFileName)
#include "tst_plainfilename.moc"
