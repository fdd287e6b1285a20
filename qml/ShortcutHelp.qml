import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The list of the window's keys and of what the mouse does on the plots, opened
// by the "?" button; Escape, a click outside or "Fermer" closes it.
Popup {
    id: help
    objectName: "shortcutHelp"

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    padding: 20

    readonly property var entries: [
        ["Espace", "Lecture / pause"],
        ["Échap", "Arrêt"],
        ["Échap deux fois", "Effacer la sélection"],
        ["← / →", "Reculer / avancer de 5 s"],
        ["Maj + ← / →", "Reculer / avancer de 1 s"],
        ["Début", "Retour au début de l'enregistrement"],
        ["Page préc. / Page suiv.", "Enregistrement précédent / suivant"],
        ["↑ / ↓", "Espèce précédente / suivante de la liste"],
        ["+ / −", "Vitesse de lecture supérieure / inférieure"],
        ["F", "Ajuster les deux graphes à tout l'enregistrement"],
        ["Z", "Zoomer les deux graphes sur la sélection"],
        ["Ctrl + C", "Copier les mesures de la sélection et les graphes"],
        ["Tab", "Passer d'un contrôle à l'autre"],
        ["Entrée", "Activer le contrôle encadré"],
        ["Clic sur un graphe", "Aller à l'instant sous le pointeur"],
        ["Double-clic sur un graphe", "Ajuster les deux graphes à tout l'enregistrement"],
        ["Glisser, molette", "Déplacer, zoomer"],
        ["Maj + glisser", "Sélectionner une durée (glisser ses bords la change)"],
        ["Ctrl + Maj + glisser", "Sélectionner un cadre sur le spectrogramme"]
    ]

    // A menu too narrow for the list wraps its texts, one too short scrolls it.
    // The height asked for is that of the unwrapped list, so that it never
    // depends on the wrapping, which depends on the width.
    readonly property real listHeight: help.entries.length * (helpFontMetrics.height + shortcutList.rowSpacing)
    width: Math.min(implicitWidth, parent ? parent.width - 16 : implicitWidth)
    height: Math.min(topPadding + bottomPadding + helpTitle.implicitHeight + closeButton.implicitHeight
                     + 2 * helpColumn.spacing + listHeight,
                     parent ? parent.height - 16 : Infinity)

    FontMetrics {
        id: helpFontMetrics
        font: help.font
    }

    ColumnLayout {
        id: helpColumn
        anchors.fill: parent
        spacing: 12

        Label {
            id: helpTitle
            text: "Raccourcis clavier"
            font.bold: true
            Layout.alignment: Qt.AlignHCenter
        }

        Flickable {
            id: shortcutScroller
            objectName: "shortcutScroller"
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Room for the scroll bar is kept whether it shows or not, so that
            // wrapping never depends on the height.
            contentWidth: width - listBar.implicitWidth
            contentHeight: shortcutList.height
            implicitWidth: shortcutList.implicitWidth + listBar.implicitWidth
            implicitHeight: help.listHeight
            Layout.fillWidth: true
            Layout.fillHeight: true

            ScrollBar.vertical: ScrollBar {
                id: listBar
                policy: parent.contentHeight > parent.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            GridLayout {
                id: shortcutList
                objectName: "shortcutList"
                width: shortcutScroller.contentWidth
                columns: 2
                columnSpacing: 16
                rowSpacing: 4

                Repeater {
                    model: help.entries.length * 2
                    Label {
                        objectName: "shortcutText"
                        text: help.entries[Math.floor(index / 2)][index % 2]
                        font.bold: index % 2 === 0
                        // What a key does gives way to the keys' column.
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: index % 2 === 1
                        Layout.alignment: Qt.AlignTop
                    }
                }
            }
        }

        Button {
            id: closeButton
            objectName: "shortcutHelpClose"
            text: "Fermer"
            Layout.alignment: Qt.AlignHCenter

            onClicked: help.close()
        }
    }
}
