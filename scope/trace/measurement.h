#ifndef MEASUREMENT_H
#define MEASUREMENT_H

#include "samplebuffer.h"
#include "zoomrecord.h"

#include <QPointF>
#include <QVector>

// The arithmetic of the trace widget's cursors and readouts, apart from any widget. Pixels
// are the widget's, mapped to a view as zoomrecord.h maps them.

// The readouts' differences: time from x1 to x2 in ms (negative with x2 left of x1), and
// the value at y2 less the value at y1.
double cursorTimeDifferenceMs(const ZoomRecord &view, int channel, double x1, double x2, int width);
double cursorValueDifference(const ZoomRecord &view, int channel, double y1, double y2, int height);

// Where a dragged cursor lands for a pointer coordinate: X cursors between PlotMargin and
// width - PlotMargin, Y cursors between PlotMargin and height - PlotMargin - 1.
double dragXCursor(double pointerX, int width);
double dragYCursor(double pointerY, int height);
// y2 dropped: bounds taken one pixel further out, so a drop at height - PlotMargin stays there.
double dropY2Cursor(double pointerY, int height);
// A cursor's place as a fraction of the plot's extent (width or height); 0 without a plot.
double cursorRatio(double position, int extent);

// The first sample whose time truncated to a whole unit equals t truncated, or -1. A
// buffer that rises in time is searched by halves, any other walked from its oldest point.
int sampleAtTime(const PointSeries &samples, double t, bool rising);
// The first sample whose value equals `value` exactly, or -1.
int sampleWithValue(const PointSeries &samples, double value);

// The values of the samples whose truncated time lies between t1 and t2 truncated, both
// included, in buffer order: the walk from the oldest sample skips those before t1 and ends
// at the first one past t2. Empty when t2 lies before t1.
QVector<double> valuesBetween(const PointSeries &samples, double t1, double t2, bool rising);

struct SectionStatistics
{
    double min = 0;
    double max = 0;
    double average = 0; // rounded to 3 decimals
};
// Smallest, largest and mean value of the samples between two times; false when none lies
// between them.
bool sectionStatistics(const PointSeries &samples, double t1, double t2, bool rising,
                       SectionStatistics &statistics);

// The top-left corner of the pointer readout's boxes for a right click at (x, y): beside
// the pointer, or left of and above it near the right and bottom edges.
QPointF probeBoxOrigin(double x, double y, int width, int height);
// A right click makes a readout only within the plot, its outer edges included.
bool probeInside(double x, double y, int width, int height);

// A value in fixed notation with the given decimals, read back.
double roundedTo(double value, int decimals);

#endif // MEASUREMENT_H
