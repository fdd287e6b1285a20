#ifndef KORIMO_SHOWNTEXT_H
#define KORIMO_SHOWNTEXT_H

// How much of a text from outside (a description, credits, a name) is laid out
// for the user. Laying out a text of megabytes takes gigabytes and seconds, so
// past a bound the text is cut, ends with "…" and says in French how long it
// was in full. Ordinary texts are left as they are. No state; callable from any
// thread.

#include <QString>

class ShownText
{
public:
    ShownText() = delete;

    // Characters shown at most; the length note comes on top.
    static constexpr int maxCharacters = 20000;

    // Characters (Unicode code points, a pair of surrogates counting once).
    static qint64 characters(const QString& text);
    static bool isLong(const QString& text) { return characters(text) > maxCharacters; }
    // The text itself, or its first maxCharacters characters, "…" and the
    // note "(texte abrégé : 4 194 304 caractères en tout)".
    static QString bounded(const QString& text);
    // A count written the French way, "4 194 304".
    static QString count(qint64 number);
    // The text's first maxCharacters characters, a pair of surrogates kept whole.
    static QString head(const QString& text);
};

#endif
