#ifndef KORIMO_MENUVIEW_H
#define KORIMO_MENUVIEW_H

// The QML view that shows the menu document. It asks the window's layout for at
// least the width the document says its columns need (its root's minimumWidth),
// so that opening the configuration panel on a small screen neither squeezes the
// other columns nor clips the panel. Its engine reads the species pictures
// through the picture provider, off the GUI thread. Owned by the main window;
// GUI thread only.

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

private slots:
    void followRootObject();
    void contentWidthChanged();

private:
    // Owned by the engine.
    PictureProvider* pictures = nullptr;
};

#endif
