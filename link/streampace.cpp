#include "streampace.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// The fit keeps the windows of this many frames, and stands from two: a distance between
// frames seen one after the other. A drive that strays from its slots shows how far only
// over many frames: over fewer, the grid that meets them with the least jitter tilts to
// take part of the stray for its period, and misses the next frame by more.
constexpr int PaceFrames = 13;
constexpr int FittedFrames = 2;
// A frame that misses the window of a fit over this many frames has strayed.
constexpr int StrayFrames = 3;
// A stray is judged again once a fit over this many holds the frame that showed it, with
// frames after it: part of it may be the fit's error in the period, over fewer frames, or
// over a full pace whose period two starts read late by different amounts pin. Until then
// every window is widened by it; the fit over the other eight already places the frame's
// slot closely enough, where a fit over fewer takes more of a true stray for its own error.
constexpr int JudgingFrames = 9;
// A fit over this many windows or fewer shows next to nothing of how far the drive strays...
constexpr int StrayHidden = 3;
// A frame off the grid lets older windows go down to this many.
constexpr int KeptAfterJitter = 3;
// Of them, the last this many frames whose start is known stay the longest.
constexpr int PinningFrames = 2;
// Bytes that were no frame stand for at most this many frames missed.
constexpr StreamPace::Time::rep MostSlotsMissed = 4;
// The searches over the period run to a microsecond.
constexpr int SearchSteps = 64;

using Time = StreamPace::Time;
constexpr Time Unbounded = -Time::max();

} // namespace

void StreamPace::restart()
{
    *this = StreamPace();
}

void StreamPace::relearn()
{
    letWindowsGo();
    fit = Fit();
}

// The windows go, but not what they showed of the drive's stray: after a pause, a frame
// missed or under a new layout the drive strays from its slots as far as it did before.
void StreamPace::letWindowsGo()
{
    if (fit.valid && windows.size() >= StrayFrames)
        strayed = std::max(strayed, fit.spread);
    // A stray whose frame goes with the windows can be judged no more: it stays.
    for (const Stray &stray : unsure)
        strayed = std::max(strayed, stray.amount);
    unsure.clear();
    windows.clear();
}

bool StreamPace::frameSeen(Time latest, Time frameTook, Time sameFrame, Time slack, Time earliest)
{
    if (earliest > latest)
        earliest = latest;
    // Seen arriving and again whole, a frame's start is reckoned twice: both bound it.
    // Seen arriving and again whole, a frame is reckoned from the same bytes: the first
    // report stands.
    if (seen() && latest < lastLatest + sameFrame)
        return false;
    // A frame whose start has no earliest bound (bytes a run's first read brought may have
    // waited in an adapter since before the run) measures no distance: it gives no window,
    // and the pace is learnt again from the frames after it.
    if (earliest == Unbounded) {
        letWindowsGo();
        fit = Fit();
        maybeMissed = false;
        lastSpan = Unbounded;
        lastGap = Unbounded;
        took = frameTook;
        lastLatest = latest;
        lastEarliest = Unbounded;
        return true;
    }

    // Frames seen one after another take the grid's slots one after another. After bytes that
    // were no frame, the slot nearest its start, where the grid still meets it; a frame that
    // surely began beyond the next slot shows a pause. Otherwise the pace is learnt again.
    Time::rep slot = windows.isEmpty() ? 0 : windows.last().slot + 1;
    if (fit.valid && maybeMissed) {
        const Time at = earliest + (latest - earliest) / 2;
        const Time due = fit.nextEarliest + (fit.nextLatest - fit.nextEarliest) / 2;
        const Time period = std::max(Time(1), fit.shortest);
        const Time::rep beyond = std::max<Time::rep>(0, (at - due + period / 2) / period);
        slot += beyond;
        // The grid meets the frame where its window, however wide (one that began as a reply
        // ended reaches back to the reply), comes within a quarter period of the slot's.
        const Time off = std::max({fit.nextEarliest + period * beyond - latest, earliest - (fit.nextLatest + period * beyond), Time::zero()});
        if (beyond >= MostSlotsMissed || off > period / 4)
            letWindowsGo();
    } else if (maybeMissed || (fit.valid && earliest > fit.nextLatest + fit.shortest / 2)) {
        letWindowsGo();
    }
    if (windows.isEmpty())
        slot = 0;
    if (seen()) {
        // From a frame whose start has no earliest bound no span is measured; over frames that
        // may have been missed no gap is.
        const bool measured = lastEarliest != Unbounded;
        lastSpan = measured ? latest - lastEarliest : Unbounded;
        lastGap = measured && !maybeMissed ? earliest - (lastLatest + took) : Unbounded;
    }
    // A frame in the slot a fit placed, that surely began outside the window it gave by more
    // than the slack, strayed further than the windows showed: every later window is widened
    // by as much, for the rest of the run. The fit counts from three frames, whose windows
    // show how well one grid meets them; two always meet one.
    if (fit.valid && windows.size() >= StrayFrames && slot == windows.last().slot + 1) {
        const Time early = fit.shownEarliest - latest;
        const Time late = earliest - fit.shownLatest;
        const Time missed = std::max({early, late, Time::zero()});
        if (missed > slack && fit.shortest - frameTook > 2 * (fit.spread + missed))
            unsure.append({fit.spread + missed, slot});
    }
    maybeMissed = false;
    windows.append({earliest, latest, slot});
    // The last two frames whose start is known stay among them: they pin the grid closest.
    while (windows.size() > PaceFrames) {
        int knownAfter = 0;
        int drop = 0;
        for (int i = int(windows.size()) - 1; i >= 0; --i) {
            if (windows.at(i).earliest != windows.at(i).latest)
                drop = i;
            else if (++knownAfter > PinningFrames)
                drop = i;
        }
        windows.removeAt(drop);
    }
    took = frameTook;
    lastLatest = latest;
    lastEarliest = earliest;
    fit = fitFor();
    // Older windows that no grid meets within the slack or half a gap let go, but never down
    // to a single distance: two windows always fit, and a frame off the schedule (held up, or
    // read late) would pass for the pace. It shows as jitter instead.
    while (windows.size() > KeptAfterJitter && fit.jitter * 2 > std::max(slack, (fit.shortest - took) / 2)) {
        windows.removeFirst();
        fit = fitFor();
    }
    // Over enough frames, some after it, the grid is pinned closely: a frame that missed a fit
    // is judged again by the fit over the others, which places its slot between them. A stray
    // whose frame has gone from the windows stays.
    if (!unsure.isEmpty() && windows.size() >= JudgingFrames) {
        QList<Stray> kept;
        QList<Time> judged;
        for (int i = 0; i < unsure.size(); ++i) {
            const Time::rep at = unsure.at(i).slot;
            const bool held = std::any_of(windows.cbegin(), windows.cend(), [at](const Window &window) { return window.slot == at; });
            if (held && windows.last().slot - at >= StrayFrames)
                judged.append(strayBetween(i, slack));
            else
                kept.append(unsure.at(i));
        }
        for (const Time amount : judged)
            strayed = std::max(strayed, amount);
        unsure = kept;
        fit = fitFor();
    }
    return true;
}

// How far apart the slots of a grid of `period` must be widened to meet every window: the
// latest of the earliest phases the windows allow less the earliest of the latest.
StreamPace::Time StreamPace::mismatch(const QList<Window> &over, Time period)
{
    Time lowest = Unbounded;
    Time highest = Time::max();
    for (const Window &window : over) {
        lowest = std::max(lowest, window.earliest - period * window.slot);
        highest = std::min(highest, window.latest - period * window.slot);
    }
    return lowest - highest;
}

// How far the frame of an unsure stray strayed as the fit over the other windows sees it:
// the widest that fit's window for its slot had to be to hold it; zero if it held it.
StreamPace::Time StreamPace::strayBetween(int index, Time slack) const
{
    QList<Stray> otherUnsure = unsure;
    const Stray stray = otherUnsure.takeAt(index);
    QList<Window> others = windows;
    const auto it = std::find_if(others.begin(), others.end(), [&](const Window &window) { return window.slot == stray.slot; });
    const Window frame = *it;
    others.erase(it);
    const Fit fit = fitOver(others, otherUnsure);
    Time earliest = Unbounded;
    Time latest = Time::max();
    for (const Window &window : others) {
        const Time::rep slots = stray.slot - window.slot;
        earliest = std::max(earliest, window.earliest + (slots >= 0 ? fit.shortest : fit.longest) * slots);
        latest = std::min(latest, window.latest + (slots >= 0 ? fit.longest : fit.shortest) * slots);
    }
    if (!fit.valid)
        return stray.amount;
    const Time missed = std::max({earliest - 2 * fit.spread - frame.latest, frame.earliest - (latest + 2 * fit.spread), Time::zero()});
    if (missed <= slack)
        return Time::zero();
    // Too far off to be measured as a stray between the others: what it taught stays.
    return fit.shortest - took > 2 * (fit.spread + missed) ? fit.spread + missed : stray.amount;
}

StreamPace::Fit StreamPace::fitOver(const QList<Window> &over, const QList<Stray> &unsureOver) const
{
    const auto mismatch = [&over](Time period) { return StreamPace::mismatch(over, period); };
    Fit result;
    // The jitter is fitted from the windows held even before they are enough for a pace,
    // so that windows which fit no grid are let go.
    if (over.size() < 2)
        return result;
    const Window &first = over.first();
    const Window &last = over.last();
    const Time::rep slots = std::max<Time::rep>(1, last.slot - first.slot);
    const Time lowest = std::max(Time(1), took);
    const Time highest = std::max(lowest + Time(1), 2 * (last.latest - first.earliest) / slots + took);
    // The mismatch is convex in the period: its least lies between the two ends.
    Time lo = lowest;
    Time hi = highest;
    for (int step = 0; step < SearchSteps && hi - lo > Time(2); ++step) {
        const Time a = lo + (hi - lo) / 3;
        const Time b = hi - (hi - lo) / 3;
        if (mismatch(a) <= mismatch(b))
            hi = b;
        else
            lo = a;
    }
    const Time best = lo + (hi - lo) / 2;
    const Time least = mismatch(best);
    // The periods whose grid meets every window widened so that the slots lie `allowed`
    // apart at most, from the shortest to the longest.
    const auto periodsWithin = [&](Time allowed) {
        Time a = lowest;
        Time b = best;
        while (b - a > Time(1)) {
            const Time m = a + (b - a) / 2;
            (mismatch(m) <= allowed ? b : a) = m;
        }
        const Time shortest = mismatch(a) <= allowed ? a : b;
        a = best;
        b = highest;
        while (b - a > Time(1)) {
            const Time m = a + (b - a) / 2;
            (mismatch(m) <= allowed ? a : b) = m;
        }
        return std::make_pair(shortest, mismatch(b) <= allowed ? b : a);
    };
    Time shortest = best;
    Time longest = best;
    // Every period whose grid meets all windows as they are.
    if (least <= Time::zero())
        std::tie(shortest, longest) = periodsWithin(Time::zero());
    result.shortest = shortest;
    result.longest = longest;
    result.jitter = least > Time::zero() ? (least + Time(1)) / 2 : Time::zero();
    // The windows show the least a jittering drive strays from its slots, not the most: the
    // one grid that meets them with the least jitter misses the next frame by its period's
    // error, counted over every slot back to the window that pins it. The windows show the
    // next frame's place by every grid that meets them with half as much jitter again, and
    // never by less than the furthest a frame has strayed beyond such a window before; a frame
    // outside that place strayed. Frames that come back to back have no gap to stray in: what
    // jitter they show is the reads'.
    Time mostStrayed = strayed;
    for (const Stray &stray : unsureOver)
        mostStrayed = std::max(mostStrayed, stray.amount);
    const Time shown = std::max(least, 2 * mostStrayed);
    const Time gap = best - took;
    const bool strays = shown > Time::zero() && gap > shown;
    const auto place = [&](Time allowed, bool widened, Time &earliest, Time &latest) {
        Time shortestAllowed = shortest;
        Time longestAllowed = longest;
        Time spread = result.jitter;
        if (widened) {
            std::tie(shortestAllowed, longestAllowed) = periodsWithin(allowed);
            spread = (allowed + Time(1)) / 2;
        }
        const Time::rep next = last.slot + 1;
        Time nextEarliest = Unbounded;
        Time nextLatest = Time::max();
        for (const Window &window : over) {
            nextEarliest = std::max(nextEarliest, window.earliest + shortestAllowed * (next - window.slot));
            nextLatest = std::min(nextLatest, window.latest + longestAllowed * (next - window.slot));
        }
        // The grid's phase is known to the jitter allowed, and the next frame jitters about
        // its slot as much again. No frame begins before the last has ended.
        earliest = std::max(nextEarliest - 2 * spread, last.earliest + took);
        latest = std::max(earliest, nextLatest + 2 * spread);
        return spread;
    };
    const Time asShown = std::max(least + least / 2, 2 * mostStrayed);
    result.spread = place(asShown, strays, result.shownEarliest, result.shownLatest);
    // Over few frames the windows show less of the stray than the drive has: the grid that
    // meets n of them with the least jitter spends two on its phase and period and measures
    // the stray with the rest, and tilts to take part of it for its period. The next frame's
    // window is guarded for that: what the windows show counts (n - 1) / (n - 3) times (three
    // times over four windows, twice over five, a fifth more over thirteen), so that a drive
    // straying evenly within its bounds begins about one frame in a hundred outside it.
    // Three windows show next to nothing of the stray and are guarded as four; two show none,
    // and are guarded by all the guard may take. The guard never takes so much that the gap
    // no longer holds a frame of the link's own twice over, nor less than the windows show. It
    // moves the next frame's latest start as far as its earliest: a frame of the link's waits
    // that much longer before it takes a frame due as missed, for a drive that strays early
    // strays as far late, and a frame written as a late one begins, whose head an adapter still
    // holds, spoils it.
    const Time::rep fitting = std::max<Time::rep>(over.size(), StrayHidden + 1);
    const Time mostGuarded = (gap - 2 * roomKept) / 2;
    const Time fewFrames = over.size() <= FittedFrames ? mostGuarded
                                                       : std::min(least * 3 * (fitting - 1) / (2 * (fitting - StrayHidden)), mostGuarded);
    const Time guarded = std::max(asShown, fewFrames);
    place(guarded, strays || guarded > asShown, result.nextEarliest, result.nextLatest);
    result.nextLatest = std::max(result.shownLatest, result.nextLatest);
    result.valid = over.size() >= FittedFrames;
    return result;
}

StreamPace::Fit StreamPace::fitFor() const
{
    return fitOver(windows, unsure);
}

StreamPace::Time StreamPace::longestPeriod() const
{
    return fit.valid ? fit.longest + 2 * fit.jitter : std::max(lastSpan, Time::zero());
}

StreamPace::Time StreamPace::narrowestGap() const
{
    return fit.valid ? fit.shortest - took - 2 * fit.jitter : lastGap;
}
