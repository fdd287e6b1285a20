import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Window 2.2

// One line of text from the catalogue (a family, a species, a file name):
// plain text, never markup; cut with an ellipsis when it does not fit, and then
// shown whole in a tooltip while the pointer is over it. A layout should ask
// for boundedWidth rather than the implicit width, so that a long name never
// widens the layout that holds it.
Label {
    id: label

    // The widest the label asks its layout for.
    property real maximumImplicitWidth: 240
    readonly property real boundedWidth: Math.min(implicitWidth, maximumImplicitWidth)

    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1
    wrapMode: Text.NoWrap
    verticalAlignment: Text.AlignVCenter

    HoverHandler {
        id: labelHover
    }

    // Made only while needed: a list may show many labels.
    Loader {
        active: label.truncated && labelHover.hovered
        sourceComponent: Item {
            ToolTip {
                id: fullTextTip
                objectName: "catalogueToolTip"
                parent: label
                visible: true
                delay: 600
                text: label.text
                // Escape stops playback window-wide; a tooltip that took it
                // would swallow the stop whenever the pointer rests on a name.
                closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnReleaseOutsideParent
                // Never wider than half the window; a text too long even for
                // as many lines as the window holds ends with an ellipsis
                // rather than run off the window.
                width: Math.min(implicitWidth, Math.max(200, label.Window.width / 2))

                // The style's tooltip would read the text as markup.
                contentItem: Text {
                    text: fullTextTip.text
                    textFormat: Text.PlainText
                    font: fullTextTip.font
                    color: fullTextTip.palette.toolTipText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: Math.max(1, Math.floor(label.Window.height * 0.6 / tipFontMetrics.height))

                    FontMetrics {
                        id: tipFontMetrics
                        font: fullTextTip.font
                    }
                }
            }
        }
    }
}
