#include "streampace.h"

#include <algorithm>

namespace {

// The pace is learnt from this many distances between frame starts.
constexpr int PaceFrames = 8;

} // namespace

void StreamPace::restart()
{
    *this = StreamPace();
}

void StreamPace::relearn()
{
    periods.clear();
    anchor = -Time::max();
}

bool StreamPace::frameSeen(Time started, Time frameTook, Time sameFrame, Time slack)
{
    // A frame seen arriving is learnt from its head; whole, it is the same frame. Bytes
    // are never handed over early: the earlier reckoning of its start is the nearer.
    if (seen() && std::chrono::abs(started - lastStart) < sameFrame) {
        if (started < lastStart) {
            if (anchor == lastStart)
                anchor = started;
            lastStart = started;
        }
        return false;
    }
    if (seen() && started > lastStart) {
        const Time distance = started - lastStart;
        // A pace guessed from one distance may be a fraction of the drive's: the next
        // distance is learnt against it, never taken for a pause.
        const bool guessed = periods.size() == 1;
        if (framePeriod > Time::zero() && distance > 2 * framePeriod && !guessed) {
            periods.clear();
            anchor = started;
        } else if (framePeriod > Time::zero() && anchor != -Time::max()) {
            const Time lateBy = started - nextDue();
            if (lateBy <= slack) {
                // On its schedule: the distance from the frame that anchored it, over the
                // periods between, so a frame held back between them moves nothing.
                const qint64 between = std::max<qint64>(1, (started - anchor + framePeriod / 2) / framePeriod);
                periods.append((started - anchor) / between);
                anchor = started;
            } else if (lateBy >= framePeriod / 2) {
                // Far off the schedule: frames were missed, or the pace was taken too short.
                periods.append(distance);
            }
            // A frame a reply held back a little teaches nothing of the pace.
        } else {
            periods.append(distance);
            anchor = started;
        }
        while (periods.size() > PaceFrames)
            periods.removeFirst();
        // The lower middle of the distances: a frame missed (a garbled head) moves one of
        // them. From a single distance, frames the link did not see may have come between:
        // the pace is the shortest that leaves a frame's time.
        QList<Time> sorted = periods;
        std::sort(sorted.begin(), sorted.end());
        framePeriod = sorted.isEmpty() ? Time::zero() : sorted.at((sorted.size() - 1) / 2);
        if (periods.size() == 1 && frameTook > Time::zero())
            framePeriod = framePeriod / std::max<qint64>(1, framePeriod / frameTook);
    } else if (!seen()) {
        anchor = started;
    }
    lastStart = started;
    took = frameTook;
    return true;
}

StreamPace::Time StreamPace::nextDue() const
{
    const Time from = anchor != -Time::max() ? anchor : lastStart;
    if (framePeriod <= Time::zero() || from == -Time::max())
        return lastStart;
    const qint64 periodsSince = std::max<qint64>(0, (lastStart - from) / framePeriod);
    return from + framePeriod * (periodsSince + 1);
}

StreamPace::Time StreamPace::longestPeriod() const
{
    return periods.size() == 1 ? std::max(framePeriod, periods.first()) : framePeriod;
}
