// korimo-catalogue import [--replace] SOURCE DATA | check [--json] DATA
//
// Makes catalogues of one's own recordings for korimo, and checks any
// catalogue the way korimo reads it.

#include "tools/cataloguetool/cataloguecommand.h"
#include "picture/picturereader.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    PictureReader::capDecoderMemory();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return CatalogueCommand(app.arguments()).run(out, err);
}
