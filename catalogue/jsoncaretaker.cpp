#include "catalogue/jsoncaretaker.h"

#include "base/showntext.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/speciesorder.h"
#include "recording/track.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonValue>
#include <QLatin1String>
#include <QVariant>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The members of an object sorted by key in UTF-16 code unit order. The JSON
// object's own iteration order puts characters beyond U+FFFF after U+E000..U+FFFF,
// which is not the order the menu shows.
std::vector<std::pair<QString, QJsonValue>> sortedMembers(const QJsonObject& object)
{
    std::vector<std::pair<QString, QJsonValue>> members;
    members.reserve(size_t(object.size()));
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        members.emplace_back(it.key(), it.value());
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return members;
}

// A recording's path text: a string as it stands, anything else through the
// variant conversion. Arrays and objects convert to empty text, so they are not
// converted at all.
QString recordingText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isArray() || value.isObject())
        return QString();
    return value.toVariant().toString();
}

// What a folder opened directly holds that is taken for a recording.
bool looksLikeRecording(const QFileInfo& file)
{
    static const QStringList suffixes{"wav", "wave", "bwf",  "rf64", "w64",  "flac", "mp3",
                                      "ogg", "oga",  "opus", "aif",  "aiff", "aifc", "caf"};
    return file.isFile() && suffixes.contains(file.suffix().toLower());
}

const QLatin1String imageKey("image");
const QLatin1String soundsKey("sons");
const QLatin1String creditsKey("credits");
const QLatin1String descriptionKey("description");

} // namespace

JsonCaretaker::JsonCaretaker(QString jsonPath, QString dataDir)
    : QObject(nullptr)
    , dataDir(std::move(dataDir))
{
    readCatalogue(jsonPath);
}

void JsonCaretaker::readCatalogue(const QString& jsonPath)
{
    fileName = QFileInfo(jsonPath).fileName();
    const CatalogueFile file(jsonPath);
    document = file.document();
    catalogue = document.object();
    status = file.status();
    folderExists = status != CatalogueFile::Status::Missing || QFileInfo(jsonPath).dir().exists();
}

void JsonCaretaker::openCatalogue(const QString& folder)
{
    dataDir = folder;
    readCatalogue(folder + QStringLiteral("/korimo_data.json"));
    buildIndex();
    emit newCatalogue();
}

QString JsonCaretaker::playlistNote() const
{
    return openedNote;
}

QString JsonCaretaker::openedFilesName()
{
    return QStringLiteral("Fichiers ouverts");
}

void JsonCaretaker::openFiles(const QStringList& given)
{
    QStringList paths;
    QStringList folders;
    for (const QString& path : given) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            paths.append(path);
            continue;
        }
        folders.append(info.fileName().isEmpty() ? path : info.fileName());
        const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (looksLikeRecording(entry))
                paths.append(entry.absoluteFilePath());
        }
    }
    // Non-breaking spaces keep the quotation marks with the name.
    openedNote.clear();
    if (paths.isEmpty())
        openedNote = folders.size() == 1
                         ? QStringLiteral("Aucun enregistrement dans le dossier «\u00a0%1\u00a0»").arg(folders.first())
                         : QStringLiteral("Aucun enregistrement parmi les fichiers ouverts");

    Track* track = Track::instance();
    track->setName(openedFilesName());
    emit imagePath(QString());
    track->setPaths(paths);
    track->setCopyrights(QString());
    track->setDescription(QString());
    emit newTrack();
}

QString JsonCaretaker::problem() const
{
    // Non-breaking spaces keep the quotation marks with the name.
    const QString folder = QStringLiteral("«\u00a0%1\u00a0»").arg(dataDir);
    switch (status) {
    case CatalogueFile::Status::Missing:
        if (!folderExists)
            return QStringLiteral("Aucun catalogue : le dossier %1 n'existe pas.").arg(folder);
        return QStringLiteral("Aucun catalogue : le fichier %1 est absent du dossier %2.").arg(fileName, folder);
    case CatalogueFile::Status::NotAFile:
    case CatalogueFile::Status::Unreadable:
        return QStringLiteral("Catalogue illisible : le fichier %1 du dossier %2 ne peut pas être lu.")
            .arg(fileName, folder);
    case CatalogueFile::Status::TooLarge:
        return QStringLiteral("Catalogue illisible : le fichier %1 du dossier %2 est trop grand pour être lu.")
            .arg(fileName, folder);
    case CatalogueFile::Status::InvalidJson:
    case CatalogueFile::Status::NotAnObject:
        return QStringLiteral("Catalogue illisible : le fichier %1 du dossier %2 n'est pas un catalogue JSON valide.")
            .arg(fileName, folder);
    case CatalogueFile::Status::Read:
        break;
    }
    if (families.isEmpty())
        return QStringLiteral("Catalogue vide : le fichier %1 du dossier %2 ne contient aucune famille.")
            .arg(fileName, folder);
    return QString();
}

void JsonCaretaker::buildIndex()
{
    // Rebuilt from scratch, so that calling it again leaves the same index.
    speciesByFamily.clear();
    families.clear();
    ownerEntries.clear();
    orderedSpecies.clear();

    for (const auto& [family, familyValue] : sortedMembers(catalogue)) {
        families.append(family);
        // Families come in ascending order, so the first one to hold a species
        // name is the one that serves it.
        for (const auto& [species, speciesValue] : sortedMembers(familyValue.toObject())) {
            speciesByFamily.insert(family, species);
            if (!ownerEntries.contains(species))
                ownerEntries.insert(species, speciesValue.toObject());
        }
    }
}

QVariantList JsonCaretaker::getFamily()
{
    return families;
}

QVariantList JsonCaretaker::getEspeces(QString family)
{
    // Species were inserted in ascending order and the map gives the latest
    // first: descending order.
    const QList<QString> species = speciesByFamily.values(family);
    QVariantList result;
    result.reserve(species.size() * 2);
    for (const QString& name : species) {
        result.append(name);
        result.append(ownerEntries.value(name).value(soundsKey).toArray().size());
    }
    return result;
}

QVariantList JsonCaretaker::speciesInOrder(QString family)
{
    auto found = orderedSpecies.constFind(family);
    if (found == orderedSpecies.constEnd())
        found = orderedSpecies.insert(family, SpeciesOrder::sorted(getEspeces(family)));
    return found.value();
}

void JsonCaretaker::sendPaths(QString species)
{
    // The menu only offers names it got from getEspeces; any other name has no
    // entry to show, and the current species stays as it was.
    const auto owner = ownerEntries.constFind(species);
    if (owner == ownerEntries.constEnd())
        return;
    // A copy, so that nothing a signal receiver does to the index can pull the
    // entry away while it is being read.
    const QJsonObject entry = owner.value();

    openedNote.clear();
    Track::instance()->setName(species);

    emit imagePath(dataDir + entry.value(imageKey).toString());

    const QJsonArray sounds = entry.value(soundsKey).toArray();
    QStringList paths;
    paths.reserve(sounds.size());
    for (const QJsonValue& sound : sounds)
        paths.append(dataDir + recordingText(sound));
    Track::instance()->setPaths(paths);

    // The record holds the texts as the menu lays them out, bounded once here.
    Track::instance()->setCopyrights(ShownText::bounded(entry.value(creditsKey).toString()));
    Track::instance()->setDescription(ShownText::bounded(entry.value(descriptionKey).toString()));

    emit newTrack();
}

QString JsonCaretaker::shownText(const QString& text) const
{
    return ShownText::bounded(text);
}
