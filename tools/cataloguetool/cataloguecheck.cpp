#include "tools/cataloguetool/cataloguecheck.h"

#include "base/showntext.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/jsoncaretaker.h"
#include "picture/picturereader.h"
#include "tools/cataloguetool/filereasons.h"
#include "tools/cataloguetool/recordingverdict.h"
#include "recording/track.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>

#include <algorithm>

namespace {

const QString catalogueName = QStringLiteral("korimo_data.json");

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("un booléen");
    case QJsonValue::Double:
        return QStringLiteral("un nombre");
    case QJsonValue::String:
        return QStringLiteral("un texte");
    case QJsonValue::Array:
        return QStringLiteral("un tableau");
    case QJsonValue::Object:
        return QStringLiteral("un objet");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("absent");
}

QString parseErrorText(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::NoError:
        break;
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("objet non terminé (il manque « } » ou une virgule)");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("il manque « : » après un nom");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("tableau non terminé (il manque « ] » ou une virgule)");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("il manque une virgule entre deux valeurs");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("valeur incorrecte");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("le texte s'arrête au milieu d'un nombre");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("nombre incorrect");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("séquence d'échappement incorrecte");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("texte qui n'est pas de l'UTF-8 valide");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("texte non terminé (il manque un guillemet)");
    case QJsonParseError::MissingObject:
        return QStringLiteral("un objet est attendu");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("imbrication trop profonde");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("document trop grand");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("texte en trop après la fin du catalogue");
    }
    return QStringLiteral("erreur inconnue");
}

// Line and column (from 1) of a byte offset, for a person to find the place.
QString placeOf(const QByteArray& bytes, int offset)
{
    const QByteArray before = bytes.left(offset);
    const int line = before.count('\n') + 1;
    const int column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return QStringLiteral("ligne %1, colonne %2").arg(line).arg(column);
}

// A path that does not start with "/" runs into the data folder's own name.
QString slashHint(const QString& value)
{
    return value.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral(" (un chemin doit commencer par « / »)");
}

QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

QString CatalogueCheck::Problem::line() const
{
    QString place = catalogueName;
    if (!species.isEmpty())
        place = ShownText::bounded(family) + QStringLiteral(" / ") + ShownText::bounded(species);
    else if (!family.isEmpty())
        place = QStringLiteral("famille ") + ShownText::bounded(family);
    return place + QStringLiteral(" : ") + message;
}

QJsonObject CatalogueCheck::Problem::toJson() const
{
    QJsonObject object{{QStringLiteral("probleme"), kindName(kind)}, {QStringLiteral("message"), message}};
    if (!family.isEmpty())
        object.insert(QStringLiteral("famille"), family);
    if (!species.isEmpty())
        object.insert(QStringLiteral("espece"), species);
    if (!file.isEmpty())
        object.insert(QStringLiteral("fichier"), file);
    return object;
}

QString CatalogueCheck::kindName(Kind kind)
{
    switch (kind) {
    case Kind::DataUnreadable:
        return QStringLiteral("dossier-illisible");
    case Kind::UnreadableCatalogue:
        return QStringLiteral("catalogue-illisible");
    case Kind::InvalidJson:
        return QStringLiteral("json-invalide");
    case Kind::WrongType:
        return QStringLiteral("type-incorrect");
    case Kind::MissingRecording:
        return QStringLiteral("enregistrement-absent");
    case Kind::RefusedRecording:
        return QStringLiteral("enregistrement-refuse");
    case Kind::MissingPicture:
        return QStringLiteral("image-absente");
    case Kind::UnreadablePicture:
        return QStringLiteral("image-illisible");
    case Kind::RefusedPicture:
        return QStringLiteral("image-refusee");
    case Kind::SpeciesInTwoFamilies:
        return QStringLiteral("espece-en-double");
    case Kind::LongText:
        return QStringLiteral("texte-trop-long");
    case Kind::UnreadableRecording:
        return QStringLiteral("enregistrement-illisible");
    case Kind::RepeatedKey:
        return QStringLiteral("cle-en-double");
    case Kind::EmptyCatalogue:
        return QStringLiteral("catalogue-vide");
    case Kind::EmptyName:
        return QStringLiteral("nom-vide");
    }
    return QString();
}

CatalogueCheck::CatalogueCheck(const QString& dataDir)
    : m_dataDir(QDir::cleanPath(QDir::current().absoluteFilePath(dataDir)))
{
    const QFileInfo folder(m_dataDir);
    if (!folder.isDir() || !folder.isReadable() || !folder.isExecutable()) {
        const QString why = FileReasons::cannotOpen(m_dataDir);
        add(Kind::DataUnreadable, QString(), QString(), m_dataDir,
            FileReasons::isAbsent(m_dataDir) ? QStringLiteral("le dossier %1 n'existe pas").arg(m_dataDir)
            : why.isEmpty()                  ? QStringLiteral("le dossier %1 est illisible").arg(m_dataDir)
                                             : QStringLiteral("le dossier %1 est illisible : %2").arg(m_dataDir, why));
        m_outcome = Outcome::DataUnreadable;
        return;
    }

    // The program's own path: the data folder followed by the file name.
    const QString jsonPath = m_dataDir + QLatin1Char('/') + catalogueName;
    const CatalogueFile file(jsonPath);
    if (checkFile(file)) {
        checkRepeatedKeys(file.bytes());
        if (file.catalogue().isEmpty())
            add(Kind::EmptyCatalogue, QString(), QString(), QString(),
                QStringLiteral("aucune famille : korimo montre « Catalogue vide »"));
        checkTypes(file.catalogue());
        checkFiles(jsonPath, file.catalogue());
    }
    m_outcome = m_problems.isEmpty() ? Outcome::Clean : Outcome::Problems;
}

QJsonArray CatalogueCheck::toJson() const
{
    QJsonArray array;
    for (const Problem& problem : m_problems)
        array.append(problem.toJson());
    return array;
}

bool CatalogueCheck::checkFile(const CatalogueFile& file)
{
    switch (file.status()) {
    case CatalogueFile::Status::Read:
        return true;
    case CatalogueFile::Status::Missing:
        add(Kind::UnreadableCatalogue, QString(), QString(), QString(),
            QStringLiteral("absent du dossier : korimo montre un menu vide"));
        break;
    case CatalogueFile::Status::NotAFile:
        add(Kind::UnreadableCatalogue, QString(), QString(), QString(),
            QStringLiteral("n'est pas un fichier ordinaire : korimo montre un menu vide"));
        break;
    case CatalogueFile::Status::Unreadable:
        add(Kind::UnreadableCatalogue, QString(), QString(), QString(),
            QStringLiteral("illisible (droits d'accès ?) : korimo montre un menu vide"));
        break;
    case CatalogueFile::Status::TooLarge:
        add(Kind::UnreadableCatalogue, QString(), QString(), QString(),
            QStringLiteral("plus de %1 Mio : korimo ne le lit pas").arg(CatalogueFile::maxBytes / (1024 * 1024)));
        break;
    case CatalogueFile::Status::InvalidJson:
        add(Kind::InvalidJson, QString(), QString(), QString(),
            QStringLiteral("JSON invalide, %1 : %2 ; korimo montre un menu vide")
                .arg(placeOf(file.bytes(), file.parseError().offset), parseErrorText(file.parseError().error)));
        break;
    case CatalogueFile::Status::NotAnObject:
        add(Kind::WrongType, QString(), QString(), QString(),
            QStringLiteral("le catalogue doit être un objet (les familles), c'est %1 : korimo montre un menu vide")
                .arg(file.document().isArray() ? QStringLiteral("un tableau") : QStringLiteral("autre chose")));
        break;
    }
    return false;
}

void CatalogueCheck::checkTypes(const QJsonObject& catalogue)
{
    // The family that serves each species name: the first in sorted order.
    QHash<QString, QString> ownerFamily;
    for (const QString& family : sortedKeys(catalogue)) {
        // The menu takes an empty name for no choice at all.
        if (family.isEmpty()) {
            add(Kind::EmptyName, QString(), QString(), QString(),
                QStringLiteral("une famille a pour nom un texte vide : korimo ne peut pas l'ouvrir"));
            continue;
        }
        checkLength(family, QString(), QStringLiteral("le nom de la famille"), family);
        const QJsonValue familyValue = catalogue.value(family);
        if (!familyValue.isObject()) {
            add(Kind::WrongType, family, QString(), QString(),
                QStringLiteral("doit être un objet (ses espèces), c'est %1 : korimo la montre sans espèce")
                    .arg(typeName(familyValue)));
            continue;
        }
        const QJsonObject speciesObject = familyValue.toObject();
        for (const QString& species : sortedKeys(speciesObject)) {
            if (species.isEmpty()) {
                add(Kind::EmptyName, family, QString(), QString(),
                    QStringLiteral("une espèce a pour nom un texte vide : korimo ne peut pas l'ouvrir"));
                continue;
            }
            const auto owner = ownerFamily.constFind(species);
            if (owner != ownerFamily.constEnd()) {
                add(Kind::SpeciesInTwoFamilies, family, species, QString(),
                    QStringLiteral("aussi dans la famille « %1 » : korimo montre dans les deux familles "
                                   "l'espèce de « %1 »")
                        .arg(owner.value()));
                continue;
            }
            ownerFamily.insert(species, family);
            checkLength(family, species, QStringLiteral("le nom de l'espèce"), species);
            checkSpeciesTypes(family, species, speciesObject.value(species));
        }
    }
}

void CatalogueCheck::checkSpeciesTypes(const QString& family, const QString& species, const QJsonValue& value)
{
    if (!value.isObject()) {
        add(Kind::WrongType, family, species, QString(),
            QStringLiteral("doit être un objet (image, sons, credits, description), c'est %1").arg(typeName(value)));
        return;
    }
    const QJsonObject entry = value.toObject();
    for (const char* key : {"image", "credits", "description"}) {
        const QJsonValue member = entry.value(QLatin1String(key));
        if (!member.isUndefined() && !member.isString())
            add(Kind::WrongType, family, species, QString(),
                QStringLiteral("« %1 » doit être un texte, c'est %2 : korimo le lit comme un texte vide")
                    .arg(QLatin1String(key), typeName(member)));
        else if (key != QLatin1String("image"))
            checkLength(family, species, QStringLiteral("« %1 »").arg(QLatin1String(key)), member.toString());
    }
    const QJsonValue sounds = entry.value(QLatin1String("sons"));
    if (sounds.isUndefined())
        return;
    if (!sounds.isArray()) {
        add(Kind::WrongType, family, species, QString(),
            QStringLiteral("« sons » doit être un tableau de chemins, c'est %1 : korimo n'y trouve aucun "
                           "enregistrement")
                .arg(typeName(sounds)));
        return;
    }
    const QJsonArray array = sounds.toArray();
    for (int i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString())
            add(Kind::WrongType, family, species, QString(),
                QStringLiteral("l'enregistrement n° %1 de « sons » doit être un chemin entre guillemets, c'est %2")
                    .arg(i + 1)
                    .arg(typeName(array.at(i))));
    }
}

void CatalogueCheck::checkLength(const QString& family, const QString& species, const QString& what,
                                 const QString& text)
{
    if (ShownText::isLong(text))
        add(Kind::LongText, family, species, QString(),
            QStringLiteral("%1 a %2 caractères : korimo n'en montre que les %3 premiers, suivis de « … »")
                .arg(what, ShownText::count(ShownText::characters(text)), ShownText::count(ShownText::maxCharacters)));
}

void CatalogueCheck::checkFiles(const QString& jsonPath, const QJsonObject& catalogue)
{
    // The program's catalogue service gives the very paths the program opens.
    JsonCaretaker service(jsonPath, m_dataDir);
    service.buildIndex();
    QString picturePath;
    QObject::connect(&service, &JsonCaretaker::imagePath, [&picturePath](const QString& path) { picturePath = path; });

    QSet<QString> checked;
    for (const QVariant& familyName : service.getFamily()) {
        const QString family = familyName.toString();
        if (family.isEmpty())
            continue;
        const QVariantList namesAndCounts = service.getEspeces(family);
        QStringList speciesNames;
        for (int i = 0; i < namesAndCounts.size(); i += 2)
            speciesNames.append(namesAndCounts.at(i).toString());
        std::sort(speciesNames.begin(), speciesNames.end());

        for (const QString& species : speciesNames) {
            // The entry of a name listed twice is the first family's; it is checked there.
            if (species.isEmpty() || checked.contains(species))
                continue;
            checked.insert(species);

            picturePath.clear();
            service.sendPaths(species);
            const QString picture =
                catalogue.value(family).toObject().value(species).toObject().value(QLatin1String("image")).toString();
            if (!picture.isEmpty()) {
                const QString locked = FileReasons::cannotOpen(picturePath);
                if (FileReasons::isAbsent(picturePath)) {
                    add(Kind::MissingPicture, family, species, picture,
                        QStringLiteral("image « %1 » absente%2").arg(picture, slashHint(picture)));
                } else if (!locked.isEmpty()) {
                    add(Kind::UnreadablePicture, family, species, picture,
                        QStringLiteral("image « %1 » illisible : %2").arg(picture, locked));
                } else if (PictureReader reader(picturePath); reader.isDamaged()) {
                    add(Kind::UnreadablePicture, family, species, picture,
                        QStringLiteral("image « %1 » illisible : %2").arg(picture, reader.refusal()));
                } else if (!reader.isReadable()) {
                    add(Kind::RefusedPicture, family, species, picture,
                        QStringLiteral("image « %1 » refusée : %2").arg(picture, reader.refusal()));
                } else if (reader.read(QSize(512, 512)).isNull()) {
                    // Read as the menu would show it on the card.
                    add(Kind::UnreadablePicture, family, species, picture,
                        QStringLiteral("image « %1 » illisible : abîmée ou tronquée").arg(picture));
                }
            }

            for (const QString& path : Track::instance()->getPaths()) {
                const QString recording = path.mid(m_dataDir.size());
                const RecordingVerdict verdict(path);
                if (verdict.kind() == RecordingVerdict::Kind::Missing)
                    add(Kind::MissingRecording, family, species, recording,
                        QStringLiteral("enregistrement « %1 » absent%2").arg(recording, slashHint(recording)));
                else if (verdict.kind() == RecordingVerdict::Kind::Unreadable)
                    add(Kind::UnreadableRecording, family, species, recording,
                        QStringLiteral("enregistrement « %1 » illisible : %2").arg(recording, verdict.reason()));
                else if (verdict.kind() == RecordingVerdict::Kind::Refused)
                    add(Kind::RefusedRecording, family, species, recording,
                        QStringLiteral("enregistrement « %1 » refusé : %2").arg(recording, verdict.reason()));
            }
        }
    }
}

void CatalogueCheck::checkRepeatedKeys(const QByteArray& bytes)
{
    // The parser keeps the last of two members of the same name and says
    // nothing; the bytes themselves tell. Only the three levels of objects
    // the catalogue is made of are followed: families, species, members.
    struct Level
    {
        bool object = false;
        bool awaitsKey = false;
        QString key; // the member being read
        QSet<QString> keys;
    };
    QVector<Level> levels;
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '"') {
            const int start = i;
            bool escaped = false;
            for (++i; i < bytes.size() && bytes.at(i) != '"'; ++i) {
                if (bytes.at(i) == '\\') {
                    escaped = true;
                    ++i;
                }
            }
            if (levels.isEmpty() || !levels.last().object || !levels.last().awaitsKey)
                continue;
            const QByteArray token = bytes.mid(start, i - start + 1);
            Level& level = levels.last();
            level.key = escaped ? QJsonDocument::fromJson("[" + token + "]").array().at(0).toString()
                                : QString::fromUtf8(token.mid(1, token.size() - 2));
            level.awaitsKey = false;
            const bool catalogueLevel = levels.size() <= 3
                                        && std::all_of(levels.cbegin(), levels.cend(),
                                                       [](const Level& l) { return l.object; });
            if (level.keys.contains(level.key) && catalogueLevel) {
                if (levels.size() == 1)
                    add(Kind::RepeatedKey, level.key, QString(), QString(),
                        QStringLiteral("écrite deux fois dans le catalogue : korimo ne lit que la dernière, les "
                                       "espèces de la première n'y sont pas"));
                else if (levels.size() == 2)
                    add(Kind::RepeatedKey, levels.at(0).key, level.key, QString(),
                        QStringLiteral("écrite deux fois dans la famille : korimo ne lit que la dernière"));
                else
                    add(Kind::RepeatedKey, levels.at(0).key, levels.at(1).key, QString(),
                        QStringLiteral("« %1 » écrit deux fois : korimo ne lit que le dernier").arg(level.key));
            }
            level.keys.insert(level.key);
        } else if (c == '{' || c == '[') {
            levels.append(Level{c == '{', c == '{', QString(), {}});
        } else if (c == '}' || c == ']') {
            if (!levels.isEmpty())
                levels.removeLast();
        } else if (c == ',' && !levels.isEmpty() && levels.last().object) {
            levels.last().awaitsKey = true;
        }
    }
}

void CatalogueCheck::add(Kind kind, const QString& family, const QString& species, const QString& file,
                         const QString& message)
{
    m_problems.append(Problem{kind, family, species, file, message});
}
