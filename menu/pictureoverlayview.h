#ifndef KORIMO_PICTUREOVERLAYVIEW_H
#define KORIMO_PICTUREOVERLAYVIEW_H

// The enlarged picture's view: a second view on the menu's QML engine that
// shows the document PictureOverlay over the whole main window, plots
// included. It is on screen exactly while the document's root is visible: the
// menu opens it through the context property "pictureOverlay" (that root), a
// click anywhere on it closes it. It never takes the keyboard focus, so the
// window's keys keep working while it is open. Owned by the main window, which
// deletes it before the menu's view and its engine; GUI thread.

#include <QQuickWidget>

class QEvent;
class QQmlEngine;

class PictureOverlayView : public QQuickWidget
{
    Q_OBJECT

public:
    explicit PictureOverlayView(QQmlEngine* engine);

    // Loads the document; the context properties it reads must be set.
    void load();
    // Makes the view a child of `window` that covers it at every size.
    void cover(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followOpening();
};

#endif
