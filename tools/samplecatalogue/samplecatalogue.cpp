/*
 * Reads a tree of stamp files into families of species, then writes them out as WAV sounds,
 * pictures and one JSON file. The scan takes each top-level directory as a family and groups the
 * sounds of every directory below it by the stamp they belong to; stamps with the same French name
 * in a family become one species. The write step works from the families the scan left in memory,
 * so a successful scan has to come first. Both report failure by returning false with the reason
 * in m_error, while sounds dropped for want of a picture are only noted.
 */
#include "tools/samplecatalogue/samplecatalogue.h"

#include "base/plainfilename.h"
#include "tools/samplecatalogue/frenchnames.h"
#include "tools/soxconversion/soxconverter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

// Compared with lower-cased suffixes, so entries must be in lower case.
const QStringList soundSuffixes = {QStringLiteral("ogg"), QStringLiteral("oga"), QStringLiteral("wav"),
                                   QStringLiteral("flac")};
// Formats the platform's image loader reads without extra plugins, in order of preference.
const QStringList pictureSuffixes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")};

// "pig_golden2" -> "pig_golden", "frog-1" -> "frog"; the name itself when it has no trailing number.
QString withoutTrailingNumber(const QString& name)
{
    int end = name.size();
    while (end > 0 && name.at(end - 1).isDigit())
        --end;
    if (end == name.size())
        return name;
    // One separator at most goes with the number. A name made only of digits comes out empty,
    // which stampName checks for.
    if (end > 0 && (name.at(end - 1) == QLatin1Char('-') || name.at(end - 1) == QLatin1Char('_')))
        --end;
    return name.left(end);
}

// Compares names with their digit runs taken as numbers, so that "x2" comes before "x10".
bool naturalLess(const QString& a, const QString& b)
{
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            int ei = i;
            int ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Leading zeros carry no value: compare the significant digits.
            int si = i;
            int sj = j;
            // Stops before the last digit, so that "000" still leaves "0" to compare.
            while (si < ei - 1 && a.at(si) == QLatin1Char('0'))
                ++si;
            while (sj < ej - 1 && b.at(sj) == QLatin1Char('0'))
                ++sj;
            const QString na = a.mid(si, ei - si);
            const QString nb = b.mid(sj, ej - sj);
            // Without leading zeros, the longer run is the larger number, and runs of equal length
            // compare correctly as text. For "x10" and "x2" the lengths are 2 and 1, so "x2" comes
            // first. No conversion to an integer means no overflow on long runs.
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            i = ei;
            j = ej;
        } else {
            if (a.at(i) != b.at(j))
                return a.at(i) < b.at(j);
            ++i;
            ++j;
        }
    }
    // One name has run out: the one with less left comes first, so "x" precedes "x1". "x02" and
    // "x2" both have nothing left, and neither is less than the other.
    return a.size() - i < b.size() - j;
}

// Returns the first free name and records it in the set, which the caller shares among all names
// meant for one directory. With ".wav", a base used three times gives "base.wav", "base-2.wav" and
// "base-3.wav".
QString uniqueName(const QString& base, const QString& suffix, QSet<QString>& used)
{
    QString name = base + suffix;
    for (int n = 2; used.contains(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n) + suffix;
    used.insert(name);
    return name;
}

} // namespace

// Matches a "_desc" ending with an optional language and region: "cow_desc", "cow_desc_fr" and
// "cow_desc_pt_br" match, "cow_description" does not.
bool SampleCatalogue::isSpokenDescription(const QString& soundStem)
{
    static const QRegularExpression description(QStringLiteral("_desc(_[a-z]{2,3}([_@][a-z0-9]+)?)?$"),
                                                QRegularExpression::CaseInsensitiveOption);
    return description.match(soundStem).hasMatch();
}

// Finds the stamp a sound belongs to by trying its underscore-separated prefixes, shortest first.
// For "frog_loud_2" the first try is "frog", which wins if any kept file has that stem, even when
// "frog_loud" exists too.
QString SampleCatalogue::stampName(const QString& soundStem, const QSet<QString>& namesInDirectory)
{
    const QStringList parts = soundStem.split(QLatin1Char('_'));
    QString prefix;
    for (int i = 0; i < parts.size(); ++i) {
        prefix = i == 0 ? parts.at(0) : prefix + QLatin1Char('_') + parts.at(i);
        const QString bare = withoutTrailingNumber(prefix);
        // The bare name is tried before the prefix itself. The set also holds the stem of the
        // sound, so in the other order "pig_golden2" would find itself and never reach
        // "pig_golden".
        if (bare != prefix && !bare.isEmpty() && namesInDirectory.contains(bare))
            return bare;
        if (namesInDirectory.contains(prefix))
            return prefix;
    }
    return soundStem;
}

QString SampleCatalogue::frenchDescription(const QByteArray& stampText)
{
    QString text = QString::fromUtf8(stampText);
    // A byte order mark left in front would keep the first line from matching.
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    // The two-character ending comes first in the pattern, so that it counts as one break rather
    // than two.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));

    // Plain French first, then a regional variant ("fr_FR.utf8=", "fr_CA.utf8=").
    static const QRegularExpression regional(QStringLiteral("^fr_[A-Z]{2}\\.utf8="));
    QString regionalText;
    for (const QString& line : lines) {
        // A plain French line ends the search wherever it stands, even after a regional one.
        if (line.startsWith(QLatin1String("fr.utf8=")))
            return line.mid(int(qstrlen("fr.utf8="))).trimmed();
        // Keeps the first regional text that is not empty.
        if (regionalText.isEmpty() && regional.match(line).hasMatch())
            regionalText = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    }
    return regionalText;
}

QString SampleCatalogue::credits()
{
    return QStringLiteral("Image et enregistrement : Tux Paint (paquet Debian tuxpaint-stamps-default), "
                          "licence GPL-2+");
}

int SampleCatalogue::recordingCount() const
{
    int count = 0;
    for (const Family& family : m_families)
        for (const Species& species : family)
            count += species.sounds.size();
    return count;
}

bool SampleCatalogue::scan(const QString& sourceDirectory)
{
    // Results of an earlier scan would otherwise mix with this one.
    m_families.clear();
    m_notes.clear();
    m_error.clear();

    const QFileInfo source(sourceDirectory);
    if (!source.isDir()) {
        m_error = QStringLiteral("source directory %1 does not exist").arg(sourceDirectory);
        return false;
    }
    const QString rootPath = source.absoluteFilePath();
    const QDir root(rootPath);
    // Only directories are listed, so files lying directly in the source directory are not
    // considered.
    const QStringList groups = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& group : groups) {
        const QString familyName = FrenchNames::familyName(group);
        QStringList directories = {root.filePath(group)};
        QDirIterator it(root.filePath(group), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            directories.append(it.next());
        // The iterator promises no order, and the first picture and description found for a
        // species are the ones kept, so sorting makes the result repeatable. The group's own
        // directory stays in front.
        std::sort(directories.begin() + 1, directories.end());
        for (const QString& directory : qAsConst(directories))
            scanDirectory(directory, familyName, rootPath);
    }

    // Has to wait until all groups are read: during the scan an equal name in the same family is
    // what joins stamps into one species.
    makeSpeciesNamesUnique();
    // Also the case when sounds were found but none had a picture; the notes then list them.
    if (m_families.isEmpty()) {
        m_error = QStringLiteral("no stamp with a sound found under %1").arg(rootPath);
        return false;
    }
    return true;
}

// Handles the files of one directory, without going deeper, and adds what it finds to m_families.
// Files are tied together by stem, so a sound finds its picture and text only among its
// neighbours.
void SampleCatalogue::scanDirectory(const QString& directory, const QString& familyName, const QString& rootPath)
{
    QMap<QString, QString> sounds;
    QMap<QString, QString> pictures;
    QMap<QString, QString> texts;
    QSet<QString> names;
    const QFileInfoList files = QDir(directory).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString stem = file.completeBaseName();
        const QString suffix = file.suffix().toLower();
        if (soundSuffixes.contains(suffix)) {
            // Skipped before its stem is recorded, so a spoken description is neither a recording
            // nor a stamp name that others could match.
            if (isSpokenDescription(stem))
                continue;
            // With one stem in two sound formats, the later file in name order replaces the
            // earlier.
            sounds.insert(stem, file.absoluteFilePath());
        } else if (pictureSuffixes.contains(suffix)) {
            const QString known = pictures.value(stem);
            // A lower index is preferred, so "cow.png" replaces "cow.jpg" whichever is listed
            // first.
            if (known.isEmpty()
                || pictureSuffixes.indexOf(suffix) < pictureSuffixes.indexOf(QFileInfo(known).suffix().toLower()))
                pictures.insert(stem, file.absoluteFilePath());
        } else if (suffix == QLatin1String("txt")) {
            texts.insert(stem, file.absoluteFilePath());
        } else {
            continue;
        }
        names.insert(stem);
    }

    // Built from sounds alone: a picture or text without a sound gives no species.
    QMap<QString, QStringList> soundsByStamp;
    for (auto it = sounds.cbegin(); it != sounds.cend(); ++it)
        soundsByStamp[stampName(it.key(), names)].append(it.key());

    for (auto it = soundsByStamp.begin(); it != soundsByStamp.end(); ++it) {
        const QString& stamp = it.key();
        QStringList& stems = it.value();
        // The stamp's own sound first, then its variants.
        std::sort(stems.begin(), stems.end(), [&stamp](const QString& a, const QString& b) {
            if ((a == stamp) != (b == stamp))
                return a == stamp;
            return naturalLess(a, b);
        });
        // The stamp is put in front even when it has no sound of its own. With "frog.png",
        // "frog-1.ogg" and "frog-2.ogg", the candidates are "frog", "frog-1", "frog-2", and the
        // picture comes from the first. Picture and description are sought separately and may come
        // from different candidates.
        QStringList candidates = stems;
        candidates.removeAll(stamp);
        candidates.prepend(stamp);

        QString picture;
        QString description;
        for (const QString& candidate : qAsConst(candidates)) {
            if (picture.isEmpty())
                picture = pictures.value(candidate);
            if (description.isEmpty() && texts.contains(candidate)) {
                QFile text(texts.value(candidate));
                if (text.open(QIODevice::ReadOnly))
                    description = frenchDescription(text.readAll());
            }
        }
        if (picture.isEmpty()) {
            for (const QString& stem : qAsConst(stems))
                m_notes.append(QStringLiteral("left out %1: no picture for this stamp")
                                   .arg(QDir(rootPath).relativeFilePath(sounds.value(stem))));
            continue;
        }

        // Creates the family and species on first use, so this must stay after the picture check
        // or empty entries would appear. Stamps sharing a French name meet here: "drake" and
        // "duck" in one directory add their sounds together, and the picture of "drake", handled
        // first, is kept.
        Species& species = m_families[familyName][FrenchNames::speciesName(stamp)];
        if (species.picture.isEmpty())
            species.picture = picture;
        if (species.description.isEmpty())
            species.description = description;
        for (const QString& stem : qAsConst(stems))
            species.sounds.append(sounds.value(stem));
    }
}

void SampleCatalogue::makeSpeciesNamesUnique()
{
    // Species names identify a species across the whole catalogue, so a name
    // already taken by an earlier family gets that family's name added.
    QSet<QString> taken;
    for (auto family = m_families.begin(); family != m_families.end(); ++family) {
        // The family is rebuilt in a second map, since a key cannot be changed in place while
        // iterating.
        Family renamed;
        for (auto species = family->cbegin(); species != family->cend(); ++species) {
            QString name = species.key();
            if (taken.contains(name))
                name = QStringLiteral("%1 (%2)").arg(name, family.key());
            // Needed only if the name with the family added is taken as well: "Pie", then "Pie
            // (Oiseaux)", then "Pie (Oiseaux 2)".
            for (int n = 2; taken.contains(name); ++n)
                name = QStringLiteral("%1 (%2 %3)").arg(species.key(), family.key()).arg(n);
            taken.insert(name);
            renamed.insert(name, species.value());
        }
        *family = renamed;
    }
}

// Stops at the first failure and leaves the files already written. The JSON file comes last, so an
// existing one is not touched until every sound and picture it names is in place.
bool SampleCatalogue::write(const QString& outputDirectory)
{
    m_error.clear();
    const QString outputPath = QFileInfo(outputDirectory).absoluteFilePath();
    QDir output(outputPath);
    if (!output.mkpath(QStringLiteral("images"))) {
        m_error = QStringLiteral("cannot create %1").arg(output.filePath(QStringLiteral("images")));
        return false;
    }
    const SoxConverter sox;
    if (!sox.isAvailable()) {
        m_error = QStringLiteral("sox is not installed (it converts the sounds to WAV)");
        return false;
    }

    QJsonObject catalogue;
    // Pictures of all families share one directory, so their names must be unique across the
    // catalogue; sound names only have to be unique within a family.
    QSet<QString> pictureNames;
    QSet<QString> familyDirectories;
    for (auto family = m_families.cbegin(); family != m_families.cend(); ++family) {
        const QString familyDirectory = uniqueName(PlainFileName::of(family.key()), QString(), familyDirectories);
        const QString soundDirectory = QStringLiteral("sons/") + familyDirectory;
        if (!output.mkpath(soundDirectory)) {
            m_error = QStringLiteral("cannot create %1").arg(output.filePath(soundDirectory));
            return false;
        }

        QJsonObject familyObject;
        QSet<QString> soundNames;
        for (auto species = family->cbegin(); species != family->cend(); ++species) {
            const QString base = PlainFileName::of(species.key());

            QJsonArray soundPaths;
            const QStringList& sources = species->sounds;
            for (int i = 0; i < sources.size(); ++i) {
                // A single recording takes the plain species name as it is; three get "-1", "-2"
                // and "-3".
                const QString numbered = sources.size() == 1 ? base : base + QLatin1Char('-') + QString::number(i + 1);
                const QString relative = soundDirectory + QLatin1Char('/')
                                         + uniqueName(numbered, QStringLiteral(".wav"), soundNames);
                if (!sox.convert(sources.at(i), output.filePath(relative), &m_error))
                    return false;
                // The leading slash in the JSON stands for the output directory, not the root of
                // the file system.
                soundPaths.append(QLatin1Char('/') + relative);
            }

            const QString pictureSuffix = QLatin1Char('.') + QFileInfo(species->picture).suffix().toLower();
            const QString pictureRelative = QStringLiteral("images/") + uniqueName(base, pictureSuffix, pictureNames);
            const QString pictureTarget = output.filePath(pictureRelative);
            // QFile::copy refuses to overwrite, so a picture from an earlier run has to go first.
            QFile::remove(pictureTarget);
            if (!QFile::copy(species->picture, pictureTarget)) {
                m_error = QStringLiteral("cannot copy %1 to %2").arg(species->picture, pictureTarget);
                return false;
            }

            QJsonObject speciesObject;
            speciesObject.insert(QStringLiteral("image"), QLatin1Char('/') + pictureRelative);
            speciesObject.insert(QStringLiteral("sons"), soundPaths);
            speciesObject.insert(QStringLiteral("credits"), credits());
            speciesObject.insert(QStringLiteral("description"), species->description);
            // The key is the full French name; the plain form serves only for file names.
            familyObject.insert(species.key(), speciesObject);
        }
        catalogue.insert(family.key(), familyObject);
    }

    QSaveFile file(output.filePath(QStringLiteral("korimo_data.json")));
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the previous catalogue whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(catalogue).toJson(QJsonDocument::Indented)) < 0
        || !file.commit()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}
