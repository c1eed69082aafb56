#ifndef LINKENGINE_H
#define LINKENGINE_H

#include "linktimes.h"
#include "receivedbytes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// Every decision of the drive link, with no port, thread or clock of its own: what to
// write and when, which bytes answer which request, what reaches the scope, when the
// link is lost. The link thread feeds it what it reads with the time, hands it the
// windows' frames, asks it what to write and does what it says; tests drive it on a
// virtual clock.
//
// What it guarantees:
// - An answer reaches only the request it answers. A request written k times is
//   answered once; the next request waits until the k - 1 other replies have come or
//   the line has been quiet for a first wait after the last of them was due.
// - Once the drive repeats a reply unasked, the line is kept quiet after every answer
//   for twice the longest such lag, so no repeat is taken for the next answer.
// - A stream frame is taken only while a stream is expected, and only when its channel
//   blocks fit the configuration written (and its CRC, once the drive is seen to send
//   one); anything else is cut again from its next byte.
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
        bool wakeable = true;  // a hand-off can end the link thread's wait
    };

    struct Write
    {
        QByteArray bytes;
        bool drainFirst = false; // a failure stands: throw the input away before writing
        bool stopFrame = false;  // the scope stop frame, written with its retry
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

    // A run begins: the probe is due unless a window's request is taken before the first write.
    void startRun(const Setup &setup, Time now);
    // A run ends: the window's request still owed an answer, to go first in the next run.
    std::optional<Request> endRun();
    bool runEnded() const { return ended; }

    // Hand-offs from the windows.
    bool wantsRequest() const;
    void takeRequest(const QByteArray &frame, const QString &window);
    void takeScopeFrame(const QByteArray &frame); // a configuration, not the stop frame
    void takeStopFrame();                         // the scope's own stop frame
    void scopeStopped();                          // the scope reported that it stopped
    void setScopeRunning(bool running, Time now);
    void setLinkFailed(bool failed) { linkFailed = failed; }

    // What was read, at `now`.
    void received(const QByteArray &bytes, Time now);
    // Lets the deadlines up to `now` take effect; call before asking what to write.
    void advance(Time now);
    // The next frame to write at `now`, if any; it counts as written.
    std::optional<Write> nextWrite(Time now);
    // When the engine next has something to do without new data; Never when only data or
    // a hand-off can change anything.
    Time deadline() const;
    // Whether a hand-off should end the link thread's wait: nothing is in flight or held.
    bool idle() const;
    // Modbus RTU's silence before a frame on RS-485; none over "USB".
    Time interFrameGap() const;

    QList<Event> takeEvents();
    // Whether this run has seen the drive send a reply twice.
    bool repeatsSeen() const { return repeats; }

private:
    struct Ticket
    {
        QByteArray frame;
        QString window;
        int address = 0;
        bool probe = false;
        int copies = 0;     // writes so far
        int unanswered = 0; // writes that count towards a lost link
        Time firstWrite{};
        Time lastWrite{};
        bool isEmpty() const { return frame.isEmpty(); }
    };

    Time ms(int milliseconds) const { return Time(qint64(milliseconds) * 1000); }
    Time passWait() const;
    Time waitAfter(const Ticket &ticket) const;
    Time requestDue() const;
    Time holdEnd() const;
    Time repeatQuiet() const;
    Time gapEnd() const;
    bool requestAwaited() const;
    bool replyDue(Time now) const;
    int writeLimit(const Ticket &ticket) const;
    StreamRules streamRules();
    bool streamExpected() const;
    bool stopOwed() const;
    bool stopWanted() const;
    Time stopAllowedFrom() const;

    void cut(Time now);
    void answer(const QByteArray &reply, Time now);
    void otherReply(Time now);
    void streamFrames(const QByteArray &frames, Time now);
    bool acceptsStreamFrame(const QByteArray &bytes, bool whole);
    bool trailerFits(int trailer);
    bool checksumFits(const QByteArray &frame, int trailer);
    void flushBeforeRequest(Time now);
    void connected();
    void lose(Event::Kind kind);

    Setup setup;
    QList<Event> events;
    bool ended = false;
    bool probing = true;
    bool linkFailed = false;

    Ticket request;
    Ticket config;

    // The last answer, for the replies still owed to its copies and for repeats.
    QByteArray answered;
    Time answerAt{};
    int owed = 0;
    bool holding = false;
    Time holdStart{};
    Time lastCopyWrite{};
    Time lastNoise{};
    Time longestLag{};
    Time quietUntil{};
    bool repeats = false;
    Time repeatLag{};

    // The stream.
    bool scopeRunning = false;
    bool streamAsked = false;     // a configuration was written and the scope has not stopped since
    bool configSinceStop = false; // a configuration was written after the last stop frame
    bool stopPending = false;     // the scope's stop frame, sent once data comes
    bool dataSinceStopPending = false;
    bool strayStream = false;     // a stream nobody asked for must be stopped
    bool strayReported = false;
    Time lastStopWrite = -Never;
    Time lastStream{};
    StreamChannelTypes types{};
    StreamChannelTypes previousTypes{};
    bool typesKnown = false;      // kept from run to run, as the drive keeps its configuration
    bool previousKnown = false;
    int trailer = -1;
    int trailerCandidate = -1;
    int trailerSeen = 0;
    bool checksummed = false;
    int checksumPasses = 0;
    int checksumFailures = 0;

    // What has been read and not yet cut.
    QByteArray carried;
    int streamOnlyBytes = 0;
    bool replyIncomplete = false;
    Time lastReception = -Never;
};

#endif // LINKENGINE_H
