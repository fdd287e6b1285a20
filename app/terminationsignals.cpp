/*
 * Carries a termination signal from its handler through a non-blocking pipe to a socket notifier,
 * whose slot quits the application. The constructor opens the pipe and publishes its write end
 * before it installs the handlers, and the destructor undoes this in reverse. Without a pipe no
 * handler is installed.
 */
#include "app/terminationsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's write end as the handlers see it; -1 while no object listens.
volatile sig_atomic_t handlerPipe = -1;

const int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onTerminationSignal(int number)
{
    // write may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const char byte = char(number);
    const int end = handlerPipe;
    if (end >= 0) {
        // A full pipe already holds a request; nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t written = ::write(end, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    writeEnd = ends[1];
    handlerPipe = writeEnd;
    notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::received);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : handledSignals)
        ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (readEnd < 0)
        return;
    // The default actions return before the pipe closes, so that no handler writes to a closed
    // descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : handledSignals)
        ::sigaction(number, &action, nullptr);
    handlerPipe = -1;
    delete notifier;
    notifier = nullptr;
    ::close(writeEnd);
    ::close(readEnd);
}

void TerminationSignals::received()
{
    char bytes[16];
    // Empties the pipe; being non-blocking, the read fails once nothing is left and ends the loop.
    while (::read(readEnd, bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}
