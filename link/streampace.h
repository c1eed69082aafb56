#ifndef STREAMPACE_H
#define STREAMPACE_H

#include <QList>

#include <chrono>

// The drive's stream schedule on RS-485, fitted to where its frames began. Each frame gives
// a window for its start, bounded both ways: a start known from its head is a window of
// width 0, a frame an adapter handed over whole long after its end a window back to the read
// before, one that began as a reply ended a window back to the reply's start; a frame with
// no earliest bound gives none. The fit is one grid of slots a period apart that every
// window meets, each slot widened by the drive's jitter where no grid meets them all: it
// gives the shortest and longest period the windows allow, and the next frame's earliest
// and latest start. Every frame re-anchors it; jitter widens the next
// frame's window, it never moves the schedule. Over few frames the windows show less of the
// drive's stray than it has: the window is read as they show it (a frame outside it strayed)
// or guarded, wider both ways the fewer they are. Windows that fit no grid with the newer ones
// (a pause, a frame missed, a new layout) are let go, as are all of them for a frame that
// surely began beyond the next slot; how far the drive strayed from its slots stays for the
// run, and so does a frame that strayed outside the window a fit gave. A fit errs in its
// period, over few frames or where two starts read late pin it: a frame outside its window is
// judged again, once nine windows hold it with frames after it, by the fit over the other
// frames, and has strayed only as far as that fit shows.
class StreamPace
{
public:
    using Time = std::chrono::microseconds;

    // Nothing learnt: a run begins.
    void restart();
    // The drive's pace is learnt again under a new layout; what was seen last stays.
    void relearn();
    // A frame that began between `earliest` and `latest` (`earliest` -Time::max(): at any
    // time before, which measures nothing: the pace is learnt again from the frames after
    // it) and took `took` on the line. A start within `sameFrame` of the last is that frame
    // seen again: its window narrows, and false is returned. `slack` is the jitter a grid
    // may show before the older windows are let go.
    // Bytes came that were no frame the link knows: a frame's head may have been lost, so
    // the next frame takes the slot nearest its start.
    void frameMayBeMissed() { maybeMissed = true; }
    // A frame of the link's own needs `room` of a gap, its silences included: the guard for
    // a fit over few frames leaves a gap room for two.
    void keepRoom(Time room) { roomKept = room; }
    bool frameSeen(Time latest, Time took, Time sameFrame, Time slack, Time earliest);

    bool seen() const { return !windows.isEmpty() || lastLatest != -Time::max(); }
    bool fitted() const { return fit.valid; }
    // The latest the last frame can have begun.
    Time lastFrameStart() const { return lastLatest; }
    Time frameTime() const { return took; }
    // The shortest period the fit allows; zero before a fit.
    Time period() const { return fit.valid ? fit.shortest : Time::zero(); }
    // The longest the drive may take between two frames as far as is known: the fit's, or
    // before a fit the longest the last two frames may lie apart (zero while that is not
    // known).
    Time longestPeriod() const;
    // Before a fit, frames whose starts have no earliest bound were seen and no two frames
    // since measured how far apart they lie: nothing bounds when the next one comes.
    bool spanHidden() const { return !fit.valid && lastSpan == -Time::max(); }
    // The next frame's window as the windows show it (a frame outside it strayed), or guarded
    // for a fit over few frames: wider both ways by what so few show too little of. A frame
    // of the link's own keeps clear of the guarded one; a stop or a command of the motor's,
    // bound in time, goes by the shown one.
    enum class Reading { AsShown, Guarded };
    // The next frame's earliest start; the last frame's start before a fit.
    Time nextDue(Reading reading = Reading::AsShown) const
    {
        return fit.valid ? (reading == Reading::Guarded ? fit.nextEarliest : fit.shownEarliest) : lastLatest;
    }
    // How much later than nextDue() the next frame may begin.
    Time dueSpread(Reading reading = Reading::AsShown) const
    {
        if (!fit.valid)
            return Time::zero();
        return reading == Reading::Guarded ? fit.nextLatest - fit.nextEarliest : fit.shownLatest - fit.shownEarliest;
    }
    // The narrowest silence between one frame's end and the next frame's start: the fit's,
    // or before a fit the last gap measured; -Time::max() before two frames whose starts
    // are bounded.
    Time narrowestGap() const;

private:
    // Where a frame can have begun, and its place on the grid.
    struct Window
    {
        Time earliest;
        Time latest;
        Time::rep slot;
    };
    // How far a frame strayed beyond the window of a fit over too few frames to tell its
    // stray from the fit's error in the period, and its slot.
    struct Stray
    {
        Time amount;
        Time::rep slot;
    };
    struct Fit
    {
        bool valid = false;
        Time shortest{};
        Time longest{};
        Time jitter{}; // each slot widened by this either way
        Time spread{}; // ...and the next frame's window, by the most it may stray
        Time shownEarliest{}; // the next frame's window as the windows show it: outside it, a frame strayed
        Time shownLatest{};
        Time nextEarliest{}; // ...and guarded, wider both ways over few frames
        Time nextLatest{};
    };
    void letWindowsGo();
    // The fit over the windows held, or over `over` with the strays still unsure among them.
    Fit fitFor() const;
    Fit fitOver(const QList<Window> &over, const QList<Stray> &unsureOver) const;
    Time strayBetween(int index, Time slack) const;
    static Time mismatch(const QList<Window> &over, Time period);

    QList<Window> windows; // of the last frames, on one grid
    Time lastLatest = -Time::max();
    Time lastEarliest = -Time::max();
    Time lastGap = -Time::max(); // the last frame's earliest start after the end of the one before
    Time lastSpan{};             // the longest the last two frames may lie apart; -Time::max(): hidden
    Time took{};
    Time strayed{}; // the widest a window had to be to hold a frame that missed it
    QList<Stray> unsure; // ...as learnt from fits over fewer frames, until a full pace holds them
    bool maybeMissed = false;
    Time roomKept{};
    Fit fit;
};

#endif // STREAMPACE_H
