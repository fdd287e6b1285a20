/*
 * Keeps a widget's visibility, stacking and geometry in step with the root item of a QML document.
 * load() and cover() may come in either order: both end in followOpening(), which shows the view
 * only once there is a visible root and a parent to cover.
 */
#include "menu/pictureoverlayview.h"

#include <QColor>
#include <QEvent>
#include <QQuickItem>
#include <QUrl>

PictureOverlayView::PictureOverlayView(QQmlEngine* engine)
    : QQuickWidget(engine, nullptr)
{
    // Drawn over the other widgets with what lies beneath showing through the
    // document's translucent background.
    setAttribute(Qt::WA_AlwaysStackOnTop);
    setClearColor(Qt::transparent);
    setFocusPolicy(Qt::NoFocus);
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    hide();
}

void PictureOverlayView::load()
{
    setSource(QUrl(QStringLiteral("qrc:/qml/PictureOverlay.qml")));
    if (QQuickItem* root = rootObject())
        connect(root, &QQuickItem::visibleChanged, this, &PictureOverlayView::followOpening);
    followOpening();
}

void PictureOverlayView::cover(QWidget* window)
{
    setParent(window);
    window->installEventFilter(this);
    setGeometry(window->rect());
    // setParent() hides a widget, so an overlay that is already open has to be shown again here.
    followOpening();
}

bool PictureOverlayView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QQuickWidget::eventFilter(watched, event);
}

void PictureOverlayView::followOpening()
{
    const QQuickItem* root = rootObject();
    const bool open = root && root->isVisible() && parentWidget();
    if (open) {
        setGeometry(parentWidget()->rect());
        // Siblings added or raised since the last opening would otherwise be stacked above it.
        raise();
    }
    setVisible(open);
}
