// Fuzzes the catalogue service on arbitrary catalogue files: reading, indexing
// and every question the menu can ask of the result.
//
// The input is the whole catalogue file. Each input asks for the families, the
// species of each family and of a name that is no family, then picks every
// listed species and one name that no family holds, checking what reaches the
// current-track record and the signals.

#include "fuzzcheck.h"
#include "fuzzinputfile.h"

#include "jsoncaretaker.h"
#include "track.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = writeFuzzInput(QStringLiteral("korimo_data.json"), data, size);

    JsonCaretaker caretaker(path, dataDir);
    KORIMO_FUZZ_CHECK(caretaker.getFamily().isEmpty());
    caretaker.buildIndex();

    int imageSignals = 0;
    int trackSignals = 0;
    QString lastImage;
    QObject::connect(&caretaker, &JsonCaretaker::imagePath, [&](const QString& image) {
        ++imageSignals;
        lastImage = image;
        // Delivered before the recordings are stored.
        KORIMO_FUZZ_CHECK(trackSignals == imageSignals - 1);
    });
    QObject::connect(&caretaker, &JsonCaretaker::newTrack, [&]() { ++trackSignals; });

    const QVariantList families = caretaker.getFamily();
    QStringList familyNames;
    for (const QVariant& family : families) {
        KORIMO_FUZZ_CHECK(family.type() == QVariant::String);
        const QString name = family.toString();
        // Ascending UTF-16 order, each family once.
        KORIMO_FUZZ_CHECK(familyNames.isEmpty() || familyNames.last() < name);
        familyNames.append(name);
    }
    KORIMO_FUZZ_CHECK(caretaker.getFamily() == families);

    // Species name -> recording count, as listed by getEspeces.
    QHash<QString, int> listed;
    for (const QString& family : familyNames) {
        const QVariantList species = caretaker.getEspeces(family);
        KORIMO_FUZZ_CHECK(species.size() % 2 == 0);
        QString previous;
        for (int i = 0; i < species.size(); i += 2) {
            KORIMO_FUZZ_CHECK(species[i].type() == QVariant::String);
            KORIMO_FUZZ_CHECK(species[i + 1].type() == QVariant::Int);
            const QString name = species[i].toString();
            const int count = species[i + 1].toInt();
            KORIMO_FUZZ_CHECK(count >= 0);
            // Descending order within a family, each name once.
            KORIMO_FUZZ_CHECK(i == 0 || name < previous);
            previous = name;
            // A name shared by several families has one count: its owner's.
            const auto known = listed.constFind(name);
            KORIMO_FUZZ_CHECK(known == listed.constEnd() || known.value() == count);
            listed.insert(name, count);
        }
    }
    const QSet<QString> familySet(familyNames.begin(), familyNames.end());
    KORIMO_FUZZ_CHECK(caretaker.getEspeces(unusedName(familySet)).isEmpty());

    Track* track = Track::instance();
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it) {
        const int imagesBefore = imageSignals;
        const int tracksBefore = trackSignals;
        caretaker.sendPaths(it.key());
        KORIMO_FUZZ_CHECK(imageSignals == imagesBefore + 1);
        KORIMO_FUZZ_CHECK(trackSignals == tracksBefore + 1);
        KORIMO_FUZZ_CHECK(lastImage.startsWith(dataDir));
        KORIMO_FUZZ_CHECK(track->getName() == it.key());
        const QStringList paths = track->getPaths();
        KORIMO_FUZZ_CHECK(paths.size() == it.value());
        for (const QString& recording : paths)
            KORIMO_FUZZ_CHECK(recording.startsWith(dataDir));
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
