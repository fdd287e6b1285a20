#ifndef KORIMO_SELECTIONMEASURER_H
#define KORIMO_SELECTIONMEASURER_H

// The measurements of the selection on the plots, as the menu shows them and
// as "Copier" puts them on the clipboard: start, end, duration, the band of a
// box, the peak frequency and the peak and RMS levels. They are worked out on
// a thread of the measurer's own pool from the recording the track record
// holds, again at each change of the selection or of the recording; a result
// overtaken by a later change is dropped. Owned by the main window, which
// publishes it to the menu as "measurements"; lives on the GUI thread, and
// its destructor waits for a measurement under way.

#include "analysis/selectionmeasurement.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariantList>

class PlotSelection;
class QWidget;

class SelectionMeasurer : public QObject
{
    Q_OBJECT
    // Pairs [name, value] in French for the menu's table: the range's ends
    // and duration in one, the band's ends in one, then one per measurement.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    // The plots are read for the clipboard's picture, the one higher in the
    // window first; none of the three is owned.
    SelectionMeasurer(PlotSelection* selection, QWidget* firstPlot, QWidget* secondPlot, QObject* parent = nullptr);
    ~SelectionMeasurer() override;

    QVariantList rows() const;
    // A header line and a line of values, tab-separated, with decimal commas;
    // empty without a selection.
    QString text() const;
    // Both plots as shown, one above the other as in the window.
    QImage picture() const;
    // Whether a measurement is under way.
    bool measuring() const;

public slots:
    // Puts the text and the picture on the clipboard, once the measurement
    // under way (if any) is done. Nothing without a selection.
    Q_INVOKABLE void copy();
    // Measures the selection on the recording the track record holds now.
    void measure();

signals:
    void rowsChanged();

private:
    // Names with units and values without, for the copied text; the shown
    // rows join them.
    QStringList names(bool forText) const;
    QStringList values(bool forText) const;
    void putOnClipboard();

    PlotSelection* selection = nullptr;
    QWidget* plots[2] = {nullptr, nullptr};
    SelectionMeasurement result;
    // Counts the measurements asked for; a result is taken only if none was
    // asked for since its own.
    quint64 asked = 0;
    bool pending = false;
    bool copyWhenDone = false;
    QThreadPool pool;
};

#endif
