// The deadline on the program's end: a teardown stuck for good (here in the
// open of a FIFO no one writes to, as a decoder reaching for one would be)
// still ends the process, with the status it was armed with; a teardown that
// ends in time ends as it would have, and the watch goes with it.

#include "app/teardowndeadline.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestTeardownDeadline : public QObject
{
    Q_OBJECT

private slots:
    void endsTheProcess_data();
    void endsTheProcess();
};

void TestTeardownDeadline::endsTheProcess_data()
{
    QTest::addColumn<bool>("stuck");
    QTest::addColumn<int>("status");

    QTest::newRow("teardown stuck in the open of a FIFO") << true << 3;
    QTest::newRow("teardown over in time") << false << 0;
}

void TestTeardownDeadline::endsTheProcess()
{
    QFETCH(bool, stuck);
    QFETCH(int, status);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        {
            TeardownDeadline deadline;
            deadline.arm(3, std::chrono::milliseconds(200));
            if (stuck)
                ::open(fifo.constData(), O_RDONLY);
        }
        ::_exit(0);
    }

    // Not a measure of time: a stuck child never ends without the deadline.
    int childStatus = 0;
    pid_t ended = 0;
    for (int i = 0; i < 300 && ended == 0; ++i) {
        ended = ::waitpid(child, &childStatus, WNOHANG);
        if (ended == 0)
            QTest::qSleep(50);
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &childStatus, 0);
        QFAIL("the process was still there 15 s after its deadline");
    }
    QCOMPARE(ended, child);
    QVERIFY(WIFEXITED(childStatus));
    QCOMPARE(WEXITSTATUS(childStatus), status);
}

QTEST_GUILESS_MAIN(TestTeardownDeadline)
#include "tst_teardowndeadline.moc"
