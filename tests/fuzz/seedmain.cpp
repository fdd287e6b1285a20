// Writes the seed corpora of the fuzz targets: korimo-fuzz-seeds <directory>
// creates <directory>/<target>/ for each target and one file per seed in it,
// and <directory>/<target>.dict where the target has a dictionary.

#include "tests/fuzz/seedcorpus.h"

#include <QDir>
#include <QFile>

#include <cstdio>

// Returns 2 for wrong usage and 1 at the first failure, leaving what was already written in place.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const QString& target : FuzzSeeds::targets()) {
        // Creates missing parents and succeeds if the folder exists, so the tool can run again
        // over its own output. Files of seeds since renamed stay there.
        if (!root.mkpath(target)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(root.filePath(target)));
            return 1;
        }
        const QVector<FuzzSeed> seeds = FuzzSeeds::forTarget(target);
        for (const FuzzSeed& seed : seeds) {
            QFile file(root.filePath(target + QLatin1Char('/') + seed.name));
            // Comparing the count catches a short write as well as an error, and an empty seed
            // passes because 0 equals 0.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(seed.bytes) != seed.bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
        const QByteArray dictionary = FuzzSeeds::dictionary(target);
        // A target without a dictionary, such as fuzz_track, gets no .dict file.
        if (!dictionary.isEmpty()) {
            QFile file(root.filePath(target + QLatin1String(".dict")));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(dictionary) != dictionary.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
        std::printf("%s: %d seeds\n", qPrintable(target), int(seeds.size()));
    }
    return 0;
}
