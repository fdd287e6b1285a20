/*
 * Turns what stat, lstat and open say about a path into French phrases for the user. The path
 * queries share no state and look at the file afresh on each call, so an answer holds only for
 * that moment. System errors without a wording of their own pass through systemError.
 */
#include "tools/cataloguetool/filereasons.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString FileReasons::notRegular(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0) {
        // Saved because the lstat below may overwrite errno. For a link to nothing, stat fails
        // with ENOENT while lstat succeeds on the link itself, which tells it from a plain missing
        // entry.
        const int error = errno;
        struct stat link;
        if (error == ENOENT && ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return QStringLiteral("lien vers un fichier absent");
        return systemError(error);
    }
    if (S_ISREG(status.st_mode))
        return QString();
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("c'est un dossier");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("tube nommé (FIFO), pas un fichier ordinaire");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("périphérique, pas un fichier ordinaire");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("socket, pas un fichier ordinaire");
    return QStringLiteral("pas un fichier ordinaire");
}

bool FileReasons::isAbsent(const QString& path)
{
    struct stat status;
    // ENOTDIR counts as absent too: below a regular file "a", the path "a/b" can name nothing.
    // EACCES gives false, since the entry may exist.
    return ::stat(QFile::encodeName(path).constData(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

QString FileReasons::cannotOpen(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0) {
        if (errno == EACCES)
            return QStringLiteral("un dossier du chemin n'est pas accessible (droits d'accès)");
        // An absent path yields an empty string, like a readable one, so callers have to ask
        // isAbsent() first.
        return errno == ENOENT || errno == ENOTDIR ? QString() : systemError(errno);
    }
    if (!S_ISREG(status.st_mode))
        return QString();
    // O_NONBLOCK keeps the open from waiting for a writer should a FIFO have taken the file's
    // place since the stat; O_NOCTTY likewise keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? QStringLiteral("lecture refusée (droits d'accès)") : systemError(errno);
    ::close(fd);
    return QString();
}

QString FileReasons::systemError(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("plus de place sur le disque");
    case EDQUOT:
        return QStringLiteral("quota de disque dépassé");
    case EFBIG:
        return QStringLiteral("fichier plus grand que ce que le système permet");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé (droits d'accès)");
    case EROFS:
        return QStringLiteral("système de fichiers en lecture seule");
    case ENOENT:
        return QStringLiteral("absent");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EISDIR:
        return QStringLiteral("c'est un dossier");
    case ELOOP:
        return QStringLiteral("liens symboliques en boucle");
    case ENAMETOOLONG:
        return QStringLiteral("nom trop long");
    case EEXIST:
        return QStringLiteral("un fichier de ce nom existe déjà");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie du disque");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers ouverts");
    case ENOMEM:
        return QStringLiteral("mémoire insuffisante");
    case EXDEV:
        return QStringLiteral("pas sur le même système de fichiers");
    default:
        break;
    }
    // Both the number and the C library's text are kept, so an unlisted error can still be
    // identified.
    return QStringLiteral("erreur système %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}
