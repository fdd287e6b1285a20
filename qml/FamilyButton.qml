import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// One family's button: its name cut with an ellipsis when it does not fit and
// shown whole in a tooltip, as narrow as the name allows and never wider than
// maximumWidth asks for. The name is laid out as the context property jsoncare
// bounds it.
Button {
    id: familyButton
    objectName: "familyButton"

    // The widest the button asks for.
    property real maximumWidth: Infinity

    checkable: true

    implicitWidth: Math.min(maximumWidth, Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                                   implicitContentWidth + leftPadding + rightPadding))

    contentItem: CatalogueLabel {
        objectName: "familyButtonLabel"
        text: jsoncare.shownText(familyButton.text)
        horizontalAlignment: Text.AlignHCenter
        // As the style colours a button's text.
        color: familyButton.enabled && (familyButton.down || familyButton.checked || familyButton.highlighted)
               ? familyButton.palette.brightText : familyButton.palette.buttonText
    }
}
