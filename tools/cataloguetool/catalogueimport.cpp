/*
 * Adds a tree of species folders to a data folder's JSON catalogue, holding back every visible
 * change until all files are ready. run() scans the source, reads the present catalogue, then has
 * merge() copy or convert files into a hidden stage inside the data folder while the new catalogue
 * grows in memory. putInPlace() moves the staged files out and renames the new catalogue over the
 * old one last. Paths such as "/sons/a/b/c.wav" mean the same place under m_stage and m_dataDir,
 * and m_staged lists those to move. A false result travels up to run(), which clears away what was
 * written.
 */
#include "tools/cataloguetool/catalogueimport.h"

#include "base/plainfilename.h"
#include "base/regularfile.h"
#include "base/showntext.h"
#include "catalogue/cataloguefile.h"
#include "picture/picturereader.h"
#include "tools/cataloguetool/filereasons.h"
#include "tools/cataloguetool/recordingverdict.h"
#include "tools/soxconversion/soxconverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextCodec>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These name places in the data folder. The entry keys "sons" and "image" are written separately
// in importSpecies(), so renaming a folder here leaves the keys alone.
const QString catalogueName = QStringLiteral("korimo_data.json");
const QString soundsFolder = QStringLiteral("sons");
const QString picturesFolder = QStringLiteral("images");

// What libsndfile or sox (with Debian's libsox-fmt-all) reads; the rest of a species folder is
// pictures, the two text files, or left out with a note.
const QSet<QString> audioSuffixes = {QStringLiteral("wav"), QStringLiteral("wave"), QStringLiteral("flac"),
                                     QStringLiteral("ogg"), QStringLiteral("oga"),  QStringLiteral("opus"),
                                     QStringLiteral("mp3"), QStringLiteral("aif"),  QStringLiteral("aiff"),
                                     QStringLiteral("au")};
// Compared with suffixes already put in lower case, so new ones must be added in lower case.
const QSet<QString> pictureSuffixes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")};

// Every entry of a folder, special files and hidden ones too, so that none is
// left out without a note.
constexpr QDir::Filters everyEntry = QDir::Dirs | QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;

// A WAV file cannot hold more, and korimo reads far less.
constexpr qint64 maxRecordingBytes = qint64(4) * 1024 * 1024 * 1024;

// Goes by the name alone; importRecording() pairs it with a verdict on the content.
bool isWav(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("wav") || suffix == QLatin1String("wave");
}

// Hidden entries are the system's or another program's (".DS_Store",
// "._chant.wav", ".thumbnails"): named, never imported.
bool isHidden(const QFileInfo& entry)
{
    return entry.fileName().startsWith(QLatin1Char('.'));
}

QString place(const QString& family, const QString& species)
{
    return family + QStringLiteral(" / ") + species;
}

// 0, or the errno of the write that failed.
int writeAll(int fd, const char* data, qint64 size)
{
    // write() may take fewer bytes than it was given, so the loop goes on from where it stopped:
    // 300 of 1000 bytes written leaves 700 for the next turn.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            // A signal came before any byte was written. The write is tried again; copyFile()
            // looks for a stop request between two buffers.
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

// 0, or the errno of the move. A file that came to be there meanwhile stays.
int moveNoReplace(const QString& from, const QString& to)
{
    // freshPath() found the name free, but another program may have taken it since. The kernel
    // tests and moves in one step, so there is no gap between the two.
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only these two errors mean that the flag is not supported. Others, such as EEXIST for a name
    // already taken, go back to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the flag: a link does not replace a file either.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    // The result of unlink() does not matter here: a name left in the stage goes when the stage is
    // removed, and the file lives on under its new name.
    return 0;
}

} // namespace

// Nothing is read or written yet. Both paths become absolute here, so a later change of the
// current directory does not move them.
CatalogueImport::CatalogueImport(const QString& sourceDir, const QString& dataDir, bool replace)
    : m_sourceDir(QDir::cleanPath(QDir::current().absoluteFilePath(sourceDir)))
    , m_dataDir(QDir::cleanPath(QDir::current().absoluteFilePath(dataDir)))
    , m_replace(replace)
{
}

bool CatalogueImport::run()
{
    QVector<SpeciesSource> sources;
    // scan() and readExisting() write nothing, so their failures need no clearing up; from merge()
    // on, they do.
    if (!scan(&sources))
        return false;
    QJsonObject catalogue;
    if (!readExisting(&catalogue))
        return false;
    if (!merge(sources, &catalogue)) {
        removeWhatWasWritten();
        return false;
    }
    // Every species was kept as it was or had no usable recording. The stage may exist all the
    // same, from a conversion that was refused, so it is cleared; the catalogue is not rewritten
    // and the run counts as a success.
    if (m_importedSpecies == 0) {
        removeWhatWasWritten();
        m_notes.append(QStringLiteral("Rien de nouveau : le catalogue n'a pas changé."));
        return true;
    }
    // The last look at the stop request: putInPlace() does not ask again.
    if (stopRequested() || !putInPlace(catalogue)) {
        removeWhatWasWritten();
        return false;
    }
    // Only the hidden folder's own folders are left there.
    if (!m_stage.isEmpty())
        QDir(m_stage).removeRecursively();
    return true;
}

bool CatalogueImport::scan(QVector<SpeciesSource>* found)
{
    const QDir source(m_sourceDir);
    // The three tests go from absent to locked to not a folder, so that each case gets its own
    // message.
    if (FileReasons::isAbsent(m_sourceDir))
        return fail(QStringLiteral("le dossier %1 n'existe pas").arg(m_sourceDir));
    if (const QString locked = FileReasons::cannotOpen(m_sourceDir); !locked.isEmpty())
        return fail(QStringLiteral("le dossier %1 est illisible : %2").arg(m_sourceDir, locked));
    if (!QFileInfo(m_sourceDir).isDir())
        return fail(QStringLiteral("%1 n'est pas un dossier").arg(m_sourceDir));
    // Sorting by name gives the same tree the same order of import and of notes on each run.
    const QFileInfoList families = source.entryInfoList(everyEntry, QDir::Name);
    for (const QFileInfo& family : families) {
        if (isHidden(family)) {
            m_notes.append(QStringLiteral("Laissé de côté : %1 (caché)").arg(family.filePath()));
            continue;
        }
        if (!family.isDir()) {
            m_notes.append(
                QStringLiteral("Laissé de côté : %1 (hors de tout dossier d'espèce)").arg(family.filePath()));
            continue;
        }
        // Listing a folder takes the read right, reaching what is in it takes the execute right;
        // with one alone the species inside could not be imported.
        if (!family.isReadable() || !family.isExecutable()) {
            m_notes.append(
                QStringLiteral("Laissé de côté : %1 (dossier illisible : droits d'accès)").arg(family.filePath()));
            continue;
        }
        const QFileInfoList entries = QDir(family.filePath()).entryInfoList(everyEntry, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (isHidden(entry))
                m_notes.append(QStringLiteral("Laissé de côté : %1 (caché)").arg(entry.filePath()));
            else if (entry.isDir())
                scanSpecies(family.fileName(), entry.filePath(), found);
            else
                m_notes.append(
                    QStringLiteral("Laissé de côté : %1 (hors de tout dossier d'espèce)").arg(entry.filePath()));
        }
    }
    // A species without recordings is not added to the list, so a tree holding nothing but
    // pictures and texts ends here as well.
    if (found->isEmpty())
        return fail(QStringLiteral("aucune espèce avec des enregistrements dans %1 (attendu : "
                                   "%1/<famille>/<espèce>/<enregistrements>)")
                        .arg(m_sourceDir));
    return true;
}

// Adds at most one species to the list. An entry that cannot be used costs a note, not the import.
void CatalogueImport::scanSpecies(const QString& family, const QString& folder, QVector<SpeciesSource>* found)
{
    SpeciesSource species;
    species.family = family;
    species.species = QFileInfo(folder).fileName();
    if (!QFileInfo(folder).isReadable() || !QFileInfo(folder).isExecutable()) {
        m_notes.append(QStringLiteral("Laissé de côté : %1 (dossier illisible : droits d'accès)").arg(folder));
        return;
    }
    const QFileInfoList files = QDir(folder).entryInfoList(everyEntry, QDir::Name);
    for (const QFileInfo& file : files) {
        // Lower case is for comparing only: "Description.TXT" and "Chant.WAV" are recognised,
        // while the paths keep their own spelling.
        const QString name = file.fileName().toLower();
        const QString suffix = file.suffix().toLower();
        // Nothing but regular files is opened: a FIFO would wait for ever, a
        // device never end.
        QString special = file.isDir() ? QString() : FileReasons::notRegular(file.filePath());
        // Tried only once the entry is known to be a regular file.
        if (special.isEmpty() && !file.isDir())
            special = FileReasons::cannotOpen(file.filePath());
        if (isHidden(file)) {
            m_notes.append(QStringLiteral("Laissé de côté : %1 (caché)").arg(file.filePath()));
        } else if (file.isDir()) {
            m_notes.append(
                QStringLiteral("Laissé de côté : %1 (dossier dans un dossier d'espèce)").arg(file.filePath()));
        } else if (!special.isEmpty()) {
            m_notes.append(QStringLiteral("Laissé de côté : %1 (%2)").arg(file.filePath(), special));
        } else if (name == QLatin1String("description.txt")) {
            species.description = readText(file.filePath());
        } else if (name == QLatin1String("credits.txt")) {
            species.credits = readText(file.filePath());
        } else if (audioSuffixes.contains(suffix)) {
            // The limit itself is out: a file of exactly 4294967296 bytes is left aside, and the
            // shift by 30 turns that number into the 4 of the message.
            if (file.size() < maxRecordingBytes)
                species.recordings.append(file.filePath());
            else
                m_notes.append(QStringLiteral("Laissé de côté : %1 (%2 Gio ou plus : trop grand pour un "
                                              "enregistrement)")
                                   .arg(file.filePath())
                                   .arg(maxRecordingBytes >> 30));
        } else if (pictureSuffixes.contains(suffix)) {
            // The first picture in name order wins: of "a.jpg" and "b.png", the second gets a
            // note.
            if (species.picture.isEmpty())
                species.picture = file.filePath();
            else
                m_notes.append(
                    QStringLiteral("Laissé de côté : %1 (%2 a déjà l'image %3)")
                        .arg(file.filePath(), place(family, species.species), QFileInfo(species.picture).fileName()));
        } else {
            m_notes.append(QStringLiteral("Laissé de côté : %1 (ni son, ni image PNG ou JPEG, ni description.txt, "
                                          "ni credits.txt)")
                               .arg(file.filePath()));
        }
    }
    // The picture and the texts found are dropped with the species, since an entry needs at least
    // one recording.
    if (species.recordings.isEmpty()) {
        m_notes.append(
            QStringLiteral("Laissé de côté : %1 (aucun enregistrement)").arg(place(family, species.species)));
        return;
    }
    found->append(species);
}

// Returns the trimmed text, cut to what korimo shows. A file that cannot be opened gives an empty
// text and a note, and the import goes on.
QString CatalogueImport::readText(const QString& path)
{
    QFile file(path);
    if (!RegularFile::open(file, QIODevice::ReadOnly | QIODevice::Text)) {
        // Kept at once, because the calls made by notRegular() may change errno.
        const int error = errno;
        const QString special = FileReasons::notRegular(path);
        m_notes.append(QStringLiteral("Laissé de côté : %1 (%2)")
                           .arg(path, special.isEmpty()
                                          ? QStringLiteral("illisible : ") + FileReasons::systemError(error)
                                          : special));
        return QString();
    }
    // Enough bytes for the characters korimo shows, whatever their encoding,
    // and one more to tell that the text goes on: a file of gigabytes is never
    // read whole.
    const qint64 enough = qint64(ShownText::maxCharacters) * 4 + 1;
    const QByteArray bytes = file.read(enough);
    // The state keeps a sequence cut at the end of the bytes out of the invalid ones.
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars != 0) {
        // Older editors' default on Western systems.
        m_notes.append(QStringLiteral("%1 n'est pas en UTF-8 : lu en Latin-1").arg(path));
        // Latin-1 gives each byte a character, so this second reading cannot fail. It starts again
        // from the bytes, not from the text with its replacement characters.
        text = QString::fromLatin1(bytes);
    }
    text = text.trimmed();
    // Both tests are needed. A full buffer means the file may go on, even if trimming a long run
    // of spaces left a short text; a file read to its end may still hold too many characters.
    if (bytes.size() < enough && !ShownText::isLong(text))
        return text;
    m_notes.append(QStringLiteral("Coupé : %1 (plus de %2 caractères, ce que korimo montre au plus : seul le début "
                                  "est lu)")
                       .arg(path, ShownText::count(ShownText::maxCharacters)));
    // Trimmed again, as the cut may fall just after a space.
    return ShownText::head(text).trimmed();
}

// Leaves the catalogue empty and succeeds when there is none yet, so the import starts a new one.
// One that exists but cannot be read stops the import, since writing a new one over it would lose
// its entries.
bool CatalogueImport::readExisting(QJsonObject* catalogue)
{
    const QString path = m_dataDir + QLatin1Char('/') + catalogueName;
    const CatalogueFile file(path);
    switch (file.status()) {
    case CatalogueFile::Status::Read:
        *catalogue = file.catalogue();
        return true;
    case CatalogueFile::Status::Missing:
        // A link whose target is missing also counts as Missing. It is refused, because
        // putInPlace() replaces the file a link points to and would find no path for it.
        if (QFileInfo(path).isSymLink())
            break;
        return true;
    case CatalogueFile::Status::NotAFile:
    case CatalogueFile::Status::Unreadable:
    case CatalogueFile::Status::TooLarge:
    case CatalogueFile::Status::InvalidJson:
    case CatalogueFile::Status::NotAnObject:
        break;
    }
    return fail(QStringLiteral("le catalogue %1 existe mais korimo ne le lit pas ; rien n'a été changé "
                               "(korimo-catalogue check %2 dit pourquoi)")
                    .arg(path, m_dataDir));
}

// Changes the catalogue in memory only. A false result leaves it half merged, and run() then drops
// it.
bool CatalogueImport::merge(const QVector<SpeciesSource>& sources, QJsonObject* catalogue)
{
    // Which family holds each species name, to warn of names korimo would mix up.
    QHash<QString, QString> familyOf;
    // A name held by two families keeps the last one met, as insert() replaces the value. A family
    // that is not an object adds no names.
    for (auto family = catalogue->constBegin(); family != catalogue->constEnd(); ++family) {
        const QJsonObject species = family.value().toObject();
        for (auto it = species.constBegin(); it != species.constEnd(); ++it)
            familyOf.insert(it.key(), family.key());
    }

    for (const SpeciesSource& source : sources) {
        if (stopRequested())
            return false;
        // Undefined means a new family, which toObject() below turns into an empty object. Another
        // kind of value is refused, as inserting the family would overwrite it.
        const QJsonValue familyValue = catalogue->value(source.family);
        if (!familyValue.isUndefined() && !familyValue.isObject())
            return fail(QStringLiteral("la famille « %1 » du catalogue existant n'est pas un objet ; rien n'a été "
                                       "changé")
                            .arg(source.family));
        // This is a copy: the changes reach the catalogue only through the insert() at the end of
        // the loop.
        QJsonObject family = familyValue.toObject();
        const QString where = place(source.family, source.species);
        // Decided before any file is touched, so a kept species costs no copy and no conversion.
        if (family.contains(source.species) && !m_replace) {
            m_notes.append(QStringLiteral("Gardée telle qu'elle était : %1 (déjà au catalogue ; --replace la "
                                          "remplace)")
                               .arg(where));
            continue;
        }
        // A warning only; the species is imported into its own family all the same.
        const auto other = familyOf.constFind(source.species);
        if (other != familyOf.constEnd() && other.value() != source.family)
            m_notes.append(QStringLiteral("Attention : %1 est aussi dans la famille « %2 » ; korimo montre la même "
                                          "espèce dans les deux")
                               .arg(where, other.value()));

        QJsonObject entry;
        if (!importSpecies(source, &entry))
            return false;
        // No recording could be used. Skipping here also means that --replace keeps the old entry
        // rather than putting an empty one in its place.
        if (entry.isEmpty())
            continue;
        // Tested before the insertion below, while the family still holds the old entry. The old
        // files stay because freshPath() gives the new ones other names.
        if (family.contains(source.species))
            m_notes.append(
                QStringLiteral("Remplacée : %1 (ses anciens fichiers restent dans %2)").arg(where, m_dataDir));
        family.insert(source.species, entry);
        catalogue->insert(source.family, family);
        // Lets the warning work within one import too: a name found in two source families is
        // noted at the second.
        familyOf.insert(source.species, source.family);
        ++m_importedSpecies;
    }
    return true;
}

bool CatalogueImport::importSpecies(const SpeciesSource& source, QJsonObject* entry)
{
    // The plain names serve for paths on disk only; merge() uses the names of the source folders
    // as keys.
    const QString familyName = PlainFileName::of(source.family);
    const QString speciesName = PlainFileName::of(source.species);

    QJsonArray sounds;
    const QString soundFolder = soundsFolder + QLatin1Char('/') + familyName + QLatin1Char('/') + speciesName;
    for (const QString& recording : source.recordings) {
        QString path;
        if (!importRecording(recording, soundFolder, &path))
            return false;
        // An empty path with a true result means the recording was left out, with its note already
        // made.
        if (!path.isEmpty())
            sounds.append(path);
    }
    // Every recording left out: the species is too, its entry left empty.
    if (sounds.isEmpty()) {
        m_notes.append(QStringLiteral("Laissé de côté : %1 (aucun enregistrement lisible)")
                           .arg(place(source.family, source.species)));
        return true;
    }
    entry->insert(QStringLiteral("sons"), sounds);

    if (!source.picture.isEmpty()) {
        // Judged as korimo judges it, before any decoder takes its memory.
        PictureReader reader(source.picture);
        // Unlike a recording, a picture that is refused fails the whole import.
        if (!reader.isReadable())
            return fail(
                QStringLiteral("%1 n'est pas une image que korimo montre (%2)").arg(source.picture, reader.refusal()));
        // Decodes the picture to find damage that the first test let through; the result itself is
        // not used, and the file is copied unchanged.
        if (reader.read(QSize(512, 512)).isNull())
            return fail(QStringLiteral("%1 n'est pas une image lisible (abîmée ou tronquée)").arg(source.picture));
        const QString folder = picturesFolder + QLatin1Char('/') + familyName;
        QString suffix = QFileInfo(source.picture).suffix().toLower();
        if (suffix == QLatin1String("jpeg"))
            suffix = QStringLiteral("jpg");
        const QString path = freshPath(folder, speciesName, suffix);
        if (!copyFile(source.picture, path))
            return false;
        entry->insert(QStringLiteral("image"), path);
    }
    // Present even when the text files were missing, as empty strings, whereas "image" is there
    // only with a picture.
    entry->insert(QStringLiteral("credits"), source.credits);
    entry->insert(QStringLiteral("description"), source.description);
    return true;
}

// Has three endings: true with a path for a staged recording, true with an empty path for one left
// out, and false when the import must end.
bool CatalogueImport::importRecording(const QString& source, const QString& folder, QString* path)
{
    if (stopRequested())
        return false;
    // Takes off the last suffix only, so "chant.2.flac" gives "chant.2".
    const QString base = PlainFileName::of(QFileInfo(source).completeBaseName());
    const RecordingVerdict verdict(source);
    // What korimo reads is copied as it is, float samples and FLAC, MP3 or Ogg
    // compression kept; korimo reads "RIFX" files too, but the media player
    // may not play them.
    if (verdict.isDecoded() || (isWav(source) && verdict.isCommonForm())) {
        QString suffix = QFileInfo(source).suffix().toLower();
        if (suffix == QLatin1String("wave"))
            suffix = QStringLiteral("wav");
        *path = freshPath(folder, base, suffix);
        if (!copyFile(source, *path))
            return false;
        ++m_importedRecordings;
        return true;
    }
    *path = freshPath(folder, base, QStringLiteral("wav"));
    if (!makeStagedFolder(*path))
        return false;
    // m_stage may be empty until makeStagedFolder() has run, so the target cannot be put together
    // earlier.
    const QString target = m_stage + *path;
    // Listed before the conversion. The branches that leave the recording out take it off with
    // removeLast(), so nothing else may be added to the list in between.
    m_staged.append(*path);
    const SoxConverter sox;
    QString error;
    bool inputRefused = false;
    if (!sox.convert(
            source, target, &error, [this] { return m_stopRequested && m_stopRequested(); }, &inputRefused)) {
        // A stop also makes convert() fail. Asked first, so that it is reported as an interruption
        // and not as a fault of the file.
        if (stopRequested())
            return false;
        if (inputRefused) {
            // A file neither korimo nor sox reads is left out like any other
            // file the import cannot take, with korimo's reason.
            m_notes.append(QStringLiteral("Laissé de côté : %1 (ni korimo ni sox ne le lisent : %2)")
                               .arg(source, verdict.reason()));
            m_staged.removeLast();
            path->clear();
            return true;
        }
        // The user knows the place the file was going to, not the hidden folder.
        return fail(error.replace(m_stage, m_dataDir));
    }
    // The verdict on the source says nothing about what sox wrote, so the result is judged afresh.
    const RecordingVerdict converted(target);
    if (!converted.isAccepted()) {
        // What sox converts to a form korimo still refuses (a rate it does not
        // play, kept by sox) is left out too, with the reason.
        m_notes.append(QStringLiteral("Laissé de côté : %1 (converti par sox, il reste refusé : %2)")
                           .arg(source, converted.reason()));
        QFile::remove(target);
        m_staged.removeLast();
        path->clear();
        return true;
    }
    // Counted in both totals, once the result is accepted.
    ++m_convertedRecordings;
    ++m_importedRecordings;
    return true;
}

// Copies into the stage, under the path the file will have in the data folder. A partial copy may
// stay there after a failure; run() removes it with the stage.
bool CatalogueImport::copyFile(const QString& source, const QString& path)
{
    // For the messages only: the user knows this place and not the stage.
    const QString destination = m_dataDir + path;
    QFile input(source);
    if (!RegularFile::open(input, QIODevice::ReadOnly)) {
        const int error = errno;
        const QString special = FileReasons::notRegular(source);
        return fail(QStringLiteral("impossible de lire %1 : %2")
                        .arg(source, special.isEmpty() ? FileReasons::systemError(error) : special));
    }
    if (!makeStagedFolder(path))
        return false;
    const QByteArray target = QFile::encodeName(m_stage + path);
    // O_EXCL refuses a file that is already there instead of emptying it, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const int output = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (output < 0)
        return fail(QStringLiteral("impossible de copier %1 dans %2 : %3")
                        .arg(source, destination, FileReasons::systemError(errno)));
    m_staged.append(path);
    // Read and written one mebibyte at a time, with a look at the stop request before each, so a
    // long recording neither fills the memory nor delays a stop until its end.
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    int error = 0;
    for (;;) {
        if (stopRequested()) {
            ::close(output);
            return false;
        }
        const qint64 count = input.read(buffer.data(), buffer.size());
        if (count < 0) {
            ::close(output);
            return fail(QStringLiteral("impossible de lire %1 : %2").arg(source, input.errorString()));
        }
        if (count == 0)
            break;
        error = writeAll(output, buffer.constData(), count);
        if (error != 0)
            break;
    }
    // Some file systems report a failed write only on closing. An earlier error is kept, being
    // nearer the cause.
    if (::close(output) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return fail(QStringLiteral("impossible de copier %1 dans %2 : %3")
                        .arg(source, destination, FileReasons::systemError(error)));
    return true;
}

bool CatalogueImport::makeStagedFolder(const QString& path)
{
    // Made with the first file, so that an import with nothing new writes nothing.
    if (m_stage.isEmpty() && !makeStage())
        return false;
    // Folders in the stage are not noted, as they go when it is removed whole.
    return makeFolders(QFileInfo(m_stage + path).path(), nullptr);
}

bool CatalogueImport::makeFolders(const QString& folder, QStringList* created)
{
    // Each missing folder is noted, so that a failed run can take away exactly
    // what it made.
    QStringList pending;
    QString missing = folder;
    // Climbs to the nearest folder that exists and puts the missing ones in order from the outside
    // in: for "/d/sons/a" with only "/d" there, the list is "/d/sons", "/d/sons/a".
    while (!QFileInfo(missing).isDir()) {
        pending.prepend(missing);
        const QString parent = QFileInfo(missing).path();
        // The root is its own parent, so the climb must end there.
        if (parent == missing)
            break;
        missing = parent;
    }
    for (const QString& each : qAsConst(pending)) {
        // Fails as well when a file that is not a folder has the name.
        if (::mkdir(QFile::encodeName(each).constData(), 0777) != 0)
            return fail(
                QStringLiteral("impossible de créer le dossier %1 : %2").arg(each, FileReasons::systemError(errno)));
        // Noted one by one, so that a failure halfway still leaves the folders already made on
        // record.
        if (created)
            created->append(each);
    }
    return true;
}

// Gives a path free both in the data folder and in this import. The reserved set is needed because
// staged files are not in the data folder yet: "chant.wav" and a converted "chant.aiff" become
// "chant.wav" and "chant-2.wav".
QString CatalogueImport::freshPath(const QString& folder, const QString& stem, const QString& suffix)
{
    const QString base = QLatin1Char('/') + folder + QLatin1Char('/') + stem;
    QString path = base + QLatin1Char('.') + suffix;
    for (int n = 2; m_reserved.contains(path) || QFileInfo::exists(m_dataDir + path); ++n)
        path = base + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') + suffix;
    m_reserved.insert(path);
    return path;
}

// The stage lies in the data folder so that files can be renamed into place; a rename does not
// cross file systems.
bool CatalogueImport::makeStage()
{
    if (!makeFolders(m_dataDir, &m_createdFolders))
        return false;
    QByteArray name = QFile::encodeName(m_dataDir + QStringLiteral("/.korimo-import-XXXXXX"));
    // mkdtemp() writes the name it chose over the X's, so it needs an array of its own that it may
    // change.
    if (!::mkdtemp(name.data()))
        return fail(QStringLiteral("impossible d'écrire dans le dossier %1 : %2")
                        .arg(m_dataDir, FileReasons::systemError(errno)));
    // Set only on success: an empty m_stage means that there is no stage to use or remove.
    m_stage = QFile::decodeName(name);
    return true;
}

bool CatalogueImport::putInPlace(const QJsonObject& catalogue)
{
    // The moves are all made or all undone: a stop signal waits until they are.
    sigset_t stops;
    // Holds the mask from before, put back at the end. A signal that arrives meanwhile stays
    // pending and is delivered then.
    sigset_t previous;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, signal);
    ::pthread_sigmask(SIG_BLOCK, &stops, &previous);

    // A catalogue that is a link is replaced where it points.
    const QFileInfo info(m_dataDir + QLatin1Char('/') + catalogueName);
    // Renaming onto the link itself would put a plain file in its place and leave the catalogue it
    // points to unchanged.
    const QString target = info.isSymLink() ? info.canonicalFilePath() : info.filePath();
    // Written first: a full disk shows before anything has moved.
    QString temporary;
    bool placed = writeCatalogueBeside(target, QJsonDocument(catalogue).toJson(QJsonDocument::Indented), &temporary);
    QStringList moved;
    // Ends at the first failure; moved then lists just the files that undoMoves() has to take
    // back.
    for (int i = 0; placed && i < m_staged.size(); ++i) {
        const QString& path = m_staged.at(i);
        placed = makeFolders(QFileInfo(m_dataDir + path).path(), &m_createdFolders);
        // If makeFolders() failed, its message is already set; the zero keeps it from being
        // replaced.
        const int error = placed ? moveNoReplace(m_stage + path, m_dataDir + path) : 0;
        if (error != 0)
            placed = fail(QStringLiteral("impossible de mettre %1 en place : %2")
                              .arg(m_dataDir + path, FileReasons::systemError(error)));
        else if (placed)
            moved.append(path);
    }
    // The last step, and the one that makes the import count: rename() replaces the file at once,
    // so a reader finds the old catalogue or the new one, whole.
    if (placed && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        placed = fail(QStringLiteral("impossible d'écrire %1 : %2").arg(target, FileReasons::systemError(errno)));
    // The files go back to the stage, which run() then deletes; this also empties the new folders,
    // so that they can be removed.
    if (!placed) {
        undoMoves(moved);
        if (!temporary.isEmpty())
            QFile::remove(temporary);
    }

    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return placed;
}

bool CatalogueImport::writeCatalogueBeside(const QString& target, const QByteArray& bytes, QString* temporary)
{
    // In the folder of the target, which may lie outside the data folder when the catalogue is a
    // link, so that the rename stays within one file system.
    QByteArray name = QFile::encodeName(QFileInfo(target).path() + QStringLiteral("/.korimo_data.json-XXXXXX"));
    // mkostemp() makes a file only its owner can open, hence the fchmod() below.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("impossible d'écrire %1 : %2").arg(target, FileReasons::systemError(errno)));
    *temporary = QFile::decodeName(name);
    // The new catalogue keeps the old one's permissions, or takes the usual ones.
    struct stat old;
    mode_t mode = 0;
    if (::stat(QFile::encodeName(target).constData(), &old) == 0) {
        // Keeps the permission bits and drops the file type, which st_mode holds as well.
        mode = old.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. With a mask of 022,
        // 0666 becomes 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int error = ::fchmod(fd, mode) == 0 ? writeAll(fd, bytes.constData(), bytes.size()) : errno;
    // Brings the bytes to the disk before the rename; otherwise a power cut could leave the
    // catalogue's name on an empty or partial file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return fail(QStringLiteral("impossible d'écrire %1 : %2").arg(target, FileReasons::systemError(error)));
    return true;
}

// Needs m_stage and its folders still in place, so it must run before removeWhatWasWritten().
void CatalogueImport::undoMoves(const QStringList& moved)
{
    for (auto path = moved.crbegin(); path != moved.crend(); ++path)
        ::rename(QFile::encodeName(m_dataDir + *path).constData(), QFile::encodeName(m_stage + *path).constData());
}

// The notes and the error stay, for the caller to print; the counts go back to zero, as nothing
// was imported.
void CatalogueImport::removeWhatWasWritten()
{
    if (!m_stage.isEmpty())
        QDir(m_stage).removeRecursively();
    m_stage.clear();
    m_staged.clear();
    // Innermost first, because rmdir() takes only empty folders. One in which another program has
    // put a file meanwhile stays.
    for (auto folder = m_createdFolders.crbegin(); folder != m_createdFolders.crend(); ++folder)
        QDir().rmdir(*folder);
    m_createdFolders.clear();
    m_importedSpecies = 0;
    m_importedRecordings = 0;
    m_convertedRecordings = 0;
}

// Once a stop has been seen it holds for the rest of the run, without asking again. The error is
// set here, so callers just return false.
bool CatalogueImport::stopRequested()
{
    if (!m_stopped && m_stopRequested && m_stopRequested()) {
        m_stopped = true;
        fail(QStringLiteral("import interrompu ; le dossier %1 est resté tel qu'il était").arg(m_dataDir));
    }
    return m_stopped;
}

// Returns false so that callers can report and leave in one statement. The last message replaces
// the one before.
bool CatalogueImport::fail(const QString& error)
{
    m_error = error;
    return false;
}
