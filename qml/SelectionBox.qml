import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// What the selection on the plots measures, and what can be done with it:
// zoom to it, clear it. Shown while there is a selection; reads the context
// property selection and calls plotnavigation.
ColumnLayout {
    id: box
    objectName: "selectionBox"
    visible: selection.active
    spacing: 6

    RowLayout {
        spacing: 8
        Layout.alignment: Qt.AlignHCenter

        Button {
            objectName: "zoomSelectionButton"
            text: "Zoomer"
            onClicked: plotnavigation.zoomToSelection()
        }

        Button {
            objectName: "clearSelectionButton"
            text: "Effacer la sélection"
            onClicked: plotnavigation.clearSelection()
        }
    }
}
