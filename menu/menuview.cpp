#include "menu/menuview.h"

#include "menu/pictureprovider.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QScreen>
#include <QtMath>

// The menu engine's warnings: off by default, so that the terminal keeps its one
// line; QT_LOGGING_RULES="korimo.menu.warning=true" shows them to whoever works
// on the menu.
Q_LOGGING_CATEGORY(menuLog, "korimo.menu", QtCriticalMsg)

namespace {
const char* const minimumSizeProperties[] = {"minimumWidth", "minimumHeight"};

// A picture that cannot be read leaves its place empty without a message; that
// is the one warning the menu expects.
bool isMissingPicture(const QQmlError& error)
{
    const QString text = error.description();
    return text.startsWith(QLatin1String("QML Image: Cannot open"))
           || text.startsWith(QLatin1String("QML Image: Failed to get image from provider"));
}

// No picture is shown larger than the largest screen, in device pixels.
QSize largestScreen()
{
    QSize largest;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens)
        largest = largest.expandedTo(screen->size() * screen->devicePixelRatio());
    return largest.isEmpty() ? QSize(3840, 2160) : largest;
}
} // namespace

MenuView::MenuView(QWidget* parent)
    : QQuickWidget(parent)
{
    pictures = new PictureProvider(largestScreen());
    engine()->addImageProvider(QLatin1String(PictureProvider::name), pictures);
    engine()->setOutputWarningsToStandardError(false);
    connect(engine(), &QQmlEngine::warnings, this, [](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors) {
            if (!isMissingPicture(error))
                qCWarning(menuLog).noquote() << error.toString();
        }
    });
    connect(this, &QQuickWidget::statusChanged, this, &MenuView::followRootObject);
}

MenuView::~MenuView()
{
    // The engine goes with the base class and waits for its picture-loading
    // thread: a huge picture still being decoded must not hold the window's
    // teardown up.
    pictures->stop();
}

QSize MenuView::minimumSizeHint() const
{
    const QQuickItem* root = rootObject();
    if (!root)
        return QSize(0, 0);
    const qreal width = root->property(minimumSizeProperties[0]).toReal();
    const qreal height = root->property(minimumSizeProperties[1]).toReal();
    return QSize(qMax(0, qCeil(width)), qMax(0, qCeil(height)));
}

QSize MenuView::sizeHint() const
{
    // The document's own size is only where it starts (half the screen); the
    // window's layout decides the rest.
    return minimumSizeHint();
}

void MenuView::followRootObject()
{
    QQuickItem* root = rootObject();
    if (!root)
        return;
    const QMetaObject* meta = root->metaObject();
    for (const char* name : minimumSizeProperties) {
        const int index = meta->indexOfProperty(name);
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        if (property.hasNotifySignal())
            connect(root, property.notifySignal(), this,
                    metaObject()->method(metaObject()->indexOfSlot("contentSizeChanged()")), Qt::UniqueConnection);
    }
    contentSizeChanged();
}

void MenuView::contentSizeChanged()
{
    updateGeometry();
    emit minimumSizeChanged();
}
