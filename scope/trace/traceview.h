#ifndef TRACEVIEW_H
#define TRACEVIEW_H

#include "samplebuffer.h"
#include "zoomrecord.h"

#include <QList>
#include <QPointF>
#include <QVector>

// The computations behind the trace widget's buffers and its following view, apart from
// any widget. Per-channel arrays are indexed 0..3 for CH1..CH4.

// A buffer holding more points than this loses its oldest TrimPoints before the next batch.
constexpr int MaxBufferPoints = 800000;
constexpr int TrimPoints = 10000;

// The extremes a channel starts from before its first sample.
constexpr double NoMaximumYet = -4294967295.0;
constexpr double NoMinimumYet = 4294967295.0;

// Value-axis steps m × 10^e for e = 0..24 and m = 1..9, ascending.
QList<long double> makeStepTable();

// Half the symmetric value range that gives ten ticks of a table step for values of
// magnitude up to `magnitude`: 5 × the first step above magnitude / 5, or 50 × the last one
// when none is above it.
double symmetricHalfRange(const QList<long double> &stepTable, double magnitude);

// The smallest (mode 0) or largest (mode 1) value among the visible channels; 0 with none.
double channelExtreme(const double values[4], const QVector<bool> &visible, int mode);

// Drops the oldest TrimPoints of a buffer that holds more than MaxBufferPoints.
void trimBuffer(SampleBuffer &buffer);

// One channel's share of a batch: the values are appended at nextX, 1.25 apart, and the
// extremes follow them. `rising` is cleared for good when a sample lands before the
// buffer's last point (the time alignment can move a channel back).
struct ChannelIntake
{
    SampleBuffer &buffer;
    double &nextX;
    double &channelMax;
    double &channelMin;
    bool &rising;
};
void appendSamples(ChannelIntake channel, const QVector<double> &values);

// The channels' state that the automatic views are computed from.
struct TraceExtents
{
    const double *channelMax;
    const double *channelMin;
    const double *viewMinX;
    const double *viewMaxX;
    const double *nextX;
    const QVector<bool> &visible;
};

// The view tick without automatic ranges: with shared coordinates one symmetric value range
// from the visible channels' extremes; each channel past 60 s of data shows its newest 60 s.
ZoomRecord followLatestRecord(const ZoomRecord &current, bool individualCoordinates,
                              const QList<long double> &stepTable, const TraceExtents &extents);

// All data with automatic value ranges: per channel its extremes widened by one unit of
// its last decimal (1, 0.1, 0.01), or one shared range widened by a tenth of its span (at
// least 1); the time ranges are the follow windows, at least the first 60 s.
ZoomRecord autoAdjustRecord(bool individualCoordinates, const QVector<uint> &channelDecimals,
                            const TraceExtents &extents);

// Show all: the default record with every channel's time range from its data start to the
// later of its data end and 60 s, and symmetric value ranges of table steps around the
// channels' extremes, per channel or one for all by the coordinate mode.
ZoomRecord showAllRecord(bool individualCoordinates, const QList<long double> &stepTable,
                         const TraceExtents &extents);

// The current view with the value ranges of a new coordinate mode: per channel symmetric
// ranges of table steps (time ranges kept), or one shared range with a tenth of margin over
// all data kept. Until the first batch after a clear, per-channel ranges are made for
// extremes of ±500.
ZoomRecord coordinateModeRecord(const ZoomRecord &current, bool individualCoordinates, bool beforeFirstBatch,
                                const QList<long double> &stepTable, const TraceExtents &extents);

// The label of time tick `tick` of a channel, in ms: the tick's place in a 60 s window
// while the scope runs, the channel's own time within its follow window once stopped.
double timeTickLabel(const ZoomRecord &view, int channel, int tick, bool scopeStopped, double viewMinX);

// The value at tick `tick` of a channel's value axis.
double valueTickLabel(const ZoomRecord &view, int channel, int tick);

#endif // TRACEVIEW_H
