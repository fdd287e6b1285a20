import QtQuick 2.12
import QtQuick.Controls 2.12

// The species of the chosen family with their recording counts; a click on an
// entry makes that species current through the context property jsoncare.
Frame {
    id: filesFrame
    objectName: "filesFrame"

    // Raised with a family's name to list its species.
    signal famillyClicked(var name)

    leftPadding: 1
    rightPadding: 1

    onFamillyClicked: listFiles.newFamilly(name)

    ListView {
        objectName: "speciesList"
        clip: true
        anchors.fill: parent

        model: ListModel {
            id: listFiles
            objectName: "listFiles"
            signal newFamilly(var name)

            onNewFamilly: {
                listFiles.clear()
                var especes = jsoncare.getEspeces(name)
                for (var i = 0; i < especes.length; i += 2)
                    listFiles.append({ "speciesName": especes[i], "nbTracks": especes[i + 1] })
            }
        }

        delegate: ItemDelegate {
            objectName: "speciesEntry"
            text: speciesName + " - " + nbTracks + " fichier(s)"
            // A delegate the list has let go of has no parent any more.
            width: parent ? parent.width : 0

            onClicked: jsoncare.sendPaths(speciesName)
        }

        ScrollBar.vertical: ScrollBar {
            parent: filesFrame
            policy: ScrollBar.AlwaysOn
            anchors.top: parent.top
            anchors.topMargin: filesFrame.topPadding
            anchors.right: parent.right
            anchors.rightMargin: 1
            anchors.bottom: parent.bottom
            anchors.bottomMargin: filesFrame.bottomPadding
        }
    }
}
