// The catalogue tool's import: a source tree with every kind of file becomes a
// catalogue that the check finds clean and that the program's own catalogue
// service serves; a second import merges; a failed one changes nothing.

#include "tools/cataloguetool/cataloguecheck.h"
#include "tools/cataloguetool/catalogueimport.h"
#include "catalogue/jsoncaretaker.h"
#include "tools/cataloguetool/recordingverdict.h"
#include "tests/tools/sourcetree.h"
#include "tests/support/picturefixtures.h"
#include "tests/support/wavwriter.h"
#include "recording/track.h"
#include "recording/wavfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, just as an empty file does. catalogueOf() then
// returns an empty object, and the lookups in it give undefined values that fail the comparison
// with an expected entry.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject catalogueOf(const QString& data)
{
    return QJsonDocument::fromJson(contents(data + "/korimo_data.json")).object();
}

// What korimo reads but converts for the media player.
QByteArray bigEndianWavOf(double seconds)
{
    // RIFX is the big-endian form of a WAV file. Both bytes of a sample are 0x11, so a sample has
    // the same value in either byte order. The size is rounded down to whole samples before it is
    // doubled: 90 seconds make 3,969,000 samples and 7,938,000 bytes.
    WavLayout layout;
    layout.chunkId = "RIFX";
    layout.sampleRate = 44100;
    layout.samples = QByteArray(int(seconds * 44100) * 2, '\x11');
    return layout.bytes();
}

QByteArray wavOf(double seconds)
{
    // The length sets the size: 0.05 seconds at 8000 samples a second are 400 samples, and 250
    // seconds are 2,000,000. failedWriteChangesNothing() relies on the first being small and the
    // second large.
    WavLayout wav;
    wav.samples = toneSamples(seconds, 8000, 1);
    return wav.bytes();
}

} // namespace

// The tests call CatalogueImport directly, in their own process. run() says whether the import
// succeeded; the error text, the notes and the counters are read from the same object afterwards.
// Working in-process lets a test set a stop request or lower a limit around run().
class TestCatalogueImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void filesNamedAsTheSampleCatalogueNamesThem_data();
    void filesNamedAsTheSampleCatalogueNamesThem();
    void importsEveryKindOfFile();
    void unreadableRecordingsLeftOut();
    void mergesKeepingOrReplacing_data();
    void mergesKeepingOrReplacing();
    void failedImportChangesNothing_data();
    void failedImportChangesNothing();
    void leavesOutSpecialFiles_data();
    void leavesOutSpecialFiles();
    void longTextFilesCut_data();
    void longTextFilesCut();
    void nothingNewWritesNothing();
    void stoppedAtAnyStepChangesNothing();
    void failedWriteChangesNothing_data();
    void failedWriteChangesNothing();

private:
    // Only the path is put together; nothing is created. Several tests put the tag of the current
    // row in the name to keep rows apart, so a slash in a tag would add a folder level.
    QString folder(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Filled once by initTestCase() and read by several tests. A test that needs other files makes
    // a source of its own, since a change here would alter the counts importsEveryKindOfFile()
    // expects.
    QString m_source;
};

void TestCatalogueImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_source = folder(QStringLiteral("source"));
    const QString error = sourcetree::everyKind(m_source);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogueImport::filesNamedAsTheSampleCatalogueNamesThem_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("species");
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("soundPath");
    QTest::addColumn<QString>("picturePath");

    // The folder names are put in lower case, lose their accents and get hyphens for spaces: "Pic
    // épeiche" becomes pic-epeiche and "Tambour 2.wav" becomes tambour-2.wav. The picture goes
    // straight into the family's folder and takes the name of the species, not its own.
    QTest::newRow("accents and spaces") << QStringLiteral("Oiseaux") << QStringLiteral("Pic épeiche")
                                        << QStringLiteral("Tambour 2.wav")
                                        << QStringLiteral("/sons/oiseaux/pic-epeiche/tambour-2.wav")
                                        << QStringLiteral("/images/oiseaux/pic-epeiche.png");
    // Ligatures are spelt out, as the sample catalogue spells them.
    QTest::newRow("ligatures") << QStringLiteral("Mammifères") << QStringLiteral("Bœuf musqué")
                               << QStringLiteral("Œdicnème et bœuf.wav")
                               << QStringLiteral("/sons/mammiferes/boeuf-musque/oedicneme-et-boeuf.wav")
                               << QStringLiteral("/images/mammiferes/boeuf-musque.png");
}

void TestCatalogueImport::filesNamedAsTheSampleCatalogueNamesThem()
{
    QFETCH(QString, family);
    QFETCH(QString, species);
    QFETCH(QString, recording);
    QFETCH(QString, soundPath);
    QFETCH(QString, picturePath);

    const QString source = folder(QStringLiteral("names-source-") + QTest::currentDataTag());
    const QString place = source + '/' + family + '/' + species + '/';
    QVERIFY(sourcetree::sound(place + recording).isEmpty());
    QVERIFY(sourcetree::put(place + "photo.png", sourcetree::picture("PNG")));
    const QString data = folder(QStringLiteral("names-data-") + QTest::currentDataTag());
    CatalogueImport import(source, data, false);
    QVERIFY2(import.run(), qPrintable(import.errorString()));

    // The keys of the catalogue are the folder names untouched, accents included. The simplified
    // spelling applies to the paths of the files only.
    const QJsonObject entry = catalogueOf(data).value(family).toObject().value(species).toObject();
    QCOMPARE(entry.value("sons").toArray(), QJsonArray{soundPath});
    QCOMPARE(entry.value("image").toString(), picturePath);
    // The paths in the catalogue begin with a slash but count from the data folder, so the two are
    // joined as they stand.
    QVERIFY(QFileInfo::exists(data + soundPath));
    QVERIFY(QFileInfo::exists(data + picturePath));
}

void TestCatalogueImport::importsEveryKindOfFile()
{
    const QString data = folder(QStringLiteral("every-kind"));
    CatalogueImport import(m_source, data, false);
    QVERIFY2(import.run(), qPrintable(import.errorString()));
    QCOMPARE(import.importedSpecies(), 4);
    QCOMPARE(import.importedRecordings(), 10);
    // What korimo reads is copied, float, extensible, FLAC, Ogg and MP3 too;
    // only the RIFX file, which the media player may not play, is converted.
    QCOMPARE(import.convertedRecordings(), 1);
    // Nothing left out without a word.
    const QString notes = import.notes().join('\n');
    for (const char* leftOut : {"notes.odt", "lisez-moi.txt", "Sans enregistrement", "Latin-1"})
        QVERIFY2(notes.contains(QString::fromUtf8(leftOut)), qPrintable(notes));

    // The check is done by the time its object exists. The problems are gathered into lines before
    // the outcome is judged, so that a failure prints what was found.
    const CatalogueCheck check(data);
    QStringList problems;
    for (const CatalogueCheck::Problem& problem : check.problems())
        problems.append(problem.line());
    QVERIFY2(check.outcome() == CatalogueCheck::Outcome::Clean, qPrintable(problems.join('\n')));

    // The names are the folders' own, in UTF-8 in the file.
    QVERIFY(contents(data + "/korimo_data.json").contains("Rainette m\xc3\xa9ridionale"));

    // The program's catalogue service serves what was imported.
    JsonCaretaker service(data + "/korimo_data.json", data);
    service.buildIndex();
    QCOMPARE(service.getFamily(), (QVariantList{"Amphibiens", "Insectes", "Oiseaux"}));
    // A spy records only what is emitted after it is made, so it has to exist before the first
    // sendPaths().
    QSignalSpy pictures(&service, &JsonCaretaker::imagePath);
    for (const sourcetree::Expected& expected : sourcetree::everyKindSpecies()) {
        // The list is flat: the name of a species is followed by the number of its recordings.
        // This is why the count is read at index + 1.
        const QVariantList species = service.getEspeces(expected.family);
        const int index = int(species.indexOf(expected.species));
        QVERIFY2(index >= 0, qPrintable(expected.species));
        QCOMPARE(species.at(index + 1).toInt(), expected.recordings);

        service.sendPaths(expected.species);
        // sendPaths() leaves its result in the one shared Track, where the next call replaces it.
        // The list has to be copied out before another species is asked for.
        const QStringList paths = Track::instance()->getPaths();
        QCOMPARE(paths.size(), expected.recordings);
        for (const QString& path : paths) {
            QVERIFY2(path.startsWith(data + "/sons/"), qPrintable(path));
            QVERIFY2(RecordingVerdict(path).isAccepted(), qPrintable(path));
        }
        QVERIFY(pictures.last().first().toString().startsWith(data));
    }

    // Playing order is the files' order, and the WAVs korimo reads are copied byte for byte.
    service.sendPaths(QStringLiteral("Rainette méridionale"));
    const QStringList rainette = Track::instance()->getPaths();
    // The files in the source start with their number, so "1 chant.wav" is the first path and "4
    // chant 24 bits.wav" the one at index 3. Index 2, used further down, is the RIFX file.
    QCOMPARE(contents(rainette.first()), contents(m_source + "/Amphibiens/Rainette méridionale/1 chant.wav"));
    QCOMPARE(contents(rainette.at(3)), contents(m_source + "/Amphibiens/Rainette méridionale/4 chant 24 bits.wav"));
    // The float WAV keeps its samples, the FLAC its compression: byte for byte.
    service.sendPaths(QStringLiteral("Crapaud épineux"));
    const QStringList crapaud = Track::instance()->getPaths();
    QCOMPARE(crapaud.size(), 2);
    QVERIFY2(crapaud.first().endsWith(".wav") && crapaud.last().endsWith(".flac"), qPrintable(crapaud.join(' ')));
    QCOMPARE(contents(crapaud.first()), contents(m_source + "/Amphibiens/Crapaud épineux/flottant.wav"));
    QCOMPARE(contents(crapaud.last()), contents(m_source + "/Amphibiens/Crapaud épineux/stéréo.flac"));
    // The call for Crapaud épineux has replaced the contents of Track. Asking again makes the
    // description, the credits and the last picture below those of Rainette méridionale.
    service.sendPaths(QStringLiteral("Rainette méridionale"));
    // The converted RIFX file is now an ordinary 16-bit one.
    WavFile converted(nullptr);
    QVERIFY(converted.load(rainette.at(2)));
    QCOMPARE(converted.audioFormat().byteOrder(), QAudioFormat::LittleEndian);
    QCOMPARE(converted.audioFormat().sampleSize(), 16);
    QCOMPARE(Track::instance()->getDescription(), QStringLiteral("Une petite rainette au chant grave."));
    QCOMPARE(Track::instance()->getCopyrights(), QStringLiteral("Enregistré par Zoé Müller, CC BY 4.0"));
    QVERIFY(QImage(pictures.last().first().toString()).width() == 24);

    service.sendPaths(QStringLiteral("Pic épeiche"));
    QCOMPARE(Track::instance()->getDescription(), QStringLiteral("Il tambourine sur les troncs. À l'écoute."));
    QVERIFY(pictures.last().first().toString().endsWith(".jpg"));
    // No picture, no image member: the program shows none and the check is content.
    QVERIFY(!catalogueOf(data).value("Insectes").toObject().value("Grillon des champs").toObject().contains("image"));
}

void TestCatalogueImport::mergesKeepingOrReplacing_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("kept") << false;
    QTest::newRow("replaced") << true;
}

void TestCatalogueImport::mergesKeepingOrReplacing()
{
    QFETCH(bool, replace);
    const QString data = folder(replace ? QStringLiteral("merge-replace") : QStringLiteral("merge-keep"));
    QVERIFY(CatalogueImport(m_source, data, false).run());
    const QJsonObject before = catalogueOf(data);
    // The snapshot maps a path relative to the data folder to the bytes of the file, which lets
    // two states of the folder be compared as values.
    const QMap<QString, QByteArray> filesBefore = sourcetree::snapshot(data);

    // A second source: the same frog with another call, and a new bird.
    const QString second = folder(replace ? QStringLiteral("second-replace") : QStringLiteral("second-keep"));
    // The second source offers one recording for a species that has several. The number of entries
    // in "sons" thus tells a replaced species, which has exactly one, from a species with both
    // sets merged.
    QVERIFY(sourcetree::sound(second + "/Amphibiens/Rainette méridionale/nuit.flac").isEmpty());
    QVERIFY(sourcetree::put(second + "/Amphibiens/Rainette méridionale/description.txt", "Autre texte"));
    QVERIFY(sourcetree::sound(second + "/Oiseaux/Merle noir/chant.ogg").isEmpty());

    CatalogueImport import(second, data, replace);
    QVERIFY2(import.run(), qPrintable(import.errorString()));
    const QJsonObject after = catalogueOf(data);
    const QJsonObject rainetteBefore = before.value("Amphibiens").toObject().value("Rainette méridionale").toObject();
    const QJsonObject rainetteAfter = after.value("Amphibiens").toObject().value("Rainette méridionale").toObject();
    const QString notes = import.notes().join('\n');
    if (replace) {
        QCOMPARE(rainetteAfter.value("description").toString(), QStringLiteral("Autre texte"));
        QCOMPARE(rainetteAfter.value("sons").toArray().size(), 1);
        QVERIFY2(notes.contains("Remplacée"), qPrintable(notes));
    } else {
        // A kept species is kept whole. The other description and the new recording are both
        // ignored, and a note says so.
        QCOMPARE(rainetteAfter, rainetteBefore);
        QVERIFY2(notes.contains("Gardée"), qPrintable(notes));
    }
    // Everything else stays, the new bird joins, and no earlier file is touched.
    QCOMPARE(after.value("Insectes"), before.value("Insectes"));
    QCOMPARE(after.value("Amphibiens").toObject().value("Crapaud épineux"),
             before.value("Amphibiens").toObject().value("Crapaud épineux"));
    QVERIFY(after.value("Oiseaux").toObject().contains("Merle noir"));
    QVERIFY(after.value("Oiseaux").toObject().contains("Pic épeiche"));
    const QMap<QString, QByteArray> filesAfter = sourcetree::snapshot(data);
    // The loop goes over the earlier files, those of a replaced species included: their bytes must
    // still be there, and new recordings may not take their names. Files that were added are not
    // looked at. The catalogue is left out because it has to change.
    for (auto it = filesBefore.constBegin(); it != filesBefore.constEnd(); ++it) {
        if (it.key() != QLatin1String("korimo_data.json"))
            QCOMPARE(filesAfter.value(it.key()), it.value());
    }
    // This holds after a replacement too, so recordings the catalogue no longer names, but which
    // stay on disk, do not count as problems.
    QCOMPARE(CatalogueCheck(data).outcome(), CatalogueCheck::Outcome::Clean);
}

// Files that neither korimo nor sox reads, among good ones, are left out with
// their names and korimo's reason in French, never sox's English, and so is
// one sox converts to a form korimo still refuses; a species
// left with none is left out too; the import goes on.
void TestCatalogueImport::unreadableRecordingsLeftOut()
{
    const QString source = folder(QStringLiteral("unreadable-source"));
    const QString merle = source + "/Oiseaux/Merle noir/";
    QVERIFY(sourcetree::put(merle + "a chant.wav", wavOf(0.05)));
    QVERIFY(sourcetree::put(merle + "casse.wav", "pas un enregistrement\n"));
    QVERIFY(sourcetree::put(merle + "z abîmé.flac", "fLaC but nothing else"));
    // 0x7fffffff is 2147483647, the largest signed 32-bit number, used here as a sample rate. sox
    // can convert the file, but the result is still refused for its rate, which is the figure
    // quoted in the note expected below.
    WavLayout ultra;
    ultra.sampleRate = 0x7fffffff;
    ultra.samples = QByteArray(64, '\x10');
    QVERIFY(sourcetree::put(merle + "ultra.wav", ultra.bytes()));
    // This is the only recording of Grive. Once it is left out the species has nothing to play,
    // which leads to a second note, on the species itself.
    QVERIFY(sourcetree::put(source + "/Oiseaux/Grive/seul casse.mp3", QByteArray(3000, 'x')));
    const QString data = folder(QStringLiteral("unreadable-data"));
    CatalogueImport import(source, data, false);
    QVERIFY2(import.run(), qPrintable(import.errorString()));
    QCOMPARE(import.importedSpecies(), 1);
    QCOMPARE(import.importedRecordings(), 1);
    // ultra.wav went through sox but was then refused, and a conversion counts only when its
    // result is imported.
    QCOMPARE(import.convertedRecordings(), 0);

    const QString notes = import.notes().join('\n');
    QVERIFY2(notes.contains(QStringLiteral("Laissé de côté : %1casse.wav (ni korimo ni sox ne le lisent : ni un "
                                           "fichier WAV, ni un son d'un autre format que libsndfile décode (FLAC, "
                                           "Ogg, MP3, AIFF…))")
                                .arg(merle)),
             qPrintable(notes));
    // The check stops after the colon: for a damaged FLAC file it asks that a reason is
    // introduced, without fixing its wording.
    QVERIFY2(
        notes.contains(QStringLiteral("Laissé de côté : %1z abîmé.flac (ni korimo ni sox ne le lisent : ").arg(merle)),
        qPrintable(notes));
    QVERIFY2(notes.contains(QStringLiteral("Laissé de côté : %1ultra.wav (converti par sox, il reste refusé : korimo "
                                           "ne le joue pas : 2147483647 Hz")
                                .arg(merle)),
             qPrintable(notes));
    QVERIFY2(notes.contains(QStringLiteral("Laissé de côté : Oiseaux / Grive (aucun enregistrement lisible)")),
             qPrintable(notes));
    // These are pieces of messages that sox prints in English. Finding one in the notes would mean
    // that its output had been passed on to the user.
    for (const char* english : {"sox FAIL", "formats:", "can't open", "no handler"})
        QVERIFY2(!notes.contains(QLatin1String(english)), qPrintable(notes));

    const QJsonObject oiseaux = catalogueOf(data).value("Oiseaux").toObject();
    // The whole list of keys is compared, so Grive must be missing altogether and not be present
    // with an empty list of recordings.
    QCOMPARE(oiseaux.keys(), QStringList{"Merle noir"});
    QCOMPARE(oiseaux.value("Merle noir").toObject().value("sons").toArray(),
             QJsonArray{"/sons/oiseaux/merle-noir/a-chant.wav"});
    QCOMPARE(CatalogueCheck(data).outcome(), CatalogueCheck::Outcome::Clean);
}

// A row spoils either the source, with a file to add, or the existing catalogue, with bytes to put
// in its place. An empty file name adds nothing, and a null catalogue keeps the one the earlier
// import made.
void TestCatalogueImport::failedImportChangesNothing_data()
{
    QTest::addColumn<QString>("brokenFile");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QString>("error");

    // The broken file sorts after good ones, so that the run fails half-way.
    QTest::newRow("picture that is none")
        << QStringLiteral("Oiseaux/Merle noir/merle.png") << QByteArray("not a picture") << QByteArray() << "image";
    // A few kilobytes whose decoder would take gigabytes: judged before it is decoded.
    QTest::newRow("picture too large to decode")
        << QStringLiteral("Oiseaux/Merle noir/merle.jpg")
        << PictureFixtures::withDeclaredSize(
               PictureFixtures::jpeg(QImage::fromData(sourcetree::picture("PNG"), "PNG"), true), QSize(40000, 40000))
        << QByteArray() << "n'est pas une image que korimo montre";
    QTest::newRow("existing catalogue korimo cannot read")
        << QString() << QByteArray() << QByteArray("{\"Oiseaux\": ") << "check";
    // This catalogue is valid JSON, unlike the one in the row above, but the family holds a list.
    // The import cannot add a species to that, and the error has to name the family.
    QTest::newRow("existing family that is not an object")
        << QString() << QByteArray() << QByteArray("{\"Oiseaux\": [1, 2]}") << "Oiseaux";
    QTest::newRow("no species in the source")
        << QStringLiteral("Oiseaux/lisez-moi.txt") << QByteArray("x") << QByteArray() << "aucune espèce";
}

void TestCatalogueImport::failedImportChangesNothing()
{
    QFETCH(QString, brokenFile);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, catalogue);
    QFETCH(QString, error);

    // A catalogue made by an earlier import, or written by hand.
    const QString data = folder(QStringLiteral("failed-%1").arg(QTest::currentDataTag()));
    QVERIFY(CatalogueImport(m_source, data, false).run());
    // The test is for null and not for empty, so that a row could also ask for a catalogue with no
    // bytes at all.
    if (!catalogue.isNull())
        QVERIFY(sourcetree::put(data + "/korimo_data.json", catalogue));
    const QMap<QString, QByteArray> before = sourcetree::snapshot(data);
    const QByteArray catalogueBefore = contents(data + "/korimo_data.json");

    const QString source = folder(QStringLiteral("failing-source-%1").arg(QTest::currentDataTag()));
    // The expected error also serves as a switch here: the row on a source without species gets no
    // recordings. If the wording of that row changes, this comparison has to change with it, or
    // the source will contain species.
    if (error != QStringLiteral("aucune espèce")) {
        QVERIFY(sourcetree::sound(source + "/Oiseaux/Merle noir/a chant.ogg").isEmpty());
        QVERIFY(sourcetree::sound(source + "/Oiseaux/Merle noir/b cri.flac").isEmpty());
        QVERIFY(sourcetree::sound(source + "/Amphibiens/Grenouille rousse/coassement.flac").isEmpty());
    }
    if (!brokenFile.isEmpty())
        QVERIFY(sourcetree::put(source + QLatin1Char('/') + brokenFile, bytes));

    // Replacing is allowed in this run, so the import has leave to change entries that exist. A
    // failure must still leave them as they were.
    CatalogueImport import(source, data, true);
    QVERIFY(!import.run());
    QVERIFY2(import.errorString().contains(error), qPrintable(import.errorString()));
    QCOMPARE(contents(data + "/korimo_data.json"), catalogueBefore);
    // The two snapshots must have the same keys as well as the same bytes. A copied recording or a
    // temporary file left behind would therefore fail here, even with the catalogue intact.
    QCOMPARE(sourcetree::snapshot(data), before);
}

// The kind tells leavesOutSpecialFiles() how to make the file. The name decides what the import
// would take it for: a text, a recording or a picture.
void TestCatalogueImport::leavesOutSpecialFiles_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    // Each would block the import for ever, read without end or keep sox busy.
    QTest::newRow("description linked to a FIFO") << "description.txt"
                                                  << "link to FIFO"
                                                  << "tube nommé (FIFO)";
    QTest::newRow("credits linked to a device") << "credits.txt"
                                                << "link to /dev/zero"
                                                << "périphérique";
    QTest::newRow("recording linked to a device") << "cri.mp3"
                                                  << "link to /dev/zero"
                                                  << "périphérique";
    QTest::newRow("recording that is a FIFO") << "chant.wav"
                                              << "FIFO"
                                              << "tube nommé (FIFO)";
    QTest::newRow("picture that is a FIFO") << "photo.png"
                                            << "FIFO"
                                            << "tube nommé (FIFO)";
    QTest::newRow("link to nothing") << "nuit.flac"
                                     << "broken link"
                                     << "lien vers un fichier absent";
    // The system's own, or another program's; one a recording by its suffix.
    QTest::newRow("hidden file") << ".DS_Store"
                                 << "regular"
                                 << "(caché)";
    // The suffix alone would make this a recording. The leading dot has to be looked at first, or
    // the file would be reported as unreadable and not as hidden.
    QTest::newRow("hidden recording") << "._chant.wav"
                                      << "regular"
                                      << "(caché)";
    // Unlike the others, this file is not left out: its beginning is imported and the note says
    // that the rest was not read.
    QTest::newRow("text beyond the bound") << "credits.txt"
                                           << "long text"
                                           << "seul le début est lu";
}

void TestCatalogueImport::leavesOutSpecialFiles()
{
    QFETCH(QString, fileName);
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    const QString source = folder(QStringLiteral("special-%1").arg(QTest::currentDataTag()));
    const QString species = source + QStringLiteral("/Oiseaux/Merle noir/");
    WavLayout wav;
    wav.samples = toneSamples(0.05, 8000, 1);
    // This recording keeps the species worth importing whatever happens to the other file. Writing
    // it also creates the species folder, which mkfifo() and QFile::link() below need to exist.
    QVERIFY(sourcetree::put(species + "a chant.wav", wav.bytes()));
    const QByteArray path = QFile::encodeName(species + fileName);
    // The FIFO itself lies at the top of the source and only the link is in the species folder, so
    // the case tested is a link whose target is special.
    const QByteArray fifo = QFile::encodeName(source + QStringLiteral("/fifo"));
    if (kind == QLatin1String("FIFO")) {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == QLatin1String("link to FIFO")) {
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QVERIFY(QFile::link(QString::fromLocal8Bit(fifo), species + fileName));
    } else if (kind == QLatin1String("link to /dev/zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), species + fileName));
    } else if (kind == QLatin1String("broken link")) {
        QVERIFY(QFile::link(source + QStringLiteral("/nowhere.flac"), species + fileName));
    } else if (kind == QLatin1String("long text")) {
        // The file is ten bytes longer than one mebibyte: 1,048,586 bytes.
        QVERIFY(sourcetree::put(species + fileName, QByteArray(1024 * 1024 + 10, 'a')));
    } else {
        QVERIFY(sourcetree::put(species + fileName, "x"));
    }

    const QString data = folder(QStringLiteral("special-data-%1").arg(QTest::currentDataTag()));
    CatalogueImport import(source, data, false);
    QVERIFY2(import.run(), qPrintable(import.errorString()));
    QCOMPARE(import.importedRecordings(), 1);
    const QString notes = import.notes().join('\n');
    // Only the notes that mention this file are searched. A note on something else, such as the
    // FIFO at the top of the source, could otherwise supply the expected reason.
    const QString note = import.notes().filter(fileName).join('\n');
    QVERIFY2(note.contains(reason), qPrintable(notes));
    const QJsonObject entry = catalogueOf(data).value("Oiseaux").toObject().value("Merle noir").toObject();
    // A missing member gives an undefined value, which reads as an empty string. The check thus
    // accepts an entry without a description as well as one with an empty description.
    QVERIFY(entry.value("description").toString().isEmpty());
    QVERIFY(!entry.contains("image"));
    // A text that is too long is cut to 20000 characters, the same bound that longTextFilesCut()
    // tries from both sides.
    if (kind == QLatin1String("long text"))
        QCOMPARE(entry.value("credits").toString().size(), 20000);
    else
        QVERIFY(entry.value("credits").toString().isEmpty());
}

void TestCatalogueImport::longTextFilesCut_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    // Zeros added after the bytes, as a sparse file.
    QTest::addColumn<qint64>("zeros");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");

    const QString bird = QStringLiteral("\U0001F426");
    // The 20000 characters take 40000 bytes in UTF-8, so a bound counted in bytes would cut this
    // text. The line feed at the end makes one character more but is trimmed, so nothing is
    // reported as cut.
    QTest::newRow("at the bound, two bytes a character")
        << "description.txt" << QString(20000, QChar(0xe9)).toUtf8() + "\n"
        << qint64(0) << QString(20000, QChar(0xe9)) << false;
    // Korimo shows no more than this much, so no more is kept.
    QTest::newRow("over the bound, four bytes a character")
        << "credits.txt" << bird.repeated(20001).toUtf8() << qint64(0) << bird.repeated(20000) << true;
    // The phrase has 17 characters, so 2000 copies make 34000. The first 20000 hold 1176 whole
    // copies, 19992 characters, and then "Une desc". qint64(3) stands first so that the whole
    // product is computed in 64 bits; it would overflow a 32-bit int.
    QTest::newRow("3 GB") << "description.txt" << QByteArray("Une description. ").repeated(2000)
                          << qint64(3) * 1024 * 1024 * 1024
                          << QStringLiteral("Une description. ").repeated(2000).left(20000).trimmed() << true;
}

void TestCatalogueImport::longTextFilesCut()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, zeros);
    QFETCH(QString, text);
    QFETCH(bool, cut);

    const QString source = folder(QStringLiteral("long-source-%1").arg(QTest::currentDataTag()));
    const QString species = source + "/Oiseaux/Merle noir";
    QVERIFY(sourcetree::sound(species + "/chant.wav").isEmpty());
    QVERIFY(sourcetree::put(species + QLatin1Char('/') + fileName, bytes));
    QFile file(species + QLatin1Char('/') + fileName);
    // Growing a file by resize() fills it with zeros, and file systems with sparse files store no
    // data for them. With zeros at 0 the size stays as it is.
    QVERIFY(file.resize(bytes.size() + zeros));

    const QString data = folder(QStringLiteral("long-data-%1").arg(QTest::currentDataTag()));
    CatalogueImport import(source, data, false);
    QVERIFY2(import.run(), qPrintable(import.errorString()));
    const QString key = fileName == QLatin1String("credits.txt") ? "credits" : "description";
    QCOMPARE(catalogueOf(data).value("Oiseaux").toObject().value("Merle noir").toObject().value(key).toString(), text);
    // Said, naming the file.
    const QString notes = import.notes().join('\n');
    // The comparison works in both directions: a cut text must be reported with the path of its
    // file, and a text that fits must not be.
    QCOMPARE(notes.contains(QStringLiteral("Coupé : %1").arg(file.fileName())), cut);
    QCOMPARE(CatalogueCheck(data).outcome(), CatalogueCheck::Outcome::Clean);
}

void TestCatalogueImport::nothingNewWritesNothing()
{
    const QString data = folder(QStringLiteral("nothing-new"));
    const QString source = folder(QStringLiteral("nothing-new-source"));
    QVERIFY(sourcetree::put(source + "/Oiseaux/Grive/grive.wav", wavOf(0.05)));
    QVERIFY(CatalogueImport(source, data, false).run());

    // A folder one may read and not write, as a shared catalogue is.
    const bool root = ::geteuid() == 0;
    // The guard is set up before the folder is locked, so it also runs when a check or a skip
    // leaves the function early. The folder has to be writable again for m_dir to be removed at
    // the end.
    auto writable = qScopeGuard([&] {
        if (root)
            QProcess::execute(QStringLiteral("umount"), {data});
        else
            QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Root writes through permission bits, so for root the folder is bound onto itself with a
    // read-only mount, which stops root as well.
    if (root && QProcess::execute(QStringLiteral("mount"), {"--bind", "-o", "ro", data, data}) != 0)
        QSKIP("a read-only bind mount cannot be made here");
    if (!root)
        QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));

    // The source is the same and nothing may be replaced, so the one species is kept as it is. Any
    // attempt to write, even of an unchanged catalogue, would fail in this folder.
    CatalogueImport again(source, data, false);
    QVERIFY2(again.run(), qPrintable(again.errorString()));
    QVERIFY2(again.notes().join('\n').contains("Rien de nouveau"), qPrintable(again.notes().join('\n')));
}

void TestCatalogueImport::stoppedAtAnyStepChangesNothing()
{
    const QString data = folder(QStringLiteral("stopped"));
    QVERIFY(sourcetree::put(data + "/sons/grive.wav", wavOf(0.05)));
    QVERIFY(sourcetree::put(data + "/korimo_data.json", R"({"Oiseaux": {"Grive": {"sons": ["/sons/grive.wav"]}}})"));
    const QMap<QString, QByteArray> before = sourcetree::snapshot(data);

    // Copies, conversions and a picture in two families, some into folders
    // that exist already.
    const QString source = folder(QStringLiteral("stopped-source"));
    QVERIFY(sourcetree::put(source + "/Amphibiens/Grenouille rousse/a.wav", wavOf(0.05)));
    QVERIFY(sourcetree::sound(source + "/Amphibiens/Grenouille rousse/b.flac").isEmpty());
    QVERIFY(sourcetree::put(source + "/Oiseaux/Merle noir/a.wav", wavOf(0.05)));
    QVERIFY(sourcetree::put(source + "/Oiseaux/Merle noir/merle.png", sourcetree::picture("PNG")));
    QVERIFY(sourcetree::sound(source + "/Oiseaux/Merle noir/c.ogg").isEmpty());

    // Stopped at the first, second, … time it asks, until it asks no more.
    int stops = 0;
    // Each round lets the import go one question further. If a whole run asked 12 times, rounds 1
    // to 12 would be stopped and round 13 would finish with asked at 12. The answer stays true
    // from the chosen question on, so a stop once requested is never withdrawn.
    for (int stopAt = 1;; ++stopAt) {
        int asked = 0;
        CatalogueImport import(source, data, false);
        import.setStopRequest([&asked, stopAt] { return ++asked >= stopAt;
    });
    if (import.run()) {
        // A run that succeeds must not have been told to stop. If asked had reached stopAt, the
        // import would have got a yes and gone on regardless.
        QVERIFY(asked < stopAt);
        break;
    }
    QVERIFY2(import.wasStopped(), qPrintable(import.errorString()));
    QVERIFY2(import.errorString().contains("interrompu"), qPrintable(import.errorString()));
    // This also makes the next round valid: it uses the same data folder and must start from the
    // same state.
    QCOMPARE(sourcetree::snapshot(data), before);
    ++stops;
}
// Between species, recordings, copied blocks, during sox and before the move.
QVERIFY2(stops >= 8, qPrintable(QString::number(stops)));
// The loop ended with one complete import. Merle noir has joined Grive, so the many stopped runs
// have not kept the last one from succeeding.
QCOMPARE(catalogueOf(data).value("Oiseaux").toObject().keys(), (QStringList{"Grive", "Merle noir"}));
QCOMPARE(CatalogueCheck(data).outcome(), CatalogueCheck::Outcome::Clean);
}

// The obstacle is what stands in the way, and the trouble is the write meant to run into it: a
// copied recording, the output of sox or the catalogue. The last row needs no oversized file, so
// its trouble is empty.
void TestCatalogueImport::failedWriteChangesNothing_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("error");

    QTest::newRow("full disk, copying") << "full disk"
                                        << "copy"
                                        << "plus de place sur le disque";
    QTest::newRow("full disk, sox converting") << "full disk"
                                               << "sox"
                                               << "plus de place sur le disque";
    QTest::newRow("file size limit, copying") << "file size limit"
                                              << "copy"
                                              << "plus grand que ce que le système";
    QTest::newRow("file size limit, sox converting") << "file size limit"
                                                     << "sox"
                                                     << "taille des fichiers est limitée";
    QTest::newRow("file size limit, the catalogue") << "file size limit"
                                                    << "catalogue"
                                                    << "plus grand que ce que le système";
    // Found only when the files are moved into place, after the first species' are.
    QTest::newRow("file where a folder goes") << "file in the way" << QString() << "un fichier de ce nom existe déjà";
}

void TestCatalogueImport::failedWriteChangesNothing()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, trouble);
    QFETCH(QString, error);

    const QString data = folder(QStringLiteral("write-%1").arg(QTest::currentDataTag()));
    // The folder must exist before a file system can be mounted on it.
    QVERIFY(QDir().mkpath(data));
    // The unmounting is arranged before the mounting, so that each way out of the function after
    // it is covered. A tmpfs left in place would keep m_dir from being removed.
    auto unmount = qScopeGuard([&] {
        if (obstacle == QLatin1String("full disk"))
            QProcess::execute(QStringLiteral("umount"), {data});
    });
    if (obstacle == QLatin1String("full disk")
        && QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=3m", "tmpfs", data}) != 0)
        QSKIP("a small tmpfs cannot be mounted here (that needs root)");

    const QString first = folder(QStringLiteral("write-first-%1").arg(QTest::currentDataTag()));
    QVERIFY(sourcetree::put(first + "/Oiseaux/Grive/grive.wav", wavOf(0.05)));
    QVERIFY(CatalogueImport(first, data, false).run());
    // The recordings of Merle noir go into a folder of exactly this path. The species of
    // Amphibiens is moved into place before it, so the failure comes when there is already
    // something to undo.
    if (obstacle == QLatin1String("file in the way"))
        QVERIFY(sourcetree::put(data + "/sons/oiseaux/merle-noir", "in the way"));
    // The snapshot is taken after the obstacle is in place. The file in the way is thus part of
    // what the failed import has to leave alone.
    const QMap<QString, QByteArray> before = sourcetree::snapshot(data);

    const QString source = folder(QStringLiteral("write-source-%1").arg(QTest::currentDataTag()));
    QVERIFY(sourcetree::put(source + "/Amphibiens/Grenouille rousse/a.wav", wavOf(0.05)));
    QVERIFY(sourcetree::put(source + "/Oiseaux/Merle noir/a.wav", wavOf(0.05)));
    // Each large file is too big for its obstacle. At two bytes a sample the copied WAV has
    // 4,000,000 bytes of sound and the RIFX file has 7,938,000, while the tmpfs holds 3,145,728.
    // The description is cut to 20000 characters, which still takes the catalogue past 16,384
    // bytes.
    if (trouble == QLatin1String("copy"))
        QVERIFY(sourcetree::put(source + "/Oiseaux/Merle noir/b.wav", wavOf(250)));
    else if (trouble == QLatin1String("sox"))
        QVERIFY(sourcetree::put(source + "/Oiseaux/Merle noir/b.wav", bigEndianWavOf(90)));
    else if (trouble == QLatin1String("catalogue"))
        QVERIFY(sourcetree::put(source + "/Oiseaux/Merle noir/description.txt", QByteArray(100000, 'x')));

    CatalogueImport import(source, data, false);
    bool imported = true;
    if (obstacle == QLatin1String("file size limit")) {
        // Files of 16 KiB at most: the recordings a.wav fit, the rest does not.
        struct rlimit limit;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Only the soft limit is lowered. The hard limit keeps its value, because a process
        // without privileges could not raise it again afterwards.
        const struct rlimit small = {16 * 1024, limit.rlim_max};
        // By default this signal ends the process that writes past the limit. When it is ignored,
        // the write fails with an error the import can report. A child process inherits the limit,
        // and an ignored signal stays ignored when it executes another program.
        const auto previousAction = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is stored and judged after the limit is back. A failing check here would
        // return at once and leave the rest of the test program unable to write files over 16 KiB.
        imported = import.run();
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previousAction);
    } else {
        imported = import.run();
    }
    QVERIFY(!imported);
    QVERIFY2(import.errorString().contains(error), qPrintable(import.errorString()));
    // The snapshot covers files, so this also catches a partial copy or the unfinished output of
    // sox left under the data folder.
    QCOMPARE(sourcetree::snapshot(data), before);
}

// No display is needed: reading pictures with QImage works with a QCoreApplication alone.
QTEST_GUILESS_MAIN(TestCatalogueImport)
#include "tst_catalogueimport.moc"
