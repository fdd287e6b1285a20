// One pass shared out between threads: every item of the range is done exactly
// once, in runs no shorter than asked for, on no more threads than run() says,
// and the call returns only when every run is done. Told their index, runs
// keep to their index: one thread each, the calling thread's index 0.
#include "base/parallelruns.h"

#include <QtTest>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Drives ParallelRuns::run() in both its forms and judges it by what its callbacks leave behind.
// Each callback counts visits per item in atomics, then records its range or its thread under a
// mutex. The checks wait until run() has returned, and read the records without the lock, so they
// rely on no callback still being at work. Each _data slot supplies the rows for the slot of the
// same name, which Qt Test runs once per row.
class TestParallelRuns : public QObject
{
    Q_OBJECT

private slots:
    void everyItemOnce_data();
    void everyItemOnce();
    void indexedRunsKeepToTheirIndex_data();
    void indexedRunsKeepToTheirIndex();
};

void TestParallelRuns::everyItemOnce_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("leastPerRun");

    QTest::newRow("nothing") << qint64(0) << qint64(10);
    QTest::newRow("one item") << qint64(1) << qint64(1000);
    QTest::newRow("shorter than one run") << qint64(999) << qint64(1000);
    QTest::newRow("two runs' worth") << qint64(2000) << qint64(1000);
    QTest::newRow("runs of one") << qint64(37) << qint64(1);
    QTest::newRow("many runs' worth, uneven") << qint64(1000003) << qint64(1000);
}

void TestParallelRuns::everyItemOnce()
{
    QFETCH(qint64, count);
    QFETCH(qint64, leastPerRun);

    // The spare slot at index count must stay 0: it catches a run that goes one item past the end.
    std::vector<std::atomic<int>> visits(std::size_t(count + 1));
    std::mutex lock;
    std::vector<std::pair<qint64, qint64>> runs;
    std::set<std::thread::id> threads;
    ParallelRuns::run(count, leastPerRun, [&](qint64 first, qint64 last) {
        for (qint64 i = first; i < last; ++i)
            ++visits[std::size_t(i)];
        // The counts above are atomic and need no lock; the vector and the set are shared by the
        // callbacks and do.
        std::lock_guard<std::mutex> locker(lock);
        runs.emplace_back(first, last);
        threads.insert(std::this_thread::get_id());
    });

    for (qint64 i = 0; i < count; ++i)
        QCOMPARE(visits[std::size_t(i)].load(), 1);
    QCOMPARE(visits[std::size_t(count)].load(), 0);
    QVERIFY(int(runs.size()) <= std::max(1, ParallelRuns::threads()));
    QVERIFY(int(threads.size()) <= ParallelRuns::threads());
    // A range shorter than leastPerRun still gets its one run, so 999 items with a least of 1000
    // may come as a single run of 999.
    for (const auto& run : runs)
        QVERIFY(run.second - run.first >= std::min(count, leastPerRun));
    // The bound on the number of runs would let one empty run through; an empty range must make no
    // call at all.
    if (count == 0)
        QVERIFY(runs.empty());
}

void TestParallelRuns::indexedRunsKeepToTheirIndex_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("leastPerRun");
    QTest::addColumn<int>("mostRuns");
    QTest::addColumn<int>("runs");

    QTest::newRow("one run") << qint64(500) << qint64(1000) << 4 << 1;
    // 3999 items hold only three whole thousands, so a fourth run would leave one below the least.
    QTest::newRow("fewer runs than asked for") << qint64(3999) << qint64(1000) << 12 << 3;
    // Past the eight threads the plain run() keeps to.
    QTest::newRow("as many as asked for") << qint64(1000003) << qint64(1000) << 12 << 12;
}

void TestParallelRuns::indexedRunsKeepToTheirIndex()
{
    QFETCH(qint64, count);
    QFETCH(qint64, leastPerRun);
    QFETCH(int, mostRuns);
    QFETCH(int, runs);

    QCOMPARE(ParallelRuns::runs(count, leastPerRun, mostRuns), runs);
    std::vector<std::atomic<int>> visits(std::size_t(count + 1));
    std::mutex lock;
    std::map<int, std::set<std::thread::id>> threadsOfIndex;
    ParallelRuns::run(count, leastPerRun, mostRuns, [&](int run, qint64 first, qint64 last) {
        for (qint64 i = first; i < last; ++i)
            ++visits[std::size_t(i)];
        std::lock_guard<std::mutex> locker(lock);
        threadsOfIndex[run].insert(std::this_thread::get_id());
    });

    for (qint64 i = 0; i < count; ++i)
        QCOMPARE(visits[std::size_t(i)].load(), 1);
    QCOMPARE(visits[std::size_t(count)].load(), 0);
    QCOMPARE(int(threadsOfIndex.size()), runs);
    QCOMPARE(threadsOfIndex.begin()->first, 0);
    // The map is ordered: with as many keys as runs, the lowest 0 and the highest runs - 1, no
    // index is missing.
    QCOMPARE(threadsOfIndex.rbegin()->first, runs - 1);
    QCOMPARE(threadsOfIndex[0], std::set<std::thread::id>{std::this_thread::get_id()});
    std::set<std::thread::id> all;
    for (const auto& index : threadsOfIndex) {
        QCOMPARE(int(index.second.size()), 1);
        all.insert(*index.second.begin());
    }
    // One thread per index and as many different threads as indexes means no thread served two.
    QCOMPARE(int(all.size()), runs);
}

QTEST_APPLESS_MAIN(TestParallelRuns)
#include "tst_parallelruns.moc"
