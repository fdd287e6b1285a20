#ifndef KORIMO_FRENCHNAMES_H
#define KORIMO_FRENCHNAMES_H

// French names for Tux Paint's animal groups and stamps, and the plain ASCII
// file names made from them. Pure functions, usable from any thread.

#include <QString>

namespace FrenchNames {

// The French family name of a group directory ("birds" -> "Oiseaux"), or a
// tidy form of the directory name for a group the table does not know.
QString familyName(const QString& groupDirectory);

// The French species name of a stamp base name ("blackbird" -> "Merle"), or a
// tidy form of the base name for a stamp the table does not know.
QString speciesName(const QString& stampName);

// "heron_greatblue-2" -> "Heron greatblue 2": separators become spaces and the
// first letter is capitalised.
QString tidyName(const QString& baseName);

} // namespace FrenchNames

#endif
