// korimo-sample-catalogue <output data dir> [<source dir>]
//
// Makes a catalogue for korimo out of Tux Paint's animal stamps, so that the
// program has something to show without recordings of one's own.

#include "tools/samplecatalogue/samplecatalogue.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList arguments = app.arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        err << "usage: korimo-sample-catalogue <output data dir> [<source dir>]\n"
               "  source dir defaults to /usr/share/tuxpaint/stamps/animals (package tuxpaint-stamps-default)\n";
        return 2;
    }
    const QString outputDirectory = arguments.at(1);
    const QString sourceDirectory = arguments.size() == 3 ? arguments.at(2)
                                                          : QStringLiteral("/usr/share/tuxpaint/stamps/animals");

    SampleCatalogue catalogue;
    if (!catalogue.scan(sourceDirectory) || !catalogue.write(outputDirectory)) {
        err << "korimo-sample-catalogue: " << catalogue.errorString() << '\n';
        return 1;
    }

    for (const QString& note : catalogue.notes())
        out << note << '\n';
    int speciesCount = 0;
    const auto families = catalogue.families();
    for (const auto& family : families)
        speciesCount += family.size();
    out << "Wrote " << families.size() << " families, " << speciesCount << " species and " << catalogue.recordingCount()
        << " recordings to " << outputDirectory << '\n';
    return 0;
}
