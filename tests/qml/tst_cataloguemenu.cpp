// The catalogue side of the menu document: family buttons, species list,
// picture, texts and the enlarged-picture overlay, driven by clicks on the real
// main window built over a catalogue written for each test.

#include "tests/support/menufixture.h"

#include "app/mainwidget.h"
#include "playback/playercontrols.h"
#include "tests/support/peakmemory.h"
#include "tests/support/pngfixtures.h"
#include "plots/spectrogramwidget.h"
#include "recording/track.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QLineEdit>
#include <QMimeData>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

#include <sys/stat.h>

namespace {

// Image.status values of Qt Quick.
constexpr int imageReady = 1;
// A missing or unreadable picture ends in this state, so the tests for bad paths wait for it as a
// definite outcome instead of timing out on a picture that stays loading.
constexpr int imageError = 3;
constexpr int imageLoading = 2;

// Two tests lean on this text: enlargedPictureFillsTheWindow() needs it to wrap onto more than one
// line even in a window 1920 pixels wide, and pictureThatIsNoFile() compares the label with it
// whole. Shortening it can break the first.
const QString longDescription = QStringLiteral(
    "Une description assez longue pour tenir sur plusieurs lignes : elle dit où vit l'espèce, ce qu'elle "
    "mange, quand elle chante et comment la reconnaître, de sorte que le texte doive passer à la ligne "
    "plus d'une fois dans une fenêtre de taille ordinaire, sans jamais sortir de l'écran.");

// The picture first, as the standard catalogue below reads best.
QJsonObject species(const QString& image, const QStringList& sounds, const QString& credits, const QString& description)
{
    // The fixture takes the sounds before the picture, so the first two arguments change places
    // here. Both orders must be kept in step if either signature changes.
    return CatalogueFixture::species(sounds, image, credits, description);
}

} // namespace

// Qt Test runs init(), one test function and cleanup() for each data row, so a row starts from a
// new fixture. A test writes its catalogue and pictures first and builds the MenuWindow
// afterwards, because the window reads the catalogue while it is being built. Slots ending in
// _data supply the rows of the test function with the same name.
class TestCatalogueMenu : public MenuTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadsWithoutMessages();
    void familiesAtStart();
    void familyClickRebuildsList_data();
    void familyClickRebuildsList();
    void speciesClickShowsSpecies();
    void speciesWithoutPictureOrRecordings();
    void pictureWithAwkwardPath_data();
    void pictureWithAwkwardPath();
    void pictureUrl_data();
    void pictureUrl();
    void overlayClosesOnAnyClick_data();
    void overlayClosesOnAnyClick();
    void overlaySwallowsClicks_data();
    void overlaySwallowsClicks();
    void enlargedPictureFillsTheWindow_data();
    void enlargedPictureFillsTheWindow();
    void pictureThatIsNoFile();
    void hugePictureLoadsAside();
    void unusableCatalogue_data();
    void unusableCatalogue();
    void noCatalogueSaysWhy_data();
    void noCatalogueSaysWhy();
    void openedFilesTakeTheSpeciesPlace_data();
    void openedFilesTakeTheSpeciesPlace();
    void openedFolderWithoutRecordingSaysSo();
    void openDialogOpensACatalogue();
    void labelSizes_data();
    void labelSizes();

private:
    // The catalogue most cases share: three families, one of them without
    // species, one species without picture or recordings.
    void writeStandardCatalogue();
    // Sends the drag and the drop of these paths' local-file URLs to the widget.
    static void dropOn(QWidget* target, const QStringList& paths);
    // The menu's "Ouvrir…" dialog, once it is open.
    QFileDialog* openDialog();
    // Clicks the dialog's "Ouvrir" button.
    static void pressOpen(QFileDialog* dialog);
    // One family, "Images", whose species are named after their pictures.
    void writePictureCatalogue(const QStringList& pictures);
    QAbstractItemModel* speciesModel() const;

    // Pieces of text, not whole messages: cleanup() lets a message through when it contains one of
    // them. init() empties the list, so what one row tolerates does not carry over to the next.
    QStringList toleratedMessages;
};

void TestCatalogueMenu::initTestCase()
{
    applyProgramLook();
}

void TestCatalogueMenu::init()
{
    // A failure in init() keeps the test function from running, so no test works on a fixture that
    // did not start.
    QVERIFY(startFixture());
    toleratedMessages.clear();
}

// A failure here counts against the test that has just run, which is how a QML warning fails a
// test whose own checks all passed.
void TestCatalogueMenu::cleanup()
{
    QStringList unexpected;
    const QStringList messages = endFixture();
    for (const QString& message : messages) {
        bool tolerated = false;
        // The list is a non-const member, and a range-for over it could detach its shared data;
        // qAsConst keeps the loop to const iterators.
        for (const QString& pattern : qAsConst(toleratedMessages))
            tolerated = tolerated || message.contains(pattern);
        if (!tolerated)
            unexpected.append(message);
    }
    // Checked after the loop and not inside it, so that the failure prints the unexpected messages
    // together, one on each line, and not just the first.
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
}

// The counts and names below are repeated in the tests: Alpha has three species, which gives
// "removed 0-2" in familyClickRebuildsList(), and Martinet has two recordings, which gives
// "Martinet - 2 fichier(s)" and the signal arguments (0, 2). A change here has to be followed
// there.
void TestCatalogueMenu::writeStandardCatalogue()
{
    fixture->writePng(QStringLiteral("/images/martinet.png"), 64, 48);
    fixture->writePng(QStringLiteral("/images/zosterops.png"), 40, 40);
    fixture->writePng(QStringLiteral("/images/grenouille.png"), 30, 60);
    for (const char* name : {"/sons/martinet-1.wav", "/sons/martinet-2.wav", "/sons/zosterops.wav",
                             "/sons/grenouille.wav", "/sons/crapaud.wav"})
        fixture->writeWav(QString::fromUtf8(name), 8000, 800);

    QJsonObject alpha;
    alpha.insert(QStringLiteral("Martinet"),
                 species(QStringLiteral("/images/martinet.png"),
                         {QStringLiteral("/sons/martinet-1.wav"), QStringLiteral("/sons/martinet-2.wav")},
                         QStringLiteral("Enregistrement : M. Dupont"),
                         QStringLiteral("Le martinet noir passe presque toute sa vie en vol.")));
    alpha.insert(QStringLiteral("Zostérops"),
                 species(QStringLiteral("/images/zosterops.png"), {QStringLiteral("/sons/zosterops.wav")},
                         QStringLiteral("Enregistrement : L. Martin"),
                         QStringLiteral("Petit passereau à l'œil cerclé de blanc.")));
    // The species with neither picture nor recordings. Its empty picture path, appended to the
    // data directory, gives the directory itself, which is how speciesWithoutPictureOrRecordings()
    // gets its image error.
    alpha.insert(QStringLiteral("Bécasse"), species(QString(), {}, QStringLiteral("Sans enregistrement"),
                                                    QStringLiteral("Aucune image ni aucun son.")));
    QJsonObject beta;
    beta.insert(QStringLiteral("Grenouille"),
                species(QStringLiteral("/images/grenouille.png"), {QStringLiteral("/sons/grenouille.wav")},
                        QStringLiteral("Enregistrement : C. Petit"), QStringLiteral("Une grenouille verte.")));
    // A recording but no picture, credits or description, so that one listed species has empty
    // strings for all its texts.
    beta.insert(QStringLiteral("Crapaud"),
                species(QString(), {QStringLiteral("/sons/crapaud.wav")}, QString(), QString()));

    QJsonObject catalogue;
    // Written out of order on purpose: the menu shows families sorted by name.
    catalogue.insert(QStringLiteral("Gamma"), QJsonObject());
    catalogue.insert(QStringLiteral("Beta"), beta);
    catalogue.insert(QStringLiteral("Alpha"), alpha);
    fixture->writeCatalogue(catalogue);
}

// Writes the catalogue but not the pictures: the caller puts those under /images, or leaves
// something else there. The species name is the file name up to its first dot, so "sujet.png" is
// listed as "sujet - 0 fichier(s)", and two pictures with the same base name would leave a single
// species.
void TestCatalogueMenu::writePictureCatalogue(const QStringList& pictures)
{
    QJsonObject family;
    for (const QString& picture : pictures)
        family.insert(QFileInfo(picture).baseName(),
                      species(QStringLiteral("/images/") + picture, {}, QStringLiteral("Crédits : Studio Exemple"),
                              longDescription));
    QJsonObject catalogue;
    catalogue.insert(QStringLiteral("Images"), family);
    fixture->writeCatalogue(catalogue);
}

// Gives the model behind the QML list as a C++ object, so tests can connect to its row signals.
// The result is null when the list is not found or its model is no item model, so callers that go
// on to use it should check it first.
QAbstractItemModel* TestCatalogueMenu::speciesModel() const
{
    QQuickItem* list = menu->item(QStringLiteral("speciesList"));
    return list ? qobject_cast<QAbstractItemModel*>(list->property("model").value<QObject*>()) : nullptr;
}

void TestCatalogueMenu::loadsWithoutMessages()
{
    writeStandardCatalogue();
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    QVERIFY(menu->view());
    // A document with errors still leaves a view object behind, so the status and the error list
    // are checked apart from the pointer.
    QCOMPARE(menu->view()->status(), QQuickWidget::Ready);
    QVERIFY(menu->view()->errors().isEmpty());
    QVERIFY(menu->root());
    QCOMPARE(menu->root()->objectName(), QStringLiteral("menuFiles"));
    // Checked by cleanup(): no error, warning or exception naming the document.
}

void TestCatalogueMenu::familiesAtStart()
{
    writeStandardCatalogue();
    menu = std::make_unique<MenuWindow>(fixture->dataDir());

    // Compared straight after construction, without waiting: the buttons must exist once the
    // window is built.
    QCOMPARE(menu->familyButtons(), QStringList({"Alpha", "Beta", "Gamma"}));

    // Two buttons per row: Alpha and Beta side by side, Gamma alone below Alpha.
    QQuickItem* alpha = menu->familyButton(QStringLiteral("Alpha"));
    QQuickItem* beta = menu->familyButton(QStringLiteral("Beta"));
    QQuickItem* gamma = menu->familyButton(QStringLiteral("Gamma"));
    // Checked before the positions are read, so that a missing button fails the test here and does
    // not crash it below.
    QVERIFY(alpha && beta && gamma);
    // Scene coordinates put the three buttons in one common system, whatever their parent items
    // are; plain x and y would be relative to each parent.
    const QPointF a = alpha->mapToScene(QPointF(0, 0));
    const QPointF b = beta->mapToScene(QPointF(0, 0));
    const QPointF g = gamma->mapToScene(QPointF(0, 0));
    QCOMPARE(b.y(), a.y());
    // At least one button width to the right, so the two do not overlap; a gap of any size between
    // them passes. The row below is checked the same way with the height.
    QVERIFY(b.x() >= a.x() + alpha->width());
    QVERIFY(g.y() >= a.y() + alpha->height());
    QCOMPARE(g.x(), a.x());

    // The first family in name order is checked at the start without a click, which is why its
    // species are the ones listed below.
    QVERIFY(alpha->property("checked").toBool());
    QVERIFY(!beta->property("checked").toBool());
    QVERIFY(!gamma->property("checked").toBool());

    // The first family's species, in French alphabetical order.
    QCOMPARE(menu->speciesEntries(),
             QStringList({"Bécasse - 0 fichier(s)", "Martinet - 2 fichier(s)", "Zostérops - 1 fichier(s)"}));

    // Nothing is chosen until the user clicks a species.
    QCOMPARE(Track::instance()->getName(), QString());
    QCOMPARE(menu->item(QStringLiteral("animal"))->property("source").toUrl(), QUrl());
    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(), QString());
    QCOMPARE(menu->item(QStringLiteral("description"))->property("text").toString(), QString());
    QCOMPARE(menu->item(QStringLiteral("infoLabel"))->property("text").toString(), QString());
    QVERIFY(!menu->item(QStringLiteral("zoomPix"))->isVisible());
}

// The three rows differ in what follows the removal: two insertions for Beta, three for Alpha and
// none for Gamma.
void TestCatalogueMenu::familyClickRebuildsList_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("another family") << "Beta" << QStringList({"Crapaud - 1 fichier(s)", "Grenouille - 1 fichier(s)"});
    // Clicking the family that is already checked still empties and refills the list, so the
    // events are the same as for a change of family and the button stays checked.
    QTest::newRow("the checked family again")
        << "Alpha" << QStringList({"Bécasse - 0 fichier(s)", "Martinet - 2 fichier(s)", "Zostérops - 1 fichier(s)"});
    QTest::newRow("a family without species") << "Gamma" << QStringList();
}

void TestCatalogueMenu::familyClickRebuildsList()
{
    QFETCH(QString, family);
    QFETCH(QStringList, entries);

    writeStandardCatalogue();
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    // The model is fetched before the click and listened to across it, so the test also requires
    // that the click refills this same model; a new model put in its place would leave the event
    // list empty.
    QAbstractItemModel* model = speciesModel();
    QVERIFY(model);

    // The whole list goes first, then the new entries come one by one.
    QStringList events;
    // The text holds both ends of the removed range, so one removal of three rows reads "removed
    // 0-2", while three removals of one row would give three events and fail the comparison.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [&events](const QModelIndex&, int first, int last) {
        events.append(QStringLiteral("removed %1-%2").arg(first).arg(last));
    });
    // Only the first row of an insertion is noted. Entries added in one batch would give a single
    // event where the test expects one for each entry.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [&events](const QModelIndex&, int first, int) { events.append(QStringLiteral("inserted %1").arg(first)); });

    QQuickItem* button = menu->familyButton(family);
    QVERIFY(button);
    menu->click(button);

    // Rows 0 to 2 are Alpha's three species, on show when the click comes. For Beta the full list
    // is then "removed 0-2", "inserted 0", "inserted 1".
    QStringList expectedEvents{QStringLiteral("removed 0-2")};
    for (int i = 0; i < entries.size(); ++i)
        expectedEvents.append(QStringLiteral("inserted %1").arg(i));
    QCOMPARE(events, expectedEvents);
    QCOMPARE(menu->speciesEntries(), entries);

    // One exclusive group: the clicked button is the only checked one.
    const QList<QQuickItem*> buttons = menu->items(QStringLiteral("familyButton"));
    // Goes through all the family buttons, so it catches both a clicked button left unchecked and
    // an earlier one left checked.
    for (QQuickItem* other : buttons)
        QCOMPARE(other->property("checked").toBool(), other == button);
}

void TestCatalogueMenu::speciesClickShowsSpecies()
{
    writeStandardCatalogue();
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    // The spy is made after the window, so signals sent while the window was being built are not
    // in the count.
    QSignalSpy loaded(menu->playerControls(), &PlayerControls::newIndexFile);

    QQuickItem* entry = menu->speciesEntry(QStringLiteral("Martinet - 2 fichier(s)"));
    QVERIFY(entry);
    menu->click(entry);

    QCOMPARE(Track::instance()->getName(), QStringLiteral("Martinet"));
    // The player controls rebuilt their playlist for the species, then loaded
    // its first recording.
    QCOMPARE(loaded.count(), 2);
    // The arguments are the current index and the number of recordings: the first of two. Both
    // signals carry the same pair, so the count above is what tells the two steps apart.
    QCOMPARE(loaded.first(), QVariantList({0, 2}));
    QCOMPARE(loaded.last(), QVariantList({0, 2}));

    // The card names the picture file; its image and the enlarged one are
    // read from it off the GUI thread.
    QQuickItem* card = menu->item(QStringLiteral("speciesCard"));
    QQuickItem* animal = menu->item(QStringLiteral("animal"));
    const QString picture = fixture->dataDir() + QStringLiteral("/images/martinet.png");
    // The card's source is set by the click itself and can be compared at once. The image status
    // has to be waited for, because the file is read on another thread.
    QCOMPARE(card->property("source").toUrl().toLocalFile(), picture);
    QTRY_COMPARE(animal->property("status").toInt(), imageReady);
    QQuickItem* zoomed = menu->item(QStringLiteral("animalZoom"));
    // The two images are compared with each other and not with a file path, since they go through
    // the picture provider while the card holds the local-file URL.
    QCOMPARE(zoomed->property("source").toUrl(), animal->property("source").toUrl());
    QTRY_COMPARE(zoomed->property("status").toInt(), imageReady);

    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(), QStringLiteral("Martinet"));
    QCOMPARE(menu->item(QStringLiteral("description"))->property("text").toString(),
             QStringLiteral("Le martinet noir passe presque toute sa vie en vol."));
    QCOMPARE(menu->item(QStringLiteral("infoLabel"))->property("text").toString(),
             QStringLiteral("Enregistrement : M. Dupont"));
    // Choosing a species gives the enlarged image its source but must not open the overlay; that
    // takes a click on the picture.
    QVERIFY(!menu->item(QStringLiteral("zoomPix"))->isVisible());

    // Another family replaces the list only: the chosen species stays on show.
    menu->click(menu->familyButton(QStringLiteral("Beta")));
    // The list now belongs to Beta while the card, the texts and the playlist still belong to
    // Martinet. The signal count staying at 2 shows that the player was not touched by the change
    // of family.
    QCOMPARE(menu->speciesEntries(), QStringList({"Crapaud - 1 fichier(s)", "Grenouille - 1 fichier(s)"}));
    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(), QStringLiteral("Martinet"));
    QCOMPARE(card->property("source").toUrl().toLocalFile(), picture);
    QCOMPARE(loaded.count(), 2);

    // A species of the new family replaces picture and texts.
    menu->click(menu->speciesEntry(QStringLiteral("Grenouille - 1 fichier(s)")));
    QCOMPARE(Track::instance()->getName(), QStringLiteral("Grenouille"));
    QCOMPARE(card->property("source").toUrl().toLocalFile(),
             fixture->dataDir() + QStringLiteral("/images/grenouille.png"));
    QTRY_COMPARE(animal->property("status").toInt(), imageReady);
    QCOMPARE(menu->item(QStringLiteral("description"))->property("text").toString(),
             QStringLiteral("Une grenouille verte."));
    QCOMPARE(menu->item(QStringLiteral("infoLabel"))->property("text").toString(),
             QStringLiteral("Enregistrement : C. Petit"));
}

void TestCatalogueMenu::speciesWithoutPictureOrRecordings()
{
    writeStandardCatalogue();
    // Its picture path is the data directory itself, which no image loader reads.
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    QSignalSpy loaded(menu->playerControls(), &PlayerControls::newIndexFile);

    QQuickItem* entry = menu->speciesEntry(QStringLiteral("Bécasse - 0 fichier(s)"));
    QVERIFY(entry);
    menu->click(entry);

    QCOMPARE(Track::instance()->getName(), QStringLiteral("Bécasse"));
    // One signal and not two as for Martinet: the playlist is rebuilt, but there is no first
    // recording to load afterwards. The pair (0, 0) stands for index 0 of an empty list.
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first(), QVariantList({0, 0}));
    // Both images are expected to fail, and the texts are checked after that, so a picture error
    // must not keep the name, description and credits from being shown.
    QTRY_COMPARE(menu->item(QStringLiteral("animal"))->property("status").toInt(), imageError);
    QTRY_COMPARE(menu->item(QStringLiteral("animalZoom"))->property("status").toInt(), imageError);
    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(), QStringLiteral("Bécasse"));
    QCOMPARE(menu->item(QStringLiteral("description"))->property("text").toString(),
             QStringLiteral("Aucune image ni aucun son."));
    QCOMPARE(menu->item(QStringLiteral("infoLabel"))->property("text").toString(),
             QStringLiteral("Sans enregistrement"));
}

// Each name holds something that changes its meaning when a path is pasted into a URL without
// encoding. The paths start with a slash because they are appended to the data directory.
void TestCatalogueMenu::pictureWithAwkwardPath_data()
{
    QTest::addColumn<QString>("picture");

    QTest::newRow("spaces") << "/images/avec des espaces.png";
    // Left as it is, the hash would start the fragment, and the path would end at "numéro".
    QTest::newRow("hash") << "/images/numéro#1.png";
    // Two traps in one name: "%25" would be decoded to a single "%" if it were not encoded again,
    // and the last "%" is followed by ".p", which is no valid escape.
    QTest::newRow("percent escape look-alike") << "/images/100%25 pur%.png";
    // Left as it is, the question mark would start the query and cut ".png" off the path.
    QTest::newRow("question mark") << "/images/quoi?.png";
    QTest::newRow("accented letters") << "/images/éléphant d'Afrique.png";
    // The directories need the same encoding as the file name, but the slashes between them must
    // stay slashes.
    QTest::newRow("awkward directories") << "/dossier #2/sous dossier é/photo.png";
}

void TestCatalogueMenu::pictureWithAwkwardPath()
{
    QFETCH(QString, picture);

    // The fixture returns the full path of the file it wrote, and this is the value the card's URL
    // must decode back to.
    const QString path = fixture->writePng(picture, 32, 32);
    QJsonObject family;
    // The catalogue is built by hand because writePictureCatalogue() puts its pictures under
    // /images and names the species after the file; here the directory varies and the listed name
    // has to stay the same for all rows.
    family.insert(QStringLiteral("Sujet"),
                  species(picture, {}, QStringLiteral("crédits"), QStringLiteral("description")));
    QJsonObject catalogue;
    catalogue.insert(QStringLiteral("Images"), family);
    fixture->writeCatalogue(catalogue);
    menu = std::make_unique<MenuWindow>(fixture->dataDir());

    QQuickItem* entry = menu->speciesEntry(QStringLiteral("Sujet - 0 fichier(s)"));
    QVERIFY(entry);
    menu->click(entry);

    const QUrl source = menu->item(QStringLiteral("speciesCard"))->property("source").toUrl();
    QVERIFY2(source.isLocalFile(), qPrintable(source.toString()));
    // Decoding the URL must give back the very path that was written: a "#" goes out as "%23" and
    // returns as "#". A character encoded twice or not at all shows up as a difference here.
    QCOMPARE(source.toLocalFile(), path);
    // The picture provider finds the same file.
    QTRY_COMPARE(menu->item(QStringLiteral("animal"))->property("status").toInt(), imageReady);
    QTRY_COMPARE(menu->item(QStringLiteral("animalZoom"))->property("status").toInt(), imageReady);
}

// These paths need not exist, as the test calls the conversion function directly and opens
// nothing. That lets the drive-letter row run on any platform.
void TestCatalogueMenu::pictureUrl_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");

    QTest::newRow("plain absolute path") << "/data/img/a.png"
                                         << "file:///data/img/a.png";
    // The path has no leading slash, so one has to be added: with just two slashes after "file:",
    // the "C:" would be read as the host.
    QTest::newRow("drive letter") << "C:/data/img/a.png"
                                  << "file:///C:/data/img/a.png";
    // The percent sign has to be encoded as well. If it stayed as it is, "%e." would look like a
    // broken escape when the URL is decoded.
    QTest::newRow("space, hash, percent") << "/data/a b/c#d%e.png"
                                          << "file:///data/a%20b/c%23d%25e.png";
    // One letter becomes two escapes, since URLs encode the UTF-8 bytes of "é", which are C3 and
    // A9.
    QTest::newRow("accented letter") << "/data/é.png"
                                     << "file:///data/%C3%A9.png";
}

void TestCatalogueMenu::pictureUrl()
{
    QFETCH(QString, path);
    QFETCH(QString, url);

    writeStandardCatalogue();
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    QVariant result;
    QQuickItem* card = menu->item(QStringLiteral("speciesCard"));
    QVERIFY(card);
    // Functions declared in QML take and return QVariant when called from C++, so the argument
    // types must be spelled this way for the call to be found. If no function matches,
    // invokeMethod returns false and the check fails before the empty result is compared.
    QVERIFY(QMetaObject::invokeMethod(card, "pictureUrl", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, path)));
    QCOMPARE(result.toString(), url);
}

void TestCatalogueMenu::overlayClosesOnAnyClick_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("background") << "zoomPix";
    QTest::newRow("picture") << "animalZoom";
    QTest::newRow("description") << "description";
    QTest::newRow("credits") << "infoLabel";
}

void TestCatalogueMenu::overlayClosesOnAnyClick()
{
    QFETCH(QString, target);

    writeStandardCatalogue();
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    // A species is chosen first so that there is a picture to click and there are texts to show in
    // the overlay.
    menu->click(menu->speciesEntry(QStringLiteral("Martinet - 2 fichier(s)")));

    QQuickItem* overlay = menu->item(QStringLiteral("zoomPix"));
    QQuickItem* animal = menu->item(QStringLiteral("animal"));
    menu->click(animal);
    QVERIFY(overlay->isVisible());
    // Over the whole window, plots included.
    QVERIFY(menu->overlayView()->isVisible());
    // The overlay view's geometry is relative to its parent, so equality with the window's
    // rectangle means that it starts at the top left corner and reaches all four edges.
    QCOMPARE(menu->overlayView()->geometry(), menu->window().rect());
    // The QML item inside the view is checked separately, since a view of the right size could
    // still hold a smaller item. The casts are there because QCOMPARE needs both sides to have the
    // same type.
    QCOMPARE(overlay->width(), qreal(menu->window().width()));
    QCOMPARE(overlay->height(), qreal(menu->window().height()));
    QCOMPARE(menu->item(QStringLiteral("animalZoom"))->property("source").toUrl(), animal->property("source").toUrl());
    QVERIFY(menu->item(QStringLiteral("description"))->isVisible());

    QQuickItem* item = menu->item(target);
    QVERIFY(item);
    // The picture covers the middle of the overlay, so a click at the centre would test the
    // picture again. The point (5, 5) near the corner lands on the bare background.
    if (item == overlay)
        menu->clickAt(item, QPointF(5, 5));
    else
        menu->click(item);
    // Both must go: if the item were hidden but the view left visible, the view would still lie
    // over the window and its widgets.
    QVERIFY(!overlay->isVisible());
    QVERIFY(!menu->overlayView()->isVisible());

    // It opens again on the next click on the picture.
    menu->click(animal);
    // A second opening shows that closing leaves nothing behind that blocks the next click.
    QVERIFY(overlay->isVisible());
}

// One control of each kind that lies beneath the overlay. The checks at the end of the test cover
// an effect of each of them, and all of them run for every row.
void TestCatalogueMenu::overlaySwallowsClicks_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("family button") << "familyButton";
    QTest::newRow("species entry") << "speciesEntry";
    QTest::newRow("play button") << "playButton";
    QTest::newRow("configuration button") << "controlVisibility";
}

void TestCatalogueMenu::overlaySwallowsClicks()
{
    QFETCH(QString, target);

    writeStandardCatalogue();
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    menu->click(menu->speciesEntry(QStringLiteral("Martinet - 2 fichier(s)")));

    // Many items share the names "familyButton" and "speciesEntry", so a particular one is picked,
    // and one whose click would show: Beta is not the checked family and Zostérops is not the
    // chosen species. The other two names are looked up directly.
    QQuickItem* item = nullptr;
    if (target == QLatin1String("familyButton"))
        item = menu->familyButton(QStringLiteral("Beta"));
    else if (target == QLatin1String("speciesEntry"))
        item = menu->speciesEntry(QStringLiteral("Zostérops - 1 fichier(s)"));
    else
        item = menu->item(target);
    QVERIFY(item);
    // The point is in the target's own coordinates. It is used after the overlay has opened, when
    // that place in the window is covered.
    const QPointF centre(item->width() / 2, item->height() / 2);

    QAbstractItemModel* model = speciesModel();
    // Both spies start after the species was chosen, so the list changes and player states of the
    // preparation are not counted.
    QSignalSpy listChanges(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy playerStates(menu->player(), &QMediaPlayer::stateChanged);

    QQuickItem* overlay = menu->item(QStringLiteral("zoomPix"));
    menu->click(menu->item(QStringLiteral("animal")));
    QVERIFY(overlay->isVisible());
    menu->clickAt(item, centre);

    // The click closed the overlay and reached nothing beneath it.
    QVERIFY(!overlay->isVisible());
    // This and the two button checks answer for the family button. The track name answers for the
    // species entry, the hidden control panel for the configuration button, and the player checks
    // for the play button.
    QCOMPARE(listChanges.count(), 0);
    QVERIFY(menu->familyButton(QStringLiteral("Alpha"))->property("checked").toBool());
    QVERIFY(!menu->familyButton(QStringLiteral("Beta"))->property("checked").toBool());
    QCOMPARE(Track::instance()->getName(), QStringLiteral("Martinet"));
    QVERIFY(!menu->item(QStringLiteral("control"))->isVisible());
    QCOMPARE(playerStates.count(), 0);
    QCOMPARE(menu->player()->state(), QMediaPlayer::StoppedState);
}

// The proportions run from 0.5 (30 × 60) to 7.5 (300 × 40), so that in some rows the width is the
// limit and in others the height. The first three pictures must be enlarged to fill the room,
// while the 3000 × 2000 one is larger than its window and must be reduced.
void TestCatalogueMenu::enlargedPictureFillsTheWindow_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QSize>("pictureSize");

    QTest::newRow("1280 × 800, landscape") << QSize(1280, 800) << QSize(64, 48);
    QTest::newRow("1280 × 800, very wide") << QSize(1280, 800) << QSize(300, 40);
    QTest::newRow("1920 × 1080, portrait") << QSize(1920, 1080) << QSize(30, 60);
    QTest::newRow("1920 × 1080, large") << QSize(1920, 1080) << QSize(3000, 2000);
}

void TestCatalogueMenu::enlargedPictureFillsTheWindow()
{
    QFETCH(QSize, windowSize);
    QFETCH(QSize, pictureSize);

    fixture->writePng(QStringLiteral("/images/sujet.png"), pictureSize.width(), pictureSize.height());
    writePictureCatalogue({QStringLiteral("sujet.png")});
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    // Resized before the overlay opens, and settled so that the layout has its final size when the
    // picture is clicked.
    menu->window().resize(windowSize);
    menu->settle();
    menu->click(menu->speciesEntry(QStringLiteral("sujet - 0 fichier(s)")));
    menu->click(menu->item(QStringLiteral("animal")));
    QQuickItem* overlay = menu->item(QStringLiteral("zoomPix"));
    QVERIFY(overlay->isVisible());
    QQuickItem* picture = menu->item(QStringLiteral("animalZoom"));
    // The painted size means nothing until the picture is loaded, so the measurements below have
    // to wait for this.
    QTRY_COMPARE(picture->property("status").toInt(), imageReady);
    menu->settle();

    // As large as the room the texts leave, its aspect kept.
    const qreal paintedWidth = picture->property("paintedWidth").toReal();
    const qreal paintedHeight = picture->property("paintedHeight").toReal();
    // Goes into the failure messages below, so a failure shows the painted size next to the room
    // that was available.
    const QString painted = QStringLiteral("%1 × %2 in %3 × %4")
                                .arg(paintedWidth)
                                .arg(paintedHeight)
                                .arg(picture->width())
                                .arg(picture->height());
    // The tolerance is two percent of the ratio, to allow for rounding to pixels: 0.15 for the
    // ratio 7.5 and 0.03 for 1.5. The cast to qreal matters, as 64 / 48 in whole numbers would
    // give 1.
    QVERIFY2(qAbs(paintedWidth / paintedHeight - qreal(pictureSize.width()) / pictureSize.height())
                 < 0.02 * pictureSize.width() / pictureSize.height(),
             qPrintable(painted));
    // With the proportions kept, just one side can be sure to reach the edge of its room, so
    // either one is enough. The margin of 1.5 pixels allows for rounding.
    QVERIFY2(qAbs(paintedWidth - picture->width()) < 1.5 || qAbs(paintedHeight - picture->height()) < 1.5,
             qPrintable(painted));
    // Guards the room itself: without it, a tiny picture item filled to its edges would pass the
    // check above. At 1280 × 800 the item must be wider than 1152 and higher than 480 pixels.
    QVERIFY2(picture->width() > 0.9 * windowSize.width() && picture->height() > 0.6 * windowSize.height(),
             qPrintable(painted));

    // The description and the credits below it, whole and inside the window.
    const QRectF pictureBox(picture->mapToScene(QPointF(0, 0)), picture->size());
    // The lowest edge used so far. It starts at the picture's bottom and moves down after each
    // label, so the loop also checks the order: picture, description, credits, with no overlap
    // beyond half a pixel.
    qreal top = pictureBox.bottom();
    for (const char* name : {"description", "infoLabel"}) {
        QQuickItem* label = menu->item(QString::fromLatin1(name));
        QVERIFY(label->isVisible());
        QVERIFY(!label->property("text").toString().isEmpty());
        // A label cut short with an ellipsis would still lie inside the window and pass the
        // position checks, so it is ruled out here.
        QVERIFY(!label->property("truncated").toBool());
        const QRectF box(label->mapToScene(QPointF(0, 0)), label->size());
        QVERIFY2(box.top() >= top - 0.5 && box.bottom() <= windowSize.height() && box.left() >= 0
                     && box.right() <= windowSize.width(),
                 qPrintable(QStringLiteral("%1 at %2, %3, %4 × %5")
                                .arg(QString::fromLatin1(name))
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));
        // Text can be drawn wider than the item that holds it. This catches a line running out of
        // a label whose own box is in bounds.
        QVERIFY(label->property("contentWidth").toReal() <= box.width() + 0.5);
        top = box.bottom();
    }
    // Makes sure that the text really wrapped, as the position checks would prove little about
    // wrapping with a description of one line.
    QVERIFY(menu->item(QStringLiteral("description"))->property("lineCount").toInt() > 1);

    // It lies over the plots too: a click on the spectrogram reaches it, and closes it.
    QWidget* plot = menu->spectrogramWidget();
    // The plot is a separate widget, so its centre is turned into window coordinates before the
    // window is asked what lies on top at that point.
    const QPoint onPlot = plot->mapTo(&menu->window(), plot->rect().center());
    QCOMPARE(menu->window().childAt(onPlot), menu->overlayView());
    // A test click goes straight to the widget it is given, whatever is on top of it. The
    // childAt() check above is therefore what proves that a real click would reach the overlay.
    QTest::mouseClick(menu->overlayView(), Qt::LeftButton, Qt::NoModifier,
                      menu->overlayView()->mapFrom(&menu->window(), onPlot));
    menu->settle();
    QVERIFY(!overlay->isVisible());
    // The spot on the plot must be free again, or later clicks would still land on an overlay that
    // nobody can see.
    QVERIFY(menu->window().childAt(onPlot) != menu->overlayView());
}

void TestCatalogueMenu::pictureThatIsNoFile()
{
    // A FIFO that no one writes: opening it as a file would wait for ever.
    const QString fifo = fixture->dataDir() + QStringLiteral("/images/tube.png");
    // mkfifo() does not create directories, and the fixture has not written any picture yet, so
    // the images directory has to be made first.
    QVERIFY(QDir().mkpath(QFileInfo(fifo).absolutePath()));
    // encodeName() turns the path into the bytes the file system uses, as mkfifo() is a plain
    // POSIX call that knows nothing of QString.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    fixture->writePng(QStringLiteral("/images/sujet.png"), 40, 30);
    writePictureCatalogue({QStringLiteral("tube.png"), QStringLiteral("sujet.png")});
    menu = std::make_unique<MenuWindow>(fixture->dataDir());

    menu->click(menu->speciesEntry(QStringLiteral("tube - 0 fichier(s)")));
    // It reads as missing; the texts are shown.
    QTRY_COMPARE(menu->item(QStringLiteral("animal"))->property("status").toInt(), imageError);
    QTRY_COMPARE(menu->item(QStringLiteral("animalZoom"))->property("status").toInt(), imageError);
    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(), QStringLiteral("tube"));
    QCOMPARE(menu->item(QStringLiteral("description"))->property("text").toString(), longDescription);

    // Nothing is left waiting on it: the next picture comes.
    menu->click(menu->speciesEntry(QStringLiteral("sujet - 0 fichier(s)")));
    // If the loading thread were stuck on the FIFO, this picture would stay loading and the wait
    // would time out.
    QTRY_COMPARE(menu->item(QStringLiteral("animal"))->property("status").toInt(), imageReady);
}

void TestCatalogueMenu::hugePictureLoadsAside()
{
    // 20000 × 20000: 1.6 GB decoded whole, a few megabytes in the file.
    const QString path = fixture->dataDir() + QStringLiteral("/images/geant.png");
    // The picture is written by its own helper and not by the fixture, so its directory is created
    // here.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(PngFixtures::writeHuge(path, 20000, 20000, QColor(200, 40, 40), QColor(40, 40, 200)));
    writePictureCatalogue({QStringLiteral("geant.png")});
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    // Taken once the window is built, so what the window itself needs is not charged to the
    // picture.
    const qint64 before = peakMemoryMiB();

    // The click returns while the picture is still being read.
    menu->click(menu->speciesEntry(QStringLiteral("geant - 0 fichier(s)")));
    QQuickItem* animal = menu->item(QStringLiteral("animal"));
    // Compared once, without waiting, and that is the point: a picture read on the GUI thread
    // would already be done when the click returns.
    QCOMPARE(animal->property("status").toInt(), imageLoading);
    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(), QStringLiteral("geant"));
    // A picture of 400 million pixels can take longer than the usual wait of a few seconds, so
    // both images get up to a minute.
    QTRY_COMPARE_WITH_TIMEOUT(animal->property("status").toInt(), imageReady, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(menu->item(QStringLiteral("animalZoom"))->property("status").toInt(), imageReady, 60000);
    const qint64 peak = peakMemoryMiB();
    // Decoded whole at four bytes a pixel, the picture would take about 1526 MiB, five times this
    // allowance. The margin of 300 MiB leaves room for reduced copies but not for one full
    // decoding.
    QVERIFY2(peak < before + 300,
             qPrintable(QStringLiteral("peak memory %1 MiB, %2 MiB before").arg(peak).arg(before)));
}

void TestCatalogueMenu::unusableCatalogue_data()
{
    QTest::addColumn<QByteArray>("contents");
    // Needed next to the contents because an empty byte array alone could mean either an empty
    // file or no file at all.
    QTest::addColumn<bool>("writeFile");

    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("not JSON") << QByteArray("{ \"Alpha\": { ") << true;
    QTest::newRow("array at the top") << QByteArray("[ { \"Alpha\": {} } ]") << true;
    QTest::newRow("empty object") << QByteArray("{}") << true;
}

void TestCatalogueMenu::unusableCatalogue()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, writeFile);

    if (writeFile) {
        // The file object lives in this block, so it is closed and its contents written out before
        // the window below reads the catalogue.
        QFile file(fixture->dataDir() + QStringLiteral("/korimo_data.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    menu = std::make_unique<MenuWindow>(fixture->dataDir());

    // A catalogue that cannot be used must not keep the menu document from loading: the window
    // comes up complete, just without families or species.
    QCOMPARE(menu->view()->status(), QQuickWidget::Ready);
    QVERIFY(menu->familyButtons().isEmpty());
    QVERIFY(menu->speciesEntries().isEmpty());
    QCOMPARE(speciesModel()->rowCount(), 0);
    QVERIFY(!menu->item(QStringLiteral("zoomPix"))->isVisible());
}

void TestCatalogueMenu::noCatalogueSaysWhy_data()
{
    // What is at the catalogue's place: "none", "folder" (a folder named as
    // the file), or the file's contents; "no data folder" removes the folder.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("contents");
    // A part of the expected notice and not the whole text, since the notice also names the
    // folder, which changes from run to run. An empty reason means that no notice is expected.
    QTest::addColumn<QString>("reason");

    QTest::newRow("no data folder") << "no folder" << QByteArray() << "Aucun catalogue : le dossier";
    QTest::newRow("missing file") << "none" << QByteArray()
                                  << "Aucun catalogue : le fichier korimo_data.json est absent";
    QTest::newRow("a folder in its place")
        << "folder" << QByteArray() << "Catalogue illisible : le fichier korimo_data.json du dossier";
    QTest::newRow("not JSON") << "file" << QByteArray("{ \"Alpha\": ") << "n'est pas un catalogue JSON valide";
    QTest::newRow("empty file") << "file" << QByteArray() << "n'est pas un catalogue JSON valide";
    QTest::newRow("array at the top") << "file" << QByteArray("[]") << "n'est pas un catalogue JSON valide";
    QTest::newRow("no family") << "file" << QByteArray("{}") << "ne contient aucune famille";
    // A family without species is enough to count as a catalogue, so nothing is shown here. The
    // test returns early for this row.
    QTest::newRow("a family") << "file" << QByteArray("{\"Alpha\": {}}") << QString();
}

void TestCatalogueMenu::noCatalogueSaysWhy()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);

    QString dataDir = fixture->dataDir();
    const QString catalogue = dataDir + QStringLiteral("/korimo_data.json");
    if (setup == QLatin1String("no folder")) {
        // This folder is never created. The window gets the longer path, and the notice must name
        // that one and not the fixture's folder.
        dataDir += QStringLiteral("/absent");
    } else if (setup == QLatin1String("folder")) {
        // Creates a folder with the catalogue's file name, so the path exists but cannot be read
        // as a file. The setup "none" matches no branch and leaves the place empty.
        QVERIFY(QDir().mkpath(catalogue));
    } else if (setup == QLatin1String("file")) {
        QFile file(catalogue);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    menu = std::make_unique<MenuWindow>(dataDir, QSize(1600, 900));

    QQuickItem* notice = menu->item(QStringLiteral("catalogueNotice"));
    QVERIFY(notice);
    const QString text = notice->property("text").toString();
    if (reason.isEmpty()) {
        QCOMPARE(text, QString());
        QVERIFY(!notice->isVisible());
        return;
    }
    // Shown in the menu, in French, naming the folder looked in and the option
    // that names another.
    QVERIFY(notice->isVisible());
    // A visible item can still have no height and show nothing, so this is checked on its own.
    QVERIFY(notice->height() > 0);
    QVERIFY2(text.contains(reason), qPrintable(text));
    // The spaces inside the guillemets are no-break spaces, as French typography has them;
    // ordinary spaces would not match.
    QVERIFY2(text.contains(QStringLiteral("«\u00a0%1\u00a0»").arg(dataDir)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("--data")), qPrintable(text));
    // Wrapped within the middle column.
    QQuickItem* middle = menu->item(QStringLiteral("middleColumn"));
    QVERIFY(notice->width() <= middle->width());
    // Long paths are what could stick out here. The item's width alone would not show it, because
    // text can be drawn beyond its item; one pixel is allowed for rounding.
    QVERIFY(notice->property("contentWidth").toReal() <= notice->width() + 1);
    // Nothing else of the empty menu changes: no family, no species.
    QVERIFY(menu->familyButtons().isEmpty());
    QVERIFY(menu->speciesEntries().isEmpty());
}

// Sends the events straight to the widget, with no real drag under way. A failed check here
// returns from this helper and not from the test, so a caller that goes on afterwards has to ask
// whether the test has failed.
void TestCatalogueMenu::dropOn(QWidget* target, const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // The events keep just a pointer to this object. It can live on the stack because sendEvent()
    // returns after the event has been handled.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    // The enter event has to come first: Qt hands a drop to the widget that accepted the drag.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

// Returns null if no dialog shows up in time, so callers check the result. It relies on the click
// returning while the dialog is open; a dialog run in a blocking loop would hold the test in that
// click.
QFileDialog* TestCatalogueMenu::openDialog()
{
    menu->click(menu->item(QStringLiteral("openButton")));
    // One closed before may not be deleted yet.
    QFileDialog* shown = nullptr;
    // Waits for a visible dialog and not for any dialog, since a hidden one from an earlier
    // opening may still be among the window's children.
    const bool found = QTest::qWaitFor([&] {
        for (QFileDialog* dialog : menu->window().findChildren<QFileDialog*>()) {
            if (dialog->isVisible())
                shown = dialog;
        }
        return shown != nullptr;
    });
    // Visible is not yet on screen: the dialog is handed over once its window is exposed, when it
    // can take clicks.
    return found && QTest::qWaitForWindowExposed(shown) ? shown : nullptr;
}

void TestCatalogueMenu::pressOpen(QFileDialog* dialog)
{
    // The buttons can be found as child widgets because the dialog is Qt's own; a native dialog
    // would have none to find.
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    QVERIFY(open);
    // The button may become enabled a little after the file name is typed, and a click on a
    // disabled button would do nothing.
    QTRY_VERIFY(open->isEnabled());
    QCOMPARE(open->text(), QStringLiteral("Ouvrir"));
    QTest::mouseClick(open, Qt::LeftButton);
}

void TestCatalogueMenu::openedFilesTakeTheSpeciesPlace_data()
{
    QTest::addColumn<QString>("way");
    // The row names double as the data, and the test compares against these very strings. A name
    // changed here would fall through to the dialog branch there.
    for (const char* way : {"command line", "drop on the window", "drop on the menu", "drop on a plot", "dialog"})
        QTest::newRow(way) << QString::fromLatin1(way);
}

// Files opened directly become a playlist of their own in the species'
// place, a folder's recordings in name order; the catalogue stays, and a
// species chosen again is shown as before.
void TestCatalogueMenu::openedFilesTakeTheSpeciesPlace()
{
    QFETCH(QString, way);

    writeStandardCatalogue();
    const QString single = fixture->writeWav(QStringLiteral("/ouverts/nuit.wav"), 8000, 800);
    // The file that comes second in name order is written first, so a playlist in the order of
    // creation would differ from the expected one.
    const QString second = fixture->writeWav(QStringLiteral("/ouverts/dossier/b-merle.wav"), 8000, 800);
    const QString first = fixture->writeWav(QStringLiteral("/ouverts/dossier/a-pinson.wav"), 8000, 800);
    const QString folder = QFileInfo(first).path();
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    // A species is on show before the files are opened, so the test can see its name, picture and
    // description being replaced.
    menu->click(menu->speciesEntry(QStringLiteral("Martinet - 2 fichier(s)")));
    QCOMPARE(Track::instance()->getName(), QStringLiteral("Martinet"));

    // The single file keeps its place at the front, and the folder after it is replaced by its
    // recordings in name order: nuit, a-pinson, b-merle.
    QStringList expected{single, first, second};
    if (way == "command line") {
        menu->window().openFiles({single, folder});
    } else if (way == "drop on the window") {
        dropOn(&menu->window(), {single, folder});
    } else if (way == "drop on the menu") {
        dropOn(menu->view(), {single, folder});
    } else if (way == "drop on a plot") {
        // The drop goes to the plot inside the spectrogram widget, the innermost widget there, so
        // it shows that a drop is taken up even where a plot covers the window.
        dropOn(MenuWindow::plotOf(menu->spectrogramWidget()), {single, folder});
    } else {
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Ouvrir"));
        QCOMPARE(dialog->labelText(QFileDialog::Reject), QStringLiteral("Annuler"));
        dialog->setDirectory(folder);
        // Qt's file dialog reads several names when each is in double quotes. They are given in
        // reverse order on purpose.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("\"b-merle.wav\" \"a-pinson.wav\"");
        pressOpen(dialog);
        // Files picked one by one keep the order in which they were named, so b-merle comes first
        // here; sorting by name applies to what a folder holds.
        expected = QStringList{second, first};
    }
    // The checks in dropOn() and pressOpen() return from those helpers alone. Without this test
    // the function would go on and report misleading failures further down.
    if (QTest::currentTestFailed())
        return;
    menu->settle();

    QCOMPARE(Track::instance()->getPaths(), expected);
    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(),
             QStringLiteral("Fichiers ouverts"));
    // For a drop this reads "Enregistrement 1 / 3" with nuit.wav, for the dialog "Enregistrement 1
    // / 2" with b-merle.wav. The two invisible characters around the name isolate its text
    // direction from the rest of the line.
    QTRY_COMPARE(menu->item(QStringLiteral("recordingLine"))->property("text").toString(),
                 QStringLiteral("Enregistrement 1 / %1 : \u2068%2\u2069")
                     .arg(expected.size())
                     .arg(QFileInfo(expected.first()).fileName()));
    // Opened files have no picture or description, so those of Martinet must be cleared and not
    // left beside the new title.
    QCOMPARE(menu->item(QStringLiteral("speciesCard"))->property("source").toUrl(), QUrl());
    QVERIFY(menu->item(QStringLiteral("description"))->property("text").toString().isEmpty());
    QCOMPARE(menu->familyButtons(), QStringList({"Alpha", "Beta", "Gamma"}));
    QVERIFY(menu->speciesEntries().contains(QStringLiteral("Martinet - 2 fichier(s)")));

    // Going back to the species must restore all that the opened files replaced: track name,
    // title, picture and recording line.
    menu->click(menu->speciesEntry(QStringLiteral("Martinet - 2 fichier(s)")));
    QCOMPARE(Track::instance()->getName(), QStringLiteral("Martinet"));
    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(), QStringLiteral("Martinet"));
    QCOMPARE(menu->item(QStringLiteral("speciesCard"))->property("source").toUrl().toLocalFile(),
             fixture->dataDir() + QStringLiteral("/images/martinet.png"));
    QTRY_COMPARE(menu->item(QStringLiteral("recordingLine"))->property("text").toString(),
                 QStringLiteral("Enregistrement 1 / 2 : \u2068martinet-1.wav\u2069"));
}

void TestCatalogueMenu::openedFolderWithoutRecordingSaysSo()
{
    writeStandardCatalogue();
    // The folder is not empty but holds a picture, so the test also shows that files which are no
    // recordings are left out.
    fixture->writePng(QStringLiteral("/vide/photo.png"), 4, 4);
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    dropOn(&menu->window(), {fixture->dataDir() + QStringLiteral("/vide")});
    menu->settle();
    QCOMPARE(menu->item(QStringLiteral("songNameLabel"))->property("text").toString(),
             QStringLiteral("Fichiers ouverts"));
    // The notice gives the folder's own name and not its full path, between guillemets with
    // no-break spaces.
    QCOMPARE(menu->item(QStringLiteral("recordingLine"))->property("text").toString(),
             QStringLiteral("Aucun enregistrement dans le dossier «\u00a0vide\u00a0»"));
    QVERIFY(Track::instance()->getPaths().isEmpty());

    // A species without recordings says nothing of the kind.
    menu->click(menu->speciesEntry(QStringLiteral("Bécasse - 0 fichier(s)")));
    // The line is cleared when a species is chosen, so the notice about the folder does not stay
    // on beside a species that has no recordings either.
    QCOMPARE(menu->item(QStringLiteral("recordingLine"))->property("text").toString(), QString());
}

// A catalogue chosen by its file replaces the one shown, families and species.
void TestCatalogueMenu::openDialogOpensACatalogue()
{
    writeStandardCatalogue();
    // Kept apart from the fixture's folder, so that paths resolved against the wrong catalogue can
    // be told from the right ones. The directory is removed when the object goes out of scope.
    QTemporaryDir other;
    QVERIFY(other.isValid());
    {
        QFile file(other.filePath(QStringLiteral("korimo_data.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The recording is listed but not written, as just its path is checked. Noctule has no
        // list of sounds at all, which must count as none.
        file.write(R"({"Chiroptères": {"Pipistrelle": {"sons": ["/p.wav"]}, "Noctule": {}}})");
    }
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    QFileDialog* dialog = openDialog();
    QVERIFY(dialog);
    // The catalogues' filter, as the user picks it.
    QCOMPARE(dialog->nameFilters().at(1), QStringLiteral("Catalogue korimo (korimo_data.json)"));
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    dialog->setDirectory(other.path());
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("korimo_data.json"));
    pressOpen(dialog);
    menu->settle();

    QCOMPARE(menu->familyButtons(), QStringList({"Chiroptères"}));
    // Pipistrelle stands first in the file but Noctule comes first in the list, since species are
    // shown in alphabetical order.
    QCOMPARE(menu->speciesEntries(), QStringList({"Noctule - 0 fichier(s)", "Pipistrelle - 1 fichier(s)"}));
    menu->click(menu->speciesEntry(QStringLiteral("Pipistrelle - 1 fichier(s)")));
    // The recording's path starts at the folder of the catalogue just opened. If the window kept
    // the old data folder, the path would begin with the fixture's directory.
    QCOMPARE(Track::instance()->getPaths(), QStringList{other.path() + QStringLiteral("/p.wav")});
    QVERIFY(menu->item(QStringLiteral("catalogueNotice"))->property("text").toString().isEmpty());

    // One without families says why, and lists no species.
    QTemporaryDir empty;
    dialog = openDialog();
    QVERIFY(dialog);
    {
        QFile file(empty.filePath(QStringLiteral("korimo_data.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    dialog->setDirectory(empty.path());
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("korimo_data.json"));
    pressOpen(dialog);
    menu->settle();
    QVERIFY(menu->familyButtons().isEmpty());
    QVERIFY(menu->speciesEntries().isEmpty());
    // The first catalogue opened left the notice empty; this one has to fill it, so the notice
    // follows each change of catalogue and not just the one at startup.
    QVERIFY(menu->item(QStringLiteral("catalogueNotice"))->property("text").toString().startsWith("Catalogue vide"));

    // Gone, the dialog has kept nothing of where it was.
    const QPointer<QFileDialog> closed(dialog);
    QTRY_VERIFY(closed.isNull());
    // Qt's file dialog keeps its last visited folder in these user settings, outside the program's
    // own, so this is where a trace of the test's folders would be found.
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    QVERIFY2(!settings.contains(QStringLiteral("FileDialog/lastVisited")), qPrintable(settings.fileName()));
}

void TestCatalogueMenu::labelSizes_data()
{
    QTest::addColumn<bool>("inPixels");
    QTest::addColumn<qreal>("size");

    QTest::newRow("font sized in pixels") << true << 20.0;
    QTest::newRow("font sized in points") << false << 12.0;
    QTest::newRow("font sized in fractional points") << false << 10.5;
}

// Sets the application font before the window is built and checks that the labels scale with it,
// whether the font is sized in pixels or in points.
void TestCatalogueMenu::labelSizes()
{
    QFETCH(bool, inPixels);
    QFETCH(qreal, size);

    // The font belongs to the whole application, so the old one is kept and put back; otherwise
    // later tests would run with this row's size.
    const QFont original = QGuiApplication::font();
    QFont font = original;
    int basePixels = 0;
    if (inPixels) {
        font.setPixelSize(int(size));
        basePixels = int(size);
    } else {
        font.setPointSizeF(size);
        // The pixel size Qt Quick gives a point-sized font: the point size at the
        // primary screen's logical resolution, whole pixels.
        const int dotsPerInch = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
        // The fraction is cut off, not rounded. At 96 dots per inch, 12 points give 16 pixels and
        // 10.5 points give 14; at 100, 12 points give 16.67 and so 16.
        basePixels = int(size * dotsPerInch / 72.0);
    }
    QGuiApplication::setFont(font);

    writeStandardCatalogue();
    menu = std::make_unique<MenuWindow>(fixture->dataDir());
    const QFont nameFont = MenuWindow::read(menu->item(QStringLiteral("songNameLabel")), "font").value<QFont>();
    const QFont descriptionFont = MenuWindow::read(menu->item(QStringLiteral("description")), "font").value<QFont>();
    // The window goes before the font is put back, and both happen before the checks, because a
    // failing check returns at once and would leave the changed font in place.
    menu.reset();
    QGuiApplication::setFont(original);

    // With a base of 0 the comparisons below could agree without saying anything about the labels.
    QVERIFY(basePixels > 0);
    // The name is 1.4 times the base size, rounded: 20 pixels give 28, 16 give 22 (from 22.4) and
    // 14 give 20 (from 19.6). The description keeps the base size.
    QCOMPARE(nameFont.pixelSize(), qRound(basePixels * 1.4));
    QCOMPARE(descriptionFont.pixelSize(), basePixels);
}

// The class is declared in a source file and uses Q_OBJECT, so its generated code has to be
// included after it, which the next line does.
QTEST_MAIN(TestCatalogueMenu)
#include "tst_cataloguemenu.moc"
