import QtQuick 2.12
import QtQuick.Controls 2.12

// The field above the species list: what the user types there filters the
// list as it is typed (SpeciesList's filter); emptied, the list is whole again.
TextField {
    objectName: "speciesSearch"
    placeholderText: "Rechercher une espèce"
    Accessible.name: "Rechercher une espèce"
    selectByMouse: true
}
