// Catalogue service on a large generated catalogue: 50 000 species in 500
// families, one family much larger than the others, some names shared between
// families so that the owner lookup is exercised.
#include "catalogue/jsoncaretaker.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int familyCount = 500;
constexpr int speciesTotal = 50000;
// The largest family takes what the others leave: 5 090 species.
constexpr int largestFamilySize = 5000;

// Held through a pointer because QTemporaryDir cannot be copied. Its destructor removes the
// directory, so the paths below are good only while this object lives.
struct LargeCatalogue
{
    QTemporaryDir dir;
    QString dataDir;
    QString jsonPath;
    QString largestFamily;
    QStringList largestFamilySpecies;
};

// The name goes into the JSON unescaped, so it must hold no quote or backslash. The literals are
// cut where an accented letter is followed by c or e: a hex escape takes in all hex digits that
// follow it, so the unbroken text would be one overlong escape.
QByteArray speciesEntry(const QString& name, int number)
{
    const QByteArray id = QByteArray::number(number);
    return "\"" + name.toUtf8() + "\": {\"image\": \"/images/" + id + ".png\", \"sons\": [\"/sons/" + id
           + "-1.wav\", \"/sons/" + id + "-2.wav\", \"/sons/" + id + "-3.wav\"], \"credits\": \"Enregistrement " + id
           + " \xc2\xa9 Phonoth\xc3\xa8que\", \"description\": \"Esp\xc3\xa8"
             "ce "
           + id
           + ", observ\xc3\xa9"
             "e en lisi\xc3\xa8re de for\xc3\xaat, chant fl\xc3\xbbt\xc3\xa9 et r\xc3\xa9p\xc3\xa9t\xc3\xa9.\"}";
}

QString speciesName(int number)
{
    // Padded to five digits, enough for the highest number, 49999; number 7 ends in 00007.
    return QString::fromUtf8("Esp\xc3\xa8"
                             "ce %1")
        .arg(number, 5, 10, QChar('0'));
}

// Written once, on first use, and removed at exit.
const LargeCatalogue& largeCatalogue()
{
    static const std::unique_ptr<LargeCatalogue> catalogue = [] {
        auto made = std::make_unique<LargeCatalogue>();
        made->dataDir = made->dir.path() + "/data";
        QDir().mkpath(made->dataDir);
        made->jsonPath = made->dataDir + "/korimo_data.json";
        // The largest family sorts last; every tenth of its names also lives in
        // an earlier family, which then serves it.
        made->largestFamily = QString("Famille %1").arg(familyCount - 1, 3, 10, QChar('0'));

        QByteArray json = "{\n";
        int number = 0;
        // Whole division: 45 000 / 499 gives 90, so the smaller families hold 499 x 90 = 44 910
        // species and 5 090 remain for the last.
        const int otherSize = (speciesTotal - largestFamilySize) / (familyCount - 1);
        for (int family = 0; family < familyCount; ++family) {
            const bool largest = family == familyCount - 1;
            const int size = largest ? speciesTotal - number : otherSize;
            json += "\"" + QString("Famille %1").arg(family, 3, 10, QChar('0')).toUtf8() + "\": {\n";
            for (int i = 0; i < size; ++i) {
                // The id runs on across families and fills the paths, so an entry with a borrowed
                // name still has paths of its own. At i = 10 in the last family the id is 44 920,
                // but the name is that of species 10, already in family 000.
                const int id = number++;
                QString name = speciesName(id);
                if (largest && i % 10 == 0)
                    name = speciesName(i);
                if (largest)
                    made->largestFamilySpecies.append(name);
                json += speciesEntry(name, id);
                // JSON allows no comma after the last member.
                json += i + 1 < size ? ",\n" : "\n";
            }
            json += family + 1 < familyCount ? "},\n" : "}\n";
        }
        json += "}\n";

        QFile file(made->jsonPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(json);
        return made;
    }();
    return *catalogue;
}

// Read and indexed once, shared by the query benchmarks.
JsonCaretaker& indexedCaretaker()
{
    // Indexing in the constructor puts both steps under one static initialisation. That calls
    // largeCatalogue() on the way, so the catalogue's static is finished first and destroyed last:
    // the directory outlasts the caretaker.
    struct Indexed
    {
        JsonCaretaker caretaker{largeCatalogue().jsonPath, largeCatalogue().dataDir};
        Indexed() { caretaker.buildIndex(); }
    };
    static Indexed indexed;
    return indexed.caretaker;
}

void BM_CatalogueLoadIndexFamilies(benchmark::State& state)
{
    const LargeCatalogue& catalogue = largeCatalogue();
    for (auto _ : state) {
        JsonCaretaker caretaker(catalogue.jsonPath, catalogue.dataDir);
        caretaker.buildIndex();
        QVariantList families = caretaker.getFamily();
        benchmark::DoNotOptimize(families);
        if (families.size() != familyCount)
            state.SkipWithError("generated catalogue not read whole");
    }
}
BENCHMARK(BM_CatalogueLoadIndexFamilies)->Unit(benchmark::kMillisecond);

void BM_CatalogueSpeciesOfLargestFamily(benchmark::State& state)
{
    JsonCaretaker& caretaker = indexedCaretaker();
    const QString family = largeCatalogue().largestFamily;
    // Two list items are expected per species: 10 180 for 5 090 names.
    const int expected = 2 * largeCatalogue().largestFamilySpecies.size();
    for (auto _ : state) {
        QVariantList species = caretaker.getEspeces(family);
        benchmark::DoNotOptimize(species);
        if (species.size() != expected)
            state.SkipWithError("largest family not listed whole");
    }
}
BENCHMARK(BM_CatalogueSpeciesOfLargestFamily)->Unit(benchmark::kMicrosecond);

void BM_CatalogueSendPaths(benchmark::State& state)
{
    JsonCaretaker& caretaker = indexedCaretaker();
    const QStringList& names = largeCatalogue().largestFamilySpecies;
    int next = 0;
    qint64 announced = 0;
    // With no context object the lambda runs directly inside the emit, so the count is complete
    // when the loop ends. It captures a local by reference while the caretaker is static, so it
    // must be disconnected before returning.
    const QMetaObject::Connection counting = QObject::connect(&caretaker, &JsonCaretaker::newTrack,
                                                              [&announced] { ++announced; });
    for (auto _ : state) {
        caretaker.sendPaths(names[next]);
        next = (next + 1) % names.size();
    }
    QObject::disconnect(counting);
    // One signal per call is required; a missing or repeated one makes the counts differ.
    if (announced != qint64(state.iterations()))
        state.SkipWithError("a species of the largest family was not found");
}
BENCHMARK(BM_CatalogueSendPaths)->Unit(benchmark::kMicrosecond);

} // namespace
