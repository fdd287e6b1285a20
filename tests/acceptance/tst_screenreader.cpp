// The program as a screen reader meets it: the built korimo on a private X
// server, seen through AT-SPI on the accessibility bus of a private D-Bus
// session. The client (screenreader.py) finds each control by its role and
// French name, presses Play through the action interface and waits for the
// time text to move.

#include "tests/acceptance/xsession.h"
#include "tests/support/wavwriter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestScreenReader : public QObject
{
    Q_OBJECT

private slots:
    void controlsFoundAndPlayPressed();
};

void TestScreenReader::controlsFoundAndPlayPressed()
{
    XSession session;
    QString error;
    QVERIFY2(session.start(QSize(1280, 800), &error), qPrintable(error));
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QByteArray samples = toneSamples(4.0, 8000, 1);
    const QString recording = scratch.filePath(QStringLiteral("ton.wav"));
    QVERIFY(!writeFile(recording, pcm16Header(8000, 1, quint32(samples.size())) + samples).isEmpty());

    QProcess reader;
    QProcessEnvironment environment = session.environment();
    // The client names the platform itself: this test's offscreen one would
    // put nothing on the bus.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    reader.setProcessEnvironment(environment);
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    reader.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral(KORIMO_SCREEN_READER),
                                                      QStringLiteral(KORIMO_PROGRAM), recording});
    QVERIFY(reader.waitForFinished(180000));
    const QString output = QString::fromUtf8(reader.readAllStandardOutput());
    QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0,
             qPrintable(output + QString::fromUtf8(reader.readAllStandardError())));
    for (const char* line : {"trouvé push button Lecture", "trouvé push button Arrêt", "trouvé slider Volume",
                             "avant 00:00 / 00:04", "bouton Pause"})
        QVERIFY2(output.contains(QString::fromUtf8(line)), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
