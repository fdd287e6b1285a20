#ifndef KORIMO_DISPLAYFAILURE_H
#define KORIMO_DISPLAYFAILURE_H

// Watches the creation of the application object. When no display can be
// reached (DISPLAY unset or wrong under X11), Qt warns in English and aborts
// with a core dump; while an object of this class lives, that abort becomes a
// French line on the standard error and status 1, and Qt's warnings about its
// platform plugins are held back, to be passed on if the display came up
// after all. Lives on main()'s stack around the construction of QApplication,
// GUI thread.

#include <QString>
#include <QtGlobal>

class DisplayFailure
{
public:
    DisplayFailure();
    DisplayFailure(const DisplayFailure&) = delete;
    DisplayFailure& operator=(const DisplayFailure&) = delete;
    ~DisplayFailure();

    // The French line said for a platform that could not start, given the
    // display variable as it was.
    static QString reason(const QString& platform, const QString& display);

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
};

#endif
