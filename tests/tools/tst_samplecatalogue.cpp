// Tests of the sample catalogue tool: its naming and grouping rules, and whole
// runs of korimo-sample-catalogue on a small tree laid out like Tux Paint's
// stamps package, made here with sox-generated sounds.

#include "tools/samplecatalogue/frenchnames.h"
#include "tools/samplecatalogue/samplecatalogue.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

struct RunResult
{
    int exitCode = -1;
    QString standardError;
};

RunResult runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(KORIMO_SAMPLE_CATALOGUE_TOOL), arguments);
    RunResult result;
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A Tux Paint description file: English first line, then one line per language.
QByteArray stampText(const QString& english, const QString& french, const QByteArray& newline = "\n")
{
    return english.toUtf8() + newline + "de.utf8=Ein Tier." + newline + "fr.utf8=" + french.toUtf8() + newline
           + "nl.utf8=Een dier." + newline;
}

QStringList filesUnder(const QString& directory)
{
    QStringList files;
    QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(directory).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

class TestSampleCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void spokenDescriptions_data();
    void spokenDescriptions();
    void stampOfASound_data();
    void stampOfASound();
    void frenchDescription_data();
    void frenchDescription();
    void unknownNamesAreTidied();

    void buildsCatalogueFromStampTree();
    void rerunIntoSameDirectorySucceeds();
    void missingSourceDirectoryFails();
    void soxFailureFails();
    void usageErrorWithoutArguments();

private:
    // Builds the fake stamp tree under m_dir/stamps.
    void makeStampTree(const QString& root);
    void makeSound(const QString& path, double seconds);

    QTemporaryDir m_dir;
    QString m_sox;
};

void TestSampleCatalogue::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    QVERIFY2(!m_sox.isEmpty(), "sox is needed (tools/setup.sh installs it)");
    makeStampTree(m_dir.filePath(QStringLiteral("stamps")));
}

void TestSampleCatalogue::makeSound(const QString& path, double seconds)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess sox;
    sox.start(m_sox, {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), path, QStringLiteral("synth"),
                      QString::number(seconds), QStringLiteral("sine"), QStringLiteral("440")});
    QVERIFY(sox.waitForFinished(60000));
    QVERIFY2(sox.exitCode() == 0, qPrintable(QString::fromLocal8Bit(sox.readAllStandardError())));
}

void TestSampleCatalogue::makeStampTree(const QString& root)
{
    const QDir stamps(root);
    auto picture = [&](const QString& relative) {
        QVERIFY(writeFile(stamps.filePath(relative), "picture " + relative.toUtf8()));
    };
    auto text = [&](const QString& relative, const QByteArray& bytes) {
        QVERIFY(writeFile(stamps.filePath(relative), bytes));
    };

    // Birds: a plain stamp with its spoken descriptions, a stamp without
    // sound, a sound that belongs to a stamp without sound of its own, a
    // stamp the name table does not know, and a cartoon subfolder with only
    // a spoken description.
    picture(QStringLiteral("birds/blackbird.png"));
    text(QStringLiteral("birds/blackbird.txt"), stampText(QStringLiteral("A blackbird."), QStringLiteral("Un merle.")));
    makeSound(stamps.filePath(QStringLiteral("birds/blackbird.ogg")), 0.1);
    makeSound(stamps.filePath(QStringLiteral("birds/blackbird_desc.ogg")), 0.1);
    makeSound(stamps.filePath(QStringLiteral("birds/blackbird_desc_fr.ogg")), 0.1);
    picture(QStringLiteral("birds/magpie.png"));
    text(QStringLiteral("birds/magpie.txt"), stampText(QStringLiteral("A magpie."), QStringLiteral("Une pie.")));
    picture(QStringLiteral("birds/heron_greatblue.png"));
    text(QStringLiteral("birds/heron_greatblue.txt"),
         stampText(QStringLiteral("A great blue heron."), QStringLiteral("Un grand héron bleu.")));
    picture(QStringLiteral("birds/heron_greatblue_flying.png"));
    text(QStringLiteral("birds/heron_greatblue_flying.txt"),
         stampText(QStringLiteral("A flying heron."), QStringLiteral("Un héron qui vole.")));
    makeSound(stamps.filePath(QStringLiteral("birds/heron_greatblue_flying.ogg")), 0.1);
    picture(QStringLiteral("birds/rare_bird.png"));
    makeSound(stamps.filePath(QStringLiteral("birds/rare_bird.ogg")), 0.1);
    picture(QStringLiteral("birds/cartoon/tux.png"));
    text(QStringLiteral("birds/cartoon/tux.txt"), stampText(QStringLiteral("Tux."), QStringLiteral("Tux.")));
    makeSound(stamps.filePath(QStringLiteral("birds/cartoon/tux_desc_pt_BR.ogg")), 0.1);

    // Mammals: three variants of one animal, the last without a text, with
    // sounds of distinct lengths to check their order; a description file with
    // Windows line ends; a subfolder with a variant that has no picture.
    picture(QStringLiteral("mammals/pig.png"));
    text(QStringLiteral("mammals/pig.txt"), stampText(QStringLiteral("A pig."), QStringLiteral("Un cochon."), "\r\n"));
    makeSound(stamps.filePath(QStringLiteral("mammals/pig.ogg")), 0.1);
    picture(QStringLiteral("mammals/pig_golden.png"));
    text(QStringLiteral("mammals/pig_golden.txt"),
         stampText(QStringLiteral("A Tamworth pig."), QStringLiteral("Un cochon Tamworth.")));
    makeSound(stamps.filePath(QStringLiteral("mammals/pig_golden.ogg")), 0.2);
    picture(QStringLiteral("mammals/pig_golden2.png"));
    makeSound(stamps.filePath(QStringLiteral("mammals/pig_golden2.ogg")), 0.3);
    makeSound(stamps.filePath(QStringLiteral("mammals/pig_desc.ogg")), 0.1);
    picture(QStringLiteral("mammals/bovines/cow.png"));
    text(QStringLiteral("mammals/bovines/cow.txt"), stampText(QStringLiteral("A cow."), QStringLiteral("Une vache.")));
    makeSound(stamps.filePath(QStringLiteral("mammals/bovines/cow.ogg")), 0.1);
    makeSound(stamps.filePath(QStringLiteral("mammals/bovines/cow_white.ogg")), 0.2);

    // Insects: a sound with no stamp picture at all, so no family.
    makeSound(stamps.filePath(QStringLiteral("insects/mosquito.ogg")), 0.1);
}

void TestSampleCatalogue::spokenDescriptions_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<bool>("spoken");
    QTest::newRow("plain") << "frog_desc" << true;
    QTest::newRow("language") << "frog_desc_fr" << true;
    QTest::newRow("language with region") << "butterfly_desc_pt_BR" << true;
    QTest::newRow("three-letter language") << "cow_desc_ast" << true;
    QTest::newRow("animal sound") << "frog" << false;
    QTest::newRow("variant") << "pig_golden2" << false;
    QTest::newRow("desc inside a word") << "bird_descending" << false;
    QTest::newRow("desc not after an underscore") << "nodesc" << false;
}

void TestSampleCatalogue::spokenDescriptions()
{
    QFETCH(QString, stem);
    QFETCH(bool, spoken);
    QCOMPARE(SampleCatalogue::isSpokenDescription(stem), spoken);
}

void TestSampleCatalogue::stampOfASound_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("stamp");
    const QStringList pigs = {"pig", "pig_golden", "pig_golden2"};
    QTest::newRow("base stamp") << "pig" << pigs << "pig";
    QTest::newRow("variant") << "pig_golden" << pigs << "pig";
    QTest::newRow("numbered variant") << "pig_golden2" << pigs << "pig";
    QTest::newRow("numbered variant without base")
        << "pig_golden2" << QStringList{"pig_golden", "pig_golden2"} << "pig_golden";
    QTest::newRow("dash number") << "frog-1" << QStringList{"frog", "frog-1"} << "frog";
    QTest::newRow("two-word base") << "heron_greatblue_flying"
                                   << QStringList{"heron_greatblue", "heron_greatblue_flying"} << "heron_greatblue";
    QTest::newRow("two-word name, no base") << "sea_lion" << QStringList{"sea_lion", "seal"} << "sea_lion";
    QTest::newRow("number without base") << "lion2" << QStringList{"lion2"} << "lion2";
    QTest::newRow("other directory's stamp unknown") << "cow_white" << QStringList{"cow_white"} << "cow_white";
}

void TestSampleCatalogue::stampOfASound()
{
    QFETCH(QString, stem);
    QFETCH(QStringList, names);
    QFETCH(QString, stamp);
    const QSet<QString> known(names.cbegin(), names.cend());
    QCOMPARE(SampleCatalogue::stampName(stem, known), stamp);
}

void TestSampleCatalogue::frenchDescription_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("french");
    QTest::newRow("plain") << stampText("A pig.", "Un cochon.") << "Un cochon.";
    QTest::newRow("accents") << stampText("An elephant.", "Un éléphant.") << "Un éléphant.";
    QTest::newRow("windows line ends") << stampText("A pig.", "Un cochon.", "\r\n") << "Un cochon.";
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf"
                                                   "fr.utf8=Un chien.\n")
                                     << "Un chien.";
    QTest::newRow("spaces around") << QByteArray("A dog.\nfr.utf8=  Un chien. \n") << "Un chien.";
    QTest::newRow("no final newline") << QByteArray("A dog.\nfr.utf8=Un chien.") << "Un chien.";
    QTest::newRow("regional only") << QByteArray("A dog.\nfr_CA.utf8=Un chien.\n") << "Un chien.";
    QTest::newRow("plain before regional")
        << QByteArray("A dog.\nfr_CA.utf8=Un pitou.\nfr.utf8=Un chien.\n") << "Un chien.";
    QTest::newRow("other languages only") << QByteArray("A dog.\nfrp.utf8=Un chin.\nde.utf8=Ein Hund.\n") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestSampleCatalogue::frenchDescription()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, french);
    QCOMPARE(SampleCatalogue::frenchDescription(text), french);
}

void TestSampleCatalogue::unknownNamesAreTidied()
{
    QCOMPARE(FrenchNames::speciesName(QStringLiteral("blackbird")), QStringLiteral("Merle"));
    QCOMPARE(FrenchNames::speciesName(QStringLiteral("heron_greatblue-2")), QStringLiteral("Heron greatblue 2"));
    QCOMPARE(FrenchNames::familyName(QStringLiteral("mammals")), QStringLiteral("Mammifères"));
    QCOMPARE(FrenchNames::familyName(QStringLiteral("space_critters")), QStringLiteral("Space critters"));
}

void TestSampleCatalogue::buildsCatalogueFromStampTree()
{
    const QString stamps = m_dir.filePath(QStringLiteral("stamps"));
    const QStringList stampFiles = filesUnder(stamps);
    const QString out = m_dir.filePath(QStringLiteral("run/data"));

    const RunResult run = runTool({out, stamps});
    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(
        readFile(QDir(out).filePath(QStringLiteral("korimo_data.json"))), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isObject());

    const QString credits = QStringLiteral(
        "Image et enregistrement : Tux Paint (paquet Debian tuxpaint-stamps-default), licence GPL-2+");
    auto species = [&](const QString& image, const QStringList& sounds, const QString& description) {
        return QJsonObject{{"image", image},
                           {"sons", QJsonArray::fromStringList(sounds)},
                           {"credits", credits},
                           {"description", description}};
    };
    const QJsonObject expected{
        {QStringLiteral("Oiseaux"),
         QJsonObject{
             {QStringLiteral("Merle"),
              species("/images/merle.png", {"/sons/oiseaux/merle.wav"}, QStringLiteral("Un merle."))},
             {QStringLiteral("Grand héron"), species("/images/grand-heron.png", {"/sons/oiseaux/grand-heron.wav"},
                                                     QStringLiteral("Un grand héron bleu."))},
             {QStringLiteral("Rare bird"), species("/images/rare-bird.png", {"/sons/oiseaux/rare-bird.wav"}, "")},
         }},
        {QStringLiteral("Mammifères"),
         QJsonObject{
             {QStringLiteral("Cochon"), species("/images/cochon.png",
                                                {"/sons/mammiferes/cochon-1.wav", "/sons/mammiferes/cochon-2.wav",
                                                 "/sons/mammiferes/cochon-3.wav"},
                                                QStringLiteral("Un cochon."))},
             {QStringLiteral("Vache"),
              species("/images/vache.png", {"/sons/mammiferes/vache-1.wav", "/sons/mammiferes/vache-2.wav"},
                      QStringLiteral("Une vache."))},
         }},
    };
    if (document.object() != expected)
        qWarning().noquote() << document.toJson();
    QCOMPARE(document.object(), expected);

    // Every path names a plain-ASCII file that exists below the data directory.
    static const QRegularExpression plainPath(QStringLiteral("^(/[a-z0-9.-]+)+$"));
    QStringList referenced;
    for (const QJsonValue& family : document.object())
        for (const QJsonValue& entry : family.toObject()) {
            referenced.append(entry[QLatin1String("image")].toString());
            for (const QJsonValue& sound : entry[QLatin1String("sons")].toArray())
                referenced.append(sound.toString());
        }
    for (const QString& path : qAsConst(referenced)) {
        QVERIFY2(plainPath.match(path).hasMatch(), qPrintable(path));
        QVERIFY2(QFileInfo(out + path).isFile(), qPrintable(path));
    }

    // Pictures are copied as they are, the base stamp's before a variant's.
    QCOMPARE(readFile(out + "/images/cochon.png"), QByteArray("picture mammals/pig.png"));
    QCOMPARE(readFile(out + "/images/grand-heron.png"), QByteArray("picture birds/heron_greatblue.png"));
    QCOMPARE(readFile(out + "/images/vache.png"), QByteArray("picture mammals/bovines/cow.png"));

    // Sounds are plain 16-bit PCM WAV files; the variants' lengths (0.1, 0.2
    // and 0.3 s at 8000 Hz) show they are in order, base stamp first.
    const QStringList pigSounds = {"cochon-1", "cochon-2", "cochon-3"};
    for (int i = 0; i < pigSounds.size(); ++i) {
        const QByteArray wav = readFile(out + "/sons/mammiferes/" + pigSounds.at(i) + ".wav");
        QVERIFY(wav.size() > 44);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 20), quint16(1)); // PCM
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), quint32(8000));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        const quint32 frames = qFromLittleEndian<quint32>(wav.constData() + 40) / 2;
        QVERIFY2(qAbs(int(frames) - 800 * (i + 1)) < 100, qPrintable(QString::number(frames)));
    }

    // Nothing was written beside the data directory, nor into the source tree.
    QCOMPARE(QDir(m_dir.filePath(QStringLiteral("run"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("data")});
    QCOMPARE(filesUnder(stamps), stampFiles);
    QStringList written = filesUnder(out);
    QStringList expectedFiles = {"korimo_data.json"};
    for (const QString& path : qAsConst(referenced))
        expectedFiles.append(path.mid(1));
    expectedFiles.sort();
    QCOMPARE(written, expectedFiles);
}

void TestSampleCatalogue::rerunIntoSameDirectorySucceeds()
{
    const QString stamps = m_dir.filePath(QStringLiteral("stamps"));
    const QString out = m_dir.filePath(QStringLiteral("rerun"));
    const RunResult first = runTool({out, stamps});
    QVERIFY2(first.exitCode == 0, qPrintable(first.standardError));
    const QByteArray catalogue = readFile(out + "/korimo_data.json");
    const QStringList files = filesUnder(out);

    const RunResult second = runTool({out, stamps});
    QVERIFY2(second.exitCode == 0, qPrintable(second.standardError));
    QCOMPARE(readFile(out + "/korimo_data.json"), catalogue);
    QCOMPARE(filesUnder(out), files);
}

void TestSampleCatalogue::missingSourceDirectoryFails()
{
    const QString out = m_dir.filePath(QStringLiteral("missing-source/data"));
    const RunResult run = runTool({out, m_dir.filePath(QStringLiteral("no-such-stamps"))});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.standardError.contains(QLatin1String("no-such-stamps")));
    QVERIFY(!QFileInfo::exists(out));
}

void TestSampleCatalogue::soxFailureFails()
{
    const QString stamps = m_dir.filePath(QStringLiteral("broken-stamps"));
    QVERIFY(writeFile(stamps + "/birds/crow.png", "picture"));
    QVERIFY(writeFile(stamps + "/birds/crow.txt", stampText("A crow.", "Un corbeau.")));
    QVERIFY(writeFile(stamps + "/birds/crow.ogg", "this is not an Ogg stream"));
    const QString out = m_dir.filePath(QStringLiteral("broken-out"));

    const RunResult run = runTool({out, stamps});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.standardError.contains(QLatin1String("crow.ogg")), qPrintable(run.standardError));
    QVERIFY(!QFileInfo::exists(out + "/korimo_data.json"));
    QVERIFY(!QFileInfo::exists(out + "/sons/oiseaux/corbeau.wav"));
}

void TestSampleCatalogue::usageErrorWithoutArguments()
{
    const RunResult run = runTool({});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.standardError.contains(QLatin1String("usage")));
}

QTEST_GUILESS_MAIN(TestSampleCatalogue)
#include "tst_samplecatalogue.moc"
