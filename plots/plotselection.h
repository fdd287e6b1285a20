#ifndef KORIMO_PLOTSELECTION_H
#define KORIMO_PLOTSELECTION_H

// The part of the recording the user picked out on the plots: a time range, in
// seconds from the start, and on the spectrogram optionally a frequency band,
// in Hz. Both plots draw it, the measurements read it and the playback may
// play it. Empty until a range is set, and again once cleared. Owned by the
// main window, which publishes it to the menu as "selection"; GUI thread only.

#include <QObject>

class PlotSelection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(double start READ start NOTIFY changed)
    Q_PROPERTY(double end READ end NOTIFY changed)
    Q_PROPERTY(bool hasBand READ hasBand NOTIFY changed)
    Q_PROPERTY(double lowHz READ lowHz NOTIFY changed)
    Q_PROPERTY(double highHz READ highHz NOTIFY changed)

public:
    explicit PlotSelection(QObject* parent = nullptr);

    // Whether a time range of some length is selected.
    bool active() const;
    double start() const;
    double end() const;
    double duration() const;
    // Whether a frequency band narrows the time range (a box on the spectrogram).
    bool hasBand() const;
    double lowHz() const;
    double highHz() const;

public slots:
    // The ends may come in either order; a range of no length clears the selection.
    void setRange(double startSeconds, double endSeconds);
    void setBox(double startSeconds, double endSeconds, double lowHz, double highHz);
    void clear();

signals:
    // Any change of the range or the band, clearing included.
    void changed();

private:
    void set(double startSeconds, double endSeconds, bool band, double low, double high);

    double from = 0;
    double to = 0;
    bool band = false;
    double low = 0;
    double high = 0;
};

#endif
