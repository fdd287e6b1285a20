import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The chosen species' picture and name, under the name which of its recordings
// is current and why it is not drawn, if it is not, then the first lines of its
// description and its credits in small type. Follows the context
// property jsoncare: its picture path and its new-track announcement, on which
// the name and the texts are read from the context property track.
ColumnLayout {
    id: card
    objectName: "speciesCard"

    // Pixel size the name's font derives from.
    property real basePixelSize: 12
    // The picture's local-file URL.
    property url source
    // The URL the picture is shown from, for whoever shows it elsewhere (the
    // enlarged picture): the picture provider's, which reads it off the GUI
    // thread and at most at the size shown, so that a huge picture or a FIFO
    // never holds the window up.
    readonly property url pictureSource: source.toString() === "" ? "" : "image://picture/" + source

    // The height of the texts under the picture, the problem line counted
    // whether it shows or not, so that the menu's minimum stays put.
    readonly property real textHeight: songNameLabel.implicitHeight + recordingLine.implicitHeight
                                       + recordingProblem.implicitHeight + 2 * nameColumn.spacing

    // The picture was clicked.
    signal pictureClicked()

    spacing: 26

    // A local-file URL naming the file at an absolute path. Each path segment is
    // percent-encoded, so that spaces, "#", "%" and non-ASCII letters stay part
    // of the file name instead of being read as URL syntax.
    function pictureUrl(path) {
        var drive = ""
        var rest = path
        var match = /^([A-Za-z]:)(\/.*)?$/.exec(path)
        if (match) {
            drive = "/" + match[1]
            rest = match[2] !== undefined ? match[2] : ""
        } else if (rest.charAt(0) !== "/") {
            rest = "/" + rest
        }
        var segments = rest.split("/")
        for (var i = 0; i < segments.length; ++i)
            segments[i] = encodeURIComponent(segments[i])
        return "file://" + drive + segments.join("/")
    }

    Item {
        id: animalItem
        objectName: "animalItem"
        Layout.fillWidth: true
        Layout.fillHeight: true

        Image {
            id: animal
            objectName: "animal"
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            source: card.pictureSource
            sourceSize.width: width
            sourceSize.height: height

            Connections {
                target: jsoncare
                // Files opened directly have no picture.
                function onImagePath(_path) { card.source = _path === "" ? "" : card.pictureUrl(_path) }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: card.pictureClicked()
            }
        }
    }

    // The name with, right under it, which of its recordings is current and
    // what is wrong with it.
    ColumnLayout {
        id: nameColumn
        spacing: 2
        Layout.fillWidth: true

        CatalogueLabel {
            id: songNameLabel
            objectName: "songNameLabel"
            Layout.fillWidth: true
            Layout.preferredWidth: boundedWidth
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Math.round(card.basePixelSize * 1.4)

            Connections {
                target: jsoncare
                function onNewTrack() { songNameLabel.text = jsoncare.shownText(track.getName()) }
            }
        }

        RecordingLine {
            id: recordingLine
            Layout.fillWidth: true
            Layout.preferredWidth: boundedWidth
            horizontalAlignment: Text.AlignHCenter
        }

        RecordingProblem {
            id: recordingProblem
        }

        // The description's first lines; the enlarged picture shows it whole.
        // It takes at most a quarter of the card, and the picture keeps the rest.
        Label {
            id: cardDescription
            objectName: "cardDescription"
            visible: text !== ""
            Layout.fillWidth: true
            // Wrapped to the column, whose width it must not set.
            Layout.preferredWidth: 0
            Layout.maximumHeight: Math.max(0, Math.floor(card.height / 4))
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.pixelSize: Math.round(card.basePixelSize)

            Connections {
                target: jsoncare
                function onNewTrack() { cardDescription.text = track.getDescription() }
            }
        }

        Label {
            id: cardCredits
            objectName: "cardCredits"
            visible: text !== ""
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Math.round(card.basePixelSize * 0.85)
            color: "#5b6570"

            Connections {
                target: jsoncare
                function onNewTrack() { cardCredits.text = track.getCopyrights() }
            }
        }
    }
}
