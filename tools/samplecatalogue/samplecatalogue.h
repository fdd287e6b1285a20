#ifndef KORIMO_SAMPLECATALOGUE_H
#define KORIMO_SAMPLECATALOGUE_H

// Builds a sample catalogue from Tux Paint's animal stamps (Debian package
// tuxpaint-stamps-default): finds the stamps that have an animal sound, groups
// the sounds of one animal's variants into one species, converts the sounds to
// 16-bit PCM WAV with sox, copies the pictures and writes korimo_data.json.
// A plain value object used on the tool's main thread; it owns only its data.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class SampleCatalogue
{
public:
    struct Species
    {
        QString picture;    // source file
        QStringList sounds; // source files, in playing order
        QString description;
    };
    // Species by French name.
    using Family = QMap<QString, Species>;

    SampleCatalogue() = default;

    // Reads a source tree laid out as <group>/[<subdirectories>/]<stamp files>.
    // False, with errorString(), when the directory is missing or holds no
    // stamp with a sound.
    bool scan(const QString& sourceDirectory);

    // Writes the WAV files, the pictures and korimo_data.json into
    // outputDirectory, which is created when missing. Nothing is written
    // anywhere else. The catalogue file comes last, so a failed run leaves none.
    bool write(const QString& outputDirectory);

    // Families by French name.
    QMap<QString, Family> families() const { return m_families; }
    QString errorString() const { return m_error; }
    // Sounds that were left out, with the reason.
    QStringList notes() const { return m_notes; }
    int recordingCount() const;

    // True for Tux Paint's spoken descriptions: "frog_desc", "frog_desc_fr",
    // "butterfly_desc_pt_BR".
    static bool isSpokenDescription(const QString& soundStem);

    // The stamp a sound belongs to. A sound's own stamp is the shortest
    // underscore-separated prefix of its name, or such a prefix without a
    // trailing number, that names a stamp or a sound of the same directory:
    // "pig_golden2" belongs to "pig" when "pig" exists, "frog-1" to "frog",
    // "sea_lion" stays "sea_lion" when there is no "sea".
    static QString stampName(const QString& soundStem, const QSet<QString>& namesInDirectory);

    // The French text of a stamp's description file (its "fr.utf8=" line), or
    // an empty string when it has none.
    static QString frenchDescription(const QByteArray& stampText);

    static QString credits();

private:
    void scanDirectory(const QString& directory, const QString& familyName, const QString& rootPath);
    void makeSpeciesNamesUnique();

    QMap<QString, Family> m_families;
    QStringList m_notes;
    QString m_error;
};

#endif
