#ifndef KORIMO_UNDECODABLEPATH_H
#define KORIMO_UNDECODABLEPATH_H

// A path given on the command line in bytes that are no text in the system's
// encoding (a folder named on a Latin-1 system, say, under UTF-8): Qt reads
// those bytes as U+FFFD, and the path it opens then names nothing, although
// the folder exists. Telling so is the one thing the programs can do. No
// state; callable from any thread.

#include <QString>

class UndecodablePath
{
public:
    UndecodablePath() = delete;

    // Whether `path`, as Qt decoded it, lost bytes: it holds U+FFFD and
    // names nothing (a name really written with U+FFFD is found).
    static bool isLost(const QString& path);

    // Why such a path cannot be opened and what to do, in French.
    static QString reason(const QString& path);
};

#endif
