/*
 * Loads small QML documents into a MenuView and checks which messages reach Qt's message handler.
 * Each row supplies a document, the state of the logging category and the text expected. The
 * filter rules and the handler are set before the view exists and put back before the checks.
 */
#include "menu/menuview.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The menu view keeps the QML engine's warnings off the terminal unless its
// logging category is turned on, and never reports a picture that cannot be read.
class TestMenuView : public QObject
{
    Q_OBJECT

private slots:
    void warnings_data();
    void warnings();
};

namespace {
// At file scope because a Qt message handler is a plain function and cannot carry a list of its
// own.
QStringList recorded;

void record(QtMsgType, const QMessageLogContext&, const QString& message)
{
    recorded.append(message);
}
} // namespace

void TestMenuView::warnings_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("categoryOn");
    QTest::addColumn<QString>("expected");

    const QString scriptError = QStringLiteral(
        "import QtQuick 2.12\nItem { Component.onCompleted: undefinedFunction() }\n");
    const QString missingPicture = QStringLiteral(
        "import QtQuick 2.12\nImage { source: \"file:///nonexistent/korimo-test.png\" }\n");

    // An empty expected text means that no message at all may arrive.
    QTest::newRow("script error, category off") << scriptError << false << QString();
    QTest::newRow("script error, category on") << scriptError << true << QStringLiteral("undefinedFunction");
    QTest::newRow("missing picture, category on") << missingPicture << true << QString();
}

void TestMenuView::warnings()
{
    QFETCH(QString, document);
    QFETCH(bool, categoryOn);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("document.qml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document.toUtf8());
    file.close();

    QLoggingCategory::setFilterRules(categoryOn ? QStringLiteral("korimo.menu.warning=true") : QString());
    recorded.clear();
    const QtMessageHandler previous = qInstallMessageHandler(record);
    {
        // The inner scope destroys the view while the handler is still installed, so messages from
        // its teardown count too.
        MenuView view;
        view.setSource(QUrl::fromLocalFile(file.fileName()));
        // An image is read on a later turn of the event loop.
        QTest::qWait(100);
    }
    // Restored before the checks, because a failing check returns at once and would leave the
    // handler in place for later rows.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    if (expected.isEmpty()) {
        QVERIFY2(recorded.isEmpty(), qPrintable(recorded.join('\n')));
    } else {
        QCOMPARE(recorded.size(), 1);
        QVERIFY2(recorded.first().contains(expected), qPrintable(recorded.first()));
    }
}

QTEST_MAIN(TestMenuView)
#include "tst_menuview.moc"
