#ifndef KORIMO_AUDIOWIDGET_H
#define KORIMO_AUDIOWIDGET_H

// Waveform view: the current recording's sample values against time, under a
// title line with the species' name, on a level axis that holds its peaks. Reads the shared Track record on each new
// track. Owned by the main window (through its layout); GUI thread only.

#include "plots/abstractplot.h"

class AudioWidget : public AbstractPlot
{
    Q_OBJECT

public:
    explicit AudioWidget();

    // Shows no recording: no points and an empty title.
    void clearTrack();

public slots:
    void updateGraph();
    void setLoadedFileLabel();

private:
    // Time and level of the sample nearest the given time; empty off the recording.
    QString readoutAt(double time) const;

    // Shows the species' name in the title, cut with an ellipsis to the
    // plot's width, so that a long name never runs past the plot's edges.
    void fitTitle();
    // The level axis: ±0.7, or ±(the peak + 5 %) for a recording louder than that.
    void showLevelsUpTo(double peak);

    QCPTextElement* title = nullptr;
    // The whole name the title shows.
    QString titleText;
};

#endif
