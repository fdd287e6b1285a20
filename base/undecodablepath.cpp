/*
 * Detects a path damaged in decoding and words the French explanation, naming the locale's codec.
 */
#include "base/undecodablepath.h"

#include <QFileInfo>
#include <QTextCodec>

bool UndecodablePath::isLost(const QString& path)
{
    // The text search comes first, so the disk is queried only for paths containing U+FFFD.
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
}

QString UndecodablePath::reason(const QString& path)
{
    return QStringLiteral("le nom « %1 » n'est pas un texte valide dans l'encodage du système (%2) : il ne peut "
                          "pas être ouvert ; renommez le dossier ou le fichier, ou passez par un lien symbolique "
                          "au nom lisible")
        .arg(path, QString::fromLatin1(QTextCodec::codecForLocale()->name()));
}
