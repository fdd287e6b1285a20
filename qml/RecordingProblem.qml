import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The line under the species' name that says why the current recording is not
// drawn (unreadable, too long, or not playable), or why it stopped playing, as
// the player controls word it. It goes when a recording is drawn or another species is chosen. Follows
// the context properties playercontrols and jsoncare.
Label {
    id: problemLine
    objectName: "recordingProblem"

    // No room taken in the column while there is nothing to say.
    visible: text !== ""
    Layout.fillWidth: true
    // A long file name is shortened in the middle rather than widen the column.
    Layout.preferredWidth: 0
    horizontalAlignment: Text.AlignHCenter
    elide: Text.ElideMiddle
    // File names are shown as they are, never read as markup.
    textFormat: Text.PlainText
    color: "#a33a2f"

    Connections {
        target: playercontrols
        function onNewProblem(problem) { problemLine.text = problem }
        function onNewPlaybackProblem(problem) { problemLine.text = problem }
        function onNewTrack() { problemLine.text = "" }
    }

    Connections {
        target: jsoncare
        function onNewTrack() { problemLine.text = "" }
    }
}
