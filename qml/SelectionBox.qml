import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// What the selection on the plots measures, and what can be done with it:
// zoom to it, clear it, copy it. Shown while there is a selection; reads the
// context properties selection and measurements and calls plotnavigation.
ColumnLayout {
    id: box
    objectName: "selectionBox"
    visible: selection.active
    spacing: 6

    GridLayout {
        columns: 2
        columnSpacing: 12
        rowSpacing: 0
        Layout.alignment: Qt.AlignHCenter

        Repeater {
            // The names in the first column, their values in the second.
            model: {
                var cells = []
                for (var i = 0; i < measurements.rows.length; ++i)
                    cells.push(measurements.rows[i][0], measurements.rows[i][1])
                return cells
            }
            delegate: Label {
                objectName: "measurementText"
                text: modelData
                Layout.alignment: index % 2 ? Qt.AlignRight : Qt.AlignLeft
                font.bold: index % 2 === 1
            }
        }
    }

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

        Button {
            objectName: "copySelectionButton"
            text: "Copier"
            onClicked: measurements.copy()
        }
    }
}
