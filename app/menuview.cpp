#include "menuview.h"

#include <QMetaProperty>
#include <QQuickItem>
#include <QtMath>

namespace {
const char minimumWidthProperty[] = "minimumWidth";
}

MenuView::MenuView(QWidget* parent)
    : QQuickWidget(parent)
{
    connect(this, &QQuickWidget::statusChanged, this, &MenuView::followRootObject);
}

QSize MenuView::minimumSizeHint() const
{
    const QQuickItem* root = rootObject();
    const qreal width = root ? root->property(minimumWidthProperty).toReal() : 0.0;
    return QSize(qMax(0, qCeil(width)), 0);
}

void MenuView::followRootObject()
{
    QQuickItem* root = rootObject();
    if (!root)
        return;
    const QMetaObject* meta = root->metaObject();
    const int index = meta->indexOfProperty(minimumWidthProperty);
    if (index < 0)
        return;
    const QMetaProperty property = meta->property(index);
    if (property.hasNotifySignal())
        connect(root, property.notifySignal(), this,
                metaObject()->method(metaObject()->indexOfSlot("contentWidthChanged()")),
                Qt::UniqueConnection);
    updateGeometry();
}

void MenuView::contentWidthChanged()
{
    updateGeometry();
}
