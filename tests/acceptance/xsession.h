#ifndef KORIMO_TESTS_XSESSION_H
#define KORIMO_TESTS_XSESSION_H

// A private X server (Xvfb on a display number it picks itself) and the
// command-line tools that act on it as a person would: pointer clicks through
// xdotool and screenshots through ImageMagick's import. Owned by the test
// object, used on the test's main thread; the server stops with the object.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

// Ends a child process: asks it to terminate and kills it if it lingers.
void endProcess(QProcess& process);

class XSession
{
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts Xvfb with one screen of `size` at 24 bits and waits until it
    // answers. On failure `error` tells why.
    bool start(const QSize& size, QString* error);
    void stop();

    // ":N"
    QString displayName() const { return display; }
    // The caller's environment with DISPLAY naming this server.
    QProcessEnvironment environment() const;

    // The whole screen as 32-bit RGB, or a null image (and `error`).
    QImage screenshot(QString* error);
    // Moves the pointer to `position`, clicks the left button there and moves
    // the pointer on to `parking`, so that no hover highlight stays behind.
    bool click(const QPoint& position, const QPoint& parking, QString* error);
    // Turns the wheel `steps` notches towards the user (down) with the pointer
    // at `position`, then moves the pointer on to `parking`.
    bool scroll(const QPoint& position, int steps, const QPoint& parking, QString* error);

    // Runs `program` against this display and waits for it. True when it ran
    // and exited with status 0; its standard output goes to `output`.
    bool run(const QString& program, const QStringList& arguments, QByteArray* output, QString* error,
             int timeoutMs = 20000) const;

private:
    QProcess server;
    QString display;
};

#endif
