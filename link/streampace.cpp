#include "streampace.h"

#include <algorithm>

namespace {

// The pace is learnt from this many distances between frame starts.
constexpr int PaceFrames = 8;
// Windows of possible starts fit a pace from this many frames on: two distances, as known
// starts teach it.
constexpr int FittedFrames = 3;

} // namespace

void StreamPace::restart()
{
    *this = StreamPace();
}

void StreamPace::relearn()
{
    periods.clear();
    anchor = -Time::max();
    lastKnownStart = -Time::max();
    windows.clear();
    fit = Fit();
}

bool StreamPace::frameSeen(Time started, Time frameTook, Time sameFrame, Time slack, Time earliest, bool bounded)
{
    if (earliest != Time::max() && started - earliest > slack && !onGuessedSlot(started, slack, earliest))
        return looseFrameSeen(started, frameTook, sameFrame, slack, earliest, bounded);
    if (seen() && started - lastStart >= sameFrame)
        lastSpan = started - lastEarliest;
    lastEarliest = started;
    // A frame seen arriving is learnt from its head; whole, it is the same frame. Bytes
    // are never handed over early: the earlier reckoning of its start is the nearer.
    // A frame handed over whole and counted in a slot is no reckoning of this one's start.
    const bool lastLoose = seen() && lastStart != lastKnownStart;
    if (!lastLoose && seen() && std::chrono::abs(started - lastStart) < sameFrame) {
        if (started < lastStart) {
            if (anchor == lastStart)
                anchor = started;
            lastStart = started;
            if (!windows.isEmpty()) {
                windows.last() = {started, started};
                fitPace(frameTook);
            }
        }
        return false;
    }
    keepWindow({started, started});
    fitPace(frameTook);
    if (seen() && lastKnownStart == -Time::max()) {
        // Only frames whose start is not known came before: this one starts the count.
        if (anchor == -Time::max() || framePeriod <= Time::zero())
            anchor = started;
    } else if (seen() && started > lastKnownStart) {
        // Frames handed over whole between this one and the last known are counted out.
        const Time distance = (started - lastKnownStart) / std::max(1, framesSinceKnown);
        // A pace guessed from one distance may be a fraction of the drive's: the next
        // distance is learnt against it, never taken for a pause.
        const bool guessed = periods.size() == 1;
        if (guessed) {
            // Two distances, one perhaps over a frame missed: the pace that fits both.
            const Time first = periods.first();
            const Time shorter = std::max(Time(1), std::min(first, distance));
            const qint64 times = std::max<qint64>(1, (std::max(first, distance) + shorter / 2) / shorter);
            knowPace((first + distance) / (times + 1));
            anchor = started;
        } else if (framePeriod > Time::zero() && distance > 2 * framePeriod) {
            periods.clear();
            anchor = started;
        } else if (framePeriod > Time::zero() && anchor != -Time::max()) {
            const Time lateBy = started - nextDue();
            if (lateBy <= slack) {
                // On its schedule: the distance from the frame that anchored it, over the
                // periods between, so a frame held back between them moves nothing.
                const qint64 between = std::max<qint64>(1, (started - anchor + framePeriod / 2) / framePeriod);
                periods.append((started - anchor) / between);
                // Bytes come late, never early: only a frame no later than the schedule
                // moves it, so frames reckoned a little late never walk it on.
                if (lateBy <= Time::zero())
                    anchor = started;
            } else if (lateBy >= framePeriod / 2) {
                // Far off the schedule: frames were missed, or the pace was taken too short.
                periods.append(distance);
            }
            // A frame a reply held back a little teaches nothing of the pace.
        } else {
            // Frames seen between the two, and no bytes that could have been another's
            // head: the distance is no guess.
            if (framesSinceKnown > 1 && !maybeMissed)
                knowPace(distance);
            else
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
    lastKnownStart = started;
    framesSinceKnown = 1;
    maybeMissed = false;
    took = frameTook;
    return true;
}

// A frame whose start lies somewhere from `earliest` to `started`: the slot the schedule
// has there, the latest if two, or, without a pace, the latest it can have begun.
bool StreamPace::looseFrameSeen(Time started, Time frameTook, Time sameFrame, Time slack, Time earliest, bool bounded)
{
    if (seen() && (std::chrono::abs(started - lastStart) < sameFrame || started <= lastStart))
        return false;
    keepWindow({bounded ? earliest : -Time::max(), started});
    fitPace(frameTook);
    Time at = started;
    if (framePeriod > Time::zero() && anchor != -Time::max()) {
        const Time from = started + slack - anchor;
        const qint64 periodsSince = from >= Time::zero() ? from / framePeriod : -((-from + framePeriod - Time(1)) / framePeriod);
        const Time slot = anchor + framePeriod * periodsSince;
        if (slot >= earliest - slack) {
            if (slot > lastStart)
                at = slot;
        } else if (slot + framePeriod - started < earliest - slot) {
            // Between two slots, nearer the later: the schedule runs late, and the frame
            // began by `started` at the latest. Pulled back there it runs late no more.
            anchor = started;
        }
    }
    if (!seen())
        anchor = at;
    else
        lastSpan = started - lastEarliest;
    lastEarliest = earliest;
    lastStart = at;
    ++framesSinceKnown;
    took = frameTook;
    return true;
}

StreamPace::Time StreamPace::nextDue() const
{
    if (fitUsed())
        return fit.lastSlot + fit.period;
    const Time from = anchor != -Time::max() ? anchor : lastStart;
    if (framePeriod <= Time::zero() || from == -Time::max())
        return lastStart;
    const qint64 periodsSince = std::max<qint64>(0, (lastStart - from) / framePeriod);
    return from + framePeriod * (periodsSince + 1);
}

// The one slot of a pace guessed from one distance where the frame can have begun, at its
// latest start: the drive kept that schedule.
bool StreamPace::onGuessedSlot(Time started, Time slack, Time earliest) const
{
    if (periods.size() != 1 || framePeriod <= Time::zero() || anchor == -Time::max() || started <= lastStart
        || started - framePeriod + slack >= earliest)
        return false;
    const Time slot = anchor + framePeriod * ((started - anchor + framePeriod / 2) / framePeriod);
    return std::chrono::abs(started - slot) <= slack;
}

// The windows' pace, as early as they allow, stands in only until known starts teach one:
// while a start known to the slack is among them, the next known start teaches it exactly.
bool StreamPace::fitUsed() const
{
    return fit.valid && (framePeriod <= Time::zero() || periods.size() == 1)
        && std::none_of(windows.begin(), windows.end(), [](const Window &window) { return window.earliest == window.latest; });
}

void StreamPace::keepWindow(Window window)
{
    windows.append(window);
    while (windows.size() > PaceFrames + 1)
        windows.removeFirst();
}

// Frames seen one after another lie a period apart: between two windows of possible starts
// the pace is no shorter than their nearest ends allow and no longer than their farthest.
// Older windows that fit no pace with the newer ones (a pause, a frame missed) are let go.
// The pace taken is the shortest that fits and the last frame's slot the earliest, so a
// frame of the link's that ends before the next frame due never runs into it.
void StreamPace::fitPace(Time frameTook)
{
    const auto bounded = [](const Window &window) { return window.earliest != -Time::max(); };
    Time shortest{};
    Time longest{};
    const auto fits = [&] {
        shortest = Time::zero();
        longest = Time::max();
        for (int i = 1; i < windows.size(); ++i) {
            for (int j = 0; j < i; ++j) {
                if (bounded(windows.at(i)))
                    shortest = std::max(shortest, (windows.at(i).earliest - windows.at(j).latest) / (i - j));
                if (bounded(windows.at(j)))
                    longest = std::min(longest, (windows.at(i).latest - windows.at(j).earliest) / (i - j));
            }
        }
        return shortest <= longest;
    };
    while (windows.size() > 1 && !fits())
        windows.removeFirst();
    fit.valid = windows.size() >= FittedFrames && shortest > frameTook;
    if (!fit.valid)
        return;
    const int last = int(windows.size()) - 1;
    Time slot = -Time::max();
    Time latestNext = Time::max();
    for (int i = 0; i <= last; ++i) {
        if (bounded(windows.at(i)))
            slot = std::max(slot, windows.at(i).earliest + shortest * (last - i));
        if (longest != Time::max())
            latestNext = std::min(latestNext, windows.at(i).latest + longest * (last + 1 - i));
    }
    fit.period = shortest;
    fit.lastSlot = slot;
    fit.spread = latestNext == Time::max() ? shortest : std::max(Time::zero(), latestNext - (slot + shortest));
}

// A single distance is a guess; a pace known is learnt as two.
void StreamPace::knowPace(Time pace)
{
    periods = {pace, pace};
}

StreamPace::Time StreamPace::longestPeriod() const
{
    if (fitUsed())
        return fit.period + fit.spread;
    if (framePeriod <= Time::zero())
        return lastSpan;
    return periods.size() == 1 ? std::max(framePeriod, periods.first()) : framePeriod;
}
