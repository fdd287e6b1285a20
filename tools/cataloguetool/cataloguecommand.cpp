/*
 * Turns the command line into an import or a check and gives back the exit status. run() parses
 * the arguments, answers help and version first, tests the folder names and the options, then
 * passes the folders to runImport() or runCheck(). These build a CatalogueImport or a
 * CatalogueCheck and print what it found. Results and notes go to out; errors, and the closing
 * count of a check, go to err, so out can be piped. Wrong command lines end in usageError(), whose
 * status 2 is returned as it is.
 */
#include "tools/cataloguetool/cataloguecommand.h"

#include "tools/cataloguetool/cataloguecheck.h"
#include "tools/cataloguetool/catalogueimport.h"
#include "tools/cataloguetool/stopsignals.h"
#include "base/commandlinetranslator.h"
#include "base/undecodablepath.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QTextStream>

CatalogueCommand::CatalogueCommand(const QStringList& arguments)
    : m_arguments(arguments)
{
}

QString CatalogueCommand::helpText()
{
    return QStringLiteral(
        "Utilisation :\n"
        "  korimo-catalogue import [--replace] SOURCE DONNÉES\n"
        "  korimo-catalogue check [--json] DONNÉES\n"
        "\n"
        "Fait et vérifie les catalogues d'enregistrements que lit korimo (korimo --data DONNÉES).\n"
        "\n"
        "Commandes :\n"
        "  import SOURCE DONNÉES  Ajoute à DONNÉES/korimo_data.json les espèces de SOURCE, rangées en\n"
        "                         SOURCE/<famille>/<espèce>/ : les enregistrements (WAV, FLAC, OGG, MP3…),\n"
        "                         une image PNG ou JPEG, description.txt et credits.txt. Les sons que\n"
        "                         korimo lit (WAV, aussi en virgule flottante, FLAC, OGG, MP3…) sont\n"
        "                         copiés tels quels, les autres convertis en WAV PCM 16 bits avec sox ; un\n"
        "                         son que ni korimo ni sox ne lisent est laissé de côté, avec sa raison.\n"
        "                         Les familles et les espèces prennent le nom de leur dossier.\n"
        "                         Une espèce déjà au catalogue garde son entrée. Un import qui échoue ou\n"
        "                         qui est interrompu (Ctrl-C) ne change rien.\n"
        "  check DONNÉES          Lit DONNÉES/korimo_data.json comme korimo et écrit une ligne par problème :\n"
        "                         JSON invalide, types incorrects, fichiers absents, enregistrements que\n"
        "                         korimo refuse, images illisibles, espèce dans deux familles, nom écrit\n"
        "                         deux fois, catalogue vide, nom vide.\n"
        "                         Code de sortie : 0 sans problème, 1 s'il y en a, 2 si DONNÉES est illisible.\n"
        "\n"
        "Options :\n"
        "  --replace              (import) remplace les espèces déjà au catalogue.\n"
        "  --json                 (check) écrit les problèmes en un tableau JSON.\n"
        "  -h, --help             Affiche cette aide.\n"
        "  -v, --version          Affiche la version du programme.\n");
}

int CatalogueCommand::run(QTextStream& out, QTextStream& err) const
{
    // Qt's own messages for unknown options, in French.
    CommandLineTranslator translator;
    // Must be in place before errorText() is called below. The object is local, so it serves until
    // run() returns, and a QTranslator takes itself off the application when destroyed.
    QCoreApplication::installTranslator(&translator);

    QCommandLineParser parser;
    // The descriptions stay empty because helpText() is printed instead of the parser's own help.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption replace(QStringLiteral("replace"), QString());
    const QCommandLineOption json(QStringLiteral("json"), QString());
    parser.addOptions({help, version, replace, json});
    // parse() reports a bad option by returning false, where process() would print and end the
    // program itself, leaving a caller such as a test no status.
    if (!parser.parse(m_arguments))
        return usageError(parser.errorText(), err);
    // Answered before the command is looked at: "import --help" prints the help and returns 0
    // although both folders are missing.
    if (parser.isSet(help)) {
        out << helpText();
        return 0;
    }
    if (parser.isSet(version)) {
        // The preprocessor joins the three pieces, so KORIMO_VERSION has to be a string literal.
        out << QStringLiteral("korimo-catalogue " KORIMO_VERSION "\n");
        return 0;
    }

    // Once the command is taken off, the list holds the folders alone, which is what the size
    // tests in runImport() and runCheck() count.
    QStringList positional = parser.positionalArguments();
    const QString command = positional.isEmpty() ? QString() : positional.takeFirst();
    // Tested as absolute paths, so a relative name is judged together with the current directory
    // it starts from. This comes before the command is known, and nothing has been read or written
    // yet.
    for (const QString& folder : qAsConst(positional)) {
        if (UndecodablePath::isLost(QDir::current().absoluteFilePath(folder)))
            return usageError(UndecodablePath::reason(folder) + QLatin1Char('.'), err);
    }
    if (command == QLatin1String("import")) {
        // An option of the other command is refused rather than ignored: "import --json A B"
        // returns 2 and imports nothing.
        if (parser.isSet(json))
            return usageError(QStringLiteral("--json ne va qu'avec check."), err);
        return runImport(positional, parser.isSet(replace), out, err);
    }
    if (command == QLatin1String("check")) {
        if (parser.isSet(replace))
            return usageError(QStringLiteral("--replace ne va qu'avec import."), err);
        return runCheck(positional, parser.isSet(json), out, err);
    }
    if (command.isEmpty())
        return usageError(QStringLiteral("Il manque la commande : import ou check."), err);
    return usageError(QStringLiteral("Commande inconnue « %1 » : import ou check.").arg(command), err);
}

int CatalogueCommand::runImport(const QStringList& arguments, bool replace, QTextStream& out, QTextStream& err) const
{
    if (arguments.size() != 2)
        return usageError(QStringLiteral("import attend deux dossiers : SOURCE DONNÉES."), err);
    // Has to exist before the import runs, and stays until this function returns, since the stop
    // request below asks StopSignals for the signal received.
    const StopSignals stopSignals;
    CatalogueImport import(arguments.at(0), arguments.at(1), replace);
    import.setStopRequest([] { return StopSignals::received() != 0;
});
const bool imported = import.run();
// Printed for a failed import too: the notes tell what was left out before the error came up.
for (const QString& note : import.notes())
    out << note << '\n';
if (!imported) {
    err << QStringLiteral("korimo-catalogue : ") << import.errorString() << '\n';
    if (import.wasStopped()) {
        // Text still in the streams' buffers would be lost if the next call ends the process, so
        // both are flushed first.
        out.flush();
        err.flush();
        StopSignals::endByReceivedSignal();
    }
    return 1;
}
// Converted recordings are part of the total: two WAV files copied and one converted read as 3
// recordings, 1 of them converted.
out << QStringLiteral("Importé dans %1 : %2 espèce(s), %3 enregistrement(s) dont %4 converti(s) avec sox.\n")
           .arg(arguments.at(1))
           .arg(import.importedSpecies())
           .arg(import.importedRecordings())
           .arg(import.convertedRecordings());
return 0;
}

int CatalogueCommand::runCheck(const QStringList& arguments, bool json, QTextStream& out, QTextStream& err) const
{
    if (arguments.size() != 1)
        return usageError(QStringLiteral("check attend un dossier : DONNÉES."), err);
    const CatalogueCheck check(arguments.at(0));
    // With --json, out gets the array whatever the outcome and err gets nothing; unreadable data
    // shows in the array and in status 2.
    if (json) {
        out << QString::fromUtf8(QJsonDocument(check.toJson()).toJson(QJsonDocument::Indented));
    } else if (check.outcome() == CatalogueCheck::Outcome::DataUnreadable) {
        // constFirst() needs an element, so the DataUnreadable outcome must come with at least one
        // problem.
        err << QStringLiteral("korimo-catalogue : ") << check.problems().constFirst().message << '\n';
    } else {
        for (const CatalogueCheck::Problem& problem : check.problems())
            out << problem.line() << '\n';
        if (check.outcome() == CatalogueCheck::Outcome::Clean)
            err << QStringLiteral("Aucun problème dans %1.\n").arg(arguments.at(0));
        else
            err << QStringLiteral("%1 problème(s) dans %2.\n").arg(check.problems().size()).arg(arguments.at(0));
    }
    // There is no default, so a compiler that checks switches can point here when an Outcome is
    // added.
    switch (check.outcome()) {
    case CatalogueCheck::Outcome::Clean:
        return 0;
    case CatalogueCheck::Outcome::Problems:
        return 1;
    case CatalogueCheck::Outcome::DataUnreadable:
        break;
    }
    return 2;
}

int CatalogueCommand::usageError(const QString& error, QTextStream& err) const
{
    err << QStringLiteral("korimo-catalogue : ") << error << QStringLiteral("\nVoir « korimo-catalogue --help ».\n");
    return 2;
}
