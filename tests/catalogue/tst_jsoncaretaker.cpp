/*
 * Drives JsonCaretaker through real files: a catalogue is written to disk, the object is made on
 * its path and data directory, buildIndex is called, then the answers, the signals and the shared
 * Track are compared with what is expected. Track is a singleton that sendPaths and openFiles
 * fill, so it outlives the caretaker and has to be destroyed between tests. The table-driven tests
 * come in pairs: the _data slot declares columns and rows, and its partner fetches them by the
 * same names and types. Signal spies are attached after the steps whose emissions must not be
 * counted.
 */
#include "catalogue/jsoncaretaker.h"
#include "catalogue/speciesorder.h"

#include "recording/track.h"

#include <QtTest>
#include <QAudioFormat>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

// Each test writes its catalogue into a fresh temporary directory laid out like
// the program's: <tmp>/data/korimo_data.json.
class TestJsonCaretaker : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around every data row, not just around every test function, so
    // rows share neither files nor Track contents.
    void init();
    void cleanup();

    void interfaceAsTheMenuSeesIt();
    void indexLifecycle();
    // QtTest finds this slot by its _data suffix, runs it once to build the rows and does not
    // count it as a test. Renaming one slot of a pair without the other would cut the test off
    // from its rows.
    void familiesInAscendingOrder_data();
    void familiesInAscendingOrder();
    void unreadablePathsGiveEmptyCatalogue_data();
    void unreadablePathsGiveEmptyCatalogue();
    void speciesOfFamily_data();
    void speciesOfFamily();
    void sendPathsFillsTrack_data();
    void sendPathsFillsTrack();
    void sendPathsStepOrder();
    void unknownSpeciesChangesNothing_data();
    void unknownSpeciesChangesNothing();
    void malformedCataloguesDegrade_data();
    void malformedCataloguesDegrade();
    void openedFilesMakeAPlaylist_data();
    void openedFilesMakeAPlaylist();
    void openedFilesLeaveTheCatalogue();
    void openedCatalogueReplacesTheCatalogue();

private:
    // Valid between init and cleanup only. The _data slots run before init, when tempDir is still
    // empty, so rows must not call this.
    QString dataDir() const { return tempDir->path() + "/data"; }
    QString jsonPath() const { return dataDir() + "/korimo_data.json"; }
    // The checks inside are QtTest macros that return from this helper alone. A failed write is
    // recorded as a test failure, but the calling test carries on.
    void writeCatalogue(const QByteArray& bytes);
    // An empty file at that path below the temporary directory, its folders made.
    QString touch(const QString& relativePath);

    // Held by pointer so that init can replace it for each row; destroying the object removes the
    // folder with all it contains.
    std::unique_ptr<QTemporaryDir> tempDir;
};

// A failure in here makes QtTest skip the test body, so the tests can rely on an existing, empty
// data folder.
void TestJsonCaretaker::init()
{
    tempDir = std::make_unique<QTemporaryDir>();
    QVERIFY(tempDir->isValid());
    QVERIFY(QDir(tempDir->path()).mkdir("data"));
}

void TestJsonCaretaker::cleanup()
{
    // Without this the next row would start with the species chosen by this one. indexLifecycle,
    // for one, expects the name in a new instance to be empty.
    Track::destroyInstance();
    tempDir.reset();
}

void TestJsonCaretaker::writeCatalogue(const QByteArray& bytes)
{
    QFile file(jsonPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Compares the number of bytes accepted. The data reaches the disk at the latest when the
    // QFile goes out of scope on return, before a test reads it through a caretaker.
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QString TestJsonCaretaker::touch(const QString& relativePath)
{
    const QString path = tempDir->filePath(relativePath);
    // mkpath also succeeds when the folders are already there, so several files can be made in one
    // folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QVERIFY expands to a plain return, which a function returning a QString cannot contain,
    // hence the hard stop with qFatal.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Makes lists of variants comparable with string lists and readable in failure output. The
// conversion hides the stored type, since a number would pass as its text; the type is therefore
// checked separately where it matters.
static QStringList strings(const QVariantList& list)
{
    QStringList result;
    for (const QVariant& value : list)
        result.append(value.toString());
    return result;
}

// The menu document calls the slots and reads signal arguments by name, so the
// method order, signatures and argument names are part of the interface.
void TestJsonCaretaker::interfaceAsTheMenuSeesIt()
{
    // No catalogue file is written here, because only the static meta-object is examined.
    JsonCaretaker caretaker(jsonPath(), dataDir());
    QCOMPARE(caretaker.parent(), nullptr);

    const QMetaObject* meta = caretaker.metaObject();
    QCOMPARE(QString(meta->className()), QString("JsonCaretaker"));

    // One row of the expected interface; the initialisers below follow the order of these fields.
    struct Expected
    {
        QMetaMethod::MethodType type;
        QByteArray signature;
        QByteArray returnType;
        QList<QByteArray> parameterNames;
    };
    // An empty parameter name stands for a parameter declared without one, as in soundsPath.
    // Signals come before slots because moc numbers them that way, and within each group the order
    // is that of declaration.
    const QList<Expected> expected = {
        {QMetaMethod::Signal, "sendNames(QVariantList,QVariantList)", "void", {"family", "species"}},
        {QMetaMethod::Signal, "soundsPath(QString,QStringList)", "void", {"", ""}},
        {QMetaMethod::Signal, "imagePath(QString)", "void", {"_path"}},
        {QMetaMethod::Signal, "name(QString)", "void", {"_name"}},
        {QMetaMethod::Signal, "copyrights(QString)", "void", {"_copyrights"}},
        {QMetaMethod::Signal, "newTrack()", "void", {}},
        {QMetaMethod::Signal, "newCatalogue()", "void", {}},
        {QMetaMethod::Slot, "sendPaths(QString)", "void", {"species"}},
        {QMetaMethod::Slot, "getFamily()", "QVariantList", {}},
        {QMetaMethod::Slot, "getEspeces(QString)", "QVariantList", {"family"}},
        {QMetaMethod::Slot, "speciesInOrder(QString)", "QVariantList", {"family"}},
        {QMetaMethod::Slot, "shownText(QString)", "QString", {"text"}},
    };
    // Subtracting the offset leaves out what QObject contributes. The exact count also guards
    // against additions: buildIndex, openFiles and openCatalogue are not in the table, so making
    // one of them a slot or invokable would fail here.
    QCOMPARE(meta->methodCount() - meta->methodOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        QCOMPARE(method.methodSignature(), expected[i].signature);
        QCOMPARE(method.methodType(), expected[i].type);
        QCOMPARE(method.access(), QMetaMethod::Public);
        QCOMPARE(QByteArray(method.typeName()), expected[i].returnType);
        QCOMPARE(method.parameterNames(), expected[i].parameterNames);
    }
    // Why there is nothing to show, read again when another catalogue is
    // opened, and why the files opened make no playlist.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 2);
    // Properties are numbered in declaration order, so problem has to be declared before
    // playlistNote.
    const QMetaProperty problem = meta->property(meta->propertyOffset());
    QCOMPARE(QByteArray(problem.name()), QByteArray("problem"));
    QCOMPARE(problem.type(), QVariant::String);
    // The notify signal is what makes a QML binding read the property again, so a binding on
    // problem is refreshed by newCatalogue and not by newTrack.
    QCOMPARE(problem.notifySignal().methodSignature(), QByteArray("newCatalogue()"));
    QVERIFY(!problem.isWritable());
    const QMetaProperty note = meta->property(meta->propertyOffset() + 1);
    QCOMPARE(QByteArray(note.name()), QByteArray("playlistNote"));
    QCOMPARE(note.type(), QVariant::String);
    QVERIFY(!note.isWritable());
}

void TestJsonCaretaker::indexLifecycle()
{
    // The families stand in the opposite order to the one expected below, so a list returned in
    // file order would be caught.
    writeCatalogue(R"({"Oiseaux": {"Merle": {"sons": ["/m.wav"]}, "Pie": {}}, "Insectes": {}})");
    JsonCaretaker caretaker(jsonPath(), dataDir());
    QSignalSpy imageSpy(&caretaker, &JsonCaretaker::imagePath);
    QSignalSpy newTrackSpy(&caretaker, &JsonCaretaker::newTrack);

    // Read but not indexed: nothing is known yet.
    QVERIFY(caretaker.getFamily().isEmpty());
    QVERIFY(caretaker.getEspeces("Oiseaux").isEmpty());
    // Merle is in the file, yet before indexing the call must behave as for an unknown name: no
    // signal, and Track left as it was.
    caretaker.sendPaths("Merle");
    QCOMPARE(imageSpy.count(), 0);
    QCOMPARE(newTrackSpy.count(), 0);
    QVERIFY(Track::instance()->getName().isEmpty());

    caretaker.buildIndex();
    const QVariantList families = caretaker.getFamily();
    const QVariantList species = caretaker.getEspeces("Oiseaux");
    QCOMPARE(strings(families), QStringList({"Insectes", "Oiseaux"}));
    // The comparison through strings() would accept any type convertible to text, so the stored
    // type is checked on its own.
    for (const QVariant& family : families)
        QCOMPARE(family.userType(), int(QMetaType::QString));
    // The species list is flat, with each name followed by its number of recordings: Pie has no
    // sons and gives 0, Merle has one path and gives 1. Names run in descending order, unlike the
    // families.
    QCOMPARE(species, QVariantList({"Pie", 0, "Merle", 1}));

    // Indexing again rebuilds the same index rather than doubling it.
    caretaker.buildIndex();
    QCOMPARE(caretaker.getFamily(), families);
    QCOMPARE(caretaker.getEspeces("Oiseaux"), species);
}

void TestJsonCaretaker::familiesInAscendingOrder_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("families");

    // The order is that of the code units: B is 0x42, Z 0x5A, a 0x61 and É 0xC9. Capitals
    // therefore precede small letters and É ends the list, where a locale-aware sort would mix
    // them.
    QTest::newRow("upper case, lower case, then accented")
        << QByteArray(u8R"({"b": {}, "a": {}, "É": {}, "B": {}, "e": {}, "Z": {}})")
        << QStringList({"B", "Z", "a", "b", "e", u8"É"});
    // U+1F600 is a surrogate pair starting with 0xD83D, below U+FF21.
    QTest::newRow("UTF-16 code units, not code points")
        << QByteArray(u8R"({"Ａ": {}, "😀": {}, "z": {}})") << QStringList({"z", u8"😀", u8"Ａ"});
    // Being a key of the top-level object is enough to be a family; the type of the value matters
    // only once its species are asked for.
    QTest::newRow("families of any value are listed")
        << QByteArray(R"({"x": 3, "a": "text", "m": null, "k": [1, 2], "c": true})")
        << QStringList({"a", "c", "k", "m", "x"});
    // Repeated keys here and below overwrite only empty or scalar values: Qt 5.15's
    // parser leaks a non-empty object or array that a later key replaces.
    QTest::newRow("repeated key listed once")
        << QByteArray(R"({"F": {}, "G": {}, "F": {"B": {}}})") << QStringList({"F", "G"});
    // An empty key is a name like another and sorts first, ahead of the blank, which is 0x20.
    QTest::newRow("empty and blank names")
        << QByteArray(R"({" ": {}, "": {}, "a": {}})") << QStringList({"", " ", "a"});
    QTest::newRow("byte order mark accepted")
        << QByteArray("\xEF\xBB\xBF{\"Oiseaux\": {}}") << QStringList({"Oiseaux"});
    QTest::newRow("CRLF line ends") << QByteArray("{\r\n\"Oiseaux\": {\r\n}\r\n}\r\n") << QStringList({"Oiseaux"});
    QTest::newRow("empty object") << QByteArray("{}") << QStringList();
    QTest::newRow("top-level array") << QByteArray(R"([{"Oiseaux": {}}])") << QStringList();
    QTest::newRow("top-level string") << QByteArray(R"("Oiseaux")") << QStringList();
    // The comma before the closing brace is not valid JSON. The whole document is refused, so
    // Oiseaux is not listed although it stands before the error.
    QTest::newRow("invalid JSON") << QByteArray(R"({"Oiseaux": {},})") << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestJsonCaretaker::familiesInAscendingOrder()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, families);

    writeCatalogue(json);
    JsonCaretaker caretaker(jsonPath(), dataDir());
    caretaker.buildIndex();
    QCOMPARE(strings(caretaker.getFamily()), families);
}

void TestJsonCaretaker::unreadablePathsGiveEmptyCatalogue_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fifo"); // made a FIFO without a writer first

    // A path without a leading slash is taken below the data directory by the test; one with a
    // slash is used as it is.
    QTest::newRow("missing file") << QString("missing.json") << false;
    QTest::newRow("directory") << QString(".") << false;
    // The row exists only where the device does. Reading it to the end would not finish, so the
    // test returning at all is part of what is checked.
    if (QFile::exists("/dev/zero"))
        QTest::newRow("endless device") << QString("/dev/zero") << false;
    // Opening it would wait for a writer that never comes.
    QTest::newRow("FIFO") << QString("korimo_data.json") << true;
}

void TestJsonCaretaker::unreadablePathsGiveEmptyCatalogue()
{
    QFETCH(QString, path);
    QFETCH(bool, fifo);

    const QString fullPath = path.startsWith('/') ? path : dataDir() + "/" + path;
    // The FIFO takes the catalogue's usual name, in the empty folder made by init. encodeName
    // gives the path in the bytes the system call expects.
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(fullPath).constData(), 0600), 0);
    JsonCaretaker caretaker(fullPath, dataDir());
    caretaker.buildIndex();
    QVERIFY(caretaker.getFamily().isEmpty());
}

void TestJsonCaretaker::speciesOfFamily_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QVariantList>("expected");

    // Sorted downwards the names are C, B, A, and each keeps its own count: 1, 2 and 0.
    QTest::newRow("descending, whatever the file order")
        << QByteArray(R"({"F": {"B": {"sons": ["/b1", "/b2"]}, "C": {"sons": ["/c"]}, "A": {}}})") << "F"
        << QVariantList({"C", 1, "B", 2, "A", 0});
    // Downwards by code unit: é is 0xE9, e 0x65, Z 0x5A and E 0x45.
    QTest::newRow("case and accents descending") << QByteArray(u8R"({"F": {"E": {}, "é": {}, "Z": {}, "e": {}}})")
                                                 << "F" << QVariantList({u8"é", 0, "e", 0, "Z", 0, "E", 0});
    QTest::newRow("not a family") << QByteArray(R"({"F": {"A": {}}})") << "G" << QVariantList();
    QTest::newRow("species name is not a family") << QByteArray(R"({"F": {"A": {}}})") << "A" << QVariantList();
    QTest::newRow("family name differs in case")
        << QByteArray(R"({"Oiseaux": {"A": {}}})") << "oiseaux" << QVariantList();
    QTest::newRow("family without species") << QByteArray(R"({"F": {}})") << "F" << QVariantList();
    QTest::newRow("family whose value is a number") << QByteArray(R"({"F": 12})") << "F" << QVariantList();
    QTest::newRow("family whose value is an array") << QByteArray(R"({"F": [{"A": {}}]})") << "F" << QVariantList();
    // A species is listed for its key alone. A value that is not an object has no recordings to
    // count, even when it is itself an array of paths, as for L.
    QTest::newRow("species whose value is not an object")
        << QByteArray(R"({"F": {"S": "sons", "N": 4, "L": ["/a.wav"]}})") << "F"
        << QVariantList({"S", 0, "N", 0, "L", 0});
    QTest::newRow("sons that are not an array")
        << QByteArray(R"({"F": {"S": {"sons": "/a.wav"}, "O": {"sons": {"a": "/a.wav"}}, "N": {"sons": null}}})") << "F"
        << QVariantList({"S", 0, "O", 0, "N", 0});
    // The count is the length of the array, seven here, although only the last element is a
    // string. sendPaths hands over the same number of paths, so the menu's figure and the playlist
    // agree.
    QTest::newRow("every element counts, whatever its type")
        << QByteArray(R"({"F": {"S": {"sons": [1, 2.5, true, null, {}, [], "/x.wav"]}}})") << "F"
        << QVariantList({"S", 7});
    // A species name belongs to the first family that has it, in sorted order. Alpha precedes
    // Beta, so Pie shows 1 even when listed under Beta, whose own entry has three sounds; Geai
    // exists in Beta alone and keeps its count.
    QTest::newRow("shared name counted from the first family")
        << QByteArray(R"({"Beta": {"Pie": {"sons": ["/b1", "/b2", "/b3"]}, "Geai": {"sons": ["/g"]}},
                         "Alpha": {"Pie": {"sons": ["/a"]}}})")
        << "Beta" << QVariantList({"Pie", 1, "Geai", 1});
    // B is 0x42 and b 0x62, so B comes first although the file names it second. Its S has no
    // sounds, which gives 0 under b as well.
    QTest::newRow("first family in code unit order, not file order")
        << QByteArray(R"({"b": {"S": {"sons": ["/1", "/2"]}}, "B": {"S": {}}})") << "b" << QVariantList({"S", 0});
    // The value 7 in family A still claims the name S, so the two sounds in B are not counted:
    // being first decides, not being usable.
    QTest::newRow("first family even when its entry is not an object")
        << QByteArray(R"({"B": {"S": {"sons": ["/1", "/2"]}}, "A": {"S": 7}})") << "B" << QVariantList({"S", 0});
    // The later values replace the earlier ones completely: T goes from a number to one sound, S
    // from an empty object to two.
    QTest::newRow("repeated species key: the later counts")
        << QByteArray(R"({"F": {"S": {}, "T": 3, "S": {"sons": ["/1", "/2"]}, "T": {"sons": ["/t"]}}})") << "F"
        << QVariantList({"T", 1, "S", 2});
    QTest::newRow("repeated family key: the later counts")
        << QByteArray(R"({"F": {}, "F": {"B": {"sons": ["/b"]}}})") << "F" << QVariantList({"B", 1});
}

void TestJsonCaretaker::speciesOfFamily()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, family);
    QFETCH(QVariantList, expected);

    writeCatalogue(json);
    JsonCaretaker caretaker(jsonPath(), dataDir());
    caretaker.buildIndex();
    const QVariantList result = caretaker.getEspeces(family);
    QCOMPARE(result, expected);
    // The menu shows the count as a number: names are strings, counts integers.
    for (int i = 0; i < result.size(); ++i)
        QCOMPARE(result[i].userType(), int(i % 2 == 0 ? QMetaType::QString : QMetaType::Int));

    // The menu's order holds the same pairs, in French order, and leaves
    // getEspeces' as it was, asked again after it.
    QCOMPARE(caretaker.speciesInOrder(family), SpeciesOrder::sorted(expected));
    // Asked a second time on purpose: the answer must not depend on whether the ordered list was
    // requested before.
    QCOMPARE(caretaker.speciesInOrder(family), SpeciesOrder::sorted(expected));
    QCOMPARE(caretaker.getEspeces(family), expected);
}

void TestJsonCaretaker::sendPathsFillsTrack_data()
{
    // Where a column is a QString, QtTest accepts a plain literal and stores it as one, so the
    // rows below can mix both.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("species");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("credits");
    QTest::addColumn<QString>("description");

    // Expected paths are given without the data directory, which the test puts in front.
    QTest::newRow("complete species") << QByteArray(u8R"({"Oiseaux": {"Merle noir": {"image": "/img/merle.png",
                           "sons": ["/sons/merle.wav", "/sons/merle-2.wav"],
                           "credits": "© Jean", "description": "Chante à l'aube.", "autre": 1}}})")
                                      << u8"Merle noir" << "/img/merle.png"
                                      << QStringList({"/sons/merle.wav", "/sons/merle-2.wav"}) << u8"© Jean"
                                      << u8"Chante à l'aube.";
    // Neither sorted nor made unique: /a.wav appears twice in the file and has to be handed over
    // twice, in its places.
    QTest::newRow("sounds keep file order")
        << QByteArray(R"({"F": {"S": {"sons": ["/z.wav", "/a.wav", "/m.wav", "/a.wav"]}}})") << "S"
        << "" << QStringList({"/z.wav", "/a.wav", "/m.wav", "/a.wav"}) << ""
        << "";
    QTest::newRow("missing members") << QByteArray(R"({"F": {"S": {}}})") << "S"
                                     << "" << QStringList() << ""
                                     << "";
    // A member of the wrong type counts as missing. In particular a single string under sons is
    // not taken for a list of one.
    QTest::newRow("members of other types")
        << QByteArray(R"({"F": {"S": {"image": 5, "sons": "/a.wav", "credits": ["c"], "description": {"d": 1}}}})")
        << "S"
        << "" << QStringList() << ""
        << "";
    QTest::newRow("species whose value is a string") << QByteArray(R"({"F": {"S": "/a.wav"}})") << "S"
                                                     << "" << QStringList() << ""
                                                     << "";
    // Numbers and booleans become their text, while null, an object or an array becomes an empty
    // string. Nothing is dropped: eleven elements give eleven paths, three of which are the bare
    // data directory.
    QTest::newRow("sounds that are not strings")
        << QByteArray(R"({"F": {"S": {"sons": [3, 1.5, -2, 1e20, 123456789012, true, false, null,
                                                   {"a": "/x"}, ["/y"], "/x.wav"]}}})")
        << "S"
        << "" << QStringList({"3", "1.5", "-2", "1e+20", "123456789012", "true", "false", "", "", "", "/x.wav"}) << ""
        << "";
    // Joining is plain concatenation, with no separator added and no normalising. With a data
    // directory ending in /data, a.wav becomes /dataa.wav and ../c.wav becomes /data../c.wav at
    // the end of the path.
    QTest::newRow("values without a leading slash run into the directory name")
        << QByteArray(R"({"F": {"S": {"image": "img.png", "sons": ["a.wav", "", "//b.wav", "../c.wav"]}}})") << "S"
        << "img.png" << QStringList({"a.wav", "", "//b.wav", "../c.wav"}) << ""
        << "";
    // Picture, sounds, credits and description must all come from Alpha, which sorts before Beta,
    // and not be mixed from the two entries.
    QTest::newRow("shared name served from the first family")
        << QByteArray(R"({"Beta": {"Pie": {"image": "/b.png", "sons": ["/b.wav"], "credits": "B", "description": "b"}},
                         "Alpha": {"Pie": {"image": "/a.png", "sons": ["/a.wav", "/a2.wav"], "credits": "A",
                                           "description": "a"}}})")
        << "Pie"
        << "/a.png" << QStringList({"/a.wav", "/a2.wav"}) << "A"
        << "a";

    // Texts are handed over as the menu lays them out: whole up to 20 000
    // characters, a pair of surrogates counting as one; beyond, cut there and
    // followed by their length. The name is the species' identifier and stays whole.
    const auto species = [](const QString& name, const QString& credits, const QString& description) {
        // Building the document through Qt gives correct escaping and encoding for the long texts,
        // which a hand-made literal would have to ensure itself.
        return QJsonDocument(QJsonObject{{"F", QJsonObject{{name, QJsonObject{{"credits", credits},
                                                                              {"description", description}}}}}})
            .toJson();
    };
    // One character outside the basic plane, stored as two code units. Repeated 20000 times it
    // fills 40000 units and must still pass uncut, which separates counting characters from
    // counting units.
    const QString bird = QStringLiteral("\U0001F426");
    QTest::newRow("texts at the bound") << species("S", QString(20000, 'c'), bird.repeated(20000)) << "S"
                                        << "" << QStringList() << QString(20000, 'c') << bird.repeated(20000);
    // 20001 letters lose one and get the note with 20 001; two million birds, four million units,
    // are reported as 2 000 000. The digits are grouped with U+202F, a narrow no-break space. The
    // name has 30000 characters and still has to match its key.
    QTest::newRow("texts over the bound")
        << species(QString(30000, 's'), QString(20001, 'c'), bird.repeated(2000000)) << QString(30000, 's') << ""
        << QStringList() << QString(20000, 'c') + QStringLiteral("… (texte abrégé : 20\u202f001 caractères en tout)")
        << bird.repeated(20000) + QStringLiteral("… (texte abrégé : 2\u202f000\u202f000 caractères en tout)");
}

void TestJsonCaretaker::sendPathsFillsTrack()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, species);
    QFETCH(QString, image);
    QFETCH(QStringList, paths);
    QFETCH(QString, credits);
    QFETCH(QString, description);

    // Values of an earlier species, which every step must overwrite.
    Track* track = Track::instance();
    // The stale path matters most for rows without sounds: there the list must be emptied, not
    // merely left alone.
    QStringList stalePaths{"/stale.wav"};
    track->setName("stale");
    track->setPaths(stalePaths);
    track->setCopyrights("stale credits");
    track->setDescription("stale description");

    writeCatalogue(json);
    JsonCaretaker caretaker(jsonPath(), dataDir());
    caretaker.buildIndex();
    // Attached after buildIndex, so the counts below concern the single sendPaths call.
    QSignalSpy imageSpy(&caretaker, &JsonCaretaker::imagePath);
    QSignalSpy newTrackSpy(&caretaker, &JsonCaretaker::newTrack);

    caretaker.sendPaths(species);

    QCOMPARE(imageSpy.count(), 1);
    // For rows with an empty image this expects the data directory itself: the signal is emitted
    // even when the species has no picture.
    QCOMPARE(imageSpy.at(0).at(0).toString(), dataDir() + image);
    QCOMPARE(newTrackSpy.count(), 1);
    QStringList fullPaths;
    for (const QString& path : paths)
        fullPaths.append(dataDir() + path);
    QCOMPARE(track->getName(), species);
    QCOMPARE(track->getPaths(), fullPaths);
    QCOMPARE(track->getCopyrights(), credits);
    QCOMPARE(track->getDescription(), description);
}

// The picture is announced after the name is stored and before the rest: the menu
// relies on newTrack alone for the texts, and the player controls for the paths.
void TestJsonCaretaker::sendPathsStepOrder()
{
    // Merle and Pie differ in every member, so each value seen during a step tells which species
    // it came from. Muet has neither picture nor sounds.
    writeCatalogue(R"({"F": {
        "Merle": {"image": "/merle.png", "sons": ["/m1.wav", "/m2.wav"], "credits": "Cm", "description": "Dm"},
        "Pie": {"image": "/pie.png", "sons": ["/p.wav"], "credits": "Cp", "description": "Dp"},
        "Muet": {"credits": "Cx"}}})");
    JsonCaretaker caretaker(jsonPath(), dataDir());
    caretaker.buildIndex();
    Track* track = Track::instance();

    // A recording loaded earlier stays: choosing a species touches only the species group.
    QAudioFormat format;
    format.setChannelCount(1);
    format.setSampleRate(22050);
    track->setFormat(format);
    QByteArray bytes = QByteArray::fromHex("0040");
    track->setData(bytes);
    // Kept as Track returns it, so the comparison at the end does not depend on how the bytes are
    // converted into samples.
    const QVector<qreal> samples = track->getData();

    // Gives Track a complete earlier species. Only then can a value not yet replaced be told from
    // one already set when Pie is chosen.
    caretaker.sendPaths("Merle");

    QSignalSpy imageSpy(&caretaker, &JsonCaretaker::imagePath);
    QSignalSpy newTrackSpy(&caretaker, &JsonCaretaker::newTrack);
    // What a receiver would find in Track at the moment of a signal, with both counters to show
    // which signal came first. The defaults of -1 cannot be mistaken for a real count.
    struct Seen
    {
        QString name;
        QStringList paths;
        QString copyrights;
        QString description;
        int imageCount = -1;
        int newTrackCount = -1;
    };
    QList<Seen> atImage;
    QList<Seen> atNewTrack;
    auto snapshot = [&] {
        return Seen{track->getName(),        track->getPaths(), track->getCopyrights(),
                    track->getDescription(), imageSpy.count(),  newTrackSpy.count()};
    };
    // Sender and receiver live in one thread, so the connection is direct: the lambda runs inside
    // the emission, before sendPaths goes on to its next step. A queued connection would see only
    // the final state.
    connect(&caretaker, &JsonCaretaker::imagePath, this, [&] { atImage.append(snapshot()); });
    connect(&caretaker, &JsonCaretaker::newTrack, this, [&] { atNewTrack.append(snapshot()); });

    caretaker.sendPaths("Pie");

    QCOMPARE(atImage.size(), 1);
    // At the picture signal newTrack has not been emitted; the name is already Pie's, while paths,
    // credits and description are still Merle's.
    QCOMPARE(atImage[0].newTrackCount, 0);
    QCOMPARE(atImage[0].name, QString("Pie"));
    QCOMPARE(atImage[0].paths, QStringList({dataDir() + "/m1.wav", dataDir() + "/m2.wav"}));
    QCOMPARE(atImage[0].copyrights, QString("Cm"));
    QCOMPARE(atImage[0].description, QString("Dm"));

    QCOMPARE(atNewTrack.size(), 1);
    // One picture signal already counted when newTrack arrives proves the order from the other
    // side, and by now all the values are Pie's.
    QCOMPARE(atNewTrack[0].imageCount, 1);
    QCOMPARE(atNewTrack[0].name, QString("Pie"));
    QCOMPARE(atNewTrack[0].paths, QStringList({dataDir() + "/p.wav"}));
    QCOMPARE(atNewTrack[0].copyrights, QString("Cp"));
    QCOMPARE(atNewTrack[0].description, QString("Dp"));
    QCOMPARE(imageSpy.at(0).at(0).toString(), dataDir() + "/pie.png");

    // Without picture or recordings every step still runs: the data directory
    // itself as the picture, an empty path list, then newTrack.
    caretaker.sendPaths("Muet");
    QCOMPARE(imageSpy.count(), 2);
    QCOMPARE(imageSpy.at(1).at(0).toString(), dataDir());
    QCOMPARE(newTrackSpy.count(), 2);
    QCOMPARE(atNewTrack[1].imageCount, 2);
    QCOMPARE(atNewTrack[1].name, QString("Muet"));
    QVERIFY(atNewTrack[1].paths.isEmpty());
    QCOMPARE(atNewTrack[1].copyrights, QString("Cx"));
    QVERIFY(atNewTrack[1].description.isEmpty());

    // Three species were chosen since the recording was loaded, and its samples and format must be
    // what they were.
    QCOMPARE(track->getData(), samples);
    QCOMPARE(track->getFormat(), format);
}

void TestJsonCaretaker::unknownSpeciesChangesNothing_data()
{
    QTest::addColumn<QString>("species");

    QTest::newRow("absent name") << "Corbeau";
    // Families and species are separate names: a key of the top-level object must not be found as
    // a species.
    QTest::newRow("family name") << "Oiseaux";
    QTest::newRow("other case") << "merle";
    QTest::newRow("empty name") << "";
    // Qt compares a null string equal to an empty one but can tell them apart, so both are tried.
    QTest::newRow("null string") << QString();
}

void TestJsonCaretaker::unknownSpeciesChangesNothing()
{
    QFETCH(QString, species);

    writeCatalogue(R"({"Oiseaux": {"Merle": {"image": "/m.png", "sons": ["/m.wav"], "credits": "C",
                                              "description": "D"}}})");
    JsonCaretaker caretaker(jsonPath(), dataDir());
    caretaker.buildIndex();
    // Gives Track known values, so that an unwanted change, including clearing, shows below. The
    // spies come after it and start from zero.
    caretaker.sendPaths("Merle");
    QSignalSpy imageSpy(&caretaker, &JsonCaretaker::imagePath);
    QSignalSpy newTrackSpy(&caretaker, &JsonCaretaker::newTrack);

    caretaker.sendPaths(species);

    QCOMPARE(imageSpy.count(), 0);
    QCOMPARE(newTrackSpy.count(), 0);
    Track* track = Track::instance();
    QCOMPARE(track->getName(), QString("Merle"));
    QCOMPARE(track->getPaths(), QStringList({dataDir() + "/m.wav"}));
    QCOMPARE(track->getCopyrights(), QString("C"));
    QCOMPARE(track->getDescription(), QString("D"));
}

// A literal with embedded NUL bytes, taken whole.
template<int N>
static QByteArray rawBytes(const char (&literal)[N])
{
    // N includes the terminating NUL of the literal, which is left off. Giving the length matters
    // because QByteArray would otherwise stop at the first NUL: the name row below has 11 bytes,
    // of which only 3 would remain.
    return QByteArray(literal, N - 1);
}

static QByteArray nested(const QByteArray& open, const QByteArray& close, int depth)
{
    // For example, nested("[", "]", 3) gives [[[]]].
    return open.repeated(depth) + close.repeated(depth);
}

void TestJsonCaretaker::malformedCataloguesDegrade_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("families");

    QTest::newRow("10000 nested arrays") << nested("[", "]", 10000) << QStringList();
    QTest::newRow("10000 nested objects") << nested("{\"a\":", "}", 10000) << QStringList();
    // The deep part lies under one species, yet family F is not listed either: the parser refuses
    // the document as a whole, so nothing of it is kept.
    QTest::newRow("10000 nested arrays under a species")
        << QByteArray("{\"F\": {\"S\": {\"sons\": " + nested("[", "]", 10000) + "}}}") << QStringList();
    QTest::newRow("invalid UTF-8 in a key") << QByteArray("{\"F\xff\xfe\": {\"S\": {}}}") << QStringList();
    // The bytes C0 AF are not valid UTF-8. One bad path is enough to reject the document, rather
    // than that recording alone.
    QTest::newRow("invalid UTF-8 in a path")
        << QByteArray("{\"F\": {\"S\": {\"sons\": [\"/a\xc0\xaf.wav\"]}}}") << QStringList();
    QTest::newRow("Latin-1 text") << QByteArray("{\"Oiseaux\": {\"Fauvette \xe0 t\xeate noire\": {}}}")
                                  << QStringList();
    // Little-endian with its byte order mark, so each ASCII character is followed by a NUL. The
    // last \0 is written out because rawBytes drops the one the compiler adds.
    QTest::newRow("UTF-16 text") << rawBytes("\xff\xfe{\0\"\0F\0\"\0:\0{\0}\0}\0") << QStringList();
    QTest::newRow("truncated") << QByteArray(R"({"F": {"S": {"sons": ["/a.wav", )") << QStringList();
    // Only white space may follow the top-level value, so the trailing NUL bytes invalidate an
    // otherwise correct object.
    QTest::newRow("NUL byte after the object") << rawBytes("{\"F\": {}}\0\0") << QStringList();
    // The parser lets a raw control character through inside a string.
    QTest::newRow("NUL byte inside a name")
        << rawBytes("{\"F\0G\": {}}") << QStringList({QString::fromUtf8("F\0G", 3)});

    // The fixed seed yields the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(20240607);
    // The contents start undefined; the loop below writes all 4096 bytes, with values from 0 to
    // 255.
    QByteArray noise(4096, Qt::Uninitialized);
    for (char& byte : noise)
        byte = char(random.bounded(256));
    QTest::newRow("random bytes") << noise << QStringList();

    // All six keys are families, but F alone has species. Among them s3 has no recordings, as its
    // sons is a number, and s4 has four.
    QTest::newRow("wrong types everywhere") << QByteArray(R"({"N": 1, "S": "x", "B": false, "Z": null, "A": [[], {}],
                         "F": {"s1": 2, "s2": [], "s3": {"image": [], "sons": 9, "credits": {}, "description": true},
                               "s4": {"sons": [[[[]]], {"a": {"b": []}}, -0.0, 1e308]}}})")
                                            << QStringList({"A", "B", "F", "N", "S", "Z"});
    // With the root object, the family, the species and the sons array around it, the nesting
    // reaches 1004 levels and is accepted, where 10000 is refused. The inner array counts as one
    // recording beside /a.wav.
    QTest::newRow("1000 nested arrays as one recording")
        << QByteArray("{\"F\": {\"S\": {\"sons\": [" + nested("[", "]", 1000) + ", \"/a.wav\"]}}}")
        << QStringList({"F"});
}

// Whatever the file holds, the whole menu can be walked: every family asked for
// its species and every species chosen, without a crash or a hang.
void TestJsonCaretaker::malformedCataloguesDegrade()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, families);

    writeCatalogue(json);
    JsonCaretaker caretaker(jsonPath(), dataDir());
    caretaker.buildIndex();
    QSignalSpy newTrackSpy(&caretaker, &JsonCaretaker::newTrack);

    const QVariantList found = caretaker.getFamily();
    QCOMPARE(strings(found), families);
    int speciesCount = 0;
    for (const QVariant& family : found) {
        const QVariantList species = caretaker.getEspeces(family.toString());
        // Names and counts alternate, so an odd size would make the loop below read past the end.
        QCOMPARE(species.size() % 2, 0);
        for (int i = 0; i < species.size(); i += 2) {
            caretaker.sendPaths(species[i].toString());
            ++speciesCount;
            // Every species listed must also be found by sendPaths; a name in the menu without an
            // entry behind it would leave this count behind.
            QCOMPARE(newTrackSpy.count(), speciesCount);
            // The number shown in the menu has to match the paths handed over, which fails if
            // counting and serving treat odd elements differently.
            QCOMPARE(Track::instance()->getPaths().size(), species[i + 1].toInt());
            for (const QString& path : Track::instance()->getPaths())
                QVERIFY(path.startsWith(dataDir()));
        }
    }
}

void TestJsonCaretaker::openedFilesMakeAPlaylist_data()
{
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("playlist");
    QTest::addColumn<QString>("note");

    // Stands for the temporary directory, which does not exist yet while the rows are built; the
    // test replaces it once init has made the folder.
    const QString root = QStringLiteral("@");
    // A file is taken as given, whatever it holds or whether it is there: the
    // player then treats it as it treats one named by a catalogue.
    QTest::newRow("files as given") << QStringList{"@/b.wav", "@/notes.txt", "@/manquant.flac"}
                                    << QStringList{"@/b.wav", "@/notes.txt", "@/manquant.flac"} << QString();
    // A folder: its recordings by name, not what else it holds, hidden files
    // or its subfolders.
    QTest::newRow("folder") << QStringList{"@/sons"}
                            << QStringList{"@/sons/A.FLAC", "@/sons/b-merle.wav", "@/sons/c-pie.mp3", "@/sons/d.ogg",
                                           "@/sons/e.opus"}
                            << QString();
    // The folder is expanded where it stands in the list, after the file opened before it. A.FLAC
    // shows that the ending is matched whatever its case.
    QTest::newRow("file then folder") << QStringList{"@/b.wav", "@/sons"}
                                      << QStringList{"@/b.wav",          "@/sons/A.FLAC", "@/sons/b-merle.wav",
                                                     "@/sons/c-pie.mp3", "@/sons/d.ogg",  "@/sons/e.opus"}
                                      << QString();
    // A single folder is named in the note, between French quotation marks set off by no-break
    // spaces; with several, as in the next row, the text stays general.
    QTest::newRow("folder without recording")
        << QStringList{"@/vide"} << QStringList{} << QString("Aucun enregistrement dans le dossier «\u00a0vide\u00a0»");
    QTest::newRow("two folders without recording") << QStringList{"@/vide", "@/sons/sous-dossier"} << QStringList{}
                                                   << QString("Aucun enregistrement parmi les fichiers ouverts");
}

void TestJsonCaretaker::openedFilesMakeAPlaylist()
{
    QFETCH(QStringList, opened);
    QFETCH(QStringList, playlist);
    QFETCH(QString, note);

    // Builds the same tree for every row. manquant.flac is left out deliberately, to show that a
    // missing file is still passed on.
    for (const char* name :
         {"b.wav", "notes.txt", "sons/b-merle.wav", "sons/A.FLAC", "sons/c-pie.mp3", "sons/d.ogg", "sons/e.opus",
          "sons/photo.jpg", "sons/.cache.wav", "sons/sous-dossier/f.wav", "vide/lisez-moi.txt"})
        touch(QString::fromLatin1(name));
    // Takes its list by value so that the placeholders are replaced in a copy and the fetched row
    // stays as it was.
    const auto rooted = [this](QStringList paths) {
        for (QString& path : paths)
            path.replace(QLatin1Char('@'), tempDir->path());
        return paths;
    };
    // Leaves the subfolder in place but empty, which the row with two folders without recording
    // depends on.
    QFile::remove(tempDir->filePath("sons/sous-dossier/f.wav"));

    // No catalogue is written for this test: making a playlist from opened files must not depend
    // on having one.
    JsonCaretaker caretaker(jsonPath(), dataDir());
    caretaker.buildIndex();
    QSignalSpy images(&caretaker, &JsonCaretaker::imagePath);
    QString noteAtAnnouncement;
    QStringList pathsAtAnnouncement;
    // Reads note and paths during the signal, since a listener may do so at once. Checking them
    // only after openFiles returned would miss a note set too late.
    connect(&caretaker, &JsonCaretaker::newTrack, this, [&] {
        noteAtAnnouncement = caretaker.playlistNote();
        pathsAtAnnouncement = Track::instance()->getPaths();
    });
    caretaker.openFiles(rooted(opened));

    QCOMPARE(pathsAtAnnouncement, rooted(playlist));
    QCOMPARE(noteAtAnnouncement, note);
    QCOMPARE(Track::instance()->getName(), QString("Fichiers ouverts"));
    QVERIFY(Track::instance()->getCopyrights().isEmpty());
    QVERIFY(Track::instance()->getDescription().isEmpty());
    // No picture.
    QCOMPARE(images.count(), 1);
    QCOMPARE(images.at(0).at(0).toString(), QString());
}

// The catalogue stays as it was: its families and species, and choosing a
// species again makes it current with its own picture and no note.
void TestJsonCaretaker::openedFilesLeaveTheCatalogue()
{
    writeCatalogue(R"({"Oiseaux": {"Merle": {"sons": ["/m.wav"], "image": "/m.png", "credits": "c"}}})");
    // Creates the folder with nothing in it but a hidden file, so opening it yields the note.
    touch("vide/.keep");
    JsonCaretaker caretaker(jsonPath(), dataDir());
    caretaker.buildIndex();
    caretaker.sendPaths("Merle");
    caretaker.openFiles({tempDir->filePath("vide")});
    QVERIFY(!caretaker.playlistNote().isEmpty());
    QCOMPARE(strings(caretaker.getFamily()), QStringList{"Oiseaux"});
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    QCOMPARE(caretaker.getEspeces("Oiseaux"), (QVariantList{"Merle", 1}));

    // Attached after openFiles, whose empty picture would otherwise be the first entry, so index 0
    // below is Merle's.
    QSignalSpy images(&caretaker, &JsonCaretaker::imagePath);
    caretaker.sendPaths("Merle");
    QCOMPARE(Track::instance()->getName(), QString("Merle"));
    QCOMPARE(Track::instance()->getPaths(), QStringList{dataDir() + "/m.wav"});
    QCOMPARE(Track::instance()->getCopyrights(), QString("c"));
    QCOMPARE(images.at(0).at(0).toString(), dataDir() + "/m.png");
    QVERIFY(caretaker.playlistNote().isEmpty());
}

// As --data would: the families, the species and the problem are the other
// folder's, and the playlist stays until a species of it is chosen.
void TestJsonCaretaker::openedCatalogueReplacesTheCatalogue()
{
    writeCatalogue(R"({"Oiseaux": {"Merle": {"sons": ["/m.wav"]}}})");
    const QString other = tempDir->filePath("autre");
    QVERIFY(QDir().mkpath(other));
    {
        // The inner block closes the file, and so flushes it, before the caretaker reads it.
        QFile file(other + "/korimo_data.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"Amphibiens": {"Rainette": {"sons": ["/r.wav", "/r2.wav"]}}, "Insectes": {}})");
    }
    JsonCaretaker caretaker(jsonPath(), dataDir());
    caretaker.buildIndex();
    caretaker.sendPaths("Merle");
    QSignalSpy catalogues(&caretaker, &JsonCaretaker::newCatalogue);
    QSignalSpy tracks(&caretaker, &JsonCaretaker::newTrack);

    // Takes the folder, not the file, and indexes the new catalogue itself: the families are
    // available below without another call to buildIndex.
    caretaker.openCatalogue(other);
    QCOMPARE(catalogues.count(), 1);
    // Changing the catalogue does not announce a track, so a recording being listened to is not
    // interrupted by a new playlist.
    QCOMPARE(tracks.count(), 0);
    QCOMPARE(strings(caretaker.getFamily()), (QStringList{"Amphibiens", "Insectes"}));
    QVERIFY(caretaker.getEspeces("Oiseaux").isEmpty());
    QCOMPARE(caretaker.getEspeces("Amphibiens"), (QVariantList{"Rainette", 2}));
    QVERIFY(caretaker.problem().isEmpty());
    QCOMPARE(Track::instance()->getName(), QString("Merle"));
    caretaker.sendPaths("Rainette");
    // The paths start with the other folder, so the data directory has to change together with the
    // index.
    QCOMPARE(Track::instance()->getPaths(), (QStringList{other + "/r.wav", other + "/r2.wav"}));

    // A folder without a catalogue says so, naming it.
    caretaker.openCatalogue(tempDir->filePath("ailleurs"));
    // This folder was not created. The earlier families must go all the same, not remain as if the
    // opening had not happened.
    QVERIFY(caretaker.getFamily().isEmpty());
    QVERIFY2(caretaker.problem().contains(tempDir->filePath("ailleurs")), qPrintable(caretaker.problem()));
    // The signal is emitted for a failed opening too; without it the menu would keep showing the
    // previous catalogue and no problem text.
    QCOMPARE(catalogues.count(), 2);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestJsonCaretaker)
#include "tst_jsoncaretaker.moc"
