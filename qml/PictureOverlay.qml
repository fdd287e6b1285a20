import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The enlarged picture with the species' description and credits: the root of
// a view of its own that covers the whole window, plots included, while this
// item is visible (the menu opens it; a click anywhere on it closes it). The
// picture takes all the room the texts leave, as large as it fits with its
// aspect kept. The texts follow the context property jsoncare's new-track
// announcement, read from the context property track.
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
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        // The picture's room: an item of no size of its own, so that reading
        // the picture at the size shown never feeds back into the layout.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Image {
                id: animalZoom
                objectName: "animalZoom"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: zoomPix.source
                // Read at the size it is shown, never larger.
                sourceSize.width: width
                sourceSize.height: height
            }
        }

        Label {
            id: description
            objectName: "description"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            // A word wider than the window is broken rather than run off it; a
            // description longer than its room ends with an ellipsis where the
            // room ends, and leaves the picture its share.
            Layout.maximumHeight: zoomPix.height * 0.4
            elide: Text.ElideRight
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
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.maximumHeight: zoomPix.height * 0.2
            elide: Text.ElideRight

            Connections {
                target: jsoncare
                function onNewTrack() { infoLabel.text = track.getCopyrights() }
            }
        }
    }
}
