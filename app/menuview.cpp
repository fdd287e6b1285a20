#include "menuview.h"

#include <QLoggingCategory>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QtMath>

// The menu engine's warnings: off by default, so that the terminal keeps its one
// line; QT_LOGGING_RULES="korimo.menu.warning=true" shows them to whoever works
// on the menu.
Q_LOGGING_CATEGORY(menuLog, "korimo.menu", QtCriticalMsg)

namespace {
const char minimumWidthProperty[] = "minimumWidth";

// A picture that cannot be read leaves its place empty without a message; that
// is the one warning the menu expects.
bool isMissingPicture(const QQmlError& error)
{
    const QString text = error.description();
    return text.startsWith(QLatin1String("QML Image: Cannot open"))
           || text.startsWith(QLatin1String("QML Image: Failed to get image from provider"));
}
}

MenuView::MenuView(QWidget* parent)
    : QQuickWidget(parent)
{
    engine()->setOutputWarningsToStandardError(false);
    connect(engine(), &QQmlEngine::warnings, this, [](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors) {
            if (!isMissingPicture(error))
                qCWarning(menuLog).noquote() << error.toString();
        }
    });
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
