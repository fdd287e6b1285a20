/*
 * Checks which WAV headers WavFile accepts, where it places the first sample and how it reads the
 * format fields. Each table row alters a default WavLayout, turns it into bytes and states the
 * expected outcome; header() writes those bytes to a temporary file and loads them into a new
 * WavFile. The remaining tests cover one object that meets refused files after a good one, and
 * paths that cannot be read as files.
 */
#include "wavfile.h"
#include "wavwriter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using LayoutChange = std::function<void(WavLayout&)>;

class TestWavFile : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the other tests, so they can rely on the directory.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void header_data();
    void header();
    void failureKeepsLastAcceptedHeader();
    void unreadablePaths();

private:
    // Aborts through qFatal because QVERIFY expands to a plain return, which does not compile in a
    // function that returns a value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = writeFile(dir.filePath(name), bytes);
        if (path.isEmpty())
            qFatal("cannot write %s", qPrintable(name));
        return path;
    }

    QTemporaryDir dir;
};

static const QByteArray someSamples = QByteArray::fromHex("01020304a0b0c0d0");
// An INFO list with one artist entry.
static const QByteArray listBody = QByteArrayLiteral("INFOIART\x04\0\0\0abcd");

void TestWavFile::header_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QAudioFormat::Endian>("byteOrder");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("sampleSize");
    QTest::addColumn<QAudioFormat::SampleType>("sampleType");

    // The default arguments describe the unaltered layout, so a row names only what differs from
    // little-endian mono, 8000 Hz, signed 16-bit. The samples are set before the change runs,
    // which lets a row replace or clear them.
    const auto accept = [](const char* name, const LayoutChange& change, qint64 offset,
                           QAudioFormat::Endian order = QAudioFormat::LittleEndian, int channels = 1,
                           int rate = 8000, int size = 16,
                           QAudioFormat::SampleType type = QAudioFormat::SignedInt) {
        WavLayout layout;
        layout.samples = someSamples;
        change(layout);
        QTest::newRow(name) << layout.bytes() << true << offset << order << channels << rate << size << type;
    };
    // Every column needs a value, so the ones after the accepted flag are fillers; header()
    // returns before comparing anything with them.
    const auto refuse = [](const char* name, const LayoutChange& change) {
        WavLayout layout;
        layout.samples = someSamples;
        change(layout);
        QTest::newRow(name) << layout.bytes() << false << qint64(0) << QAudioFormat::LittleEndian << 0 << 0 << 0
                            << QAudioFormat::Unknown;
    };
    const auto none = [](WavLayout&) {};

    // Where the samples begin.
    accept("canonical 16-byte format chunk", none, 44);
    // The plain layout is 12 bytes of file header, 8 of chunk header, 16 of format fields and 8 of
    // data chunk header, 44 in all. The two-byte extension size moves the samples to 46.
    accept("format chunk 18, extension 0", [](WavLayout& w) { w.formatChunkSize = 18; w.extensionSize = 0; }, 46);
    accept("format chunk 22, extension 4", [](WavLayout& w) { w.formatChunkSize = 22; w.extensionSize = 4; }, 50);
    // The chunk size of 18 leaves no room for extension bytes, yet the declared extension of 4 is
    // skipped: 44 + 2 + 4 = 50.
    accept("extension size, not chunk size, sets the skip",
           [](WavLayout& w) { w.formatChunkSize = 18; w.extensionSize = 4; }, 50);
    accept("format chunk under 16 read as 16", [](WavLayout& w) { w.formatChunkSize = 14; }, 44);
    // The chunk after the format is not checked by its id. Its 8-byte header is skipped like a
    // data header, so the samples start with the INFO bytes of the list.
    accept("LIST after the format chunk taken for the data",
           [](WavLayout& w) { w.chunksAfterFormat = w.chunk("LIST", listBody); }, 44);
    // The shortest accepted file; the row with 43 bytes below marks the other side of this limit.
    accept("exactly 44 bytes, no samples", [](WavLayout& w) { w.samples.clear(); }, 44);
    accept("samples with an odd length", [](WavLayout& w) { w.samples = "\x01\x02\x03"; }, 44);

    // Byte order.
    accept("RIFX mono 16-bit 8000 Hz", [](WavLayout& w) { w.chunkId = "RIFX"; }, 44, QAudioFormat::BigEndian);
    accept("RIFX stereo 44100 Hz with extension",
           [](WavLayout& w) {
               w.chunkId = "RIFX";
               w.channels = 2;
               w.sampleRate = 44100;
               w.formatChunkSize = 22;
               w.extensionSize = 4;
           },
           50, QAudioFormat::BigEndian, 2, 44100);
    accept("RIFF stereo 44100 Hz", [](WavLayout& w) { w.channels = 2; w.sampleRate = 44100; }, 44,
           QAudioFormat::LittleEndian, 2, 44100);
    // Both numbers have differing bytes, so a wrong byte order would show: 0x0102 would turn into
    // 0x0201.
    accept("RIFF large numbers little-endian",
           [](WavLayout& w) { w.channels = 0x0102; w.sampleRate = 0x00030201; }, 44, QAudioFormat::LittleEndian,
           0x0102, 0x00030201);

    // Fields that are not examined.
    accept("form type not WAVE", [](WavLayout& w) { w.formType = "AVI "; }, 44);
    // Zero passes, while codes 2, 3 and 0xFFFE are refused further down.
    accept("format code 0", [](WavLayout& w) { w.formatCode = 0; }, 44);
    accept("0 channels stored as declared", [](WavLayout& w) { w.channels = 0; }, 44, QAudioFormat::LittleEndian, 0);
    accept("0 Hz stored as declared", [](WavLayout& w) { w.sampleRate = 0; }, 44, QAudioFormat::LittleEndian, 1, 0);

    // Sample size and type.
    accept("8 bits unsigned", [](WavLayout& w) { w.bitsPerSample = 8; }, 44, QAudioFormat::LittleEndian, 1, 8000, 8,
           QAudioFormat::UnSignedInt);
    accept("24 bits signed", [](WavLayout& w) { w.bitsPerSample = 24; }, 44, QAudioFormat::LittleEndian, 1, 8000, 24);
    accept("32 bits signed", [](WavLayout& w) { w.bitsPerSample = 32; }, 44, QAudioFormat::LittleEndian, 1, 8000, 32);
    // A size that is not a whole number of bytes is stored as declared, not rounded.
    accept("12 bits signed", [](WavLayout& w) { w.bitsPerSample = 12; }, 44, QAudioFormat::LittleEndian, 1, 8000, 12);

    // Refused headers.
    refuse("empty file", [](WavLayout& w) { w.cutAt = 0; });
    refuse("35 bytes", [](WavLayout& w) { w.cutAt = 35; });
    // The format fields end at byte 36, so everything about the format is readable and only the
    // data chunk header is absent.
    refuse("ends right after the format fields", [](WavLayout& w) { w.cutAt = 36; });
    refuse("ends inside the data chunk header", [](WavLayout& w) { w.cutAt = 40; });
    refuse("43 bytes", [](WavLayout& w) { w.cutAt = 43; });
    // Byte 37 falls in the middle of the two-byte extension size.
    refuse("extension size cut off", [](WavLayout& w) { w.formatChunkSize = 18; w.extensionSize = 0; w.cutAt = 37; });
    // The extension would occupy bytes 38 to 41, so a cut at 41 loses its last byte.
    refuse("extension bytes cut off",
           [](WavLayout& w) { w.formatChunkSize = 22; w.extensionSize = 4; w.cutAt = 41; });
    // Here the extension is complete at 42, but the data chunk header would need to reach 50.
    refuse("extension then cut data chunk header",
           [](WavLayout& w) { w.formatChunkSize = 22; w.extensionSize = 4; w.cutAt = 49; });
    refuse("neither RIFF nor RIFX", [](WavLayout& w) { w.chunkId = "RIFZ"; });
    refuse("lower-case riff", [](WavLayout& w) { w.chunkId = "riff"; });
    refuse("LIST before the format chunk",
           [](WavLayout& w) { w.chunksBeforeFormat = w.chunk("LIST", listBody); });
    // The explicit length keeps the NUL as the fourth byte of the id.
    refuse("format id without its space", [](WavLayout& w) { w.formatId = QByteArray("fmt\0", 4); });
    refuse("format code 2, compressed", [](WavLayout& w) { w.formatCode = 2; });
    refuse("format code 3, floating point", [](WavLayout& w) { w.formatCode = 3; });
    // The sizes agree with each other (16 + 2 + 22 = 40), which leaves the format code as the
    // reason for refusal.
    refuse("format code 0xFFFE, extensible", [](WavLayout& w) {
        w.formatCode = 0xFFFE;
        w.formatChunkSize = 40;
        w.extensionSize = 22;
    });
    // Stored big-endian, 0x0100 is the bytes 01 00, which a little-endian read would take for the
    // accepted code 1.
    refuse("RIFX format code read big-endian", [](WavLayout& w) {
        w.chunkId = "RIFX";
        w.formatCode = 0x0100;
    });
}

void TestWavFile::header()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(qint64, offset);

    // The row's name becomes part of the file name, so a row name must not contain a slash.
    const QString path = write(QStringLiteral("header-%1.wav").arg(QTest::currentDataTag()), bytes);
    WavFile file(nullptr);
    QCOMPARE(file.load(path), accepted);

    // The object is new, so a refusal must leave the format and offset at their defaults.
    if (!accepted) {
        QCOMPARE(file.audioFormat(), QAudioFormat());
        QCOMPARE(file.dataOffset(), qint64(0));
        return;
    }

    QFETCH(QAudioFormat::Endian, byteOrder);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(int, sampleSize);
    QFETCH(QAudioFormat::SampleType, sampleType);

    QCOMPARE(file.dataOffset(), offset);
    const QAudioFormat& format = file.audioFormat();
    QCOMPARE(format.byteOrder(), byteOrder);
    QCOMPARE(format.channelCount(), channels);
    QCOMPARE(format.codec(), QStringLiteral("audio/pcm"));
    QCOMPARE(format.sampleRate(), sampleRate);
    QCOMPARE(format.sampleSize(), sampleSize);
    QCOMPARE(format.sampleType(), sampleType);

    // Left open at the samples, which run to the end of the file.
    QVERIFY(file.isOpen());
    // Has to precede readAll(), which moves the position to the end of the file.
    QCOMPARE(file.pos(), offset);
    QCOMPARE(file.readAll(), bytes.mid(int(offset)));
}

// A refused file keeps the format and offset of the last header accepted.
void TestWavFile::failureKeepsLastAcceptedHeader()
{
    WavLayout good;
    good.chunkId = "RIFX";
    good.channels = 2;
    good.sampleRate = 22050;
    good.formatChunkSize = 18;
    good.extensionSize = 0;
    good.samples = someSamples;
    WavFile file(nullptr);
    QVERIFY(file.load(write("stereo-22050hz-16bit-rifx.wav", good.bytes())));
    // A copy, so that later loads cannot alter the value they are compared with.
    const QAudioFormat accepted = file.audioFormat();
    QCOMPARE(accepted.sampleRate(), 22050);

    // Byte order and sample rate also differ from the good file, so a field stored before the
    // format code is refused would be noticed.
    WavLayout floating = good;
    floating.chunkId = "RIFF";
    floating.formatCode = 3;
    floating.sampleRate = 48000;
    WavLayout truncated = good;
    truncated.chunkId = "RIFF";
    // With an empty extension the data chunk header ends at 46, so this file is one byte short
    // although its format fields are all valid.
    truncated.cutAt = 45;

    for (const QByteArray& bytes : {floating.bytes(), truncated.bytes(), QByteArray(35, 'R')}) {
        QVERIFY(!file.load(write("refused.wav", bytes)));
        QCOMPARE(file.audioFormat(), accepted);
        // 44 plus the two-byte extension size of the good file.
        QCOMPARE(file.dataOffset(), qint64(46));
        // Reading the same file again gives the same answer.
        QVERIFY(!file.parseHeader());
        QCOMPARE(file.audioFormat(), accepted);
    }
}

void TestWavFile::unreadablePaths()
{
    WavFile file(nullptr);
    QVERIFY(!file.load(dir.filePath("missing.wav")));
    // A directory exists but cannot be loaded as a file, unlike the missing path above.
    QVERIFY(!file.load(dir.path()));
    QCOMPARE(file.audioFormat(), QAudioFormat());
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestWavFile)
#include "tst_wavfile.moc"
