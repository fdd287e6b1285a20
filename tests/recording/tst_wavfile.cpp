/*
 * Checks WavFile, which reads the header of a plain integer WAV file and then its samples.
 * WavLayout builds each file in memory from fields a row changes, and write() puts it on disk.
 * load() must find the format and the offset of the samples and leave the file open there;
 * readSamples() then fetches what the file holds at that moment, up to a byte limit. The tests go
 * from accepted and refused headers to paths that are no regular files, files that change size
 * once opened, chunks after the samples, and a /proc file whose size reads 0.
 */
#include "recording/wavfile.h"
#include "tests/support/cmdlinewav.h"
#include "tests/support/wavwriter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

using LayoutChange = std::function<void(WavLayout&)>;

class TestWavFile : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes QtTest skip the test functions, which all need the directory.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void header_data();
    void header();
    void failureKeepsLastAcceptedHeader();
    void unreadablePaths();
    void readSamples_data();
    void readSamples();
    void samplesEndWithTheDataChunk_data();
    void samplesEndWithTheDataChunk();
    void sizeThatReadsZero();

private:
    // Gives back the full path, ready for load(). It stops the whole program on failure because
    // QVERIFY, which returns without a value, cannot be used in a function that returns a string.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = writeFile(dir.filePath(name), bytes);
        if (path.isEmpty())
            qFatal("cannot write %s", qPrintable(name));
        return path;
    }

    QTemporaryDir dir;
};

// Eight bytes, so a file with the canonical 44-byte header is 52 bytes long.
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

    // The change is applied to a layout that already has samples, so a row may also replace or
    // clear them. Defaults describe mono signed 16-bit at 8000 Hz, little-endian.
    const auto accept = [](const char* name, const LayoutChange& change, qint64 offset,
                           QAudioFormat::Endian order = QAudioFormat::LittleEndian, int channels = 1, int rate = 8000,
                           int size = 16, QAudioFormat::SampleType type = QAudioFormat::SignedInt) {
        WavLayout layout;
        layout.samples = someSamples;
        change(layout);
        QTest::newRow(name) << layout.bytes() << true << offset << order << channels << rate << size << type;
    };
    // The columns after accepted are fillers, there because each row must fill every column.
    // header() returns before it would read them.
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
    // The canonical 44 is 12 bytes of RIFF header, 8 + 16 of format chunk and 8 of data chunk
    // header. The 2 bytes of the extension size make it 46.
    accept(
        "format chunk 18, extension 0",
        [](WavLayout& w) {
            w.formatChunkSize = 18;
            w.extensionSize = 0;
        },
        46);
    // A chunk of 22 is 16 bytes of fields, 2 of extension size and 4 of extension: 12 + 8 + 22 + 8
    // = 50.
    accept(
        "format chunk 22, extension 4",
        [](WavLayout& w) {
            w.formatChunkSize = 22;
            w.extensionSize = 4;
        },
        50);
    // The chunk size alone would lead to 46. The four extension bytes are skipped as well, giving
    // 50.
    accept(
        "extension size, not chunk size, sets the skip",
        [](WavLayout& w) {
            w.formatChunkSize = 18;
            w.extensionSize = 4;
        },
        50);
    // The 16 bytes of fields are read whatever smaller size the chunk declares, so the offset
    // stays 44.
    accept(
        "format chunk under 16 read as 16", [](WavLayout& w) { w.formatChunkSize = 14; }, 44);
    // The data chunk is found past the chunks that come before it.
    accept(
        "LIST between the format and data chunks",
        [](WavLayout& w) { w.chunksAfterFormat = w.chunk("LIST", listBody); }, 68);
    // The fact chunk takes 8 + 4 bytes and the LIST chunk 8 + 16, so the samples start at 44 + 12
    // + 24 = 80.
    accept(
        "fact and LIST between the format and data chunks",
        [](WavLayout& w) {
            w.chunksAfterFormat = w.chunk("fact", QByteArray("\x10\0\0\0", 4)) + w.chunk("LIST", listBody);
        },
        80);
    // The chunk declares 3 bytes but takes 8 + 3 + 1 with its padding: 44 + 12 = 56. Without
    // counting the pad byte the search would land one byte early and miss the data chunk.
    accept(
        "odd-sized chunk padded to an even length",
        [](WavLayout& w) { w.chunksAfterFormat = w.chunk("junk", "abc") + QByteArray(1, '\0'); }, 56);
    accept(
        "chunk after a format extension",
        [](WavLayout& w) {
            w.formatChunkSize = 22;
            w.extensionSize = 4;
            w.chunksAfterFormat = w.chunk("LIST", listBody);
        },
        74);
    accept(
        "RIFX chunk sizes read big-endian",
        [](WavLayout& w) {
            w.chunkId = "RIFX";
            w.chunksAfterFormat = w.chunk("LIST", listBody);
        },
        68, QAudioFormat::BigEndian);
    // With no samples, offset 68 is the end of the file. The data chunk still has to be found
    // there, as its header is complete.
    accept(
        "empty data chunk after another chunk",
        [](WavLayout& w) {
            w.chunksAfterFormat = w.chunk("LIST", listBody);
            w.samples.clear();
        },
        68);
    // Without a data chunk to find, the samples follow the chunk after the format chunk.
    accept(
        "no data chunk: right after the next chunk header",
        [](WavLayout& w) {
            w.chunksAfterFormat = w.chunk("LIST", listBody);
            w.samples.clear();
            // Chunk ids are matched with their case, so this is no data chunk. The offset then
            // falls back to 36 + 8 = 44, just past the LIST header.
            w.dataId = "DATA";
        },
        44);
    // The declared size leads far past the end of the file, so the search cannot go on and the
    // same fallback of 36 + 8 applies.
    accept(
        "chunk size past the end: right after the next chunk header",
        [](WavLayout& w) { w.chunksAfterFormat = "LIST" + w.number(0x7fffffff, 4) + listBody; }, 44);
    // The shortest file accepted here; the refused row with 43 bytes is the other side of this
    // limit.
    accept(
        "exactly 44 bytes, no samples", [](WavLayout& w) { w.samples.clear(); }, 44);
    accept(
        "samples with an odd length", [](WavLayout& w) { w.samples = "\x01\x02\x03"; }, 44);

    // Byte order.
    accept(
        "RIFX mono 16-bit 8000 Hz", [](WavLayout& w) { w.chunkId = "RIFX"; }, 44, QAudioFormat::BigEndian);
    accept(
        "RIFX stereo 44100 Hz with extension",
        [](WavLayout& w) {
            w.chunkId = "RIFX";
            w.channels = 2;
            w.sampleRate = 44100;
            w.formatChunkSize = 22;
            w.extensionSize = 4;
        },
        50, QAudioFormat::BigEndian, 2, 44100);
    accept(
        "RIFF stereo 44100 Hz",
        [](WavLayout& w) {
            w.channels = 2;
            w.sampleRate = 44100;
        },
        44, QAudioFormat::LittleEndian, 2, 44100);
    // The bytes of each number differ, so a swapped reading shows: 0x0102 is 258 channels, and
    // would be 513 the other way round.
    accept(
        "RIFF large numbers little-endian",
        [](WavLayout& w) {
            w.channels = 0x0102;
            w.sampleRate = 0x00030201;
        },
        44, QAudioFormat::LittleEndian, 0x0102, 0x00030201);

    // Fields that are not examined.
    accept(
        "form type not WAVE", [](WavLayout& w) { w.formType = "AVI "; }, 44);
    // Code 0 passes, unlike codes 2, 3 and 0xFFFE in the refused rows below.
    accept(
        "format code 0", [](WavLayout& w) { w.formatCode = 0; }, 44);
    accept(
        "0 channels stored as declared", [](WavLayout& w) { w.channels = 0; }, 44, QAudioFormat::LittleEndian, 0);
    accept(
        "0 Hz stored as declared", [](WavLayout& w) { w.sampleRate = 0; }, 44, QAudioFormat::LittleEndian, 1, 0);

    // Sample size and type.
    accept(
        "8 bits unsigned", [](WavLayout& w) { w.bitsPerSample = 8; }, 44, QAudioFormat::LittleEndian, 1, 8000, 8,
        QAudioFormat::UnSignedInt);
    accept(
        "24 bits signed", [](WavLayout& w) { w.bitsPerSample = 24; }, 44, QAudioFormat::LittleEndian, 1, 8000, 24);
    accept(
        "32 bits signed", [](WavLayout& w) { w.bitsPerSample = 32; }, 44, QAudioFormat::LittleEndian, 1, 8000, 32);
    // The declared size is kept as it is, not rounded up to 16. Only the 8-bit row is unsigned.
    accept(
        "12 bits signed", [](WavLayout& w) { w.bitsPerSample = 12; }, 44, QAudioFormat::LittleEndian, 1, 8000, 12);

    // Refused headers.
    refuse("empty file", [](WavLayout& w) { w.cutAt = 0; });
    refuse("35 bytes", [](WavLayout& w) { w.cutAt = 35; });
    // 36 bytes are 12 of RIFF header and 24 of format chunk. All the fields are there, but a data
    // chunk header must follow.
    refuse("ends right after the format fields", [](WavLayout& w) { w.cutAt = 36; });
    refuse("ends inside the data chunk header", [](WavLayout& w) { w.cutAt = 40; });
    refuse("43 bytes", [](WavLayout& w) { w.cutAt = 43; });
    // The extension size takes bytes 36 and 37, and a cut at 37 leaves only the first of them.
    refuse("extension size cut off", [](WavLayout& w) {
        w.formatChunkSize = 18;
        w.extensionSize = 0;
        w.cutAt = 37;
    });
    // The four extension bytes run from 38 to 41, so the last one is missing.
    refuse("extension bytes cut off", [](WavLayout& w) {
        w.formatChunkSize = 22;
        w.extensionSize = 4;
        w.cutAt = 41;
    });
    // With this extension the samples would start at 50, so the data chunk header is one byte
    // short.
    refuse("extension then cut data chunk header", [](WavLayout& w) {
        w.formatChunkSize = 22;
        w.extensionSize = 4;
        w.cutAt = 49;
    });
    refuse("neither RIFF nor RIFX", [](WavLayout& w) { w.chunkId = "RIFZ"; });
    refuse("lower-case riff", [](WavLayout& w) { w.chunkId = "riff"; });
    refuse("LIST before the format chunk", [](WavLayout& w) { w.chunksBeforeFormat = w.chunk("LIST", listBody); });
    refuse("format id without its space", [](WavLayout& w) { w.formatId = QByteArray("fmt\0", 4); });
    refuse("format code 2, compressed", [](WavLayout& w) { w.formatCode = 2; });
    refuse("format code 3, floating point", [](WavLayout& w) { w.formatCode = 3; });
    // This is the header SoundDecoder's tests rely on WavFile to turn down, so that libsndfile
    // reads it instead.
    refuse("format code 0xFFFE, extensible", [](WavLayout& w) {
        w.formatCode = 0xFFFE;
        w.formatChunkSize = 40;
        w.extensionSize = 22;
    });
    // Read in the wrong byte order, 0x0100 would be 1, the code for PCM, and the file would be
    // accepted.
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

    const QString path = write(QStringLiteral("header-%1.wav").arg(QTest::currentDataTag()), bytes);
    WavFile file(nullptr);
    QCOMPARE(file.load(path), accepted);

    if (!accepted) {
        // A WavFile that has accepted nothing yet still has the default format and offset 0 after
        // a refusal.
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
    QCOMPARE(file.pos(), offset);
    // Reading on from where load() stopped must give the file from the offset to its end, with no
    // seek in between.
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
    const QAudioFormat accepted = file.audioFormat();
    QCOMPARE(accepted.sampleRate(), 22050);

    // Well-formed but for its format code. It differs from the accepted file in byte order and
    // rate too, so a field stored before the refusal would show.
    WavLayout floating = good;
    floating.chunkId = "RIFF";
    floating.formatCode = 3;
    floating.sampleRate = 48000;
    WavLayout truncated = good;
    truncated.chunkId = "RIFF";
    // The accepted layout puts its samples at 46, so a cut at 45 leaves the data chunk header one
    // byte short.
    truncated.cutAt = 45;

    // Three ways to fail: a format code that is refused, a header cut short, and 35 bytes that are
    // no RIFF header at all.
    for (const QByteArray& bytes : {floating.bytes(), truncated.bytes(), QByteArray(35, 'R')}) {
        QVERIFY(!file.load(write("refused.wav", bytes)));
        QCOMPARE(file.audioFormat(), accepted);
        QCOMPARE(file.dataOffset(), qint64(46));
        // Reading the same file again gives the same answer.
        QVERIFY(!file.parseHeader());
        QCOMPARE(file.audioFormat(), accepted);
    }
}

// Only regular files are opened: a FIFO without a writer would hold up the
// open itself, and a device may never end. Both read as missing, at once.
void TestWavFile::unreadablePaths()
{
    WavFile file(nullptr);
    QVERIFY(!file.load(dir.filePath("missing.wav")));
    // A directory exists but is no regular file.
    QVERIFY(!file.load(dir.path()));
    const QString fifo = dir.filePath("fifo.wav");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!file.load(fifo));
    QVERIFY(!file.isOpen());
    if (QFile::exists("/dev/zero"))
        QVERIFY(!file.load("/dev/zero"));
    // No path so far was accepted, so the format is still the default one.
    QCOMPARE(file.audioFormat(), QAudioFormat());

    // A link to a regular file is that file.
    WavLayout layout;
    layout.samples = someSamples;
    const QString target = write("link-target.wav", layout.bytes());
    const QString link = dir.filePath("link.wav");
    // On Unix this makes a symbolic link, so load() has to judge the target and not the link.
    QVERIFY(QFile::link(target, link));
    QVERIFY(file.load(link));
    QCOMPARE(file.dataOffset(), qint64(44));
}

void TestWavFile::readSamples_data()
{
    QTest::addColumn<int>("sizeAfterLoad"); // -1: unchanged
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("expectedBytes");
    QTest::addColumn<int>("sampleBytes");

    const qint64 plenty = 1 << 20;
    // 44 header bytes and 8 sample bytes.
    QTest::newRow("as announced") << -1 << QByteArray() << plenty << true << 8 << 0;
    // The limit is inclusive: 8 bytes are read with a limit of 8, and the next row is refused with
    // 7.
    QTest::newRow("exactly the limit") << -1 << QByteArray() << qint64(8) << true << 8 << 0;
    QTest::newRow("over the limit") << -1 << QByteArray() << qint64(7) << false << 0 << 0;
    // Cut to 47 bytes, the file keeps 47 - 44 = 3 bytes of samples.
    QTest::newRow("shrunk into the samples") << 47 << QByteArray() << plenty << true << 3 << 0;
    QTest::newRow("shrunk to the header") << 44 << QByteArray() << plenty << true << 0 << 0;
    // A file cut to less than its header is read successfully as no samples. Only going over the
    // limit counts as failure in these rows.
    QTest::newRow("shrunk into the header") << 20 << QByteArray() << plenty << true << 0 << 0;
    QTest::newRow("emptied") << 0 << QByteArray() << plenty << true << 0 << 0;
    QTest::newRow("grown") << -1 << QByteArray(70000, '\x11') << plenty << true << 70008 << 0;
    // 8 + 70000 bytes are one more than the limit, which must hold for the size at reading time
    // and not the one seen by load().
    QTest::newRow("grown past the limit") << -1 << QByteArray(70000, '\x11') << qint64(70007) << false << 0 << 0;
    // Long enough to be read in several runs at once, each of which the
    // changed size can cut.
    const int longBytes = (20 << 20) + 5;
    const qint64 room = 64 << 20;
    QTest::newRow("long, as announced") << -1 << QByteArray() << room << true << longBytes << longBytes;
    // The file is cut 3 bytes past 13 MiB of samples. What lies before the cut must come back
    // complete, whichever runs it falls in.
    QTest::newRow("long, shrunk in a middle run")
        << 44 + (13 << 20) + 3 << QByteArray() << room << true << (13 << 20) + 3 << longBytes;
    QTest::newRow("long, shrunk in the first run") << 44 + 7 << QByteArray() << room << true << 7 << longBytes;
    QTest::newRow("long, grown") << -1 << QByteArray(70000, '\x22') << room << true << longBytes + 70000 << longBytes;
    QTest::newRow("long, over the limit") << -1 << QByteArray() << qint64(longBytes - 1) << false << 0 << longBytes;
}

// The samples are what the file holds when they are read, whatever its size
// said when it was opened: recordings are replaced while the program runs.
void TestWavFile::readSamples()
{
    QFETCH(int, sizeAfterLoad);
    QFETCH(QByteArray, appended);
    QFETCH(qint64, maxBytes);
    QFETCH(bool, read);
    QFETCH(int, expectedBytes);
    QFETCH(int, sampleBytes);

    WavLayout layout;
    layout.samples = someSamples;
    if (sampleBytes > 0) {
        // No run of it reads like another: a byte out of place shows.
        layout.samples.resize(sampleBytes);
        // i * 7 alone would repeat its low byte every 256 bytes. Adding i / 251 shifts the pattern
        // as it goes: byte 0 is 0, byte 256 is (1792 + 1) & 0xff = 1.
        for (int i = 0; i < sampleBytes; ++i)
            layout.samples[i] = char((i * 7 + i / 251) & 0xff);
    }
    const QString path = write("changing.wav", layout.bytes());
    WavFile file(nullptr);
    QVERIFY(file.load(path));

    // A second handle changes the file while the first stays open with its header already read.
    QFile writer(path);
    QVERIFY(writer.open(QIODevice::ReadWrite));
    if (sizeAfterLoad >= 0)
        QVERIFY(writer.resize(sizeAfterLoad));
    // The new bytes go after whatever is left, so the seek follows the resize.
    QVERIFY(writer.seek(writer.size()));
    QCOMPARE(writer.write(appended), qint64(appended.size()));
    // Closing flushes the bytes, so that the other handle can see them.
    writer.close();

    // Starts with content so that a call which leaves the array alone is noticed. A refused read
    // must leave it empty too, as those rows expect 0 bytes.
    QByteArray samples("left over");
    QCOMPARE(file.readSamples(samples, maxBytes), read);
    QCOMPARE(samples.size(), expectedBytes);
    if (read)
        QCOMPARE(samples, (layout.bytes() + appended).mid(44, expectedBytes));
}

void TestWavFile::samplesEndWithTheDataChunk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QByteArray>("samples");

    WavLayout layout;
    layout.samples = someSamples;
    const QByteArray canonical = layout.bytes();
    const QByteArray info = layout.chunk("LIST", listBody);
    // Bytes 40 to 43 of the canonical header hold the data chunk's size. The array is taken by
    // value, so canonical itself stays as it was.
    const auto withDataSize = [&layout](QByteArray bytes, quint32 size) {
        return bytes.replace(40, 4, layout.number(size, 4));
    };

    QTest::newRow("LIST after the data") << canonical + info << qint64(44) << someSamples;
    QTest::newRow("second data chunk") << canonical + layout.chunk("data", "\x11\x22") << qint64(44) << someSamples;
    WavLayout odd = layout;
    // Eight bits make the three bytes three whole samples, which gives the chunk an odd length.
    odd.bitsPerSample = 8;
    odd.samples = "\x01\x02\x03";
    QTest::newRow("odd data, pad byte, id3")
        << odd.bytes() + QByteArray(1, '\0') + odd.chunk("id3 ", "ID3\x03") << qint64(44) << QByteArray("\x01\x02\x03");
    // Some files leave out the pad byte. A chunk that begins right after the odd data is
    // recognised all the same.
    QTest::newRow("odd data, no pad byte, LIST") << odd.bytes() + info << qint64(44) << QByteArray("\x01\x02\x03");
    QTest::newRow("odd data, pad byte at the end")
        << odd.bytes() + QByteArray(1, '\0') << qint64(44) << QByteArray("\x01\x02\x03");
    // Two bytes after the odd data are neither a lone pad byte nor a chunk, so both count as
    // samples: 3 + 2 = 5.
    QTest::newRow("odd data, pad byte, a byte more")
        << odd.bytes() + QByteArray(2, '\0') << qint64(44) << QByteArray("\x01\x02\x03\0\0", 5);

    // A size the writer has not filled in yet, one past the end of the file and
    // bytes past it that are no chunk: the samples run to the end, as the
    // file holds them while it is written.
    QTest::newRow("data size 0") << withDataSize(canonical, 0) << qint64(44) << someSamples;
    // The declared size reaches past the end, so it cannot mark where the samples stop, and the
    // LIST chunk is read along with them.
    QTest::newRow("data size 0xFFFFFFFF, then LIST")
        << withDataSize(canonical, 0xffffffff) + info << qint64(44) << someSamples + info;
    QTest::newRow("data size past the end") << withDataSize(canonical, 1000) << qint64(44) << someSamples;
    // Only 4 of the 8 bytes are declared. The other 4 form no chunk, so all 8 are taken.
    QTest::newRow("grown past the data size") << withDataSize(canonical, 4) << qint64(44) << someSamples;

    // A format chunk of 18 bytes whose extension size says 65535: the chunk
    // size finds the data.
    QByteArray wrongExtension = [] {
        WavLayout w;
        w.formatChunkSize = 18;
        w.extensionSize = 0;
        w.samples = someSamples;
        return w.bytes();
    }();
    // The extension size sits after 12 + 8 + 16 = 36 bytes. Skipping the 65535 bytes it now
    // declares would run far past the end of this 54-byte file.
    wrongExtension[36] = '\xff';
    wrongExtension[37] = '\xff';
    QTest::newRow("format chunk 18, extension size 65535") << wrongExtension << qint64(46) << someSamples;
}

// Other chunks after the samples (editors write LIST and id3 ones there) are
// not samples, nor is a second data chunk.
void TestWavFile::samplesEndWithTheDataChunk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, offset);
    QFETCH(QByteArray, samples);

    WavFile file(nullptr);
    QVERIFY(file.load(write(QStringLiteral("end-%1.wav").arg(QTest::currentDataTag()), bytes)));
    QCOMPARE(file.dataOffset(), offset);
    // sampleBytes() must know the length right after load(), before anything is read.
    QCOMPARE(file.sampleBytes(), qint64(samples.size()));
    QCOMPARE(file.pos(), offset);
    QByteArray read;
    QVERIFY(file.readSamples(read, 1 << 20));
    QCOMPARE(read, samples);
    // The limit applies to the samples without the chunks after them, and one byte too few is
    // refused even after a successful read.
    QVERIFY(!file.readSamples(read, samples.size() - 1));
}

// A /proc file's size reads 0 however much it holds: its header and samples
// are read all the same.
void TestWavFile::sizeThatReadsZero()
{
    WavLayout layout;
    layout.sampleRate = 22050;
    layout.samples = QByteArray::fromHex("01020304a0b0c0");
    const CmdlineWav holder(write("held-mono-22050hz-16bit.wav", layout.bytes()));
    QVERIFY(holder.isReady());

    WavFile file(nullptr);
    QVERIFY(file.load(holder.path()));
    // Makes sure the case is the one meant: if the size were known, the checks below would prove
    // nothing about reading without it.
    QCOMPARE(file.size(), qint64(0));
    QCOMPARE(file.audioFormat().sampleRate(), 22050);
    QCOMPARE(file.dataOffset(), qint64(44));
    QByteArray samples;
    QVERIFY(file.readSamples(samples, 1 << 20));
    // The command line ends with one zero byte more.
    QCOMPARE(samples, layout.samples + QByteArray(1, '\0'));
    // Seven sample bytes and the closing zero make 8, one over the limit. It has to be noticed
    // while reading, as the size says 0.
    QVERIFY(!file.readSamples(samples, 7));
}

QTEST_GUILESS_MAIN(TestWavFile)
#include "tst_wavfile.moc"
