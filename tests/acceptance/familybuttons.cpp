// korimo-family-buttons SCREENSHOT
//
// Counts the family buttons on a screenshot of the whole korimo window, as the
// acceptance test tells them apart: blocks of the buttons' resting or checked
// colour in the left column of the top row. Prints "<buttons> <checked>".
// tools/package.sh judges the installed program with it.

#include "tests/acceptance/screenanalysis.h"

#include <QColor>
#include <QImage>
#include <QTextStream>

namespace {

const QColor buttonColour(170, 178, 189);
const QColor checkedButtonColour(101, 109, 120);

bool isButton(QRgb pixel, const QColor& colour)
{
    return screen::isNear(pixel, colour, 3);
}

// The buttons of one colour: rows of them, then the buttons of each row.
int countButtons(const QImage& image, const QRect& area, const QColor& colour)
{
    const auto matches = [&](QRgb pixel) { return isButton(pixel, colour); };
    int count = 0;
    for (const screen::Span& row : screen::bands(image, area, Qt::Horizontal, 20, 3, matches)) {
        const QRect strip(area.left(), row.first, area.width(), row.length());
        for (const screen::Span& button : screen::bands(image, strip, Qt::Vertical, 5, 3, matches))
            count += button.length() > 20 && row.length() > 10 ? 1 : 0;
    }
    return count;
}

} // namespace

int main(int argc, char* argv[])
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: korimo-family-buttons SCREENSHOT\n";
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        err << "korimo-family-buttons: cannot read " << argv[1] << '\n';
        return 1;
    }
    // The family buttons sit in the menu's left column, a fifth of the window wide.
    const QRect leftColumn(0, 0, image.width() / 5, image.height() / 2);
    const int checked = countButtons(image, leftColumn, checkedButtonColour);
    out << checked + countButtons(image, leftColumn, buttonColour) << ' ' << checked << '\n';
    return 0;
}
