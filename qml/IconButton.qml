import QtQuick 2.12
import QtQuick.Controls 2.12

// A plain button showing one icon of the theme at the size the icons are drawn
// at. The icon is chosen by the user of the component: IconButton { icon.name: "plus" }.
Button {
    icon.width: 32
    icon.height: 32
}
