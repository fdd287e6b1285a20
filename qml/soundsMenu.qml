import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import QtQuick.Controls.Imagine 2.3
import QtQuick.Window 2.2

// The menu: family buttons, species list, picture and texts, playback controls
// and the configuration panel. It talks to the rest of the program only through
// the context properties jsoncare, playercontrols, spectrogram, audiograph,
// track and layout.
Item {
    id: menuFiles
    objectName: "menuFiles"
    width: Screen.width / 2
    height: Screen.height / 2

    // The narrowest width at which no column is squeezed below its content. The
    // row gives the left and middle columns the width left over by the panel in
    // proportion to their preferred widths (30 to 50), so the view must be wide
    // enough for both shares to hold what they show: the family buttons, and the
    // transport or time row. The view that holds the document keeps at least this
    // width.
    readonly property real minimumWidth: {
        var left = rowbutton.implicitWidth
        var middle = Math.max(transportRow.implicitWidth,
                              timeSlider.Layout.minimumWidth + timeRow.spacing + timelabel.implicitWidth)
        var shared = leftColumn.Layout.preferredWidth + middleColumn.Layout.preferredWidth
        var columns = shared + Math.max(0,
                                        (left - leftColumn.Layout.preferredWidth) * shared / leftColumn.Layout.preferredWidth,
                                        (middle - middleColumn.Layout.preferredWidth) * shared / middleColumn.Layout.preferredWidth)
        var panel = control.visible ? rowE.spacing + control.implicitWidth : 0
        return 2 * rowE.anchors.margins + rowE.spacing + columns + panel
    }

    // The labels' sizes derive from the application font's pixel size. A font
    // sized in points may have none (-1); it is then taken as the point size
    // converted at the screen's logical resolution, as Qt converts it for
    // drawing (96 dpi when no screen is known yet).
    readonly property real basePixelSize: {
        var font = Qt.application.font
        if (font.pixelSize > 0)
            return font.pixelSize
        var dotsPerInch = Screen.logicalPixelDensity > 0 ? Screen.logicalPixelDensity * 25.4 : 96
        var points = font.pointSize > 0 ? font.pointSize : 10
        return Math.round(points * dotsPerInch / 72)
    }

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

    function applyZoomModes() {
        spectrogram.zoom(checkX.checkState, checkY.checkState)
        audiograph.zoom(checkX.checkState, false)
    }

    RowLayout {
        id: rowE
        objectName: "rowE"
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        ColumnLayout {
            id: leftColumn
            spacing: 16
            Layout.preferredWidth: 30

            ButtonGroup {
                buttons: rowbutton.children
            }

            GridLayout {
                id: rowbutton
                objectName: "rowbutton"
                property variant famille
                rowSpacing: 5
                columnSpacing: 5
                columns: 2
                Layout.alignment: Qt.AlignHCenter

                Component.onCompleted: rowbutton.famille = jsoncare.getFamily()

                Repeater {
                    model: rowbutton.famille

                    Button {
                        objectName: "familyButton"
                        Layout.fillWidth: true
                        Layout.minimumWidth: implicitWidth
                        text: modelData
                        checkable: true

                        onClicked: filesFrame.famillyClicked(modelData)
                        Component.onCompleted: {
                            if (index === 0) {
                                filesFrame.famillyClicked(modelData)
                                checked = true
                            }
                        }
                    }
                }
            }

            Frame {
                id: filesFrame
                objectName: "filesFrame"
                signal famillyClicked(var name)
                leftPadding: 1
                rightPadding: 1
                Layout.fillWidth: true
                Layout.fillHeight: true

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
        }

        ColumnLayout {
            id: middleColumn
            spacing: 26
            Layout.preferredWidth: 50
            Layout.alignment: Qt.AlignHCenter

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

                    Connections {
                        target: jsoncare
                        function onImagePath(_path) { animal.source = menuFiles.pictureUrl(_path) }
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: zoomPix.visible = true
                    }
                }
            }

            Label {
                id: songNameLabel
                objectName: "songNameLabel"
                Layout.alignment: Qt.AlignHCenter
                font.pixelSize: Math.round(menuFiles.basePixelSize * 1.4)

                Connections {
                    target: jsoncare
                    function onNewTrack() { songNameLabel.text = track.getName() }
                }
            }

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

                RoundButton {
                    id: prevButton
                    objectName: "prevButton"
                    Layout.minimumWidth: implicitWidth
                    icon.name: "previous"
                    icon.width: 32
                    icon.height: 32
                    enabled: false

                    onClicked: playercontrols.previous()

                    Connections {
                        target: playercontrols
                        function onNewIndexFile(indexFile, nbfiles) { prevButton.enabled = !(indexFile === 0) }
                    }
                }

                RoundButton {
                    id: stopButton
                    objectName: "stopButton"
                    Layout.minimumWidth: implicitWidth
                    icon.name: "stop"
                    icon.width: 32
                    icon.height: 32

                    onClicked: playercontrols.reloadBuffer(false)
                }

                RoundButton {
                    id: playButton
                    objectName: "playButton"
                    Layout.minimumWidth: implicitWidth
                    property bool playing: true
                    icon.name: playing ? "play" : "pause"
                    icon.width: 32
                    icon.height: 32

                    onClicked: playercontrols.playClicked()

                    Connections {
                        target: playercontrols
                        function onNewState(state) { playButton.playing = state }
                    }
                }

                RoundButton {
                    id: nextButton
                    objectName: "nextButton"
                    Layout.minimumWidth: implicitWidth
                    icon.name: "next"
                    icon.width: 32
                    icon.height: 32
                    enabled: false

                    onClicked: playercontrols.next()

                    Connections {
                        target: playercontrols
                        function onNewIndexFile(indexFile, nbfiles) { nextButton.enabled = !(indexFile === nbfiles - 1) }
                    }
                }
            }

            Button {
                id: controlVisibility
                objectName: "controlVisibility"
                text: "Configuration"
                Layout.alignment: Qt.AlignHCenter

                onClicked: control.visible = !control.visible
            }
        }

        ColumnLayout {
            id: control
            objectName: "control"
            visible: false

            GridLayout {
                id: spectroControl
                objectName: "spectroControl"
                columns: 3
                Layout.alignment: Qt.AlignHCenter

                Label {
                    text: "Vitesse \n de lecture"
                    horizontalAlignment: Text.AlignHCenter
                }
                ComboBox {
                    id: rate
                    objectName: "rate"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    model: ["x0.25", "x0.5", "x0.75", "x1", "x1.25", "x1.5", "x1.75", "x2"]
                    currentIndex: 3

                    onActivated: playercontrols.changeRate(rate.currentIndex)
                }

                Label {
                    text: "Zoom horizontal"
                }
                CheckBox {
                    id: checkX
                    objectName: "checkX"
                    checked: true

                    onCheckedChanged: menuFiles.applyZoomModes()
                }
                Button {
                    objectName: "zoomInButton"
                    icon.name: "zoomPx"
                    icon.width: 32
                    icon.height: 32

                    onClicked: menuFiles.zoomStep(1)
                }

                Label {
                    text: "Zoom vertical"
                }
                CheckBox {
                    id: checkY
                    objectName: "checkY"

                    onCheckedChanged: menuFiles.applyZoomModes()
                }
                Button {
                    objectName: "zoomOutButton"
                    icon.name: "zoomPy"
                    icon.width: 32
                    icon.height: 32

                    onClicked: menuFiles.zoomStep(0)
                }

                Label {
                    text: "Echelle \n colorimétrique"
                    horizontalAlignment: Text.AlignHCenter
                }
                Button {
                    objectName: "plusButton"
                    icon.name: "plus"
                    icon.width: 32
                    icon.height: 32

                    onClicked: spectrogram.changeColorRange(1)
                }
                Button {
                    objectName: "moinsButton"
                    icon.name: "moins"
                    icon.width: 32
                    icon.height: 32

                    onClicked: spectrogram.changeColorRange(0)
                }

                Label {
                    text: "Réinitialisation \n échelle"
                    horizontalAlignment: Text.AlignHCenter
                }
                Button {
                    objectName: "repeatButton"
                    icon.name: "repeat"
                    icon.width: 32
                    icon.height: 32
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignHCenter

                    onClicked: spectrogram.reinit()
                }

                Label {
                    text: "Couleur"
                    horizontalAlignment: Text.AlignHCenter
                }
                ComboBox {
                    id: colorGradientChoices
                    objectName: "colorGradientChoices"
                    Layout.columnSpan: 2
                    model: ["Grayscale", "Hot", "Cold", "Night", "Candy", "Geography",
                        "Ion", "Thermal", "Polar", "Spectrum", "Jet", "Hues"]
                    currentIndex: 8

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
            }
        }
    }

    Item {
        id: zoomPix
        objectName: "zoomPix"
        width: parent.width
        height: parent.height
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
                source: animal.source
                sourceSize.width: menuFiles.width / 2
                sourceSize.height: menuFiles.height / 2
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
                font.pixelSize: Math.round(menuFiles.basePixelSize)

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
}
