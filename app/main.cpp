#include "app/commandline.h"
#include "app/displayfailure.h"
#include "app/mainwidget.h"
#include "app/teardowndeadline.h"
#include "app/terminationsignals.h"
#include "picture/picturereader.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLatin1String>
#include <QQuickStyle>
#include <QScreen>

#include <optional>

int main(int argc, char* argv[])
{
    const CommandLine commandLine(CommandLine::argumentsOf(argc, argv), QDir::currentPath());
    if (commandLine.action() != CommandLine::Action::Run)
        return commandLine.answer(argc, argv);
    const QString dataDir = commandLine.dataDir();
    qDebug() << dataDir;

    // Nothing is written to disk: Qt Quick would otherwise keep the compiled menu
    // documents in the user's cache folder, and Qt its compiled OpenGL shaders.
    // Both must be turned off before the application object exists.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    PictureReader::capDecoderMemory();
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);

    TeardownDeadline deadline;
    std::optional<DisplayFailure> displayFailure(std::in_place);
    QApplication app(argc, argv);
    displayFailure.reset();
    const TerminationSignals terminationSignals;

    QFile styleFile(":/qml/design.qss");
    styleFile.open(QFile::ReadOnly);
    // Latin-1 up to the first zero byte.
    const QString styleSheet = QLatin1String(styleFile.readAll());

    QIcon::setThemeName("korimo");
    // Must be set before any QML is loaded.
    QQuickStyle::setStyle("Imagine");
    app.setStyleSheet(styleSheet);

    MainWidget window(dataDir);
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!screens.isEmpty()) {
        const QRect geometry = screens.first()->geometry();
        window.move(geometry.topLeft());
        window.resize(geometry.size());
    }
    window.show();
    const QStringList files = CommandLine::filesIn(QCoreApplication::arguments(), QDir::currentPath());
    if (!files.isEmpty())
        window.openFiles(files);

    const int status = app.exec();
    deadline.arm(status);
    return status;
}
