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
// track and layout, and pictureOverlay, the root of the enlarged picture's
// document; its components (in this folder) reach them the same way.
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
        var middle = transportBar.minimumWidth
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

            FamilyButtons {
                id: rowbutton
                Layout.alignment: Qt.AlignHCenter

                onFamilyChosen: filesFrame.famillyClicked(name)
            }

            SpeciesList {
                id: filesFrame
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }

        ColumnLayout {
            id: middleColumn
            spacing: 26
            Layout.preferredWidth: 50
            Layout.alignment: Qt.AlignHCenter

            SpeciesCard {
                id: speciesCard
                Layout.fillWidth: true
                Layout.fillHeight: true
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

            TransportBar {
                id: transportBar
                Layout.alignment: Qt.AlignHCenter
            }

            Button {
                id: controlVisibility
                objectName: "controlVisibility"
                text: "Configuration"
                Layout.alignment: Qt.AlignHCenter

                onClicked: control.visible = !control.visible
            }
        }

        ConfigurationPanel {
            id: control
            visible: false
        }
    }
}
