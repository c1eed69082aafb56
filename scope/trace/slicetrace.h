#ifndef SLICETRACE_H
#define SLICETRACE_H

#include <QPointF>
#include <QtNumeric>
#include <QVector>

#include "samplebuffer.h"

class CoverageCanvas;

// How a channel's (time, value) points map to pixels: x = left + (time - minX) * scaleX,
// y = bottom - (value - minY) * scaleY.
struct TraceMapping
{
    double left;
    double bottom;
    double minX;
    double minY;
    double scaleX;
    double scaleY;

    QPointF map(const QPointF &point) const { return QPointF(left + (point.x() - minX) * scaleX, mapY(point.y())); }
    double mapY(double value) const { return bottom - (value - minY) * scaleY; }
};

inline bool isFinitePoint(const QPointF &point)
{
    return qIsFinite(point.x()) && qIsFinite(point.y());
}

// Slices per pixel column for `points` points over `columns` columns: two to eight, more
// only while they keep about four points or more each.
int slicesPerColumn(qint64 points, int columns);

// Traces the points first..last of a channel on `canvas` (begun on the clip) slice by
// slice of its pixel columns. Slices of up to three points are stroked point to point; a
// slice whose points go one way is one stroke from its first to its last point; a slice
// that goes up and down is laid as vertical runs: from its highest point to the next
// highest and from its lowest to the next lowest only the extreme point's own strokes
// cross, and the rows between take as many crossings as the rest of its travel makes on
// average. A rising buffer is sliced by search, any other point by point in its order.
// Points whose mapping is not finite are left out.
void traceSlices(CoverageCanvas &canvas, const PointSeries &points, int first, int last,
                 const TraceMapping &mapping, bool rising, int columns);

#endif // SLICETRACE_H
