#ifndef CURVEDRAWER_H
#define CURVEDRAWER_H

#include "samplebuffer.h"
#include "zoomrecord.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QPointF>
#include <QRect>
#include <QVector>

class QPainter;

// What one render pass draws: the trace widget's plot area and view, the image size and the
// channels' curves with their colours and visibility. Copies share the points.
struct RenderParameters
{
    QRect plotArea;
    ZoomRecord view;
    int imageWidth = 0;
    int imageHeight = 0;
    QVector<QColor> curveColors;
    QVector<bool> channelVisible;
    QMap<int, PointSeries> curves;
    // Per channel: its points rise in time, so the visible ones can be found by search.
    QVector<bool> curveRising;
};

struct CurveDrawOptions
{
    // Stroke only the points near the channel's time range (rising buffers only).
    bool visibleRangeOnly = true;
    // Draw into the painter's ARGB32 image by slices of pixel columns: a slice with more
    // than three points is stroked as one line or one vertical run (see CoverageCanvas).
    // Painters on other devices stroke every point.
    bool reducePerColumn = true;

    // Every point of every visible channel, as one polyline each.
    static CurveDrawOptions plain() { return {false, false}; }
};

// Draws the visible channels, clipped one pixel inside the plot area, each as a polyline
// with a solid pen of width 1 in its colour. A channel whose time or value span is 0 is
// not drawn, and no point whose mapping is not finite reaches the painter.
void drawCurves(QPainter *painter, const RenderParameters &parameters,
                const CurveDrawOptions &options = CurveDrawOptions());

// A transparent ARGB32 image of the parameters' size with the curves drawn antialiased.
QImage renderCurveImage(const RenderParameters &parameters,
                        const CurveDrawOptions &options = CurveDrawOptions());

#endif // CURVEDRAWER_H
