#ifndef AXESMARKS_H
#define AXESMARKS_H

#include "zoomrecord.h"

#include <QColor>
#include <QLine>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

class QPainter;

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

// Paints the marks, labels in their channel's colour, and the plot's frame in the
// foreground colour; `labelRects` is refilled with the ink of the labels drawn.
void paintAxesMarks(QPainter *painter, const QVector<AxisMark> &marks, QSize size, const QColor &foreground,
                    const QVector<QColor> &labelColors, QVector<QRect> &labelRects);

// Draws an axis label unless it would run into a label already drawn (in `labelRects`,
// which it joins): cut by the edge of `size` or overlapping, it would read as another
// number. One that runs off is moved back inside, even over the plot, and left out only
// when the area is too small.
void drawAxisLabel(QPainter *painter, QSize size, QVector<QRect> &labelRects, const QRect &box, int flags,
                   const QString &text);

#endif // AXESMARKS_H
