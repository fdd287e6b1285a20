/*
 * Checks SoundDecoder against two other readers of the same files: libsndfile reading in one pass,
 * and WavFile with Track for plain integer WAV. Each test puts a file into a temporary directory,
 * loads it and looks at the vector decode() returns, which starts with one zero per channel and
 * then holds one value per frame. Channel -1 asks for the mix, 0 and up for a single channel.
 * Other tests damage a file after taking a reference decoding, store samples that are not finite,
 * or give the decoder input it must refuse.
 */
#include "recording/sounddecoder.h"

#include "recording/track.h"
#include "recording/wavfile.h"
#include "tests/support/soundfilewriter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

class TestSoundDecoder : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and each data row, so the format and samples one
    // row puts into the shared Track are gone before the next one starts.
    void cleanup() { Track::destroyInstance(); }

    void decodesAsLibsndfileReads_data();
    void decodesAsLibsndfileReads();
    void integerWavAsTheWavReaderReadsIt_data();
    void integerWavAsTheWavReaderReadsIt();
    void damagedStreamKeepsWhatDecoded_data();
    void damagedStreamKeepsWhatDecoded();
    void nonNumbersReadAsZero();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();

private:
    QString path(const QString& name) const { return dir.filePath(name); }

    // Removed from disk together with the test object. The rows share it for the whole run, so a
    // file name used twice replaces the earlier file.
    QTemporaryDir dir;
};

void TestSoundDecoder::decodesAsLibsndfileReads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<double>("amplitude");

    // Above 2^20 frames the decoding is shared out in runs, which must join
    // without a sample lost or repeated, the lossy MP3 included.
    const qint64 severalRuns = 2500000;
    // Amplitudes above 1 go with floating-point formats only, as integer samples cannot hold them.
    // The long rows have 2500000 frames, more than twice 2^20 = 1048576, and so are well inside
    // the shared-out case.
    QTest::newRow("WAV float 32 beyond 1")
        << "f32.wav" << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 1 << 8000 << qint64(4000) << 1.75;
    QTest::newRow("WAV float 64 beyond 1")
        << "f64.wav" << (SF_FORMAT_WAV | SF_FORMAT_DOUBLE) << 2 << 8000 << qint64(4000) << 3.5;
    QTest::newRow("WAV float 32, several runs")
        << "f32-long.wav" << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 1 << 44100 << severalRuns << 1.25;
    QTest::newRow("WAV extensible 24-bit")
        << "ext24.wav" << (SF_FORMAT_WAVEX | SF_FORMAT_PCM_24) << 2 << 48000 << qint64(9000) << 0.5;
    QTest::newRow("RF64 16-bit") << "rf64.wav" << (SF_FORMAT_RF64 | SF_FORMAT_PCM_16) << 1 << 22050 << qint64(5000)
                                 << 0.5;
    QTest::newRow("W64 float") << "w64.w64" << (SF_FORMAT_W64 | SF_FORMAT_FLOAT) << 1 << 8000 << qint64(3000) << 1.5;
    QTest::newRow("AIFF 16-bit") << "a.aiff" << (SF_FORMAT_AIFF | SF_FORMAT_PCM_16) << 2 << 8000 << qint64(3000) << 0.5;
    QTest::newRow("CAF 24-bit") << "a.caf" << (SF_FORMAT_CAF | SF_FORMAT_PCM_24) << 1 << 8000 << qint64(3000) << 0.5;
    QTest::newRow("FLAC 16-bit, several runs")
        << "f16.flac" << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 1 << 44100 << severalRuns << 0.5;
    QTest::newRow("FLAC 24-bit stereo") << "f24.flac" << (SF_FORMAT_FLAC | SF_FORMAT_PCM_24) << 2 << 96000
                                        << qint64(50000) << 0.5;
    QTest::newRow("FLAC 6 channels") << "six.flac" << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 6 << 48000 << qint64(20000)
                                     << 0.3;
    QTest::newRow("MP3, several runs") << "a.mp3" << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) << 1 << 44100
                                       << severalRuns << 0.5;
    QTest::newRow("MP3 stereo") << "s.mp3" << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) << 2 << 44100 << qint64(40000)
                                << 0.5;
    QTest::newRow("Ogg Vorbis stereo") << "a.ogg" << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << 2 << 44100 << qint64(40000)
                                       << 0.5;
    QTest::newRow("Opus") << "a.opus" << (SF_FORMAT_OGG | SF_FORMAT_OPUS) << 1 << 48000 << qint64(40000) << 0.5;
}

// Every channel and the mix, value for value as libsndfile reads the file in
// one pass; floating-point samples beyond full scale kept as they are.
void TestSoundDecoder::decodesAsLibsndfileReads()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(qint64, frames);
    QFETCH(double, amplitude);

    const QString file = path(name);
    const std::vector<double> written = toneFrames(frames, channels, sampleRate, amplitude);
    QVERIFY(writeSoundFile(file, format, channels, sampleRate, written));

    SoundDecoder decoder;
    QVERIFY(decoder.load(file));
    QCOMPARE(decoder.audioFormat().channelCount(), channels);
    QCOMPARE(decoder.audioFormat().sampleRate(), sampleRate);
    // The count is not compared with the frames written, since a lossy codec may pad the stream.
    // What libsndfile reads back, compared below, is the measure.
    QVERIFY(decoder.frames() > 0);
    // Starts at -1 for the mix and goes on through each channel, so a six-channel file is decoded
    // seven times by one decoder, and each call must give the full result.
    for (int channel = -1; channel < channels; ++channel) {
        const QVector<qreal> expected = soundFileValues(file, channel);
        // One leading zero per channel comes before the frames: 9000 stereo frames make 9002
        // values.
        QCOMPARE(expected.size(), int(channels + decoder.frames()));
        const QVector<qreal> values = decoder.decode(channel);
        // The sizes are settled first, because the loop below uses one index for both vectors.
        QCOMPARE(values.size(), expected.size());
        // MP3 decoded in runs may round otherwise than in one pass.
        const qreal tolerance = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG ? SoundDecoder::reseekRounding : 0.0;
        for (int i = 0; i < values.size(); ++i) {
            // With a tolerance of 0.0 a difference in the last bit is enough to fail. The message
            // prints 17 significant digits, which tell any two doubles apart.
            if (std::abs(values.at(i) - expected.at(i)) > tolerance)
                QFAIL(qPrintable(QStringLiteral("channel %1, value %2: %3, libsndfile reads %4")
                                     .arg(channel)
                                     .arg(i)
                                     .arg(values.at(i), 0, 'g', 17)
                                     .arg(expected.at(i), 0, 'g', 17)));
        }
    }
    const QVector<qreal> first = decoder.decode(0);
    QVERIFY(std::all_of(first.cbegin(), first.cbegin() + channels, [](qreal v) { return v == 0.0; }));
    // Masking leaves the sample encoding without the container, so float samples are checked here
    // whether they sit in a WAV or a W64 file.
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT || (format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE) {
        const auto [low, high] = std::minmax_element(first.cbegin(), first.cend());
        // A peak above 1 shows that nothing was clipped to full scale. The second half of the
        // condition would let a quieter floating-point row pass.
        QVERIFY(*high > 1.0 || amplitude <= 1.0);
        // Compared as float because a 32-bit file holds the peak rounded to that precision.
        QCOMPARE(float(*high), float(amplitude * *std::max_element(written.cbegin(), written.cend()) / amplitude));
        QVERIFY(*low < -1.0 || amplitude <= 1.0);
    }
}

void TestSoundDecoder::integerWavAsTheWavReaderReadsIt_data()
{
    QTest::addColumn<int>("subtype");
    QTest::addColumn<int>("channels");

    // The casts turn the enum values into the int the column was declared with, since QtTest
    // insists on matching types. The rows of the test above get an int from the | operator.
    QTest::newRow("8-bit") << int(SF_FORMAT_PCM_U8) << 1;
    QTest::newRow("16-bit stereo") << int(SF_FORMAT_PCM_16) << 2;
    QTest::newRow("24-bit") << int(SF_FORMAT_PCM_24) << 1;
    QTest::newRow("32-bit") << int(SF_FORMAT_PCM_32) << 3;
}

// The same integer samples in the extensible header the WAV reader leaves to
// libsndfile and in the plain one it reads: the same values, bit for bit.
void TestSoundDecoder::integerWavAsTheWavReaderReadsIt()
{
    QFETCH(int, subtype);
    QFETCH(int, channels);

    const std::vector<double> written = toneFrames(6000, channels, 8000, 0.9);
    const QString plain = path(QStringLiteral("plain-%1.wav").arg(QTest::currentDataTag()));
    const QString extensible = path(QStringLiteral("extensible-%1.wav").arg(QTest::currentDataTag()));
    QVERIFY(writeSoundFile(plain, SF_FORMAT_WAV | subtype, channels, 8000, written));
    QVERIFY(writeSoundFile(extensible, SF_FORMAT_WAVEX | subtype, channels, 8000, written));

    WavFile wav(nullptr);
    QVERIFY(wav.load(plain));
    // If the WAV reader took this file too, the comparison below would no longer pit libsndfile's
    // reading against the reader's own.
    QVERIFY(!WavFile(nullptr).load(extensible));
    QByteArray bytes;
    // The limit of 1048576 bytes is ample: the largest row has 6000 frames of three 4-byte
    // samples, 72000 bytes.
    QVERIFY(wav.readSamples(bytes, 1 << 20));
    // The format goes in first, because setData() converts the bytes by the format stored at that
    // moment.
    Track::instance()->setFormat(wav.audioFormat());
    Track::instance()->setData(bytes);
    const QVector<qreal> read = Track::instance()->getData();

    SoundDecoder decoder;
    QVERIFY(decoder.load(extensible));
    QCOMPARE(decoder.decode(0), read);
    // The same decoder takes a second file, whose values must replace those of the first. The
    // plain header must make no difference to them either.
    QVERIFY(decoder.load(plain));
    QCOMPARE(decoder.decode(0), read);
}

void TestSoundDecoder::damagedStreamKeepsWhatDecoded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("keptPart");
    QTest::addColumn<bool>("zeroed");

    const int flac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    // keptPart is the share of the file's bytes left intact. Zeroed rows keep the file's length,
    // so only the content can tell the decoder that something is wrong.
    QTest::newRow("FLAC cut in half") << "cut.flac" << flac << 0.5 << false;
    QTest::newRow("FLAC cut early") << "early.flac" << flac << 0.1 << false;
    QTest::newRow("FLAC zeroed from the middle") << "zeroed.flac" << flac << 0.5 << true;
    QTest::newRow("MP3 cut in half") << "cut.mp3" << mp3 << 0.5 << false;
    QTest::newRow("MP3 zeroed from the middle") << "zeroed.mp3" << mp3 << 0.5 << true;
    QTest::newRow("Ogg cut in half") << "cut.ogg" << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << 0.5 << false;
}

// A file cut short or overwritten past some point gives the values that came
// before the fault, each as the whole file would give it.
void TestSoundDecoder::damagedStreamKeepsWhatDecoded()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(double, keptPart);
    QFETCH(bool, zeroed);

    const QString file = path(name);
    const qint64 frames = 3000000;
    QVERIFY(writeSoundFile(file, format, 1, 44100, toneFrames(frames, 1, 44100)));
    SoundDecoder whole;
    QVERIFY(whole.load(file));
    // The reference has to be decoded now, as the damage below is done to this same file.
    const QVector<qreal> full = whole.decode(0);

    {
        // The inner block closes the file at its end, which flushes the change to disk before the
        // decoder opens it.
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        const qint64 cut = qint64(damaged.size() * keptPart);
        if (zeroed) {
            QVERIFY(damaged.seek(cut));
            QCOMPARE(damaged.write(QByteArray(int(damaged.size() - cut), '\0')), damaged.size() - cut);
        } else {
            QVERIFY(damaged.resize(cut));
        }
    }
    SoundDecoder decoder;
    QVERIFY(decoder.load(file));
    const QVector<qreal> values = decoder.decode(0);
    // Bytes and frames do not run exactly in step in a compressed file, so a fifth is allowed for:
    // half of 3000000 frames must give more than 1200001 values, a tenth more than 240001.
    QVERIFY2(values.size() > 1 + frames * keptPart * 0.8, qPrintable(QString::number(values.size())));
    QVERIFY(values.size() < full.size());
    // The last 4096 values may differ, being next to the fault. The two size checks above are
    // needed here: they keep the end iterator inside values and make full long enough to compare
    // with.
    QVERIFY(std::equal(values.cbegin(), values.cend() - 4096, full.cbegin()));
}

// A floating-point sample that is no number or infinite would leave the plots
// without a range; it reads as silence, its neighbours as they are.
void TestSoundDecoder::nonNumbersReadAsZero()
{
    const QString file = path("nan.wav");
    const double infinity = std::numeric_limits<double>::infinity();
    // Covers a NaN and both infinities, with finite neighbours on either side. 2.5 is beyond full
    // scale but finite, so it must come back unchanged.
    QVERIFY(writeSoundFile(file, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 8000,
                           {0.5, std::nan(""), -infinity, 2.5, infinity, -0.25}));
    SoundDecoder decoder;
    QVERIFY(decoder.load(file));
    QCOMPARE(decoder.decode(0), (QVector<qreal>{0.0, 0.5, 0.0, 0.0, 2.5, 0.0, -0.25}));
}

void TestSoundDecoder::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("text") << "casse.wav" << QByteArray("pas un enregistrement\n");
    QTest::newRow("empty") << "vide.flac" << QByteArray();
    // The length is spelled out because the literal holds zero bytes, and the array would
    // otherwise stop after the first four characters.
    QTest::newRow("FLAC signature only") << "debut.flac" << QByteArray("fLaC\0\0\0\x22", 8);
    QTest::newRow("missing") << "absent.mp3" << QByteArray();
}

void TestSoundDecoder::refusesWhatItCannotRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);

    const QString file = path(name);
    // This row's file is left uncreated, so load() meets a path with nothing behind it.
    if (name != "absent.mp3") {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    }
    SoundDecoder decoder;
    QVERIFY(!decoder.load(file));
    QCOMPARE(decoder.audioFormat(), QAudioFormat());
    // A refused file gives no values at all, not even the leading zeros an empty recording would
    // have.
    QVERIFY(decoder.decode(0).isEmpty());
}

// The tests need an event-driven core application but no display. The moc include has to follow
// the class, as the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSoundDecoder)
#include "tst_sounddecoder.moc"
