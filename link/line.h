#ifndef LINE_H
#define LINE_H

#include "receivedbytes.h"
#include "receiver.h"
#include "streampace.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <algorithm>
#include <chrono>

// What the link knows of the wire it shares with the drive: the end of its own last frame,
// the drive's bytes as they came, a stream frame still arriving (counted by its length)
// and the stream's schedule. It answers the earliest time a frame of the link's own may
// start. Over "USB" the link and the drive never share a wire: a frame may start at once.
class Line
{
public:
    using Time = std::chrono::microseconds;
    static constexpr Time Never = Time::max();
    // `a` + `b`, never overflowing near the clock's ends.
    static Time later(Time a, Time b);

    // A run begins on a line at `baudRate` (UsbBaudRate for "USB"), whose adapter may hold
    // received bytes back for `joinGap`.
    void restart(int baudRate, Time joinGap);
    // The line asks `receiver` whether the stream frame arriving is kept, and until when.
    void attach(const Receiver *receiver) { front = receiver; }
    // What the receiver tells the line as it cuts, and asks of it.
    Receiver::LineHooks hooks();
    bool rs485() const { return shared; }
    // The drive answered a frame of the link's written while a frame of its own was surely on
    // the line: it hears while it sends, on a pair of its own (four wires). The link's frames
    // then spoil none of the drive's, and a request needs no gap in the stream. Two wires
    // never show it, for there neither frame would have come through.
    void fullDuplexShown() { duplex = shared; }
    // The link's own frames, counted at 11 bits a character for adapters that leave a
    // little space between characters, and the drive's at the 10 bits of 8N1.
    Time onLine(int bytes) const;
    Time onWire(int bytes) const;
    // Modbus RTU's silence between frames; none over "USB".
    Time interFrameGap() const;

    // The link wrote a frame of `bytes` at `now`; returns when it has left the line.
    Time written(int bytes, Time now);
    // `bytes` were read at `now`.
    void received(int bytes, Time now);
    // What the cut made of the drive's bytes (`uncut` before it, `left` after), told in
    // two steps around the receiver's own (Receiver::cutMade): first what it took from the
    // front, then the rest. Where a stream frame begins is learnt from it, so bytes of a
    // reply, whole or still being joined, are never taken for a head. Only heads of a stream
    // expected count, and the stray frames the receiver begins to count. cutMade returns
    // whether the cut dropped bytes that are no frame the line has seen (unknownBytes).
    void cutBegun(const CutResult &result, const QByteArray &uncut, const QByteArray &left);
    bool cutMade(const CutResult &result, const QByteArray &uncut, const QByteArray &left, bool streamExpected);
    // A whole stream frame the cut left held for what follows it teaches the pace now, after
    // the frames cut before it: until it is cut, a frame due would seem not to have shown, and
    // cut, it is the same frame seen again.
    void heldFrameSeen();
    // While a stream is expected, its first frame is followed by the next within
    // `unknownPaceQuiet`.
    void streamCheck(bool expected, Time unknownPaceQuiet);
    // The time has come to `now`, with bytes or without: a frame whose end was due has
    // ended. Then, while a stream frame's bytes keep coming, the line is busy until its end.
    void watch(Time now);
    // The stream frame arriving is kept: it is on the line until its last byte has come,
    // however late, or it is given up.
    bool frameKept() const { return arriving && keptUntil() != -Never; }
    // The earliest a frame kept is over: where its length says while its bytes keep coming;
    // once they stopped, when they have all come, at the latest when it is given up.
    Time keptFrameEnd(Time now) const { return lastBytes + joinGap > now ? frameOnLineEnd(now) : keptUntil(); }
    // A stray frame the last cut counted out whole from `first` bytes into what it started
    // from, of a stream whose frames were seen before: it teaches the pace as a frame asked for
    // does. Bytes that may have waited since before the run show nothing of where it lay.
    bool strayFrameKnown(int first) const;
    // The receiver began to count a stray frame whose head is `at` bytes into what the cut
    // started from (`restarted`: taken for the next frame, the one counted cut short): it is
    // on the line.
    void strayFrameBegun(int at, const QByteArray &fromHead, bool restarted);
    // ...and its count took `bytes` of the piece `at` bytes in.
    void strayBytesCounted(int at, int bytes);
    // A stray head that begins bytes read after a silence is the next frame, the one counted
    // cut short, where it has the length of the stray frame arriving.
    bool strayFrameRestarts(const QByteArray &fromHead) const;
    // Bytes read by `at` were thrown away as no frame the link knows (a stream frame with a
    // garbled head): a stream is still counted as running.
    void unknownBytes(Time at)
    {
        unknownBytesAt = std::max(unknownBytesAt, at);
        schedule.frameMayBeMissed();
    }
    // A reply of `bytes` of the drive's began at `from` at the earliest (-Never: not known)
    // and ended by `to`: a stream frame due meanwhile waited for it, so one that begins as
    // it ends may be late.
    void replySeen(Time from, Time to, int bytes);
    // A whole stream frame that began at `started` at the latest, and at `earliest` at the
    // earliest (-Never: not known), its first byte read at `firstRead` (Never: in the last
    // read), and took `took`: it teaches the pace, and its end is the last frame end on the
    // line.
    void wholeFrame(Time started, Time took, Time earliest = -Never, Time firstRead = Never);
    // The starts of the frames that taught the pace since last asked.
    QList<Time> takeFramesLearnt();
    void relearnPace() { schedule.relearn(); }
    // The first copy of a configuration had left the line by `end`: frames of its layout
    // began after it.
    void layoutWritten(Time end) { layoutStart = end; }
    Time layoutFrom() const { return layoutStart; }

    Time lastReception() const { return lastBytes; }
    Time ownEnd() const { return ownLineEnd; }
    bool frameArriving() const { return arriving; }
    Time frameStart() const { return frame.start; }
    Time arrivingUntil() const { return busyUntil; }
    // The stream leaves no gap between its frames that holds a request with its silences, as
    // far as its pace or a gap seen shows; before any gap has shown it may, and a frame of
    // the link's is placed as if it did.
    bool fillsLine(Time now) const;
    bool mayFillLine(Time now) const;
    // The silence before the stream frame arriving, from the end of the one before, both
    // reckoned from their reads; Never where no frame arrives after one seen. It shows a
    // gap a frame before the pace learns it from the frame's end.
    Time gapBeforeArriving() const;
    const StreamPace &pace() const { return schedule; }

    // The end of the last frame on the line, the drive's or the link's own.
    Time busyEnd(StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    // The predicted end of the frame on the line: a stream frame whose bytes keep coming
    // ends when its length says; otherwise the line's last byte.
    // A stop and the motor's commands read it as the windows show it: a frame held whole for
    // what follows it ends where its bytes say, not at the read that brought them.
    Time frameOnLineEnd(Time now, StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    // The predicted end of the frame on the line, where the pace pins the frame arriving
    // closer than its reads: an adapter hands bytes over late, so its reads put its start
    // later than the slot the pace says it took.
    Time pacedFrameOnLineEnd(Time now, StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    // The latest end of a stream frame the pace says has begun by `now` though none of its
    // bytes has come yet (an adapter holds them); -Never where none is due.
    Time dueFrameEnd(Time now) const;
    // Where the stream's schedule puts a frame on the line at `at`, when its last byte has
    // come at the latest; `at` where the schedule puts none there.
    Time scheduledFrameEnd(Time at, StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    // The end of the silence after the last frame on the line.
    Time gapEnd(Time now, StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    // When the stream counts as no longer running: the longest period the pace allows after
    // its last frame ended, and not before the frame due could have shown from the latest
    // start of its guarded window; before a pace is known, the longest the last two frames may lie
    // apart (after the first frame of a stream awaited, or frames whose starts no read
    // bounds, only once the next ones show). A stream whose pace is not known is also quiet
    // once the drive heard the stop frame before the last frame ended, or long enough ago
    // that a frame begun since would show.
    Time streamQuietFrom() const;
    // A stream has shown its frames and not gone quiet since.
    bool streamSending(Time now) const { return schedule.seen() && now < streamQuietFrom(); }
    // The earliest a frame of `bytes` may start from `from`, where the stream leaves room
    // for it. The drive sends no frame due after `noFramesFrom` (it heard the stop frame).
    // The next frame's window is read as `reading` says, here and below: guarded for a
    // frame of the link's, as the windows show it for a stop.
    Time freeFrom(Time from, int bytes, Time now, Time noFramesFrom, StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    // Whether a stream frame judged the drive's may be on the line or due, the only frame a
    // request waits for: one of the stream the link runs, or of one that ran or whose head was
    // judged its frame since, until that stream has gone quiet. Heads while none runs (a
    // reply's values, noise) are nobody's frames.
    bool judgedFrameOnLine(Time now) const;
    // A head nobody asked for, `at` bytes into what the next cut starts from, was judged a
    // frame of the link's stream: it runs on, though the link no longer asks for it.
    void strayFrameJudged(int at)
    {
        streamRan = true;
        judgedHeads.append(at);
    }
    // The earliest a request may start from `from`: where the stream leaves room for it
    // while a frame judged the drive's may be on the line; otherwise as on a quiet line, once
    // the silence after the last bytes has passed. Where the drive hears while it sends, once
    // the silence after the link's own last frame has passed.
    Time requestFreeFrom(Time from, int bytes, Time now, Time noFramesFrom, StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    bool roomBefore(Time at, int bytes, Time noFramesFrom, StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    // Whether the stream leaves gaps between its frames that hold a frame of `bytes` with
    // the silences before and after it; a stream that fills the line leaves none.
    bool gapsHold(int bytes, Time now) const;
    // The first gap the stream's schedule predicts from `from` (3.5 characters after a
    // frame's end) in which a frame of `bytes` ends before the next frame due; Never where
    // the pace leaves no such gap.
    // Where the spread covers every gap, a stop frame that may wait (`waitForFrameDue`) goes
    // after the latest end of the frame due; one that may not, where that frame would end had
    // it begun at the start of its slot.
    Time scheduledGap(Time from, int bytes, Time now, Time noFramesFrom, bool waitForFrameDue = false,
                      StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    // Where no gap of the pace holds a frame of `bytes` once its slot's spread is counted, a
    // stop frame forced to `forced` (after the latest end of the frame due) goes as that frame
    // ends, once it has shown: the next frame is then a whole gap away. Never while it has not,
    // nor where gaps hold the frame.
    Time forcedAfterFrameShown(Time forced, int bytes, Time now) const;
    // A stop of the motor's goes after the frame that has shown, where its windows cover
    // every gap: the next frame begins no sooner than the fit's narrowest gap after that
    // frame's end, and half of it holds the stop with its silences. Never where it does not.
    Time afterFrameShown(int bytes, Time now) const;

private:
    // The receiver threw the first byte carried away.
    void frontDropped();
    // The receiver gave up the frame kept: it ended with its last byte.
    void frameGivenUp();
    Time keptUntil() const { return front ? front->keptUntil(lastBytes) : -Never; }
    bool lastBytesWhole() const { return !front || front->lastBytesWhole(); }
    // What is carried is one whole stream frame, held for what follows it.
    bool heldWhole() const;
    Time gapSeen() const;
    Time silenceEnd(Time last, bool partial, StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    void streamQuietBy(Time now);
    void frameEndedBy(Time now);
    Time lastBytesEnd(StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    Time dueSlotEnd(StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    Time characters(int bytes, int bitsEach, bool roundedUp) const;
    Time onWireRoundedUp(int bytes) const;
    int streamHead(const QByteArray &fromHead, int at, bool stray = false, bool restarted = false);
    void frontCutOff(bool cutAsFrame, bool whole = true);
    void frameSeen(Time started, Time took, Time earliest, Time firstRead = Never);
    void arrivedFrameSeen();
    Time frameLateBy(StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    Time dueAt(Time at, StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    Time requestRoom() const;
    void boundFrameEnd(int length, int toCome);
    Time stopQuietFrom(Time noFramesFrom, StreamPace::Reading reading = StreamPace::Reading::Guarded) const;
    Time heldFrom(Time started) const;
    Time beganInRead(Time earliest, Time read) const;
    void endSeenLate(Time started, Time took);

    bool shared = false;
    bool duplex = false;
    int baud = 0;
    Time joinGap{};
    const Receiver *front = nullptr; // what is carried, and whether the frame arriving is kept

    // The record of the wire: the link's own last frame...
    Time ownLineEnd = -Never;
    // ...the drive's bytes as they came...
    Time lastBytes = -Never;
    Time unknownBytesAt = -Never;   // the last bytes that were no whole frame the link knows
    Time replyFrom = -Never;        // the drive's last reply on the line
    Time replyTo = -Never;
    // ...the stream frame on the line, learnt from its head, and the last one's end...
    struct DriveFrame
    {
        Time start = -Never;  // where it began, at the latest
        Time headEarliest = -Never; // ...and at the earliest, after the read before its head's
        Time headRead = Never;      // the read that brought its head
        Time endDue = -Never; // where its bytes say it ends
        int length = 0;
        bool atFront = false; // the frame at the front of what is carried
    };
    bool arriving = false;
    DriveFrame frame;
    Time busyUntil = -Never;        // it keeps the line busy until then
    Time frontFrameStart = -Never;  // the frame at the front, cut whole, where it began
    Time wholeFrameEnd = -Never;    // the last bytes ended that frame, here
    Time heldWholeEnd = -Never;     // ...a frame held whole for what follows it, by its length
    QList<int> wholeStrays;         // stray frames the last cut counted out whole
    bool cutFromLearntFront = false; // the cut under way began with a frame learnt arriving...
    int seenFrameBytes = 0;          // ...which had ended, and was cut as no frame: its bytes
    QList<int> judgedHeads;          // heads the next cut meets that are the link's stream's...
    bool strayCountFollowed = false; // ...the stray frame counted is one of them that teaches the pace...
    QHash<int, int> strayBytes;      // ...and of each piece of the cut, the bytes its count took
    Time lastFrameEnd = -Never;
    Time layoutStart = -Never;      // the configuration written last left the line here
    struct HeldFrame                // the whole frame the last cut left held, not yet taught
    {
        Time latest = -Never;
        Time took{};
        Time earliest = -Never;
        Time read = Never;
    };
    HeldFrame held;
    Time heldUpEnd = -Never;        // a frame whose bytes came slower than the wire ended here
    // ...and the stream's schedule.
    StreamPace schedule;
    QList<Time> learnt;
    // How late the link could write after each of the last frames in their slots.
    static constexpr int SeenLateFrames = 4;
    Time seenLate[SeenLateFrames] = {};
    int seenLateAt = 0;
    bool streamAwaited = false;     // a stream is expected...
    Time awaitedQuiet{};            // ...and this long silent loses the run
    bool streamRan = false;         // ...or was, or a head was judged its frame: more may come
};

#endif // LINE_H
