// The program's command line: what each option does to the data directory,
// the French help, and the real program answering --help, --version, a bad
// option, --data and a folder name that is no text.

#include "app/commandline.h"
#include "base/commandlinetranslator.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Checks the command line at two levels. In-process rows give argument lists to CommandLine with a
// fixed working directory and compare the action, the folder, the files and whether there is an
// error text. The other rows start the real program as a child process and compare its exit
// status, its exit code and what it writes. Each function ending in _data fills the rows that Qt
// Test then runs, one by one, through the function of the same name. The in-process rows depend on
// initTestCase for the French texts and for a folder in the scratch directory. The action is
// declared as a metatype so that it can be a column.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

// The expected paths are worked out from this one: "mes-sons" becomes /home/lea/sons/mes-sons and
// "../autres" becomes /home/lea/autres.
const QString workingDirectory = QStringLiteral("/home/lea/sons");

// The test's own environment less the three variables through which Qt finds a display.
// QT_QPA_PLATFORM goes as well: an "offscreen" set for the test run would be inherited, and the
// child could then start with no screen.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void options_data();
    void options();
    void helpIsFrench();
    void filesGiven_data();
    void filesGiven();

    void programAnswersWithoutDisplay_data();
    void programAnswersWithoutDisplay();
    void programSaysThereIsNoDisplay_data();
    void programSaysThereIsNoDisplay();
    void programLogsTheDataDirectory_data();
    void programLogsTheDataDirectory();
    void programNamesAFolderItCannotDecode_data();
    void programNamesAFolderItCannotDecode();

private:
    // The application keeps a pointer and takes no ownership, so this has to live as long as the
    // tests that read translated texts.
    CommandLineTranslator translator;
    // Shared by several tests; programLogsTheDataDirectory hides it behind a fresh directory of
    // its own.
    QTemporaryDir scratch;
};

// Runs once, before any row is built. The translator reaches the CommandLine objects made in this
// process; the child processes have to translate for themselves.
void TestCommandLine::initTestCase()
{
    QCoreApplication::installTranslator(&translator);
    QVERIFY(scratch.isValid());
    // A folder whose name really is the replacement character. The last row of options_data
    // expects it to be accepted, where a path with the same character that names nothing is
    // refused.
    QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("\uFFFD")));
}

void TestCommandLine::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("dataDir");

    // Expected wherever no folder was accepted: with no option, after help or version, and after
    // most refusals.
    const QString defaultDir = workingDirectory + "/data";
    using A = CommandLine::Action;
    QTest::newRow("no option") << QStringList{} << A::Run << defaultDir;
    QTest::newRow("absolute folder") << QStringList{"--data", "/srv/cris"} << A::Run << "/srv/cris";
    QTest::newRow("trailing separator dropped") << QStringList{"--data=/srv/cris/"} << A::Run << "/srv/cris";
    QTest::newRow("relative folder") << QStringList{"--data", "mes-sons"} << A::Run << workingDirectory + "/mes-sons";
    // A long option is understood with a single dash too, and ".." is resolved against the working
    // directory rather than kept in the path.
    QTest::newRow("single dash, parent") << QStringList{"-data", "../autres"} << A::Run << "/home/lea/autres";
    QTest::newRow("accents kept") << QStringList{"--data", "/srv/Chauves-souris été"} << A::Run
                                  << "/srv/Chauves-souris été";
    // "offscreen" and "fusion" are values of Qt's options: they must be neither refused nor taken
    // for the data folder.
    QTest::newRow("Qt options left to Qt")
        << QStringList{"-platform", "offscreen", "-style", "fusion"} << A::Run << defaultDir;
    QTest::newRow("Qt option then --data") << QStringList{"-platform", "offscreen", "--data", "/a"} << A::Run << "/a";
    QTest::newRow("--help") << QStringList{"--help"} << A::ShowHelp << defaultDir;
    QTest::newRow("-h") << QStringList{"-h"} << A::ShowHelp << defaultDir;
    // The folder is dropped here: the result is the default one, not /x.
    QTest::newRow("help wins over --data") << QStringList{"--data", "/x", "--help"} << A::ShowHelp << defaultDir;
    QTest::newRow("--version") << QStringList{"--version"} << A::ShowVersion << defaultDir;
    QTest::newRow("-v") << QStringList{"-v"} << A::ShowVersion << defaultDir;
    QTest::newRow("--data without folder") << QStringList{"--data"} << A::Fail << defaultDir;
    QTest::newRow("--data= empty") << QStringList{"--data="} << A::Fail << defaultDir;
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << A::Fail << defaultDir;
    QTest::newRow("unknown letter") << QStringList{"-x"} << A::Fail << defaultDir;
    // Unlike help, a refusal that comes after a valid --data keeps the folder already read.
    QTest::newRow("unknown option after --data") << QStringList{"--data", "/a", "--vite"} << A::Fail << "/a";
    // Three shapes of Qt option in one row: a flag without a value, a value in the next argument,
    // and a value joined by "=".
    QTest::newRow("Qt flags and values") << QStringList{"-reverse", "--qwindowtitle", "Sons",
                                                        "-qmljsdebugger=port:1234"}
                                         << A::Run << defaultDir;
    // Bytes that are no UTF-8 reach Qt as U+FFFD: such a path names nothing.
    const QString lost = QStringLiteral("/srv/cris d'\uFFFDt\uFFFD");
    // Refused, yet dataDir() still returns the path as it was given.
    QTest::newRow("--data with bytes that are no text") << QStringList{"--data", lost} << A::Fail << lost;
    const QString written = scratch.filePath(QStringLiteral("\uFFFD"));
    // Runs because initTestCase made this folder; the character alone is no ground for refusal.
    QTest::newRow("--data really named with U+FFFD") << QStringList{"--data", written} << A::Run << written;
}

void TestCommandLine::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, dataDir);

    // The program name goes first, as in a real argument list.
    const CommandLine commandLine(QStringList{"korimo"} + arguments, workingDirectory);
    QCOMPARE(commandLine.action(), action);
    QCOMPARE(commandLine.dataDir(), dataDir);
    // Checks both directions: a refusal must have a text to show, and any other action must have
    // none.
    QCOMPARE(commandLine.errorText().isEmpty(), action != CommandLine::Action::Fail);
}

void TestCommandLine::helpIsFrench()
{
    const CommandLine commandLine({"korimo", "--help"}, workingDirectory);
    const QString help = commandLine.helpText();
    for (const char* text :
         {"Utilisation : ", "Options :", "-h, --help", "Affiche cette aide.", "-v, --version", "--data <dossier>",
          "<dossier>/korimo_data.json", "Écoute un catalogue", "Arguments :", "Fichiers ouverts"})
        QVERIFY2(help.contains(QString::fromUtf8(text)), text);
    // These words open texts that Qt's own parser supplies in English, so finding one means that
    // Qt's part of the help was left untranslated.
    for (const char* english : {"Usage", "Displays"})
        QVERIFY2(!help.contains(QString::fromLatin1(english)), english);
}

void TestCommandLine::filesGiven_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("none") << QStringList{"--data", "/srv/cris"} << QStringList{};
    QTest::newRow("relative and absolute") << QStringList{"chant.flac", "/srv/nuit/rainette.wav"}
                                           << QStringList{workingDirectory + "/chant.flac", "/srv/nuit/rainette.wav"};
    // The value of --data is not counted as a file, and the folder given after it loses its
    // trailing separator.
    QTest::newRow("a folder, after --data")
        << QStringList{"--data", "/srv/cris", "../chiroptères/"} << QStringList{"/home/lea/chiroptères"};
    // The "--" ends the options and is itself left out of the list; without it "-nuit.wav" would
    // read as an option.
    QTest::newRow("a name like an option, after --")
        << QStringList{"--", "-nuit.wav"} << QStringList{workingDirectory + "/-nuit.wav"};
}

// The arguments the application object leaves: Qt's own options are gone.
void TestCommandLine::filesGiven()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);

    QCOMPARE(CommandLine::filesIn(QStringList{"korimo"} + arguments, workingDirectory), files);
}

// The output column is the start of standard output, or empty when nothing may be written there;
// the errors column is the whole of standard error. Answers exit with 0, refused options with 2.
void TestCommandLine::programAnswersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Utilisation : " << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "korimo " KORIMO_VERSION "\n" << QString();
    QTest::newRow("--data alone") << QStringList{"--data"} << 2 << QString()
                                  << "korimo : Il manque le dossier du catalogue après --data.\n"
                                     "Voir « korimo --help ».\n";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << QString()
                                    << "korimo : Option inconnue « --frobnicate ».\n"
                                       "Voir « korimo --help ».\n";
    QTest::newRow("unknown letter") << QStringList{"-x"} << 2 << QString()
                                    << "korimo : Option inconnue « -x ».\nVoir « korimo --help ».\n";
}

void TestCommandLine::programAnswersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);

    QProcess program;
    // With no display to be found, a program that opened its graphical side before reading its
    // options could not give these answers.
    program.setProcessEnvironment(withoutDisplay());
    program.start(QStringLiteral(KORIMO_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    // A prefix is enough because the help goes on past its first words; an empty expectation
    // demands complete silence.
    QVERIFY2(output.isEmpty() ? out.isEmpty() : out.startsWith(output), qPrintable(out));
    if (output == QLatin1String("Utilisation : "))
        QVERIFY(out.contains(QLatin1String("--data <dossier>")));
    // Compared in full, so even the data directory line logged at an ordinary start would fail the
    // row.
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), errors);
}

void TestCommandLine::programSaysThereIsNoDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("line");

    // The null string makes the test leave DISPLAY out of the environment altogether.
    QTest::newRow("DISPLAY unset") << QString()
                                   << "korimo : aucun affichage n'est accessible (la variable DISPLAY n'est pas "
                                      "définie) ; korimo a besoin d'un écran pour ouvrir sa fenêtre.\n";
    QTest::newRow("DISPLAY names no server")
        << ":4097"
        << "korimo : impossible de joindre l'affichage « :4097 » ; korimo a besoin d'un écran pour ouvrir sa "
           "fenêtre.\n";
}

void TestCommandLine::programSaysThereIsNoDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, line);

    QProcessEnvironment environment = withoutDisplay();
    // Asks for the X11 platform by name, so that the outcome depends on DISPLAY alone and Qt does
    // not pick another platform.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    program.setProcessEnvironment(environment);
    // Fixes the default data directory, which is expected in the first logged line as
    // scratch/data.
    program.setWorkingDirectory(scratch.path());
    program.start(QStringLiteral(KORIMO_PROGRAM), QStringList{});
    QVERIFY(program.waitForFinished(60000));
    // Not Qt's abort.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // Distinct from the 2 of a refused option.
    QCOMPARE(program.exitCode(), 1);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    // The data directory is logged first, as at every start.
    const QString logged = "\"" + QDir(scratch.path()).filePath(QStringLiteral("data")) + "\"\n";
    // The whole of standard error: the logged directory, then the one line for the user, with no
    // message of Qt's before, between or after.
    QCOMPARE(errors, logged + line);
}

void TestCommandLine::programLogsTheDataDirectory_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Relative to the program's working directory.
    QTest::addColumn<QString>("logged");

    QTest::newRow("no option: ./data") << QStringList{} << "data";
    // The folder is never created, and it is logged without its trailing separator.
    QTest::newRow("--data relative, missing") << QStringList{"--data", "absent/"} << "absent";
    QTest::newRow("--data, Qt option first")
        << QStringList{"-platform", "offscreen", "--data", "mes sons"} << "mes sons";
}

void TestCommandLine::programLogsTheDataDirectory()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, logged);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // A process reads its working directory back with symbolic links resolved, so the expected
    // line is built from the resolved path too.
    const QString work = QDir(scratch.path()).canonicalPath();
    QVERIFY(QDir(work).mkpath(QStringLiteral("mes sons")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work);
    program.start(QStringLiteral(KORIMO_PROGRAM), arguments);
    // canReadLine, readLine and waitForReadyRead all work on the current read channel, which is
    // standard output unless changed.
    program.setReadChannel(QProcess::StandardError);
    QVERIFY(program.waitForStarted());
    QDeadlineTimer deadline(60000);
    // Waits in short steps and leaves on a complete line, on the program's end or after 60 s,
    // whichever comes first.
    while (!program.canReadLine() && program.state() == QProcess::Running && !deadline.hasExpired())
        program.waitForReadyRead(100);
    const QByteArray firstLine = program.readLine();
    // A folder that is missing is no error: the program goes on.
    const bool stillRunning = program.state() == QProcess::Running;
    // The program would run on by itself, so it is asked to stop, then killed if it takes over 10
    // s. The checks wait until after this, because a failing one returns at once.
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
    QCOMPARE(QString::fromLocal8Bit(firstLine), "\"" + work + "/" + logged + "\"\n");
    QVERIFY(stillRunning);
}

void TestCommandLine::programNamesAFolderItCannotDecode_data()
{
    // A shell command, given the program and the folder named in Latin-1.
    QTest::addColumn<QString>("command");
    // With sh -c, the arguments after the command become $0, the program, and $1, the scratch
    // path. exec puts the program in the shell's place, so the exit code read is its own.
    QTest::newRow("--data") << R"sh(exec "$0" --data "$(printf '%s' "$1")")sh";
    QTest::newRow("working directory") << R"sh(cd "$(printf '%s' "$1")" && exec "$0")sh";
}

void TestCommandLine::programNamesAFolderItCannotDecode()
{
    QFETCH(QString, command);

    // Its bytes, as a shell passes them.
    const QByteArray folder = QFile::encodeName(scratch.path()) + "/\xe9t\xe9";
    // Made through the system call, which takes the raw bytes; \xe9 on its own is no valid UTF-8.
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    // Qt cannot name it to take it away.
    auto remove = qScopeGuard([&folder] { ::rmdir(folder.constData()); });
    QProcess program;
    QProcessEnvironment environment = withoutDisplay();
    // LC_ALL overrides the other locale variables, so the bytes are undecodable whatever locale
    // the tests run in, and the message names UTF-8.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    program.setProcessEnvironment(environment);
    // QProcess arguments are QStrings and cannot carry the raw bytes. The shell's printf makes
    // them instead: its format becomes %s\351t\351, and octal 351 is 0xE9.
    program.start(QStringLiteral("/bin/sh"),
                  {"-c", command.replace("%s", "%s\\351t\\351"), QStringLiteral(KORIMO_PROGRAM), scratch.path() + "/"});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("n'est pas un texte valide dans l'encodage du système (UTF-8)")),
             qPrintable(errors));
    // The folder does exist, so the message must blame its name and not its absence.
    QVERIFY2(!errors.contains(QStringLiteral("n'existe pas")), qPrintable(errors));
}

// No graphical application here: the test itself needs no display, only some of the programs it
// starts do.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
