// The embedded application style sheet and menu document: their resource paths,
// the sheet's rules in order with their exact values, and the main window's
// background that the first rule paints. Pinned value by value because the
// plots' own background colour (#dfe4ea) and the menu's look are matched to
// these rules, and the acceptance test's screenshots judge the result.

#include "app/mainwidget.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One "selector { ... }" block of the sheet. The declarations are a list of pairs and not a map,
// so their order and any repeated property survive into the comparison in rule().
struct Rule
{
    QString selector;
    QList<QPair<QString, QString>> declarations;
};

// Gives an empty string when the resource cannot be opened. parseSheet() then finds no rules, and
// tenRules() and rule() fail on the empty list.
QString readSheet()
{
    QFile file(QStringLiteral(":/qml/design.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

// A plain reading of the sheet: selector, then "property: value;" pairs, with
// comments removed and white space around names and values trimmed.
QList<Rule> parseSheet(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QList<Rule> rules;
    int position = 0;
    while (true) {
        // Position stays just past the last closed block. Blocks are taken as flat: the first "}"
        // after a "{" ends it.
        const int open = text.indexOf(QLatin1Char('{'), position);
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        Rule rule;
        // Everything between the previous "}" and this "{" is the selector, so stray text there
        // shows up as a wrong selector instead of being dropped.
        rule.selector = text.mid(position, open - position).trimmed();
        const QStringList declarations =
            text.mid(open + 1, close - open - 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& declaration : declarations) {
            // The split drops only pieces of no length. The line break between the last ";" and
            // the "}" is a piece too, and would otherwise become a declaration without a name.
            if (declaration.trimmed().isEmpty())
                continue;
            // Only the first colon separates, since gradient values hold colons of their own:
            // "background: qlineargradient(x1:0, y1:0)" gives "background" and
            // "qlineargradient(x1:0, y1:0)". Without a colon the index is -1, and the whole piece
            // becomes both name and value, so it still shows up in the comparison.
            const int colon = declaration.indexOf(QLatin1Char(':'));
            rule.declarations.append({declaration.left(colon).trimmed(), declaration.mid(colon + 1).trimmed()});
        }
        rules.append(rule);
        position = close + 1;
    }
    // A block that is never closed ends the loop without moving position, so its selector and body
    // are still in the tail. The extra entry makes the list of selectors differ in tenRules().
    if (!text.mid(position).trimmed().isEmpty())
        rules.append({QStringLiteral("<unparsed tail>"), {}});
    return rules;
}

using Declarations = QList<QPair<QString, QString>>;

} // namespace

// Needed for a test data column of this type. The alias is needed as well: the comma inside
// QPair<QString, QString> would split the macro's argument in two.
Q_DECLARE_METATYPE(Declarations)

class TestStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void embeddedFiles();
    void tenRules();
    void rule_data();
    void rule();
    void qtReadsTheSheet();
    void mainWindowBackground();

private:
    // Filled once by initTestCase(), which Qt Test runs before the other slots, and only read
    // afterwards by tenRules() and rule().
    QList<Rule> rules;
};

void TestStyleSheet::initTestCase()
{
    // Qt Quick Controls takes its style when the first document importing it is loaded, so this
    // has to come before any window is built.
    QQuickStyle::setStyle(QStringLiteral("Imagine"));
    QIcon::setThemeName(QStringLiteral("korimo"));
    rules = parseSheet(readSheet());
}

void TestStyleSheet::embeddedFiles()
{
    QFile sheet(QStringLiteral(":/qml/design.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    const QByteArray bytes = sheet.readAll();
    QVERIFY(!bytes.isEmpty());
    // Read as Latin-1 up to the first zero byte: there must be none inside.
    QVERIFY(!bytes.contains('\0'));

    // The menu document is carried as source, at the path its URL names.
    QFile menu(QStringLiteral(":/qml/soundsMenu.qml"));
    QVERIFY(menu.open(QIODevice::ReadOnly));
    QVERIFY(menu.readAll().contains("import QtQuick.Controls.Imagine 2.3"));
}

// Compares the whole list, so a missing, added or moved rule fails. Order has a meaning in the
// sheet: between selectors of equal weight, such as the handle's ":hover" and ":disabled", Qt lets
// the later one win. The indexes in rule_data() rely on the same order.
void TestStyleSheet::tenRules()
{
    QStringList selectors;
    for (const Rule& rule : qAsConst(rules))
        selectors.append(rule.selector);
    QCOMPARE(selectors,
             QStringList({"MainWidget", "QSlider::groove:horizontal", "QSlider::sub-page:vertical",
                          "QSlider::add-page:vertical", "QSlider::handle:vertical", "QSlider::handle:vertical:hover",
                          "QSlider::sub-page:vertical:disabled", "QSlider::add-page:vertical:disabled",
                          "QSlider::handle:vertical:disabled", "QToolButton"}));
}

// Each index is a position in the list that tenRules() checks, so a rule inserted in the sheet
// shifts the indexes after it. Values are compared as text: "x1: 0" and "x1:0" mean the same to Qt
// but differ here, as does the case of "QLinearGradient".
void TestStyleSheet::rule_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Declarations>("declarations");

    QTest::newRow("MainWidget")
        << 0
        << Declarations{{"background-color", "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff, stop:0.5 #dfe4ea)"}};
    QTest::newRow("groove") << 1
                            << Declarations{{"border", "1px solid #bbb"},
                                            {"background", "white"},
                                            {"width", "50px"},
                                            {"border-radius", "4px"}};
    // The adjacent literals join into a single value. The space before the closing quote is part
    // of it.
    QTest::newRow("sub-page") << 2
                              << Declarations{{"background",
                                               "QLinearGradient( x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #fff, "
                                               "stop: 0.4999 #eee, stop: 0.5 #ddd, stop: 1 #eee )"},
                                              {"border", "1px solid #777"},
                                              {"width", "10px"},
                                              {"border-radius", "4px"}};
    QTest::newRow("add-page") << 3
                              << Declarations{{"background",
                                               "QLinearGradient( x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #78d, "
                                               "stop: 0.4999 #46a, stop: 0.5 #45a, stop: 1 #238 )"},
                                              {"border", "1px solid #777"},
                                              {"width", "10px"},
                                              {"border-radius", "4px"}};
    QTest::newRow("handle") << 4
                            << Declarations{
                                   {"background", "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #eee, stop:1 #ccc)"},
                                   {"border", "1px solid #777"},
                                   {"height", "13px"},
                                   {"margin-top", "-2px"},
                                   {"margin-bottom", "-2px"},
                                   {"border-radius", "4px"}};
    QTest::newRow("handle hover") << 5
                                  << Declarations{{"background",
                                                   "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #fff, stop:1 #ddd)"},
                                                  {"border", "1px solid #444"},
                                                  {"border-radius", "4px"}};
    QTest::newRow("sub-page disabled") << 6 << Declarations{{"background", "#bbb"}, {"border-color", "#999"}};
    QTest::newRow("add-page disabled") << 7 << Declarations{{"background", "#eee"}, {"border-color", "#999"}};
    QTest::newRow("handle disabled") << 8
                                     << Declarations{{"background", "#eee"},
                                                     {"border", "1px solid #aaa"},
                                                     {"border-radius", "4px"}};
    QTest::newRow("tool button")
        << 9
        << Declarations{{"width", "75px"},
                        {"height", "75px"},
                        {"border", "1px solid #aaa"},
                        {"border-radius", "37px"},
                        {"background", "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e7e9ee, stop:1 #dfe4ea)"}};
}

void TestStyleSheet::rule()
{
    QFETCH(int, index);
    QFETCH(Declarations, declarations);

    // Stops the row before at() is called out of range, as happens with index 0 when the sheet
    // could not be read.
    QVERIFY(index < rules.size());
    QCOMPARE(rules.at(index).declarations, declarations);
}

void TestStyleSheet::qtReadsTheSheet()
{
    // Qt reports a sheet it cannot parse when it first applies it.
    static QStringList complaints;
    // The list is static because a message handler is a plain function pointer, so the lambda
    // cannot capture a local. A static keeps its content between calls, hence the clearing.
    complaints.clear();
    // From here until the old handler is back, a message of any type counts as a complaint, not
    // only those about the sheet.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { complaints.append(message); });
    qApp->setStyleSheet(readSheet());
    {
        // Polishing makes the style sheet apply to this widget without showing it. The block
        // destroys the widget before the sheet is taken away.
        QWidget widget;
        widget.ensurePolished();
    }
    qApp->setStyleSheet(QString());
    // The old handler comes back before the check, because a failing QVERIFY2 returns at once and
    // would leave the collecting handler installed for the following tests.
    qInstallMessageHandler(previous);
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(QLatin1Char('\n'))));
}

void TestStyleSheet::mainWindowBackground()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    qApp->setStyleSheet(readSheet());
    {
        // The data directory named here does not exist in the fresh temporary directory, so the
        // window opens without any data. The block closes the window while the sheet is still set
        // and the directory still exists.
        MainWidget window(empty.path() + QStringLiteral("/data"));
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grab().toImage();
        // The layout's margins are the window's own area: white at the top edge,
        // the gradient's end colour from half height down.
        const QColor top = image.pixelColor(image.width() / 2, 1);
        // With 600 rows the fade ends at row 300, so row 1 is about 1/300 of the way from white:
        // red has dropped from 255 by about 0.1 towards 223. The limit 0xfa (250) leaves room for
        // rounding.
        QVERIFY2(top.red() >= 0xfa && top.green() >= 0xfa && top.blue() >= 0xfa, qPrintable(top.name()));
        // Past its last stop the gradient keeps that stop's colour, so an exact comparison holds.
        // With 600 rows, this reads row 598 and the next check row 450 in the left margin, both
        // below row 300.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 2).name(), QStringLiteral("#dfe4ea"));
        QCOMPARE(image.pixelColor(1, image.height() * 3 / 4).name(), QStringLiteral("#dfe4ea"));
    }
    // The sheet belongs to the application and would otherwise style the widgets of later tests.
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(TestStyleSheet)
#include "tst_stylesheet.moc"
