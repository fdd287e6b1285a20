/*
 * Starts a daemonised pulseaudio in a temporary folder, waits until pactl gets an answer on its
 * socket, then names that socket in PULSE_SERVER for this process and its children. ensure() does
 * not try twice: success shows in PULSE_SERVER, failure in the kept message. restart() skips both
 * tests, as the variable stays set after a stop. stop() finds the daemon through its pid file.
 */
#include "tests/support/soundserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <sys/types.h>

SoundServer& SoundServer::instance()
{
    static SoundServer server;
    return server;
}

QString SoundServer::ensure()
{
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return QString();
    if (!failure.isEmpty())
        return failure;
    failure = start();
    return failure;
}

SoundServer::~SoundServer()
{
    // Members are destroyed after this body, so the pid file can still be read before `dir`
    // removes its folder.
    stop();
}

void SoundServer::end()
{
    stop();
}

QString SoundServer::restart()
{
    stop();
    failure = start();
    return failure;
}

QString SoundServer::start()
{
    if (!dir)
        dir = std::make_unique<QTemporaryDir>("/tmp/korimo-pulse-XXXXXX");
    if (!dir->isValid())
        return QStringLiteral("no directory for a PulseAudio server");
    const QString base = dir->path();
    QDir().mkpath(base + "/runtime");
    QFile::setPermissions(base + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", base);
    environment.insert("XDG_RUNTIME_DIR", base + "/runtime");
    environment.insert("XDG_CONFIG_HOME", base + "/config");
    environment.insert("PULSE_RUNTIME_PATH", base + "/runtime");
    environment.insert("PULSE_STATE_PATH", base + "/state");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + base + "/no-bus");
    environment.remove("DISPLAY");
    const QString socket = base + "/native";
    QProcess daemon;
    daemon.setProcessEnvironment(environment);
    daemon.start("pulseaudio",
                 {"--daemonize=yes", "--use-pid-file=yes", "--exit-idle-time=-1", "--realtime=no", "--high-priority=no",
                  "-n", "--log-target=file:" + base + "/pulseaudio.log", "-L", "module-null-sink", "-L",
                  "module-native-protocol-unix socket=" + socket + " auth-anonymous=1"});
    // --daemonize=yes makes the launched process exit once the daemon is up or has failed, so its
    // exit code tells which.
    if (!daemon.waitForFinished(20000) || daemon.exitCode() != 0)
        return QStringLiteral("PULSE_SERVER is unset and pulseaudio could not be started");
    pidFile = base + "/runtime/pid";
    for (int tries = 0; tries < 100; ++tries) {
        QProcess info;
        info.start("pactl", {"--server=unix:" + socket, "info"});
        if (info.waitForFinished(5000) && info.exitCode() == 0) {
            qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
            return QString();
        }
        QThread::msleep(100);
    }
    stop();
    return QStringLiteral("PULSE_SERVER is unset and the pulseaudio started here did not answer");
}

void SoundServer::stop()
{
    if (pidFile.isEmpty())
        return;
    QFile file(pidFile);
    pidFile.clear();
    if (!file.open(QIODevice::ReadOnly))
        return;
    const pid_t pid = pid_t(file.readAll().trimmed().toInt());
    // kill() with 0 or a negative number would signal whole groups of processes; toInt() gives 0
    // for text that is no number.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // Signal 0 only tests that the process exists: up to 50 waits of 100 ms, 5 seconds, for it to
    // go.
    for (int tries = 0; tries < 50 && ::kill(pid, 0) == 0; ++tries)
        QThread::msleep(100);
}
