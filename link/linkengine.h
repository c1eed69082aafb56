#ifndef LINKENGINE_H
#define LINKENGINE_H

#include "linktimes.h"
#include "receivedbytes.h"
#include "scopestops.h"
#include "streamjudge.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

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
//   until it gives nothing; takeEvents(); then wait until deadline(), for data or for a
//   hand-off when idle(). A run begins with startRun() and ends with endRun().
//
// What it guarantees:
// - An answer reaches only the request it answers. A request written k times is
//   answered once; the next request waits until the k - 1 other replies have come, or
//   the line has been quiet for as long as the drive has taken to serve a frame; a reply
//   still owed after that goes to the request it is owed to, not to the next one.
// - A run begins with a quiet line and the probe. The request in flight when a run ends
//   goes first after the next run's probe; the copies it was written in the old run are
//   owed to it. A request unanswered through three runs that lost the link is given up.
// - Once the drive repeats a reply unasked, the line is kept quiet after every answer
//   for twice the longest recent lag of a repeat, so no repeat is taken for an answer.
// - A stream frame is taken only while a stream is expected, when its channel blocks fit
//   the configuration written last, and when its CRC fits (once the drive is seen to send
//   one) or, without CRCs, what follows it lines up; anything else is cut again from its
//   next byte.
// - On RS-485 no frame of the link's own starts within 3.5 characters of the end of
//   another frame on the line, nor while a reply is due, nor where the stream's pace
//   leaves it no room; a line that never falls silent gets the stop frame after one pass,
//   and is reported lost if it still never does.
// - No frame is written more than lostAfterTimeouts times without its answer.
class LinkEngine
{
public:
    using Time = std::chrono::microseconds; // on the caller's steady clock, any origin
    static constexpr Time Never = Time::max();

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
        };
        Kind kind;
        QByteArray bytes;
        QString window;
        int address = 0;
        int code = 0;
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
    struct Ticket
    {
        QByteArray frame;
        QString window;
        quint64 ticket = 0;
        int address = 0;
        bool probe = false;
        int copies = 0;      // writes in this run
        int unanswered = 0;  // writes (and passes without a gap) that count towards a loss
        Time firstWrite{};
        Time lastWrite{};
        QList<Time> writeEnds; // when each copy had left the line
        int spoiled = 0;       // replies to its copies that came with a bad CRC
        int owedFromLastRun = 0;
        int lostRuns = 0;
        Time gapWaitFrom = Never; // due, and waiting for the line's silence since then
        bool isEmpty() const { return frame.isEmpty(); }
    };

    // A short history: the largest of the last eight values.
    struct Recent
    {
        void add(Time value);
        Time largest() const;
        QList<Time> values;
    };

    Time ms(int milliseconds) const { return Time(qint64(milliseconds) * 1000); }
    bool rs485() const { return setup.baudRate != UsbBaudRate; }
    Time onLine(int bytes) const;
    Time onWire(int bytes) const;
    Time passWait() const;
    Time lossBound() const { return passWait() * setup.times.lostAfterTimeouts; }
    Time settleEnd() const;
    Time requestDue() const;
    Time configDue() const;
    Time holdEnd() const;
    Time owedUntil() const;
    Time repeatQuiet() const;
    void keepRepeatQuiet(Time now);
    Time gapEnd() const;
    bool gapNow(Time now) const { return now >= gapEnd(); }
    bool requestWritten() const;
    bool requestAwaited() const;
    bool replyDue(Time now) const;
    bool requestWriteDue(Time now) const;
    bool configWriteDue(Time now) const;
    bool passWithoutGapCounts() const;
    int writeLimit(const Ticket &ticket) const;
    StreamRules streamRules(bool lineEnded);
    bool streamExpected() const;
    Time stopAllowedFrom() const;
    bool stopForcedAt(Time now) const;
    enum class WriteKind { Stop, Configuration, Request };
    std::optional<WriteKind> decideWrite(Time now) const;

    void watchLine(Time now, const QByteArray &bytes);
    bool roomBeforeNextFrame(Time now, int bytes) const;
    Time roomFrom(Time from, int bytes) const;
    Time streamQuietFrom() const;
    void cut(Time now, bool lineEnded = false);
    void answer(const QByteArray &reply, Time now);
    void owedReply(Time now);
    void endHold();
    bool takeEarlierOwed(const QByteArray &reply, Time now);
    void otherReply(const QByteArray &reply, Time now);
    void retire(const Ticket &ticket, const QByteArray &reply, int owedReplies, Time now);
    void streamFrames(const QList<QByteArray> &frames, Time now);
    void flushBeforeRequest();
    void countPassesWithoutGap(Ticket &ticket, bool waiting, Time now);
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

    Ticket request;
    Ticket config;
    // Kept from run to run: the request owed an answer when a run ended.
    Ticket putBack;

    // The last answer, for the replies still owed to its copies and for repeats.
    QByteArray answered;
    QByteArray answeredReply;
    struct EarlierOwed
    {
        QByteArray reply;
        int count = 0;
        Time until{};
    };
    QList<EarlierOwed> earlierOwed;
    Time answerAt{};
    QList<Time> answeredWriteEnds;
    int owedServed = 0;   // owed replies that came, in order after the answer
    int owed = 0;
    bool holding = false;
    Time holdStart{};
    Time lastArrival{};
    Time lastNoise{};
    Recent serveTimes;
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

    // The line: the end of the link's own last frame, and of a stream frame still arriving.
    Time ownLineEnd = -Never;
    Time arrivingUntil = -Never;
    bool frameArriving = false;
    bool lineFull = false;         // the drive's stream frames came back to back
    Time lastFrameEnd = -Never;
    Time frameEndDue = -Never;
    Time lastFrameStart = -Never;  // the drive's stream: when its last frame began...
    Time framePeriod{};            // ...how long from one frame's start to the next's...
    Time frameTime{};              // ...and how long one takes on the line

    // The stream.
    ScopeStops stops;
    Time stopWaitFrom = Never;    // the stop frame is wanted and waits for the line's silence
    Time configWaitFrom = Never;  // the configuration is due and waits for the line's silence
    Time lastStopWrite = -Never;
    Time lastStream{};
    StreamJudge judge;

    // What has been read and not yet cut.
    QByteArray carried;
    int streamOnlyBytes = 0;
    bool replyIncomplete = false;
    Time lastReception = -Never;
};

#endif // LINKENGINE_H
