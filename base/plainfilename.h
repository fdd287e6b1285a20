#ifndef KORIMO_PLAINFILENAME_H
#define KORIMO_PLAINFILENAME_H

// The file-name form of a family, species or recording name, one for every
// tool that names files after them, so that the same species gets the same
// files whichever tool wrote them: lower-case ASCII letters and digits, runs
// of anything else made one dash, ligatures spelt out and accents dropped
// ("Bœuf musqué" gives "boeuf-musque"), so that paths stay plain in every URL
// and shell. No state; callable from any thread.

#include <QString>

class PlainFileName
{
public:
    PlainFileName() = delete;

    // Never empty, never "." or "..", never more than 64 characters.
    static QString of(const QString& name);
};

#endif
