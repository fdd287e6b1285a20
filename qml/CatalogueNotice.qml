import QtQuick 2.12
import QtQuick.Controls 2.12

// Says why the menu has nothing to show: the catalogue service's reason (its
// problem, naming the folder it looked in) and how to start the program on a
// catalogue. Empty, and hidden, while the catalogue has families.
Label {
    id: notice
    objectName: "catalogueNotice"

    text: jsoncare.problem === "" ? ""
          : jsoncare.problem + "\n\nLancez korimo depuis le dossier qui contient le dossier\u00a0«\u00a0data\u00a0», "
            + "ou indiquez le dossier du catalogue avec l'option --data\u00a0<dossier>."
    visible: text !== ""
    // The folder's name is the user's, markup or not.
    textFormat: Text.PlainText
    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
}
