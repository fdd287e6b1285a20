#ifndef KORIMO_CATALOGUEIMPORT_H
#define KORIMO_CATALOGUEIMPORT_H

// The catalogue tool's import: turns a folder tree <family>/<species>/ of the
// user's recordings (and of one picture, description.txt and credits.txt per
// species) into entries of a data folder's korimo_data.json. Recordings that
// korimo reads as they are get copied, all others are converted with sox; the
// names of families and species are the folder names as they stand. Nothing
// is overwritten: new files get names of their own, an existing catalogue is
// merged. Everything is written first into a hidden folder inside the data
// folder; only when all of it is there are the files moved into place and the
// JSON replaced, with the stop signals held back. A run that fails or is
// stopped leaves the data folder byte for byte as it was. A plain value used
// on the tool's main thread.

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <utility>

class CatalogueImport
{
public:
    // `replace`: a species already in the catalogue takes the imported entry
    // instead of keeping its own.
    explicit CatalogueImport(const QString& sourceDir, const QString& dataDir, bool replace);

    // Asked between the import's steps and while sox converts: when it says
    // so, the import stops and takes away what it wrote.
    void setStopRequest(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }

    // True when the catalogue holds the imported species (or there was
    // nothing new). False, with errorString(), when nothing was changed.
    bool run();
    // Whether the run stopped because it was asked to.
    bool wasStopped() const { return m_stopped; }

    QString errorString() const { return m_error; }
    // What the run did beyond the plain import, in French: species kept or
    // replaced, files left out, names that clash.
    QStringList notes() const { return m_notes; }
    int importedSpecies() const { return m_importedSpecies; }
    int importedRecordings() const { return m_importedRecordings; }
    int convertedRecordings() const { return m_convertedRecordings; }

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
    // Copies or converts one recording to *path; *path empty when it is left
    // out (neither korimo nor sox reads it). False when the import must stop.
    bool importRecording(const QString& source, const QString& folder, QString* path);
    bool copyFile(const QString& source, const QString& path);
    // The folder "/<relativeFolder>" in the hidden one, for `path` there.
    bool makeStagedFolder(const QString& path);
    // Makes the missing folders down to `folder`, noting each.
    bool makeFolders(const QString& folder, QStringList* created);
    // "/<folder>/<stem>.<suffix>" under the data folder, named by no file yet.
    QString freshPath(const QString& folder, const QString& stem, const QString& suffix);
    bool makeStage();
    bool putInPlace(const QJsonObject& catalogue);
    bool writeCatalogueBeside(const QString& target, const QByteArray& bytes, QString* temporary);
    void undoMoves(const QStringList& moved);
    void removeWhatWasWritten();
    bool stopRequested();
    bool fail(const QString& error);

    QString m_sourceDir;
    QString m_dataDir;
    bool m_replace = false;
    QString m_error;
    QStringList m_notes;
    std::function<bool()> m_stopRequested;
    bool m_stopped = false;
    // The hidden folder, and the paths written there as the catalogue names them.
    QString m_stage;
    QStringList m_staged;
    QStringList m_createdFolders;
    QSet<QString> m_reserved;
    int m_importedSpecies = 0;
    int m_importedRecordings = 0;
    int m_convertedRecordings = 0;
};

#endif
