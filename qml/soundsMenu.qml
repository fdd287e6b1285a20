import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import QtQuick.Controls.Imagine 2.3
import QtQuick.Window 2.2
// The components beside this document. The document is loaded by a URL without
// a slash after the scheme, against which the implicit import of its own folder
// finds no types.
import "qrc:/qml"

// The menu: family buttons, species list, picture and texts, playback controls
// and the configuration panel. It talks to the rest of the program only through
// the context properties jsoncare, playercontrols, spectrogram, audiograph,
// track, layout, plotnavigation and keyboard, and pictureOverlay, the root of
// the enlarged picture's document; its components (in this folder) reach them
// the same way.
Item {
    id: menuFiles
    objectName: "menuFiles"
    width: Screen.width / 2
    height: Screen.height / 2

    // Gap between the blocks of the left and middle columns: the document's
    // 26 pixels where the height allows, down to 8 in a short view, where the
    // picture needs the room more.
    readonly property real gap: Math.max(minimumGap, Math.min(26, Math.round((height - 300) / 12)))
    readonly property real minimumGap: 8
    // The least height left to the picture.
    readonly property real minimumPictureHeight: 48

    // The width the panel takes, with its spacing, while it is shown.
    readonly property real panelWidth: control.visible ? rowE.spacing + control.implicitWidth : 0
    // Widths of the left and middle columns below which they would cut what
    // they show: the family buttons side by side, the transport and time rows.
    readonly property real leftMinimumWidth: Math.max(rowbutton.minimumWidth, speciesSearch.implicitWidth, 120)
    readonly property real middleMinimumWidth: Math.max(transportBar.minimumWidth, controlVisibility.implicitWidth)
    // The left column takes 30 parts and the middle 50 of what the panel
    // leaves, unless either would then be narrower than its minimum.
    readonly property real leftWidth: {
        var shared = rowE.width - rowE.spacing - panelWidth
        return Math.max(leftMinimumWidth, Math.min(shared * 30 / 80, shared - middleMinimumWidth))
    }

    // The smallest size at which nothing is cut; the view that holds the
    // document keeps at least this size. The panel scrolls when the height is
    // short, so it asks for three rows only.
    readonly property real minimumWidth: 2 * rowE.anchors.margins + rowE.spacing + leftMinimumWidth
                                         + middleMinimumWidth + panelWidth
    readonly property real minimumHeight: {
        var left = rowbutton.minimumHeight + speciesSearch.implicitHeight + filesFrame.Layout.minimumHeight
                + 2 * Math.min(16, minimumGap)
        var middle = (catalogueNotice.visible ? catalogueNotice.implicitHeight + minimumGap : 0)
                + minimumPictureHeight + minimumGap + speciesCard.textHeight
                + transportBar.rowsHeight + minimumGap
                + controlVisibility.implicitHeight + openButton.implicitHeight + 3 * minimumGap
                + (selectionBox.visible ? selectionBox.implicitHeight + minimumGap : 0)
        var panel = control.visible ? Math.min(control.implicitHeight, 150) : 0
        return 2 * rowE.anchors.margins + Math.max(left, middle, panel)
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

    RowLayout {
        id: rowE
        objectName: "rowE"
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        ColumnLayout {
            id: leftColumn
            objectName: "leftColumn"
            spacing: Math.min(16, menuFiles.gap)
            Layout.fillWidth: false
            Layout.fillHeight: true
            Layout.preferredWidth: menuFiles.leftWidth
            Layout.minimumWidth: menuFiles.leftMinimumWidth

            // The family buttons take at most two fifths of the column and
            // scroll beyond, so that the species list always has room.
            FamilyButtons {
                id: rowbutton
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                Layout.minimumHeight: minimumHeight
                Layout.maximumHeight: Math.max(minimumHeight, rowE.height * 2 / 5)

                onFamilyChosen: filesFrame.famillyClicked(name)
            }

            SpeciesSearch {
                id: speciesSearch
                // Nothing to search in a catalogue without families.
                visible: jsoncare.problem === ""
                Layout.fillWidth: true
                Layout.preferredWidth: 120
            }

            SpeciesList {
                id: filesFrame
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 100
                filter: speciesSearch.text
                onFamilyWanted: rowbutton.chooseName(name)
            }
        }

        ColumnLayout {
            id: middleColumn
            objectName: "middleColumn"
            spacing: menuFiles.gap
            // It takes what the other columns leave, whatever its content
            // would like.
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: menuFiles.middleMinimumWidth
            Layout.preferredWidth: menuFiles.middleMinimumWidth
            Layout.alignment: Qt.AlignHCenter

            CatalogueNotice {
                id: catalogueNotice
                Layout.fillWidth: true
                // Wrapped to the column, whose width it must not set.
                Layout.preferredWidth: 0
            }

            SpeciesCard {
                id: speciesCard
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: menuFiles.gap
                basePixelSize: menuFiles.basePixelSize

                // The enlarged picture is a document of its own, shown over the
                // whole window (pictureOverlay is its root); it shows the card's
                // picture, and follows it while closed.
                onPictureClicked: pictureOverlay.visible = true
                onPictureSourceChanged: pictureOverlay.source = pictureSource
                Component.onCompleted: pictureOverlay.basePixelSize = Qt.binding(function () {
                    return menuFiles.basePixelSize
                })
            }

            // As wide as the column; its rows centre themselves.
            TransportBar {
                id: transportBar
                spacing: menuFiles.gap
                Layout.fillWidth: true
            }

            // "Configuration" and "?", and "Ouvrir…" (recordings or a catalogue,
            // through the window's file dialog) beside them where the column
            // has room, else under them: the column is no wider for it.
            GridLayout {
                id: menuButtons
                readonly property bool oneRow: middleColumn.width >= controlVisibility.implicitWidth
                                               + shortcutsButton.implicitWidth + openButton.implicitWidth + 2 * columnSpacing
                columns: oneRow ? 3 : 2
                columnSpacing: 8
                rowSpacing: menuFiles.gap
                Layout.alignment: Qt.AlignHCenter

                Button {
                    id: controlVisibility
                    objectName: "controlVisibility"
                    text: "Configuration"
                    Layout.alignment: Qt.AlignHCenter

                    onClicked: control.visible = !control.visible
                }

                Button {
                    id: shortcutsButton
                    objectName: "shortcutsButton"
                    text: "?"
                    Accessible.name: "Raccourcis clavier"

                    onClicked: shortcutHelp.open()
                }

                Button {
                    id: openButton
                    objectName: "openButton"
                    text: "Ouvrir…"
                    Layout.columnSpan: menuButtons.oneRow ? 1 : 2
                    Layout.alignment: Qt.AlignHCenter

                    onClicked: layout.openDialog()
                }
            }

            SelectionBox {
                id: selectionBox
                Layout.alignment: Qt.AlignHCenter
            }
        }

        ConfigurationPanel {
            id: control
            visible: false
            Layout.fillHeight: true
            Layout.maximumHeight: implicitHeight
            Layout.preferredWidth: implicitWidth
            Layout.alignment: Qt.AlignTop
        }
    }

    ShortcutHelp {
        id: shortcutHelp
    }

    FocusFrame {
        target: menuFiles.Window.activeFocusItem
    }
}
