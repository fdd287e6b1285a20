import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// One button per family of the catalogue, two per row; the first family is
// chosen at load, and the chosen one stays checked. Reads the families from the
// context property jsoncare. When the rows are taller than the room the column
// gives them, they scroll; a name wider than a button is cut with an ellipsis
// and shown whole in a tooltip. Only the rows in view and a few around them are
// made, so that a catalogue of thousands of families opens at once; the widths
// of the columns are worked out once from every name, so that the buttons in
// view are as wide as they would be with all of them made.
ListView {
    id: rowbutton
    objectName: "rowbutton"

    // The family names, as the catalogue service returns them.
    property variant famille
    // Where the chosen family stands in famille; -1 before the first choice.
    property int chosenIndex: -1

    // A family was chosen, by a click or at load for the first one.
    signal familyChosen(var name)

    readonly property int columns: 2
    readonly property real columnSpacing: 5
    readonly property int familyCount: famille === undefined ? 0 : famille.length

    // The widest a button asks for: about twelve characters of its font. A
    // longer name fills the button the column gives it, and is cut only when
    // the column is narrower.
    readonly property real maximumButtonWidth: Math.ceil(buttonFontMetrics.averageCharacterWidth * 12) + 24
    // Per column, the largest minimum and implicit widths of its buttons, as a
    // grid of all the buttons would take them.
    property var columnMinimum: []
    property var columnPreferred: []
    // The largest minimum width and implicit height of the buttons.
    readonly property size buttonSize: Qt.size(Math.max.apply(null, [0].concat(columnMinimum)), buttonProbe.implicitHeight)
    // The area never shrinks below two rows (or all, if fewer); beyond two
    // rows it may scroll, and then keeps room for its scroll bar on the right
    // whether it scrolls at the moment or not: the width must not depend on
    // the height.
    readonly property bool mayScroll: familyCount > 2 * columns
    readonly property real barRoom: mayScroll ? familyBar.implicitWidth : 0
    readonly property int rows: Math.ceil(familyCount / columns)
    // All the rows, made or not.
    readonly property real rowsHeight: rows > 0 ? rows * buttonSize.height + (rows - 1) * spacing : 0
    readonly property bool scrolls: rowsHeight > height
    // The width buttons side by side need at least.
    readonly property real minimumWidth: columns * buttonSize.width + (columns - 1) * columnSpacing + barRoom
    readonly property real minimumHeight: Math.min(rowsHeight, 2 * buttonSize.height + spacing)

    implicitWidth: {
        var width = 0
        for (var i = 0; i < columnPreferred.length; ++i)
            width += columnPreferred[i]
        return width + Math.max(0, columnPreferred.length - 1) * columnSpacing + barRoom
    }
    implicitHeight: rowsHeight
    spacing: 5
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // The window's Up and Down keys choose species, not rows here.
    keyNavigationEnabled: false
    currentIndex: -1
    // Rows out of view are made within this distance, so that a click, the
    // Tab key or a test finds the rows near the view without scrolling first.
    cacheBuffer: 1000

    model: rows

    Component.onCompleted: loadFamilies()

    // The catalogue's families, the first chosen; again when another
    // catalogue is opened, whose species then replace those listed even when
    // it has no family.
    function loadFamilies() {
        chosenIndex = -1
        rowbutton.famille = jsoncare.getFamily()
        measureColumns()
        if (familyCount > 0)
            choose(0)
    }

    Connections {
        target: jsoncare
        function onNewCatalogue() {
            rowbutton.loadFamilies()
            if (rowbutton.familyCount === 0)
                rowbutton.familyChosen("")
        }
    }

    function choose(index) {
        chosenIndex = index
        familyChosen(famille[index])
    }

    // Chooses the family of that name and brings its button into view.
    function chooseName(name) {
        var index = -1
        for (var i = 0; i < familyCount && index < 0; ++i) {
            if (famille[i] === name)
                index = i
        }
        if (index < 0)
            return
        positionViewAtIndex(Math.floor(index / columns), ListView.Contain)
        choose(index)
    }

    // The column constraints from every name, measured by a label of the
    // buttons' font.
    function measureColumns() {
        var minimum = []
        var preferred = []
        var padding = buttonProbe.leftPadding + buttonProbe.rightPadding
        var background = buttonProbe.implicitBackgroundWidth + buttonProbe.leftInset + buttonProbe.rightInset
        for (var i = 0; i < familyCount; ++i) {
            var column = i % columns
            nameWidthLabel.text = jsoncare.shownText(famille[i])
            var content = nameWidthLabel.implicitWidth + padding
            var least = Math.min(maximumButtonWidth, content)
            var wanted = Math.min(maximumButtonWidth, Math.max(background, content))
            minimum[column] = Math.max(least, minimum[column] === undefined ? 0 : minimum[column])
            preferred[column] = Math.max(wanted, preferred[column] === undefined ? 0 : preferred[column])
        }
        nameWidthLabel.text = ""
        columnMinimum = minimum
        columnPreferred = preferred
    }

    FontMetrics {
        id: buttonFontMetrics
    }

    // Never shown: the style's paddings, insets and height of a button, and
    // the width of a name in its font.
    Button {
        id: buttonProbe
        visible: false
        checkable: true
        contentItem: CatalogueLabel {
            text: "X"
        }
    }
    CatalogueLabel {
        id: nameWidthLabel
        visible: false
        font: buttonProbe.font
    }

    ScrollBar.vertical: ScrollBar {
        id: familyBar
        objectName: "familyScrollBar"
        policy: rowbutton.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    delegate: RowLayout {
        id: familyRow

        readonly property int first: index * rowbutton.columns
        readonly property int count: Math.min(rowbutton.columns, rowbutton.familyCount - first)

        width: rowbutton.width - rowbutton.barRoom
        spacing: rowbutton.columnSpacing

        Repeater {
            model: familyRow.count

            FamilyButton {
                readonly property int familyIndex: familyRow.first + index

                Layout.fillWidth: true
                Layout.minimumWidth: rowbutton.columnMinimum[index] || 0
                Layout.preferredWidth: rowbutton.columnPreferred[index] || 0
                maximumWidth: rowbutton.maximumButtonWidth
                text: rowbutton.famille[familyIndex]
                checked: familyIndex === rowbutton.chosenIndex

                onClicked: {
                    rowbutton.choose(familyIndex)
                    // The click toggled the button; which one is checked is
                    // the chosen family's to say.
                    checked = Qt.binding(function () { return familyIndex === rowbutton.chosenIndex })
                }
            }
        }

        // A last row with fewer buttons keeps the columns of the others.
        Item {
            visible: familyRow.count < rowbutton.columnPreferred.length
            Layout.fillWidth: true
            Layout.minimumWidth: rowbutton.columnMinimum[rowbutton.columns - 1] || 0
            Layout.preferredWidth: rowbutton.columnPreferred[rowbutton.columns - 1] || 0
        }
    }
}
