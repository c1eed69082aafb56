#ifndef STREAMPACE_H
#define STREAMPACE_H

#include <QList>

#include <chrono>

// The drive's stream schedule on RS-485, learnt from when its frames began: a frame that
// came on its schedule teaches the pace and, no later than the schedule, anchors it; a late
// one (a reply held it back) does not move it, and a pause or a new configuration has it
// learnt again. Until known starts teach more than a guess, the windows of possible starts
// of the last frames, seen one after another, fit the pace: an adapter that hands every
// frame over whole still shows it.
class StreamPace
{
public:
    using Time = std::chrono::microseconds;

    // Nothing learnt: a run begins.
    void restart();
    // The drive's pace is learnt again under a new layout; what was seen last stays.
    void relearn();
    // Bytes came that were no frame the link knows: a frame's head may have been lost.
    void frameMayBeMissed()
    {
        maybeMissed = true;
        windows.clear();
    }
    // A frame that began at `started` and took `took` on the line. A start within
    // `sameFrame` of the last is the same frame seen again; `slack` is how late a frame may
    // begin and still be on the schedule. False for a frame already learnt.
    // A frame an adapter handed over whole, long after its end, may have begun as early as
    // `earliest`: where that leaves more than `slack`, the frame takes the slot the schedule
    // gives it there and teaches no distance of its own, only its window to the fit; the
    // frames seen between two frames whose start is known count how many periods lie
    // between them. One whose start is known but
    // whose slot may lie earlier (it began as a reply ended) and that lands on the slot of a
    // pace guessed from one distance teaches the next distance as a frame on its schedule.
    // A frame not `bounded` was reckoned from a later read than the one that brought it: in
    // the fit it began no later than `started`, and at any time before.
    bool frameSeen(Time started, Time took, Time sameFrame, Time slack, Time earliest = Time::max(), bool bounded = true);

    bool seen() const { return lastStart != -Time::max(); }
    Time lastFrameStart() const { return lastStart; }
    Time period() const { return fitUsed() ? fit.period : framePeriod; }
    // The longest the drive may take between two frames as far as is known: the pace, or
    // while it is guessed from a single distance, that distance; a pace fitted from windows
    // and its spread; before a pace is known, the longest the last two frames seen may lie
    // apart.
    Time longestPeriod() const;
    Time frameTime() const { return took; }
    // The drive's next frame on its schedule, the last frame's start while no pace is known.
    Time nextDue() const;
    // How much later than nextDue() the next frame may begin: the spread of a fitted pace.
    Time dueSpread() const { return fitUsed() ? fit.spread : Time::zero(); }

private:
    bool looseFrameSeen(Time started, Time took, Time sameFrame, Time slack, Time earliest, bool bounded);
    bool onGuessedSlot(Time started, Time slack, Time earliest) const;
    void knowPace(Time pace);

    // Where a frame can have begun; -Time::max() for `earliest`: any time before `latest`.
    struct Window
    {
        Time earliest;
        Time latest;
    };
    void keepWindow(Window window);
    void fitPace(Time took);
    bool fitUsed() const;

    Time lastStart = -Time::max();
    Time lastEarliest = -Time::max();   // the earliest the last frame can have begun
    Time lastSpan{};                    // the longest between the last two frames
    Time lastKnownStart = -Time::max(); // of the last frame whose start is known
    int framesSinceKnown = 0;           // frames seen since, that one included
    bool maybeMissed = false;           // ...and bytes since that were no frame
    Time anchor = -Time::max();
    QList<Time> periods; // the last distances between frame starts
    Time framePeriod{};
    Time took{};
    QList<Window> windows; // of the last frames, seen one after another
    struct Fit
    {
        bool valid = false;
        Time period{};  // the shortest the windows allow
        Time lastSlot{}; // ...and the earliest slot they leave the last frame
        Time spread{};  // how much later than that pace the next frame may begin
    } fit;
};

#endif // STREAMPACE_H
