/*
 * Takes the place of Qt's message handler while an object lives and sorts messages three ways: the
 * fatal one about platform plugins ends the process, other non-fatal "qt.qpa." messages are
 * queued, and the rest go straight to the earlier handler. A message handler is a plain function,
 * so its state is at file scope and only one object may live at a time.
 */
#include "app/displayfailure.h"

#include <QByteArray>
#include <QList>
#include <QTextStream>

#include <unistd.h>

namespace {

QtMessageHandler previousHandler = nullptr;
// The platform warnings held back, with their type and category.
struct HeldMessage
{
    QtMsgType type;
    // A copy, because the message is replayed after the context that named the category is gone.
    QByteArray category;
    QString message;
};
QList<HeldMessage> held;

} // namespace

DisplayFailure::DisplayFailure()
{
    // With no handler installed, Qt returns its default one, so the result can be called without a
    // null test.
    previousHandler = qInstallMessageHandler(&DisplayFailure::handle);
}

DisplayFailure::~DisplayFailure()
{
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : qAsConst(held)) {
        // File, line and function were not kept; only the category is passed on.
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        previousHandler(message.type, context, message.message);
    }
    held.clear();
}

QString DisplayFailure::reason(const QString& platform, const QString& display)
{
    // A prefix test, so that a platform followed by parameters, "xcb:…", matches too.
    if (platform.startsWith(QLatin1String("xcb"))) {
        if (display.isEmpty())
            return QStringLiteral("korimo : aucun affichage n'est accessible (la variable DISPLAY n'est pas "
                                  "définie) ; korimo a besoin d'un écran pour ouvrir sa fenêtre.\n");
        return QStringLiteral("korimo : impossible de joindre l'affichage « ") + display
               + QStringLiteral(" » ; korimo a besoin d'un écran pour ouvrir sa fenêtre.\n");
    }
    return QStringLiteral("korimo : impossible d'ouvrir l'affichage « ") + platform
           + QStringLiteral(" » ; korimo a besoin d'un écran pour ouvrir sa fenêtre.\n");
}

void DisplayFailure::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    if (type == QtFatalMsg && message.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        QString platform = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
        if (platform.isEmpty())
            platform = QStringLiteral("xcb");
        // The temporary stream is flushed at the end of this statement, before _exit(), which
        // flushes nothing.
        QTextStream(stderr) << reason(platform, QString::fromLocal8Bit(qgetenv("DISPLAY")));
        // The application object is half made: nothing of it may be torn down.
        ::_exit(1);
    }
    // Fatal messages are not queued: Qt aborts once the handler returns, and they would be lost.
    if (category.startsWith("qt.qpa.") && type != QtFatalMsg) {
        held.append({type, category, message});
        return;
    }
    previousHandler(type, context, message);
}
