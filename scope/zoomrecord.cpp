/*
 * Works out new axis limits for a four-channel view and keeps a bounded history of such views. The
 * zoom and shift functions work on a copy, so a record already in the history stays as it was.
 * They count channels from 0 and return the copy unchanged for a channel out of range.
 */
#include "zoomrecord.h"

#include <algorithm>
#include <cmath>

namespace {

bool isChannel(int channel) { return channel >= 0 && channel < 4; }

} // namespace

void ZoomRecord::scroll(int dx, int dy, int channel)
{
    // Here 0 means all four channels and 1 to 4 a single one, so 3 moves array slot 2.
    if (channel < 0 || channel > 4)
        return;
    const int first = channel == 0 ? 0 : channel - 1;
    const int last = channel == 0 ? 3 : channel - 1;
    for (int i = first; i <= last; ++i) {
        const double stepX = (maxX[i] - minX[i]) / xTicks[i];
        minX[i] += dx * stepX;
        maxX[i] += dx * stepX;
        const double stepY = (maxY[i] - minY[i]) / yTicks[i];
        minY[i] += dy * stepY;
        maxY[i] += dy * stepY;
    }
}

bool ZoomRecord::operator==(const ZoomRecord &other) const
{
    return std::equal(minX, minX + 4, other.minX) && std::equal(maxX, maxX + 4, other.maxX)
        && std::equal(xTicks, xTicks + 4, other.xTicks) && std::equal(minY, minY + 4, other.minY)
        && std::equal(maxY, maxY + 4, other.maxY) && std::equal(yTicks, yTicks + 4, other.yTicks);
}

void pushZoomRecord(QVector<ZoomRecord> &history, int &index, const ZoomRecord &record)
{
    // Cuts off the views after the current one, so a view added after going back replaces the old
    // way forward.
    history.resize(index + 1);
    history.append(record);
    index = history.size() - 1;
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
    // A tenth on each side: 0 to 100 zooms in to 10 to 90, and that zooms out to 2 to 98.
    const double d = std::abs(r.maxX[c] - r.minX[c]) / 10;
    if (direction == 0) {
        r.maxX[c] -= d;
        r.minX[c] += d;
    } else if (direction == 1) {
        const bool pastBothEnds = r.maxX[c] > dataEnd && dataEnd > FollowSpan && r.minX[c] < dataStart;
        if (!pastBothEnds) {
            r.minX[c] -= d;
            r.maxX[c] += d;
        }
        if (r.maxX[c] > dataEnd) {
            // While the data ends before FollowSpan, the view may reach past it, but no further
            // than FollowSpan.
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
    // Taken before the scroll, so that stopping at the end moves the view without narrowing it: 81
    // to 101 stopped at 100 becomes 80 to 100.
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
        // Moves the right edge by what the left one really moved: 1 to 21 stopped at 0 becomes 0
        // to 20.
        r.maxX[c] = oldMax - (oldMin - dataStart);
    }
    return r;
}
