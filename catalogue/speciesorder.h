#ifndef KORIMO_SPECIESORDER_H
#define KORIMO_SPECIESORDER_H

// The order the menu lists a family's species in: French alphabetical order,
// accents and case weighed only between names that are otherwise the same
// ("Âne" among the A's, before "Baleine"). A stateless helper, callable from any
// thread; the catalogue service uses it on the GUI thread.

#include <QVariantList>

class SpeciesOrder
{
public:
    // The list as the catalogue service gives a family's species (name, count,
    // name, count, ...), its pairs sorted by name.
    static QVariantList sorted(const QVariantList& namesAndCounts);
};

#endif
