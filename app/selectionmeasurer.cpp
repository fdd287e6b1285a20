/*
 * Measures the selected stretch of the recording in the background and formats the outcome for a
 * table and for the clipboard. Each change takes a new number in asked and, while there is a
 * selection, marks the result as pending and queues a job. The job's answer comes back by a queued
 * call to the object's thread, where it is kept only if its number is still the latest. names and
 * values build parallel lists that are read by position, so both must add their entries in the
 * same order.
 */
#include "app/selectionmeasurer.h"

#include "plots/plotselection.h"
#include "recording/track.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {

// Decimal commas and no group separator, as spreadsheets read pasted French numbers.
QString number(double value, int decimals)
{
    static const QLocale french = [] {
        QLocale locale(QLocale::French, QLocale::France);
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale;
    }();
    if (std::isnan(value))
        return QString::fromUtf8("—");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    return french.toString(value, 'f', decimals);
}

} // namespace

SelectionMeasurer::SelectionMeasurer(PlotSelection* selection, QWidget* firstPlot, QWidget* secondPlot, QObject* parent)
    : QObject(parent)
    , selection(selection)
    , plots{firstPlot, secondPlot}
{
    pool.setMaxThreadCount(1);
    connect(selection, &PlotSelection::changed, this, &SelectionMeasurer::measure);
}

SelectionMeasurer::~SelectionMeasurer()
{
    // A job holds this and posts its answer to it, so the object must outlive the job.
    pool.waitForDone();
}

bool SelectionMeasurer::measuring() const
{
    return pending;
}

void SelectionMeasurer::measure()
{
    // Counted even when the selection is gone, so that an answer still on its way for the old one
    // is dropped.
    const quint64 token = ++asked;
    if (!selection->active()) {
        pending = false;
        emit rowsChanged();
        return;
    }
    pending = true;
    emit rowsChanged();
    // The samples are shared with the record, not copied.
    const Track::Recording recording = Track::instance()->recording();
    // Read here and captured by value, so that the job never touches the selection from its own
    // thread.
    const double start = selection->start();
    const double end = selection->end();
    const double low = selection->hasBand() ? selection->lowHz() : 0;
    const double high = selection->hasBand() ? selection->highHz() : 0;
    // A drag changes the selection at every pointer move: the measurements
    // still waiting are of ranges already left behind.
    pool.clear();
    pool.start([this, token, recording, start, end, low, high] {
        const SelectionMeasurement measured = SelectionMeasurement::measure(
            recording.data.constData(), recording.data.size(), recording.format.sampleRate(), start, end, low, high);
        QMetaObject::invokeMethod(
            this,
            [this, token, measured] {
                // Runs on the object's thread, as measure does, so asked needs no lock. If answer
                // 6 arrives when asked is 7, it is dropped and pending stays as the later call set
                // it.
                if (token != asked)
                    return;
                result = measured;
                pending = false;
                emit rowsChanged();
                // Comes after pending is cleared, since the copied text would otherwise hold
                // waiting marks.
                if (copyWhenDone) {
                    copyWhenDone = false;
                    putOnClipboard();
                }
            },
            Qt::QueuedConnection);
    });
}

QStringList SelectionMeasurer::names(bool forText) const
{
    const QString seconds = forText ? QStringLiteral(" (s)") : QString();
    const QString ms = forText ? QStringLiteral(" (ms)") : QString();
    const QString hertz = forText ? QStringLiteral(" (Hz)") : QString();
    const QString dbfs = forText ? QStringLiteral(" (dB FS)") : QString();
    QStringList list{QString::fromUtf8("Début") + seconds, QStringLiteral("Fin") + seconds,
                     QString::fromUtf8("Durée") + ms};
    if (selection->hasBand())
        list << QString::fromUtf8("Fréquence basse") + hertz << QString::fromUtf8("Fréquence haute") + hertz;
    list << QString::fromUtf8("Fréquence de crête") + hertz << QStringLiteral("Niveau de crête") + dbfs
         << QStringLiteral("Niveau RMS") + dbfs;
    return list;
}

QStringList SelectionMeasurer::values(bool forText) const
{
    // Joins value and unit with a narrow no-break space; a dash for a missing value takes no unit,
    // and copied values stay bare because the header names the units.
    const auto unit = [forText](const QString& value, const char* name) {
        return forText || value == QString::fromUtf8("—") ? value : value + QChar(0x202f) + QString::fromUtf8(name);
    };
    QStringList list{unit(number(selection->start(), 3), "s"), unit(number(selection->end(), 3), "s"),
                     unit(number(selection->duration() * 1000, 1), "ms")};
    if (selection->hasBand())
        list << unit(number(selection->lowHz(), 0), "Hz") << unit(number(selection->highHz(), 0), "Hz");
    // The ends, duration and band come straight from the selection, so only the three measured
    // values have to wait.
    if (pending) {
        const QString waiting = QString::fromUtf8("…");
        list << waiting << waiting << waiting;
    } else {
        list << unit(number(result.peakHz, 1), "Hz") << unit(number(result.peakLevel, 1), "dB FS")
             << unit(number(result.rmsLevel, 1), "dB FS");
    }
    return list;
}

QVariantList SelectionMeasurer::rows() const
{
    QVariantList list;
    if (!selection->active())
        return list;
    const QStringList shownNames = names(false);
    const QStringList shownValues = values(false);
    const QStringList plain = values(true);
    const auto row = [&list](const QString& name, const QString& value) {
        list.append(QVariant(QVariantList{name, value}));
    };
    // The ends of the range, and of the band, share a row, so that the table
    // stays short enough for the window's smallest height.
    const QString unitSpace(QChar(0x202f));
    const QString dash = QString::fromUtf8(" – ");
    // From 1.5 to 2.25 s, with a duration of 0.75 s, this reads 1,500 – 2,250 s (750,0 ms).
    row(QStringLiteral("Temps"),
        plain.at(0) + dash + plain.at(1) + unitSpace + QStringLiteral("s (") + shownValues.at(2) + QLatin1Char(')'));
    int next = 3;
    if (selection->hasBand()) {
        row(QStringLiteral("Bande"), plain.at(3) + dash + plain.at(4) + unitSpace + QStringLiteral("Hz"));
        // Positions 3 and 4 hold the band when there is one, so the measured values start at 5
        // instead of 3.
        next = 5;
    }
    for (int i = next; i < shownNames.size(); ++i)
        row(shownNames.at(i), shownValues.at(i));
    return list;
}

QString SelectionMeasurer::text() const
{
    if (!selection->active())
        return QString();
    return names(true).join(QLatin1Char('\t')) + QLatin1Char('\n') + values(true).join(QLatin1Char('\t'))
           + QLatin1Char('\n');
}

QImage SelectionMeasurer::picture() const
{
    QWidget* top = plots[0];
    QWidget* bottom = plots[1];
    // Positions are taken in the window, since the widgets may have different parents, and read at
    // each call so that the picture follows a swap.
    if (top->mapTo(top->window(), QPoint()).y() > bottom->mapTo(bottom->window(), QPoint()).y())
        std::swap(top, bottom);
    const QImage upper = top->grab().toImage();
    const QImage lower = bottom->grab().toImage();
    QImage image(qMax(upper.width(), lower.width()), upper.height() + lower.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, upper);
    painter.drawImage(0, upper.height(), lower);
    return image;
}

void SelectionMeasurer::copy()
{
    if (!selection->active())
        return;
    if (pending) {
        copyWhenDone = true;
        return;
    }
    putOnClipboard();
}

void SelectionMeasurer::putOnClipboard()
{
    auto* data = new QMimeData;
    data->setText(text());
    data->setImageData(picture());
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}
