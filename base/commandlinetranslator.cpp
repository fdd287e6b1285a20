/*
 * Answers Qt's lookups for the command-line parser's own messages with French text from a fixed
 * table, and returns a null string for other contexts and unlisted messages, which Qt takes as no
 * translation.
 */
#include "base/commandlinetranslator.h"

#include <QHash>

CommandLineTranslator::CommandLineTranslator(QObject* parent)
    : QTranslator(parent)
{
}

QString CommandLineTranslator::translate(const char* context, const char* sourceText, const char* disambiguation,
                                         int n) const
{
    Q_UNUSED(disambiguation)
    Q_UNUSED(n)
    if (qstrcmp(context, "QCommandLineParser") != 0)
        return QString();
    // Each key must match Qt's source text exactly, and a %1 must stay in the French for the
    // parser to fill in.
    static const QHash<QByteArray, QString> french = {
        {"Usage: %1", QStringLiteral("Utilisation : %1")},
        {"Options:", QStringLiteral("Options :")},
        {"Arguments:", QStringLiteral("Arguments :")},
        {"[options]", QStringLiteral("[options]")},
        {"Unknown option '%1'.", QStringLiteral("Option inconnue « %1 ».")},
        {"Unknown options: %1.", QStringLiteral("Options inconnues : %1.")},
        {"Missing value after '%1'.", QStringLiteral("Il manque une valeur après « %1 ».")},
        {"Unexpected value after '%1'.", QStringLiteral("Valeur inattendue après « %1 ».")},
    };
    return french.value(QByteArray(sourceText));
}
