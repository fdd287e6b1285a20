#ifndef KORIMO_TERMINATIONSIGNALS_H
#define KORIMO_TERMINATIONSIGNALS_H

// Turns SIGTERM, SIGINT and SIGHUP into a request to leave the event loop, so
// that a program asked to stop still tears its window down and exits with
// status 0. The handlers only write to a pipe, the one thing a signal handler
// may safely do; the loop reads it and quits. Each handler is used once: a
// second signal of the same kind gets the default action, for a program that
// hangs on its way out. One at a time: lives on main()'s stack, after the
// application object; GUI thread.

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    void received();

    int readEnd = -1;
    int writeEnd = -1;
    QSocketNotifier* notifier = nullptr;
};

#endif
