// The catalogue tool's verdict on one recording: the program's WAV reader
// decides what is refused, and the headers it lets through but from which the
// program gets no samples are refused too, each with its reason.

#include "tools/cataloguetool/recordingverdict.h"
#include "recording/wavfile.h"
#include "tests/support/wavwriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(RecordingVerdict::Kind)

class TestRecordingVerdict : public QObject
{
    Q_OBJECT

private slots:
    void judgesAsTheProgramReads_data();
    void judgesAsTheProgramReads();
    void missingFileAndFolder();

private:
    QTemporaryDir m_dir;
};

void TestRecordingVerdict::judgesAsTheProgramReads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readerAccepts");
    QTest::addColumn<RecordingVerdict::Kind>("kind");
    QTest::addColumn<QString>("reason");

    WavLayout plain;
    plain.samples = toneSamples(0.05, 8000, 1);
    const auto layout = [&](const std::function<void(WavLayout&)>& change) {
        WavLayout changed = plain;
        change(changed);
        return changed.bytes();
    };
    const auto accepted = RecordingVerdict::Kind::Accepted;
    const auto refused = RecordingVerdict::Kind::Refused;

    QTest::newRow("16-bit PCM") << plain.bytes() << true << accepted << QString();
    QTest::newRow("stereo, extension of 0 bytes") << layout([](WavLayout& l) {
        l.channels = 2;
        l.formatChunkSize = 18;
        l.extensionSize = 0;
    }) << true << accepted << QString();
    QTest::newRow("format code 0") << layout([](WavLayout& l) { l.formatCode = 0; }) << true << accepted << QString();

    // Refused by the reader itself.
    QTest::newRow("35 bytes") << plain.bytes().left(35) << false << refused << "trop court";
    QTest::newRow("not RIFF") << QByteArray(64, 'x') << false << refused << "ni un fichier WAV, ni un son";
    // Refused by the reader, decoded through libsndfile as the program does.
    QTest::newRow("LIST before fmt") << layout([](WavLayout& l) { l.chunksBeforeFormat = l.chunk("LIST", "abcd"); })
                                     << false << accepted << QString();
    QTest::newRow("float") << layout([](WavLayout& l) {
        l.formatCode = 3;
        l.bitsPerSample = 32;
    }) << false << accepted << QString();
    // Refused by both.
    QTest::newRow("extensible") << layout([](WavLayout& l) {
        l.formatCode = 0xfffe;
        l.formatChunkSize = 40;
        l.extensionSize = 22;
    }) << false << refused << "EXTENSIBLE";
    QTest::newRow("compressed") << layout([](WavLayout& l) { l.formatCode = 2; }) << false << refused
                                << "code de format 2";
    QTest::newRow("cut in the data header")
        << layout([](WavLayout& l) { l.cutAt = 40; }) << false << refused << "coupé";

    // Other sample forms the program reads.
    QTest::newRow("RIFX") << layout([](WavLayout& l) { l.chunkId = "RIFX"; }) << true << accepted << QString();
    QTest::newRow("24-bit") << layout([](WavLayout& l) { l.bitsPerSample = 24; }) << true << accepted << QString();
    QTest::newRow("8-bit") << layout([](WavLayout& l) { l.bitsPerSample = 8; }) << true << accepted << QString();
    QTest::newRow("LIST after fmt") << layout([](WavLayout& l) { l.chunksAfterFormat = l.chunk("LIST", "abcd"); })
                                    << true << accepted << QString();

    // Let through by the reader, but the program gets no samples or the wrong ones.
    QTest::newRow("no channel") << layout([](WavLayout& l) { l.channels = 0; }) << true << refused << "0 canal";
    QTest::newRow("rate 0") << layout([](WavLayout& l) { l.sampleRate = 0; }) << true << refused << "nulle";
    QTest::newRow("40-bit") << layout([](WavLayout& l) { l.bitsPerSample = 40; }) << true << refused << "40 bits";
    QTest::newRow("2^31 - 1 Hz") << layout([](WavLayout& l) { l.sampleRate = 0x7fffffff; }) << true << refused
                                 << "korimo ne le joue pas : 2147483647 Hz";
    // Played under a header of korimo's own.
    QTest::newRow("7 channels") << layout([](WavLayout& l) { l.channels = 7; }) << true << accepted << QString();
    QByteArray noData = layout([](WavLayout& l) { l.chunksAfterFormat = l.chunk("LIST", "abcd"); });
    noData.replace("data", "junk");
    QTest::newRow("no data chunk") << noData << true << refused << "aucun bloc « data »";
    QTest::newRow("no data chunk, bytes that name none") << layout([](WavLayout& l) {
        l.chunksAfterFormat = "\x01\x02\x03\x04" + l.number(4, 4) + "abcd";
        l.dataId = "junk";
    }) << true << refused << "les octets 01 02 03 04 comme";

    // What follows the data chunk, and a wrong extension size, are no samples.
    QTest::newRow("LIST after the data") << plain.bytes() + plain.chunk("LIST", "abcd") << true << accepted
                                         << QString();
    QTest::newRow("format chunk 18, extension size 65535") << layout([](WavLayout& l) {
                                                                  l.formatChunkSize = 18;
                                                                  l.extensionSize = 0;
                                                              }).replace(36, 2, "\xff\xff")
                                                           << true << accepted << QString();
}

void TestRecordingVerdict::judgesAsTheProgramReads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readerAccepts);
    QFETCH(RecordingVerdict::Kind, kind);
    QFETCH(QString, reason);

    const QString path = writeFile(m_dir.filePath(QStringLiteral("recording.wav")), bytes);
    QVERIFY(!path.isEmpty());
    // The fixture is what it claims to be for the program's own reader.
    WavFile reader(nullptr);
    QCOMPARE(reader.load(path), readerAccepts);

    const RecordingVerdict verdict(path);
    QCOMPARE(verdict.kind(), kind);
    QCOMPARE(verdict.isAccepted(), kind == RecordingVerdict::Kind::Accepted);
    QCOMPARE(verdict.isCommonForm(), verdict.isAccepted() && !bytes.startsWith("RIFX"));
    QCOMPARE(verdict.isDecoded(), verdict.isAccepted() && !readerAccepts);
    if (reason.isEmpty())
        QVERIFY(verdict.reason().isEmpty());
    else
        QVERIFY2(verdict.reason().contains(reason), qPrintable(verdict.reason()));
}

void TestRecordingVerdict::missingFileAndFolder()
{
    const RecordingVerdict missing(m_dir.filePath(QStringLiteral("absent.wav")));
    QCOMPARE(missing.kind(), RecordingVerdict::Kind::Missing);
    QVERIFY(!missing.reason().isEmpty());

    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.wav")));
    const RecordingVerdict folder(m_dir.filePath(QStringLiteral("folder.wav")));
    QCOMPARE(folder.kind(), RecordingVerdict::Kind::Refused);
    QVERIFY2(folder.reason().contains(QStringLiteral("dossier")), qPrintable(folder.reason()));
}

QTEST_GUILESS_MAIN(TestRecordingVerdict)
#include "tst_recordingverdict.moc"
