#ifndef RECEIVER_H
#define RECEIVER_H

#include "receivedbytes.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <functional>
#include <variant>

// What the link has read and not yet cut, and where in it a frame may begin. Fed each read
// with its time; `cutReceived` parses what is carried, and the receiver says what its front
// is, in one state:
// - at a boundary: a frame may begin there (after a whole frame or reply, a silence of 3.5
//   characters, or the last byte of a frame counted out);
// - hunting: after bytes it could not place, a frame may begin only where the parser finds one;
// - in a frame: a stream frame whose head came at a boundary, kept (and on the line) until its
//   whole length has come, however far apart its slices are, while no silence inside it
//   exceeds the stream frame gap, and never past its latest start, its line time and that gap
//   (a frame of a stream nobody asked for is kept so too, while the receiver counts out the
//   bytes thrown away as they come);
// - skipping: a frame given up, its bytes counted out by its length, over bytes that come.
//   Bytes after a silence inside it are the rest of a frame the drive paused, unless they
//   begin a stream head that walks under the layout: then the drive abandoned it, and they
//   begin at a boundary.
// Bytes at the front read before the frame now awaited was written may only begin a stream
// frame (`streamOnly`); what is left may begin a reply still being received.
class Receiver
{
public:
    using Time = std::chrono::microseconds;
    static constexpr Time Never = Time::max();

    struct AtBoundary {};
    struct Hunting {};
    struct InFrame
    {
        int length = 0;
        Time from{};        // where it began at the latest
        bool stray = false; // of a stream nobody asked for, its bytes thrown away as they come
    };
    struct Skipping
    {
        int left = 0;
    };
    using State = std::variant<AtBoundary, Hunting, InFrame, Skipping>;

    // What the receiver tells the line as it cuts, and asks of it, which alone knows it.
    // Told: each stray frame it begins to count (`at` bytes into what the cut started from;
    // `fromHead`, what was carried from its head on; `restarted`, taken for the next frame,
    // the one counted cut short) and how many bytes of the piece `at` bytes in its count
    // took; the first byte carried thrown away;
    // the frame kept given up (once the time has come, after what it carried was cut again).
    // Asked: whether a frame of the drive's still arrives (it ends one by its time); whether
    // a stream nobody asked for still sends; whether a stray frame counted out whole from
    // `at` is one it knows for a frame of the drive's stream; and whether a stray head that
    // begins a read after a silence is the next frame, the one counted cut short.
    struct LineHooks
    {
        std::function<bool()> frameArriving;
        std::function<bool(Time now)> streamSending;
        std::function<bool(int at)> strayFrameKnown;
        std::function<void(int at, const QByteArray &fromHead, bool restarted)> strayFrameBegun;
        std::function<void(int at, int bytes)> strayBytesCounted;
        std::function<bool(const QByteArray &fromHead)> strayFrameRestarts;
        std::function<void()> frontDropped;
        std::function<void()> frameGivenUp;
    };
    // A run begins on a line whose silence between frames is `interFrameGap`; `onWire` gives
    // a run of bytes' time on the wire.
    void restart(Time joinGap, Time streamFrameGap, Time interFrameGap, std::function<Time(int)> onWire, LineHooks line);

    // `bytes` were read at `now`; the read before came at `before` (-Never: none this run).
    void take(const QByteArray &bytes, Time before, Time now);
    QByteArray &carried() { return bytes; }
    const QByteArray &carried() const { return bytes; }
    // The cut under `rules` took `cutBytes` from the front; the last bytes came at `now`.
    void cutMade(const CutResult &result, int cutBytes, const StreamRules &rules, Time now);
    // ...and what it took no longer needs to be a stream frame; what is left may begin a reply.
    void cutDone(int cutBytes, bool replyLeft);
    // A cut again works on bytes carried from reads before.
    void readDone() { readBeingCut = false; }

    const State &state() const { return front; }
    bool kept() const { return std::holds_alternative<InFrame>(front); }
    // Until when the frame at the front is kept; -Never while none is.
    Time keptUntil(Time lastReception) const;
    // The time has come to `now`, the last bytes at `lastReception`. After a join gap without
    // a byte what is carried is cut again (`cutAgain(false)`, the line ended), and what still
    // cannot become a frame is dropped a byte at a time, each followed by a cut again
    // (`cutAgain(true)`), unless a frame is kept; a frame kept past its bound is given up
    // and its bytes counted out from its head.
    void advance(Time now, Time lastReception, const std::function<void(bool dropped)> &cutAgain);

    // The earliest a frame that begins `at` bytes into what the cut under way started from
    // can have begun: after the read before the one that brought its first byte, however
    // many reads ago that was; -Never only before the run's first read.
    Time earliestStart(int at) const;
    // When the read that brought the byte `at` bytes into what the cut under way started from
    // came, the last read at `lastRead`: a frame held there for what follows it ended by then.
    Time readAt(int at, Time lastRead) const;
    // ...and the latest, `have` of its bytes having come by `lastRead`: they came no faster
    // than the wire carries them, and its first one a byte's time before the read that
    // brought it, however many reads ago that was.
    Time latestStart(int at, int have, Time lastRead) const;
    int streamOnly() const { return streamOnlyBytes; }
    // A frame of a stream nobody asked for, counted by its length as its bytes are thrown
    // away: the bytes of it still to come.
    int strayLeft() const { return stray.left; }
    // What the last cut left ended a whole frame the link knows (a reply, a stream frame,
    // one held whole for what follows it, a stray frame the line knows counted out whole, or
    // one seen arriving of a stream still sending whose count ended with the bytes cut).
    bool lastBytesWhole() const { return lastWhole; }
    bool replyJoining() const { return replyIncomplete && !bytes.isEmpty(); }
    // Nothing read so far can answer a frame about to be written: what is left may only
    // become a stream frame.
    void flush();

private:
    bool giveUpBy(Time now, Time lastReception);
    void dropFront();
    bool atBoundary() const;
    bool abandonedAt(const QByteArray &from, const StreamRules &rules) const;

    Time joinGap{};
    Time frameGap{};
    Time silence{};
    std::function<Time(int)> onWire;
    LineHooks line;
    QByteArray bytes;
    State front = AtBoundary{};
    // Where each read still carried begins, and when the read before it came; positions as
    // the cut under way found them, `cutPending` bytes of which it took from the front. The
    // last is the read being cut, until a cut again works on what was carried.
    struct ReadMark
    {
        int from = 0;
        Time after = -Never;
    };
    QList<ReadMark> reads;
    int cutPending = 0;
    bool readBeingCut = false;
    void settleReads(int cut);
    int streamOnlyBytes = 0;
    bool replyIncomplete = false;
    bool lastWhole = true;
    // The frame of a stream nobody asked for counted out by its length: its bytes still to
    // come, and the last one seen arriving (its bytes still to come when its head was cut,
    // on a line the drive shares), as its head showed it.
    struct StrayCount
    {
        int left = 0;
        int length = 0;
        Time from{};        // where it began at the latest
        bool begun = false; // by the last cut
    };
    StrayCount stray;
    // The read not yet cut: where it begins in what is carried (-1: cut already), and
    // whether it began after a silence.
    int freshAt = -1;
    bool freshAfterSilence = false;
    bool afterSilence(Time before, int readBytes, Time now) const;
    // The stray frame's bytes still to come after the pieces of `result`, cut from `uncut`,
    // `left` of them before: 01 14 among the samples of a stray frame, which its length
    // counts, is no head, unless `nextFrame` takes it for the next frame, the one counted cut
    // short. `begun` hears where each new one begins in `uncut`, and `counted` how many of
    // the bytes of the piece `at` bytes in a stray frame's count took.
    static int strayCounted(int left, const CutResult &result, const QByteArray &uncut,
                            const std::function<void(int at)> &begun,
                            const std::function<bool(int at)> &nextFrame,
                            const std::function<void(int at, int bytes)> &counted);
    int countStray(const CutResult &result, Time now);
};

#endif // RECEIVER_H
