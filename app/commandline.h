#ifndef KORIMO_COMMANDLINE_H
#define KORIMO_COMMANDLINE_H

// The program's own command-line options (--help, --version, --data DIR) and
// the data directory they lead to. Parsed before the application object
// exists, so that the data directory can be logged first and --help works
// without a display. A plain value object on main()'s stack, GUI thread.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

class CommandLine
{
public:
    enum class Action
    {
        Run,
        ShowHelp,
        ShowVersion,
        Fail
    };

    // `arguments` begins with the program name. `workingDirectory` is the one
    // the default data directory and a relative --data folder are taken from.
    explicit CommandLine(const QStringList& arguments, const QString& workingDirectory);

    static QStringList argumentsOf(int argc, char* argv[]);

    // The files and folders named on the command line, made absolute from the
    // working directory. Taken from the arguments the application object
    // leaves (it takes its own options away, "-platform offscreen" among them,
    // whose values would read as files).
    static QStringList filesIn(const QStringList& applicationArguments, const QString& workingDirectory);

    Action action() const { return m_action; }
    // The working directory followed by "/data", or the --data folder made
    // absolute, without a trailing separator.
    QString dataDir() const { return m_dataDir; }
    // What is wrong with the options, in French; empty unless action() is Fail.
    QString errorText() const { return m_error; }

    // The French help text. Needs an application object (Qt's parser takes the
    // program name from it) with the French translator installed.
    QString helpText() const;
    static QString versionText();

    // For every action but Run: makes a core application object (no display),
    // prints the help, the version or the error and returns the exit status.
    int answer(int& argc, char* argv[]) const;

private:
    void addOptions(QCommandLineParser& parser) const;

    QCommandLineParser m_parser;
    QCommandLineOption m_help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Affiche cette aide.")};
    QCommandLineOption m_version{{QStringLiteral("v"), QStringLiteral("version")},
                                 QStringLiteral("Affiche la version du programme.")};
    QCommandLineOption m_data{QStringLiteral("data"),
                              QStringLiteral("Lit le catalogue dans <dossier>/korimo_data.json au lieu de "
                                             "./data/korimo_data.json."),
                              QStringLiteral("dossier")};
    // Qt's own options, read by the application object: known here so that any
    // other option is an error.
    static QList<QCommandLineOption> qtOptions();

    Action m_action = Action::Run;
    QString m_dataDir;
    QString m_error;
};

#endif
