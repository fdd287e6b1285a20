import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// One checkable button per family of the catalogue, two per row; the first
// family is chosen at load. Reads the families from the context property
// jsoncare. When the rows are taller than the room the column gives them, they
// scroll; a name wider than a button is cut with an ellipsis and shown whole in
// a tooltip.
Flickable {
    id: rowbutton
    objectName: "rowbutton"

    // The family names, as the catalogue service returns them.
    property variant famille

    // A family was chosen, by a click or at load for the first one.
    signal familyChosen(var name)

    // The widest a button asks for: about twelve characters of its font. A
    // longer name fills the button the column gives it, and is cut only when
    // the column is narrower.
    readonly property real maximumButtonWidth: Math.ceil(buttonFontMetrics.averageCharacterWidth * 12) + 24
    // The largest minimum width and implicit height of the buttons.
    readonly property size buttonSize: {
        var width = 0
        var height = 0
        for (var i = 0; i < familyGrid.children.length; ++i) {
            var child = familyGrid.children[i]
            if (child.objectName === "familyButton") {
                width = Math.max(width, child.Layout.minimumWidth)
                height = Math.max(height, child.implicitHeight)
            }
        }
        return Qt.size(width, height)
    }
    // The area never shrinks below two rows (or all, if fewer); beyond two
    // rows it may scroll, and then keeps room for its scroll bar on the right
    // whether it scrolls at the moment or not: the width must not depend on
    // the height.
    readonly property bool mayScroll: famille !== undefined && famille.length > 2 * familyGrid.columns
    readonly property real barRoom: mayScroll ? familyBar.implicitWidth : 0
    readonly property bool scrolls: contentHeight > height
    // The width buttons side by side need at least.
    readonly property real minimumWidth: familyGrid.columns * buttonSize.width
                                         + (familyGrid.columns - 1) * familyGrid.columnSpacing + barRoom
    readonly property real minimumHeight: Math.min(contentHeight, 2 * buttonSize.height + familyGrid.rowSpacing)

    implicitWidth: familyGrid.implicitWidth + barRoom
    implicitHeight: contentHeight
    contentWidth: width
    contentHeight: familyGrid.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Component.onCompleted: rowbutton.famille = jsoncare.getFamily()

    FontMetrics {
        id: buttonFontMetrics
    }

    ScrollBar.vertical: ScrollBar {
        id: familyBar
        objectName: "familyScrollBar"
        policy: rowbutton.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    ButtonGroup {
        buttons: familyGrid.children
    }

    GridLayout {
        id: familyGrid
        objectName: "familyGrid"
        width: rowbutton.width - rowbutton.barRoom
        rowSpacing: 5
        columnSpacing: 5
        columns: 2

        Repeater {
            model: rowbutton.famille

            Button {
                id: familyButton
                objectName: "familyButton"
                Layout.fillWidth: true
                // As narrow as its name allows, the style's own minimum aside,
                // and never wider than the widest a button asks for.
                Layout.minimumWidth: Math.min(rowbutton.maximumButtonWidth,
                                              implicitContentWidth + leftPadding + rightPadding)
                implicitWidth: Math.min(rowbutton.maximumButtonWidth,
                                        Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                                 implicitContentWidth + leftPadding + rightPadding))
                text: modelData
                checkable: true

                contentItem: CatalogueLabel {
                    objectName: "familyButtonLabel"
                    text: jsoncare.shownText(familyButton.text)
                    horizontalAlignment: Text.AlignHCenter
                    // As the style colours a button's text.
                    color: familyButton.enabled && (familyButton.down || familyButton.checked || familyButton.highlighted)
                           ? familyButton.palette.brightText : familyButton.palette.buttonText
                }

                onClicked: rowbutton.familyChosen(modelData)
                Component.onCompleted: {
                    if (index === 0) {
                        rowbutton.familyChosen(modelData)
                        checked = true
                    }
                }
            }
        }
    }
}
