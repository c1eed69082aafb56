/*
 * Takes sample batches into four channel buffers, keeps each channel's extremes and next sample
 * time, and derives the sliding time windows from those times. takeBatch() moves the times on, and
 * followNewestData() has to run after it for the windows to catch up; zoomedTime() and
 * shiftedTime() read these windows. clear() arms a flag that makes the next takeBatch() drop its
 * batch.
 */
#include "tracechannels.h"

TraceChannels::TraceChannels()
{
    for (int c = 0; c < 4; ++c) {
        channelMax[c] = NoMaximumYet;
        channelMin[c] = NoMinimumYet;
    }
}

bool TraceChannels::takeBatch(const QVector<double> *const batch[4], const QVector<bool> &visible)
{
    if (skipNextBatch) {
        skipNextBatch = false;
        return false;
    }
    bool appended = false;
    // Trimming comes before appending, so between calls a buffer can stand above MaxBufferPoints
    // by up to one batch.
    for (int c = 0; c < 4; ++c)
        trimBuffer(samples[c]);
    for (int c = 0; c < 4; ++c) {
        appendSamples({samples[c], nextX[c], channelMax[c], channelMin[c], samplesRising[c]}, *batch[c]);
        appended = appended || !batch[c]->isEmpty();
    }
    // With next times 10, 12 and 11, all visible, every channel goes on from 12. A hidden channel
    // that was further ahead is moved back, which appendSamples() notices at its next values.
    const double aligned = channelExtreme(nextX, visible, 1);
    for (double &x : nextX)
        x = aligned;
    return appended;
}

void TraceChannels::followNewestData()
{
    for (int c = 0; c < 4; ++c) {
        viewMaxX[c] = nextX[c];
        viewMinX[c] = viewMaxX[c] > FollowSpan ? viewMaxX[c] - FollowSpan : 0.0;
    }
}

QVector<int> TraceChannels::clear()
{
    for (int c = 0; c < 4; ++c) {
        channelMax[c] = NoMaximumYet;
        channelMin[c] = NoMinimumYet;
        viewMinX[c] = 0.0;
    }
    QVector<int> emptied;
    // With no batch since the last clear, the buffers and times are already where a
    // clear leaves them, or hold a recording that the coming batch should follow.
    if (!skipNextBatch) {
        for (int c = 0; c < 4; ++c) {
            nextX[c] = 0.0;
            samplesRising[c] = true;
            if (samples[c].isEmpty())
                continue;
            samples[c].clear();
            emptied.append(c);
        }
    }
    // Set even when nothing was emptied, so a second clear() in a row leaves buffers and times
    // alone.
    skipNextBatch = true;
    return emptied;
}

void TraceChannels::newestCurves(QMap<int, PointSeries> &curves, QVector<double> &newest) const
{
    for (int c = 0; c < 4; ++c) {
        if (samples[c].isEmpty())
            continue;
        // `newest` is written by index and must already have this entry.
        curves[c] = samples[c].series();
        newest[c] = samples[c].constLast().y();
    }
}

ZoomRecord TraceChannels::zoomedTime(const ZoomRecord &record, int channel, int direction) const
{
    if (channel < 0 || channel > 3)
        return record;
    return zoomViewTime(record, channel, direction, viewMinX[channel], viewMaxX[channel]);
}

ZoomRecord TraceChannels::shiftedTime(const ZoomRecord &record, int channel, bool later) const
{
    if (channel < 0 || channel > 3)
        return record;
    return later ? shiftViewLater(record, channel, viewMaxX[channel])
                 : shiftViewEarlier(record, channel, viewMinX[channel]);
}
