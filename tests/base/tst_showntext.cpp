// The bound on texts shown: ordinary texts are left whole, a longer one is cut
// at the bound without splitting a character and says how long it was.

#include "base/showntext.h"

#include <QtTest>

class TestShownText : public QObject
{
    Q_OBJECT

private slots:
    void bounded_data();
    void bounded();
};

void TestShownText::bounded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString bird = QStringLiteral("\U0001F426");
    const QString note = QStringLiteral("… (texte abrégé : %1 caractères en tout)");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("at the bound") << QString(20000, 'a') << QString(20000, 'a');
    QTest::newRow("one over") << QString(20001, 'a') << QString(20000, 'a') + note.arg("20\u202f001");
    // 40 000 code units, 20 000 characters: whole.
    QTest::newRow("pairs at the bound") << bird.repeated(20000) << bird.repeated(20000);
    // The pair that straddles the bound stays whole.
    QTest::newRow("pair at the cut") << QString(19999, 'a') + bird.repeated(2)
                                     << QString(19999, 'a') + bird + note.arg("20\u202f001");
    // Surrogates out of pairs count one each; a text of them is no shorter.
    QTest::newRow("lone surrogates") << QString(20001, QChar(0xdc00))
                                     << QString(20000, QChar(0xdc00)) + note.arg("20\u202f001");
    QTest::newRow("millions") << QString(4194304, 'a') << QString(20000, 'a') + note.arg("4\u202f194\u202f304");
}

void TestShownText::bounded()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ShownText::bounded(text), shown);
}

QTEST_APPLESS_MAIN(TestShownText)
#include "tst_showntext.moc"
