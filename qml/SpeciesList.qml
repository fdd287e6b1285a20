import QtQuick 2.12
import QtQuick.Controls 2.12
import "catalogue.js" as Catalogue

// The species of the chosen family with their recording counts; a click on an
// entry makes that species current through the context property jsoncare. The
// species on show (track's name after each new-track announcement) is marked,
// and only the entries matching the filter are listed; when no species of the
// family matches, those of every family that do are listed, each followed by
// its family, and choosing one asks for its family first (familyWanted). The
// Up and Down keys (context property keyboard) choose the entry above or
// below; the list is one stop of the Tab chain.
Frame {
    id: filesFrame
    objectName: "filesFrame"

    // Raised with a family's name to list its species.
    signal famillyClicked(var name)
    // An entry of another family is being chosen: that family should be
    // chosen, which lists its species, before the entry is made current.
    signal familyWanted(var name)

    // Only species whose name holds this text, case, accents and the spaces
    // around it aside, are listed; empty lists them all.
    property string filter
    // The species the picture and the name show; null before the first
    // choice, which a species named "" must not read as its own.
    property var chosenName: null
    // The family listed.
    property string family
    // The entries come from every family, none of this one matching.
    property bool acrossFamilies: false

    // The chosen family's species as the catalogue service orders them: name,
    // recording count and, once a filter has needed it, the name as the
    // filter compares it (folding a hundred thousand names at every choice of
    // a family would hold the window up for nothing).
    property var entries: []
    // Every family's entries, as entries, with their family: made when a
    // search first looks beyond the family listed.
    property var allEntries: null

    leftPadding: 1
    rightPadding: 1

    onFamillyClicked: listFiles.newFamilly(name)
    onFilterChanged: showEntries()

    // Refills the list with the entries that match the filter, in French
    // alphabetical order (the service's speciesInOrder), family by family
    // when they come from all of them.
    function showEntries() {
        listFiles.clear()
        var wanted = Catalogue.folded(filesFrame.filter.trim())
        appendMatching(entries, wanted, false)
        var across = wanted !== "" && listFiles.count === 0
        if (across) {
            if (allEntries === null)
                allEntries = everyFamilysEntries()
            appendMatching(allEntries, wanted, true)
        }
        acrossFamilies = across && listFiles.count > 0
    }

    function appendMatching(list, wanted, withFamily) {
        for (var i = 0; i < list.length; ++i) {
            var entry = list[i]
            if (wanted !== "" && entry.folded === undefined)
                entry.folded = Catalogue.folded(entry.name)
            if (wanted === "" || entry.folded.indexOf(wanted) >= 0)
                listFiles.append({ "speciesName": entry.name, "nbTracks": entry.count,
                                   "familyName": withFamily ? entry.family : "" })
        }
    }

    function everyFamilysEntries() {
        var found = []
        var families = jsoncare.getFamily()
        for (var f = 0; f < families.length; ++f) {
            var especes = jsoncare.speciesInOrder(families[f])
            for (var i = 0; i < especes.length; i += 2)
                found.push({ "name": especes[i], "count": especes[i + 1], "family": families[f] })
        }
        return found
    }

    // Makes the entry at index current, its family first if it is another.
    function choose(index) {
        var entry = listFiles.get(index)
        var name = entry.speciesName
        if (entry.familyName !== "" && entry.familyName !== filesFrame.family)
            filesFrame.familyWanted(entry.familyName)
        jsoncare.sendPaths(name)
    }

    Connections {
        target: jsoncare
        function onNewTrack() { filesFrame.chosenName = track.getName() }
    }

    // From no chosen entry on the list, down starts at the top and up at the
    // bottom; at either end nothing changes.
    function chooseAdjacent(step) {
        if (listFiles.count === 0)
            return
        var index = -1
        for (var i = 0; i < listFiles.count; ++i) {
            if (listFiles.get(i).speciesName === filesFrame.chosenName)
                index = i
        }
        var next = index < 0 ? (step > 0 ? 0 : listFiles.count - 1)
                             : Math.max(0, Math.min(listFiles.count - 1, index + step))
        if (next === index)
            return
        speciesList.positionViewAtIndex(next, ListView.Contain)
        filesFrame.choose(next)
    }

    Connections {
        target: keyboard
        function onSpeciesStep(step) { filesFrame.chooseAdjacent(step) }
    }

    // Says where the entries come from, or that none matches.
    Label {
        id: searchNote
        objectName: "searchNote"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        leftPadding: 6
        rightPadding: verticalBar.width
        topPadding: 4
        bottomPadding: 4
        visible: text !== ""
        text: filesFrame.acrossFamilies ? "Dans toutes les familles"
              : (listFiles.count === 0 && filesFrame.filter.trim() !== "" ? "Aucune espèce ne correspond" : "")
        font.italic: true
        elide: Text.ElideRight
    }

    ListView {
        id: speciesList
        objectName: "speciesList"
        clip: true
        anchors.top: searchNote.visible ? searchNote.bottom : parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        activeFocusOnTab: true
        // The window's Up and Down keys walk the list, choosing as they go.
        keyNavigationEnabled: false
        // A list is no control: it says itself when the focus frame marks it.
        readonly property bool showsFocusMark: activeFocus

        model: ListModel {
            id: listFiles
            objectName: "listFiles"
            signal newFamilly(var name)

            onNewFamilly: {
                var especes = jsoncare.speciesInOrder(name)
                var found = []
                for (var i = 0; i < especes.length; i += 2)
                    found.push({ "name": especes[i], "count": especes[i + 1] })
                filesFrame.family = name
                filesFrame.entries = found
                filesFrame.showEntries()
                // A new family is read from its top.
                speciesList.positionViewAtBeginning()
            }
        }

        delegate: ItemDelegate {
            id: speciesEntry
            objectName: "speciesEntry"
            readonly property string familySuffix: familyName !== "" ? " (" + familyName + ")" : ""
            text: speciesName + " - " + nbTracks + " fichier(s)" + familySuffix
            Accessible.name: speciesName + ", " + nbTracks + (nbTracks > 1 ? " enregistrements" : " enregistrement")
                             + (familyName !== "" ? ", " + familyName : "")
            // A delegate the list has let go of has no parent any more.
            width: parent ? parent.width : 0
            highlighted: speciesName === filesFrame.chosenName
            // The list is the Tab stop, not each entry; the list hands its
            // focus to its current entry, and the mark stays on the list.
            focusPolicy: Qt.NoFocus
            readonly property Item focusMarkTarget: ListView.view
            // The scroll bar lies over the entries' right edge.
            rightPadding: (background ? background.rightPadding : 0) + verticalBar.width

            contentItem: CatalogueLabel {
                objectName: "speciesEntryLabel"
                text: Catalogue.isolated(jsoncare.shownText(speciesName)) + " - " + nbTracks + " fichier(s)"
                      + (familyName !== "" ? " (" + Catalogue.isolated(jsoncare.shownText(familyName)) + ")" : "")
                // The font is the entry's, which a label inherits; the chosen
                // entry's text stands out beside its highlighted background.
                font.bold: speciesEntry.highlighted
                color: speciesEntry.palette.text
            }

            onClicked: filesFrame.choose(index)
        }

        ScrollBar.vertical: ScrollBar {
            id: verticalBar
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
