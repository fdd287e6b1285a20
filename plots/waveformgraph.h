#ifndef KORIMO_WAVEFORMGRAPH_H
#define KORIMO_WAVEFORMGRAPH_H

// The waveform's graph: a QCPGraph whose adaptive sampling of a long recording
// (tens of millions of points reduced to a few per pixel column) runs on
// several threads, with the very points the library's own pass gives. Owned
// by its QCustomPlot, as any plottable; drawn on the GUI thread.

#include <qcustomplot.h>

class WaveformGraph : public QCPGraph
{
    Q_OBJECT

public:
    explicit WaveformGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

protected:
    void getOptimizedLineData(QVector<QCPGraphData>* lineData, const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;
};

#endif
