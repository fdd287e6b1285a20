#ifndef KORIMO_JSONCARETAKER_H
#define KORIMO_JSONCARETAKER_H

// The catalogue service: reads the catalogue file once, indexes its families and
// species, answers the menu's questions and, when a species is chosen, fills the
// current-track record with it. Held by value by the main window (no Qt parent)
// and used on the GUI thread only.

#include "catalogue/cataloguefile.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class JsonCaretaker : public QObject
{
    Q_OBJECT
    // Why there is no family to show, in French, naming the folder the
    // catalogue was looked for in: the folder or the file is missing, the file
    // cannot be read, is not a catalogue or holds no family. Empty when there are families.
    Q_PROPERTY(QString problem READ problem NOTIFY newCatalogue)
    // Why the playlist of files opened directly is empty, in French ("Aucun
    // enregistrement dans le dossier « … »"); empty otherwise and for a species.
    Q_PROPERTY(QString playlistNote READ playlistNote)

public:
    explicit JsonCaretaker(QString jsonPath, QString dataDir);
    ~JsonCaretaker() override = default;

    // Fills the family list and the species index from the parsed file. Called
    // once, before the menu asks anything; the object changes afterwards only
    // when another catalogue is opened.
    void buildIndex();

    QString problem() const;
    QString playlistNote() const;

    // The name the files opened directly are shown under, in the species' place.
    static QString openedFilesName();

    // Makes files and folders opened directly (command line, drop, dialog) the
    // playlist, without a catalogue entry: each file as given, each folder's
    // recordings (by their file name's suffix, hidden ones left out) in name
    // order. Absolute paths. The catalogue is not touched.
    void openFiles(const QStringList& paths);
    // Replaces the catalogue with the one in that data folder, as started with
    // --data, and announces it; the playlist stays until something is chosen.
    void openCatalogue(const QString& dataDir);

    // sendNames, soundsPath, name and copyrights are emitted by nothing and
    // connected to nothing; kept, in this order, for the menu document's interface.
signals:
    void sendNames(QVariantList family, QVariantList species);
    void soundsPath(QString, QStringList);
    void imagePath(QString _path);
    void name(QString _name);
    void copyrights(QString _copyrights);
    void newTrack();
    // Another catalogue was opened: its families, and its problem, replace the
    // ones before.
    void newCatalogue();

public slots:
    void sendPaths(QString species);
    QVariantList getFamily();
    QVariantList getEspeces(QString family);
    // getEspeces' list in the order the menu shows it (see SpeciesOrder).
    QVariantList speciesInOrder(QString family);
    // A family's, species' or file's name as the menu lays it out: names are
    // the catalogue's identifiers and go back and forth whole, but one of
    // megabytes is shown cut (see ShownText).
    QString shownText(const QString& text) const;

private:
    void readCatalogue(const QString& jsonPath);

    QJsonDocument document;
    QJsonObject catalogue;
    QMultiMap<QString, QString> speciesByFamily;
    QVariantList families;
    QString dataDir;
    QString fileName;
    CatalogueFile::Status status = CatalogueFile::Status::Read;
    bool folderExists = true;
    QString openedNote;

    // A species name is looked up without its family: each name maps to its
    // object in the family that sorts first among those holding it. Built with
    // the rest of the index so that no lookup walks the families.
    QHash<QString, QJsonObject> ownerEntries;
    // speciesInOrder's lists, sorted once per family when first asked for.
    QHash<QString, QVariantList> orderedSpecies;
};

#endif
