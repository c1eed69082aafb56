#ifndef AXESMARKS_H
#define AXESMARKS_H

#include "zoomrecord.h"

#include <QLine>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

// The grid lines, ticks and axis labels of the trace widget's background, apart from the
// widget, in the order they are drawn (a label drawn first keeps its place).
struct AxisMark
{
    enum Kind { GridLine, Tick, Label };
    Kind kind = Tick;
    QLine line;    // grid lines and ticks
    int channel = 0; // labels: drawn in this channel's colour
    QRect box;
    int flags = 0;
    QString text;
};

struct AxesState
{
    const ZoomRecord &view;
    bool showGrid;
    bool scopeStopped;
    const QVector<bool> &visible;
    const QVector<uint> &decimals;
    const double *viewMinX;
};

// Grid and ticks follow CH1's tick counts; an axis without ticks gets neither ticks nor
// labels, and a channel without ticks of its own no labels. Empty without a plot area.
QVector<AxisMark> axesMarks(const AxesState &state, QSize size);

#endif // AXESMARKS_H
