import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The configuration panel: playback rate and volume, zoom modes and steps, the
// spectrogram's colour range, analysis, frequency axis and gradient, the
// channel shown of a recording of several, the swap
// of the two plots, and whether the plots follow the playback.
// Reaches the context properties playercontrols, spectrogram, audiograph,
// layout, plotnavigation and keyboard; keeps no state beyond what its controls
// show. A view too short for all of it scrolls it.
Flickable {
    id: control
    objectName: "control"

    readonly property bool scrolls: contentHeight > height

    // Room for the scroll bar is kept whether it shows or not: the width must
    // not depend on the height.
    implicitWidth: spectroControl.implicitWidth + panelBar.implicitWidth
    implicitHeight: spectroControl.implicitHeight
    contentWidth: spectroControl.implicitWidth
    contentHeight: spectroControl.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ScrollBar.vertical: ScrollBar {
        id: panelBar
        objectName: "panelScrollBar"
        policy: control.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    // One zoom step: v is 1 to zoom in, 0 to zoom out. While the spectrogram
    // leads, the waveform follows its time range and only the spectrogram is
    // stepped; otherwise the check boxes tell which plots to step.
    function zoomStep(v) {
        if (layout.spectroOrAudio()) {
            spectrogram.zoomSpectro(v)
            return
        }
        var x = checkX.checked
        var y = checkY.checked
        if (x && !y) {
            audiograph.zoomSpectro(v)
        } else if (y && !x) {
            spectrogram.zoomSpectro(v)
        } else if (x && y) {
            audiograph.zoomSpectro(v)
            spectrogram.zoomSpectro(v)
        }
    }

    // One step through the speeds, as the + and - keys ask for it; the list
    // shows the speed chosen.
    function stepRate(step) {
        var index = Math.max(0, Math.min(rate.count - 1, rate.currentIndex + step))
        if (index === rate.currentIndex)
            return
        rate.currentIndex = index
        playercontrols.changeRate(index)
    }

    Connections {
        target: keyboard
        function onRateStep(step) { control.stepRate(step) }
    }

    function applyZoomModes() {
        spectrogram.zoom(checkX.checkState, checkY.checkState)
        audiograph.zoom(checkX.checkState, false)
    }

    GridLayout {
        id: spectroControl
        objectName: "spectroControl"
        columns: 3

        Label {
            text: "Vitesse \n de lecture"
            horizontalAlignment: Text.AlignHCenter
        }
        ComboBox {
            id: rate
            objectName: "rate"
            // What the list is for, then what it shows.
            Accessible.name: "Vitesse de lecture, " + displayText
            Layout.columnSpan: 2
            Layout.fillWidth: true
            // "x1" at start: the player's own rate.
            model: playercontrols.playbackRates.map(function (value) { return "x" + value })
            currentIndex: 3

            onActivated: playercontrols.changeRate(rate.currentIndex)

            // The list changes with the recording (time expansion for
            // ultrasound): the rate played is shown again after it.
            Connections {
                target: playercontrols
                function onNewRateIndex(index) { rate.currentIndex = index }
            }
        }

        Label {
            text: "Volume"
            horizontalAlignment: Text.AlignHCenter
        }
        Slider {
            id: volumeSlider
            objectName: "volumeSlider"
            Accessible.name: "Volume"
            Layout.columnSpan: 2
            Layout.fillWidth: true
            Layout.preferredWidth: 100
            from: 0
            to: 100
            stepSize: 1
            value: playercontrols.volume

            onMoved: playercontrols.volume = Math.round(volumeSlider.value)
        }

        Label {
            text: "Zoom horizontal"
        }
        CheckBox {
            id: checkX
            objectName: "checkX"
            Accessible.name: "Zoom horizontal"
            checked: true

            onCheckedChanged: control.applyZoomModes()
        }
        IconButton {
            objectName: "zoomInButton"
            icon.name: "zoomPx"
            Accessible.name: "Zoom avant"
            Accessible.description: "Resserre les graphes selon les zooms cochés"

            onClicked: control.zoomStep(1)
        }

        Label {
            text: "Zoom vertical"
        }
        CheckBox {
            id: checkY
            objectName: "checkY"
            Accessible.name: "Zoom vertical"

            onCheckedChanged: control.applyZoomModes()
        }
        IconButton {
            objectName: "zoomOutButton"
            icon.name: "zoomPy"
            Accessible.name: "Zoom arrière"
            Accessible.description: "Élargit les graphes selon les zooms cochés"

            onClicked: control.zoomStep(0)
        }

        Label {
            objectName: "colourRangeLabel"
            text: "Échelle \n colorimétrique"
            horizontalAlignment: Text.AlignHCenter
        }
        IconButton {
            objectName: "plusButton"
            icon.name: "plus"
            Accessible.name: "Échelle colorimétrique plus"
            Accessible.description: "Élargit l'échelle des couleurs du spectrogramme"

            onClicked: spectrogram.changeColorRange(1)
        }
        IconButton {
            objectName: "moinsButton"
            icon.name: "moins"
            Accessible.name: "Échelle colorimétrique moins"
            Accessible.description: "Resserre l'échelle des couleurs du spectrogramme"

            onClicked: spectrogram.changeColorRange(0)
        }

        Label {
            text: "Réinitialisation \n échelle"
            horizontalAlignment: Text.AlignHCenter
        }
        IconButton {
            objectName: "repeatButton"
            icon.name: "repeat"
            Accessible.name: "Réinitialiser l'échelle"
            Accessible.description: "Rend au spectrogramme son échelle de départ"
            Layout.columnSpan: 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter

            onClicked: spectrogram.reinit()
        }

        Label {
            text: "Analyse"
            horizontalAlignment: Text.AlignHCenter
        }
        ComboBox {
            id: analysisChoices
            objectName: "analysisChoices"
            // What the list is for, then what it shows.
            Accessible.name: "Analyse, " + displayText
            Layout.columnSpan: 2
            Layout.fillWidth: true
            model: spectrogram.analysisNames
            currentIndex: 0

            onActivated: spectrogram.setAnalysis(analysisChoices.currentIndex)
        }

        // Only for a recording of more than one channel.
        Label {
            text: "Canal"
            horizontalAlignment: Text.AlignHCenter
            visible: channelChoices.count > 0
        }
        ComboBox {
            id: channelChoices
            objectName: "channelChoices"
            // What the list is for, then what it shows.
            Accessible.name: "Canal, " + displayText
            Layout.columnSpan: 2
            Layout.fillWidth: true
            visible: count > 0
            model: []

            onActivated: playercontrols.setChannelChoice(channelChoices.currentIndex)

            Connections {
                target: playercontrols
                function onNewChannels(choices, shown, description) {
                    channelChoices.model = choices
                    channelChoices.currentIndex = shown
                }
            }
        }

        CheckBox {
            id: logFrequencies
            objectName: "logFrequencies"
            text: "Fréquences logarithmiques"
            Layout.columnSpan: 3

            onCheckedChanged: spectrogram.setLogFrequency(checked)
        }

        Label {
            text: "Couleur"
            horizontalAlignment: Text.AlignHCenter
        }
        ComboBox {
            id: colorGradientChoices
            objectName: "colorGradientChoices"
            // What the list is for, then what it shows.
            Accessible.name: "Couleur, " + displayText
            Layout.columnSpan: 2
            model: spectrogram.gradientNames
            currentIndex: spectrogram.startGradient

            onActivated: spectrogram.changeColor(colorGradientChoices.currentIndex)
        }

        Button {
            objectName: "reverseColorButton"
            text: "Inverser les couleurs"
            Layout.columnSpan: 3
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter

            onClicked: spectrogram.reverseColor()
        }

        Button {
            objectName: "reverseGraphButton"
            text: "Inverser les graphes"
            Layout.columnSpan: 3
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter

            onClicked: layout.reverseGraph()
        }

        Label {
            text: "Suivre la lecture"
        }
        CheckBox {
            id: followCheck
            objectName: "followCheck"
            Accessible.name: "Suivre la lecture"
            Layout.columnSpan: 2
            // Zoomed in, the plots turn a page when the cursor leaves them.
            checked: plotnavigation.followPlayback

            onToggled: plotnavigation.followPlayback = checked
        }
    }
}
