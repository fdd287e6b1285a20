#include "catalogue/speciesorder.h"

#include <QByteArray>
#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <vector>

QVariantList SpeciesOrder::sorted(const QVariantList& namesAndCounts)
{
    const QCollator collator{QLocale(QLocale::French, QLocale::France)};

    struct Entry
    {
        QCollatorSortKey key;
        int index;
    };
    // One key per name, made once: a family may hold a hundred thousand
    // species, and comparing through the collator would redo the work at each
    // of the sort's comparisons.
    std::vector<Entry> entries;
    const int pairs = namesAndCounts.size() / 2;
    entries.reserve(std::size_t(pairs));
    for (int i = 0; i < pairs; ++i)
        entries.push_back({collator.sortKey(namesAndCounts[2 * i].toString()), 2 * i});
    // Names the collation holds equal keep the service's order between them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key.compare(b.key) < 0; });

    QVariantList result;
    result.reserve(pairs * 2);
    for (const Entry& entry : entries) {
        result.append(namesAndCounts[entry.index]);
        result.append(namesAndCounts[entry.index + 1]);
    }
    return result;
}
