#ifndef KORIMO_TESTS_SOUNDSERVER_H
#define KORIMO_TESTS_SOUNDSERVER_H

// A private PulseAudio server with a null sink for programs that play sound
// outside CTest's pulseaudio fixture (the benchmarks): started when no server is
// named in PULSE_SERVER, with its own runtime directory, no D-Bus and no
// autospawn, and ended by the id it wrote when the process ends. GUI thread.

#include <QString>
#include <QTemporaryDir>

#include <memory>

class SoundServer
{
public:
    static SoundServer& instance();

    // Empty when a server answers (PULSE_SERVER then names it); otherwise why
    // there is none.
    QString ensure();
    // Ends the server started here, as a crash would; restart() starts it
    // again on the same socket. For tests of what the player does meanwhile.
    void end();
    QString restart();

    ~SoundServer();

private:
    SoundServer() = default;
    QString start();
    void stop();

    std::unique_ptr<QTemporaryDir> dir;
    QString pidFile;
    QString failure;
};

#endif
