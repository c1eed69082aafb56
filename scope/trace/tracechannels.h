#ifndef TRACECHANNELS_H
#define TRACECHANNELS_H

#include "samplebuffer.h"
#include "traceview.h"
#include "zoomrecord.h"

#include <QMap>
#include <QVector>

// The trace widget's four channels apart from the widget: their sample buffers with the
// time base and extremes of the intake, and the follow windows of the view tick.
// Per-channel arrays are indexed 0..3 for CH1..CH4.
class TraceChannels
{
public:
    TraceChannels();

    SampleBuffer samples[4];
    double channelMax[4];
    double channelMin[4];
    double viewMinX[4] = {};
    double viewMaxX[4] = {};
    double nextX[4] = {};
    // Per channel: every sample since the last clear came later than the one before it.
    // The time alignment of a batch can move a channel back, which clears it.
    bool samplesRising[4] = {true, true, true, true};
    // The next batch is dropped: the first one after a clear.
    bool skipNextBatch = true;

    // One batch, a vector per channel: dropped whole when it is the first after a clear;
    // otherwise each full buffer first drops its oldest points, the values are appended,
    // and every channel goes on from the latest time among the visible ones. True when a
    // value was appended.
    bool takeBatch(const QVector<double> *const batch[4], const QVector<bool> &visible);
    // The follow windows end at the channels' next times and span 60 s at most.
    void followNewestData();
    // Forgets the extremes and follow windows; empties the buffers unless no batch has come
    // since the last clear. Returns the channels whose buffers it emptied.
    QVector<int> clear();

    // Each channel with samples hands its buffer on as its curve and its newest value.
    void newestCurves(QMap<int, PointSeries> &curves, QVector<double> &newest) const;

    // The bounded record operations on a channel's follow window; a channel out of range
    // leaves the record as it is.
    ZoomRecord zoomedTime(const ZoomRecord &record, int channel, int direction) const;
    ZoomRecord shiftedTime(const ZoomRecord &record, int channel, bool later) const;

    TraceExtents extents(const QVector<bool> &visible) const
    {
        return {channelMax, channelMin, viewMinX, viewMaxX, nextX, visible};
    }
};

#endif // TRACECHANNELS_H
