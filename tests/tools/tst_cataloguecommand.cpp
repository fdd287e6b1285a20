// korimo-catalogue as a user runs it: the built program, its French help, its
// exit statuses and its two outputs, and names taken from folders whatever
// the locale.

#include "tests/tools/sourcetree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

Run runTool(const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORIMO_CATALOGUE_TOOL), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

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

private:
    QTemporaryDir m_dir;
    QString m_source;
};

void TestCatalogueCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_source = m_dir.filePath(QStringLiteral("source"));
    QVERIFY(sourcetree::sound(m_source + "/Oiseaux/Merle noir/chant.flac").isEmpty());
}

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
    if (status == 0)
        QVERIFY(run.err.isEmpty());
}

void TestCatalogueCommand::importThenCheck()
{
    const QString data = m_dir.filePath(QStringLiteral("data"));
    Run run = runTool({"import", m_source, data});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains("1 espèce(s), 1 enregistrement(s) dont 1 converti(s)"), qPrintable(run.out));

    run = runTool({"check", data});
    QCOMPARE(run.status, 0);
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
    QVERIFY(sourcetree::put(data + "/korimo_data.json", R"({"Oiseaux": {"Merle noir": {"sons": ["/sons/a.wav"]},
                                                           "Grive": {"sons": ["/sons/b.wav"], "image": 3}}})"));
    Run run = runTool({"check", data});
    QCOMPARE(run.status, 1);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{"Oiseaux / Grive : « image » doit être un texte, c'est un nombre : korimo le lit "
                                 "comme un texte vide",
                                 "Oiseaux / Grive : enregistrement « /sons/b.wav » absent",
                                 "Oiseaux / Merle noir : enregistrement « /sons/a.wav » absent"}));
    QVERIFY2(run.err.contains("3 problème(s)"), qPrintable(run.err));

    run = runTool({"check", "--json", data});
    QCOMPARE(run.status, 1);
    const QJsonArray array = QJsonDocument::fromJson(run.out.toUtf8()).array();
    QCOMPARE(array.size(), 3);
    const QJsonObject last = array.at(2).toObject();
    QCOMPARE(last.value("probleme").toString(), QStringLiteral("enregistrement-absent"));
    QCOMPARE(last.value("famille").toString(), QStringLiteral("Oiseaux"));
    QCOMPARE(last.value("espece").toString(), QStringLiteral("Merle noir"));
    QCOMPARE(last.value("fichier").toString(), QStringLiteral("/sons/a.wav"));
    QCOMPARE(last.value("message").toString(), QStringLiteral("enregistrement « /sons/a.wav » absent"));

    run = runTool({"check", "--json", m_dir.filePath(QStringLiteral("nowhere"))});
    QCOMPARE(run.status, 2);
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).array().first().toObject().value("probleme").toString(),
             QStringLiteral("dossier-illisible"));
}

void TestCatalogueCommand::namesFromFoldersInAnyLocale()
{
    const QString source = m_dir.filePath(QStringLiteral("accents"));
    QVERIFY(sourcetree::sound(source + "/Mammifères/Écureuil roux/cri.ogg").isEmpty());
    for (const char* locale : {"C", "C.UTF-8"}) {
        const QString data = m_dir.filePath(QStringLiteral("accents-data-%1").arg(locale));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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

QTEST_GUILESS_MAIN(TestCatalogueCommand)
#include "tst_cataloguecommand.moc"
