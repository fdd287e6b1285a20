/*
 * Checks Track, the single shared object holding a recording's format, its samples converted to
 * [-1, 1) and some descriptive texts. The path through it is setFormat(), then setData() with raw
 * bytes, then getData() or recording(); the order counts, as the bytes are converted by the format
 * stored before them. Results start with one zero per channel, followed by one value per whole
 * frame, from a chosen channel or from the mean of all. The last two tests run a reader on a
 * second thread while this one stores recordings, and check that format, samples and generation
 * number are seen together.
 */
#include "recording/track.h"

#include <QtTest>
#include <QThread>
#include <atomic>
#include <cmath>

class TestTrack : public QObject
{
    Q_OBJECT

private slots:
    // The object outlives a test function unless it is destroyed, so each function and each data
    // row starts from a new, empty one.
    void cleanup() { Track::destroyInstance(); }

    void instanceIsSingleAndRecreated();
    void setDataConverts_data();
    void setDataConverts();
    void setDataTakesTheChosenChannel_data();
    void setDataTakesTheChosenChannel();
    void longRecordingConvertsEveryFrame();
    void earlierCopiesStayUnchanged();
    void speciesFields();
    void concurrentReadsSeeWholeRecordings();
    void readsPairEachFormatWithItsOwnSamples();
};

void TestTrack::instanceIsSingleAndRecreated()
{
    Track* first = Track::instance();
    QCOMPARE(Track::instance(), first);
    first->setName("Merle");
    Track::destroyInstance();
    // The new object is judged by its empty fields and not by its address, since the allocator may
    // hand out the same address again. The pointer in first must not be used from here on.
    Track* second = Track::instance();
    QVERIFY(second->getName().isEmpty());
    QVERIFY(second->getData().isEmpty());
    QCOMPARE(second->getFormat(), QAudioFormat());
}

// Defaults to signed 16-bit little-endian at 44100 Hz, so that a test names only what it varies.
static QAudioFormat formatWithChannels(int channels, int sampleSize = 16,
                                       QAudioFormat::SampleType type = QAudioFormat::SignedInt,
                                       QAudioFormat::Endian order = QAudioFormat::LittleEndian)
{
    QAudioFormat format;
    format.setChannelCount(channels);
    format.setSampleSize(sampleSize);
    format.setSampleType(type);
    format.setByteOrder(order);
    format.setSampleRate(44100);
    return format;
}

void TestTrack::setDataConverts_data()
{
    QTest::addColumn<QAudioFormat>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<qreal>>("expected");

    const auto format = [](int channels, int size, QAudioFormat::SampleType type = QAudioFormat::SignedInt,
                           QAudioFormat::Endian order = QAudioFormat::LittleEndian) {
        return formatWithChannels(channels, size, type, order);
    };
    const QAudioFormat::SampleType unsignedInt = QAudioFormat::UnSignedInt;
    const QAudioFormat::Endian big = QAudioFormat::BigEndian;
    // The bytes are written in hex in file order, so a little-endian 16-bit 0.5 (0x4000) reads
    // "0040".
    const auto row = [](const char* name, const QAudioFormat& f, const char* hex, const QVector<qreal>& values) {
        QTest::newRow(name) << f << QByteArray::fromHex(hex) << values;
    };

    // 16-bit little-endian, as WAV files mostly hold them.
    row("empty mono", format(1, 16), "", {0.0});
    // The leading zeros depend on the channel count alone: two channels give two of them even
    // without a single frame.
    row("empty stereo", format(2, 16), "", {0.0, 0.0});
    // The divisor is 32768 for both signs: 0x8000 gives -32768 / 32768 = -1, while 0x7fff gives
    // 32767 / 32768, just under 1.
    row("mono extremes", format(1, 16), "0080ff7f", {0.0, -1.0, 0.999969482421875});
    // The frames are (0.5, -0.5) and (-0.5, 0.5). Taking the left sample of each gives 0.5, -0.5.
    row("stereo first channel only", format(2, 16), "004000c000c00040", {0.0, 0.0, 0.5, -0.5});
    row("trailing byte ignored", format(1, 16), "004011", {0.0, 0.5});
    // Six bytes are one frame of four and half of another. The half frame is dropped although its
    // left sample is complete.
    row("stereo partial frame ignored", format(2, 16), "00400000ff7f", {0.0, 0.0, 0.5});
    row("no sample size given reads 16-bit", format(1, -1, QAudioFormat::Unknown), "0040", {0.0, 0.5});
    // With no channel count there is nothing to size the leading zeros or the frames by, so the
    // result is empty.
    row("default format", QAudioFormat(), "0040", {});
    row("no channels", format(0, 16), "00400080", {});

    // Every other width and order on the same scale, [-1, 1).
    row("8-bit unsigned, silence at 128", format(1, 8, unsignedInt), "0080ff40", {0.0, -1.0, 0.0, 0.9921875, -0.5});
    // The pairs are 80 ff and 00 c0, whose left bytes give (128 - 128) / 128 = 0 and (0 - 128) /
    // 128 = -1. The fifth byte is a partial frame.
    row("8-bit stereo", format(2, 8, unsignedInt), "80ff00c0c0", {0.0, 0.0, 0.0, -1.0});
    row("24-bit", format(1, 24), "000080ffff7f00004000", {0.0, -1.0, 1.0 - 1.0 / (1 << 23), 0.5});
    // The left samples are at bytes 0 and 6: 0x400000 / 2^23 = 0.5 and 0xc00000, negative in 24
    // bits, gives -0.5. The right samples hold other values, so a step of three bytes would show.
    row("24-bit stereo steps six bytes", format(2, 24), "000040ffffff0000c0123456", {0.0, 0.0, 0.5, -0.5});
    row("32-bit", format(1, 32), "00000080ffffff7f00000040", {0.0, -1.0, 1.0 - 1.0 / 2147483648.0, 0.5});
    row("16-bit big-endian", format(1, 16, QAudioFormat::SignedInt, big), "80007fff4000c0",
        {0.0, -1.0, 0.999969482421875, 0.5});
    row("24-bit big-endian", format(1, 24, QAudioFormat::SignedInt, big), "800000400000", {0.0, -1.0, 0.5});
    row("32-bit big-endian", format(1, 32, QAudioFormat::SignedInt, big), "c0000000", {0.0, -0.5});
    row("8-bit big-endian is the same bytes", format(1, 8, unsignedInt, big), "c0", {0.0, 0.5});
    // Sizes between the usual ones fill whole bytes from the top, as WAV stores them.
    row("12-bit in two bytes", format(1, 12), "f07f1080", {0.0, 0.99951171875, -0.99951171875});
    // Read as a full 24-bit number, 0x400000 / 2^23 = 0.5. The scale comes from the whole bytes,
    // not from the 20 bits declared.
    row("20-bit in three bytes", format(1, 20), "000040", {0.0, 0.5});
    // Nothing is made up for samples that cannot be read as integers.
    row("64-bit gives the leading zeros only", format(1, 64), "00000000000000400000000000000040", {0.0});
    row("floating point gives the leading zeros only", format(2, 32, QAudioFormat::Float), "0000803f0000803f",
        {0.0, 0.0});
}

void TestTrack::setDataConverts()
{
    QFETCH(QAudioFormat, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<qreal>, expected);

    Track* track = Track::instance();
    track->setFormat(format);
    // QByteArray shares its buffer until one side is written to, so this copy keeps the old
    // content if setData() changes its argument.
    const QByteArray before = bytes;
    track->setData(bytes);
    QCOMPARE(track->getData(), expected);
    QCOMPARE(bytes, before);
    // valueCount() works out the length from the format and byte count alone and must agree with
    // the real conversion. Six bytes of 16-bit stereo give 2 zeros + 1 frame = 3.
    QCOMPARE(Track::valueCount(format, bytes.size()), qint64(expected.size()));
}

// A long recording is converted in runs side by side: each frame, those at
// the runs' edges too, gives its own value, in place. Stereo 24-bit
// big-endian frames are six bytes, so no run starts on a round offset.
void TestTrack::setDataTakesTheChosenChannel_data()
{
    QTest::addColumn<QAudioFormat>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QVector<qreal>>("expected");

    const auto row = [](const char* name, const QAudioFormat& f, const char* hex, int channel,
                        const QVector<qreal>& values) {
        QTest::newRow(name) << f << QByteArray::fromHex(hex) << channel << values;
    };
    const QAudioFormat stereo = formatWithChannels(2);
    row("stereo, right", stereo, "004000c000c00040", 1, {0.0, 0.0, -0.5, 0.5});
    // The second frame holds 0x2000 and 0x6000, that is 0.25 and 0.75, with a mean of 0.5. The
    // first cancels out to 0.
    row("stereo, mean", stereo, "004000c000200060", -1, {0.0, 0.0, 0.0, 0.5});
    // A channel number past the last one falls back to the first channel instead of giving silence
    // or nothing.
    row("stereo, a channel it has not", stereo, "004000c000c00040", 2, {0.0, 0.0, 0.5, -0.5});
    row("three 24-bit big-endian, the last",
        formatWithChannels(3, 24, QAudioFormat::SignedInt, QAudioFormat::BigEndian), "000001000002c00000", 2,
        {0.0, 0.0, 0.0, -0.5});
    // 0x40 is -0.5 and each 0xa0 is 0.25, so the sum is 0. The offset of 128 has to be taken off
    // each sample for this to come out.
    row("three 8-bit, mean", formatWithChannels(3, 8, QAudioFormat::UnSignedInt), "40a0a0", -1, {0.0, 0.0, 0.0, 0.0});
    row("mono, mean", formatWithChannels(1), "0040", -1, {0.0, 0.5});
}

// One channel of each frame or the mean of all, on the scale the first has.
void TestTrack::setDataTakesTheChosenChannel()
{
    QFETCH(QAudioFormat, format);
    QFETCH(QByteArray, bytes);
    QFETCH(int, channel);
    QFETCH(QVector<qreal>, expected);

    Track* track = Track::instance();
    track->setFormat(format);
    track->setData(bytes, channel);
    QCOMPARE(track->getData(), expected);
}

void TestTrack::longRecordingConvertsEveryFrame()
{
    constexpr int frames = 3000017;
    QByteArray bytes(6 * frames, '\0');
    auto* raw = reinterpret_cast<uchar*>(bytes.data());
    // The product wraps modulo 2^32 and its top 24 bits are kept, so neighbouring frames get
    // widely different values and a shifted or repeated frame shows. Frame 1 gives 0x9e3779.
    const auto sampleOf = [](int frame) { return (qint32(frame) * 2654435761u >> 8) & 0xffffff; };
    for (int k = 0; k < frames; ++k) {
        const quint32 word = sampleOf(k);
        raw[6 * k] = uchar(word >> 16);
        raw[6 * k + 1] = uchar(word >> 8);
        raw[6 * k + 2] = uchar(word);
        // Only the top byte of this sample is set, which makes it nearly full scale. It would
        // stand out if it were read or mixed in.
        raw[6 * k + 3] = 0x7f; // the second channel, never read
    }
    Track* track = Track::instance();
    track->setFormat(formatWithChannels(2, 24, QAudioFormat::SignedInt, QAudioFormat::BigEndian));
    track->setData(bytes);

    const QVector<qreal> data = track->getData();
    QCOMPARE(data.size(), frames + 2);
    QCOMPARE(data[0], 0.0);
    QCOMPARE(data[1], 0.0);
    for (int k = 0; k < frames; ++k) {
        // Shifting up and back down by 8 copies bit 23 into the top byte, the sign a 24-bit sample
        // has. Frame 1, 0x9e3779 = 10368889, becomes 10368889 - 16777216 = -6408327, or about
        // -0.764.
        const qint32 value = qint32(quint32(sampleOf(k)) << 8) >> 8;
        // Exact comparison is right here: a 24-bit integer divided by 2^23 has an exact double.
        if (data[k + 2] != value / 8388608.0)
            QFAIL(qPrintable(QStringLiteral("frame %1 gives %2").arg(k).arg(data[k + 2])));
    }
}

void TestTrack::earlierCopiesStayUnchanged()
{
    Track* track = Track::instance();
    track->setFormat(formatWithChannels(1));
    QByteArray first = QByteArray::fromHex("0040");
    track->setData(first);
    const QVector<qreal> copy = track->getData();
    // Storing the same bytes a second time must replace the recording, not add to it.
    track->setData(first);
    QCOMPARE(track->getData(), copy);
    QByteArray second = QByteArray::fromHex("00c0");
    track->setData(second);
    // A vector handed out earlier belongs to its holder: the later setData() must not write into
    // the buffer it shares.
    QCOMPARE(copy, (QVector<qreal>{0.0, 0.5}));
    QCOMPARE(track->getData(), (QVector<qreal>{0.0, -0.5}));
}

void TestTrack::speciesFields()
{
    Track* track = Track::instance();
    QStringList paths{"/data/a.wav", "/data/b c.wav"};
    track->setPaths(paths);
    // Emptying the caller's list must leave the stored paths as they were.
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

// Runs `read` over and over on a thread of its own, as the spectrogram worker
// reads the record, while `write(reads)` runs on this one; gives the number of
// reads made. (Run under ThreadSanitizer in CI.)
template<typename Read, typename Write>
int readWhileWriting(Read read, Write write)
{
    // Both are atomic because two threads touch them: stop is set here and polled by the reader,
    // reads is counted there and looked at by write.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    // The lambda refers to local variables of this function, so the thread must have ended before
    // they go out of scope.
    QThread* reader = QThread::create([&] {
        while (!stop.load()) {
            read();
            ++reads;
        }
    });
    reader->start();
    write(reads);
    // The order matters: the flag ends the loop, wait() lets the last read finish, and only then
    // may the QThread be deleted, since deleting a running one is fatal.
    stop = true;
    reader->wait();
    delete reader;
    return reads.load();
}

// The spectrogram worker reads the record while the GUI thread keeps loading
// recordings; every vector it gets must be one whole recording, never a torn one.
void TestTrack::concurrentReadsSeeWholeRecordings()
{
    Track* track = Track::instance();
    // The reader only counts failures. QVERIFY there would merely leave the lambda, so the verdict
    // is given on the test's own thread after the reader has ended.
    std::atomic<int> torn{0};

    const int reads = readWhileWriting(
        [&] {
            const Track::Recording recording = track->recording();
            const QVector<qreal>& data = recording.data;
            if (!data.isEmpty()) {
                // A recording with c channels is c leading zeros and 100 values of c / 8.
                const int channels = data.size() - 100;
                // The range is checked first: it keeps a wrong size from being taken for a channel
                // count, and the loop then stops at the first value that does not fit.
                bool whole = channels >= 1 && channels <= 3;
                for (int i = 0; whole && i < data.size(); ++i)
                    whole = data[i] == (i < channels ? 0.0 : channels / 8.0);
                if (!whole)
                    ++torn;
            }
        },
        [&](const std::atomic<int>& readsSoFar) {
            // Runs at least 300 rounds and goes on until the reader has made 100 reads, so a slow
            // start does not leave the test empty. The cap of 100000 ends it if the reader hardly
            // gets to run.
            for (int round = 0; round < 300 || (readsSoFar.load() < 100 && round < 100000); ++round) {
                const int channels = 1 + round % 3;
                QByteArray bytes;
                // 4096, 8192 or 12288 for one, two or three channels, which convert to 0.125, 0.25
                // and 0.375, the c / 8 the reader expects.
                const qint16 sample = qint16(32768 * channels / 8);
                for (int frame = 0; frame < 100; ++frame)
                    for (int c = 0; c < channels; ++c)
                        bytes.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
                track->setFormat(formatWithChannels(channels));
                track->setData(bytes);
            }
        });
    QVERIFY(reads > 0);
    QCOMPARE(torn.load(), 0);
}

// The GUI thread stores a format and then converts the samples; a reader in
// between must still get the previous recording whole, its format included.
// A long and a short recording at different rates make that window wide:
// each rate goes with one length only.
void TestTrack::readsPairEachFormatWithItsOwnSamples()
{
    Track* track = Track::instance();
    QAudioFormat longFormat = formatWithChannels(1);
    longFormat.setSampleRate(8000);
    QAudioFormat shortFormat = formatWithChannels(1);
    shortFormat.setSampleRate(22050);
    QByteArray longBytes(2 * 100000, '\x01');
    QByteArray shortBytes(2 * 50, '\x02');
    // One leading zero and one value per 2-byte sample: 200000 bytes give 100001 values, 100 bytes
    // give 51.
    const auto lengthOf = [](int sampleRate) { return sampleRate == 8000 ? 100001 : 51; };

    std::atomic<int> misPaired{0};
    std::atomic<quint64> lastGeneration{0};
    std::atomic<int> generationWentBack{0};
    const quint64 before = track->generation();
    constexpr int alternations = 200;
    const int reads = readWhileWriting(
        [&] {
            const Track::Recording recording = track->recording();
            if (!recording.data.isEmpty() && recording.data.size() != lengthOf(recording.format.sampleRate()))
                ++misPaired;
            // Later reads may see the same recording again, so equal numbers are fine; only a
            // smaller one means an older recording came back.
            if (recording.generation < lastGeneration.load())
                ++generationWentBack;
            lastGeneration = recording.generation;
        },
        [&](const std::atomic<int>&) {
            for (int round = 0; round < alternations; ++round) {
                track->setFormat(longFormat);
                track->setData(longBytes);
                track->setFormat(shortFormat);
                track->setData(shortBytes);
            }
        });
    QVERIFY(reads > 0);
    QCOMPARE(misPaired.load(), 0);
    QCOMPARE(generationWentBack.load(), 0);

    // Each stored recording moves the generation on; a format alone is no
    // new recording.
    const quint64 after = track->generation();
    // Each round stores two recordings, so 200 rounds must add at least 400.
    QVERIFY(after >= before + 2 * alternations);
    QCOMPARE(track->recording().generation, after);
    track->setFormat(longFormat);
    QCOMPARE(track->generation(), after);
    // The two getters now differ on purpose: recording() keeps the format its samples were
    // converted with, while getFormat() already gives the one waiting for the next setData().
    QCOMPARE(track->recording().format.sampleRate(), 22050);
    QCOMPARE(track->getFormat().sampleRate(), 8000);
}

QTEST_GUILESS_MAIN(TestTrack)
#include "tst_track.moc"
