import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The time slider and text, then previous, stop, play/pause and next. Calls the
// context property playercontrols and shows what its signals announce.
ColumnLayout {
    id: bar

    // The narrowest width at which neither row is squeezed below its content.
    readonly property real minimumWidth: Math.max(transportRow.implicitWidth,
                                                  timeSlider.Layout.minimumWidth + timeRow.spacing
                                                  + timelabel.implicitWidth)

    spacing: 26

    RowLayout {
        id: timeRow
        spacing: 8
        Layout.alignment: Qt.AlignHCenter

        Slider {
            id: timeSlider
            objectName: "timeSlider"
            from: 0
            stepSize: 0.1
            // Narrow windows shorten the slider rather than push the time text aside.
            Layout.minimumWidth: 100

            onMoved: playercontrols.seek(timeSlider.value)

            Connections {
                target: playercontrols
                function onNewDuration(value) { timeSlider.to = value }
                function onNewPosition(value) { timeSlider.value = value }
            }
        }

        Label {
            id: timelabel
            objectName: "timelabel"
            Layout.minimumWidth: implicitWidth
            text: "00/00"

            Connections {
                target: playercontrols
                function onNewTime(time) { timelabel.text = time }
            }
        }
    }

    RowLayout {
        id: transportRow
        spacing: 8
        Layout.alignment: Qt.AlignHCenter

        RoundIconButton {
            id: prevButton
            objectName: "prevButton"
            icon.name: "previous"
            enabled: false

            onClicked: playercontrols.previous()

            Connections {
                target: playercontrols
                function onNewIndexFile(indexFile, nbfiles) { prevButton.enabled = !(indexFile === 0) }
            }
        }

        RoundIconButton {
            id: stopButton
            objectName: "stopButton"
            icon.name: "stop"

            onClicked: playercontrols.reloadBuffer(false)
        }

        RoundIconButton {
            id: playButton
            objectName: "playButton"
            // The player controls announce true when nothing plays.
            property bool playing: true
            icon.name: playing ? "play" : "pause"

            onClicked: playercontrols.playClicked()

            Connections {
                target: playercontrols
                function onNewState(state) { playButton.playing = state }
            }
        }

        RoundIconButton {
            id: nextButton
            objectName: "nextButton"
            icon.name: "next"
            enabled: false

            onClicked: playercontrols.next()

            Connections {
                target: playercontrols
                function onNewIndexFile(indexFile, nbfiles) { nextButton.enabled = !(indexFile === nbfiles - 1) }
            }
        }
    }
}
