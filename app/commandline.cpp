/*
 * Sorts the command line into one action and one data directory: the constructor settles both from
 * a parse that works without an application object, and answer() turns an action other than Run
 * into text and an exit status. Help wins over version and version over --data; unknown options
 * and an unreadable directory count only while the action is still Run. filesIn() builds a second
 * parser with the same option table, because the files are read from another argument list than
 * the options.
 */
#include "app/commandline.h"

#include "base/commandlinetranslator.h"
#include "base/undecodablepath.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

CommandLine::CommandLine(const QStringList& arguments, const QString& workingDirectory)
{
    // Qt's own single-dash options (-platform, -style, …) are read by the
    // application object as they always were; they are no error here.
    addOptions(m_parser);
    // parse() only records what it finds. process() would print and leave the program by itself,
    // and needs an application object.
    m_parser.parse(arguments);

    // Set before any option is looked at, so that dataDir() has a value whatever the action; a
    // --data folder replaces it below.
    m_dataDir = workingDirectory + QStringLiteral("/data");
    // The first option that matches decides: "--help --version" shows the help.
    if (m_parser.isSet(m_help)) {
        m_action = Action::ShowHelp;
    } else if (m_parser.isSet(m_version)) {
        m_action = Action::ShowVersion;
    } else if (m_parser.isSet(m_data)) {
        const QString folder = m_parser.value(m_data);
        // The value is empty for "--data=" and also when --data is the last argument. Left
        // unchecked, it would resolve to the working directory itself.
        if (folder.isEmpty()) {
            m_action = Action::Fail;
            m_error = QStringLiteral("Il manque le dossier du catalogue après --data.");
        } else {
            // From /home/u, "../cris/" gives /home/cris; a folder that is already absolute ignores
            // the working directory.
            m_dataDir = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(folder));
        }
    }
    const QStringList unknown = m_parser.unknownOptionNames();
    // Skipped once help or version was asked for, so "--help --foo" still shows the help, and an
    // earlier --data error is not overwritten.
    if (m_action == Action::Run && !unknown.isEmpty()) {
        m_action = Action::Fail;
        const QString name = unknown.first();
        // The parser gives names without their dashes, so these are put back by length: "x" is
        // shown as -x and "foo" as --foo, even if it was typed -foo.
        m_error = QStringLiteral("Option inconnue « ") + (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"))
                  + name + QStringLiteral(" ».");
    }
    // Otherwise the menu would say the folder does not exist.
    if (m_action == Action::Run && UndecodablePath::isLost(m_dataDir)) {
        m_action = Action::Fail;
        const QString reason = UndecodablePath::reason(m_dataDir);
        m_error = QStringLiteral("Impossible de lire le catalogue : ") + reason + QLatin1Char('.');
    }
}

// Whether an option takes a value decides what becomes of the argument after it: with "-platform
// offscreen" the second word belongs to the option, and listed as a plain flag it would leave that
// word among the files.
QList<QCommandLineOption> CommandLine::qtOptions()
{
    QList<QCommandLineOption> options;
    const auto add = [&options](const char* name, bool takesValue) {
        QCommandLineOption option(QString::fromLatin1(name));
        // A value name is what makes QCommandLineOption expect a value; without one it is a flag.
        if (takesValue)
            option.setValueName(QStringLiteral("valeur"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.append(option);
    };
    for (const char* name : {"platform",
                             "platformpluginpath",
                             "platformtheme",
                             "plugin",
                             "qwindowgeometry",
                             "geometry",
                             "qwindowtitle",
                             "title",
                             "qwindowicon",
                             "icon",
                             "session",
                             "qmljsdebugger",
                             "style",
                             "stylesheet",
                             "display",
                             "name",
                             "visual",
                             "fn",
                             "font",
                             "bg",
                             "background",
                             "fg",
                             "foreground",
                             "btn",
                             "button",
                             "ncols",
                             "cmap",
                             "graphicssystem"})
        add(name, true);
    // Given a value, "-sync a.wav" would swallow the file name.
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"})
        add(name, false);
    return options;
}

void CommandLine::addOptions(QCommandLineParser& parser) const
{
    // Has to be set before parse(): by default a single dash starts a group of one-letter options,
    // and -style would be read as s, t, y, l and e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Écoute un catalogue d'enregistrements de cris d'animaux et les montre en forme "
                       "d'onde et en spectrogramme. Des enregistrements ou des dossiers donnés après les "
                       "options sont ouverts à part, sous « Fichiers ouverts »."));
    parser.addOption(m_help);
    parser.addOption(m_version);
    parser.addOption(m_data);
    for (const QCommandLineOption& option : qtOptions())
        parser.addOption(option);
    // Describes the files in the help text only; positional arguments are collected without it.
    parser.addPositionalArgument(QStringLiteral("fichiers"), QStringLiteral("Enregistrements ou dossiers à ouvrir."),
                                 QStringLiteral("[fichier|dossier…]"));
}

QStringList CommandLine::filesIn(const QStringList& applicationArguments, const QString& workingDirectory)
{
    // Built from a bare program name just to lend its option objects to the parser below; its
    // action and data directory are not used.
    const CommandLine options({QStringLiteral("korimo")}, workingDirectory);
    QCommandLineParser parser;
    options.addOptions(parser);
    // The first argument is taken as the program name and never shows up among the files.
    parser.parse(applicationArguments);
    QStringList files;
    const QDir base(workingDirectory);
    for (const QString& file : parser.positionalArguments())
        files.append(QDir::cleanPath(base.absoluteFilePath(file)));
    return files;
}

QStringList CommandLine::argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    // argv[0] is kept, since the parser skips the first entry.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

QString CommandLine::helpText() const
{
    return m_parser.helpText();
}

QString CommandLine::versionText()
{
    // Joined by the preprocessor's literal concatenation, so KORIMO_VERSION must be defined as a
    // quoted string.
    return QStringLiteral("korimo " KORIMO_VERSION "\n");
}

// argc is a reference because QCoreApplication keeps one to it. The application object made here
// lasts until the return, so no other may exist during the call.
int CommandLine::answer(int& argc, char* argv[]) const
{
    QCoreApplication application(argc, argv);
    CommandLineTranslator translator;
    // Comes before helpText(), whose Qt-made parts are translated while the text is built.
    QCoreApplication::installTranslator(&translator);
    switch (m_action) {
    case Action::ShowHelp:
        QTextStream(stdout) << helpText();
        return 0;
    case Action::ShowVersion:
        QTextStream(stdout) << versionText();
        return 0;
    // Errors go to the standard error with status 2, which keeps them apart from the answers
    // above, printed on the standard output with status 0.
    case Action::Fail:
        QTextStream(stderr) << QStringLiteral("korimo : ") << m_error << QStringLiteral("\nVoir « korimo --help ».\n");
        return 2;
    case Action::Run:
        break;
    }
    return 0;
}
