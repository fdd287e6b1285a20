#include "base/plainfilename.h"

QString PlainFileName::of(const QString& name)
{
    QString folded = name.toLower();
    // Letters that no decomposition takes apart into a base letter and marks.
    folded.replace(QChar(0x0153), QLatin1String("oe"))
        .replace(QChar(0x00e6), QLatin1String("ae"))
        .replace(QChar(0x00df), QLatin1String("ss"))
        .replace(QChar(0x00f8), QLatin1String("o"))
        .replace(QChar(0x0142), QLatin1String("l"))
        .replace(QChar(0x0111), QLatin1String("d"));
    folded = folded.normalized(QString::NormalizationForm_KD);

    QString result;
    bool gap = false;
    for (const QChar c : qAsConst(folded)) {
        if (c.isMark())
            continue;
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            if (gap && !result.isEmpty())
                result += QLatin1Char('-');
            result += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    // Long enough to tell names apart, short enough for any file system.
    result.truncate(64);
    return result.isEmpty() ? QStringLiteral("x") : result;
}
