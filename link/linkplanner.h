#ifndef LINKPLANNER_H
#define LINKPLANNER_H

#include "line.h"
#include "linktimes.h"
#include "owedreplies.h"
#include "scopestops.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

// A frame the link writes and waits on: a window's request, the link's own probe or
// settling read, or the scope's configuration.
struct LinkTicket
{
    using Time = std::chrono::microseconds;
    static constexpr Time Never = Time::max();

    QByteArray frame;
    QString window;
    quint64 ticket = 0;
    int address = 0;
    quint64 serial = 0;    // the ledger's name for it
    bool probe = false;
    bool settler = false;  // the link's own read that settles an owed copy
    bool motion = false;   // a frame of a command that moves the motor...
    quint64 motionId = 0;  // ...the lane's name for that command
    // It took the line from a frame still unanswered and counts on from its writes: its
    // first copy gets a pass's wait, not a new frame's.
    bool carriesWrites = false;
    int copies = 0;        // writes in this run
    int unanswered = 0;    // writes (and passes without a gap) that count towards a loss
    Time learnedWaits{};   // what serve times added to its waits, not yet counted as passes
    int lostRuns = 0;
    Time lastWrite{};
    Time firstWrite = Never; // its first copy, in any run
    Time lastEnd{};        // when its last copy had left the line
    Time previousEnd = -Never;
    Time pushStart = -Never; // the stream frame that took the line after its last copy...
    Time pushedTo = -Never;  // ...and when it ends, kept on the line...
    Time pushedFrameEnd = -Never; // ...or as its bytes say: a reply to the copy comes after that
    Time backlogAt = -Never; // the last reply owed to a copy written before its last
    Time gapWaitFrom = Never; // due, and waiting for the line's silence since then
    Time readySince = Never;  // due since then, and not yet written
    bool metFrame = false;    // its only copy was on the line while a stream frame surely was
    bool isEmpty() const { return frame.isEmpty(); }
    bool written() const { return !isEmpty() && copies > 0; }
    bool internal() const { return probe || settler; }
};

// The one answer to "what may the link write now, and if nothing, when to look again",
// for the stop frame, the configuration and the request alike: the link thread's write
// and its wake-up come from the same plan, so they never disagree. Passes counted and
// stop frames forced follow the same slots, and the waits they hang on live here too.
// It reads a plain value the engine fills for it and changes nothing.
class LinkPlanner
{
public:
    using Time = std::chrono::microseconds;
    static constexpr Time Never = Time::max();

    // What the engine knows that the plan hangs on.
    struct Input
    {
        LinkTimes times;
        const Line *line = nullptr;
        const ScopeStops *stops = nullptr;
        const OwedReplies *owed = nullptr;
        LinkTicket request;
        LinkTicket config;
        bool ended = false;
        bool settling = false;
        bool motionStopFirst = false; // the request is a stop of the motor's
        Time latestStart = Never;     // ...or a start of it, which goes no later than this
        Time replyStillDue = -Never; // to a frame a command took the line from
        Time runStart{};
        Time quietUntil{};
        Time recentServe{};   // the longest of the drive's recent serve times
        Time longestServe{};  // ...and the longest this run, collisions included
        Time backlogPace{};
        bool replyBeingJoined = false;
    };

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

    explicit LinkPlanner(Input input) : in(std::move(input)) {}

    Plan plan(Time now) const;
    Slot stopSlot(Time now) const;
    Slot configSlot(Time now) const;
    Slot requestSlot(Time now) const;
    // The pass a stop frame waits for room, and whether a configuration that found none
    // has the stream stopped first.
    Time stopPassEnd(const Slot &stop, Time now) const;
    bool stopBeforeConfigurationDue(const Slot &configuration) const;

    // The waits.
    Time passWait() const;
    Time lossBound() const { return passWait() * in.times.lostAfterTimeouts; }
    Time retryWait(const LinkTicket &ticket, bool first, bool learned = true) const;
    // What the drive's serve times add to the wait after a request's last copy, and after
    // a configuration's.
    Time learnedWait(const LinkTicket &ticket) const;
    Time learnedConfigWait() const;
    Time giveUpWait(const LinkTicket &ticket) const;
    // The wait for the reply to a request's last copy, from when it left the line.
    Time replyWait(const LinkTicket &ticket) const;
    Time requestDue() const;
    // When the reply to a request's last copy is due at the latest, with a stream frame that
    // took the line after it ending as its bytes say, though the line keeps it longer.
    Time replyDue() const;
    Time configDue() const;
    Time replyDueUntil() const;
    Time settleDue() const;
    Time settleEnd() const;
    Time settleShapeFreeAt() const;
    Time stopAllowedFrom() const;

    // The request and the settling read.
    bool requestAwaited() const;
    bool headHeld() const;
    QByteArray settleFrame() const;
    static std::pair<QByteArray, QByteArray> settleShapes();

    // Writes and passes counted towards a loss.
    int writeLimit(const LinkTicket &ticket) const;
    int passesWaited(const LinkTicket &ticket, Time now) const;
    int unansweredAt(const LinkTicket &ticket, Time now) const;
    Time passesRunOut(const LinkTicket &ticket) const;

    static const QByteArray &scopeStopFrame();
    // The drive sends no stream frame due after this: it heard the last stop frame.
    Time noFramesFrom() const;

private:
    bool rs485() const { return in.line->rs485(); }
    Time ms(int milliseconds) const { return Time(qint64(milliseconds) * 1000); }
    bool stopsBeforeStopFrame() const;
    Time forcedStop(Time passEnd, Time now) const;
    Time afterFrameEnd(Time end, Time now) const;
    Time lineFree(Time from, int bytes, Time now, StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    Time configTurnaround() const;
    Time dueAfterFrame(Time pushedTo) const;

    Input in;
};

#endif // LINKPLANNER_H
