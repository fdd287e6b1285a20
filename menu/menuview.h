#ifndef KORIMO_MENUVIEW_H
#define KORIMO_MENUVIEW_H

// The QML view that shows the menu document. It asks the window's layout for at
// least the size the document says its columns need (its root's minimumWidth
// and minimumHeight), so that neither a small window nor the configuration
// panel squeezes a column below its content, and for no more: the layout's
// stretch shares out the rest. Its engine reads the species pictures through
// the picture provider, off the GUI thread. Owned by the main window; GUI
// thread only.

#include <QQuickWidget>
#include <QSize>

class PictureProvider;

class MenuView : public QQuickWidget
{
    Q_OBJECT

public:
    explicit MenuView(QWidget* parent = nullptr);
    ~MenuView() override;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    // The document's minimum size changed; minimumSizeHint() tells the new one.
    void minimumSizeChanged();

private slots:
    void followRootObject();
    void contentSizeChanged();

private:
    // Owned by the engine.
    PictureProvider* pictures = nullptr;
};

#endif
