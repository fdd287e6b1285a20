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
        ["← / →", "Reculer / avancer de 5 s"],
        ["Maj + ← / →", "Reculer / avancer de 1 s"],
        ["Début", "Retour au début de l'enregistrement"],
        ["Page préc. / Page suiv.", "Enregistrement précédent / suivant"],
        ["↑ / ↓", "Espèce précédente / suivante de la liste"],
        ["+ / −", "Vitesse de lecture supérieure / inférieure"],
        ["F", "Ajuster les deux graphes à tout l'enregistrement"],
        ["Tab", "Passer d'un contrôle à l'autre"],
        ["Entrée", "Activer le contrôle encadré"],
        ["Clic sur un graphe", "Aller à l'instant sous le pointeur"],
        ["Double-clic sur un graphe", "Ajuster les deux graphes à tout l'enregistrement"],
        ["Glisser, molette", "Déplacer, zoomer"]
    ]

    ColumnLayout {
        spacing: 12

        Label {
            text: "Raccourcis clavier"
            font.bold: true
            Layout.alignment: Qt.AlignHCenter
        }

        GridLayout {
            objectName: "shortcutList"
            columns: 2
            columnSpacing: 16
            rowSpacing: 4

            Repeater {
                model: help.entries.length * 2
                Label {
                    objectName: "shortcutText"
                    text: help.entries[Math.floor(index / 2)][index % 2]
                    font.bold: index % 2 === 0
                }
            }
        }

        Button {
            objectName: "shortcutHelpClose"
            text: "Fermer"
            Layout.alignment: Qt.AlignHCenter

            onClicked: help.close()
        }
    }
}
