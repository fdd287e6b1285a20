import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// A round transport button showing one icon of the theme; a narrow row shortens
// its neighbours, never the button.
RoundButton {
    Layout.minimumWidth: implicitWidth
    icon.width: 32
    icon.height: 32
}
