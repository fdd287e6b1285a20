import QtQuick 2.12
import QtQuick.Controls 2.12
import "catalogue.js" as Catalogue

// Which recording of the chosen species the player stands on: its place in the
// playlist, the count, and its file name ("Enregistrement 2 / 3 : merle-2.wav").
// Empty while the playlist is. Follows the context property playercontrols; the
// file name is bounded as the catalogue service shows names.
CatalogueLabel {
    id: recordingLine
    objectName: "recordingLine"

    Connections {
        target: playercontrols
        function onNewCurrentFile(indexFile, nbfiles, fileName) {
            recordingLine.text = nbfiles > 0
                    ? "Enregistrement " + (indexFile + 1) + " / " + nbfiles + " : " + Catalogue.isolated(jsoncare.shownText(fileName))
                    : ""
        }
    }
}
