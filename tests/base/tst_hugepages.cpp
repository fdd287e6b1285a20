// Zeroing by giving whole pages back must leave every byte of the range zero
// and every byte around it as it was, wherever the range starts and ends
// against the pages, and the pages given back must hold no memory until they
// are taken again, with what they hold unchanged.
#include "base/hugepages.h"

#include <QtTest>

#include <algorithm>
#include <cstdint>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr unsigned char filler = 0xab;
// Bytes checked on each side of a range: more than a page.
constexpr std::size_t guard = 3 * 4096 + 17;

// Whether every page of [start, start + bytes) is resident.
[[maybe_unused]] bool resident(const void* start, std::size_t bytes)
{
#ifdef Q_OS_LINUX
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(start) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(start) + bytes;
    std::vector<unsigned char> pages((end - first + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0)
        return false;
    for (unsigned char state : pages) {
        if (!(state & 1))
            return false;
    }
#else
    Q_UNUSED(start);
    Q_UNUSED(bytes);
#endif
    return true;
}

} // namespace

class TestHugePages : public QObject
{
    Q_OBJECT

private slots:
    void zeroClearsTheRangeOnly_data();
    void zeroClearsTheRangeOnly();
    void givenBackPagesHoldNoMemory();
    void takingKeepsWhatThePagesHold();
};

void TestHugePages::zeroClearsTheRangeOnly_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("a few bytes") << qint64(5) << qint64(100);
    QTest::newRow("less than the system call is worth") << qint64(8) << qint64((1 << 20) - 8);
    QTest::newRow("1 MiB from a page boundary") << qint64(0) << qint64(1 << 20);
    QTest::newRow("3 MiB, both ends inside pages") << qint64(4096 - 24) << qint64(3 * (1 << 20) + 4100);
    QTest::newRow("20 MiB, odd start and length") << qint64(3) << qint64(20 * (1 << 20) + 12345);
}

void TestHugePages::zeroClearsTheRangeOnly()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, bytes);
    // Page-aligned storage, so that the offsets place the range against pages
    // as the rows say.
    const std::size_t total = std::size_t(guard + offset + bytes + guard + 2 * 4096);
    std::vector<unsigned char> storage(total, filler);
    const auto base = (reinterpret_cast<std::uintptr_t>(storage.data()) + guard + 4095) & ~std::uintptr_t(4095);
    unsigned char* start = reinterpret_cast<unsigned char*>(base) + offset;
    QVERIFY(start - guard >= storage.data() && start + bytes + guard <= storage.data() + total);

    HugePages::zero(start, std::size_t(bytes));

    for (qint64 i = 0; i < bytes; ++i) {
        if (start[i] != 0)
            QFAIL(qPrintable(QStringLiteral("byte %1 of the range is %2").arg(i).arg(start[i])));
    }
    for (std::size_t i = 1; i <= guard; ++i) {
        if (start[-qint64(i)] != filler || start[bytes - 1 + qint64(i)] != filler)
            QFAIL(qPrintable(QStringLiteral("a byte %1 from the range changed").arg(i)));
    }
    // The memory given back is memory like any other once written again.
    start[bytes / 2] = 7;
    QCOMPARE(int(start[bytes / 2]), 7);
}

void TestHugePages::givenBackPagesHoldNoMemory()
{
#ifndef Q_OS_LINUX
    QSKIP("residency is read from the system on Linux only");
#else
    const std::size_t bytes = 16 * (1 << 20) + 333;
    std::vector<unsigned char> buffer(bytes, filler);
    QVERIFY(resident(buffer.data(), bytes));
    HugePages::zero(buffer.data(), bytes);
    // Checked before any read, which would map pages of zeros again.
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    QVERIFY(!resident(buffer.data() + page, page));
    QVERIFY(!resident(buffer.data() + bytes / 2, page));
    QVERIFY(!resident(buffer.data() + bytes - 2 * page, page));
    QCOMPARE(std::count(buffer.begin(), buffer.end(), 0), std::ptrdiff_t(bytes));
#endif
}

// Taken memory is resident and holds what it held: zeros where pages were
// given back, the values written elsewhere, up to the last byte.
void TestHugePages::takingKeepsWhatThePagesHold()
{
    const std::size_t bytes = 8 * (1 << 20) + 4095;
    std::vector<unsigned char> buffer(bytes + 1);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<unsigned char>(i * 7 + 1);
    HugePages::zero(buffer.data() + bytes / 2, bytes - bytes / 2);

    HugePages::take(buffer.data(), bytes);
#ifdef Q_OS_LINUX
    QVERIFY(resident(buffer.data(), bytes));
#endif
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned char expected = i < bytes / 2 ? static_cast<unsigned char>(i * 7 + 1) : 0;
        if (buffer[i] != expected)
            QFAIL(qPrintable(QStringLiteral("byte %1 is %2, not %3").arg(i).arg(buffer[i]).arg(expected)));
    }
    QCOMPARE(buffer[bytes], static_cast<unsigned char>(bytes * 7 + 1));
}

QTEST_APPLESS_MAIN(TestHugePages)
#include "tst_hugepages.moc"
