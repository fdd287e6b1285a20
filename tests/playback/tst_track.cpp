/*
 * Exercises the Track singleton: how raw bytes become a vector of fractions, how plain fields are
 * stored, and whether a reader thread ever sees a half-replaced recording. The conversion tests
 * set the format before the bytes, because the expected vector depends on the channel count. The
 * table function supplies rows of bytes and expected values, and its partner loads each one into
 * the shared instance. Every test gets a fresh singleton, since the previous one is destroyed
 * after each run.
 */
#include "track.h"

#include <QtTest>
#include <QThread>
#include <atomic>
#include <cmath>

class TestTrack : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, so no row sees a format
    // or samples left by another.
    void cleanup() { Track::destroyInstance(); }

    void instanceIsSingleAndRecreated();
    void setDataConverts_data();
    void setDataConverts();
    void earlierCopiesStayUnchanged();
    void speciesFields();
    void concurrentReadsSeeWholeRecordings();
};

// The name is set before the instance is destroyed, so an empty name afterwards shows that the
// state went with it. The two pointers are not compared, because the allocator may hand out the
// same address again.
void TestTrack::instanceIsSingleAndRecreated()
{
    Track* first = Track::instance();
    QCOMPARE(Track::instance(), first);
    first->setName("Merle");
    Track::destroyInstance();
    Track* second = Track::instance();
    QVERIFY(second->getName().isEmpty());
    QVERIFY(second->getData().isEmpty());
    QCOMPARE(second->getFormat(), QAudioFormat());
}

static QAudioFormat formatWithChannels(int channels, int sampleSize = 16)
{
    QAudioFormat format;
    format.setChannelCount(channels);
    format.setSampleSize(sampleSize);
    format.setSampleRate(44100);
    return format;
}

void TestTrack::setDataConverts_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleSize");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<qreal>>("expected");

    // Without any samples the result still holds one leading zero per channel.
    QTest::newRow("empty mono") << 1 << 16 << QByteArray() << QVector<qreal>{0.0};
    QTest::newRow("empty stereo") << 2 << 16 << QByteArray() << QVector<qreal>{0.0, 0.0};
    // Samples are little-endian: 00 80 is -32768, or -1.0 after division by 32768, and ff 7f is
    // 32767, which falls just short of 1.
    QTest::newRow("mono extremes") << 1 << 16 << QByteArray::fromHex("0080ff7f")
                                   << QVector<qreal>{0.0, -1.0, 0.999969482421875};
    // Two frames of four bytes: 0x4000 (0.5) and 0xc000 (-0.5) come from the first channel, and
    // the second channel's values are dropped.
    QTest::newRow("stereo first channel only") << 2 << 16 << QByteArray::fromHex("004000c000c00040")
                                               << QVector<qreal>{0.0, 0.0, 0.5, -0.5};
    QTest::newRow("trailing byte ignored") << 1 << 16 << QByteArray::fromHex("004011")
                                           << QVector<qreal>{0.0, 0.5};
    // The last two bytes form a full first-channel sample, but its frame lacks the second channel,
    // so 0x7fff must not appear.
    QTest::newRow("stereo partial frame ignored") << 2 << 16 << QByteArray::fromHex("00400000ff7f")
                                                  << QVector<qreal>{0.0, 0.0, 0.5};
    QTest::newRow("8-bit still read as 16-bit pairs") << 1 << 8 << QByteArray::fromHex("0040")
                                                      << QVector<qreal>{0.0, 0.5};
    // A mono frame advances two bytes whatever the sample size says, so four bytes give two
    // values.
    QTest::newRow("24-bit frame step from channels only") << 1 << 24 << QByteArray::fromHex("00400080")
                                                           << QVector<qreal>{0.0, 0.5, -1.0};
    QTest::newRow("no channels") << 0 << 16 << QByteArray::fromHex("00400080") << QVector<qreal>{};
    // A channel count of -1 makes setDataConverts() use a default-constructed QAudioFormat; the
    // sample size is then unused.
    QTest::newRow("default format") << -1 << -1 << QByteArray::fromHex("0040") << QVector<qreal>{};
}

void TestTrack::setDataConverts()
{
    QFETCH(int, channels);
    QFETCH(int, sampleSize);
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<qreal>, expected);

    Track* track = Track::instance();
    track->setFormat(channels < 0 ? QAudioFormat() : formatWithChannels(channels, sampleSize));
    const QByteArray before = bytes;
    track->setData(bytes);
    QCOMPARE(track->getData(), expected);
    QCOMPARE(bytes, before);
}

void TestTrack::earlierCopiesStayUnchanged()
{
    Track* track = Track::instance();
    track->setFormat(formatWithChannels(1));
    QByteArray first = QByteArray::fromHex("0040");
    track->setData(first);
    const QVector<qreal> copy = track->getData();
    // Loading the same bytes twice must replace the samples, not append to them.
    track->setData(first);
    QCOMPARE(track->getData(), copy);
    QByteArray second = QByteArray::fromHex("00c0");
    track->setData(second);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma.
    QCOMPARE(copy, (QVector<qreal>{0.0, 0.5}));
    QCOMPARE(track->getData(), (QVector<qreal>{0.0, -0.5}));
}

void TestTrack::speciesFields()
{
    Track* track = Track::instance();
    QStringList paths{"/data/a.wav", "/data/b c.wav"};
    track->setPaths(paths);
    // Emptying the caller's list must not affect the paths the track holds.
    paths.clear();
    QCOMPARE(track->getPaths(), (QStringList{"/data/a.wav", "/data/b c.wav"}));
    QStringList none;
    track->setPaths(none);
    QVERIFY(track->getPaths().isEmpty());
    track->setName("Grenouille verte");
    track->setDescription("Une description");
    track->setCopyrights("GPL-2+");
    QCOMPARE(track->getName(), QString("Grenouille verte"));
    QCOMPARE(track->getDescription(), QString("Une description"));
    QCOMPARE(track->getCopyrights(), QString("GPL-2+"));
}

// The spectrogram worker reads the record while the GUI thread keeps loading
// recordings; every vector it gets must be one whole recording, never a torn one.
// (Run under ThreadSanitizer in CI.)
void TestTrack::concurrentReadsSeeWholeRecordings()
{
    Track* track = Track::instance();
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};

    // The lambda captures locals by reference, so the thread must end before this function
    // returns.
    QThread* reader = QThread::create([&] {
        while (!stop.load()) {
            const Track::Recording recording = track->recording();
            const QVector<qreal>& data = recording.data;
            if (!data.isEmpty()) {
                // A recording with c channels is c leading zeros and 100 values of c / 8.
                const int channels = data.size() - 100;
                // The channel count follows from the length alone: 103 values mean 3 channels,
                // hence three zeros and then 0.375 throughout.
                bool whole = channels >= 1 && channels <= 3;
                for (int i = 0; whole && i < data.size(); ++i)
                    whole = data[i] == (i < channels ? 0.0 : channels / 8.0);
                if (!whole)
                    ++torn;
            }
            ++reads;
        }
    });
    reader->start();

    // Runs at least 300 rounds, then goes on until the reader has made 100 reads; the cap of
    // 100000 keeps a stalled reader from hanging the test.
    for (int round = 0; round < 300 || (reads.load() < 100 && round < 100000); ++round) {
        const int channels = 1 + round % 3;
        QByteArray bytes;
        // Eighths are exact in binary, so the reader can compare with ==. For 3 channels the
        // sample is 12288, which is 0.375 of 32768.
        const qint16 sample = qint16(32768 * channels / 8);
        for (int frame = 0; frame < 100; ++frame)
            for (int c = 0; c < channels; ++c)
                bytes.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
        track->setFormat(formatWithChannels(channels));
        track->setData(bytes);
    }
    stop = true;
    // Deleting a QThread that is still running is fatal, so the wait has to come first.
    reader->wait();
    delete reader;
    // Without any reads, a torn count of zero would prove nothing.
    QVERIFY(reads.load() > 0);
    QCOMPARE(torn.load(), 0);
}

QTEST_GUILESS_MAIN(TestTrack)
#include "tst_track.moc"
