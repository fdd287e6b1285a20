// Fuzzes the catalogue service on arbitrary catalogue files: reading, indexing
// and every question the menu can ask of the result.
//
// The input is the whole catalogue file. Each input asks for the families, the
// species of each family and of a name that is no family, then picks every
// listed species and one name that no family holds. What the service answers is
// compared with the document as Qt's JSON parser reads the same file: the
// service is defined over that parser's result, quirks included (a key that
// begins with raw byte order mark bytes, for one, loses them, so an object can
// hold the same key twice). Names come back whole; names and texts are handed
// to the menu to lay out whole up to a bound, cut beyond it.

#include "tests/fuzz/fuzzcheck.h"
#include "tests/fuzz/fuzzinputfile.h"

#include "catalogue/jsoncaretaker.h"
#include "recording/track.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <functional>

namespace {

const QString dataDir = QStringLiteral("/fuzz-data");

// A name that is none of the given ones.
QString unusedName(const QSet<QString>& names)
{
    QString name = QStringLiteral("\x01unlisted");
    while (names.contains(name))
        name += QLatin1Char('x');
    return name;
}

QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        keys.append(it.key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool hasRepeatedKey(const QStringList& sorted)
{
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// The catalogue as the service reads it: the file in text mode, parsed whole.
QJsonObject parsedCatalogue(const QString& path)
{
    QFile file(path);
    KORIMO_FUZZ_CHECK(file.open(QIODevice::ReadOnly | QIODevice::Text));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A member found by walking the object: Qt 5.15's keyed lookup misses keys
// with characters beyond U+FFFF when the object also holds keys in
// U+E000..U+FFFF, because it searches in an order that differs from the one
// it stores keys in.
bool findMember(const QJsonObject& object, const QString& key, QJsonValue* value)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key() == key) {
            *value = it.value();
            return true;
        }
    }
    return false;
}

qint64 codePoints(const QString& text)
{
    return text.toUcs4().size();
}

// A text as the menu is given it to lay out: whole up to 20 000 characters;
// beyond, a head of exactly that many, no pair of surrogates split, then "…"
// and the length.
void checkShown(const QString& shown, const QString& whole)
{
    if (codePoints(whole) <= 20000) {
        KORIMO_FUZZ_CHECK(shown == whole);
        return;
    }
    const int cut = shown.lastIndexOf(QStringLiteral("… (texte abrégé : "));
    KORIMO_FUZZ_CHECK(cut > 0);
    const QString head = shown.left(cut);
    KORIMO_FUZZ_CHECK(whole.startsWith(head));
    KORIMO_FUZZ_CHECK(!(head.back().isHighSurrogate() && whole.at(cut).isLowSurrogate()));
    KORIMO_FUZZ_CHECK(codePoints(head) == 20000);
    KORIMO_FUZZ_CHECK(shown.endsWith(QStringLiteral(" caractères en tout)")));
}

QString recordingText(const QJsonValue& value)
{
    return value.isString() ? value.toString() : value.toVariant().toString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = writeFuzzInput(QStringLiteral("korimo_data.json"), data, size);
    const QJsonObject expected = parsedCatalogue(path);
    const QStringList expectedFamilies = sortedKeys(expected);

    JsonCaretaker caretaker(path, dataDir);
    KORIMO_FUZZ_CHECK(caretaker.getFamily().isEmpty());
    caretaker.buildIndex();

    int imageSignals = 0;
    int trackSignals = 0;
    QString lastImage;
    QObject::connect(&caretaker, &JsonCaretaker::imagePath, [&](const QString& image) {
        ++imageSignals;
        lastImage = image;
        // Delivered before the track is announced.
        KORIMO_FUZZ_CHECK(trackSignals == imageSignals - 1);
    });
    QObject::connect(&caretaker, &JsonCaretaker::newTrack, [&]() { ++trackSignals; });

    // Every top-level key once, in ascending UTF-16 order.
    const QVariantList families = caretaker.getFamily();
    QStringList familyNames;
    for (const QVariant& family : families) {
        KORIMO_FUZZ_CHECK(family.type() == QVariant::String);
        familyNames.append(family.toString());
        checkShown(caretaker.shownText(familyNames.last()), familyNames.last());
    }
    KORIMO_FUZZ_CHECK(familyNames == expectedFamilies);
    KORIMO_FUZZ_CHECK(caretaker.getFamily() == families);

    // Species name -> recording count, as listed by getEspeces.
    QHash<QString, int> listed;
    bool repeatedKeys = hasRepeatedKey(expectedFamilies);
    const QSet<QString> familySet(familyNames.begin(), familyNames.end());
    for (const QString& family : familySet) {
        QStringList expectedSpecies;
        int holders = 0;
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            if (it.key() == family) {
                expectedSpecies += sortedKeys(it.value().toObject());
                ++holders;
            }
        }
        std::sort(expectedSpecies.begin(), expectedSpecies.end(), std::greater<QString>());
        repeatedKeys = repeatedKeys || hasRepeatedKey(expectedSpecies);

        const QVariantList species = caretaker.getEspeces(family);
        KORIMO_FUZZ_CHECK(species.size() == 2 * expectedSpecies.size());
        QStringList names;
        for (int i = 0; i + 1 < species.size(); i += 2) {
            KORIMO_FUZZ_CHECK(species[i].type() == QVariant::String);
            KORIMO_FUZZ_CHECK(species[i + 1].type() == QVariant::Int);
            const QString name = species[i].toString();
            const int count = species[i + 1].toInt();
            KORIMO_FUZZ_CHECK(count >= 0);
            // A name shared by several families has one count: its owner's.
            const auto known = listed.constFind(name);
            KORIMO_FUZZ_CHECK(known == listed.constEnd() || known.value() == count);
            listed.insert(name, count);
            names.append(name);
        }
        // Descending order, each member key once. A family key held twice
        // gives the species of both, the later family's first; which of the
        // two is later is not fixed, so then only the names are compared.
        if (holders > 1)
            std::sort(names.begin(), names.end(), std::greater<QString>());
        KORIMO_FUZZ_CHECK(names == expectedSpecies);
    }
    KORIMO_FUZZ_CHECK(caretaker.getEspeces(unusedName(familySet)).isEmpty());

    Track* track = Track::instance();
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it) {
        const QString& species = it.key();
        const int imagesBefore = imageSignals;
        const int tracksBefore = trackSignals;
        caretaker.sendPaths(species);
        KORIMO_FUZZ_CHECK(imageSignals == imagesBefore + 1);
        KORIMO_FUZZ_CHECK(trackSignals == tracksBefore + 1);
        KORIMO_FUZZ_CHECK(track->getName() == species);
        checkShown(caretaker.shownText(species), species);
        const QStringList paths = track->getPaths();
        KORIMO_FUZZ_CHECK(paths.size() == it.value());

        // With every key unique the owner family is plain: the first family,
        // in ascending order, that holds the name.
        if (repeatedKeys)
            continue;
        QJsonObject entry;
        for (const QString& family : expectedFamilies) {
            QJsonValue members;
            QJsonValue member;
            findMember(expected, family, &members);
            if (findMember(members.toObject(), species, &member)) {
                entry = member.toObject();
                break;
            }
        }
        KORIMO_FUZZ_CHECK(lastImage == dataDir + entry.value(QLatin1String("image")).toString());
        const QJsonArray sounds = entry.value(QLatin1String("sons")).toArray();
        KORIMO_FUZZ_CHECK(paths.size() == sounds.size());
        for (int i = 0; i < paths.size() && i < sounds.size(); ++i)
            KORIMO_FUZZ_CHECK(paths[i] == dataDir + recordingText(sounds[i]));
        checkShown(track->getCopyrights(), entry.value(QLatin1String("credits")).toString());
        checkShown(track->getDescription(), entry.value(QLatin1String("description")).toString());
    }

    // No family holds this name: whatever the service does with it, it must
    // neither crash nor announce more than one track.
    QSet<QString> speciesSet;
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it)
        speciesSet.insert(it.key());
    const int tracksBefore = trackSignals;
    caretaker.sendPaths(unusedName(speciesSet));
    KORIMO_FUZZ_CHECK(trackSignals - tracksBefore <= 1);

    // Every input starts from an empty record.
    Track::destroyInstance();
    return 0;
}
