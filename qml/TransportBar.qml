import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The time slider and text, then previous, stop, play/pause and next. Calls the
// context property playercontrols and shows what its signals announce.
ColumnLayout {
    id: bar

    // The narrowest width at which neither row is squeezed below its content.
    readonly property real minimumWidth: Math.max(transportRow.implicitWidth,
                                                  timeSlider.Layout.minimumWidth + timelabel.Layout.leftMargin
                                                  + timelabel.implicitWidth)

    // The height of the two rows, without the spacing between them.
    readonly property real rowsHeight: timeRow.implicitHeight + transportRow.implicitHeight

    spacing: 26

    RowLayout {
        id: timeRow
        spacing: 0
        Layout.fillWidth: true

        // This and the stretch after the time text centre the row.
        Item {
            Layout.fillWidth: true
        }

        Slider {
            id: timeSlider
            objectName: "timeSlider"
            Accessible.name: "Position de lecture"
            from: 0
            stepSize: 0.1
            // Narrow windows shorten the slider rather than push the time text
            // aside or run over the next column.
            Layout.fillWidth: true
            Layout.minimumWidth: 100
            Layout.maximumWidth: implicitWidth

            // The value last taken from a report, as the slider holds it.
            property real reportedValue: 0

            // The pixel of the groove that the handle and the fill behind it
            // reach for a value.
            function shownPixel(seconds) {
                const span = to - from
                if (!(span > 0))
                    return 0
                return Math.round(Math.min(Math.max((seconds - from) / span, 0), 1) * availableWidth)
            }

            onMoved: playercontrols.seek(timeSlider.value)

            Connections {
                target: playercontrols
                function onNewDuration(value) { timeSlider.to = value }
                // Positions come every 10 ms while playing, and each change of the
                // value redraws the whole menu. A report that would leave the
                // handle on the same pixel is not taken, unless the value was
                // changed otherwise since the last one taken (by the user, or by
                // a new range).
                function onNewPosition(value) {
                    if (timeSlider.value === timeSlider.reportedValue
                            && timeSlider.shownPixel(value) === timeSlider.shownPixel(timeSlider.value))
                        return
                    timeSlider.value = value
                    timeSlider.reportedValue = timeSlider.value
                }
            }
        }

        Label {
            id: timelabel
            objectName: "timelabel"
            Layout.minimumWidth: implicitWidth
            Layout.leftMargin: 8
            text: "00/00"

            Connections {
                target: playercontrols
                function onNewTime(time) { timelabel.text = time }
            }
        }

        Item {
            Layout.fillWidth: true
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
            Accessible.name: "Enregistrement précédent"
            Accessible.description: "Charge l'enregistrement précédent de l'espèce (Page précédente)"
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
            Accessible.name: "Arrêt"
            Accessible.description: "Arrête la lecture et revient au début (Échap)"

            onClicked: playercontrols.reloadBuffer(false)
        }

        RoundIconButton {
            id: playButton
            objectName: "playButton"
            // The player controls announce true when nothing plays.
            property bool playing: true
            icon.name: playing ? "play" : "pause"
            Accessible.name: playing ? "Lecture" : "Pause"
            Accessible.description: playing ? "Lit l'enregistrement (Espace)" : "Met la lecture en pause (Espace)"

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
            Accessible.name: "Enregistrement suivant"
            Accessible.description: "Charge l'enregistrement suivant de l'espèce (Page suivante)"
            enabled: false

            onClicked: playercontrols.next()

            Connections {
                target: playercontrols
                function onNewIndexFile(indexFile, nbfiles) { nextButton.enabled = !(indexFile === nbfiles - 1) }
            }
        }
    }
}
