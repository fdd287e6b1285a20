/*
 * Turns the English directory and file names of the stamps into French display names. Two fixed
 * tables, one for groups and one for animals, are searched by lower-cased key, and a name found in
 * neither goes through a clean-up that needs no table. A caller gets no sign of which of the two
 * happened. The catalogue scan uses the results as keys, so two inputs with the same result are
 * merged there.
 */
#include "tools/samplecatalogue/frenchnames.h"

#include <QHash>

namespace FrenchNames {

namespace {

// Keys must be written in lower case, because familyName lowers its argument before the lookup.
// "dinosaur" and "dinosaurs" give the same name on purpose of the lookup: directories of either
// spelling land in one family.
const QHash<QString, QString>& families()
{
    // C++ runs the initialisation of a local static once, even when several threads arrive
    // together. The table is only read afterwards, so the returned reference stays valid and needs
    // no lock.
    static const QHash<QString, QString> table = {
        {QStringLiteral("amphibians"), QStringLiteral("Amphibiens")},
        {QStringLiteral("birds"), QStringLiteral("Oiseaux")},
        {QStringLiteral("dinosaur"), QStringLiteral("Dinosaures")},
        {QStringLiteral("dinosaurs"), QStringLiteral("Dinosaures")},
        {QStringLiteral("fish"), QStringLiteral("Poissons")},
        {QStringLiteral("insects"), QStringLiteral("Insectes")},
        {QStringLiteral("lizards"), QStringLiteral("Lézards")},
        {QStringLiteral("mammals"), QStringLiteral("Mammifères")},
        {QStringLiteral("marsupials"), QStringLiteral("Marsupiaux")},
        {QStringLiteral("reptiles"), QStringLiteral("Reptiles")},
        {QStringLiteral("shellfish"), QStringLiteral("Coquillages")},
        {QStringLiteral("crustaceans"), QStringLiteral("Crustacés")},
        {QStringLiteral("spiders"), QStringLiteral("Araignées")},
    };
    return table;
}

// Stamps that are the same animal under two names (the package's "drake" and
// "duck" are both mallards) share a French name and so become one species.
const QHash<QString, QString>& species()
{
    // Keys keep the underscores of the file names, as in "heron_greatblue" and "sea_lion", because
    // the lookup comes before any tidying. If a key were listed twice, the later line would win.
    static const QHash<QString, QString> table = {
        // amphibians
        {QStringLiteral("frog"), QStringLiteral("Grenouille")},
        // birds
        {QStringLiteral("blackbird"), QStringLiteral("Merle")},
        {QStringLiteral("crow"), QStringLiteral("Corbeau")},
        {QStringLiteral("cuckoo"), QStringLiteral("Coucou")},
        {QStringLiteral("drake"), QStringLiteral("Canard colvert")},
        {QStringLiteral("duck"), QStringLiteral("Canard colvert")},
        {QStringLiteral("gander"), QStringLiteral("Jars")},
        {QStringLiteral("hen"), QStringLiteral("Poule")},
        {QStringLiteral("heron_greatblue"), QStringLiteral("Grand héron")},
        {QStringLiteral("lark"), QStringLiteral("Alouette")},
        {QStringLiteral("magpie"), QStringLiteral("Pie")},
        {QStringLiteral("nandou"), QStringLiteral("Nandou")},
        {QStringLiteral("ostrich"), QStringLiteral("Autruche")},
        {QStringLiteral("owl"), QStringLiteral("Hibou")},
        {QStringLiteral("peacock"), QStringLiteral("Paon")},
        {QStringLiteral("pelican"), QStringLiteral("Pélican")},
        {QStringLiteral("penguin"), QStringLiteral("Manchot")},
        {QStringLiteral("pigeon"), QStringLiteral("Pigeon")},
        {QStringLiteral("quetzal"), QStringLiteral("Quetzal")},
        {QStringLiteral("rooster"), QStringLiteral("Coq")},
        {QStringLiteral("seagull"), QStringLiteral("Mouette")},
        {QStringLiteral("swallow"), QStringLiteral("Hirondelle")},
        {QStringLiteral("tucan"), QStringLiteral("Toucan")},
        {QStringLiteral("turkey"), QStringLiteral("Dindon")},
        {QStringLiteral("vulture"), QStringLiteral("Vautour")},
        // insects
        {QStringLiteral("bee"), QStringLiteral("Abeille")},
        {QStringLiteral("fly"), QStringLiteral("Mouche")},
        {QStringLiteral("grasshopper"), QStringLiteral("Sauterelle")},
        {QStringLiteral("hornet"), QStringLiteral("Frelon")},
        {QStringLiteral("mosquito"), QStringLiteral("Moustique")},
        {QStringLiteral("xanthia"), QStringLiteral("Xanthie")},
        // lizards
        {QStringLiteral("iguana"), QStringLiteral("Iguane")},
        // mammals
        {QStringLiteral("badger"), QStringLiteral("Blaireau")},
        {QStringLiteral("bear"), QStringLiteral("Ours")},
        {QStringLiteral("beaver"), QStringLiteral("Castor")},
        {QStringLiteral("bison"), QStringLiteral("Bison")},
        {QStringLiteral("bull"), QStringLiteral("Taureau")},
        {QStringLiteral("camel"), QStringLiteral("Chameau")},
        {QStringLiteral("caribou"), QStringLiteral("Caribou")},
        {QStringLiteral("chimp"), QStringLiteral("Chimpanzé")},
        {QStringLiteral("cow"), QStringLiteral("Vache")},
        {QStringLiteral("deer"), QStringLiteral("Daim")},
        {QStringLiteral("doe"), QStringLiteral("Biche")},
        {QStringLiteral("dog"), QStringLiteral("Chien")},
        {QStringLiteral("dolphin"), QStringLiteral("Dauphin")},
        {QStringLiteral("donkey"), QStringLiteral("Âne")},
        {QStringLiteral("dromedary"), QStringLiteral("Dromadaire")},
        {QStringLiteral("elephant"), QStringLiteral("Éléphant")},
        {QStringLiteral("ferret"), QStringLiteral("Furet")},
        {QStringLiteral("fox"), QStringLiteral("Renard")},
        {QStringLiteral("giraffe"), QStringLiteral("Girafe")},
        {QStringLiteral("goat"), QStringLiteral("Chèvre")},
        {QStringLiteral("gorilla"), QStringLiteral("Gorille")},
        {QStringLiteral("hedgehog"), QStringLiteral("Hérisson")},
        {QStringLiteral("hippopotamus"), QStringLiteral("Hippopotame")},
        {QStringLiteral("horse"), QStringLiteral("Cheval")},
        {QStringLiteral("lion"), QStringLiteral("Lion")},
        {QStringLiteral("mountaingoat"), QStringLiteral("Chamois")},
        {QStringLiteral("mouse"), QStringLiteral("Souris")},
        {QStringLiteral("orca"), QStringLiteral("Orque")},
        {QStringLiteral("otter"), QStringLiteral("Loutre")},
        {QStringLiteral("pig"), QStringLiteral("Cochon")},
        {QStringLiteral("rabbit"), QStringLiteral("Lapin")},
        {QStringLiteral("ram"), QStringLiteral("Bélier")},
        {QStringLiteral("rat"), QStringLiteral("Rat")},
        {QStringLiteral("sea_lion"), QStringLiteral("Otarie")},
        {QStringLiteral("sheep"), QStringLiteral("Mouton")},
        {QStringLiteral("squirrel"), QStringLiteral("Écureuil")},
        {QStringLiteral("tiger"), QStringLiteral("Tigre")},
        {QStringLiteral("whale"), QStringLiteral("Baleine")},
        {QStringLiteral("wildboar"), QStringLiteral("Sanglier")},
        {QStringLiteral("zebra"), QStringLiteral("Zèbre")},
        // marsupials
        {QStringLiteral("kangaroo"), QStringLiteral("Kangourou")},
        {QStringLiteral("koala"), QStringLiteral("Koala")},
        {QStringLiteral("wombat"), QStringLiteral("Wombat")},
    };
    return table;
}

} // namespace

// The case of the directory name does not matter for a known group: "Birds" is looked up as
// "birds" and gives "Oiseaux".
QString familyName(const QString& groupDirectory)
{
    // The fallback receives the original spelling, not the lowered one, so capitals inside an
    // unknown name survive. It is computed on every call, also when the table has the key.
    return families().value(groupDirectory.toLower(), tidyName(groupDirectory));
}

// Only a whole name matches: "duck" gives "Canard colvert", while "duck-2" is no key and becomes
// "Duck 2". Variant numbers therefore have to come off first, which SampleCatalogue::stampName
// does when the directory holds the bare name.
QString speciesName(const QString& stampName)
{
    return species().value(stampName.toLower(), tidyName(stampName));
}

QString tidyName(const QString& baseName)
{
    QString name = baseName;
    name.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    // Trims both ends and reduces each run of blanks to one space, so "_sea__lion-2" is "sea lion
    // 2" here and "Sea lion 2" at the end.
    name = name.simplified();
    // A name made only of separators is empty by now and has no first character to change; it is
    // returned empty. The other letters keep their case.
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name;
}

} // namespace FrenchNames
