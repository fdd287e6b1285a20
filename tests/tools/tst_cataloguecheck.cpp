// The catalogue tool's check: a catalogue with one problem of each kind gets
// each reported once, in French, at its place; a clean one gets none; a data
// folder that cannot be read is told apart from a bad catalogue. Pictures that
// korimo refuses (a FIFO, an SVG that names one, small files whose headers
// announce huge pictures) are reported with the reason, never waited for or
// decoded.

#include "tools/cataloguetool/cataloguecheck.h"
#include "tests/tools/sourcetree.h"
#include "tests/support/picturefixtures.h"
#include "tests/support/pngfixtures.h"
#include "tests/support/wavwriter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The `kinds` column holds a list of this type, which Qt's metatype system must know before
// addColumn() and QFETCH can carry it.
Q_DECLARE_METATYPE(CatalogueCheck::Kind)
Q_DECLARE_METATYPE(QList<CatalogueCheck::Kind>)

namespace {

// 0.05 s at 8000 Hz is 400 frames, 800 bytes. The rate and the single channel must agree with
// WavLayout's defaults, which fill the header.
QByteArray goodWav()
{
    WavLayout layout;
    layout.samples = toneSamples(0.05, 8000, 1);
    return layout.bytes();
}

// Format code 3 is IEEE floating point: 400 zero bytes are 100 mono frames of silence, 4 bytes
// each. The check is expected to accept it: the row with every entry problem names this file and
// lists no line for it.
QByteArray floatWav()
{
    WavLayout layout;
    layout.formatCode = 3;
    layout.bitsPerSample = 32;
    layout.samples = QByteArray(400, '\0');
    return layout.bytes();
}

// Needs the images folder to exist and to hold no tube.png yet, since mkfifo() makes no folder and
// fails on a name in use. writeFiles() therefore calls it last, after put() has made the folder,
// and dataFolder() gives each call a fresh one.
bool writeRefusedPictures(const QString& data)
{
    const QString fifo = data + "/images/tube.png";
    const QString inside = data + "/images/interieure.png";
    QFile png(inside);
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0
        || !PngFixtures::writeHuge(inside, 10000, 10000, Qt::green, Qt::blue) || !png.open(QIODevice::ReadOnly))
        return false;
    // The JPEG is encoded from 16 × 16 pixels and then declared 12000 × 12000; the icon is given
    // 16 × 16 around a PNG of 10000 × 10000. The SVG names the FIFO, so a reader that opened it
    // would wait for a writer that never comes.
    const QImage small = PictureFixtures::bands(QSize(16, 16), Qt::green, Qt::blue);
    return sourcetree::put(data + "/images/dessin.svg", PictureFixtures::svg(fifo))
           && sourcetree::put(
               data + "/images/progressive.jpg",
               PictureFixtures::withDeclaredSize(PictureFixtures::jpeg(small, true), QSize(12000, 12000)))
           && sourcetree::put(data + "/images/icone.png", PictureFixtures::icon(png.readAll(), QSize(16, 16)));
}

// A data folder with the recordings and pictures the catalogues below name.
bool writeFiles(const QString& data)
{
    // The bad files stand beside the good ones in each data folder, and a catalogue brings a
    // problem in by naming them. The clean test thus also shows that files no entry names raise
    // nothing.
    return sourcetree::put(data + "/sons/merle.wav", goodWav()) && sourcetree::put(data + "/sons/grive.wav", goodWav())
           && sourcetree::put(data + "/sons/flottant.wav", floatWav())
           && sourcetree::put(data + "/sons/casse.wav", "pas un enregistrement\n")
           && sourcetree::put(data + "/images/merle.png", sourcetree::picture("PNG"))
           && sourcetree::put(data + "/images/grive.jpg", sourcetree::picture("JPEG"))
           && sourcetree::put(data + "/images/abimee.png", "not a picture") && writeRefusedPictures(data);
}

// Shows what an entry may leave out or share without a problem: no image, no credits or
// description, one recording in two species, a family with no species.
const QByteArray cleanCatalogue = R"({
  "Oiseaux": {
    "Merle noir": {"image": "/images/merle.png", "sons": ["/sons/merle.wav"], "credits": "c", "description": "d"},
    "Grive musicienne": {"image": "/images/grive.jpg", "sons": ["/sons/grive.wav", "/sons/merle.wav"]},
    "Sans image": {"sons": ["/sons/grive.wav"]}
  },
  "Amphibiens": {}
})";

} // namespace

// Each check runs on a data folder of its own inside m_dir, so that one row's files cannot affect
// the next. The folder is filled before the CatalogueCheck is built on it.
class TestCatalogueCheck : public QObject
{
    Q_OBJECT

private slots:
    void cleanCatalogueHasNoProblem();
    void eachProblemOnce_data();
    void eachProblemOnce();
    void unreadableDataFolder();

private:
    QString dataFolder(const QByteArray& catalogue);

    QTemporaryDir m_dir;
    int m_folders = 0;
};

// Makes data-1, data-2 and so on, one per call. A null string means that a file could not be
// written, which the tests rule out before checking so as not to blame the catalogue.
QString TestCatalogueCheck::dataFolder(const QByteArray& catalogue)
{
    const QString data = m_dir.filePath(QStringLiteral("data-%1").arg(++m_folders));
    if (!writeFiles(data))
        return QString();
    // Null and empty differ here: QByteArray() leaves korimo_data.json out, for the row without a
    // catalogue and for the test that puts a folder in its place.
    if (!catalogue.isNull() && !sourcetree::put(data + "/korimo_data.json", catalogue))
        return QString();
    return data;
}

void TestCatalogueCheck::cleanCatalogueHasNoProblem()
{
    const QString data = dataFolder(cleanCatalogue);
    QVERIFY(!data.isEmpty());
    const CatalogueCheck check(data);
    QCOMPARE(check.outcome(), CatalogueCheck::Outcome::Clean);
    QVERIFY(check.problems().isEmpty());
    QCOMPARE(check.toJson(), QJsonArray());
}

// kinds[i] goes with lines[i], so both lists need the same length and order, while the order of
// the reports is free. A line need only be the start of the reported one, but must be long enough
// to match no other.
void TestCatalogueCheck::eachProblemOnce_data()
{
    using Kind = CatalogueCheck::Kind;
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QList<Kind>>("kinds");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("no catalogue") << QByteArray() << QList<Kind>{Kind::UnreadableCatalogue}
                                  << QStringList{"korimo_data.json : absent du dossier"};
    QTest::newRow("invalid JSON") << QByteArray("{\n  \"Oiseaux\": {\"Merle\": {}\n}\n")
                                  << QList<Kind>{Kind::InvalidJson}
                                  << QStringList{"korimo_data.json : JSON invalide, ligne 4"};
    QTest::newRow("top level is an array") << QByteArray("[{\"Oiseaux\": {}}]") << QList<Kind>{Kind::WrongType}
                                           << QStringList{"korimo_data.json : le catalogue doit être un objet"};
    // The file exists in the data folder's sons/; the missing slash alone makes it absent. The
    // expected text breaks off inside the parenthesis, leaving the rest of the advice uncompared.
    QTest::newRow("path without its slash")
        << QByteArray(R"({"Oiseaux": {"Merle noir": {"sons": ["sons/merle.wav"]}}})")
        << QList<Kind>{Kind::MissingRecording}
        << QStringList{"Oiseaux / Merle noir : enregistrement « sons/merle.wav » absent (un chemin doit commencer"};

    // One of every problem an entry can have, each in an entry of its own.
    QTest::newRow("every entry problem")
        << QByteArray(R"({
  "Oiseaux": {
    "Merle noir": {"image": "/images/merle.png", "sons": ["/sons/merle.wav"], "credits": 12},
    "Grive musicienne": {"image": "/images/grive.jpg", "sons": ["/sons/absent.wav"]},
    "Pic vert": {"image": "/images/merle.png", "sons": ["/sons/flottant.wav", "/sons/casse.wav"]},
    "Rouge-gorge": {"image": "/images/absente.png", "sons": ["/sons/grive.wav"]},
    "Mésange": {"image": "/images/abimee.png", "sons": ["/sons/grive.wav"]}
  },
  "Mammifères": "aucun",
  "Passereaux": {"Merle noir": {"image": "/images/merle.png", "sons": ["/sons/merle.wav"]}}
})") << QList<Kind>{Kind::WrongType,      Kind::WrongType,         Kind::MissingRecording,    Kind::RefusedRecording,
                    Kind::MissingPicture, Kind::UnreadablePicture, Kind::SpeciesInTwoFamilies}
        << QStringList{"famille Mammifères : doit être un objet (ses espèces), c'est un texte",
                       "Oiseaux / Merle noir : « credits » doit être un texte, c'est un nombre",
                       "Oiseaux / Grive musicienne : enregistrement « /sons/absent.wav » absent",
                       // Floating-point samples korimo decodes; a text file neither of its readers reads.
                       "Oiseaux / Pic vert : enregistrement « /sons/casse.wav » refusé : ni un fichier WAV, ni "
                       "un son d'un autre format que libsndfile décode (FLAC, Ogg, MP3, AIFF…)",
                       "Oiseaux / Rouge-gorge : image « /images/absente.png » absente",
                       "Oiseaux / Mésange : image « /images/abimee.png » illisible",
                       "Passereaux / Merle noir : aussi dans la famille « Oiseaux »"};
    // The sizes expected are those a decoder would face: the 12000 × 12000 the JPEG declares and
    // the 10000 × 10000 of the PNG inside the icon, not the icon's 16 × 16. The recording all four
    // entries name is good, so that only the pictures are reported.
    QTest::newRow("pictures korimo refuses")
        << QByteArray(R"({
  "Oiseaux": {
    "Merle noir": {"image": "/images/tube.png", "sons": ["/sons/merle.wav"]},
    "Grive musicienne": {"image": "/images/dessin.svg", "sons": ["/sons/merle.wav"]},
    "Pic vert": {"image": "/images/progressive.jpg", "sons": ["/sons/merle.wav"]},
    "Mésange": {"image": "/images/icone.png", "sons": ["/sons/merle.wav"]}
  }
})") << QList<Kind>{Kind::RefusedPicture, Kind::RefusedPicture, Kind::RefusedPicture, Kind::RefusedPicture}
        << QStringList{"Oiseaux / Merle noir : image « /images/tube.png » refusée : ce n'est pas un fichier ordinaire",
                       "Oiseaux / Grive musicienne : image « /images/dessin.svg » refusée : image SVG, un format que "
                       "korimo ne lit pas",
                       "Oiseaux / Pic vert : image « /images/progressive.jpg » refusée : JPEG progressif de 12000 × "
                       "12000 pixels : son décodeur prendrait",
                       "Oiseaux / Mésange : image « /images/icone.png » refusée : icône dont l'image PNG intérieure "
                       "fait 10000 × 10000 pixels"};

    // Names and texts longer than korimo shows whole; at the bound, nothing to say.
    const QString longFamily(20001, 'F');
    const QString longSpecies(20001, 's');
    const QString cutNote = QStringLiteral("… (texte abrégé : 20\u202f001 caractères en tout)");
    const QString overBound = QStringLiteral(
        "a 20\u202f001 caractères : korimo n'en montre que les 20\u202f000 premiers");
    // `credits` has exactly 20000 characters and gets no line; `description` has one more and
    // does. The long names are themselves cut to 20000 characters plus the note wherever a line
    // shows them, so the species appears cut in both of its lines.
    QTest::newRow("long texts")
        << QJsonDocument(
               QJsonObject{{longFamily, QJsonObject()},
                           {"Oiseaux", QJsonObject{{longSpecies, QJsonObject{{"credits", QString(20000, 'c')},
                                                                             {"description", QString(20001, 'd')}}}}}})
               .toJson()
        << QList<Kind>{Kind::LongText, Kind::LongText, Kind::LongText}
        << QStringList{"famille " + longFamily.left(20000) + cutNote + " : le nom de la famille " + overBound,
                       "Oiseaux / " + longSpecies.left(20000) + cutNote + " : le nom de l'espèce " + overBound,
                       "Oiseaux / " + longSpecies.left(20000) + cutNote + " : « description » " + overBound};

    // The parser keeps the last of two members of one name without a word.
    QTest::newRow("names written twice")
        << QByteArray(R"({
  "Oiseaux": {"Merle noir": {"sons": ["/sons/merle.wav"]}},
  "Amphibiens": {
    "Rainette": {"sons": ["/sons/grive.wav"], "sons": ["/sons/merle.wav"], "notes": {"a": 1, "a": 2}},
    "Crapaud": {"sons": ["/sons/grive.wav"]}, "Crapaud": {"sons": ["/sons/merle.wav"]},
    "Sonneur": {"description": "\"Oiseaux\": {}, \"Rainette\": {}"}
  },
  "Oiseaux": {"Grive musicienne": {"sons": ["/sons/grive.wav"]}},
  "Listes": [{"a": 1}, {"a": 2}]
})") << QList<Kind>{Kind::RepeatedKey, Kind::RepeatedKey, Kind::RepeatedKey, Kind::WrongType}
        << QStringList{"famille Oiseaux : écrite deux fois dans le catalogue : korimo ne lit que la dernière",
                       "Amphibiens / Crapaud : écrite deux fois dans la famille",
                       "Amphibiens / Rainette : « sons » écrit deux fois", "famille Listes : doit être un objet"};
    // Korimo says "Catalogue vide", and cannot open a family or species without a name.
    QTest::newRow("no family") << QByteArray("{}") << QList<Kind>{Kind::EmptyCatalogue}
                               << QStringList{"korimo_data.json : aucune famille : korimo montre « Catalogue vide »"};
    // The species without a name lists /sons/absent.wav, yet no missing recording is expected:
    // such an entry is reported for its name alone.
    QTest::newRow("empty names")
        << QByteArray(R"({"": {"Merle noir": {"sons": ["/sons/merle.wav"]}},
                         "Oiseaux": {"": {"sons": ["/sons/absent.wav"]}, "Grive": {"sons": ["/sons/grive.wav"]}}})")
        << QList<Kind>{Kind::EmptyName, Kind::EmptyName}
        << QStringList{"korimo_data.json : une famille a pour nom un texte vide : korimo ne peut pas l'ouvrir",
                       "famille Oiseaux : une espèce a pour nom un texte vide : korimo ne peut pas l'ouvrir"};
}

void TestCatalogueCheck::eachProblemOnce()
{
    QFETCH(QByteArray, catalogue);
    QFETCH(QList<CatalogueCheck::Kind>, kinds);
    QFETCH(QStringList, lines);

    const QString data = dataFolder(catalogue);
    QVERIFY(!data.isEmpty());
    const CatalogueCheck check(data);
    QCOMPARE(check.outcome(), CatalogueCheck::Outcome::Problems);

    // Filled side by side, so that an index found in one list serves the other.
    QStringList reported;
    QList<CatalogueCheck::Kind> reportedKinds;
    for (const CatalogueCheck::Problem& problem : check.problems()) {
        reported.append(problem.line());
        reportedKinds.append(problem.kind);
    }
    // The loop below finds each expected line once; the equal sizes add that nothing else was
    // reported. In the row of names written twice, this is what shows that the key repeated inside
    // "notes" and the names quoted in Sonneur's description raise no problem.
    QCOMPARE(reported.size(), lines.size());
    // Each expected line is there exactly once, with its kind.
    for (int i = 0; i < lines.size(); ++i) {
        const auto matching = std::count_if(reported.cbegin(), reported.cend(),
                                            [&](const QString& line) { return line.startsWith(lines.at(i)); });
        QVERIFY2(matching == 1, qPrintable(QStringLiteral("« %1 » reported %2 times in:\n%3")
                                               .arg(lines.at(i))
                                               .arg(matching)
                                               .arg(reported.join('\n'))));
        // The test above left exactly one match, so the search cannot end at cend() and the index
        // is valid in reportedKinds.
        const int index = int(std::find_if(reported.cbegin(), reported.cend(),
                                           [&](const QString& line) { return line.startsWith(lines.at(i)); })
                              - reported.cbegin());
        QCOMPARE(reportedKinds.at(index), kinds.at(i));
    }

    // The JSON form says the same, problem for problem.
    const QJsonArray json = check.toJson();
    QCOMPARE(json.size(), check.problems().size());
    // Compared by position, unlike the lines above: toJson() must keep the order of problems().
    for (int i = 0; i < json.size(); ++i) {
        const QJsonObject object = json.at(i).toObject();
        const CatalogueCheck::Problem& problem = check.problems().at(i);
        // A member missing from the object reads as an empty string, which equals an empty field:
        // a problem without a species passes whether "espece" is left out or written empty.
        QCOMPARE(object.value("probleme").toString(), CatalogueCheck::kindName(problem.kind));
        QCOMPARE(object.value("message").toString(), problem.message);
        QCOMPARE(object.value("famille").toString(), problem.family);
        QCOMPARE(object.value("espece").toString(), problem.species);
        QCOMPARE(object.value("fichier").toString(), problem.file);
    }
}

void TestCatalogueCheck::unreadableDataFolder()
{
    // Nothing creates this path. The failure shows both as the outcome and as a problem of its
    // own, so a caller that only lists problems still has one to show.
    const CatalogueCheck missing(m_dir.filePath(QStringLiteral("nowhere")));
    QCOMPARE(missing.outcome(), CatalogueCheck::Outcome::DataUnreadable);
    QCOMPARE(missing.problems().size(), 1);
    QCOMPARE(missing.problems().first().kind, CatalogueCheck::Kind::DataUnreadable);

    // A file where the folder should be.
    const QString file = m_dir.filePath(QStringLiteral("a-file"));
    QVERIFY(sourcetree::put(file, "x"));
    QCOMPARE(CatalogueCheck(file).outcome(), CatalogueCheck::Outcome::DataUnreadable);

    // A catalogue that is a folder is a bad catalogue in a readable folder.
    const QString data = dataFolder(QByteArray());
    // mkdir() fails on a name already taken, so this relies on the null catalogue given to
    // dataFolder(), which left korimo_data.json unwritten.
    QVERIFY(QDir(data).mkdir(QStringLiteral("korimo_data.json")));
    const CatalogueCheck folderCatalogue(data);
    QCOMPARE(folderCatalogue.outcome(), CatalogueCheck::Outcome::Problems);
    // One problem only: a catalogue that cannot be read is not also reported as invalid JSON or as
    // empty.
    QCOMPARE(folderCatalogue.problems().size(), 1);
    QCOMPARE(folderCatalogue.problems().first().kind, CatalogueCheck::Kind::UnreadableCatalogue);
}

// Runs with a QCoreApplication and no display, which is enough for QImage. The moc output is
// included after it because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestCatalogueCheck)
#include "tst_cataloguecheck.moc"
