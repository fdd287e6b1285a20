// korimo-iconrender <icons/korimo dir>
// korimo-iconrender --application <hicolor dir>
//
// Draws the icons of the "korimo" theme: black glyphs on transparent ground,
// 32x32 in 32x32/ and, for the transport icons, 64x64 in 32x32@2/. With
// --application, draws the program's own icon for the desktop into
// <N>x<N>/apps/korimo.png at the sizes desktops look for. Every glyph is drawn
// as vectors on a 32-unit grid and scaled, so the larger icons are as sharp as
// the small ones rather than enlarged copies.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <functional>

namespace {

using Glyph = std::function<void(QPainter&)>;

const QColor ink(Qt::black);

QPainterPath triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

// Filled shape whose corners are softened by a thin outline with round joins.
void fillSoft(QPainter& painter, const QPainterPath& path, qreal rounding = 1.5)
{
    painter.setPen(QPen(ink, rounding, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(ink);
    painter.drawPath(path);
}

void bar(QPainter& painter, const QRectF& rect)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(rect, 1.0, 1.0);
}

void drawPlay(QPainter& p)
{
    fillSoft(p, triangle({10.5, 7}, {10.5, 25}, {25.5, 16}));
}

void drawPause(QPainter& p)
{
    bar(p, QRectF(9, 7, 5, 18));
    bar(p, QRectF(18, 7, 5, 18));
}

void drawStop(QPainter& p)
{
    bar(p, QRectF(8, 8, 16, 16));
}

void drawNext(QPainter& p)
{
    fillSoft(p, triangle({5, 9}, {5, 23}, {16, 16}));
    fillSoft(p, triangle({16, 9}, {16, 23}, {27, 16}));
}

void drawPrevious(QPainter& p)
{
    fillSoft(p, triangle({27, 9}, {27, 23}, {16, 16}));
    fillSoft(p, triangle({16, 9}, {16, 23}, {5, 16}));
}

void drawRepeat(QPainter& p)
{
    // Two bent arrows, each turning one corner of a rounded rectangle: the top
    // one runs up the left side and right along the top, the bottom one down
    // the right side and left along the bottom.
    const qreal width = 2.5;
    const qreal radius = 4.5;
    QPen pen(ink, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);

    QPainterPath top;
    top.moveTo(6, 19);
    top.lineTo(6, 10 + radius);
    top.arcTo(QRectF(6, 10, 2 * radius, 2 * radius), 180, -90);
    top.lineTo(21, 10);
    p.drawPath(top);

    QPainterPath bottom;
    bottom.moveTo(26, 13);
    bottom.lineTo(26, 22 - radius);
    bottom.arcTo(QRectF(26 - 2 * radius, 22 - 2 * radius, 2 * radius, 2 * radius), 0, -90);
    bottom.lineTo(11, 22);
    p.drawPath(bottom);

    fillSoft(p, triangle({20.5, 5.5}, {20.5, 14.5}, {27, 10}), 1.0);
    fillSoft(p, triangle({11.5, 17.5}, {11.5, 26.5}, {5, 22}), 1.0);
}

void drawPlus(QPainter& p)
{
    bar(p, QRectF(7, 14.5, 18, 3));
    bar(p, QRectF(14.5, 7, 3, 18));
}

void drawMinus(QPainter& p)
{
    bar(p, QRectF(7, 14.5, 18, 3));
}

void drawMagnifier(QPainter& p, bool plus)
{
    const QPointF centre(13, 13);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 2.5));
    p.drawEllipse(centre, 8.5, 8.5);
    p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(26.5, 26.5));

    bar(p, QRectF(8.5, 12, 9, 2));
    if (plus)
        bar(p, QRectF(12, 8.5, 2, 9));
}

// The program's icon: a waveform in the colour the program draws it with, on
// the dark slate of its checked buttons.
void drawApplication(QPainter& p)
{
    p.setPen(Qt::NoPen);
    QLinearGradient ground(0, 2, 0, 30);
    ground.setColorAt(0, QColor(0x5a, 0x63, 0x70));
    ground.setColorAt(1, QColor(0x2e, 0x35, 0x3f));
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);

    // Half-heights of the bars, a call that swells and fades.
    const qreal heights[] = {1.5, 3, 6, 10, 7, 11.5, 8, 5, 9, 4, 2, 1};
    const int count = int(sizeof heights / sizeof heights[0]);
    const qreal step = 22.0 / count;
    p.setBrush(QColor(0x66, 0xde, 0xff));
    for (int i = 0; i < count; ++i) {
        const qreal x = 5 + i * step;
        p.drawRoundedRect(QRectF(x + 0.2, 16 - heights[i], step - 0.4, 2 * heights[i]), 0.6, 0.6);
    }
}

struct Icon
{
    const char* name;
    Glyph draw;
    bool doubleSize;
};

bool render(const Icon& icon, int pixels, const QString& path)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / 32.0, pixels / 32.0);
    icon.draw(painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG");
}

} // namespace

int main(int argc, char* argv[])
{
    // Drawing into images needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--application")) {
        const QDir hicolor(arguments.at(2));
        const Icon application{"korimo", drawApplication, false};
        for (const int pixels : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QString folder = QStringLiteral("%1x%1/apps").arg(pixels);
            if (!hicolor.mkpath(folder) || !render(application, pixels, hicolor.filePath(folder + "/korimo.png"))) {
                err << "korimo-iconrender: cannot write " << hicolor.filePath(folder + "/korimo.png") << '\n';
                return 1;
            }
        }
        return 0;
    }
    if (arguments.size() != 2) {
        err << "usage: korimo-iconrender <icons/korimo dir>\n"
               "       korimo-iconrender --application <hicolor dir>\n";
        return 2;
    }
    const QDir theme(arguments.at(1));
    for (const char* directory : {"32x32", "32x32@2"}) {
        if (!theme.mkpath(QString::fromLatin1(directory))) {
            err << "korimo-iconrender: cannot create " << theme.filePath(QString::fromLatin1(directory)) << '\n';
            return 1;
        }
    }

    const Icon icons[] = {
        {"play", drawPlay, true},
        {"pause", drawPause, true},
        {"stop", drawStop, true},
        {"next", drawNext, true},
        {"previous", drawPrevious, true},
        {"repeat", drawRepeat, true},
        {"plus", drawPlus, false},
        {"moins", drawMinus, false},
        {"zoomPx", [](QPainter& p) { drawMagnifier(p, true); }, false},
        {"zoomPy", [](QPainter& p) { drawMagnifier(p, false); }, false},
    };
    for (const Icon& icon : icons) {
        const QString file = QString::fromLatin1(icon.name) + QStringLiteral(".png");
        if (!render(icon, 32, theme.filePath(QStringLiteral("32x32/") + file))
            || (icon.doubleSize && !render(icon, 64, theme.filePath(QStringLiteral("32x32@2/") + file)))) {
            err << "korimo-iconrender: cannot write the icon " << icon.name << '\n';
            return 1;
        }
    }
    return 0;
}
