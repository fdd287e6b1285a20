// korimo-catalogue as a user runs it: the built program, its French help, its
// exit statuses and its two outputs, names taken from folders whatever the
// locale, and an import stopped by a signal while sox converts.

#include "tests/tools/sourcetree.h"
#include "tests/support/wavwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// A status of -1 means there is no exit status to judge: the tool did not start, ran past the time
// limit or died of a signal. Both outputs are then empty as well, so a test that compares the
// status first fails there and not on missing text.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

Run runTool(const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    // The call blocks until the tool has ended. Leaving the function early destroys the QProcess,
    // which kills a tool that is still running, so a hung run does not outlive its test.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORIMO_CATALOGUE_TOOL), arguments);
    Run run;
    // A failed start needs no check of its own, since waitForFinished() returns false for it too.
    // exitCode() means something only after a normal exit, hence the second condition. The limit
    // is two minutes.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    // The tool's text is taken as UTF-8 whatever the locale of the test, because the expected
    // French fragments are compared as Unicode.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A twentieth of a second, copied by the import as it stands.
QByteArray shortWav()
{
    WavLayout wav;
    wav.samples = toneSamples(0.05, 8000, 1);
    return wav.bytes();
}

// The tool's command, run as nobody when the tests run as root, who reads
// through any lock; empty when there is no way to.
QStringList toolForWhomLocksHold()
{
    // The list returned is a whole command: the program comes first and the arguments that must
    // precede the tool's own follow. An empty list tells the caller to skip its test.
    const QStringList tool{QStringLiteral(KORIMO_CATALOGUE_TOOL)};
    if (::geteuid() != 0)
        return tool;
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return {};
    // Changing the user alone would not do: the group and the supplementary groups of root could
    // still open files through their group bits, so they are replaced and cleared. setpriv then
    // executes the tool in its own place, so the exit status seen is the tool's.
    return QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"} + tool;
}

} // namespace

// Qt Test runs initTestCase() first and then the other slots, calling a slot once for each row of
// its _data companion. The slots share one source tree, and each writes to data folders under
// names of its own, so none depends on what another imported.
class TestCatalogueCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void importThenCheck();
    void checkReportsLinesAndJson();
    void namesFromFoldersInAnyLocale();
    void checkNamesLockedFiles();
    void importLeavesOutLockedFiles();
    void signalDuringImportChangesNothing_data();
    void signalDuringImportChangesNothing();

private:
    QTemporaryDir m_dir;
    // Set by initTestCase() and imported by several slots. It must stay as it was made: one
    // species with one recording, the counts importThenCheck() expects in the tool's summary.
    QString m_source;
};

void TestCatalogueCommand::initTestCase()
{
    // A failure in initTestCase() keeps Qt Test from running the other slots, which would have no
    // source to import.
    QVERIFY(m_dir.isValid());
    m_source = m_dir.filePath(QStringLiteral("source"));
    QVERIFY(sourcetree::sound(m_source + "/Oiseaux/Merle noir/chant.flac").isEmpty());
}

// A row holds the arguments, the exit status and a fragment to find in each output. An empty
// fragment is contained in any text, so it asks nothing of that output. Status 2 goes with a
// command line that cannot be followed, or a folder that check cannot examine.
void TestCatalogueCommand::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Utilisation :" << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "korimo-catalogue check [--json] DONNÉES" << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "korimo-catalogue 0." << QString();
    QTest::newRow("no command") << QStringList{} << 2 << QString() << "Il manque la commande";
    QTest::newRow("unknown command") << QStringList{"export", "x"} << 2 << QString() << "Commande inconnue « export »";
    QTest::newRow("unknown option") << QStringList{"check", "--vite", "x"} << 2 << QString()
                                    << "Option inconnue « vite »";
    QTest::newRow("import needs two folders") << QStringList{"import", "x"} << 2 << QString() << "deux dossiers";
    QTest::newRow("--json with import") << QStringList{"import", "--json", "a", "b"} << 2 << QString()
                                        << "--json ne va qu'avec check";
    QTest::newRow("check of a missing folder")
        << QStringList{"check", "/nonexistent/korimo"} << 2 << QString() << "n'existe pas";
    // The argument carries U+FFFD, the character that Qt's decoding puts in place of bytes it
    // cannot read. The tool is expected to refuse such a name and not to report the folder as
    // missing, as it does in the row above.
    QTest::newRow("check of a folder named in bytes that are no text")
        << QStringList{"check", "/nonexistent/caf\uFFFD"} << 2 << QString() << "n'est pas un texte valide";
    // The same missing folder gives 1 here and 2 with check. For check, 1 is taken: it says that
    // problems were found in a catalogue that could be examined.
    QTest::newRow("import from a missing folder")
        << QStringList{"import", "/nonexistent/korimo", "/nonexistent/data"} << 1 << QString() << "n'existe pas";
}

void TestCatalogueCommand::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const Run run = runTool(arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(run.out.contains(out), qPrintable(run.out));
    QVERIFY2(run.err.contains(err), qPrintable(run.err));
    // The empty fragment in the successful rows would accept any error text, so the silence of
    // that output is asked for separately.
    if (status == 0)
        QVERIFY(run.err.isEmpty());
}

// The steps build on one another in a single data folder: the first import creates it, the checks
// read it, and the later imports need the species to be there already.
void TestCatalogueCommand::importThenCheck()
{
    const QString data = m_dir.filePath(QStringLiteral("data"));
    Run run = runTool({"import", m_source, data});
    QCOMPARE(run.status, 0);
    // The FLAC file is copied as it is: korimo reads it.
    QVERIFY2(run.out.contains("1 espèce(s), 1 enregistrement(s) dont 0 converti(s)"), qPrintable(run.out));

    run = runTool({"check", data});
    QCOMPARE(run.status, 0);
    // Standard output is kept for the problems themselves, one a line, so it is empty when there
    // are none. The summary goes to the other output.
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("Aucun problème"), qPrintable(run.err));

    run = runTool({"check", "--json", data});
    QCOMPARE(run.status, 0);
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).array(), QJsonArray());

    // Again: the species is there already and stays; with --replace it is renewed.
    run = runTool({"import", m_source, data});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains("Gardée"), qPrintable(run.out));
    run = runTool({"import", "--replace", m_source, data});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains("Remplacée"), qPrintable(run.out));
}

void TestCatalogueCommand::checkReportsLinesAndJson()
{
    const QString data = m_dir.filePath(QStringLiteral("problems"));
    // Neither recording is written to disk, and the image is a number where a path is due. That
    // makes the three problems expected below: two for Grive and one for Merle noir.
    QVERIFY(sourcetree::put(data + "/korimo_data.json", R"({"Oiseaux": {"Merle noir": {"sons": ["/sons/a.wav"]},
                                                           "Grive": {"sons": ["/sons/b.wav"], "image": 3}}})"));
    Run run = runTool({"check", data});
    QCOMPARE(run.status, 1);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // Grive comes before Merle noir although the file lists it second, because QJsonObject keeps
    // its keys sorted. Within a species the picture is judged before the recordings.
    QCOMPARE(lines, (QStringList{"Oiseaux / Grive : « image » doit être un texte, c'est un nombre : korimo le lit "
                                 "comme un texte vide",
                                 "Oiseaux / Grive : enregistrement « /sons/b.wav » absent",
                                 "Oiseaux / Merle noir : enregistrement « /sons/a.wav » absent"}));
    QVERIFY2(run.err.contains("3 problème(s)"), qPrintable(run.err));

    run = runTool({"check", "--json", data});
    QCOMPARE(run.status, 1);
    const QJsonArray array = QJsonDocument::fromJson(run.out.toUtf8()).array();
    QCOMPARE(array.size(), 3);
    // The array follows the order of the lines, so index 2 is the missing recording of Merle noir.
    // Its message lacks the "Oiseaux / Merle noir : " of the text line, since the family and the
    // species have members of their own.
    const QJsonObject last = array.at(2).toObject();
    QCOMPARE(last.value("probleme").toString(), QStringLiteral("enregistrement-absent"));
    QCOMPARE(last.value("famille").toString(), QStringLiteral("Oiseaux"));
    QCOMPARE(last.value("espece").toString(), QStringLiteral("Merle noir"));
    QCOMPARE(last.value("fichier").toString(), QStringLiteral("/sons/a.wav"));
    QCOMPARE(last.value("message").toString(), QStringLiteral("enregistrement « /sons/a.wav » absent"));

    // A folder that cannot be examined still yields a JSON array, with the trouble as its entry,
    // so that a program reading the output has one form to parse. Status 2 sets it apart from a
    // catalogue with problems.
    run = runTool({"check", "--json", m_dir.filePath(QStringLiteral("nowhere"))});
    QCOMPARE(run.status, 2);
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).array().first().toObject().value("probleme").toString(),
             QStringLiteral("dossier-illisible"));
}

void TestCatalogueCommand::namesFromFoldersInAnyLocale()
{
    const QString source = m_dir.filePath(QStringLiteral("accents"));
    QVERIFY(sourcetree::sound(source + "/Mammifères/Écureuil roux/cri.ogg").isEmpty());
    // The character set of the C locale is ASCII, which has no è and no É, while C.UTF-8 has both.
    // The names must come out the same from either.
    for (const char* locale : {"C", "C.UTF-8"}) {
        // Each locale gets a data folder of its own. In a shared one the second import would find
        // the species there already, and its names would prove nothing about the second locale.
        const QString data = m_dir.filePath(QStringLiteral("accents-data-%1").arg(locale));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides LANG and the other LC_ variables, so the locale of the machine running
        // the tests has no say. Only the tool's environment changes, not that of the test.
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        const Run run = runTool({"import", source, data}, environment);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QFile file(data + "/korimo_data.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject catalogue = QJsonDocument::fromJson(file.readAll()).object();
        QVERIFY2(catalogue.value(QStringLiteral("Mammifères")).toObject().contains(QStringLiteral("Écureuil roux")),
                 locale);
    }
}

void TestCatalogueCommand::checkNamesLockedFiles()
{
    QStringList command = toolForWhomLocksHold();
    if (command.isEmpty())
        QSKIP("run as root without setpriv: no user for whom a lock holds");
    // QTemporaryDir makes its folder for the owner alone, so nothing under m_dir can be reached by
    // another user. This test needs a folder of its own that it can open up.
    QTemporaryDir open(QDir::tempPath() + QStringLiteral("/korimo-locked-XXXXXX"));
    QVERIFY(open.isValid());
    const QString data = open.filePath(QStringLiteral("data"));
    QVERIFY(sourcetree::put(data + "/sons/ouvert/merle.wav", shortWav()));
    QVERIFY(sourcetree::put(data + "/sons/ferme/grive.wav", shortWav()));
    QVERIFY(sourcetree::put(data + "/images/secrete.png", sourcetree::picture("PNG")));
    QVERIFY(sourcetree::put(data + "/images/rangee/grive.png", sourcetree::picture("PNG")));
    QVERIFY(sourcetree::put(data + "/korimo_data.json", R"({"Oiseaux": {
        "Merle noir": {"image": "/images/secrete.png", "sons": ["/sons/ouvert/merle.wav"]},
        "Grive": {"image": "/images/rangee/grive.png", "sons": ["/sons/ferme/grive.wav", "/sons/ouvert/absent.wav"]}}})"));
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // In octal, everyone is 0444 and through is 0555. With the owner's write bit added below, open
    // folders get 0755 and open files 0644, whatever the umask was.
    const QFile::Permissions through = everyone | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // Reaching a file takes the execute bit on each folder of its path. One closed folder higher
    // up would turn the expected messages about single files into messages about the path.
    for (const QString& folder : {open.path(), data, data + "/sons", data + "/sons/ouvert", data + "/images"})
        QVERIFY(QFile::setPermissions(folder, through | QFile::WriteOwner));
    for (const QString& file : {data + "/korimo_data.json", data + "/sons/ouvert/merle.wav"})
        QVERIFY(QFile::setPermissions(file, everyone | QFile::WriteOwner));
    // Locked: a folder of recordings, a folder of pictures, a picture.
    for (const QString& locked : {data + "/sons/ferme", data + "/images/rangee"})
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Here the folder can be entered and the file itself refuses to be read. This is why its
    // message below speaks of a refused reading and not of a folder on the path.
    QVERIFY(QFile::setPermissions(data + "/images/secrete.png", QFile::ReadOwner | QFile::WriteOwner));

    QProcess tool;
    tool.start(command.takeFirst(), command + QStringList{"check", data});
    QVERIFY(tool.waitForFinished(120000));
    QCOMPARE(tool.exitCode(), 1);
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString locked = QStringLiteral("un dossier du chemin n'est pas accessible (droits d'accès)");
    // absent.wav lies in a folder that can be entered, so the tool can tell that it is missing.
    // grive.wav exists behind a locked folder, where a missing file would look the same, so it is
    // called unreadable and not absent.
    QCOMPARE(lines, (QStringList{"Oiseaux / Grive : image « /images/rangee/grive.png » illisible : " + locked,
                                 "Oiseaux / Grive : enregistrement « /sons/ferme/grive.wav » illisible : " + locked,
                                 "Oiseaux / Grive : enregistrement « /sons/ouvert/absent.wav » absent",
                                 "Oiseaux / Merle noir : image « /images/secrete.png » illisible : lecture refusée "
                                 "(droits d'accès)"}));

    // A data folder behind the locked one may exist: it cannot be told.
    QProcess behind;
    // This folder was never created, yet the answer must differ from the "n'existe pas" given for
    // a missing folder that can be looked up. The status is 2 in both cases.
    behind.start(tool.program(), command + QStringList{"check", data + "/sons/ferme/donnees"});
    QVERIFY(behind.waitForFinished(120000));
    QCOMPARE(behind.exitCode(), 2);
    const QString err = QString::fromUtf8(behind.readAllStandardError());
    QVERIFY2(err.contains("est illisible : " + locked), qPrintable(err));
}

// Something is locked at each level of the source: a recording, a credits file, a species folder
// and a family folder. The import must name each of them, go on with what it can read and still
// end with status 0.
void TestCatalogueCommand::importLeavesOutLockedFiles()
{
    QStringList command = toolForWhomLocksHold();
    if (command.isEmpty())
        QSKIP("run as root without setpriv: no user for whom a lock holds");
    QTemporaryDir open(QDir::tempPath() + QStringLiteral("/korimo-locked-XXXXXX"));
    QVERIFY(open.isValid());
    const QString source = open.filePath(QStringLiteral("source"));
    QVERIFY(sourcetree::put(source + "/Oiseaux/Merle noir/a.wav", shortWav()));
    QVERIFY(sourcetree::put(source + "/Oiseaux/Merle noir/b secret.wav", shortWav()));
    QVERIFY(sourcetree::put(source + "/Oiseaux/Merle noir/credits.txt", "secret"));
    QVERIFY(sourcetree::put(source + "/Oiseaux/Grive fermée/a.wav", shortWav()));
    QVERIFY(sourcetree::put(source + "/Reptiles fermés/Lézard/a.wav", shortWav()));
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    for (const QString& folder : {open.path(), source, source + "/Oiseaux", source + "/Oiseaux/Merle noir"})
        QVERIFY(QFile::setPermissions(folder, all));
    // The loop above gave this folder 0755. The tool may run as another user and has to create the
    // data folder in it, which takes the write bit for others.
    QVERIFY(QFile::setPermissions(open.path(), all | QFile::WriteGroup | QFile::WriteOther));
    QVERIFY(QFile::setPermissions(source + "/Oiseaux/Merle noir/a.wav", QFile::ReadOwner | QFile::ReadOther));
    for (const QString& locked :
         {source + "/Oiseaux/Merle noir/b secret.wav", source + "/Oiseaux/Merle noir/credits.txt"})
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner));
    // With 0700 another user cannot even list these folders. The species inside "Reptiles fermés"
    // thus stays unknown to the tool, and the note expected below names the family folder only.
    for (const QString& locked : {source + "/Oiseaux/Grive fermée", source + "/Reptiles fermés"})
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QString data = open.filePath(QStringLiteral("data"));
    QProcess tool;
    tool.start(command.takeFirst(), command + QStringList{"import", source, data});
    QVERIFY(tool.waitForFinished(120000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(tool.exitCode() == 0, qPrintable(out + QString::fromUtf8(tool.readAllStandardError())));
    for (const QString& note :
         {"Laissé de côté : " + source + "/Oiseaux/Merle noir/b secret.wav (lecture refusée (droits d'accès))",
          "Laissé de côté : " + source + "/Oiseaux/Merle noir/credits.txt (lecture refusée (droits d'accès))",
          "Laissé de côté : " + source + "/Oiseaux/Grive fermée (dossier illisible : droits d'accès)",
          "Laissé de côté : " + source + "/Reptiles fermés (dossier illisible : droits d'accès)"})
        QVERIFY2(out.contains(note), qPrintable(out));
    // Only a.wav of Merle noir counts. A locked recording adds nothing to the total, nor does a
    // species whose folder could not be listed.
    QVERIFY2(out.contains("1 espèce(s), 1 enregistrement(s)"), qPrintable(out));
}

void TestCatalogueCommand::signalDuringImportChangesNothing_data()
{
    QTest::addColumn<int>("signal");
    // A terminal sends Ctrl-C to the whole foreground group, so sox receives it along with the
    // tool. A signal sent to the tool alone leaves sox running, and ending it is then the tool's
    // task.
    QTest::addColumn<bool>("toTheGroup");
    QTest::newRow("Ctrl-C: SIGINT to the process group") << int(SIGINT) << true;
    QTest::newRow("SIGTERM to the tool alone") << int(SIGTERM) << false;
    QTest::newRow("SIGHUP to the tool alone") << int(SIGHUP) << false;
}

void TestCatalogueCommand::signalDuringImportChangesNothing()
{
    QFETCH(int, signal);
    QFETCH(bool, toTheGroup);

    // The signal number keeps the rows apart. With SIGTERM, which is 15, the folder is
    // signal-data-15, so a row never starts from what another one left.
    const QString tag = QString::number(signal);
    const QString data = m_dir.filePath(QStringLiteral("signal-data-") + tag);
    // An import that succeeds gives the folder some content first, so that the later comparison
    // covers existing files and an existing catalogue, not just an empty folder.
    QCOMPARE(runTool({"import", m_source, data}).status, 0);
    const QMap<QString, QByteArray> before = sourcetree::snapshot(data);

    // Two recordings copied, the third given to a sox that starts its output
    // and then converts until it is stopped.
    const QString source = m_dir.filePath(QStringLiteral("signal-source-") + tag);
    QVERIFY(sourcetree::put(source + "/Amphibiens/Grenouille rousse/a.wav", shortWav()));
    QVERIFY(sourcetree::put(source + "/Oiseaux/Grive/a.wav", shortWav()));
    QVERIFY(sourcetree::put(source + "/Oiseaux/Grive/b.flac", "converted by the sox below"));
    const QString bin = m_dir.filePath(QStringLiteral("signal-bin-") + tag);
    const QString soxPidFile = bin + QStringLiteral("/sox.pid");
    QVERIFY(sourcetree::put(bin + "/sox", "#!/bin/sh\n"
                                          "for output; do :; done\n"
                                          "printf RIFF > \"$output\"\n"
                                          "echo $$ > \"$SOX_PID.part\" && mv \"$SOX_PID.part\" \"$SOX_PID\"\n"
                                          "exec sleep 600\n"));
    QVERIFY(QFile::setPermissions(bin + "/sox", QFile::ReadOwner | QFile::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The folder goes in front, so that this sox is found before an installed one. The rest of the
    // path stays because the script needs mv and sleep.
    environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("SOX_PID"), soxPidFile);

    // In a process group of its own, as a shell starts a command.
    QProcess tool;
    tool.setProcessEnvironment(environment);
    // setsid makes the tool the leader of a new session and process group. Its process number is
    // then also the group's number, and a signal sent to that group does not reach the test.
    tool.start(QStringLiteral("setsid"), {QStringLiteral(KORIMO_CATALOGUE_TOOL), "import", source, data});
    QVERIFY(tool.waitForStarted());
    // The file appears once sox has begun its output, so the signal falls in the middle of a
    // conversion. A fixed delay could not promise that on a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(soxPidFile), 120000);
    QFile pidFile(soxPidFile);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t sox = pid_t(pidFile.readAll().trimmed().toLongLong());
    // Text that is no number gives 0, and kill() with 0 signals the caller's own process group.
    // The guard below would then kill the test itself.
    QVERIFY(sox > 0);
    // A failing check returns from the function at once. Without this guard the sleeping process
    // could stay for ten minutes after such a return.
    auto endSox = qScopeGuard([sox] { ::kill(sox, SIGKILL); });

    // A negative number addresses the process group with that number, a positive one a single
    // process.
    QCOMPARE(::kill(toTheGroup ? -pid_t(tool.processId()) : pid_t(tool.processId()), signal), 0);
    QVERIFY(tool.waitForFinished(120000));
    // Ended by the signal, as without a handler, once the folder is as it was.
    QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(err.contains("import interrompu"), qPrintable(err));
    // Signal 0 sends nothing and only asks whether the process exists. A killed process that has
    // not been waited for still exists in this sense, so sox must have been reaped too.
    QVERIFY2(::kill(sox, 0) == -1 && errno == ESRCH, "sox is still running");
    QCOMPARE(sourcetree::snapshot(data), before);
}

// This main() creates a QCoreApplication without a display. The .moc file is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogueCommand)
#include "tst_cataloguecommand.moc"
