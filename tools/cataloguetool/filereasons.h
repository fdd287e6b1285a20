#ifndef KORIMO_FILEREASONS_H
#define KORIMO_FILEREASONS_H

// Why the catalogue tool cannot use a file, in French: what a path names when
// it is not a regular file, and the meaning of a system error number (the C
// library's own texts are English, and Qt's may be "Unknown error"). No state;
// callable from any thread.

#include <QString>

class FileReasons
{
public:
    FileReasons() = delete;

    // Empty when `path` is a regular file or a link to one; otherwise what it
    // is ("tube nommé (FIFO)", "lien vers un fichier absent", …), or why it
    // cannot be looked at.
    static QString notRegular(const QString& path);

    // Whether `path` names nothing: no such entry, or a link to nothing. A
    // path a locked folder hides is not absent.
    static bool isAbsent(const QString& path);

    // Empty unless `path` cannot be reached or a regular file there cannot be
    // opened for reading: then why ("un dossier du chemin n'est pas
    // accessible (droits d'accès)", …). Other kinds of file are left to
    // notRegular().
    static QString cannotOpen(const QString& path);

    // The French text of an errno value ("plus de place sur le disque", …).
    static QString systemError(int error);
};

#endif
