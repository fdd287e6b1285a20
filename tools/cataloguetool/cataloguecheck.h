#ifndef KORIMO_CATALOGUECHECK_H
#define KORIMO_CATALOGUECHECK_H

// The catalogue tool's check: reads a data folder's catalogue as korimo reads
// it (the same file reader, the same catalogue service, the same WAV reader)
// and lists every problem a user would meet, one per entry, in French. A plain
// value that does all its work in the constructor, on the tool's main thread;
// it goes through the process-wide current-track record as the program does.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

class CatalogueFile;

class CatalogueCheck
{
public:
    enum class Kind
    {
        DataUnreadable,
        UnreadableCatalogue,
        InvalidJson,
        WrongType,
        MissingRecording,
        UnreadableRecording,
        RefusedRecording,
        MissingPicture,
        UnreadablePicture,
        RefusedPicture,
        SpeciesInTwoFamilies,
        LongText,
        RepeatedKey,
        EmptyCatalogue,
        EmptyName,
    };

    struct Problem
    {
        Kind kind = Kind::WrongType;
        QString family;  // empty for problems of the whole catalogue
        QString species; // empty for problems of the catalogue or of a family
        QString file;    // the path as the catalogue writes it, if a file is at stake
        QString message; // French, without the place

        // "<famille> / <espèce> : <message>", or "korimo_data.json : <message>".
        QString line() const;
        QJsonObject toJson() const;
    };

    enum class Outcome
    {
        Clean,
        Problems,
        DataUnreadable
    };

    explicit CatalogueCheck(const QString& dataDir);

    Outcome outcome() const { return m_outcome; }
    const QVector<Problem>& problems() const { return m_problems; }
    QJsonArray toJson() const;
    // The code word of a kind in the JSON output ("enregistrement-absent", …).
    static QString kindName(Kind kind);

private:
    bool checkFile(const CatalogueFile& file);
    void checkRepeatedKeys(const QByteArray& bytes);
    void checkTypes(const QJsonObject& catalogue);
    void checkSpeciesTypes(const QString& family, const QString& species, const QJsonValue& value);
    // A name or text longer than korimo shows whole.
    void checkLength(const QString& family, const QString& species, const QString& what, const QString& text);
    void checkFiles(const QString& jsonPath, const QJsonObject& catalogue);
    void add(Kind kind, const QString& family, const QString& species, const QString& file, const QString& message);

    QString m_dataDir;
    QVector<Problem> m_problems;
    Outcome m_outcome = Outcome::Clean;
};

#endif
