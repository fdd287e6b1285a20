/*
 * Checks how a loaded WAV file is judged for playback: usable as it is, usable behind a rewritten
 * header, or refused with a reason shown in French. Rows build the bytes of a file from a
 * WavLayout, write() puts them on disk under the row's name, WavFile loads them and
 * PlaybackForm::of() judges the result. For rewritten files the new header is then read field by
 * field against the format WavFile reported, and with one or two channels it is also joined to the
 * samples and loaded again.
 */
#include "recording/playbackform.h"
#include "recording/wavfile.h"
#include "tests/support/wavwriter.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(PlaybackForm::Kind)

class TestPlaybackForm : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the other tests, so write() can count on the directory.
    void initTestCase() { QVERIFY(dir.isValid()); }
    void judged_data();
    void judged();
    void rewrittenHeaderReadsAsTheFile_data();
    void rewrittenHeaderReadsAsTheFile();

private:
    // Names the file after the current data row, so it works only inside a data-driven test, and
    // row names must be valid file names. It ends the program on failure because QVERIFY cannot
    // return from a function that has a result.
    QString write(const QByteArray& bytes)
    {
        const QString path = writeFile(dir.filePath(QStringLiteral("%1.wav").arg(QTest::currentDataTag())), bytes);
        if (path.isEmpty())
            qFatal("cannot write %s", QTest::currentDataTag());
        return path;
    }

    QTemporaryDir dir;
};

namespace {

// The size is in bytes, not in frames, so callers must pick a whole number of frames: layout(3,
// 16, 12) holds two frames of three 2-byte samples.
WavLayout layout(int channels, int bits, int sampleBytes)
{
    WavLayout w;
    w.channels = quint16(channels);
    w.bitsPerSample = quint16(bits);
    w.samples = QByteArray(sampleBytes, '\x21');
    return w;
}

} // namespace

void TestPlaybackForm::judged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PlaybackForm::Kind>("kind");
    QTest::addColumn<QString>("reason");

    const auto asItIs = PlaybackForm::Kind::AsItIs;
    const auto rewritten = PlaybackForm::Kind::Rewritten;
    const auto refused = PlaybackForm::Kind::Refused;
    QTest::newRow("16-bit mono") << layout(1, 16, 8).bytes() << asItIs << QString();
    QTest::newRow("stereo") << layout(2, 16, 8).bytes() << asItIs << QString();
    // Seven 1-byte samples make a data chunk of odd length. RIFF pads such a chunk to an even
    // length without counting the pad, so the row appends the zero byte itself.
    QTest::newRow("8-bit mono, odd data chunk, pad byte")
        << layout(1, 8, 7).bytes() + QByteArray(1, '\0') << rewritten << QString();
    QTest::newRow("8-bit mono, odd data chunk, then LIST")
        << layout(1, 8, 7).bytes() + QByteArray(1, '\0') + WavLayout().chunk("LIST", "abcd") << rewritten << QString();
    // The data length is even here, so the channel count alone calls for the rewriting.
    QTest::newRow("3 channels") << layout(3, 16, 12).bytes() << rewritten << QString();
    QTest::newRow("32 bits") << layout(1, 32, 8).bytes() << asItIs << QString();
    QTest::newRow("33 bits") << layout(1, 33, 10).bytes() << refused
                             << QStringLiteral("33 bits par échantillon ; korimo joue de 1 à 32 bits");
    QTest::newRow("0 bits") << layout(1, 0, 8).bytes() << refused
                            << QStringLiteral("0 bits par échantillon ; korimo joue de 1 à 32 bits");
    WavLayout fastest = layout(1, 16, 8);
    fastest.sampleRate = quint32(PlaybackForm::maxSampleRate);
    QTest::newRow("1 MHz") << fastest.bytes() << asItIs << QString();
    // The row above already holds its own bytes, so the same layout can be raised by one to test
    // the first refused rate.
    ++fastest.sampleRate;
    QTest::newRow("1 MHz and 1 Hz") << fastest.bytes() << refused
                                    << QStringLiteral("1000001 Hz ; korimo joue jusqu'à 1000000 Hz");
}

void TestPlaybackForm::judged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PlaybackForm::Kind, kind);
    QFETCH(QString, reason);
    WavFile file(nullptr);
    // Loading must succeed for the refused rows too: the refusal comes from PlaybackForm, not from
    // the reader.
    QVERIFY(file.load(write(bytes)));
    const PlaybackForm form = PlaybackForm::of(file);
    QCOMPARE(form.kind(), kind);
    QCOMPARE(form.reason(), reason);
    // Judging must leave the file at its first sample, ready to be read from there.
    QCOMPARE(file.pos(), file.dataOffset());
}

void TestPlaybackForm::rewrittenHeaderReadsAsTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("channels");
    QTest::addColumn<quint32>("mask");

    WavLayout odd = layout(1, 8, 7);
    odd.sampleRate = 22050;
    QTest::newRow("odd 8-bit mono") << odd.bytes() + QByteArray(1, '\0') << 1 << 0u;
    WavLayout rifx = layout(1, 24, 9);
    rifx.chunkId = "RIFX";
    QTest::newRow("odd 24-bit RIFX") << rifx.bytes() + QByteArray(1, '\0') << 1 << 0u;
    // Seven channels give the seven lowest bits, 0x7f, one speaker for each channel.
    QTest::newRow("7 channels") << layout(7, 16, 28).bytes() << 7 << 0x7fu;
    // A 12-bit sample takes 2 bytes, so a frame is 19 × 2 = 38 bytes and 76 bytes are two frames.
    // The format chunk is the 16 basic bytes plus a 2-byte extension size of zero.
    WavLayout many = layout(19, 12, 76);
    many.extensionSize = 0;
    many.formatChunkSize = 18;
    QTest::newRow("19 12-bit channels, no positions") << many.bytes() << 19 << 0u;
}

// The header put before the samples says what the file's own header says,
// with the data chunk holding exactly the samples, and names the speakers of
// up to 18 channels.
void TestPlaybackForm::rewrittenHeaderReadsAsTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, channels);
    QFETCH(quint32, mask);

    WavFile file(nullptr);
    QVERIFY(file.load(write(bytes)));
    const QAudioFormat format = file.audioFormat();
    QByteArray samples;
    QVERIFY(file.readSamples(samples, 1 << 20));
    // Reading the samples moved the file on, so it goes back to the data before being judged.
    QVERIFY(file.seek(file.dataOffset()));
    const PlaybackForm form = PlaybackForm::of(file);
    QCOMPARE(form.kind(), PlaybackForm::Kind::Rewritten);
    QCOMPARE(form.sampleOffset(), file.dataOffset());
    QCOMPARE(form.sampleBytes(), qint64(samples.size()));

    const QByteArray& header = form.header();
    const bool bigEndian = format.byteOrder() == QAudioFormat::BigEndian;
    // Reads an unsigned field in the header's own byte order: bytes 01 02 give 0x0201 in RIFF and
    // 0x0102 in RIFX. The cast to quint8 keeps bytes above 0x7f from being extended with their
    // sign.
    const auto number = [&](int at, int size) {
        quint32 value = 0;
        for (int i = 0; i < size; ++i)
            value |= quint32(quint8(header[at + i])) << (8 * (bigEndian ? size - 1 - i : i));
        return value;
    };
    QCOMPARE(header.left(4), QByteArray(bigEndian ? "RIFX" : "RIFF"));
    // The size field leaves out the first 8 bytes of the file. An odd data chunk is counted
    // without a pad byte.
    QCOMPARE(number(4, 4), quint32(header.size() - 8 + samples.size()));
    // The data chunk's name and size are the last 8 bytes, so the samples can follow directly
    // whatever the length of the format chunk.
    QCOMPARE(header.mid(header.size() - 8, 4), QByteArray("data"));
    QCOMPARE(number(header.size() - 4, 4), quint32(samples.size()));
    QCOMPARE(int(number(22, 2)), channels);
    QCOMPARE(int(number(24, 4)), format.sampleRate());
    // Rounds up to whole bytes: 12 bits give 19 / 8 = 2, and 24 bits give 31 / 8 = 3.
    const int bytesPerSample = (format.sampleSize() + 7) / 8;
    QCOMPARE(int(number(32, 2)), channels * bytesPerSample);
    if (channels <= 2) {
        // The reader takes it as the same recording.
        WavFile again(nullptr);
        // No pad byte is added after the samples, so the odd rows also show that the reader
        // accepts a file ending without one.
        QVERIFY(again.load(writeFile(dir.filePath("again.wav"), header + samples)));
        QCOMPARE(again.audioFormat(), format);
        QByteArray samplesAgain;
        QVERIFY(again.readSamples(samplesAgain, 1 << 20));
        QCOMPARE(samplesAgain, samples);
        return;
    }
    // Above two channels the header uses the extensible format tag. The real sample size then has
    // its own field at 38 (12 bits in the 19-channel row, stored in 2 bytes), the speaker mask is
    // at 40, and the subformat at 44 begins with the PCM code.
    QCOMPARE(number(20, 2), 0xfffeu);
    QCOMPARE(int(number(38, 2)), format.sampleSize());
    QCOMPARE(number(40, 4), mask);
    QCOMPARE(header.mid(44, 2), QByteArray("\x01\x00", 2));
}

QTEST_GUILESS_MAIN(TestPlaybackForm)
#include "tst_playbackform.moc"
