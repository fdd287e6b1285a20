import QtQuick 2.12

// A frame over the item that has the keyboard focus, for whoever moves through
// the menu with Tab: the style marks none of its own. It shows while a control's
// focus came from the keyboard (its visualFocus), on a text field, or while an
// item that is no control says so itself (showsFocusMark); it is drawn inside
// the item's own area, above its content.
Rectangle {
    id: frame
    objectName: "focusFrame"

    // The item with the active focus. An item inside another that is the one
    // to mark (an entry of the species list, which hands its focus to its
    // current entry) names that one as its focusMarkTarget.
    property Item target: null
    readonly property Item marked: target !== null && target.focusMarkTarget ? target.focusMarkTarget : target
    // A text field is marked whenever it has the focus, however it got it.
    readonly property bool shown: marked !== null
                                  && (marked.visualFocus === true || marked.showsFocusMark === true
                                      || typeof marked.cursorPosition === "number")

    parent: shown ? marked : null
    visible: shown
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 1000
    color: "transparent"
    border.width: 2
    border.color: "#1f6fd1"
    radius: 4
}
