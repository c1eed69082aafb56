#ifndef LINKENGINE_H
#define LINKENGINE_H

#include "line.h"
#include "linkplanner.h"
#include "linktimes.h"
#include "motionlane.h"
#include "owedreplies.h"
#include "receivedbytes.h"
#include "receiver.h"
#include "replystilldue.h"
#include "scopestops.h"
#include "streamjudge.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

// Every decision of the drive link, with no port, thread or clock of its own: what to
// write and when, which bytes answer which request, what reaches the scope, when the
// link is lost. The link thread feeds it what it reads with the time, hands it the
// windows' frames, asks it what to write and does what it says; tests drive it on a
// virtual clock, with the wire's time modelled at the rate.
//
// The order of calls in one pass of the link thread:
//   hand-offs (takeRequest, takeScopeFrame, takeStopFrame, scopeStopped, setScopeRunning,
//   withdraw, setLinkFailed); received() with what is waiting on the port; advance();
//   while drainWanted(): received() with what a drain reads, then drained(); nextWrite()
//   until it gives nothing, each time a writeDue() first has received() and advance() take
//   what is waiting on the port; takeEvents(); then wait until deadline(), for data or for
//   a hand-off when idle(). A run begins with startRun() and ends with endRun().
//
// What it guarantees:
// - An answer reaches only the request it answers. Every copy written is owed a reply
//   (OwedReplies) until it comes, the drive answers a later frame, or the request's whole
//   give-up wait has passed, and is counted by its reply's shape a let-go wait more; while
//   a copy is owed or counted, no request whose reply could be taken for it is written (a
//   one-register read of another shape, or the probe's own frame, settles it sooner). On
//   RS-485 a reply whose first byte came before any copy of its request could have left
//   the line (counted back at 10 bits a character from the time stamped after the read
//   that brought it) is never its answer: it settles an older copy it fits or is thrown
//   away. A late reply that comes after the request left the line is still taken.
// - The waits learn from the time between the last copy written and its reply, and from
//   a reply to an owed copy that comes on its own (not in a burst after a stall, nor to a
//   copy of a lost run): no retry comes faster than the drive has lately served a frame,
//   and a spoiled or lost reply does not lengthen them. While replies owed to earlier
//   copies come, the request in flight waits behind them at their pace. The drive sends one
//   frame at a time, over "USB" too: the first stream frame that holds the drive after a
//   copy was written holds its reply back, and the copy's wait counts from that frame's end.
// - The frame to write and the time to wake come from one plan over one model of the
//   line, so the link thread is never woken with nothing to do.
// - A run begins with a quiet line and the probe. The request in flight when a run ends
//   goes first after the next run's probe; the copies it was written in the old run are
//   owed to it. A request unanswered through three runs that lost the link is given up.
// - After the probe's answer the line is kept quiet a first wait, and after each of a
//   run's first eight answers a short while, so a drive that repeats its replies shows it
//   early. Once the drive repeats a reply unasked, the line is kept quiet after every
//   answer for twice the longest recent lag of a repeat, each counted from the reply
//   repeated, so no repeat is taken for an answer; a reply equal to one already taken
//   settles no owed copy.
// - A stream frame is taken only while a stream is expected, when its channel blocks fit
//   the configuration written last, and when its CRC fits (once the drive is seen to send
//   one) or, without CRCs, what follows it lines up; anything else is cut again from its
//   next byte.
// - On RS-485 no frame of the link's own starts within 3.5 characters of the end of
//   another frame on the line, nor while a reply is due, nor where the stream's pace
//   leaves it no room; a line that never falls silent gets the stop frame after one pass,
//   and is reported lost if it still never does. Where the stream fills the line (no gap
//   holds a request with its silences), requests wait and count no copy and no pass; the
//   stop frame goes in the first gap with room, a request due after it in the same gap
//   where both fit, and after a pass without room it is forced, at a time fixed then,
//   into the first gap the schedule predicts that holds it or where the frame on the line
//   is predicted to end, never into a frame's middle: it may meet the next frame, which
//   is the line's limit.
// - A request waits for a stream frame only where a frame judged the drive's may be on the
//   line (Line::judgedFrameOnLine): while the link runs a stream, and after it until that
//   stream has gone quiet; a head nobody asked for of the stream's length, or walking under
//   its layout, is its frame. Heads while none runs (a reply's values, noise) hold no
//   request and delay no reply: a request goes once the line is silent, and waits behind a
//   stop frame they call for no longer than its give-up wait, as on a quiet line.
// - No frame is written more than lostAfterTimeouts times without its answer, and a wait
//   the drive's serve times lengthened counts as the passes it lasts: a drive that dies is
//   found lost within the passes' bound, whatever it taught before.
class LinkEngine
{
public:
    using Time = std::chrono::microseconds; // on the caller's steady clock, any origin
    static constexpr Time Never = Time::max();

    // Its parts refer to each other: an engine is never copied.
    LinkEngine() = default;
    LinkEngine(const LinkEngine &) = delete;
    LinkEngine &operator=(const LinkEngine &) = delete;

    struct Setup
    {
        int baudRate = UsbBaudRate;
        LinkTimes times;
    };

    struct Write
    {
        QByteArray bytes;
        bool stopFrame = false; // the scope stop frame
    };

    struct Event
    {
        enum Kind {
            Answer,       // `bytes` answer the request of `window` whose register is `address`
            StreamBlock,  // whole stream frames for the scope; empty for a stream nobody asked for
            Online,       // data arrived
            Connected,    // a good answer or an awaited stream: the drive is there
            ScopeRefused, // the drive refused the scope configuration with exception `code`
            LinkLost,     // a frame went unanswered, or an awaited stream fell silent
            ProbeFailed,  // the probe went unanswered
            // About the command that moves the motor of `window` handed over with `ticket`:
            MotionVoid,        // a start not through by its bound, or one the line cannot take
            MotionStopLate,    // a stop not written by its bound
            MotionStopReached, // ...written since
            CaptureEnded,      // the link ended the capture so that a stop can reach the drive
        };
        Kind kind;
        QByteArray bytes;
        QString window;
        int address = 0;
        int code = 0;
        quint64 ticket = 0;
    };

    struct Request
    {
        QByteArray frame;
        QString window;
    };

    // A run begins: the line must fall quiet, then the probe goes first.
    void startRun(const Setup &setup, Time now);
    // A run ends. Returns a window's request given up: unanswered through three runs that
    // lost the link. The request still owed an answer otherwise stays for the next run.
    std::optional<Request> endRun();
    bool runEnded() const { return ended; }
    // The port failed under the run (a pulled adapter): the run counts as lost.
    void portFailed() { lostRun = true; }

    // Hand-offs from the windows.
    bool wantsRequest() const;
    // `ticket` (0: none) names the request for withdrawTicket; it stays with the request
    // across runs.
    void takeRequest(const QByteArray &frame, const QString &window, quint64 ticket = 0);
    // A command that moves the motor (a write of the virtual input word), with the frames of
    // its ticket handed over before it, `frames` in order; handed over at `handedAt`. It goes
    // before every other request; a stop at the first place the line gives (where the stream
    // fills the line, the capture is ended first), a start within its bound or never.
    void takeMotion(const QList<QByteArray> &frames, const QString &window, quint64 ticket, Time handedAt, Time now);
    // The stream fills the line: no gap between its frames holds a command.
    bool captureFillsLine(Time now) const;
    // The inputs a command given now would find on in every word the drive may hold: one
    // that switches on no other input is a stop.
    quint16 inputsSurelyOn() const { return motion.inputsSurelyOnBehindLane(); }
    // The input word of a stop still waiting, for the program's last write.
    std::optional<QByteArray> closingMotionStop() const;
    void takeScopeFrame(const QByteArray &frame); // a configuration, not the stop frame
    void takeStopFrame();                         // the scope's own stop frame
    void scopeStopped();                          // the scope reported that it stopped
    void setScopeRunning(bool running, Time now);
    void setLinkFailed(bool failed) { linkFailed = failed; }
    // A window's frames are no longer written: all of `window`'s, or only `frame`.
    void withdraw(const QString &window, const QByteArray &frame, Time now);
    // The request taken with `ticket` is no longer written, as withdraw() drops one.
    void withdrawTicket(quint64 ticket, Time now);

    // What was read, at `now`.
    void received(const QByteArray &bytes, Time now);
    // Lets the deadlines up to `now` take effect; call after reading what is waiting.
    void advance(Time now);
    // While a failure stands, the input is read until it falls quiet before each write.
    bool drainWanted(Time now) const;
    void drained() { drainDone = true; }
    // Whether nextWrite(now) would give a frame, without counting one as written.
    bool writeDue(Time now) const;
    // The next frame to write at `now`, if any; it counts as written at `now`.
    std::optional<Write> nextWrite(Time now);
    // The frame to write when the program closes, if any.
    std::optional<Write> closingWrite(bool dataWaiting) const;
    // When the engine next has something to do without new data; Never when only data or
    // a hand-off can change anything.
    Time deadline(Time now) const;
    // Whether a hand-off should end the link thread's wait: nothing is in flight or held.
    bool idle() const;
    // Modbus RTU's silence between frames on RS-485; none over "USB".
    Time interFrameGap() const;
    static const QByteArray &scopeStopFrame();

    QList<Event> takeEvents();
    // Whether this run has seen the drive send a reply twice.
    bool repeatsSeen() const { return repeats; }

private:
    using Ticket = LinkTicket;

    // A short history: the largest of the last eight values.
    struct Recent
    {
        void add(Time value);
        Time largest() const;
        QList<Time> values;
    };

    using WriteKind = LinkPlanner::WriteKind;
    using Slot = LinkPlanner::Slot;
    // The planner's view of the engine, filled anew each time it is asked.
    LinkPlanner planner() const;
    // When a loss takes effect, and as what: the one decision advance() acts on and
    // deadline() wakes for.
    struct Loss
    {
        Time at = Never;
        Event::Kind kind = Event::LinkLost;
    };
    Loss lossDue(Time now) const;

    Time ms(int milliseconds) const { return Time(qint64(milliseconds) * 1000); }
    bool rs485() const { return setup.baudRate != UsbBaudRate; }
    Time onLine(int bytes) const { return line.onLine(bytes); }
    Time onWire(int bytes) const { return line.onWire(bytes); }
    Time lossBound() const { return planner().lossBound(); }
    Time repeatQuiet() const;
    void keepRepeatQuiet(Time now);
    bool oldCopiesTakeReplies() const;
    bool passWithoutGapCounts() const;
    StreamRules streamRules(bool lineEnded, bool runOver);
    bool streamExpected() const;
    bool paceUnknownYet(Time now) const;

    void pushRequest(Time start, Time end, Time frameEnd);
    void frameMetRequest(Time end, Time took, Time earliest);
    void cut(Time now, bool lineEnded = false);
    void answer(const QByteArray &reply, Time now);
    void otherReply(const QByteArray &reply, Time now);
    void owedReply(const QByteArray &reply, const QByteArray &frame, Time now);
    bool endsStall(const QByteArray &frame, Time now);
    bool alreadyTaken(const QByteArray &reply) const;
    bool beganBeforeWritten(int bytesToEnd) const;
    // Whole stream frames, where each ended on the line at the latest and where it began
    // at the earliest; a frame of the link's may have run over them when `runOver`.
    void streamFrames(const QList<QByteArray> &frames, const QList<Time> &ends, const QList<Time> &earliest,
                      const QList<Time> &firstReads, Time now, bool runOver);
    void countFramesAfterStop();
    void flushBeforeRequest();
    void countPassesWithoutGap(Ticket &ticket, bool waiting, Time from, Time now);
    void countWrite(Ticket &ticket, Time learned, Time now);
    void restoreHeldHead();
    void admitMotion(Time now);
    void endCaptureForStop();
    void dropStaleMotion();
    void motionDue(Time now);
    Time motionHeadDue() const;
    Time startLatest() const;
    bool motionHeadStops() const;
    void motionEvent(Event::Kind kind, const QString &window, quint64 ticket);
    void settleBy(Time now);
    void connected();
    void lose(Event::Kind kind);

    Setup setup;
    QList<Event> events;
    bool ended = false;
    bool lostRun = false;
    bool settling = true;
    Time runStart{};
    bool probing = true;
    bool linkFailed = false;
    bool drainDone = false;
    quint64 nextSerial = 1;

    Ticket request;
    // A window's request held back while a copy owed to another could take its reply;
    // the settling read stands in `request` meanwhile.
    Ticket heldHead;
    Ticket config;
    // Kept from run to run: the request owed an answer when a run ended.
    Ticket putBack;
    OwedReplies owed;
    // The commands that move the motor, and the window's request one of them went before.
    MotionLane motion;
    Ticket parked;
    // The writes towards a loss of a request that gave the line to a command, or of a
    // command replaced or void: they count on with what takes the line next, until the
    // drive answers.
    struct CarriedWrites
    {
        int writes = 0;
        Time waits{};
        void take(const Ticket &from)
        {
            writes = std::max(writes, from.unanswered);
            waits = std::max(waits, from.learnedWaits);
        }
        void giveTo(Ticket &to)
        {
            to.unanswered = std::max(to.unanswered, writes);
            to.learnedWaits = std::max(to.learnedWaits, waits);
            to.carriesWrites = to.unanswered > 0;
            *this = CarriedWrites();
        }
    };
    CarriedWrites carriedCount;
    // A stop of the motor's, written or not, unanswered under a stream. The capture ends for
    // it once the gaps measured no longer hold it; in a capture's first frames, once the next
    // frame's head shows a gap too short, or no gap showed by `gapUntil`; judged before the
    // capture's first frame (it waited for the configuration's answer), once that frame
    // begins; and whatever room the pace promised, once the second stream frame since it was
    // judged begins.
    struct StopUnderStream
    {
        quint64 id = 0;          // the lane's name for the stop
        Time gapUntil = Never;
        Time lastStart = -Never; // the last stream frame seen to begin
        int framesBegun = 0;     // ...and how many began since the stop was judged
        bool beforeStream = false; // judged before the capture's first frame began
    };
    StopUnderStream stopWait;
    // A reply still due to a frame a command took the line from, or to one of its own replaced.
    ReplyStillDue replyStillDue;
    int streamFrameBytes = 0; // the length of the stream's last frame

    // The last answer, for repeats.
    QByteArray answered;
    Time answerAt{};
    Time lastReply = -Never;
    // The last reply owed to an earlier copy, and the time since the one before: a drive
    // releasing a backlog answers at that pace.
    Time lastOwedReply = -Never;
    Time backlogPace{};
    Recent serveTimes;
    Time longestServe{};
    Time quietUntil{};
    int answersThisRun = 0;
    bool repeats = false;
    Recent repeatLags;
    struct Reply
    {
        QByteArray bytes;
        Time at;
    };
    QList<Reply> recentReplies;

    Line line;

    // The stream.
    ScopeStops stops;
    Time lastStream{};
    StreamJudge judge;
    QByteArray judgedFront; // a whole frame judged at the front of what is carried
    QByteArray heldAtWrite; // a whole frame held at the front when the link last wrote
    QByteArray lastJudged;

    // What has been read and not yet cut, and where a frame may begin in it.
    Receiver receiver;
};

#endif // LINKENGINE_H
