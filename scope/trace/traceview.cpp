/*
 * Computes the view records, the value and time ranges of each channel, from the channels'
 * extremes and follow windows, and handles the sample intake and tick labels around them. Value
 * ranges come in two kinds: symmetric about 0 with a half range from the step table, or close
 * around the extremes with a margin. The record functions get everything as arguments and return a
 * new record, leaving the current one unchanged.
 */
#include "traceview.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Gives 1..9, then 10..90 in tens, and so on up to 9e24: 25 powers of nine steps each, hence 225
// entries. The rising order matters, as symmetricHalfRange() takes the first step that fits.
QList<long double> makeStepTable()
{
    QList<long double> table;
    table.reserve(225);
    long double power = 1.0L;
    for (int e = 0; e <= 24; ++e) {
        for (int m = 1; m <= 9; ++m)
            table.append(m * power);
        power *= 10.0L;
    }
    return table;
}

// Five times the first step above a fifth of the magnitude. For 499 the fifth is 99.8, the step
// 100 and the result 500; for 500 the fifth is 100, which needs the step 200 and gives 1000. The
// strict comparison keeps the extreme value off the edge, and a magnitude of 0 still gives 5.
double symmetricHalfRange(const QList<long double> &stepTable, double magnitude)
{
    const long double fifth = static_cast<long double>(magnitude) / 5;
    for (long double step : stepTable) {
        if (step > fifth)
            return static_cast<double>(5 * step);
    }
    // Reached with the full table from a magnitude of 4.5e25 on, where the result stays at 4.5e26.
    return stepTable.isEmpty() ? 0.0 : static_cast<double>(50 * stepTable.last());
}

// Mode 0 gives the smallest visible value, any other mode the largest. Channels beyond the end of
// `visible` count as hidden, and with none visible the result is 0.
double channelExtreme(const double values[4], const QVector<bool> &visible, int mode)
{
    bool any = false;
    double smallest = 0.0;
    double largest = 0.0;
    for (int n = 0; n < 4; ++n) {
        if (n >= visible.size() || !visible.at(n))
            continue;
        if (!any) {
            // Starting from the first visible value rather than 0 keeps an all-negative set from
            // reporting 0 as its largest.
            smallest = largest = values[n];
            any = true;
        } else {
            smallest = std::min(smallest, values[n]);
            largest = std::max(largest, values[n]);
        }
    }
    return mode == 0 ? smallest : largest;
}

void trimBuffer(SampleBuffer &buffer)
{
    // The block dropped is TrimPoints whatever the excess; a buffer of exactly MaxBufferPoints is
    // left alone.
    if (buffer.size() > MaxBufferPoints)
        buffer.dropOldest(TrimPoints);
}

void appendSamples(ChannelIntake channel, const QVector<double> &values)
{
    if (values.isEmpty())
        return;
    // Aligning the channels can set nextX back before the last stored point. One check per batch
    // is enough, since within a batch each time follows from the one before by SampleSpacing.
    if (channel.rising && !channel.buffer.isEmpty() && channel.nextX < channel.buffer.constLast().x())
        channel.rising = false;
    for (double v : values) {
        channel.channelMax = std::max(channel.channelMax, v);
        channel.channelMin = std::min(channel.channelMin, v);
        channel.buffer.append(QPointF(channel.nextX, v));
        channel.nextX += SampleSpacing;
    }
}

namespace {

// lo - margin .. hi + margin within the finite doubles. Next to large values a margin can
// be lost to rounding; the range then still opens by the next representable value.
void setWidenedRange(double lo, double hi, double margin, double &minY, double &maxY)
{
    // Taking the smaller and larger of both sums keeps the ends in order even if lo lies above hi.
    minY = clampToFinite(std::min(lo - margin, hi + margin));
    maxY = clampToFinite(std::max(lo - margin, hi + margin));
    if (minY < maxY)
        return;
    // At 1e17 neighbouring doubles lie 16 apart, so a margin of 1 vanishes and both ends are
    // equal; maxY then moves up to the next double. At DBL_MAX there is none above, so minY moves
    // down.
    if (maxY < DBL_MAX)
        maxY = std::nextafter(maxY, DBL_MAX);
    else
        minY = std::nextafter(minY, -DBL_MAX);
}

// A tenth of the span between lo and hi, at least 1.
double tenthMargin(double lo, double hi)
{
    const double margin = std::abs(spanShare(lo, hi, 10));
    // The 1 applies only to a share of exactly 0, as with a flat trace; a span of 0.5 keeps its
    // margin of 0.05.
    return margin == 0 ? 1.0 : margin;
}

// Every channel's value range: symmetric about 0, from the step table, wide enough for
// the visible channels' largest magnitude.
void setCommonSymmetricRange(ZoomRecord &r, const QList<long double> &stepTable, const TraceExtents &extents)
{
    const double lo = channelExtreme(extents.channelMin, extents.visible, 0);
    const double hi = channelExtreme(extents.channelMax, extents.visible, 1);
    // Both extremes count, as the larger magnitude may be negative: -700 and 300 give 700, hence
    // -1000..1000.
    const double half = symmetricHalfRange(stepTable, std::max(std::abs(lo), std::abs(hi)));
    for (int c = 0; c < 4; ++c) {
        r.minY[c] = -half;
        r.maxY[c] = half;
    }
}

} // namespace

ZoomRecord followLatestRecord(const ZoomRecord &current, bool individualCoordinates,
                              const QList<long double> &stepTable, const TraceExtents &extents)
{
    ZoomRecord r = current;
    if (!individualCoordinates) {
        setCommonSymmetricRange(r, stepTable, extents);
    }
    for (int c = 0; c < 4; ++c) {
        // Until a channel's time passes FollowSpan, its current time range stays as it is.
        if (extents.nextX[c] > FollowSpan) {
            r.minX[c] = extents.viewMinX[c];
            r.maxX[c] = extents.viewMaxX[c];
        }
    }
    return r;
}

ZoomRecord autoAdjustRecord(bool individualCoordinates, const QVector<uint> &channelDecimals,
                            const TraceExtents &extents)
{
    // Starting from a default record drops whatever an earlier zoom had set.
    ZoomRecord r;
    if (individualCoordinates) {
        for (int c = 0; c < 4; ++c) {
            const double lo = std::min(extents.channelMin[c], extents.channelMax[c]);
            const double hi = std::max(extents.channelMin[c], extents.channelMax[c]);
            const uint decimals = c < channelDecimals.size() ? channelDecimals.at(c) : 0;
            // The margin is one unit of the last decimal shown, down to 0.01: with two decimals,
            // 2.50..3.10 becomes 2.49..3.11.
            const double margin = decimals == 0 ? 1.0 : decimals == 1 ? 0.1 : 0.01;
            setWidenedRange(lo, hi, margin, r.minY[c], r.maxY[c]);
        }
    } else {
        const double lo = channelExtreme(extents.channelMin, extents.visible, 0);
        const double hi = channelExtreme(extents.channelMax, extents.visible, 1);
        const double margin = tenthMargin(lo, hi);
        for (int c = 0; c < 4; ++c)
            setWidenedRange(lo, hi, margin, r.minY[c], r.maxY[c]);
    }
    for (int c = 0; c < 4; ++c) {
        r.minX[c] = std::min(extents.viewMinX[c], extents.viewMaxX[c]);
        // At least FollowSpan, so a short recording leaves free room on its right.
        r.maxX[c] = std::max({extents.viewMaxX[c], extents.viewMinX[c], FollowSpan});
    }
    return r;
}

ZoomRecord showAllRecord(bool individualCoordinates, const QList<long double> &stepTable,
                         const TraceExtents &extents)
{
    ZoomRecord r;
    if (individualCoordinates) {
        for (int c = 0; c < 4; ++c) {
            // Each channel is scaled by its own magnitude, visible or not.
            const double half = symmetricHalfRange(
                stepTable, std::max(std::abs(extents.channelMax[c]), std::abs(extents.channelMin[c])));
            r.minY[c] = -half;
            r.maxY[c] = half;
        }
    } else {
        setCommonSymmetricRange(r, stepTable, extents);
    }
    for (int c = 0; c < 4; ++c) {
        r.maxX[c] = std::max(FollowSpan, extents.viewMaxX[c]);
        r.minX[c] = extents.viewMinX[c];
    }
    return r;
}

ZoomRecord coordinateModeRecord(const ZoomRecord &current, bool individualCoordinates, bool beforeFirstBatch,
                                const QList<long double> &stepTable, const TraceExtents &extents)
{
    ZoomRecord r = current;
    if (individualCoordinates) {
        for (int c = 0; c < 4; ++c) {
            // Before the first batch there are no measured extremes; 500 stands in and gives the
            // range -1000..1000.
            const double lo = beforeFirstBatch ? -500.0 : extents.channelMin[c];
            const double hi = beforeFirstBatch ? 500.0 : extents.channelMax[c];
            const double half = symmetricHalfRange(stepTable, std::max(std::abs(lo), std::abs(hi)));
            r.minY[c] = -half;
            r.maxY[c] = half;
        }
        // The time ranges stay as they were here, while the common mode below also sets them to
        // the follow windows.
        return r;
    }
    const double lo = channelExtreme(extents.channelMin, extents.visible, 0);
    const double hi = channelExtreme(extents.channelMax, extents.visible, 1);
    const double margin = tenthMargin(lo, hi);
    for (int c = 0; c < 4; ++c) {
        setWidenedRange(lo, hi, margin, r.minY[c], r.maxY[c]);
        r.minX[c] = std::min(extents.viewMinX[c], extents.viewMaxX[c]);
        r.maxX[c] = std::max({FollowSpan, extents.viewMinX[c], extents.viewMaxX[c]});
    }
    return r;
}

double timeTickLabel(const ZoomRecord &view, int channel, int tick, bool scopeStopped, double viewMinX)
{
    if (!scopeStopped)
        return tick * 6000.0;
    const int c = channel;
    // Once stopped, labels count from viewMinX: a tick at 600 with viewMinX at 100 reads 50. The
    // clamp comes before the division because the subtraction can overflow.
    return clampToFinite(pointBetween(view.minX[c], view.maxX[c], tick, view.xTicks[c]) - viewMinX) / 10;
}

double valueTickLabel(const ZoomRecord &view, int channel, int tick)
{
    const int c = channel;
    // Unlike the time labels, these follow the record whether the scope runs or not.
    return pointBetween(view.minY[c], view.maxY[c], tick, view.yTicks[c]);
}
