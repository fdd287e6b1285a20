#include "base/showntext.h"

#include <QLocale>

qint64 ShownText::characters(const QString& text)
{
    // A surrogate out of a pair is a character of its own, as it is drawn.
    qint64 count = text.size();
    for (int i = 1; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate())
            --count;
    }
    return count;
}

QString ShownText::head(const QString& text)
{
    int units = 0;
    int shown = 0;
    while (units < text.size() && shown < maxCharacters) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size()
                          && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
        ++shown;
    }
    return text.left(units);
}

QString ShownText::bounded(const QString& text)
{
    // Fewer code units than the bound are fewer characters too: no count needed.
    if (text.size() <= maxCharacters || !isLong(text))
        return text;
    return QStringLiteral("%1… (texte abrégé : %2 caractères en tout)").arg(head(text), count(characters(text)));
}

QString ShownText::count(qint64 number)
{
    return QLocale(QLocale::French, QLocale::France).toString(number);
}
