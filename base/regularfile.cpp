#include "base/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool RegularFile::open(QFile& file, QIODevice::OpenMode mode)
{
    if (file.isOpen() || !(mode & QIODevice::ReadOnly) || (mode & QIODevice::WriteOnly))
        return false;
    const QByteArray path = QFile::encodeName(file.fileName());
    if (path.isEmpty())
        return false;

    // Without O_NONBLOCK the open of a FIFO would wait for a writer before the
    // file type could even be looked at.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const int flags = regular ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0
        || !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
