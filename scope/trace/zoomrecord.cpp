/*
 * Computes new views from old ones with range arithmetic that withstands very large bounds. The
 * shift, zoom and rubber band operations change a copy and return it, while scroll and shiftRange
 * work in place. Tick steps, zoom margins and pixel sizes are all shares of a span taken from
 * spanShare. The rubber band goes from pixels through the mappings to ranges, which are then cut
 * to the data.
 */
#include "zoomrecord.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// An index into the record's arrays, unlike the channel number of scroll(), where 0 means all four
// and 1 is the first.
bool isChannel(int channel) { return channel >= 0 && channel < 4; }

} // namespace

double clampToFinite(double value)
{
    // NaN passes through unchanged; an infinity becomes the largest double of its sign.
    return std::isnan(value) ? value : std::clamp(value, -DBL_MAX, DBL_MAX);
}

double spanShare(double lo, double hi, double parts)
{
    const double span = hi - lo;
    if (std::isfinite(span))
        return span / parts;
    // Dividing before subtracting avoids the overflow: -1e308 to 1e308 in 10 parts gives 1e307 +
    // 1e307 = 2e307. With one part the difference still overflows, and the clamp stops it.
    return clampToFinite(hi / parts - lo / parts);
}

double pointBetween(double lo, double hi, double part, double parts)
{
    // The product can overflow although the span is finite: 5 of 10 parts from 0 to 1e308 would
    // form 5e308. The halves then give 5e307.
    const double point = lo + part * (hi - lo) / parts;
    if (std::isfinite(point))
        return point;
    // Halves never overflow; the point itself may lie beyond the doubles.
    return clampToFinite(2 * (lo / 2 + part / parts * (hi / 2 - lo / 2)));
}

void shiftRange(double &lo, double &hi, double shift)
{
    // Room up to the largest double above the higher bound and down to the lowest below the
    // lower one (infinite, and so no limit, when that bound lies far on the other side).
    const double roomAbove = DBL_MAX - std::max(lo, hi);
    const double roomBelow = -DBL_MAX - std::min(lo, hi);
    // An infinite shift has to be cut first: roomAbove is itself infinite when both bounds lie far
    // below zero, so the comparison would let the shift through and both bounds would collapse
    // onto DBL_MAX.
    shift = clampToFinite(shift);
    if (shift > roomAbove)
        shift = roomAbove;
    else if (shift < roomBelow)
        shift = roomBelow;
    lo = clampToFinite(lo + shift);
    hi = clampToFinite(hi + shift);
}

void ZoomRecord::scroll(int dx, int dy, int channel)
{
    if (channel < 0 || channel > 4)
        return;
    const int first = channel == 0 ? 0 : channel - 1;
    const int last = channel == 0 ? 3 : channel - 1;
    for (int i = first; i <= last; ++i) {
        // One step is one tick of the channel's own range: 600000 units with 10 ticks move by
        // 60000.
        shiftRange(minX[i], maxX[i], dx * spanShare(minX[i], maxX[i], xTicks[i]));
        shiftRange(minY[i], maxY[i], dy * spanShare(minY[i], maxY[i], yTicks[i]));
    }
}

bool ZoomRecord::operator==(const ZoomRecord &other) const
{
    // Doubles are compared exactly, so views one rounding apart differ, and a record holding NaN
    // does not equal itself.
    return std::equal(minX, minX + 4, other.minX) && std::equal(maxX, maxX + 4, other.maxX)
        && std::equal(xTicks, xTicks + 4, other.xTicks) && std::equal(minY, minY + 4, other.minY)
        && std::equal(maxY, maxY + 4, other.maxY) && std::equal(yTicks, yTicks + 4, other.yTicks);
}

bool plotAreaValid(int width, int height)
{
    // The least size is 101 pixels, which keeps the divisors of the per-pixel functions at 1 or
    // more.
    return width >= 2 * PlotMargin + 1 && height >= 2 * PlotMargin + 1;
}

double timePerPixel(const ZoomRecord &view, int channel, int width)
{
    return spanShare(view.minX[channel], view.maxX[channel], width - 2 * PlotMargin);
}

double valuePerPixel(const ZoomRecord &view, int channel, int height)
{
    return spanShare(view.minY[channel], view.maxY[channel], height - 2 * PlotMargin);
}

double timeAtPixel(const ZoomRecord &view, int channel, double x, int width)
{
    return clampToFinite(view.minX[channel] + (x - PlotMargin) * timePerPixel(view, channel, width));
}

double valueAtPixel(const ZoomRecord &view, int channel, double y, int height)
{
    // Rows count downwards while values grow upwards, hence the start from maxY. For -1000 to 1000
    // at height 500 a pixel is 2000 / 400 = 5, so row 150 is 1000 - 500 = 500.
    return clampToFinite(view.maxY[channel] - (y - PlotMargin) * valuePerPixel(view, channel, height));
}

void pushZoomRecord(QVector<ZoomRecord> &history, int &index, const ZoomRecord &record)
{
    history.resize(index + 1);
    history.append(record);
    index = history.size() - 1;
    // A push onto 5000 views makes 5001, so entry 1 goes and index moves from 5000 to 4999, still
    // the new record.
    const int excess = history.size() - MaxZoomHistory;
    if (excess > 0) {
        // The first view is what a clear returns to, so it stays.
        history.remove(1, excess);
        index -= excess;
    }
}

ZoomRecord zoomViewTime(const ZoomRecord &record, int channel, int direction,
                        double dataStart, double dataEnd)
{
    ZoomRecord r = record;
    if (!isChannel(channel))
        return r;
    const int c = channel;
    const double d = std::abs(spanShare(r.minX[c], r.maxX[c], 10));
    if (direction == 0) {
        r.maxX[c] -= d;
        r.minX[c] += d;
    } else if (direction == 1) {
        // A view already beyond long data at both ends is not widened; the cuts below bring it to
        // exactly dataStart and dataEnd.
        const bool pastBothEnds = r.maxX[c] > dataEnd && dataEnd > FollowSpan && r.minX[c] < dataStart;
        if (!pastBothEnds) {
            r.minX[c] = clampToFinite(r.minX[c] - d);
            r.maxX[c] = clampToFinite(r.maxX[c] + d);
        }
        // With data up to 200000, an end widened to 660000 is cut to 600000, while one at 300000
        // stays.
        if (r.maxX[c] > dataEnd) {
            if (dataEnd >= FollowSpan)
                r.maxX[c] = dataEnd;
            else if (r.maxX[c] >= FollowSpan)
                r.maxX[c] = FollowSpan;
        }
        if (r.minX[c] < dataStart)
            r.minX[c] = dataStart;
    }
    return r;
}

ZoomRecord shiftViewLater(const ZoomRecord &record, int channel, double dataEnd)
{
    ZoomRecord r = record;
    if (!isChannel(channel))
        return r;
    const int c = channel;
    if (dataEnd >= FollowSpan && r.maxX[c] >= dataEnd)
        return r;
    // Taken before the scroll, so that a cut at the end can restore the width: 50000 to 650000
    // with data up to 700000 scrolls to 710000 and ends as 100000 to 700000.
    const double span = r.maxX[c] - r.minX[c];
    r.scroll(1, 0, c + 1);
    if (r.maxX[c] >= dataEnd) {
        if (dataEnd >= FollowSpan) {
            r.maxX[c] = dataEnd;
            r.minX[c] = dataEnd - span;
        } else if (r.maxX[c] >= FollowSpan) {
            r.maxX[c] = FollowSpan;
            r.minX[c] = FollowSpan - span;
        }
    }
    return r;
}

ZoomRecord shiftViewEarlier(const ZoomRecord &record, int channel, double dataStart)
{
    ZoomRecord r = record;
    if (!isChannel(channel))
        return r;
    const int c = channel;
    if (dataStart >= r.minX[c])
        return r;
    const double oldMin = r.minX[c];
    const double oldMax = r.maxX[c];
    r.scroll(-1, 0, c + 1);
    if (dataStart > r.minX[c]) {
        r.minX[c] = dataStart;
        // The end moves only as far as the start could: 30000 to 630000 with data from 0 becomes 0
        // to 600000.
        r.maxX[c] = oldMax - (oldMin - dataStart);
    }
    return r;
}

ZoomRecord zoomInRecord(const ZoomRecord &record, const ZoomSelection &selection)
{
    ZoomRecord r = record;
    for (int c = 0; c < 4; ++c) {
        if (!selection.channels[c])
            continue;
        if (selection.timeAxis) {
            const double d = std::abs(spanShare(r.minX[c], r.maxX[c], 10));
            r.maxX[c] -= d;
            r.minX[c] += d;
        }
        if (selection.valueAxis) {
            // Computed before either bound changes, so both sides move equally: -1000 to 1000
            // becomes -800 to 800.
            const double d = std::abs(spanShare(r.minY[c], r.maxY[c], 10));
            r.minY[c] += d;
            r.maxY[c] -= d;
        }
    }
    return r;
}

ZoomRecord zoomOutRecord(const ZoomRecord &record, const ZoomSelection &selection,
                         const double dataStart[4], const double dataEnd[4])
{
    ZoomRecord r = record;
    if (selection.timeAxis) {
        for (int c = 0; c < 4; ++c) {
            if (selection.channels[c])
                r = zoomViewTime(r, c, 1, dataStart[c], dataEnd[c]);
        }
    }
    if (selection.valueAxis) {
        for (int c = 0; c < 4; ++c) {
            if (!selection.channels[c])
                continue;
            const double d = std::abs(spanShare(r.minY[c], r.maxY[c], 10));
            // Values have no data limit, so each zoom out makes the span 1.2 times as wide until a
            // bound reaches the largest double.
            r.minY[c] = clampToFinite(r.minY[c] - d);
            r.maxY[c] = clampToFinite(r.maxY[c] + d);
        }
    }
    return r;
}

std::optional<ZoomRecord> rubberBandRecord(const ZoomRecord &record, const QRect &band, int width, int height,
                                           const double dataStart[4], const double dataEnd[4],
                                           const bool hasData[4])
{
    if (!plotAreaValid(width, height))
        return std::nullopt;
    const bool anyData = std::any_of(hasData, hasData + 4, [](bool has) { return has; });
    bool missesAll = true;
    // A channel the band hits keeps the default tick counts of this fresh record; a missed one
    // copies those of the old view.
    ZoomRecord n;
    for (int c = 0; c < 4; ++c) {
        n.minX[c] = timeAtPixel(record, c, band.left(), width);
        n.maxX[c] = timeAtPixel(record, c, band.right(), width);
        // Tested before the cuts below change the range. With data up to 200000, a band starting
        // at 400000 still hits, and one starting at 650000 misses.
        const bool misses = n.maxX[c] <= dataStart[c] || n.minX[c] >= std::max(dataEnd[c], FollowSpan);
        // Once some channel has data, empty channels have no say, so a band that hits only those
        // gives no view.
        if (hasData[c] || !anyData)
            missesAll = missesAll && misses;
        if (misses) {
            n.minX[c] = record.minX[c];
            n.maxX[c] = record.maxX[c];
            n.xTicks[c] = record.xTicks[c];
            n.minY[c] = record.minY[c];
            n.maxY[c] = record.maxY[c];
            n.yTicks[c] = record.yTicks[c];
            continue;
        }
        n.minY[c] = valueAtPixel(record, c, band.bottom(), height);
        n.maxY[c] = valueAtPixel(record, c, band.top(), height);
        if (dataStart[c] >= n.minX[c])
            n.minX[c] = dataStart[c];
        if (n.maxX[c] >= dataEnd[c]) {
            if (dataEnd[c] >= FollowSpan)
                n.maxX[c] = dataEnd[c];
            else if (n.maxX[c] > FollowSpan)
                n.maxX[c] = FollowSpan;
        }
    }
    if (missesAll)
        return std::nullopt;
    return n;
}
