import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The enlarged picture with the species' description and credits, over the
// whole menu; a click anywhere on it closes it. The texts follow the context
// property jsoncare's new-track announcement, read from the context property track.
Item {
    id: zoomPix
    objectName: "zoomPix"

    // The picture shown, the same as the species card's.
    property url source
    // Pixel size the description's font derives from.
    property real basePixelSize: 12

    visible: false

    Rectangle {
        anchors.fill: parent
        color: "white"
        opacity: 0.9
    }

    MouseArea {
        anchors.fill: parent
        onClicked: zoomPix.visible = false
    }

    ColumnLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter

        Image {
            id: animalZoom
            objectName: "animalZoom"
            Layout.alignment: Qt.AlignHCenter
            source: zoomPix.source
            sourceSize.width: zoomPix.width / 2
            sourceSize.height: zoomPix.height / 2
        }

        Label {
            id: description
            objectName: "description"
            Layout.alignment: Qt.AlignHCenter
            // Without a bound on its width the label would never wrap, and a
            // long description would run off the window.
            Layout.maximumWidth: zoomPix.width - 20
            wrapMode: Text.WordWrap
            lineHeight: 3
            font.pixelSize: Math.round(zoomPix.basePixelSize)

            Connections {
                target: jsoncare
                function onNewTrack() { description.text = track.getDescription() }
            }
        }

        Label {
            id: infoLabel
            objectName: "infoLabel"
            Layout.alignment: Qt.AlignHCenter

            Connections {
                target: jsoncare
                function onNewTrack() { infoLabel.text = track.getCopyrights() }
            }
        }
    }
}
