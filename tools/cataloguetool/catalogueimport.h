#ifndef KORIMO_CATALOGUEIMPORT_H
#define KORIMO_CATALOGUEIMPORT_H

// The catalogue tool's import: turns a folder tree <family>/<species>/ of the
// user's recordings (and of one picture, description.txt and credits.txt per
// species) into entries of a data folder's korimo_data.json. Recordings that
// korimo reads as they are get copied, all others are converted with sox; the
// names of families and species are the folder names as they stand. Nothing
// is overwritten: new files get names of their own, an existing catalogue is
// merged, the JSON is replaced atomically last, and a run that fails removes
// what it wrote. A plain value used on the tool's main thread.

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class CatalogueImport
{
public:
    // `replace`: a species already in the catalogue takes the imported entry
    // instead of keeping its own.
    explicit CatalogueImport(const QString& sourceDir, const QString& dataDir, bool replace);

    // True when the catalogue holds the imported species (or there was
    // nothing new). False, with errorString(), when nothing was changed.
    bool run();

    QString errorString() const { return m_error; }
    // What the run did beyond the plain import, in French: species kept or
    // replaced, files left out, names that clash.
    QStringList notes() const { return m_notes; }
    int importedSpecies() const { return m_importedSpecies; }
    int importedRecordings() const { return m_importedRecordings; }
    int convertedRecordings() const { return m_convertedRecordings; }

    // The file-name form of a folder name: accents dropped, lower case, runs of
    // anything but ASCII letters and digits made one dash ("Pic épeiche" gives
    // "pic-epeiche"), so that paths stay plain in every URL and shell.
    static QString fileNameOf(const QString& name);

private:
    struct SpeciesSource
    {
        QString family;
        QString species;
        QStringList recordings; // absolute paths, in playing order
        QString picture;        // absolute path, or empty
        QString description;
        QString credits;
    };

    bool scan(QVector<SpeciesSource>* found);
    void scanSpecies(const QString& family, const QString& folder, QVector<SpeciesSource>* found);
    QString readText(const QString& path);
    bool readExisting(QJsonObject* catalogue);
    bool merge(const QVector<SpeciesSource>& sources, QJsonObject* catalogue);
    bool importSpecies(const SpeciesSource& source, QJsonObject* entry);
    bool importRecording(const QString& source, const QString& folder, QString* path);
    bool makeFolder(const QString& relativeFolder);
    // "/<folder>/<stem>.<suffix>" under the data folder, named by no file yet.
    QString freshPath(const QString& folder, const QString& stem, const QString& suffix);
    bool writeCatalogue(const QJsonObject& catalogue);
    void removeWhatWasWritten();
    bool fail(const QString& error);

    QString m_sourceDir;
    QString m_dataDir;
    bool m_replace = false;
    QString m_error;
    QStringList m_notes;
    QStringList m_writtenFiles;
    QStringList m_createdFolders;
    QSet<QString> m_reserved;
    int m_importedSpecies = 0;
    int m_importedRecordings = 0;
    int m_convertedRecordings = 0;
};

#endif
