#ifndef LINKPLANNER_H
#define LINKPLANNER_H

#include <algorithm>
#include <chrono>
#include <optional>

class LinkEngine;

// The one answer to "what may the link write now, and if nothing, when to look again",
// for the stop frame, the configuration and the request alike: the link thread's write
// and its wake-up come from the same plan, so they never disagree. Passes counted and
// stop frames forced follow the same slots.
class LinkPlanner
{
public:
    using Time = std::chrono::microseconds;
    static constexpr Time Never = Time::max();

    enum class WriteKind { Stop, Configuration, Request };
    // One slot of the plan: when a kind of frame may go, and whether it is ready at all.
    struct Slot
    {
        bool wanted = false;
        Time ready = Never;  // its own conditions hold from here...
        Time onLine = Never; // ...and the line lets it start here
        Time forced = Never; // it goes here without the line's silence
        Time goAt() const { return std::min(onLine, forced); }
    };
    struct Plan
    {
        std::optional<WriteKind> write;
        Time wake = Never;
    };

    explicit LinkPlanner(const LinkEngine &engine) : e(engine) {}

    Plan plan(Time now) const;
    Slot stopSlot(Time now) const;
    Slot configSlot(Time now) const;
    Slot requestSlot(Time now) const;
    // The pass a stop frame waits for room, and whether a configuration that found none
    // has the stream stopped first.
    Time stopPassEnd(const Slot &stop) const;
    bool stopBeforeConfigurationDue(const Slot &configuration) const;

private:
    Time forcedStop(Time passEnd, Time now) const;
    Time lineFree(Time from, int bytes, Time now) const;
    Time noFramesFrom() const;

    const LinkEngine &e;
};

#endif // LINKPLANNER_H
