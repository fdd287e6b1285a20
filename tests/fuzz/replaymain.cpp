// Runs inputs through one fuzz target without libFuzzer: every file named on
// the command line, every file below each directory named there (in name
// order, hidden files left out) and, with --seeds, the target's generated
// seed corpus. A broken invariant or a sanitizer report aborts, as in fuzzing.

#include "tests/fuzz/fuzzcheck.h"
#include "tests/fuzz/seedcorpus.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

void run(const QByteArray& bytes)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

bool runFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    std::fprintf(stderr, "running %s\n", qPrintable(path));
    run(file.readAll());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--seeds")) {
            const QVector<FuzzSeed> seeds = FuzzSeeds::forTarget(QStringLiteral(KORIMO_FUZZ_TARGET));
            for (const FuzzSeed& seed : seeds) {
                std::fprintf(stderr, "running seed %s\n", qPrintable(seed.name));
                run(seed.bytes);
                ++inputs;
            }
            continue;
        }
        const QFileInfo info(argument);
        if (info.isDir()) {
            QStringList files;
            QDirIterator it(argument, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files.append(it.next());
            std::sort(files.begin(), files.end());
            for (const QString& path : files) {
                if (QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
                    continue;
                if (!runFile(path))
                    return 1;
                ++inputs;
            }
        } else if (!runFile(argument)) {
            return 1;
        } else {
            ++inputs;
        }
    }
    // Nothing run is a mistake in the command line, not a pass.
    if (inputs == 0) {
        std::fprintf(stderr, "usage: %s [--seeds] [file or directory]...\n", argv[0]);
        return 1;
    }
    std::fprintf(stderr, "%s: %d inputs ran clean\n", KORIMO_FUZZ_TARGET, inputs);
    return 0;
}
