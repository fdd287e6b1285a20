// A vector made without its elements being written is still a QVector like
// any other once written: its size, its copies sharing and detaching, growing
// and letting go (run under AddressSanitizer in CI).
#include "base/freshvector.h"

#include <QtTest>

class TestFreshVector : public QObject
{
    Q_OBJECT

private slots:
    void behavesAsAQVector_data();
    void behavesAsAQVector();
};

void TestFreshVector::behavesAsAQVector_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << 0;
    QTest::newRow("one") << 1;
    // Large enough for huge pages.
    QTest::newRow("32 MiB") << 4 * 1024 * 1024;
}

void TestFreshVector::behavesAsAQVector()
{
    QFETCH(int, count);

    QVector<double> values = FreshVector<double>::ofSize(count);
    QCOMPARE(values.size(), count);
    QVERIFY(values.capacity() >= count);
    for (int i = 0; i < count; ++i)
        values[i] = i * 0.5;

    QVector<double> copy = values;
    QCOMPARE(copy.constData(), values.constData());
    copy.append(-1.0);
    QCOMPARE(copy.size(), count + 1);
    QCOMPARE(values.size(), count);
    if (count > 0) {
        copy[count - 1] = 7.0;
        QCOMPARE(values[count - 1], (count - 1) * 0.5);
        QCOMPARE(copy[0], count > 1 ? 0.0 : 7.0);
    }
    values = QVector<double>();
    QCOMPARE(copy.last(), -1.0);
}

QTEST_APPLESS_MAIN(TestFreshVector)
#include "tst_freshvector.moc"
