#ifndef KORIMO_REGULARFILE_H
#define KORIMO_REGULARFILE_H

// Opens a path for reading only when it names a regular file. Opening a FIFO
// waits for a writer and a device may never end; the catalogue and the
// recordings are read on the GUI thread, so anything but a regular file reads
// as missing. No state; callable from any thread.

#include <QFile>
#include <QIODevice>

class RegularFile
{
public:
    RegularFile() = delete;

    // Opens file.fileName() read-only with the extra flags of mode (Text, say)
    // if it is a regular file, or a link to one. The open itself never waits.
    static bool open(QFile& file, QIODevice::OpenMode mode);
};

#endif
