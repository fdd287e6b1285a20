import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// One checkable button per family of the catalogue, two per row; the first
// family is chosen at load. Reads the families from the context property
// jsoncare.
GridLayout {
    id: rowbutton
    objectName: "rowbutton"

    // The family names, as the catalogue service returns them.
    property variant famille

    // A family was chosen, by a click or at load for the first one.
    signal familyChosen(var name)

    rowSpacing: 5
    columnSpacing: 5
    columns: 2

    Component.onCompleted: rowbutton.famille = jsoncare.getFamily()

    ButtonGroup {
        buttons: rowbutton.children
    }

    Repeater {
        model: rowbutton.famille

        Button {
            objectName: "familyButton"
            Layout.fillWidth: true
            Layout.minimumWidth: implicitWidth
            text: modelData
            checkable: true

            onClicked: rowbutton.familyChosen(modelData)
            Component.onCompleted: {
                if (index === 0) {
                    rowbutton.familyChosen(modelData)
                    checked = true
                }
            }
        }
    }
}
