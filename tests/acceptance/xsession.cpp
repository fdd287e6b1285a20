/*
 * Runs an Xvfb server as a child process and drives it with command-line clients. start() has to
 * succeed before anything else, because it fills in the `display` string that environment() hands
 * to each client as DISPLAY. Screenshots, clicks and wheel turns all go through run(), which
 * starts one tool, waits for it with a time limit and turns its failure into an error text. The
 * calls block the calling thread, and `error` must point to a string, since it is written without
 * a check when something fails.
 */
#include "tests/acceptance/xsession.h"

#include <QDeadlineTimer>
#include <QThread>

// Blocks for up to 15 seconds in the worst case: 10 for a voluntary exit, then 5 after the kill.
void endProcess(QProcess& process)
{
    // This makes repeated calls harmless: a failed start() calls stop(), and the destructor calls
    // it again.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

XSession::~XSession()
{
    stop();
}

bool XSession::start(const QSize& size, QString* error)
{
    // -displayfd lets the server take the first display number that is free
    // (it claims /tmp/.X<n>-lock itself, so tests started side by side never
    // pick the same one) and write that number to our pipe once it accepts
    // connections. -noreset keeps it up between one client and the next.
    server.setProgram(QStringLiteral("Xvfb"));
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start();
    if (!server.waitForStarted(10000)) {
        *error = QStringLiteral("Xvfb did not start: %1").arg(server.errorString());
        return false;
    }

    QByteArray announced;
    const QDeadlineTimer deadline(30000);
    // The newline marks the number as complete. Without waiting for it, a first chunk "1" of
    // "12\n" would be taken for display 1. The state check ends the wait early when the server
    // dies.
    while (!announced.contains('\n') && !deadline.hasExpired() && server.state() == QProcess::Running) {
        server.waitForReadyRead(200);
        announced += server.readAllStandardOutput();
    }
    bool ok = false;
    // "99\n" trims to "99" and gives 99; empty output leaves `ok` false and leads to the error
    // below.
    const int number = announced.trimmed().toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("Xvfb announced no display number (output \"%1\", errors \"%2\")")
                     .arg(QString::fromLocal8Bit(announced), QString::fromLocal8Bit(server.readAllStandardError()));
        stop();
        return false;
    }
    display = QStringLiteral(":%1").arg(number);

    // The server said it is ready; make sure a client really gets through.
    QString lastError;
    // Shares the 30 second deadline with the wait above, so a slow announcement leaves less time
    // here. Only the last failure is kept for the message.
    while (!deadline.hasExpired()) {
        if (run(QStringLiteral("xdpyinfo"), {}, nullptr, &lastError, 5000))
            return true;
        QThread::msleep(100);
    }
    *error = QStringLiteral("display %1 does not answer xdpyinfo: %2").arg(display, lastError);
    stop();
    return false;
}

void XSession::stop()
{
    // `display` keeps its value, so environment() still names the ended server.
    endProcess(server);
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces an inherited DISPLAY, which would otherwise send the clients to the caller's own
    // screen.
    environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

QImage XSession::screenshot(QString* error)
{
    // An uncompressed 8-bit PPM is read back many times faster than a PNG.
    QByteArray bytes;
    if (!run(QStringLiteral("import"),
             {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-display"), display,
              QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("ppm:-")},
             &bytes, error))
        return QImage();
    QImage image;
    // Exit status 0 from the tool does not prove that an image arrived, so the bytes are checked
    // by decoding them.
    if (!image.loadFromData(bytes, "PPM")) {
        *error = QStringLiteral("import gave %1 bytes that are no PPM image").arg(bytes.size());
        return QImage();
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

bool XSession::click(const QPoint& position, const QPoint& parking, QString* error)
{
    // xdotool carries out the chained commands in order within one process.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(position.x()), QString::number(position.y()),
                QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("mousemove"), QString::number(parking.x()),
                QString::number(parking.y())},
               nullptr, error);
}

bool XSession::scroll(const QPoint& position, int steps, const QPoint& parking, QString* error)
{
    // Button 5 is wheel down in X, so `steps` = 3 sends three clicks of it, 30 ms apart.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(position.x()), QString::number(position.y()),
                QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(steps), QStringLiteral("--delay"),
                QStringLiteral("30"), QStringLiteral("5"), QStringLiteral("mousemove"), QString::number(parking.x()),
                QString::number(parking.y())},
               nullptr, error);
}

bool XSession::run(const QString& program, const QStringList& arguments, QByteArray* output, QString* error,
                   int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return false;
    }
    QByteArray collected;
    const QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForFinished(100);
        collected += process.readAllStandardOutput();
    }
    // Tests the state and not the deadline, so a program that ends in the last slice still counts
    // as finished.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        *error = QStringLiteral("%1 %2 did not finish within %3 ms")
                     .arg(program, arguments.join(QLatin1Char(' ')))
                     .arg(timeoutMs);
        return false;
    }
    // A quick program can end before the loop runs once; its output is picked up here.
    collected += process.readAllStandardOutput();
    // Handed over before the exit status is judged, so a caller also gets the output of a failed
    // program. After a timeout `output` stays untouched.
    if (output)
        *output = collected;
    // An exit code means something only after a normal exit, so a crash is tested for separately.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed with status %3: %4")
                     .arg(program, arguments.join(QLatin1Char(' ')))
                     .arg(process.exitCode())
                     .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}
