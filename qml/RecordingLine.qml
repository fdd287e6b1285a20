import QtQuick 2.12
import QtQuick.Controls 2.12
import "catalogue.js" as Catalogue

// Which recording of the chosen species the player stands on: its place in the
// playlist, the count, and its file name ("Enregistrement 2 / 3 : merle-2.wav"),
// and for a recording of several channels which one is shown
// ("… : merle-2.wav (stéréo, canal gauche)"). While the playlist is empty,
// what the catalogue service says of it (a folder opened without a
// recording), or nothing. Follows the context property playercontrols; the
// file name is bounded as the catalogue service shows names.
CatalogueLabel {
    id: recordingLine
    objectName: "recordingLine"

    property string place: ""
    // The channels of a recording of several, and the one shown, once read.
    property string channels: ""

    text: place + (place !== "" && channels !== "" ? " (" + channels + ")" : "")

    Connections {
        target: playercontrols
        function onNewCurrentFile(indexFile, nbfiles, fileName) {
            recordingLine.place = nbfiles > 0
                    ? "Enregistrement " + (indexFile + 1) + " / " + nbfiles + " : " + Catalogue.isolated(jsoncare.shownText(fileName))
                    : jsoncare.shownText(jsoncare.playlistNote)
            recordingLine.channels = ""
        }
        function onNewChannels(choices, shown, description) {
            recordingLine.channels = description
        }
    }
}
